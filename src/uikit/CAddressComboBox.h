#pragma once
// The address box of the browse tool bar: an editable flat combo box that
// tells its notify window (or its parent) about every Enter key press by
// posting a ComboEnterEvent. The typed text stays and no item is added.

#include <QComboBox>
#include <QEvent>
#include <QPointer>

class CAddressComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CAddressComboBox(QWidget* parent = nullptr);

    // The event type posted on Enter (no arguments).
    static QEvent::Type ComboEnterEvent();

    // nullptr: the parent is told.
    void SetNotifyWnd(QObject* wnd) { m_notify = wnd; }
    QObject* NotifyWnd() const { return m_notify; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void NotifyEnter(const QEvent* e);

    QPointer<QObject> m_notify;
    const QEvent* m_lastNotified = nullptr;
    quint64 m_lastStamp = 0;
};
