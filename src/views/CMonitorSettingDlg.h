#pragma once
// "Monitor setting": one bookmark file's clipboard-monitor switch and the
// folder that receives captured addresses.

#include "uikit/CSkinDialog.h"

class CQDDBConnect;
class QPushButton;

class CMonitorSettingDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8202, IDC_ENABLE = 1145, IDC_FOLDER_PATH = 1146, IDC_BROWSE = 1147 };

    // connection: the file whose folders the browse button offers.
    explicit CMonitorSettingDlg(CQDDBConnect* connection, QWidget* parent = nullptr);
    ~CMonitorSettingDlg() override;

    void SetFolderId(long id) { m_lFolderId = id; }
    long GetFolderId() const { return m_lFolderId; }
    void OnBrowseFolder();

    int m_bMonitor = 0;
    QString m_strFolderPath;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void OnOK() override;

private:
    CQDDBConnect* m_pConnection;
    QPushButton* m_btnBrowse;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    long m_lFolderId = -1;
};
