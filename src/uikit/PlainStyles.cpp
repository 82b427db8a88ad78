/*
 * Looks through proxy styles only while each one is the kit's CFlatLookStyle, since any other
 * proxy may change the drawing, then compares the base style's class name.
 */
#include "uikit/PlainStyles.h"

#include "uikit/CFlatLookStyle.h"

#include <QByteArray>
#include <QProxyStyle>

namespace uikit {

bool IsPlainStyle(const QStyle* style) {
    while (auto* proxy = qobject_cast<const QProxyStyle*>(style)) {
        if (!qobject_cast<const CFlatLookStyle*>(proxy)) return false;
        style = proxy->baseStyle();
    }
    if (!style) return false;
    const QByteArray cls = style->metaObject()->className();
    return cls == "QFusionStyle" || cls == "QWindowsStyle" || cls == "QCommonStyle";
}

} // namespace uikit
