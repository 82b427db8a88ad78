#pragma once
// "Customize columns": moves columns between the free and the shown list,
// orders the shown ones and, on OK, keeps the result in the column set and
// in the settings section UrlListCol.
#include "uikit/CSkinDialog.h"

class CColumnDefSet;
class QListWidget;
class QPushButton;

class CCustomizeColumnsDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 162, IDC_FREE_LIST = 1092, IDC_SHOW_LIST = 1093, IDC_MOVE_DOWN = 1094, IDC_ADD = 1095,
        IDC_REMOVE = 1096, IDC_MOVE_UP = 1097
    };
    static constexpr const char* kSection = "UrlListCol";

    explicit CCustomizeColumnsDlg(QWidget* parent = nullptr);
    void SetColumnDefSet(CColumnDefSet* set) { m_pColumnSet = set; }

    QListWidget* FreeList() const { return m_pFree; }
    QListWidget* ShowList() const { return m_pShow; }

    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void UpdateButtons();

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CColumnDefSet* m_pColumnSet = nullptr;
    QListWidget* m_pFree = nullptr;
    QListWidget* m_pShow = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
