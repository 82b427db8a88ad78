#include "uikit/CShownTextDelegate.h"

#include "util/TextUtil.h"

namespace uikit {

QString CShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // Cut before the base class copies the text to turn its line breaks into separators.
    if (value.userType() == QMetaType::QString)
        return QStyledItemDelegate::displayText(QVariant(ShownText(value.toString())), locale);
    return QStyledItemDelegate::displayText(value, locale);
}

} // namespace uikit
