#pragma once
// Control ids kept on widgets, so code and tests find a control by its id.

#include <QWidget>

namespace uikit {

void SetCtrlId(QWidget* w, int id);
// 0 when the widget has no id.
int CtrlId(const QWidget* w);
// The first descendant of parent with the id, or nullptr.
QWidget* FindCtrl(const QWidget* parent, int id);

template <class T>
T* FindCtrlAs(const QWidget* parent, int id) {
    return qobject_cast<T*>(FindCtrl(parent, id));
}

} // namespace uikit
