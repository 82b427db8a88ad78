#pragma once
// The flat header of the kit's report lists. It draws flat sections (when
// owner-drawn), an arrow on the sort column, and reports a click on a column
// through ItemClicked, both for a user's click and for SortByColumn.

#include <QHeaderView>

class CSortHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    // Sets the sort column and direction (and the arrow), then reports a
    // click on that column (not again when called from an ItemClicked
    // handler). A user's click leaves the arrow to the list.
    void SortByColumn(int column, bool ascending);
    // No column shows the sort arrow (the rows are in no column's order);
    // the direction is kept.
    void ClearSortMark();
    int SortColumn() const { return m_sortCol; }
    bool IsSortAscending() const { return m_sortAsc; }

    void SetOwnerDraw(bool on);
    bool IsOwnerDraw() const { return m_ownerDraw; }

signals:
    // A click on a column; ascending is the header's sort direction now.
    void ItemClicked(int column, bool ascending);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void Notify(int column, bool ascending);

    bool m_notifying = false;
    int m_sortCol = -1;
    bool m_sortAsc = true;
    bool m_ownerDraw = false;
};
