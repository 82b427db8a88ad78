#pragma once
// Draws and measures an item view's texts as ShownText cuts them, so a
// stored value of megabytes (a folder label, a link text) is never laid out
// whole; the model keeps the whole text.
#include "uikit/CCachedTextDelegate.h"

namespace uikit {

class CShownTextDelegate : public CCachedTextDelegate {
    Q_OBJECT
public:
    using CCachedTextDelegate::CCachedTextDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace uikit
