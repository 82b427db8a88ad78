/*
 * Draws a flat look for push buttons, line edits, frames, headers, top tabs, combo and spin boxes,
 * scroll bars, sliders, check boxes and radio buttons on top of a proxied base style. Each
 * override takes six border colours from the option's palette through ColorsOf and reads hot,
 * checked, read-only or disabled state from the option flags. It then builds borders from
 * one-pixel Frame calls, nesting a second frame one pixel inside for a deeper raised or sunken
 * edge. Elements, controls, shapes and metrics it does not handle go to QProxyStyle. pixelMetric
 * fixes the frame and indicator sizes that the hand-drawn parts assume.
 */
#include "uikit/CFlatLookStyle.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace uikit {

namespace {
// Either the mouse being over the control or the control having focus makes it hot.
bool Hot(const QStyleOption* opt) { return opt->state & (QStyle::State_MouseOver | QStyle::State_HasFocus); }
bool Enabled(const QStyleOption* opt) { return opt->state & QStyle::State_Enabled; }
} // namespace

CFlatLookStyle::CFlatLookStyle() : QProxyStyle() {}

// The aggregate order maps the roles as face Button, shadow Dark, highlight Light, dkShadow
// Shadow, light Midlight and window Base. The names do not match the palette roles one to one, so
// check this list before changing a colour.
CFlatLookStyle::Colors CFlatLookStyle::ColorsOf(const QPalette& pal) {
    return {pal.color(QPalette::Button), pal.color(QPalette::Dark), pal.color(QPalette::Light),
            pal.color(QPalette::Shadow), pal.color(QPalette::Midlight), pal.color(QPalette::Base)};
}

// Four one-pixel lines are drawn. The top and left lines stop one pixel short, so the top-right
// and bottom-left corners take c2. For a 10 x 5 rectangle at the origin, c1 covers the top from x
// 0 to 8 and the left from y 0 to 3, while c2 covers x 9 for all five rows and y 4 for all ten
// columns. Empty or negative rectangles draw nothing.
void CFlatLookStyle::Frame(QPainter* p, const QRect& r, const QColor& c1, const QColor& c2) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p->fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), c1);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), c1);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), c2);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c2);
}

// The outer ring is always sunken, with shadow on the top and left and highlight on the bottom and
// right. The inner ring depends on state, and hot wins over disabled or read-only: hot uses
// dkShadow and light, disabled or read-only is flat face, otherwise the top and left use highlight
// below 30 pixels high and light from 30 up.
void CFlatLookStyle::PlainBorder(QPainter* p, const QRect& r, const Colors& c, bool hot, bool disabledOrReadOnly) {
    Frame(p, r, c.shadow, c.highlight);
    // The inner ring sits one pixel inside the outer one, making the two-pixel border that the
    // frame-width metrics of 2 allow for.
    const QRect in = r.adjusted(1, 1, -1, -1);
    if (hot) Frame(p, in, c.dkShadow, c.light);
    else if (disabledOrReadOnly) Frame(p, in, c.face, c.face);
    else Frame(p, in, r.height() < 30 ? c.highlight : c.light, c.light);
}

// Four fixed point lists, relative to the radio cell's origin, which the radio indicator paints in
// order, each in its own colour.
const QList<QPoint>& CFlatLookStyle::RadioPoints(int list) {
    static const QList<QPoint> lists[4] = {
        {{1, 9}, {1, 8}, {0, 7}, {0, 6}, {0, 5}, {0, 4}, {1, 3}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {6, 0},
         {7, 0}, {8, 1}, {9, 1}},
        {{2, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {2, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2},
         {9, 2}},
        {{2, 9}, {3, 9}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 9}, {9, 9}, {9, 8}, {10, 7}, {10, 6}, {10, 5},
         {10, 4}, {9, 3}},
        {{2, 10}, {3, 10}, {4, 11}, {5, 11}, {6, 11}, {7, 11}, {8, 10}, {9, 10}, {10, 9}, {10, 8}, {11, 7},
         {11, 6}, {11, 5}, {11, 4}, {10, 3}, {10, 2}},
    };
    // The index is clamped, so 5 gives list 3 and -1 gives list 0.
    return lists[qBound(0, list, 3)];
}

