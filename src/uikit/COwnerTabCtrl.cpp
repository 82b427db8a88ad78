/*
 * Draws a tab bar on the grey face colour when owner drawing is on, and leaves drawing to QTabBar
 * otherwise. paintEvent gives each tab's rect to DrawItem, which fills the face, draws an optional
 * icon and draws the text in the selected or the other colour and font. Unselected rects start
 * kEdge pixels lower. Under CFlatLookStyle the style draws the tab shapes, with the current tab in
 * a second pass so it overlaps its neighbours; otherwise paintEvent draws light and dark edge
 * lines itself.
 */
#include "uikit/COwnerTabCtrl.h"

#include "uikit/CFlatLookStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionTab>

namespace uikit {

namespace {
const QColor kFace(207, 207, 207);
}

COwnerTabCtrl::COwnerTabCtrl(QWidget* parent) : QTabBar(parent) {
    // No base line is drawn under the tabs, and tabs keep their text width instead of spreading
    // across the bar.
    setDrawBase(false);
    setExpanding(false);
}

COwnerTabCtrl::~COwnerTabCtrl() = default;

void COwnerTabCtrl::SetTextColors(const QColor& selected, const QColor& other) {
    m_crSelected = selected;
    m_crOther = other;
    update();
}

void COwnerTabCtrl::SetFonts(const QFont& selected, const QFont& other) {
    m_fontSelected = selected;
    m_fontOther = other;
    // Fonts may be sized in points or in pixels: compare what they measure.
    setFont(QFontMetrics(selected).height() >= QFontMetrics(other).height() ? selected : other);
}

void COwnerTabCtrl::SetFonts(int selWeight, bool selItalic, bool selUnderline, int otherWeight, bool otherItalic,
                             bool otherUnderline) {
    QFont sel = font(), oth = font();
    sel.setWeight(QFont::Weight(selWeight));
    sel.setItalic(selItalic);
    sel.setUnderline(selUnderline);
    oth.setWeight(QFont::Weight(otherWeight));
    oth.setItalic(otherItalic);
    oth.setUnderline(otherUnderline);
    m_fontSelected = sel;
    m_fontOther = oth;
    // The heavier weight decides the control's font, and equal weights pick the selected one.
    setFont(selWeight >= otherWeight ? sel : oth);
}

void COwnerTabCtrl::SetOwnerDraw(bool on) {
    m_bOwnerDraw = on;
    update();
}

bool COwnerTabCtrl::DrawItem(int index, QPainter& p, QRect rect) {
    if (index < 0 || index >= count()) return false;
    const bool selected = index == currentIndex();
    // The tab text is capped at 63 characters.
    const QString text = tabText(index).left(63);
    p.save();
    rect.setTop(rect.top() + kEdge);
    p.fillRect(rect, kFace);
    const QIcon icon = tabIcon(index);
    if (!icon.isNull()) {
        const QSize is = iconSize();
        // A space's width of margin is left before the icon, and the text starts after the icon.
        rect.setLeft(rect.left() + p.fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        icon.paint(&p, QRect(rect.left(), rect.top(), is.width(), is.height()));
        rect.setLeft(rect.left() + is.width());
    }
    if (selected) {
        p.setPen(m_crSelected);
        // Without fonts from SetFonts, the control's own font is used.
        p.setFont(m_fontSelected.value_or(font()));
        // The selected text gets back the kEdge pixels taken off for the fill and is centred, so
        // it sits higher than the bottom-aligned text of the other tabs.
        rect.setTop(rect.top() - kEdge);
        p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    } else {
        p.setPen(m_crOther);
        p.setFont(m_fontOther.value_or(font()));
        p.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    }
    p.restore();
    return true;
}

void COwnerTabCtrl::paintEvent(QPaintEvent* e) {
    if (!m_bOwnerDraw) {
        QTabBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), kFace);
    if (qobject_cast<CFlatLookStyle*>(style())) {
        // Managed by the flat look: it draws the tab edges, the selected tab
        // last; the items are drawn here.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < count(); ++i) {
                // Pass 0 takes every tab but the current one and pass 1 only the current one, so
                // its shape and text are drawn last.
                if ((i == currentIndex()) != (pass == 1)) continue;
                QStyleOptionTab opt;
                initStyleOption(&opt, i);
                style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);
                QRect r = tabRect(i);
                if (i != currentIndex()) r.adjust(0, kEdge, 0, 0);
                // The 1-pixel inset keeps the item's fill inside the tab's edges.
                DrawItem(i, p, r.adjusted(1, 1, -1, -1));
            }
        return;
    }
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        if (!selected) r.adjust(0, kEdge, 0, 0);
        DrawItem(i, p, r.adjusted(1, 1, -1, -1));
        // Flat edges around each tab, open towards the page.
        p.setPen(QColor(255, 255, 255));
        // White goes on the left and top edges and grey on the right, with no bottom line.
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

} // namespace uikit
