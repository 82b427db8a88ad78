/*
 * Builds the Proxy server page: a visible HTTP checkbox, a hidden FTP checkbox, and a group of
 * four labelled edits made from a row table, all exchanged with the page's fields by control id.
 * UpdateEdits enables the four edits from the checkboxes. When the page is activated, HTTP or FTP
 * turns them on; a click on the HTTP box counts HTTP alone. So a stored FTP value can keep the
 * edits enabled when the page opens, but not after the user toggles HTTP.
 */
#include "shell/CPgSysOptPropProxy.h"

#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace shell {

using uikit::FindCtrlAs;
using uikit::SetCtrlId;

CPgSysOptPropProxy::CPgSysOptPropProxy() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Proxy server"));
    resize(420, 316);
    auto* http = new QCheckBox(QStringLiteral("Use proxy for HTTP connection:"), this);
    SetCtrlId(http, IDC_HTTPPROXY);
    http->setGeometry(16, 12, 380, 20);
    // Each click re-evaluates the edits from the HTTP box alone.
    connect(http, &QCheckBox::clicked, this, [this] { UpdateEdits(true); });
    // Carried from the settings back to the settings; the user cannot change it.
    auto* ftp = new QCheckBox(QStringLiteral("Use the proxy server for FTP connections"), this);
    SetCtrlId(ftp, IDC_FTPPROXY);
    ftp->setGeometry(16, 34, 380, 20);
    // Hidden but still exchanged, so its stored value is kept and still counts when the page is
    // activated.
    ftp->hide();
    auto* group = new QGroupBox(this);
    group->setGeometry(8, 40, 404, 150);
    // Rows sit 32 px apart. Each label is 2 px lower than its edit so the text lines up.
    const struct {
        int id;
        const char* label;
        int y;
    } rows[] = {{IDC_SERVER, "Server:", 16}, {IDC_PORT, "Port:", 48}, {IDC_USER, "User name:", 80},
                {IDC_PASSWORD, "Password:", 112}};
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromLatin1(r.label), group);
        label->setGeometry(14, r.y + 2, 90, 20);
        auto* edit = new QLineEdit(group);
        SetCtrlId(edit, r.id);
        // The port edit is 80 px wide; the other edits are 280 px.
        edit->setGeometry(108, r.y, r.id == IDC_PORT ? 80 : 280, 22);
        label->setBuddy(edit);
        // Digits only, and empty is allowed. An empty or zero port is refused by the sheet on OK,
        // but only when the HTTP proxy is on.
        if (r.id == IDC_PORT)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        if (r.id == IDC_PASSWORD) edit->setEchoMode(QLineEdit::Password);
    }
}

// Sets the enabled state before the base activation. Example: HTTP off and FTP on gives enabled
// edits.
bool CPgSysOptPropProxy::OnSetActive() {
    UpdateEdits(false);
    return CKVPropteryPage::OnSetActive();
}

void CPgSysOptPropProxy::UpdateEdits(bool httpOnly) {
    const bool http = FindCtrlAs<QCheckBox>(this, IDC_HTTPPROXY)->isChecked();
    const bool ftp = FindCtrlAs<QCheckBox>(this, IDC_FTPPROXY)->isChecked();
    // Example: HTTP off and FTP on gives on = false when httpOnly is set, and on = true otherwise.
    const bool on = httpOnly ? http : (http || ftp);
    for (int id : {IDC_SERVER, IDC_PORT, IDC_USER, IDC_PASSWORD})
        if (QWidget* w = uikit::FindCtrl(this, id)) w->setEnabled(on);
}

// Exchanges both checkboxes and the four edits. The port goes through Text into an int field.
void CPgSysOptPropProxy::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_FTPPROXY, m_bFtpProxy);
    pDX->Check(IDC_HTTPPROXY, m_bHttpProxy);
    pDX->Text(IDC_SERVER, m_strServer);
    pDX->Text(IDC_PASSWORD, m_strPassword);
    pDX->Text(IDC_PORT, m_nPort);
    pDX->Text(IDC_USER, m_strUserName);
}

} // namespace shell
