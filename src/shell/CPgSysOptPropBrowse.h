#pragma once
// The "Browser" page of the options: which browser opens bookmarks and, for
// a chosen one, its program file. With the system default the path shows
// the desktop's default handler of http addresses.

#include "uikit/CKVPropteryPage.h"

class CDefaultBrowserQuery;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

class CPgSysOptPropBrowse : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8206, IDC_NEWWND = 1042, IDC_MINIWND = 1043, IDC_SYSDEFAULT = 1159, IDC_IE = 1160,
        IDC_NETSCAPE = 1161, IDC_OPERA = 1162, IDC_BROWSE = 1163, IDC_PATH = 1164
    };

    CPgSysOptPropBrowse();

    // In declaration order after the browse button.
    int m_bOpenUrlMiniWnd = 0;
    int m_bNewWnd = 0;
    QString m_strBrowserPath;
    int m_nBrowser = 0;

    // The default handler's command shown while the system default is chosen;
    // waits for the desktop's answer when it has not come yet.
    QString DefaultCommand();
    // Before the values are stored: waits for the desktop's answer when the
    // system default is chosen, and shows it in the path.
    void AwaitDefaultCommand();
    // Enables the path and the browse button by the choice.
    void UpdateControls();
    void OnBrowse();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;

private:
    void OnChoose(int index);
    int checkedChoice() const;

    QPushButton* m_btnBrowse;
    QLineEdit* m_editPath;
    QRadioButton* m_radios[4];
    CDefaultBrowserQuery* m_defaultQuery;
};

} // namespace shell
