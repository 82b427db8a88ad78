#include "uikit/CAnimOverlay.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace uikit {

CAnimOverlay::CAnimOverlay(const QRect& area) {
    setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
             Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    m_area = area.intersected(screen->geometry());
    if (m_area.isEmpty()) return;
    const QRect local = m_area.translated(-screen->geometry().topLeft());
    m_snapshot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
    setScreen(screen);
    setGeometry(m_area);
    m_store = std::make_unique<QBackingStore>(this);
    m_store->resize(m_area.size());
    show();
    Paint();
}

CAnimOverlay::~CAnimOverlay() {
    m_store.reset();
    destroy();
}

void CAnimOverlay::markChanged(const QVector<QPoint>& pts, int penWidth) {
    // Each segment's thin box: a figure's outline, not the area it encloses.
    const int m = penWidth + 1;
    for (int i = 0; i + 1 < pts.size(); ++i)
        m_changed += QRect(pts[i], pts[i + 1]).normalized().adjusted(-m, -m, m, m).translated(-m_area.topLeft());
    if (pts.size() == 1) m_changed += QRect(pts[0], pts[0]).adjusted(-m, -m, m, m).translated(-m_area.topLeft());
}

void CAnimOverlay::Polyline(const QVector<QPoint>& pts, int penWidth) {
    markChanged(pts, penWidth);
    for (auto it = m_figures.begin(); it != m_figures.end(); ++it)
        if (it->pts == pts && it->penWidth == penWidth) {
            m_figures.erase(it);
            return;
        }
    m_figures.push_back({pts, penWidth});
}

void CAnimOverlay::Flush() {
    // Paints and sends the picture at once, without handling any events: the
    // animation must not let input or timers in halfway.
    Paint();
}

void CAnimOverlay::Sleep(int ms) { m_pace.Sleep(ms); }

void CAnimOverlay::Paint() {
    if (!m_store || !isVisible()) return;
    const QRect whole(QPoint(0, 0), m_area.size());
    // The whole picture goes out twice, at the show and at the first flush: a
    // window just mapped may have missed the first; then only what changed.
    const QRegion region = m_nPaints >= 2 ? (m_changed & whole) : QRegion(whole);
    m_changed = QRegion();
    if (region.isEmpty()) return;
    ++m_nPaints;
    m_store->beginPaint(region);
    {
        QPainter p(m_store->paintDevice());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region) p.drawImage(r.topLeft(), m_snapshot, r);
        p.setClipRegion(region);
        p.translate(-m_area.topLeft());
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        for (const Figure& f : m_figures) {
            p.setPen(QPen(Qt::black, f.penWidth));
            p.drawPolyline(f.pts.constData(), int(f.pts.size()));
        }
    }
    m_store->endPaint();
    m_store->flush(region);
}

} // namespace uikit
