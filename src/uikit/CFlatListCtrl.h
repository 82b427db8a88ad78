#pragma once
// A report-style list (rows of columns, no tree) with the kit's flat header.

#include <QTreeWidget>

class CSortHeaderCtrl;

class CFlatListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // The list-style flag for the flat, owner-drawn header.
    static constexpr unsigned kFlatHeaderStyle = 2;

    explicit CFlatListCtrl(QWidget* parent = nullptr);

    // Clears the remove bits, then sets the add bits, of the list's own
    // style flags (not the widget's).
    void ModifyListStyle(unsigned remove, unsigned add);
    unsigned ListStyle() const { return m_listStyle; }

    // Adds the flat-header flag and makes every header section owner-drawn.
    // Call after inserting the columns.
    void SetHeaderOwnerDraw();

    CSortHeaderCtrl* SortHeader() const { return m_header; }

private:
    unsigned m_listStyle = 0;
    CSortHeaderCtrl* m_header = nullptr;
};
