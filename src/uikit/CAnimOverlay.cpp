#include "uikit/CAnimOverlay.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace uikit {

CAnimOverlay::CAnimOverlay(const QRect& area)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    m_area = area.intersected(screen->geometry());
    if (m_area.isEmpty()) return;
    const QRect local = m_area.translated(-screen->geometry().topLeft());
    m_snapshot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
    setGeometry(m_area);
    show();
}

CAnimOverlay::~CAnimOverlay() = default;

void CAnimOverlay::Polyline(const QVector<QPoint>& pts, int penWidth) {
    for (auto it = m_figures.begin(); it != m_figures.end(); ++it)
        if (it->pts == pts && it->penWidth == penWidth) {
            m_figures.erase(it);
            return;
        }
    m_figures.push_back({pts, penWidth});
}

void CAnimOverlay::Flush() {
    if (!isVisible()) return;
    // Paints and sends the picture at once, without handling any events: the
    // animation must not let input or timers in halfway.
    repaint();
}

void CAnimOverlay::Sleep(int ms) {
    if (ms > 0) QThread::msleep(ms);
}

void CAnimOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_snapshot);
    p.translate(-m_area.topLeft());
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const Figure& f : m_figures) {
        p.setPen(QPen(Qt::black, f.penWidth));
        p.drawPolyline(f.pts.constData(), int(f.pts.size()));
    }
}

} // namespace uikit
