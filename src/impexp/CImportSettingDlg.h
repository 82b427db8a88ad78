#pragma once
// "Import setting": how an import treats bookmarks that exist already. No
// import reads these values yet.

#include "uikit/CSkinDialog.h"

class CImportSettingDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8196, IDC_ONLY_NEW = 1042, IDC_IGNORE_DUPLICATES = 1043, IDC_IN_FILE = 1117, IDC_IN_FOLDER = 1118 };

    explicit CImportSettingDlg(QWidget* parent = nullptr);

    int m_nDuplicateScope = 0;   // 0: across the whole file, 1: within the target folder
    int m_bIgnoreDuplicates = 0;
    int m_bOnlyNew = 0;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void UpdateStates();
};
