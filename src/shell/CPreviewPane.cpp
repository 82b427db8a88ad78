/*
 * Paints a sample preview into a pixmap and then onto the widget. It shows an optional header band
 * of kHeaderHeight px with bold captions and their texts, then a body line. A double click in the
 * top band toggles the header. Focus changes repaint only the band, because the band's colour
 * follows focus.
 */
#include "shell/CPreviewPane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace shell {

CPreviewPane::CPreviewPane(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void CPreviewPane::paintEvent(QPaintEvent*) {
    // Drawn into memory first, in the window colour.
    QPixmap buffer(size());
    buffer.fill(palette().color(QPalette::Base));
    QPainter p(&buffer);
    p.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm(font());
    // y is the top of the text; adding the ascent gives the baseline that drawText expects. The
    // font is reset on each call so the bold flag never carries over.
    auto at = [&](int x, int y, const QString& text, bool bold) {
        QFont f = font();
        f.setBold(bold);
        p.setFont(f);
        p.drawText(x, y + fm.ascent(), text);
    };
    if (m_header) {
        // The band is Midlight while the pane has focus and Button otherwise.
        p.fillRect(QRect(0, 0, width(), kHeaderHeight), palette().color(hasFocus() ? QPalette::Midlight : QPalette::Button));
        at(4, 4, QStringLiteral("Message:"), true);
        at(4, 18, QStringLiteral("Content:"), true);
        at(75, 4, QStringLiteral("Some words about this message"), false);
        at(75, 18, QStringLiteral("This message contains nothing special."), false);
        at(5, 38, QStringLiteral("This area can be used for preview info..."), false);
    } else {
        // With no header, the body line moves up from y 38 to y 5.
        at(5, 5, QStringLiteral("This area can be used for preview info..."), false);
    }
    p.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CPreviewPane::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click within the top 34 px toggles the header in either state. Clicks lower down
    // change nothing, but still repaint.
    if (m_header && e->position().y() < kHeaderHeight) m_header = false;
    else if (!m_header && e->position().y() < kHeaderHeight) m_header = true;
    update();
}

// Both focus handlers repaint only the header band.
void CPreviewPane::focusInEvent(QFocusEvent*) { update(QRect(0, 0, width(), kHeaderHeight)); }
void CPreviewPane::focusOutEvent(QFocusEvent*) { update(QRect(0, 0, width(), kHeaderHeight)); }

} // namespace shell
