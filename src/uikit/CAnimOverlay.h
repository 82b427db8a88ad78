#pragma once
// Stands in for drawing straight onto the screen in inverting mode: a
// borderless top-level window over the animated area showing a snapshot of
// the screen, on which every figure is drawn inverted. A figure drawn twice
// is gone again, as on the screen itself. The window is closed when the
// overlay is destroyed.

#include "uikit/IAnimRenderer.h"

#include <QImage>
#include <QWidget>

#include <vector>

namespace uikit {

class CAnimOverlay : public QWidget, public IAnimRenderer {
    Q_OBJECT
public:
    // area: screen coordinates; clipped to the screen that holds it.
    explicit CAnimOverlay(const QRect& area);
    ~CAnimOverlay() override;

    void Polyline(const QVector<QPoint>& pts, int penWidth) override;
    void Flush() override;
    void Sleep(int ms) override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Figure {
        QVector<QPoint> pts;
        int penWidth;
    };
    std::vector<Figure> m_figures;  // figures drawn an odd number of times
    QImage m_snapshot;
    QRect m_area;
};

} // namespace uikit
