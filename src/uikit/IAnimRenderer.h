#pragma once
// Where the window animations draw. Every figure is drawn in inverting mode:
// drawing the same polyline a second time erases it.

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

} // namespace uikit
