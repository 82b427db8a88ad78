#pragma once
// A scrolling bar graph in the style of a performance monitor: each value
// scrolls the picture 4 pixels left and draws a 2-pixel green bar at the
// right edge over a black background hatched in dark green.
//
// SetPos may be called from any thread: the value is stored under a lock and
// the drawing happens on the UI thread.

#include <QFrame>
#include <QImage>
#include <QMutex>
#include <QVector>

class CScrollGraphCtrl : public QFrame {
    Q_OBJECT
public:
    explicit CScrollGraphCtrl(QWidget* parent = nullptr);

    // Places the control in parent at rect (in the parent's coordinates)
    // under the control id; the style is kept for callers' sake.
    bool Create(unsigned style, const QRect& rect, QWidget* parent, int id);

    // Stores the range; the first call makes the picture at the current
    // client size (later resizes keep it).
    void SetRange(int minimum, int maximum);
    // Clamps v to the range and draws it; returns the previous value.
    int SetPos(int v);
    int GetPos() const;

    bool HasPicture() const { return !m_picture.isNull(); }
    // Copy of the picture (UI thread).
    QImage Picture() const { return m_picture; }

    static QColor BackColor() { return QColor(0, 0, 0); }
    static QColor HatchColor() { return QColor(0, 128, 0); }
    static QColor BarColor() { return QColor(0, 255, 0); }
    static constexpr int kScrollStep = 4;
    static constexpr int kBarWidth = 2;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Q_INVOKABLE void DrawPending();
    void ScrollAndDraw(int v, int minimum, int maximum);

    mutable QMutex m_lock; // guards the range, the last value and the pending values
    int m_min = 0;
    int m_max = 100;
    int m_last = 0;
    QVector<int> m_pending;
    QImage m_picture; // UI thread only
};
