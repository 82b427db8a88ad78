/*
 * Runs the four-page URL property dialog around m_record. On init the Edit, Addon, Advance and
 * Action pages are created and added, filled from the record, and for a read-only file disabled
 * together with OK. OK checks the required fields, copies the page values back and lets the host
 * finish. Save-as-default stores the pages' values as defaults through the record. Y/N flag
 * characters become check states through On, and back through YN.
 */
#include "views/CUrlPropSheet.h"

#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "views/CPgUrlPropAction.h"
#include "views/CPgUrlPropAddon.h"
#include "views/CPgUrlPropAdvance.h"
#include "views/CPgUrlPropEdit.h"

#include <QPushButton>

namespace {
// Only 'Y' gives a ticked state; 'N', a blank or any other character gives 0.
int On(QChar flag) { return flag == QLatin1Char('Y') ? 1 : 0; }
// Only exactly 1 becomes 'Y'; 0, or any other value, goes to BoolToYN as false.
QChar YN(int checked) { return QLatin1Char(BoolToYN(checked == 1)); }
} // namespace

CUrlPropSheet::CUrlPropSheet() : CPropHostDlg(nullptr) {}

CUrlPropSheet::~CUrlPropSheet() = default;

int CUrlPropSheet::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("URL property"));
    setWindowTitle(Title());
    return CPropHostDlg::OnCreate(cx, cy);
}

bool CUrlPropSheet::OnInitDialog() {
    m_pEdit = new CPgUrlPropEdit;
    m_pAddon = new CPgUrlPropAddon;
    m_pAdvance = new CPgUrlPropAdvance;
    m_pAction = new CPgUrlPropAction;
    for (uikit::CKVPropteryPage* page : std::initializer_list<uikit::CKVPropteryPage*>{m_pEdit, m_pAddon, m_pAdvance, m_pAction})
        AddPage(page);
    SetTitle(QStringLiteral("URL property"));
    CPropHostDlg::OnInitDialog();
    ActivateAllPages();
    RecordToPages();
    ShowSaveDefaultButton(true);
    // The pages are filled before they are disabled, so a read-only bookmark still shows its
    // values, while the disabled OK keeps the sheet from committing them.
    if (m_bReadOnly) {
        for (uikit::CKVPropteryPage* page : std::initializer_list<uikit::CKVPropteryPage*>{m_pEdit, m_pAddon, m_pAdvance, m_pAction})
            page->setEnabled(false);
        OkButton()->setEnabled(false);
    }
    return true;
}

void CUrlPropSheet::RecordToPages() {
    // For a new bookmark, the defaults replace whatever the caller put into m_record.
    if (m_nExisting == 0) LoadDefaults();
    const UrlPropRecord& r = m_record;
    m_pEdit->m_strName = r.strName;
    m_pEdit->m_strFolderPath = r.strFolderPath;
    m_pEdit->SetFolderId(r.lTypeId);
    m_pEdit->m_strNotes = r.strNotes;
    m_pEdit->m_strAddress = r.strAddress;
    m_pEdit->m_bUpdateTitle = On(r.cUpdateTitle);
    m_pEdit->m_bUpdateAddress = On(r.cUpdateAddress);
    m_pEdit->SetKeywords(r.strKeywords);
    m_pEdit->SetLevel(r.lLevel);

    // The Addon page only shows these imported fields; PagesToRecord reads nothing back from it,
    // so they keep their record values.
    m_pAddon->SetPageInfo(r.strImpTitle, r.strImpAddr, r.strImpKeywords, r.strImpDesc);

    m_pAdvance->m_bNeedAuth = On(r.cNeedAuth);
    m_pAdvance->m_strUser = r.strAuthName;
    m_pAdvance->m_strPassword = r.strAuthPwd;

    m_pAction->m_bDoFailed = On(r.cDoFailed);
    m_pAction->m_bDoUpdate = On(r.cDoUpdate);
    m_pAction->m_bDownloadVisited = On(r.cDownloadVisited);
    m_pAction->m_bDownload = On(r.cDownloadFile);
    m_pAction->m_bMailWhys = On(r.cMailWhys);
    m_pAction->m_bMailVisited = On(r.cMailVisited);
    m_pAction->m_bShowMsgBox = On(r.cShowMsgBox);
    m_pAction->m_bSendMail = On(r.cSendMail);
    m_pAction->m_bPlayWave = On(r.cPlayWave);
    m_pAction->m_strDownloadPath = r.strDownloadPath;
    m_pAction->m_strMailTo = r.strMailTo;
    m_pAction->m_strWavePath = r.strWavePath;

    // First the members are pushed into the controls; then the Advance and Action pages refresh
    // their own controls, once the values are in place.
    UpdateAllPages(false);
    m_pAdvance->UpdateControls();
    m_pAction->UpdateControls();
}

