#include "uikit/CSortHeaderCtrl.h"

#include "uikit/CFlatLookStyle.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        // The header flips its own arrow on a click; the arrow moves only
        // when the list sorts (SortByColumn), so put it back first.
        setSortIndicator(m_sortCol, m_sortAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
        Notify(column, m_sortAsc);
    });
}

void CSortHeaderCtrl::Notify(int column, bool ascending) {
    // A list that answers the click by setting the sort column here must not
    // be told again from inside its own handler.
    if (m_notifying) return;
    m_notifying = true;
    emit ItemClicked(column, ascending);
    m_notifying = false;
}

void CSortHeaderCtrl::SortByColumn(int column, bool ascending) {
    m_sortAsc = ascending;
    m_sortCol = column;
    setSortIndicatorShown(true);
    setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    viewport()->update();
    Notify(column, ascending);
}

void CSortHeaderCtrl::ClearSortMark() {
    m_sortCol = -1;
    setSortIndicator(-1, m_sortAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
    viewport()->update();
}

void CSortHeaderCtrl::SetOwnerDraw(bool on) {
    m_ownerDraw = on;
    viewport()->update();
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!m_ownerDraw) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QPalette pal = palette();
    painter->save();
    if (qobject_cast<uikit::CFlatLookStyle*>(style())) {
        // Managed by the flat look: it draws the item's edges.
        QStyleOptionHeader opt;
        initStyleOptionForIndex(&opt, logicalIndex);
        opt.rect = rect;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    } else {
        // Flat: face colour, a light line on the left and a dark line on the right.
        painter->fillRect(rect, pal.color(QPalette::Button));
        painter->setPen(pal.color(QPalette::Light));
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    QRect textRect = rect.adjusted(4, 0, -4, 0);
    const bool sorted = logicalIndex == m_sortCol;
    if (sorted) textRect.adjust(0, 0, -12, 0);
    const QVariant label = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole) : QVariant();
    const QVariant align = model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole) : QVariant();
    const int flags = (align.isValid() ? align.toInt() : int(Qt::AlignLeft)) | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->setPen(pal.color(QPalette::ButtonText));
    painter->drawText(textRect, flags, fontMetrics().elidedText(label.toString(), Qt::ElideRight, textRect.width()));

    if (sorted && rect.width() > 16) {
        const int cx = rect.right() - 9;
        const int cy = rect.center().y();
        QPolygon arrow;
        if (m_sortAsc)
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 2);
        else
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
        painter->setBrush(pal.color(QPalette::Dark));
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(arrow);
    }
    painter->restore();
}
