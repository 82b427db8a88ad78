#include "uikit/CAddressComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

CAddressComboBox::CAddressComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // What the user typed is what Enter goes to: the list's addresses are
    // offered in a popup, never written into the box ahead of the typing,
    // and an address differing only in case is not taken for the typed one.
    if (QCompleter* c = completer()) {
        c->setCompletionMode(QCompleter::PopupCompletion);
        c->setCaseSensitivity(Qt::CaseSensitive);
        // While the popup shows, the keys go to it and on to the box unseen.
        c->popup()->installEventFilter(this);
    }
}

QEvent::Type CAddressComboBox::ComboEnterEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void CAddressComboBox::NotifyEnter(const QEvent* e) {
    // The same key press can pass the line edit and then the combo box.
    const quint64 stamp = static_cast<const QInputEvent*>(e)->timestamp();
    if (e == m_lastNotified && stamp == m_lastStamp) return;
    m_lastNotified = e;
    m_lastStamp = stamp;
    QObject* target = m_notify ? m_notify.data() : parent();
    if (target) QCoreApplication::postEvent(target, new QEvent(ComboEnterEvent()));
}

static bool IsEnter(const QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool CAddressComboBox::eventFilter(QObject* watched, QEvent* e) {
    const bool popup = completer() && watched == completer()->popup();
    if ((watched == lineEdit() || popup) && IsEnter(e)) NotifyEnter(e);
    return QComboBox::eventFilter(watched, e);
}

void CAddressComboBox::keyPressEvent(QKeyEvent* e) {
    if (IsEnter(e)) NotifyEnter(e);
    QComboBox::keyPressEvent(e);
    m_lastNotified = nullptr;
}
