#pragma once
// Draws the cells of the report list and, when switched on, a light line on
// the right and bottom edge of each cell (the list's grid lines).
#include <QStyledItemDelegate>

class CListGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetGridLines(bool on) { m_gridLines = on; }
    bool HasGridLines() const { return m_gridLines; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_gridLines = false;
};
