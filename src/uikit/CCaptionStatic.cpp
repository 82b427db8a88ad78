/*
 * Draws a caption band's title on a timer and turns presses on its button and caption areas into
 * system commands or drags of the target window. The title is painted either by the label itself
 * or, when the static has a parent, by a transparent sibling layer kept raised over the other
 * children, in both cases 80 pixels in and 14 down from the band's top left. Each tick takes
 * m_strText or, in target mode 2 when that is empty, the main window's title, and hands it to
 * DrawCaptionText, which repaints only when the text changed. A drag asks the window system to
 * move the target once per press and moves the target by hand when that is refused.
 */
#include "uikit/CCaptionStatic.h"

#include "uikit/CTxDialog.h"
#include "uikit/CommandDispatcher.h"

#include <QMetaMethod>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QPointer>
#include <QWindow>

namespace uikit {

// Sibling that paints the owner's drawn title; it lets mouse events through to the widgets beneath
// and paints no background of its own, so the band's pieces under it stay visible.
class CCaptionTextLayer : public QWidget {
public:
    CCaptionTextLayer(CCaptionStatic* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Reads the owner through friend access; it draws nothing once the owner is gone (the
        // QPointer turns null), before the first tick, or for an empty title.
        if (!m_owner || !m_owner->m_bTextDrawn || m_owner->m_strDrawn.isEmpty()) return;
        QPainter p(this);
        p.setFont(CCaptionStatic::CaptionFont());
        p.setPen(QColor(255, 255, 255));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_owner->m_strDrawn);
    }

private:
    QPointer<CCaptionStatic> m_owner;
};

CCaptionStatic::CCaptionStatic(QWidget* parent) : QLabel(parent) {
    // Only a static with a parent gets the layer, because the layer must be its sibling; it stays
    // hidden until a tick draws text.
    if (parent) {
        m_pTextLayer = new CCaptionTextLayer(this, parent);
        m_pTextLayer->hide();
    }
    // The timer starts at once with the 50 ms first interval.
    StartTextTimer();
}

// The layer belongs to the parent, so it is deleted here; if the parent deleted it first, the
// QPointer yields null and the delete does nothing.
CCaptionStatic::~CCaptionStatic() { delete m_pTextLayer.data(); }

void CCaptionStatic::PlaceTextLayer() {
    if (!m_pTextLayer) return;
    // Parent coordinates: the band's position plus the 80,14 text offset, 30 pixels high, clipped
    // to the parent. Example: a band at (10,0), 300 wide, gives (90,14) with size 220×30.
    QRect r(x() + 80, y() + 14, qMax(0, width() - 80), 30);
    if (QWidget* p = parentWidget()) r = r.intersected(QRect(QPoint(0, 0), p->size()));
    m_pTextLayer->setGeometry(r);
}

void CCaptionStatic::moveEvent(QMoveEvent* e) {
    QLabel::moveEvent(e);
    PlaceTextLayer();
}

void CCaptionStatic::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    PlaceTextLayer();
}

void CCaptionStatic::showEvent(QShowEvent* e) {
    QLabel::showEvent(e);
    // Shown with the band only after text has been drawn, the same condition the layer's paint
    // checks.
    if (m_pTextLayer && m_bTextDrawn) m_pTextLayer->show();
}

void CCaptionStatic::hideEvent(QHideEvent* e) {
    QLabel::hideEvent(e);
    if (m_pTextLayer) m_pTextLayer->hide();
}

void CCaptionStatic::StartTextTimer() {
    if (m_nTimerId != -1) killTimer(m_nTimerId);
    m_nTimerId = startTimer(m_nInterval);
}

bool CCaptionStatic::DestroyWindow() {
    if (m_nTimerId != -1) killTimer(m_nTimerId);
    m_nTimerId = -1;
    hide();
    delete m_pTextLayer;
    m_pTextLayer = nullptr;
    return true;
}

QWidget* CCaptionStatic::Target() const {
    return m_nTargetMode == 2 ? GetMainWnd() : parentWidget();
}

QFont CCaptionStatic::CaptionFont() {
    QFont f;
    const QString wanted = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::families().contains(wanted, Qt::CaseInsensitive)) {
        f.setFamily(wanted);
    } else {
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
        f.setStyleHint(QFont::SansSerif);
    }
    f.setPixelSize(18);
    f.setBold(true);
    return f;
}

void CCaptionStatic::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_nTimerId) {
        QLabel::timerEvent(e);
        return;
    }
    // The first tick comes after 50 ms and replaces the timer with a 500 ms one, so later ticks
    // come twice a second. Timers that are not this one go to the base class.
    if (m_nInterval == 50) {
        killTimer(m_nTimerId);
        m_nInterval = 500;
        m_nTimerId = startTimer(m_nInterval);
    }
    QString text = m_strText;
    // The main window's title is read anew on each tick, so a title change shows within one
    // interval.
    if (text.isEmpty() && m_nTargetMode == 2)
        if (QWidget* main = GetMainWnd()) text = main->windowTitle();
    DrawCaptionText(text);
}

