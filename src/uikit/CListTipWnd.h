#pragma once
// The popup that shows the whole text of a truncated list cell over the cell.
// It never keeps input for itself: leaving the cell, a key or a click hides it
// and the input goes on to the list (or whatever lies under the tip).

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class CListTipWnd : public QWidget {
    Q_OBJECT
public:
    CListTipWnd();
    ~CListTipWnd() override;

    // Attaches the tip to its list; the tip is hidden and has no size.
    bool Create(QWidget* owner);
    // cell: in the owner's coordinates. Shown only when created, the cell
    // and text are not empty, the tip is hidden and the program has focus.
    void ShowTip(const QRect& cell, const QString& text, int indent);
    // 0: no hide timer.
    void SetHideDelay(int ms) { m_hideDelay = ms; }
    int HideDelay() const { return m_hideDelay; }

    // The cell in the tip's own coordinates, widened by a pixel on the left,
    // top and bottom; the mouse may move there without hiding the tip.
    QRect TipArea() const { return m_tipArea; }
    QString TipText() const { return m_text; }
    void HideTip();

    // Whether some window of the program has the keyboard focus; tests may
    // replace it.
    static void SetFocusQuery(std::function<bool()> query);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static bool AppHasFocus();
    // The widget under a screen point with the tip out of the way, and the
    // owner when nothing of the program is there.
    QWidget* TargetAt(const QPoint& global) const;

    QPointer<QWidget> m_owner;
    QRect m_tipArea;
    int m_hideDelay = 0;
    QString m_text;
    QTimer m_hideTimer;
    QPointer<QWidget> m_pressTarget; // receives the release of a forwarded press
};
