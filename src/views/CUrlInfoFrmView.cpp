/*
 * Builds the URL info pane's grey caption strip, with a bold white title and an auto-raise close
 * button. The strip and button are placed by hand in resizeEvent, not by a layout. Clicking close
 * calls the handler set from outside; while none is set, nothing happens.
 */
#include "views/CUrlInfoFrmView.h"

#include "uikit/ControlIds.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

namespace {
// The close glyph of the caption bar, 16 x 15.
QIcon CloseIcon() {
    // Two crossing lines on a transparent 16 x 15 pixmap form the X.
    QPixmap pm(16, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 0, 0), 1.6));
    p.drawLine(QPointF(4.5, 3.5), QPointF(11.5, 10.5));
    p.drawLine(QPointF(11.5, 3.5), QPointF(4.5, 10.5));
    return QIcon(pm);
}
} // namespace

CUrlInfoFrmView::CUrlInfoFrmView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("urlInfo"));
    setAutoFillBackground(true);
    m_caption = new QLabel(QStringLiteral("URL info"), this);
    m_caption->setObjectName(QStringLiteral("urlInfoCaption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setIndent(4);
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_caption->setPalette(pal);
    QFont f = m_caption->font();
    f.setBold(true);
    m_caption->setFont(f);
    m_close = new QToolButton(this);
    uikit::SetCtrlId(m_close, IDC_CLOSE);
    m_close->setAutoRaise(true);
    m_close->setIcon(CloseIcon());
    m_close->setIconSize(QSize(16, 15));
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QToolButton::clicked, this, &CUrlInfoFrmView::OnClose);
}

void CUrlInfoFrmView::OnClose() {
    if (m_onClose) m_onClose();
}

void CUrlInfoFrmView::resizeEvent(QResizeEvent* e) {
    const int w = e->size().width();
    m_caption->setGeometry(0, 0, w, kCaptionHeight);
    // Keeps the button 2 px from the right edge: for width 200 it spans x 182 to 197, at y 2
    // inside the 19-px caption.
    m_close->setGeometry(w - 18, 2, 16, 15);
    // The button shares its area with the caption label, so it is raised to stay clickable above
    // it.
    m_close->raise();
    QWidget::resizeEvent(e);
}
