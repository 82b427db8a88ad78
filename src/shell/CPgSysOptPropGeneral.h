#pragma once
// The "General" page of the options: start-up, closing, file and list
// switches and the size of the recent-file list.

#include "uikit/CKVPropteryPage.h"

namespace shell {

class CPgSysOptPropGeneral : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8205, IDC_AUTORUN = 1042, IDC_OPENFILE = 1043, IDC_MINIRUN = 1044, IDC_NOSPLASH = 1045,
        IDC_AUTOCHECK = 1049, IDC_EXPTREE = 1050, IDC_LBPREVIEW = 1051, IDC_LBOPEN = 1052, IDC_CLOSEWND = 1053,
        IDC_RECENTNUM = 1171
    };

    CPgSysOptPropGeneral();

    // In declaration order.
    int m_bAutoCheck = 0;
    int m_bAutoRun = 0;
    int m_bCloseWnd = 0;
    int m_bExpTree = 0;
    int m_bLBOpenUrl = 0;
    int m_bLBPreviewUrl = 0;
    int m_bMiniRun = 0;
    int m_bNoSplash = 0;
    int m_bOpenFile = 0;
    int m_nRecentFileNum = 10;

protected:
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};

} // namespace shell
