/*
 * Keeps a control's id as a dynamic property on the widget and finds a control by scanning all
 * descendants in findChildren order.
 */
#include "uikit/ControlIds.h"

namespace uikit {

static const char* kIdProperty = "tavlexCtrlId";

void SetCtrlId(QWidget* w, int id) {
    if (w) w->setProperty(kIdProperty, id);
}

int CtrlId(const QWidget* w) {
    // A widget without the property converts to 0.
    return w ? w->property(kIdProperty).toInt() : 0;
}

QWidget* FindCtrl(const QWidget* parent, int id) {
    if (!parent) return nullptr;
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (CtrlId(w) == id) return w;
    return nullptr;
}

} // namespace uikit
