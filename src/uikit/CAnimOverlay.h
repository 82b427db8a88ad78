#pragma once
// Stands in for drawing straight onto the screen in inverting mode: a
// borderless top-level window over the animated area showing a snapshot of
// the screen, on which every figure is drawn inverted. A figure drawn twice
// is gone again, as on the screen itself. The window is closed when the
// overlay is destroyed.
//
// It paints through its own backing store: a widget would draw nothing
// until the event loop had seen the window exposed, and the effects run
// without handling any events.

#include "uikit/IAnimRenderer.h"

#include <QImage>
#include <QRegion>
#include <QWindow>

#include <memory>
#include <vector>

class QBackingStore;

namespace uikit {

class CAnimOverlay : public QWindow, public IAnimRenderer {
    Q_OBJECT
public:
    // area: screen coordinates; clipped to the screen that holds it.
    explicit CAnimOverlay(const QRect& area);
    ~CAnimOverlay() override;

    void Polyline(const QVector<QPoint>& pts, int penWidth) override;
    void Flush() override;
    void Sleep(int ms) override;

private:
    // Paints the snapshot and the figures over the changed region (the whole
    // area the first time) and sends only that region to the screen.
    void Paint();
    void markChanged(const QVector<QPoint>& pts, int penWidth);

    struct Figure {
        QVector<QPoint> pts;
        int penWidth;
    };
    std::vector<Figure> m_figures;  // figures drawn an odd number of times
    QImage m_snapshot;
    QRect m_area;
    QRegion m_changed;   // in window coordinates
    int m_nPaints = 0;   // paints sent so far
    CAnimPace m_pace;
    std::unique_ptr<QBackingStore> m_store;
};

} // namespace uikit