// The indicator sizes of 13 and 12 match the 13 x 13 check box and the 12-pixel radio cell drawn
// in drawPrimitive. Frame widths of 2 match the two rings of PlainBorder. Pressed labels shift by
// one pixel.
int CFlatLookStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const {
    switch (m) {
    case PM_DefaultFrameWidth: return 2;
    case PM_ComboBoxFrameWidth: return 2;
    case PM_SpinBoxFrameWidth: return 2;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical: return 1;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight: return 13;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return 12;
    default: return QProxyStyle::pixelMetric(m, opt, w);
    }
}

// The face is filled first, then one of four borders is drawn. A default button gets a dark outer
// ring plus raised rings, which deepen when hot or pressed. A checked or pressed button is sunken.
// A hot button is raised with two rings, and a plain one with a single ring.
void CFlatLookStyle::pushButton(const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    const Colors c = ColorsOf(opt->palette);
    const QRect r = opt->rect;
    p->fillRect(r, c.face);
    const bool hot = Hot(opt);
    auto* btn = qobject_cast<const QPushButton*>(w);
    // A disabled default button does not count as default and falls to the other branches.
    const bool isDefault = btn && btn->isDefault() && Enabled(opt);
    // Sunken counts too, so a button held down draws like a toggled one unless it is the default.
    const bool checked = opt->state & (QStyle::State_On | QStyle::State_Sunken);
    if (isDefault) {
        Frame(p, r, c.dkShadow, c.dkShadow);
        // Hot or pressed, the default button gets two inner rings inside the dark one, three
        // pixels of border in all.
        if (hot || (opt->state & QStyle::State_Sunken)) {
            Frame(p, r.adjusted(1, 1, -1, -1), c.highlight, c.dkShadow);
            Frame(p, r.adjusted(2, 2, -2, -2), c.light, c.shadow);
        } else {
            Frame(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
        }
    } else if (checked) {
        // Hot and checked adds a second sunken ring for a deeper press.
        if (hot) {
            Frame(p, r, c.dkShadow, c.highlight);
            Frame(p, r.adjusted(1, 1, -1, -1), c.shadow, c.light);
        } else {
            Frame(p, r, c.shadow, c.highlight);
        }
    } else if (hot) {
        Frame(p, r, c.highlight, c.dkShadow);
        Frame(p, r.adjusted(1, 1, -1, -1), c.light, c.shadow);
    } else {
        Frame(p, r, c.highlight, c.shadow);
    }
}

// Rectangles under 4 wide or 3 high draw nothing. The near edges start two pixels from the corner,
// and a single pixel at (1, 1) cuts the corner diagonally. No bottom edge is drawn.
void CFlatLookStyle::TabEdges(QPainter* p, const QRect& r, const Colors& c, bool hot) {
    if (r.width() < 4 || r.height() < 3) return;
    // Near edges: left and top, outer highlight; the inner line lights up when hot.
    p->fillRect(QRect(r.left(), r.top() + 2, 1, r.height() - 2), c.highlight);
    // The top line runs from left + 2 for width − 4, so it ends two pixels before the right edge,
    // where the far corner pixel takes over.
    p->fillRect(QRect(r.left() + 2, r.top(), r.width() - 4, 1), c.highlight);
    p->fillRect(QRect(r.left() + 1, r.top() + 1, 1, 1), c.highlight);   // the near corner
    const QColor nearInner = hot ? c.light : c.face;
    p->fillRect(QRect(r.left() + 1, r.top() + 2, 1, r.height() - 2), nearInner);
    p->fillRect(QRect(r.left() + 2, r.top() + 1, r.width() - 4, 1), nearInner);
    // Far edge: the right side, outer shadow (dark shadow when hot).
    const QColor farOuter = hot ? c.dkShadow : c.shadow;
    p->fillRect(QRect(r.right(), r.top() + 2, 1, r.height() - 2), farOuter);
    // The inner far line is shadow when hot and face otherwise, so the far edge is one pixel wide
    // at rest and two when hot.
    p->fillRect(QRect(r.right() - 1, r.top() + 2, 1, r.height() - 2), hot ? c.shadow : c.face);
    p->fillRect(QRect(r.right() - 1, r.top() + 1, 1, 1), farOuter);   // the far corner
}

// Tick marks are drawn first by the base style. The channel is drawn over the groove area next,
// and the handle last, either a plain raised block or a pointed thumb.
void CFlatLookStyle::trackBar(const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const {
    auto* sl = qstyleoption_cast<const QStyleOptionSlider*>(opt);
    if (!sl) return;
    const Colors c = ColorsOf(opt->palette);
    const bool hot = Hot(opt);
    const bool vertical = sl->orientation == Qt::Vertical;
    if (sl->subControls & SC_SliderTickmarks) {
        // A copy limited to SC_SliderTickmarks keeps the base style from also drawing its own
        // groove and handle.
        QStyleOptionSlider ticks = *sl;
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(CC_Slider, &ticks, p, w);
    }
    // The channel: a thin sunken groove along the slider.
    const QRect groove = subControlRect(CC_Slider, sl, SC_SliderGroove, w);
    const QRect handle = subControlRect(CC_Slider, sl, SC_SliderHandle, w);
    // The channel is 4 pixels thick, centred on the handle's middle across the slider, and runs
    // the groove's length. For a handle centred at y 10 it covers y 8 to 11.
    QRect channel = vertical ? QRect(handle.center().x() - 2, groove.top(), 4, groove.height())
                             : QRect(groove.left(), handle.center().y() - 2, groove.width(), 4);
    Frame(p, channel, c.shadow, c.highlight);
    if (hot) Frame(p, channel.adjusted(1, 1, -1, -1), c.dkShadow, c.light);
    else Frame(p, channel.adjusted(1, 1, -1, -1), c.face, c.face);
    // Without the handle subcontrol only the channel is shown.
    if (!(sl->subControls & SC_SliderHandle)) return;
    p->fillRect(handle, c.face);
    // Only ticks on one side give a pointed thumb; no ticks or ticks on both sides keep the
    // rectangular one.
    const bool pointed = sl->tickPosition == QSlider::TicksAbove || sl->tickPosition == QSlider::TicksBelow;
    if (!pointed) {
        Frame(p, handle, c.highlight, hot ? c.dkShadow : c.shadow);
        Frame(p, handle.adjusted(1, 1, -1, -1), hot ? c.light : c.face, hot ? c.shadow : c.face);
        return;
    }
    // The pointed thumb, its point towards the ticks.
    const bool towardsStart = sl->tickPosition == QSlider::TicksAbove;   // above, or left when upright
    const QRect r = handle.adjusted(0, 0, -1, -1);
    // The point is half the thumb's thickness deep. For a horizontal handle 21 high, r is 20 high
    // and tip is 10, so the slanted sides start 10 pixels from the point.
    const int tip = vertical ? r.width() / 2 : r.height() / 2;
    QPolygon outline;
    // In order, the four branches point the thumb down, up, right and left. Vertical TicksAbove is
    // the left side, so that thumb points left.
    if (!vertical && !towardsStart)
        outline << r.topLeft() << r.topRight() << QPoint(r.right(), r.bottom() - tip)
                << QPoint(r.center().x(), r.bottom()) << QPoint(r.left(), r.bottom() - tip);
    else if (!vertical)
        outline << QPoint(r.center().x(), r.top()) << QPoint(r.right(), r.top() + tip) << r.bottomRight()
                << r.bottomLeft() << QPoint(r.left(), r.top() + tip);
    else if (!towardsStart)
        outline << r.topLeft() << QPoint(r.right() - tip, r.top()) << QPoint(r.right(), r.center().y())
                << QPoint(r.right() - tip, r.bottom()) << r.bottomLeft();
    else
        outline << QPoint(r.left(), r.center().y()) << QPoint(r.left() + tip, r.top()) << r.topRight()
                << r.bottomRight() << QPoint(r.left() + tip, r.bottom());
    p->save();
    // Antialiasing is off so the outline stays on whole pixels, like the Frame-drawn borders.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setBrush(c.face);
    p->setPen(hot ? c.dkShadow : c.shadow);
    // The thumb is filled with face and outlined in shadow, or in dkShadow when hot.
    p->drawPolygon(outline);
    // The light outline on the top and left sides.
    p->setPen(c.highlight);
    // Consecutive outline points are tested, and sides that run rightwards or upwards are redrawn
    // in highlight. When pointing down, topLeft to topRight keeps y and grows x, so the top is
    // lit, while the sides going down to the point are not.
    for (int i = 0; i + 1 < outline.size(); ++i) {
        const QPoint a = outline[i], b = outline[i + 1];
        if (b.x() >= a.x() && b.y() <= a.y()) p->drawLine(a, b);   // runs up or right: a lit side
    }
    p->restore();
}

// The square behind scroll-bar and spin-box arrows and the scroll thumb. It gets two rings with a
// dark bottom-right only when both hot and enabled, and a single raised ring otherwise.
void CFlatLookStyle::arrowSquare(QPainter* p, const QRect& r, const Colors& c, bool hot, bool enabled) const {
    p->fillRect(r, c.face);
    if (hot && enabled) {
        Frame(p, r, c.face, c.dkShadow);
        Frame(p, r.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
    } else {
        Frame(p, r, c.highlight, c.shadow);
    }
}

void CFlatLookStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    // The colours are read once here for every case below, including those handed on to the base
    // style.
    const Colors c = ColorsOf(opt->palette);
    switch (pe) {
    case PE_PanelButtonCommand:
        pushButton(opt, p, w);
        return;
    // Nothing is drawn because pushButton already draws the default button's dark ring itself.
    case PE_FrameDefaultButton:
        return;
    case PE_FrameLineEdit: {
        auto* edit = qobject_cast<const QLineEdit*>(w);
        // Read-only is taken from either the QLineEdit itself or the option's state, so edits of
        // other widgets that set the flag also get the flat border.
        const bool readOnly = (edit && edit->isReadOnly()) || (opt->state & State_ReadOnly);
        PlainBorder(p, opt->rect, c, Hot(opt), !Enabled(opt) || readOnly);
        return;
    }
    case PE_PanelLineEdit: {
        // With a frame, the inside is filled within the two-pixel border and the border is drawn
        // over it through PE_FrameLineEdit. A line width of 0 fills the whole rectangle and draws
        // no border.
        if (auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt); f && f->lineWidth > 0) {
            p->fillRect(opt->rect.adjusted(2, 2, -2, -2), opt->palette.brush(QPalette::Base));
            drawPrimitive(PE_FrameLineEdit, opt, p, w);
        } else {
            p->fillRect(opt->rect, opt->palette.brush(QPalette::Base));
        }
        return;
    }
    case PE_Frame:
        PlainBorder(p, opt->rect, c, Hot(opt), !Enabled(opt));
        return;
    case PE_FrameTabWidget: {
        // The display area: light top and left, a shadow line on the bottom
        // and right, the face just inside.
        const QRect r = opt->rect;
        Frame(p, r, c.highlight, c.shadow);
        Frame(p, r.adjusted(1, 1, -1, -1), c.face, c.face);
        return;
    }
    case PE_PanelButtonTool: {
        // A button of a tool bar that is not flat; flat (auto-raise) ones keep the base look.
        auto* tb = qobject_cast<const QToolButton*>(w);
        // The base look is kept for anything that is not a QToolButton, for auto-raise buttons,
        // and for buttons whose direct parent is not a QToolBar.
        if (!tb || tb->autoRaise() || !qobject_cast<const QToolBar*>(tb->parentWidget())) {
            QProxyStyle::drawPrimitive(pe, opt, p, w);
            return;
        }
        const QRect r = opt->rect;
        // Unlike Hot, focus does not count here, and a disabled button is never hot.
        const bool hot = (opt->state & State_MouseOver) && Enabled(opt);
        const bool checked = opt->state & (State_On | State_Sunken);
        p->fillRect(r, c.face);
        if (checked && hot) {
            Frame(p, r, c.dkShadow, c.highlight);
            Frame(p, r.adjusted(1, 1, -1, -1), c.shadow, c.shadow);
        } else if (checked) {
            Frame(p, r, c.shadow, c.highlight);
        } else if (hot) {
            Frame(p, r, c.highlight, c.dkShadow);
            Frame(p, r.adjusted(1, 1, -1, -1), c.light, c.shadow);
        } else {
            Frame(p, r, c.highlight, c.shadow);
        }
        return;
    }
    case PE_IndicatorCheckBox: {
        // Check boxes never count as focused: only the mouse makes them hot.
        const bool hot = opt->state & State_MouseOver;
        // The 13 x 13 box sits at the left and is centred vertically. A 21-pixel-high rectangle
        // puts it at top + 4.
        const QRect r(opt->rect.left(), opt->rect.top() + (opt->rect.height() - 13) / 2, 13, 13);
        // The fill is face when disabled, highlight when indeterminate, and window otherwise.
        const QColor inner = !Enabled(opt) ? c.face : (opt->state & State_NoChange) ? c.highlight : c.window;
        p->fillRect(r.adjusted(2, 2, -2, -2), inner);
        if (hot) {
            Frame(p, r, c.dkShadow, c.highlight);
            Frame(p, r.adjusted(1, 1, -1, -1), c.shadow, c.face);
        } else {
            Frame(p, r, c.shadow, c.highlight);
            // At rest the inner ring takes the fill colour, so only the outer ring shows as a
            // border.
            Frame(p, r.adjusted(1, 1, -1, -1), inner, inner);
        }
        // The indeterminate state also draws the tick, over the highlight fill.
        if (opt->state & (State_On | State_NoChange)) {
            const QColor mark = Enabled(opt) ? opt->palette.color(QPalette::Text) : c.shadow;
            // The tick, seven pixels wide.
            for (int i = 0; i < 7; ++i) {
                // Each column is 3 pixels tall. Its top goes 5, 6, 7 for i 0 to 2 and then 6, 5,
                // 4, 3 for i 3 to 6, so the lowest point is at x left + 5 and the right arm rises
                // to y 3.
                const int x = r.left() + 3 + i, y = r.top() + (i < 3 ? 5 + i : 9 - i);
                p->fillRect(QRect(x, y, 1, 3), mark);
            }
        }
        return;
    }
    case PE_IndicatorRadioButton: {
        const bool hot = opt->state & State_MouseOver;
        // The 12-pixel cell starts one pixel in from the left and is centred vertically. A
        // rectangle 16 high puts it at top + 2.
        const QPoint o(opt->rect.left() + 1, opt->rect.top() + (opt->rect.height() - 12) / 2);
        QColor a, b;
        // Disabled uses face and highlight, hot uses dkShadow and window, and the normal state
        // leaves both rings in window so only the outer shadow list shows.
        if (!Enabled(opt)) { a = c.face; b = c.highlight; }
        else if (hot) { a = c.dkShadow; b = c.window; }
        else { a = b = c.window; }
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setBrush(Enabled(opt) ? c.window : c.face);
        p->setPen(Qt::NoPen);
        // The 10 x 10 disc at (1, 1) fills the inside of the cell before the ring points are
        // painted over its edge.
        p->drawEllipse(QRect(o + QPoint(1, 1), QSize(10, 10)));
        // The list index picks the colour, so list 0 always takes shadow and list 2 always takes
        // face.
        const QColor colours[4] = {c.shadow, a, c.face, b};
        for (int l = 0; l < 4; ++l)
            for (const QPoint& pt : RadioPoints(l)) p->fillRect(QRect(o + pt, QSize(1, 1)), colours[l]);
        // The 4 x 4 dot at offset 4 covers pixels 4 to 7, the middle of the 12-pixel cell.
        if (opt->state & State_On) {
            p->setBrush(Enabled(opt) ? opt->palette.color(QPalette::Text) : c.shadow);
            p->drawEllipse(QRect(o + QPoint(4, 4), QSize(4, 4)));
        }
        p->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
}

void CFlatLookStyle::drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p, const QWidget* w) const {
    // The empty area right of the sections uses the same raised look but is never hot.
    if (ce == CE_HeaderSection || ce == CE_HeaderEmptyArea) {
        // Every item raised and flat; the item under the cursor stands out.
        const Colors c = ColorsOf(opt->palette);
        const QRect r = opt->rect;
        const bool hot = ce == CE_HeaderSection && (opt->state & State_MouseOver) && Enabled(opt);
        p->fillRect(r, c.face);
        if (hot) {
            Frame(p, r, c.highlight, c.dkShadow);
            Frame(p, r.adjusted(1, 1, -1, -1), c.light, c.shadow);
        } else {
            Frame(p, r, c.highlight, c.shadow);
        }
        return;
    }
    if (ce == CE_TabBarTabShape) {
        // Only tabs on top are drawn here; other shapes, and options that are not tab options, go
        // to the base style.
        if (auto* tab = qstyleoption_cast<const QStyleOptionTab*>(opt);
            tab && (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::TriangularNorth)) {
            const Colors c = ColorsOf(opt->palette);
            const bool selected = opt->state & State_Selected;
            // The selected tab stands 2 pixels larger; the others sit lower.
            QRect r = selected ? opt->rect.adjusted(-2, 0, 2, 0) : opt->rect.adjusted(0, 2, 0, 0);
            p->fillRect(r, c.face);
            TabEdges(p, r, c, (opt->state & State_MouseOver) && Enabled(opt));
            return;
        }
    }
    if (ce == CE_ShapedFrame) {
        // NoFrame and line shapes go to the base style, so separators stay plain lines.
        if (auto* f = qstyleoption_cast<const QStyleOptionFrame*>(opt); f && f->frameShape != QFrame::NoFrame &&
                                                                      f->frameShape != QFrame::HLine &&
                                                                      f->frameShape != QFrame::VLine) {
            PlainBorder(p, opt->rect, ColorsOf(opt->palette), Hot(opt), !Enabled(opt));
            return;
        }
    }
    QProxyStyle::drawControl(ce, opt, p, w);
}

void CFlatLookStyle::flatScrollBar(const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const {
    auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(opt);
    if (!sb) return;
    const Colors c = ColorsOf(opt->palette);
    const bool hot = opt->state & State_MouseOver;
    const bool enabled = Enabled(opt);
    // The track between the arrows, in a light check.
    p->fillRect(opt->rect, QBrush(c.highlight));
    p->fillRect(opt->rect, QBrush(c.face, Qt::Dense4Pattern));
    const QRect sub = subControlRect(CC_ScrollBar, sb, SC_ScrollBarSubLine, w);
    const QRect add = subControlRect(CC_ScrollBar, sb, SC_ScrollBarAddLine, w);
    const bool vertical = sb->orientation == Qt::Vertical;
    // Each arrow draws its square, then the base style's arrow glyph inset 3 pixels inside it.
    auto arrow = [&](const QRect& r, PrimitiveElement pe) {
        arrowSquare(p, r, c, hot, enabled);
        QStyleOption a = *opt;
        a.rect = r.adjusted(3, 3, -3, -3);
        QProxyStyle::drawPrimitive(pe, &a, p, w);
    };
    arrow(sub, vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft);
    arrow(add, vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight);
    // The thumb is left out when disabled or when the range is empty, for example minimum and
    // maximum both 0, leaving only the track and arrows.
    if (!enabled || sb->maximum == sb->minimum) return;
    const QRect thumb = subControlRect(CC_ScrollBar, sb, SC_ScrollBarSlider, w);
    arrowSquare(p, thumb, c, hot, enabled);
}

void CFlatLookStyle::drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                        const QWidget* w) const {
    const Colors c = ColorsOf(opt->palette);
    switch (cc) {
    case CC_ComboBox: {
        auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
        if (!cb) break;
        const QRect r = opt->rect;
        // The inside is filled two pixels in, with the base colour when enabled and face when
        // disabled, before the border is drawn over the outer two pixels.
        p->fillRect(r.adjusted(2, 2, -2, -2), Enabled(opt) ? opt->palette.brush(QPalette::Base) : c.face);
        PlainBorder(p, r, c, Hot(opt), !Enabled(opt));
        // The drop button's width is the base style's scroll-bar extent, and it sits inside the
        // two-pixel border. With r from x 0 to 99 and bw 16, it covers x 82 to 97, starting at top
        // + 2 and 4 pixels shorter than r.
        const int bw = QProxyStyle::pixelMetric(PM_ScrollBarExtent, opt, w);
        const QRect button(r.right() - 1 - bw, r.top() + 2, bw, r.height() - 4);
        p->fillRect(button, c.face);
        if (!Enabled(opt)) {
            // When disabled the button gets a flat face ring, so no raised edge shows.
            Frame(p, button, c.face, c.face);
        } else if (Hot(opt)) {
            Frame(p, button, c.face, c.dkShadow);
            Frame(p, button.adjusted(1, 1, -1, -1), c.highlight, c.shadow);
        } else {
            Frame(p, button, c.highlight, c.shadow);
        }
        QStyleOption a = *opt;
        a.rect = button.adjusted(3, 3, -3, -3);
        QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &a, p, w);
        return;
    }
    case CC_SpinBox: {
        auto* sp = qstyleoption_cast<const QStyleOptionSpinBox*>(opt);
        if (!sp) break;
        const QRect r = opt->rect;
        p->fillRect(r.adjusted(2, 2, -2, -2), Enabled(opt) ? opt->palette.brush(QPalette::Base) : c.face);
        PlainBorder(p, r, c, Hot(opt), !Enabled(opt));
        // Without buttons only the fill and border are drawn.
        if (sp->buttonSymbols == QAbstractSpinBox::NoButtons) return;
        const QRect up = subControlRect(CC_SpinBox, sp, SC_SpinBoxUp, w);
        const QRect down = subControlRect(CC_SpinBox, sp, SC_SpinBoxDown, w);
        for (const auto& [rect, pe] : {std::pair{up, PE_IndicatorArrowUp}, std::pair{down, PE_IndicatorArrowDown}}) {
            arrowSquare(p, rect, c, Hot(opt), Enabled(opt));
            QStyleOption a = *opt;
            // The arrows are inset only 1 pixel top and bottom because each spin button is half
            // the box's height.
            a.rect = rect.adjusted(2, 1, -2, -1);
            QProxyStyle::drawPrimitive(pe, &a, p, w);
        }
        return;
    }
    case CC_ScrollBar:
        flatScrollBar(opt, p, w);
        return;
    case CC_Slider:
        trackBar(opt, p, w);
        return;
    default:
        break;
    }
    // Combo and spin boxes whose option cast fails, and every unhandled control, are drawn by the
    // base style.
    QProxyStyle::drawComplexControl(cc, opt, p, w);
}

} // namespace uikit
