/*
 * Finds dialog controls by their control id and keeps one user-data value per window. FindItem
 * walks every descendant widget of the dialog and returns the first one whose id property equals
 * the id; a null dialog or id 0 finds nothing. User data is a dynamic property on the window, so a
 * window that never had it set reads 0. The list-box helpers round-trip comma lists through
 * SplitCommaList and JoinCommaList.
 */
#include "util/DialogUtil.h"

#include "platform/MessageSeam.h"
#include "util/TextUtil.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QThread>
#include <QWidget>

namespace {

// The property that uikit's SetCtrlId keeps a control's id in; looked up here
// directly because this layer sits below uikit.
const char* const kCtrlIdProperty = "tavlexCtrlId";
const char* const kUserDataProperty = "tavlexWndUserData";

QWidget* FindItem(const QWidget* dialog, int id) {
    if (!dialog || id == 0)
        return nullptr;
    const auto children = dialog->findChildren<QWidget*>();
    // Widgets without the property read 0, which is why id 0 is refused above; when two controls
    // share an id, only the first in findChildren order is used.
    for (QWidget* w : children)
        if (w->property(kCtrlIdProperty).toInt() == id)
            return w;
    return nullptr;
}

} // namespace

void EnableDlgItem(QWidget* dialog, int id, bool enable) {
    if (QWidget* w = FindItem(dialog, id))
        w->setEnabled(enable);
}

void FocusDlgItem(QWidget* dialog, int id) {
    if (QWidget* w = FindItem(dialog, id))
        w->setFocus(Qt::OtherFocusReason);
}

bool IsDlgItemFocused(const QWidget* dialog, int id) {
    QWidget* w = FindItem(dialog, id);
    // focusWidget covers the whole application, so this is false whenever focus is in another
    // window.
    return w && QApplication::focusWidget() == w;
}

void SetWndUserData(QWidget* window, qint64 value) {
    if (window)
        window->setProperty(kUserDataProperty, value);
}

qint64 GetWndUserData(const QWidget* window) {
    return window ? window->property(kUserDataProperty).toLongLong() : 0;
}

void SetDlgItemUserData(QWidget* dialog, int id, qint64 value) {
    // The lookup only checks that the control exists; the value goes to the dialog's own slot.
    if (FindItem(dialog, id))
        SetWndUserData(dialog, value);
}

qint64 GetDlgItemUserData(const QWidget* dialog, int id) {
    return FindItem(dialog, id) ? GetWndUserData(dialog) : 0;
}

void SplitToListBox(QListWidget* list, const QString& text) {
    if (!list)
        return;
    for (const QString& part : SplitCommaList(text))
        list->addItem(part);
}

void JoinListBox(const QListWidget* list, QString& text) {
    QStringList items;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    // The text is always overwritten; a null list gives the join of an empty list.
    text = JoinCommaList(items);
}

void ShowErrorBox(const QString& text, QWidget* owner) {
    platform::TxMessageBox(text, QStringLiteral("error"), platform::MB_OK | platform::MB_ICONERROR, owner);
}

int PumpMessage(QWidget*) {
    // The dispatcher belongs to the calling thread, not to the window; a thread without one
    // handles nothing and gets 0.
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher)
        return 0;
    // The flags leave out WaitForMoreEvents, so the call returns at once when nothing is waiting.
    return dispatcher->processEvents(QEventLoop::AllEvents) ? 1 : 0;
}
