#pragma once
// The "Proxy server" page of the options: the HTTP proxy of the page checks.

#include "uikit/CKVPropteryPage.h"

namespace shell {

class CPgSysOptPropProxy : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 8207, IDC_HTTPPROXY = 1165, IDC_FTPPROXY = 1166, IDC_PORT = 1167, IDC_USER = 1168,
        IDC_PASSWORD = 1169, IDC_SERVER = 1170
    };

    CPgSysOptPropProxy();

    // In declaration order.
    int m_bFtpProxy = 0;
    int m_bHttpProxy = 0;
    QString m_strServer;
    QString m_strPassword;
    int m_nPort = 0;
    QString m_strUserName;

    // Enables the four edits by the HTTP box and the hidden FTP box.
    void UpdateEdits(bool httpOnly);

protected:
    bool OnSetActive() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};

} // namespace shell
