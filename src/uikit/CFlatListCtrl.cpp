/*
 * Turns a QTreeWidget into a flat report list with no expandable rows, uniform row heights,
 * whole-row selection, a text delegate and a clickable sort header. The list-style and
 * extended-style flags live in fields of this class. ModifyListStyle and SetHeaderOwnerDraw change
 * the list-style flags, and SetExtendedStyle switches on the grid lines that paintEvent draws over
 * the base painting.
 */
#include "uikit/CFlatListCtrl.h"

#include "uikit/CShownTextDelegate.h"
#include "uikit/CSortHeaderCtrl.h"

#include <QPainter>

CFlatListCtrl::CFlatListCtrl(QWidget* parent) : QTreeWidget(parent) {
    m_listStyle |= kFlatHeaderStyle;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // paintEvent spaces its horizontal grid lines by the first row's height, which holds only
    // while every row has this one height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new uikit::CShownTextDelegate(this));
    m_header = new CSortHeaderCtrl(this);
    setHeader(m_header);
    m_header->setStretchLastSection(false);
    m_header->setSectionsClickable(true);   // the tree view turns it off with its own sorting
}

void CFlatListCtrl::ModifyListStyle(unsigned remove, unsigned add) {
    m_listStyle &= ~remove;
    m_listStyle |= add;
}

void CFlatListCtrl::SetHeaderOwnerDraw() {
    m_listStyle |= kFlatHeaderStyle;
    m_header->SetOwnerDraw(true);
}

void CFlatListCtrl::SetExtendedStyle(unsigned exStyle) {
    m_exStyle = exStyle;
    // Clearing the flag leaves the selection behaviour as it was, which the constructor already
    // set to whole rows.
    if (exStyle & LVS_EX_FULLROWSELECT) setSelectionBehavior(QAbstractItemView::SelectRows);
    // Repaints at once so the grid lines appear or vanish with the new flags.
    viewport()->update();
}

void CFlatListCtrl::paintEvent(QPaintEvent* e) {
    QTreeWidget::paintEvent(e);
    if (!(m_exStyle & LVS_EX_GRIDLINES)) return;
    QPainter p(viewport());
    p.setPen(QColor(208, 208, 208));
    const QRect area = viewport()->rect();
    for (int c = 0; c < columnCount(); ++c) {
        if (header()->isSectionHidden(c)) continue;
        // The last pixel column of the section, so the line sits on its right edge. For example, a
        // section at viewport position 10 with size 50 gets its line at x 59.
        const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
        if (x >= area.left() && x <= area.right()) p.drawLine(x, area.top(), x, area.bottom());
    }
    // Rows have one height; the lines go on below the last row.
    QTreeWidgetItem* first = topLevelItem(0);
    // With no rows the height is 0, and only the column lines are drawn.
    const int h = first ? visualItemRect(first).height() : 0;
    if (h <= 0) return;
    // Lines fall on the bottom pixel of each row height, counted from the first row's top. With a
    // top of 0 and h 20 they fall at 19, 39, 59 and so on. When the list is scrolled that top is
    // negative, and lines above the viewport are skipped.
    for (int y = visualItemRect(first).top() + h - 1; y <= area.bottom(); y += h)
        if (y >= area.top()) p.drawLine(area.left(), y, area.right(), y);
}