void CCaptionStatic::DrawCaptionText(const QString& text) {
    // True on the first draw even for an empty text, so the first tick always repaints.
    const bool changed = !m_bTextDrawn || text != m_strDrawn;
    m_strDrawn = text;
    m_bTextDrawn = true;
    if (m_pTextLayer) {
        PlaceTextLayer();
        // Each draw re-places the layer, keeps it above siblings added since, and shows it only
        // while the band is visible.
        m_pTextLayer->setVisible(isVisible());
        m_pTextLayer->raise();
        if (changed) m_pTextLayer->update();
        return;
    }
    if (changed) update();
}

void CCaptionStatic::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    // Without a layer the band paints the title itself, over the label's own content, at the same
    // 80,14 offset the layer uses.
    if (m_pTextLayer || !m_bTextDrawn || m_strDrawn.isEmpty()) return;
    QPainter p(this);
    p.setFont(CaptionFont());
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(80, 14, qMax(0, width() - 80), height() - 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               m_strDrawn);
}

void CCaptionStatic::SendSysCommand(QWidget* target, int command) {
    if (!target) return;
    // A target with an invokable OnSysCommand(int) is called directly; otherwise the four known
    // commands map to widget calls and any other command is ignored.
    const int idx = target->metaObject()->indexOfMethod("OnSysCommand(int)");
    if (idx >= 0) {
        target->metaObject()->method(idx).invoke(target, Qt::DirectConnection, Q_ARG(int, command));
        return;
    }
    switch (command) {
    case SC_CLOSE: target->close(); break;
    case SC_MAXIMIZE: target->showMaximized(); break;
    case SC_MINIMIZE: target->showMinimized(); break;
    case SC_RESTORE: target->showNormal(); break;
    }
}

bool CCaptionStatic::HasThickFrame(QWidget* w) {
    // Resizability is taken from the dialog's style flags, then from a tavlexWndStyle property,
    // and otherwise from whether the minimum and maximum sizes differ.
    if (auto* dlg = qobject_cast<CTxDialog*>(w)) return dlg->GetStyle() & WS_THICKFRAME;
    const QVariant style = w->property("tavlexWndStyle");
    if (style.isValid()) return style.toUInt() & WS_THICKFRAME;
    return w->minimumSize() != w->maximumSize();
}

void CCaptionStatic::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    QWidget* target = Target();
    if (e->button() == Qt::LeftButton && target) {
        // Close returns before the base handler; the other areas fall through, and a press in the
        // caption area starts a drag whose offset is kept from the target's frame corner, so the
        // window does not jump.
        if (m_rcClose.contains(pt)) {
            SendSysCommand(target, SC_CLOSE);
            return;
        }
        if (m_rcMaximize.contains(pt)) SendSysCommand(target, target->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
        if (m_rcMinimize.contains(pt)) SendSysCommand(target, SC_MINIMIZE);
        if (m_rcCaption.contains(pt)) {
            m_bDragging = true;
            m_bSystemMoveTried = false;
            m_ptDragOffset = e->globalPosition().toPoint() - target->frameGeometry().topLeft();
        }
    }
    QLabel::mousePressEvent(e);
}

void CCaptionStatic::mouseMoveEvent(QMouseEvent* e) {
    QWidget* target = Target();
    if (parentWidget() && m_bDragging && target && !target->isMaximized()) {
        // Where the window manager places windows itself (Wayland), only it
        // can move them; it keeps the press offset on its own.
        if (!m_bSystemMoveTried) {
            m_bSystemMoveTried = true;
            QWindow* handle = target->windowHandle();
            if (handle && target->isWindow() && handle->startSystemMove()) {
                m_bDragging = false;
                QLabel::mouseMoveEvent(e);
                return;
            }
        }
        target->move(e->globalPosition().toPoint() - m_ptDragOffset);
    }
    QLabel::mouseMoveEvent(e);
}

void CCaptionStatic::mouseReleaseEvent(QMouseEvent* e) {
    m_bDragging = false;
    QLabel::mouseReleaseEvent(e);
}

void CCaptionStatic::mouseDoubleClickEvent(QMouseEvent* e) {
    QWidget* target = Target();
    // A double click in the caption area toggles maximize only on a resizable target.
    if (e->button() == Qt::LeftButton && target && m_rcCaption.contains(e->position().toPoint()) &&
        HasThickFrame(target))
        SendSysCommand(target, target->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
    // The second click of a double click is no button-down: the base would
    // hand it to mousePressEvent and run the button areas a second time.
    e->accept();
}

} // namespace uikit
