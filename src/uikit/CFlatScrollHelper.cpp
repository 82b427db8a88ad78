/*
 * Maps flat scroll-bar calls onto the horizontal and vertical bars of a Qt scroll area. Initialize
 * attaches the window and succeeds only when it is a QAbstractScrollArea; until then, and after
 * Uninitialize, every call fails or returns 0. Range values are converted in both directions. For
 * example, nMin 0, nMax 99 and nPage 10 become a Qt range of 0..90 with page step 10, and reading
 * them back gives 90 + 9 = 99.
 */
#include "uikit/CFlatScrollHelper.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>

// Qt's bars run over [minimum, maximum] for the first visible unit with a
// separate page step; the flat-bar calls use [nMin, nMax] for the whole
// content with nPage units visible, so maximum = nMax - nPage + 1.

CFlatScrollHelper::~CFlatScrollHelper() = default;

QAbstractScrollArea* CFlatScrollHelper::Area() const { return qobject_cast<QAbstractScrollArea*>(m_wnd.data()); }

// Returns nullptr before Initialize, after Uninitialize, and for SB_CTL, SB_BOTH or any other
// value, so every per-bar call then fails.
QScrollBar* CFlatScrollHelper::BarOf(int bar) const {
    QAbstractScrollArea* area = Area();
    if (!area || !m_initialized) return nullptr;
    if (bar == SB_HORZ) return area->horizontalScrollBar();
    if (bar == SB_VERT) return area->verticalScrollBar();
    return nullptr;
}

bool CFlatScrollHelper::Initialize(QWidget* window) {
    // The window is kept even when it is not a scroll area, so Window() still returns it while
    // IsInitialized() is false.
    m_wnd = window;
    m_initialized = Area() != nullptr;
    return m_initialized;
}

bool CFlatScrollHelper::Uninitialize() {
    // Returns the state before the call, so a second Uninitialize gives false.
    const bool was = m_initialized;
    m_initialized = false;
    return was;
}

bool CFlatScrollHelper::EnableScrollBar(int bar, unsigned arrows) {
    // Short-circuits: if the horizontal bar fails, the vertical bar is left untouched; true only
    // when both succeed.
    if (bar == SB_BOTH) return EnableScrollBar(SB_HORZ, arrows) && EnableScrollBar(SB_VERT, arrows);
    QScrollBar* sb = BarOf(bar);
    if (!sb) return false;
    // A Qt bar cannot disable one arrow alone; it is disabled when both are.
    sb->setEnabled((arrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH);
    return true;
}

bool CFlatScrollHelper::ShowScrollBar(int bar, bool show) {
    QAbstractScrollArea* area = Area();
    if (!area || !m_initialized) return false;
    // Shown means as-needed, so a shown bar still disappears while the content fits; hidden forces
    // it off.
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (bar == SB_HORZ || bar == SB_BOTH) area->setHorizontalScrollBarPolicy(policy);
    if (bar == SB_VERT || bar == SB_BOTH) area->setVerticalScrollBarPolicy(policy);
    // SB_CTL and unknown values change nothing and give false.
    return bar == SB_HORZ || bar == SB_VERT || bar == SB_BOTH;
}

bool CFlatScrollHelper::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    ScrollInfo info;
    info.fMask = SIF_RANGE;
    // Reports the content maximum (nMax), not the Qt maximum.
    if (!GetScrollInfo(bar, &info)) return false;
    if (minPos) *minPos = info.nMin;
    if (maxPos) *maxPos = info.nMax;
    return true;
}

bool CFlatScrollHelper::GetScrollInfo(int bar, ScrollInfo* info) const {
    QScrollBar* sb = BarOf(bar);
    if (!sb || !info) return false;
    const int page = sb->pageStep();
    if (info->fMask & SIF_RANGE) {
        info->nMin = sb->minimum();
        // Undoes the page offset: maximum 90 with page step 10 gives nMax 99; with page step 0,
        // nMax equals maximum.
        info->nMax = sb->maximum() + (page > 0 ? page - 1 : 0);
    }
    if (info->fMask & SIF_PAGE) info->nPage = unsigned(page);
    if (info->fMask & SIF_POS) info->nPos = sb->value();
    // The slider position can differ from the value while the slider is dragged.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = sb->sliderPosition();
    return true;
}

