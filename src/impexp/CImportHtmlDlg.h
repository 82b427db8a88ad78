#pragma once
// "Import URLs from HTML file": the links of an HTML page, of which the
// ticked ones become bookmarks of the target folder on OK. The page is read
// on a thread of its own and its links come into the list as they are
// found, so the dialog stays live (and Cancel ends it) while a long file is
// read; OK and Select All wait for the whole list.

#include "impexp/CHtmlLinkLoader.h"
#include "impexp/CImpExpTask.h"
#include "uikit/CSkinDialog.h"

#include <QTimer>

class CFlatListCtrl;
class QPushButton;

class CImportHtmlDlg : public uikit::CSkinDialog, public CImpExpTask {
    Q_OBJECT
public:
    enum : int { IDD = 8199, IDC_LIST = 1127, IDC_SELECT_ALL = 1128 };

    explicit CImportHtmlDlg(QWidget* parent = nullptr);
    ~CImportHtmlDlg() override;

    void SetFilePath(const QString& path) { SetPath(path); }
    // Starts reading the page's links for the list and waits, with events
    // let in, until it is read or waitMs have passed (-1: to its end). False
    // (with the error text) when the reading ended and the file did not open
    // or holds no link; true when links were found or the reading goes on.
    // When it goes on, the dialog shows the rest as it comes and closes
    // itself with the error should the file prove to hold none.
    bool LoadLinks(int waitMs = -1);
    bool IsLoading() const { return m_loader.Started() && !m_bLoadEnded; }
    void OnSelectAll();

    long BookmarksAdded() const { return m_nAdded; }
    CFlatListCtrl* List() const { return m_wndList; }

signals:
    // The whole list is there (or the reading failed).
    void LinksLoaded();

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    // Moves the links found so far into the list; at the end of the
    // reading, enables OK and says what failed.
    void takeLinks();

    CFlatListCtrl* m_wndList;
    QPushButton* m_btnSelectAll;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    CHtmlLinkLoader m_loader;
    QTimer m_takeTimer;
    bool m_bLoadEnded = false;
    bool m_bCutEnd = false;
    bool m_bWriting = false;   // OK is writing the chosen links
    long m_nAdded = 0;
};
