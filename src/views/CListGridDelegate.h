#pragma once
// Draws the cells of the report list and, when switched on, a light line on
// the right and bottom edge of each cell (the list's grid lines).
#include "uikit/CCachedTextDelegate.h"

class CListGridDelegate : public uikit::CCachedTextDelegate {
    Q_OBJECT
public:
    using uikit::CCachedTextDelegate::CCachedTextDelegate;

    void SetGridLines(bool on) { m_gridLines = on; }
    bool HasGridLines() const { return m_gridLines; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_gridLines = false;
};
