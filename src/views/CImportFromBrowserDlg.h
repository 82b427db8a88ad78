#pragma once
// "Import URL from browser": the addresses shown in the address bars of the
// open browser windows, of which the ticked ones become bookmarks of the
// target folder. Browser windows are found through CWindowFinder.

#include "uikit/CSkinDialog.h"

#include <QList>

class QPushButton;
class QTreeWidget;

class CImportFromBrowserDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8199, IDC_LIST = 1127, IDC_SELECT_ALL = 1128 };

    explicit CImportFromBrowserDlg(QWidget* parent = nullptr);
    ~CImportFromBrowserDlg() override;

    void SetFolderId(long id) { m_lFolderId = id; }
    long GetFolderId() const { return m_lFolderId; }

    // The title of each browser window and the address in its address bar.
    struct BrowserAddress {
        QString title;
        QString address;
    };
    static QList<BrowserAddress> FindBrowserAddresses();
    // Fills the list from the browser windows; the number of rows.
    int FillFromBrowsers();
    void OnSelectAll();
    QTreeWidget* List() const { return m_wndList; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QTreeWidget* m_wndList;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    long m_lFolderId = -1;
};
