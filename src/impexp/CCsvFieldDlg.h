#pragma once
// "CSV(Delimited) file format": which bookmark columns a CSV export or
// import takes and in which order. Each row shows its place in the CSV line
// and a column; ticked rows take part. Move Up and Move Down exchange a row
// with its neighbour (label, tick and column; the numbers stay). OK needs
// at least one ticked row.

#include "uikit/CSkinDialog.h"

#include <QStringList>

class CFlatListCtrl;
class QPushButton;

class CCsvFieldDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8200, IDC_LIST = 1129, IDC_SELECT_ALL = 1128, IDC_MOVE_UP = 1130, IDC_MOVE_DOWN = 1131 };

    explicit CCsvFieldDlg(QWidget* parent = nullptr);
    ~CCsvFieldDlg() override;

    // After OK: the ticked columns in row order.
    QStringList GetFields() const { return m_arrFields; }

    void OnSelectAll();
    void OnMoveUp() { moveSelected(-1); }
    void OnMoveDown() { moveSelected(1); }
    void UpdateButtons();

    CFlatListCtrl* List() const { return m_wndList; }
    QPushButton* MoveUpButton() const { return m_btnUp; }
    QPushButton* MoveDownButton() const { return m_btnDown; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void moveSelected(int delta);

    CFlatListCtrl* m_wndList;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    QPushButton* m_btnUp;
    QPushButton* m_btnDown;
    QStringList m_arrFields;   // the column of each row, in row order
};
