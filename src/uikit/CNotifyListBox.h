#pragma once
// A list box that tells its parent about clicks and changes with Notify
// (control id, code): NotifyButtonDown then NotifyChanged for a left-button
// press, NotifyChanged for a selection changed by the user and for every
// removed item. Notifications are queued, so the parent sees them after the
// list box has processed the click or change.

#include <QListWidget>

class CNotifyListBox : public QListWidget {
    Q_OBJECT
public:
    enum Code { NotifyButtonDown = 6, NotifyChanged = 7 };

    explicit CNotifyListBox(QWidget* parent = nullptr);
    ~CNotifyListBox() override;

signals:
    void Notify(int ctrlId, int code);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Post(int code);
    void OnSelectionChanged();

    int m_userInput = 0; // inside a press or key handling
};
