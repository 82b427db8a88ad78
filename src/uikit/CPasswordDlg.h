#pragma once
// The one dialog that asks for a password: mode 0 sets a new one (new and
// re-typed rows), mode 2 checks an entry against a stored digest, any other
// mode shows all three rows, checks the entry and takes a new password.

#include "uikit/CSkinDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace uikit {

class CPasswordDlg : public CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 155 };
    enum : int {
        IDC_NEW_PWD = 1028, IDC_RETYPE_PWD = 1029, IDC_OLD_PWD = 1030,
        IDC_OLD_LABEL = 1065, IDC_NEW_LABEL = 1066, IDC_RETYPE_LABEL = 1067
    };
    static constexpr int kMaxChars = 32;

    explicit CPasswordDlg(QWidget* parent = nullptr);

    // In declaration order: the edits' values, the mode and the stored digest.
    QString m_strNewPwd;
    QString m_strOldPwd;
    QString m_strRetypePwd;
    int m_nMode = 0;
    QString m_strStoredPwd;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QLabel* m_oldLabel;
    QLabel* m_newLabel;
    QLabel* m_retypeLabel;
    QLineEdit* m_oldEdit;
    QLineEdit* m_newEdit;
    QLineEdit* m_retypeEdit;
};

} // namespace uikit