void CUrlPropSheet::PagesToRecord() {
    UrlPropRecord& r = m_record;
    r.strName = m_pEdit->m_strName;
    r.strFolderPath = m_pEdit->m_strFolderPath;
    r.lTypeId = m_pEdit->GetFolderId();
    r.strNotes = m_pEdit->m_strNotes;
    r.strAddress = m_pEdit->m_strAddress;
    r.cUpdateTitle = YN(m_pEdit->m_bUpdateTitle);
    r.cUpdateAddress = YN(m_pEdit->m_bUpdateAddress);
    r.lLevel = m_pEdit->GetLevel();
    r.strKeywords = m_pEdit->GetKeywords();

    r.cNeedAuth = YN(m_pAdvance->m_bNeedAuth);
    r.strAuthName = m_pAdvance->m_strUser;
    r.strAuthPwd = m_pAdvance->m_strPassword;

    r.cDoFailed = YN(m_pAction->m_bDoFailed);
    r.cDoUpdate = YN(m_pAction->m_bDoUpdate);
    r.cDownloadVisited = YN(m_pAction->m_bDownloadVisited);
    r.cDownloadFile = YN(m_pAction->m_bDownload);
    r.cMailWhys = YN(m_pAction->m_bMailWhys);
    r.cMailVisited = YN(m_pAction->m_bMailVisited);
    r.cShowMsgBox = YN(m_pAction->m_bShowMsgBox);
    r.cSendMail = YN(m_pAction->m_bSendMail);
    r.cPlayWave = YN(m_pAction->m_bPlayWave);
    r.strDownloadPath = m_pAction->m_strDownloadPath;
    r.strMailTo = m_pAction->m_strMailTo;
    r.strWavePath = m_pAction->m_strWavePath;
}

bool CUrlPropSheet::Validate() {
    // Pulls control values into the page members before the checks read them.
    if (!UpdateAllPages(true)) return false;
    const char* message = nullptr;
    // The first failing check wins, in the order name, address, wave, mail, download; with both
    // name and address empty, only the name message is shown.
    if (m_pEdit->m_strName.isEmpty()) message = "Please enter URL name!";
    else if (m_pEdit->m_strAddress.isEmpty()) message = "Please enter URL!";
    else if (m_pAction->m_bPlayWave && m_pAction->m_strWavePath.isEmpty()) message = "Please select a wave file!";
    else if (m_pAction->m_bSendMail && m_pAction->m_strMailTo.isEmpty()) message = "Please enter email address!";
    else if (m_pAction->m_bDownload && m_pAction->m_strDownloadPath.isEmpty()) message = "Please select download path!";
    if (!message) return true;
    platform::TxMessageBox(QString::fromLatin1(message), QString(), platform::MB_OK, this);
    return false;
}

bool CUrlPropSheet::OnSheetOK() {
    if (!Validate()) return false;
    PagesToRecord();
    return CPropHostDlg::OnSheetOK();
}

void CUrlPropSheet::SaveDefaults() {
    // The result of UpdateAllPages is not checked, and m_record itself is changed, so these values
    // remain in it even if the dialog is cancelled afterwards.
    UpdateAllPages(true);
    PagesToRecord();
    m_record.SaveDefaults();
}
