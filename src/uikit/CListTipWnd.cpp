#include "uikit/CListTipWnd.h"

#include "util/TextUtil.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
std::function<bool()>& FocusQuery() {
    static std::function<bool()> query;
    return query;
}
} // namespace

CListTipWnd::CListTipWnd()
    // Input passes through the tip to whatever lies beneath, in the window
    // system itself: a click that reached the list only as a copy sent on by
    // the tip never made a double click with the click after it.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setMouseTracking(true);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &CListTipWnd::HideTip);
}

CListTipWnd::~CListTipWnd() {
    if (qApp) qApp->removeEventFilter(this);
}

void CListTipWnd::SetFocusQuery(std::function<bool()> query) { FocusQuery() = std::move(query); }

bool CListTipWnd::AppHasFocus() {
    if (FocusQuery()) return FocusQuery()();
    return QGuiApplication::focusWindow() != nullptr;
}

bool CListTipWnd::Create(QWidget* owner) {
    if (!owner) return false;
    m_owner = owner;
    resize(0, 0);
    qApp->installEventFilter(this);
    return true;
}

void CListTipWnd::ShowTip(const QRect& cell, const QString& text, int indent) {
    if (!m_owner || cell.isEmpty() || text.isEmpty() || isVisible() || !AppHasFocus()) return;

    // The cell in tip coordinates (the tip's left edge sits at cell.left + indent).
    m_tipArea = QRect(QPoint(-indent - 1, -1), QPoint(cell.width() - indent - 1, cell.height()));
    m_text = ShownText(text);

    const QPoint topLeft = m_owner->mapToGlobal(cell.topLeft());
    setFont(m_owner->font());
    const int textWidth = fontMetrics().horizontalAdvance(text);
    setGeometry(QRect(topLeft.x() + indent, topLeft.y(), textWidth + 3, cell.height()));
    show();
    raise();

    if (m_hideDelay > 0) m_hideTimer.start(m_hideDelay);
}

void CListTipWnd::HideTip() {
    m_hideTimer.stop();
    hide();
}

void CListTipWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    p.drawText(QRect(1, 0, width() - 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

QWidget* CListTipWnd::TargetAt(const QPoint& global) const {
    QWidget* w = QApplication::widgetAt(global);
    if (!w || w == this || w->window() == this) {
        w = m_owner;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) w = area->viewport();
    }
    return w;
}

void CListTipWnd::mouseMoveEvent(QMouseEvent* e) {
    if (m_tipArea.contains(e->position().toPoint())) return;
    const QPoint global = e->globalPosition().toPoint();
    HideTip();
    if (QWidget* target = TargetAt(global)) {
        const QPointF local = target->mapFromGlobal(e->globalPosition());
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, local, e->globalPosition(), Qt::NoButton,
                                                            e->buttons(), e->modifiers()));
    }
}

void CListTipWnd::mousePressEvent(QMouseEvent* e) {
    const QPoint global = e->globalPosition().toPoint();
    HideTip();
    QWidget* target = TargetAt(global);
    m_pressTarget = target;
    if (!target) return;
    const QPointF local = target->mapFromGlobal(e->globalPosition());
    QCoreApplication::postEvent(target, new QMouseEvent(e->type(), local, e->globalPosition(), e->button(), e->buttons(),
                                                        e->modifiers()));
}

void CListTipWnd::mouseReleaseEvent(QMouseEvent* e) {
    // The release of a press that went on to another widget follows it there.
    QWidget* target = m_pressTarget;
    m_pressTarget = nullptr;
    if (!target) return;
    const QPointF local = target->mapFromGlobal(e->globalPosition());
    QCoreApplication::postEvent(target, new QMouseEvent(e->type(), local, e->globalPosition(), e->button(), e->buttons(),
                                                        e->modifiers()));
}

bool CListTipWnd::eventFilter(QObject* watched, QEvent* e) {
    if (!isVisible()) return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        // The key goes on to the widget that has the focus (the list, while
        // the user works in it); only a key aimed at the tip itself is handed
        // to the list, so typing elsewhere never lands in the list.
        auto* key = static_cast<QKeyEvent*>(e);
        HideTip();
        if (m_owner && watched == this) {
            QCoreApplication::postEvent(m_owner, new QKeyEvent(QEvent::KeyPress, key->key(), key->modifiers(),
                                                               key->text(), key->isAutoRepeat(), key->count()));
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        // Input reaches the widgets beneath directly: let it through and
        // get out of the way.
        if (watched == this || !watched->isWidgetType()) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint inTip = mapFromGlobal(me->globalPosition().toPoint());
        if (e->type() == QEvent::MouseButtonPress || !m_tipArea.contains(inTip)) HideTip();
        return false;
    }
    case QEvent::ApplicationDeactivate:
        HideTip();
        return false;
    case QEvent::WindowDeactivate:
        if (!AppHasFocus()) HideTip();
        return false;
    default:
        return false;
    }
}
