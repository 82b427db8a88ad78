#pragma once
// The "Security" page of the file properties: the open and modification
// password switches, each with the edit of a new password.

#include "uikit/CKVPropteryPage.h"

class CPgFilePropSecurity : public uikit::CKVPropteryPage {
    Q_OBJECT
public:
    enum : int { IDD = 153, IDC_OPEN_PWD = 1024, IDC_MODIFY_PWD = 1025, IDC_NEED_OPEN = 1042, IDC_NEED_MODIFY = 1043 };

    CPgFilePropSecurity();

    int m_bNeedOpenPwd = 0;
    int m_bNeedModifyPwd = 0;
    QString m_strOpenPwd;     // a new password, as typed
    QString m_strModifyPwd;

    // Enables each edit exactly while its switch is on.
    void UpdateEdits();

protected:
    bool OnSetActive() override;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
};
