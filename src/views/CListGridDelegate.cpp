/*
 * Paints each report cell through the cached-text base first, then, only when grid lines are on,
 * adds a light grey right and bottom edge.
 */
#include "views/CListGridDelegate.h"

#include <QPainter>

void CListGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    CCachedTextDelegate::paint(painter, option, index);
    if (!m_gridLines) return;
    painter->save();
    painter->setPen(QColor(208, 208, 208));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}
