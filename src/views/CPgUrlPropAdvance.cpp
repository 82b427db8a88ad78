/*
 * Builds the authentication page in dialog units and keeps the user name and password fields in
 * step with the switch. Clicks on the check box call UpdateControls, and OnSetActive and showEvent
 * call it again. The repeat calls matter because clicked fires only on user action, so a switch
 * set from m_bNeedAuth would otherwise leave the fields in their old state.
 */
#include "views/CPgUrlPropAdvance.h"

#include "util/DialogUtil.h"
#include "views/PropPageBuilder.h"

#include <QGroupBox>

using namespace proppage;

CPgUrlPropAdvance::CPgUrlPropAdvance() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Advance"));
    setFixedSize(uikit::CDlgUnits::Size(284, 170));
    Place(new QGroupBox(QStringLiteral("Authentication "), this), 0, 7, 5, 270, 72);
    auto* enable = Check(this, IDC_NEED_AUTH, QStringLiteral("Enable authentication"), 17, 20, 150);
    auto* user = Edit(this, IDC_USER, 80, 38, 180);
    Label(this, QStringLiteral("&User name:"), 17, 40, 60, 8, user);
    auto* pwd = Edit(this, IDC_PASSWORD, 80, 56, 180);
    pwd->setEchoMode(QLineEdit::Password);   // never shown in clear, never copied out
    Label(this, QStringLiteral("Password:"), 17, 58, 60, 8, pwd);
    connect(enable, &QCheckBox::clicked, this, [this] { UpdateControls(); });
}

void CPgUrlPropAdvance::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_NEED_AUTH, m_bNeedAuth);
    pDX->Text(IDC_USER, m_strUser);
    pDX->Text(IDC_PASSWORD, m_strPassword);
}

void CPgUrlPropAdvance::UpdateControls() {
    auto* enable = uikit::FindCtrlAs<QCheckBox>(this, IDC_NEED_AUTH);
    // A missing check box counts as off, so both fields are disabled.
    const bool on = enable && enable->isChecked();
    EnableDlgItem(this, IDC_USER, on);
    EnableDlgItem(this, IDC_PASSWORD, on);
}

bool CPgUrlPropAdvance::OnSetActive() {
    UpdateControls();
    return CKVPropteryPage::OnSetActive();
}

void CPgUrlPropAdvance::showEvent(QShowEvent* event) {
    UpdateControls();
    CKVPropteryPage::showEvent(event);
}
