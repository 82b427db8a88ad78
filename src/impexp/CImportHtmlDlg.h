#pragma once
// "Import URLs from HTML file": the links of an HTML page, of which the
// ticked ones become bookmarks of the target folder on OK.

#include "impexp/CImpExpTask.h"
#include "uikit/CSkinDialog.h"

class CFlatListCtrl;
class QPushButton;

class CImportHtmlDlg : public uikit::CSkinDialog, public CImpExpTask {
    Q_OBJECT
public:
    enum : int { IDD = 8199, IDC_LIST = 1127, IDC_SELECT_ALL = 1128 };

    explicit CImportHtmlDlg(QWidget* parent = nullptr);
    ~CImportHtmlDlg() override;

    void SetFilePath(const QString& path) { SetPath(path); }
    // Reads the page's links for the list; false (with the error text) when
    // the file does not open or holds no link.
    bool LoadLinks();
    void OnSelectAll();

    long BookmarksAdded() const { return m_nAdded; }
    CFlatListCtrl* List() const { return m_wndList; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CFlatListCtrl* m_wndList;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    bool m_bLoaded = false;
    long m_nAdded = 0;
};
