#pragma once
// Where the window animations draw. Every figure is drawn in inverting mode:
// drawing the same polyline a second time erases it.

#include <QElapsedTimer>
#include <QPoint>
#include <QVector>

namespace uikit {

class IAnimRenderer {
public:
    virtual ~IAnimRenderer() = default;
    // Lines from pts[0] through every later point.
    virtual void Polyline(const QVector<QPoint>& pts, int penWidth) = 0;
    virtual void Flush() = 0;
    virtual void Sleep(int ms) = 0;
    // Told before each call of an effect routine (phase 0 prepare, 1 draw,
    // 2 erase, 3 finish; k the step).
    virtual void BeginPhase(int phase, int k) {}
};

// The pauses of an effect kept to its pace, not each one: on a busy machine
// a pause of a millisecond lasts a whole time slice, and the twenty of an
// opening held the window back for most of a second. Time the drawing has
// taken counts towards the pauses.
class CAnimPace {
public:
    void Sleep(int ms);

private:
    QElapsedTimer m_clock;   // since the first pause: the effect's own time
    qint64 m_nDueMs = 0;     // when the pauses asked for so far end, on that clock
};

} // namespace uikit
