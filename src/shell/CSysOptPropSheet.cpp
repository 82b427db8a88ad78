/*
 * Moves the SystemOption settings through three pages. OnInitDialog creates and adds the pages,
 * runs the base init and activates them all. LoadOptions then reads each key into the page fields
 * and pushes them into the controls. On OK, Validate pulls the controls back into the fields and
 * checks them. SaveOptions writes every field, seals the password and syncs the auto-start entry.
 * The page pointers are set only in OnInitDialog, so the other methods need it to have run.
 */
#include "shell/CSysOptPropSheet.h"

#include "platform/CProtectedString.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "platform/SystemOption.h"
#include "shell/CPgSysOptPropBrowse.h"
#include "shell/CPgSysOptPropGeneral.h"
#include "shell/CPgSysOptPropProxy.h"
#include "util/AutoStartEntry.h"
#include "util/PathUtil.h"

namespace shell {

// Every key is read and written under this one section.
CSysOptPropSheet::CSysOptPropSheet(QWidget* parent)
    : CPropHostDlg(parent), m_strSection(QString::fromLatin1(platform::kSystemOption)) {}

CSysOptPropSheet::~CSysOptPropSheet() = default;

bool CSysOptPropSheet::OnInitDialog() {
    m_pGeneral = new CPgSysOptPropGeneral;
    m_pBrowse = new CPgSysOptPropBrowse;
    m_pProxy = new CPgSysOptPropProxy;
    AddPage(m_pGeneral);
    AddPage(m_pBrowse);
    AddPage(m_pProxy);
    SetTitle(QStringLiteral("Options"));
    if (!CPropHostDlg::OnInitDialog()) return false;
    // LoadOptions comes after the base init and activation, since it ends by filling every page's
    // controls.
    ActivateAllPages();
    LoadOptions();
    return true;
}

void CSysOptPropSheet::LoadOptions() {
    platform::SettingsStore& s = platform::SettingsStore::instance();
    // Missing keys read as 0. The exception is RecentFileNum, which reads as 10, like the page's
    // own default.
    auto num = [&](const char* name, int def = 0) { return s.GetProfileInt(m_strSection, QString::fromLatin1(name), def); };
    auto text = [&](const char* name) { return s.GetProfileString(m_strSection, QString::fromLatin1(name)); };
    CPgSysOptPropGeneral& g = *m_pGeneral;
    g.m_bAutoCheck = num("AutoCheck");
    g.m_bAutoRun = num("AutoRun");
    g.m_bCloseWnd = num("CloseWnd");
    g.m_bExpTree = num("ExpTree");
    g.m_bLBOpenUrl = num("LBOpenUrl");
    g.m_bLBPreviewUrl = num("LBPreviewUrl");
    g.m_bMiniRun = num("MiniRun");
    g.m_bNoSplash = num("NoSplash");
    g.m_bOpenFile = num("OpenFile");
    g.m_nRecentFileNum = num("RecentFileNum", 10);
    CPgSysOptPropBrowse& b = *m_pBrowse;
    b.m_bOpenUrlMiniWnd = num("OpenUrlMiniWnd");
    b.m_bNewWnd = num("NewWnd");
    b.m_strBrowserPath = text("BRWPath");
    b.m_nBrowser = num("BrowseProg");
    CPgSysOptPropProxy& p = *m_pProxy;
    p.m_bFtpProxy = num("FtpProxy");
    p.m_bHttpProxy = num("HttpProxy");
    p.m_strServer = text("SvrName");
    // A clear value left by an older installation shows as it is; OK stores it protected.
    platform::CProtectedString protector;
    if (!protector.Decrypt(text("Passwd"), p.m_strPassword)) p.m_strPassword.clear();
    p.m_nPort = num("SvrPort");
    p.m_strUserName = text("UserName");
    // Pushes the loaded fields into the controls of all three pages.
    UpdateAllPages(false);
}

bool CSysOptPropSheet::Validate() {
    m_pBrowse->AwaitDefaultCommand();
    // Pulls the controls into the fields. If that fails, OK is refused with no message here.
    if (!UpdateAllPages(true)) return false;
    auto refuse = [this](const char* message) {
        platform::TxMessageBox(QString::fromLatin1(message), QString(), platform::MB_OK, this);
        return false;
    };
    // Matches the recent list's 1..15 clamp. The checks run in order, and the first failure shows
    // its message and stops.
    if (m_pGeneral->m_nRecentFileNum < 1 || m_pGeneral->m_nRecentFileNum > 15)
        return refuse("Please enter an integer between 1 and 15.");
    // A browser path is required unless browser choice 0 is selected.
    if (m_pBrowse->m_nBrowser != 0 && m_pBrowse->m_strBrowserPath.isEmpty()) return refuse("Please select a browser.");
    // The server and port are checked only with the HTTP proxy on; an FTP-only setup is not
    // checked.
    if (m_pProxy->m_bHttpProxy && m_pProxy->m_strServer.isEmpty()) return refuse("Please enter proxy server name!");
    if (m_pProxy->m_bHttpProxy && m_pProxy->m_nPort <= 0) return refuse("Please enter proxy server port!");
    return true;
}

bool CSysOptPropSheet::OnSheetOK() {
    if (!Validate()) return false;
    // A failed save is reported, but the base OK still runs.
    if (!SaveOptions()) {
        platform::TxMessageBox(
            QStringLiteral("The options could not be saved: %1\nThey stay in force until the program ends.")
                .arg(platform::SettingsStore::instance().Registry().lastError()),
            QString(), platform::MB_OK | platform::MB_ICONWARNING, this);
        // Said here: the settings' own once-message about it is not needed.
        platform::PlatformRegistry::dropSaveProblems();
    }
    return CPropHostDlg::OnSheetOK();
}

bool CSysOptPropSheet::SaveOptions() {
    platform::SettingsStore& s = platform::SettingsStore::instance();
    bool saved = true;
    // The write comes before && saved, so every key is still written after an earlier failure.
    auto num = [&](const char* name, int value) {
        saved = s.WriteProfileInt(m_strSection, QString::fromLatin1(name), value) && saved;
    };
    auto text = [&](const char* name, const QString& value) {
        saved = s.WriteProfileString(m_strSection, QString::fromLatin1(name), value) && saved;
    };
    const CPgSysOptPropGeneral& g = *m_pGeneral;
    num("AutoCheck", g.m_bAutoCheck);
    num("AutoRun", g.m_bAutoRun);
    num("CloseWnd", g.m_bCloseWnd);
    num("ExpTree", g.m_bExpTree);
    num("LBOpenUrl", g.m_bLBOpenUrl);
    num("LBPreviewUrl", g.m_bLBPreviewUrl);
    num("MiniRun", g.m_bMiniRun);
    num("NoSplash", g.m_bNoSplash);
    num("OpenFile", g.m_bOpenFile);
    num("RecentFileNum", g.m_nRecentFileNum);
    // The desktop's start-up list follows AutoRun; failures are not reported.
    if (g.m_bAutoRun) WriteAutoStartEntry(GetModulePath());
    else RemoveAutoStartEntry();
    const CPgSysOptPropBrowse& b = *m_pBrowse;
    num("OpenUrlMiniWnd", b.m_bOpenUrlMiniWnd);
    num("NewWnd", b.m_bNewWnd);
    text("BRWPath", b.m_strBrowserPath);
    num("BrowseProg", b.m_nBrowser);
    const CPgSysOptPropProxy& p = *m_pProxy;
    num("FtpProxy", p.m_bFtpProxy);
    num("HttpProxy", p.m_bHttpProxy);
    text("SvrName", p.m_strServer);
    // Never in clear: when it cannot be protected, the password is not stored.
    platform::CProtectedString protector;
    QString sealed;
    if (protector.Encrypt(p.m_strPassword, sealed))
        text("Passwd", sealed);
    else
        s.DeleteValue(m_strSection, QStringLiteral("Passwd"));
    num("SvrPort", p.m_nPort);
    text("UserName", p.m_strUserName);
    // False if any write made through num or text failed. The DeleteValue and auto-start results
    // are not counted.
    return saved;
}

} // namespace shell
