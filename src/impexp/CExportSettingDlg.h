#pragma once
// "Export setting": how an export treats bookmarks that exist already at
// the destination. No export reads these values yet.

#include "uikit/CSkinDialog.h"

class CExportSettingDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 8197, IDC_ONLY_NEW = 1119, IDC_OVERWRITE = 1120, IDC_SINGLE_DIR = 1121, IDC_DIR_TREE = 1122,
        IDC_SAME_NAME = 1125, IDC_SAME_ADDRESS = 1126
    };

    explicit CExportSettingDlg(QWidget* parent = nullptr);

    int m_bOverwrite = 0;
    int m_bOnlyNew = 0;
    int m_nLayout = 0;   // 0: one directory, 1: a directory tree
    int m_nMatch = 0;    // 0: the same name, 1: the same address

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void UpdateStates();
};