int CFlatScrollHelper::GetScrollPos(int bar) const {
    QScrollBar* sb = BarOf(bar);
    // A missing bar gives 0, which cannot be told apart from position 0.
    return sb ? sb->value() : 0;
}

bool CFlatScrollHelper::GetScrollProp(int prop, int* value) const {
    QAbstractScrollArea* area = Area();
    if (!area || !m_initialized || !value) return false;
    // Sizes come from the bars' size hints and styles are the values stored by SetScrollProp;
    // WSB_PROP_CYVSCROLL and WSB_PROP_CXHSCROLL fall to the default and give false.
    switch (prop) {
    case WSB_PROP_CXVSCROLL: *value = area->verticalScrollBar()->sizeHint().width(); return true;
    case WSB_PROP_CYHSCROLL: *value = area->horizontalScrollBar()->sizeHint().height(); return true;
    case WSB_PROP_VSTYLE: *value = m_vStyle; return true;
    case WSB_PROP_HSTYLE: *value = m_hStyle; return true;
    default: return false;
    }
}

int CFlatScrollHelper::SetScrollPos(int bar, int pos, bool /*redraw*/) {
    QScrollBar* sb = BarOf(bar);
    if (!sb) return 0;
    const int old = sb->value();
    // setValue clamps into the range, so the new position may differ from pos.
    sb->setValue(pos);
    return old;
}

int CFlatScrollHelper::SetScrollInfo(int bar, const ScrollInfo* info, bool /*redraw*/) {
    QScrollBar* sb = BarOf(bar);
    if (!sb || !info) return 0;
    // Fields outside fMask keep the bar's current page and content range, recovered the same way
    // as in GetScrollInfo, so setting only the page keeps nMax.
    int page = sb->pageStep();
    if (info->fMask & SIF_PAGE) page = int(info->nPage);
    int lo = sb->minimum();
    // Uses the old page step, before setPageStep below replaces it.
    int hi = sb->maximum() + (sb->pageStep() > 0 ? sb->pageStep() - 1 : 0);
    if (info->fMask & SIF_RANGE) {
        lo = info->nMin;
        hi = info->nMax;
    }
    sb->setPageStep(page);
    // nMin 0, nMax 99, nPage 10 gives setRange(0, 90); nMax 5 with page 10 gives 5 - 9 = -4,
    // raised to lo so the range never inverts.
    sb->setRange(lo, std::max(lo, hi - (page > 0 ? page - 1 : 0)));
    // Set after the range so the position is clamped into the new range.
    if (info->fMask & SIF_POS) sb->setValue(info->nPos);
    return sb->value();
}

bool CFlatScrollHelper::SetScrollRange(int bar, int minPos, int maxPos, bool redraw) {
    ScrollInfo info;
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    // Checked first because SetScrollInfo's 0 return is also a valid position and cannot signal
    // failure.
    if (!BarOf(bar)) return false;
    SetScrollInfo(bar, &info, redraw);
    return true;
}

bool CFlatScrollHelper::SetScrollProp(int prop, int value, bool /*redraw*/) {
    QAbstractScrollArea* area = Area();
    if (!area || !m_initialized) return false;
    switch (prop) {
    // A fixed width or height overrides the style's size hint, which GetScrollProp then no longer
    // reports; the style values are only stored.
    case WSB_PROP_CXVSCROLL: area->verticalScrollBar()->setFixedWidth(value); return true;
    case WSB_PROP_CYHSCROLL: area->horizontalScrollBar()->setFixedHeight(value); return true;
    case WSB_PROP_VSTYLE: m_vStyle = value; return true;
    case WSB_PROP_HSTYLE: m_hStyle = value; return true;
    default: return false;
    }
}
