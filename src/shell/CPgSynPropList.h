#pragma once
// The list page of the synchronisation sheet: the collections to keep in
// step (the list stays empty; nothing fills it yet), its filter and its
// buttons, of which only Add does something: it opens the details dialog.

#include "uikit/CKVPropteryPage.h"

class CFlatListCtrl;
class QPushButton;

class CPgSynPropList : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8193, IDC_FILTER_IE = 1069, IDC_FILTER_NC = 1070, IDC_FILTER_OA = 1071, IDC_LIST = 1096,
        IDC_SYN_ALL = 1097, IDC_FILTER_GROUP = 1098, IDC_SYN_SELECTED = 1099, IDC_ADD = 1100, IDC_MODIFY = 1101,
        IDC_DELETE = 1102
    };

    CPgSynPropList();

    CFlatListCtrl* List() const { return m_wndList; }
    void OnAdd();
    // There is no synchronisation task to run, so nothing happens.
    void OnSynSelected() {}

    int m_bFilterIE = 0;
    int m_bFilterNC = 0;
    int m_bFilterOA = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    CFlatListCtrl* m_wndList;
    QPushButton* m_btnModify;
    QPushButton* m_btnSynSelected;
    QPushButton* m_btnDelete;
    QPushButton* m_btnSynAll;
    QPushButton* m_btnAdd;
};
