/*
 * Draws a ring of eight arcs whose brightest point turns around it. A 120 ms timer advances the
 * frame modulo 8 and repaints, and Play starts or stops that timer.
 */
#include "shell/CCheckAnimation.h"

#include <QPainter>
#include <QTimer>

namespace shell {

CCheckAnimation::CCheckAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(120);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % 8;
        update();
    });
}

void CCheckAnimation::Play(bool play) {
    // Asking for the state it is already in does nothing, so a running animation is not reset to
    // its first frame.
    if (play == m_timer->isActive()) return;
    if (play) {
        // Each play starts from the first frame.
        m_frame = 0;
        update();
        m_timer->start();
    }
    else m_timer->stop();
}

bool CCheckAnimation::IsPlaying() const { return m_timer->isActive(); }

void CCheckAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    for (int i = 0; i < 8; ++i) {
        // Example: at frame 3, arc 3 has age 0 and alpha 255, and arc 4 has age 7 and alpha 59.
        // Arcs start 45 degrees apart and each spans 30, in Qt's sixteenths of a degree.
        const int age = (m_frame - i + 8) % 8;
        QColor c(20, 90, 200);
        c.setAlpha(255 - age * 28);
        p.setPen(QPen(c, 2));
        p.drawArc(r, i * 45 * 16, 30 * 16);
    }
}

} // namespace shell
