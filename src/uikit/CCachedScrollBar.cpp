#include "uikit/CCachedScrollBar.h"

#include "uikit/PlainStyles.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace uikit {

CCachedScrollBar::CCachedScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void CCachedScrollBar::InstallOn(QAbstractScrollArea* area, Qt::Orientations which) {
    if (!area) return;
    auto* view = qobject_cast<QAbstractItemView*>(area);
    const auto install = [&](Qt::Orientation orientation, const char* actionSlot, const char* valueSlot) {
        auto* bar = new CCachedScrollBar(orientation, area);
        if (orientation == Qt::Vertical)
            area->setVerticalScrollBar(bar);
        else
            area->setHorizontalScrollBar(bar);
        // The item view connects to the bar it made; the area reconnects only its own slots.
        if (view) {
            QObject::connect(bar, SIGNAL(actionTriggered(int)), view, actionSlot);
            QObject::connect(bar, SIGNAL(valueChanged(int)), view, valueSlot);
        }
    };
    if (which & Qt::Vertical)
        install(Qt::Vertical, SLOT(verticalScrollbarAction(int)), SLOT(verticalScrollbarValueChanged(int)));
    if (which & Qt::Horizontal)
        install(Qt::Horizontal, SLOT(horizontalScrollbarAction(int)), SLOT(horizontalScrollbarValueChanged(int)));
}

bool CCachedScrollBar::sameLook(const QStyleOptionSlider& o) const {
    const QStyleOptionSlider& k = m_keptOption;
    return !m_kept.isNull() && m_keptStyle == style() && o.rect == k.rect &&
           o.state == k.state && o.direction == k.direction && o.subControls == k.subControls &&
           o.activeSubControls == k.activeSubControls && o.orientation == k.orientation && o.minimum == k.minimum &&
           o.maximum == k.maximum && o.sliderPosition == k.sliderPosition && o.sliderValue == k.sliderValue &&
           o.singleStep == k.singleStep && o.pageStep == k.pageStep && o.upsideDown == k.upsideDown &&
           o.tickPosition == k.tickPosition && o.tickInterval == k.tickInterval &&
           o.keyboardModifiers == k.keyboardModifiers && m_keptFont == font() &&
           (o.palette.isCopyOf(k.palette) || o.palette == k.palette);
}

void CCachedScrollBar::paintEvent(QPaintEvent* event) {
    m_reused = false;
    // The hovered and pressed parts are the bar's own, and other styles may
    // animate it: drawn as they are. So is a bar on a scaled screen, where a
    // kept drawing is not pixel for pixel what the bar draws.
    if (m_pressed || isSliderDown() || underMouse() || !IsPlainStyle(style()) || devicePixelRatioF() != 1.0) {
        m_kept = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;   // as the bar draws itself, with no part active
    if (sameLook(opt)) {
        m_reused = true;
    } else {
        QPixmap pixmap(size());
        pixmap.fill(Qt::transparent);
        // The painter starts as one on the bar would.
        QPainter painter(&pixmap);
        painter.setPen(QPen(palette().brush(foregroundRole()), 1));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setFont(font());
        painter.setLayoutDirection(layoutDirection());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
        painter.end();
        m_kept = pixmap;
        m_keptOption = opt;
        m_keptStyle = style();
        m_keptFont = font();
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_kept);
}

void CCachedScrollBar::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    QScrollBar::mousePressEvent(event);
}

void CCachedScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    m_pressed = event->buttons() != Qt::NoButton;
}

void CCachedScrollBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::FontChange)
        m_kept = QPixmap();
    QScrollBar::changeEvent(event);
}

} // namespace uikit
