#pragma once
// Draws the effects' figures straight onto the X screen in inverting mode,
// through every window (the root window with an inverting graphics context
// that includes its children): drawing a figure a second time restores the
// pixels, and nothing is read back or copied. Only where the screen shows the
// windows' own pixels, that is an X server without a compositing manager;
// elsewhere CAnimOverlay stands in.

#include "uikit/IAnimRenderer.h"


#include <cstdint>

namespace uikit {

class CScreenInverter : public IAnimRenderer {
public:
    CScreenInverter();
    ~CScreenInverter() override;

    // True where the display can be drawn on directly (checked once per process).
    static bool Available();
    bool IsReady() const { return m_gc != 0; }

    void Polyline(const QVector<QPoint>& pts, int penWidth) override;
    void Flush() override;
    void Sleep(int ms) override;

private:
    uint32_t m_gc = 0;
    uint32_t m_root = 0;
    int m_nPenWidth = -1;
    CAnimPace m_pace;
};

} // namespace uikit
