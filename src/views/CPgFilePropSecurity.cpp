/*
 * Builds the Security page as two password rows, each a switch with a masked edit for a new
 * password, and keeps each edit enabled only while its switch is checked. UpdateEdits applies that
 * rule. It runs on each switch click, on page activation and after values are loaded into the
 * controls, so the edits match the switches that DoDataExchange has just set.
 */
#include "views/CPgFilePropSecurity.h"

#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using uikit::FindCtrlAs;
using uikit::SetCtrlId;

CPgFilePropSecurity::CPgFilePropSecurity() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Security"));
    resize(400, 300);
    // The two rows are 70 pixels apart. In each row the label sits 30 below the switch and the
    // edit 28 below it, which lines the edit up with the label.
    const struct {
        int checkId;
        const char* text;
        int editId;
        int y;
    } rows[] = {{IDC_NEED_OPEN, "&Open password", IDC_OPEN_PWD, 14},
                {IDC_NEED_MODIFY, "&Modify password", IDC_MODIFY_PWD, 84}};
    for (const auto& r : rows) {
        auto* box = new QCheckBox(QString::fromLatin1(r.text), this);
        SetCtrlId(box, r.checkId);
        box->setGeometry(14, r.y, 300, 20);
        connect(box, &QCheckBox::clicked, this, &CPgFilePropSecurity::UpdateEdits);
        (new QLabel(QStringLiteral("New password:"), this))->setGeometry(34, r.y + 30, 100, 20);
        auto* edit = new QLineEdit(this);
        SetCtrlId(edit, r.editId);
        edit->setEchoMode(QLineEdit::Password);
        edit->setGeometry(138, r.y + 28, 248, 22);
    }
}

bool CPgFilePropSecurity::OnSetActive() {
    UpdateEdits();
    return CKVPropteryPage::OnSetActive();
}

void CPgFilePropSecurity::UpdateEdits() {
    FindCtrlAs<QLineEdit>(this, IDC_OPEN_PWD)->setEnabled(FindCtrlAs<QCheckBox>(this, IDC_NEED_OPEN)->isChecked());
    FindCtrlAs<QLineEdit>(this, IDC_MODIFY_PWD)->setEnabled(FindCtrlAs<QCheckBox>(this, IDC_NEED_MODIFY)->isChecked());
}

void CPgFilePropSecurity::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_NEED_OPEN, m_bNeedOpenPwd);
    pDX->Text(IDC_OPEN_PWD, m_strOpenPwd);
    // The limit of 255 characters applies to each password. The modify password below uses the
    // same limit.
    pDX->MaxChars(IDC_OPEN_PWD, m_strOpenPwd, 255);
    pDX->Check(IDC_NEED_MODIFY, m_bNeedModifyPwd);
    pDX->Text(IDC_MODIFY_PWD, m_strModifyPwd);
    pDX->MaxChars(IDC_MODIFY_PWD, m_strModifyPwd, 255);
    // This runs only on load, because the checks just written may not match the enabled state the
    // edits still show.
    if (!pDX->m_bSaveAndValidate) UpdateEdits();
}
