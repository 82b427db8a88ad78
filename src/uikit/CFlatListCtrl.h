#pragma once
// A report-style list (rows of columns, no tree) with the kit's flat header.

#include <QTreeWidget>

class CSortHeaderCtrl;

class CFlatListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // The list-style flag for the flat, owner-drawn header.
    static constexpr unsigned kFlatHeaderStyle = 2;
    // Extended styles of the list (the Windows values).
    enum : unsigned { LVS_EX_GRIDLINES = 0x0001, LVS_EX_CHECKBOXES = 0x0004, LVS_EX_FULLROWSELECT = 0x0020,
                      LVS_EX_FLATSB = 0x0100 };

    explicit CFlatListCtrl(QWidget* parent = nullptr);

    // Clears the remove bits, then sets the add bits, of the list's own
    // style flags (not the widget's).
    void ModifyListStyle(unsigned remove, unsigned add);
    unsigned ListStyle() const { return m_listStyle; }

    // Adds the flat-header flag and makes every header section owner-drawn.
    // Call after inserting the columns.
    void SetHeaderOwnerDraw();

    CSortHeaderCtrl* SortHeader() const { return m_header; }

    // Grid lines draw a light line along every column edge and under every
    // row height of the list, also below the last row; full-row selection
    // selects whole rows. Check boxes and flat scroll bars have nothing to set.
    void SetExtendedStyle(unsigned exStyle);
    unsigned GetExtendedStyle() const { return m_exStyle; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    unsigned m_listStyle = 0;
    unsigned m_exStyle = 0;
    CSortHeaderCtrl* m_header = nullptr;
};
