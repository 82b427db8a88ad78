#pragma once
// Draws and measures an item view's texts as ShownText cuts them, so a
// stored value of megabytes (a folder label, a link text) is never laid out
// whole; the model keeps the whole text.
#include <QStyledItemDelegate>

namespace uikit {

class CShownTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace uikit
