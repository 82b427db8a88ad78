/*
 * Keeps its own range, position and step, and paints a filled bar under centred text. The text is
 * clipped twice so that it takes one colour over the bar and another over the empty part. SetPos
 * repaints at once only when the bar's pixel width changes, and a resize resets the cached width
 * so the next SetPos repaints.
 */
#include "uikit/CTextProgressCtrl.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    const QPalette pal = palette();
    m_barColor = pal.color(QPalette::Highlight);
    m_backColor = pal.color(QPalette::Base);
    m_backTextColor = pal.color(QPalette::Highlight);
    m_barTextColor = pal.color(QPalette::Base);
}

void CTextProgressCtrl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
}

void CTextProgressCtrl::GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

void CTextProgressCtrl::SetStep(int step) { m_step = step; }

// Example: width 100, pos 29 and range 0 to 100 give 100*29/100 = 29. The 64-bit products keep a
// large width times a large span from overflowing int.
int CTextProgressCtrl::BarWidth(int clientWidth, int pos, int lower, int upper) {
    if (lower >= upper) return 0;
    // Integer arithmetic: through a floating fraction 29 of 100 would come
    // out as 28.999... and be cut to 28.
    return int(qint64(clientWidth) * (qint64(pos) - lower) / (qint64(upper) - lower));
}

QString CTextProgressCtrl::DisplayText(const QString& ownText, int pos, int lower, int upper) {
    if (lower >= upper) return QString();
    if (!ownText.isEmpty()) return ownText;
    // The percentage is truncated: pos 2 of range 0 to 3 gives 200/3 = 66%.
    return QString::asprintf("%d%%", int((qint64(pos) - lower) * 100 / (qint64(upper) - lower)));
}

int CTextProgressCtrl::SetPos(int p) {
    const int old = m_pos;
    m_pos = p;
    // m_barWidth caches the last width seen, so position changes that land on the same pixel skip
    // the repaint.
    const int w = BarWidth(width(), m_pos, m_lower, m_upper);
    if (w != m_barWidth) {
        m_barWidth = w;
        repaint();
    }
    return old;
}

int CTextProgressCtrl::StepIt() { return SetPos(m_pos + m_step); }
int CTextProgressCtrl::OffsetPos(int n) { return SetPos(m_pos + n); }

void CTextProgressCtrl::SetShowText(bool show) {
    if (show != m_showText) {
        m_showText = show;
        update();
    }
}

void CTextProgressCtrl::SetWindowText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

// bufferSize 1 copies nothing and returns 0; for "Working" with bufferSize 5 the result is "Work"
// and the return is 4.
int CTextProgressCtrl::GetWindowText(QString& out, int bufferSize) const {
    if (bufferSize <= 0) {
        out.clear();
        return 0;
    }
    out = m_text.left(bufferSize - 1);
    return int(out.size());
}

QSize CTextProgressCtrl::sizeHint() const {
    return QSize(150, fontMetrics().height() + 4);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_barWidth = -1; // the next SetPos repaints
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    // An empty or inverted range paints nothing.
    if (m_lower >= m_upper) return;
    const QRect client = rect();
    // Clamped because BarWidth goes negative or past the width for positions off the range; pos
    // 150 of 0 to 100 would otherwise fill 150% of the width.
    const int barW = std::clamp(BarWidth(client.width(), m_pos, m_lower, m_upper), 0, client.width());
    const QRect bar(client.left(), client.top(), barW, client.height());
    const QRect rest(client.left() + barW, client.top(), client.width() - barW, client.height());

    QPainter p(this);
    p.fillRect(bar, m_barColor);
    p.fillRect(rest, m_backColor);
    if (!m_showText) return;

    const QString text = DisplayText(m_text, m_pos, m_lower, m_upper);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    p.setFont(font());
    // The same centred text is drawn twice over the whole client area, once clipped to the bar and
    // once to the rest, so a letter cut by the bar's edge shows both colours.
    p.setClipRect(bar);
    p.setPen(m_barTextColor);
    p.drawText(client, flags, text);
    p.setClipRect(rest);
    p.setPen(m_backTextColor);
    p.drawText(client, flags, text);
}
