/*
 * Styles a label as a link (plain text, pointing-hand cursor, underlined, in the palette's link
 * colour). A left press followed by a left release inside the label dispatches the send-mail
 * command.
 */
#include "uikit/CMailLink.h"

#include "uikit/CommandDispatcher.h"
#include "uikit/CommandIds.h"

#include <QMouseEvent>

CMailLink::CMailLink(QWidget* parent) : CMailLink(QString(), parent) {}

CMailLink::CMailLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    setPalette(pal);
}

void CMailLink::mousePressEvent(QMouseEvent* e) {
    m_pressed = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void CMailLink::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts as a click only after a left press on this label and with the pointer still
    // inside it, so pressing and then dragging off cancels the click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(e);
    if (click) uikit::DispatchCommand(ID_SEND_MAIL_TO_US);
}
