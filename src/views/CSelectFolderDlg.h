#pragma once
// The "Select folder" dialog: the folders of the current file in a tree,
// from which the user picks a destination folder or the file level.

#include "uikit/CSkinDialog.h"

class CFolderTreeCtrl;
class CQDDBConnect;
class QLabel;
class QPushButton;
class QTreeWidgetItem;

class CSelectFolderDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8189, IDC_FOLDER_PATH = 1056, IDC_FOLDER_TREE = 1057 };

    explicit CSelectFolderDlg(CQDDBConnect* connection, QWidget* parent = nullptr);
    ~CSelectFolderDlg() override;

    void SetFolderId(long id) { m_lFolderId = id; }
    long GetFolderId() const { return m_lFolderId; }
    QString GetFolderPath() const { return m_strFolderPath; }

    CFolderTreeCtrl* FolderTree() const { return m_wndFolderTree; }
    QTreeWidgetItem* RootItem() const { return m_hRootItem; }

    bool m_bRefuseRoot = false;
    long m_lExcludeFolderId = -1;
    // The folders inside the excluded one are not offered (a folder's own move).
    bool m_bLeaveOutBelowExcluded = false;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    QString m_strFolderPath;
    QString m_strRootTitle;
    QLabel* m_wndPath;
    CFolderTreeCtrl* m_wndFolderTree;
    QTreeWidgetItem* m_hRootItem = nullptr;
    long m_lFolderId = 0;
};
