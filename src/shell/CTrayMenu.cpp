#include "shell/CTrayMenu.h"

#include <QPainter>

namespace shell {

CTrayMenu::CTrayMenu(const QIcon& icon, QWidget* parent) : QMenu(parent), m_icon(icon) {
    setContentsMargins(kBandWidth, 0, 0, 0);
}

void CTrayMenu::paintEvent(QPaintEvent* e) {
    QMenu::paintEvent(e);
    QPainter p(this);
    const QRect band(0, 0, kBandWidth, height());
    // Black at the top to deep blue at the bottom.
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor(0, 0, 196));
    p.fillRect(band, g);

    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(18);
    f.setWeight(QFont::Black);
    p.setFont(f);
    const QString text = QStringLiteral("Pelorin software");
    // Written from bottom to top: black first, then red one pixel left and two up.
    auto draw = [&](const QColor& c, int dx, int dy) {
        p.save();
        p.translate(band.left() + 4 + dx + 16, band.bottom() - 5 + dy);
        p.rotate(-90);
        p.setPen(c);
        p.drawText(0, 0, text);
        p.restore();
    };
    draw(Qt::black, 0, 0);
    draw(Qt::red, -1, -2);
    m_icon.paint(&p, QRect((kBandWidth - 24) / 2, 0, 24, 24));
}

} // namespace shell
