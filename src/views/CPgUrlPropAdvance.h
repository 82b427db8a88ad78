#pragma once
// The "Advance" page of the bookmark properties: HTTP authentication. The
// password is shown masked only.

#include "uikit/CKVPropteryPage.h"

class CPgUrlPropAdvance : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int { IDD = 8186, IDC_NEED_AUTH = 1072, IDC_USER = 1035, IDC_PASSWORD = 1036 };

    CPgUrlPropAdvance();

    // The user name and password are editable exactly while the switch is on.
    void UpdateControls();
    bool OnSetActive() override;

    int m_bNeedAuth = 0;
    QString m_strUser;
    QString m_strPassword;

protected:
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void showEvent(QShowEvent* event) override;
};
