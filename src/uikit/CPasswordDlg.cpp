/*
 * Builds the dialog's three label-and-edit rows and its OK/Cancel buttons at fixed pixel places.
 * OnInitDialog then hides and moves rows for the mode and shrinks the dialog to fit. The caller
 * sets m_nMode and m_strStoredPwd before running it. OnOK reads the edits through DoDataExchange,
 * checks that the new and re-typed entries agree, compares the old entry's digest with
 * m_strStoredPwd, and leaves the new password's digest in m_strNewPwd.
 */
#include "uikit/CPasswordDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "util/MakeMD5Text.h"
#include "uikit/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace uikit {

namespace {
constexpr int kLabelX = 22, kEditX = 140, kEditW = 172, kRowH = 22;
constexpr int kRow0 = 62, kRowStep = 32;
constexpr int kButtonY = 160, kButtonW = 84, kButtonH = 26;
constexpr int kWidth = 330, kHeight = 210;

void MoveBy(QWidget* w, int dy) { w->move(w->x(), w->y() + dy); }
} // namespace

CPasswordDlg::CPasswordDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    setFixedSize(kWidth, kHeight);
    auto row = [this](int index, int labelId, const char* text, int editId, QLabel*& label, QLineEdit*& edit) {
        // Rows 0 to 2 sit at y = 62, 94 and 126.
        const int y = kRow0 + index * kRowStep;
        label = new QLabel(QString::fromLatin1(text), this);
        SetCtrlId(label, labelId);
        // Each label sits 3 pixels lower than its edit and ends 4 pixels before it: width 140 - 22
        // - 4 = 114.
        label->setGeometry(kLabelX, y + 3, kEditX - kLabelX - 4, 18);
        edit = new QLineEdit(this);
        SetCtrlId(edit, editId);
        edit->setEchoMode(QLineEdit::Password);
        // The edits stop at kMaxChars, the same limit DoDataExchange checks.
        edit->setMaxLength(kMaxChars);
        edit->setGeometry(kEditX, y, kEditW, kRowH);
        // The buddy lets a label's & mnemonic move focus to its edit.
        label->setBuddy(edit);
    };
    row(0, IDC_OLD_LABEL, "&Old password:", IDC_OLD_PWD, m_oldLabel, m_oldEdit);
    row(1, IDC_NEW_LABEL, "New password:", IDC_NEW_PWD, m_newLabel, m_newEdit);
    row(2, IDC_RETYPE_LABEL, "&Re-type password:", IDC_RETYPE_PWD, m_retypeLabel, m_retypeEdit);

    const OkCancelButtons buttons = AddOkCancelButtons(this, kWidth - kRight, kButtonY, kButtonW, kButtonH, false);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
}

int CPasswordDlg::OnCreate(int cx, int cy) {
    SetTitle(m_nMode == 2 ? QStringLiteral("Enter password") : QStringLiteral("Password"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CPasswordDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // The step is measured from the placed labels: 94 - 62 = 32.
    const int rowStep = m_newLabel->y() - m_oldLabel->y();
    if (m_nMode == 0) {
        m_oldLabel->hide();
        m_oldEdit->hide();
        // In mode 0, everything below the hidden old row moves up one step and the dialog loses 32
        // pixels of height.
        for (QWidget* w : {static_cast<QWidget*>(m_newLabel), static_cast<QWidget*>(m_newEdit),
                           static_cast<QWidget*>(m_retypeLabel), static_cast<QWidget*>(m_retypeEdit),
                           static_cast<QWidget*>(m_btnOk), static_cast<QWidget*>(m_btnCancel)})
            MoveBy(w, -rowStep);
        setFixedSize(width(), height() - rowStep);
        m_newEdit->setFocus();
    } else if (m_nMode == 2) {
        m_newLabel->hide();
        m_newEdit->hide();
        m_retypeLabel->hide();
        m_retypeEdit->hide();
        m_oldLabel->setText(QStringLiteral("&Enter password:"));
        // In mode 2, d = 32 - 20 = 12: the old row moves down 12, the buttons move up 47, and the
        // dialog shrinks from 210 to 163.
        const int d = rowStep - 20;
        MoveBy(m_oldLabel, d);
        MoveBy(m_oldEdit, d);
        MoveBy(m_btnOk, -(d + 35));
        MoveBy(m_btnCancel, -(d + 35));
        setFixedSize(width(), height() - (d + 35));
        m_oldEdit->setFocus();
    } else {
        m_oldEdit->setFocus();
    }
    // The skin is laid out again for the final, possibly smaller, size.
    LayoutSkin(width(), height());
    return false;
}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Text(IDC_NEW_PWD, m_strNewPwd);
    pDX->MaxChars(IDC_NEW_PWD, m_strNewPwd, kMaxChars);
    pDX->Text(IDC_OLD_PWD, m_strOldPwd);
    pDX->MaxChars(IDC_OLD_PWD, m_strOldPwd, kMaxChars);
    pDX->Text(IDC_RETYPE_PWD, m_strRetypePwd);
    pDX->MaxChars(IDC_RETYPE_PWD, m_strRetypePwd, kMaxChars);
}

void CPasswordDlg::OnOK() {
    if (!UpdateData(true)) return;
    // Every mode that shows the new-password rows has them match first.
    if (m_nMode != 2 && m_strNewPwd != m_strRetypePwd) {
        platform::TxMessageBox(QStringLiteral("Your passwords did not match. Please retype them!"),
                               QStringLiteral("error"), platform::MB_OK | platform::MB_ICONERROR, this);
        // Both new-password edits are cleared so they are typed again together.
        m_retypeEdit->clear();
        m_newEdit->clear();
        m_newEdit->setFocus();
        return;
    }
    if (m_nMode != 0) {
        // The old entry is replaced by its digest and compared with the stored digest, so the
        // typed text is not kept in this field.
        m_strOldPwd = MakePasswordDigest(m_strOldPwd);
        if (m_strOldPwd != m_strStoredPwd) {
            platform::TxMessageBox(QStringLiteral("Password is incorrect, please enter again!"),
                                   QStringLiteral("error"), platform::MB_OK | platform::MB_ICONERROR, this);
            m_oldEdit->clear();
            m_oldEdit->setFocus();
            return;
        }
    }
    // On OK, m_strNewPwd holds the digest, not the typed text. This also runs in mode 2, where the
    // new row is hidden.
    m_strNewPwd = MakePasswordDigest(m_strNewPwd);
    EndDialog(platform::IDOK);
}

} // namespace uikit
