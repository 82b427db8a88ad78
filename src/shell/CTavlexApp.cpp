#include "shell/CTavlexApp.h"

#include "views/CCurrentFileOps.h"

#include "shell/CFrameServices.h"
#include "shell/CAboutDlg.h"
#include "shell/CTipOfDayDlg.h"
#include "shell/HelpCommands.h"
#include "uikit/CCoolControlsManager.h"

#include "db/CDBTemplate.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CPlainFileHost.h"
#include "shell/CTavlexDoc.h"
#include "shell/CTreeFileHost.h"
#include "shell/CommandTable.h"
#include "check/CMapiMail.h"
#include "views/CTabClassView.h"
#include "uikit/CommandDispatcher.h"
#include "util/PathUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QWindow>

#include <chrono>
#include <thread>

#include <curl/curl.h>
#include <pwd.h>
#include <unistd.h>

namespace {
CTavlexApp* g_app = nullptr;
unsigned g_htmlFormat = 0;

const QString kSystemOption = QStringLiteral("SystemOption");
const QString kGeneral = QStringLiteral("General");
const QString kCaption = QStringLiteral("Tavlex");
const QString kFilter = QStringLiteral("Tavlex File(*.tx)");
const QString kDefaultName = QStringLiteral("NewUrlDBFile.tx");
// The longest the start waits for the window manager to show the splash.
constexpr int kSplashWaitMs = 500;

// Says what the settings could not read or save, one box a problem, one after another.
void ShowSettingsProblems() {
    static bool showing = false;
    if (showing) return;   // the loop below takes the ones added meanwhile
    showing = true;
    for (auto problems = platform::PlatformRegistry::takeProblems(); !problems.isEmpty();
         problems = platform::PlatformRegistry::takeProblems())
        for (const auto& p : problems)
            platform::TxMessageBox(p.text, kCaption, platform::MB_OK | platform::MB_ICONWARNING);
    showing = false;
}

} // namespace

CTavlexApp::CTavlexApp() : m_plainHost(std::make_unique<CPlainFileHost>()) {
    m_fileHost = m_plainHost.get();
    m_plainHost->onChanged = [this] {
        // Until the folder tree fills its tab, the tab lists the open files.
        auto* frame = qobject_cast<shell::CMainFrame*>(m_mainWnd.data());
        auto* tab = frame ? qobject_cast<QLabel*>(frame->Pane(shell::CMainFrame::SlotFolderTree)) : nullptr;
        if (!tab) return;
        QStringList lines;
        for (const QString& f : m_plainHost->OpenFiles())
            lines << (f == m_plainHost->CurrentFile() ? QStringLiteral("> ") : QStringLiteral("  ")) + f;
        tab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        tab->setText(lines.join(QLatin1Char('\n')));
    };
    if (!g_app) g_app = this;
}

CTavlexApp::~CTavlexApp() {
    delete m_mainWnd.data();
    if (g_app == this) g_app = nullptr;
}

CTavlexApp* CTavlexApp::Instance() { return g_app; }

unsigned CTavlexApp::HtmlFormat() { return g_htmlFormat; }

void CTavlexApp::SetFileHost(IBookmarkFileHost* host) { m_fileHost = host ? host : m_plainHost.get(); }

bool CTavlexApp::IsAlreadyRunning() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    auto lock = std::make_unique<QLockFile>(dir + QStringLiteral("/Tavlex.lock"));
    lock->setStaleLockTime(0); // only a lock of a live process counts
    if (lock->tryLock(0)) {
        m_instanceLock = std::move(lock); // held for the life of the process
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

bool CTavlexApp::InitInstance(const QStringList& args) {
    m_args = args;
    // 1. A second start ends here, silently.
    if (IsAlreadyRunning()) return false;

    // A settings file that cannot be read or saved is said once the events run.
    platform::PlatformRegistry::setProblemWake([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &ShowSettingsProblems, Qt::QueuedConnection);
    });

    // 2-3. The settings store, and the recent-file list sized from it.
    m_settings = &platform::SettingsStore::instance();
    const int recentNum = m_settings->GetProfileInt(kSystemOption, QStringLiteral("RecentFileNum"), 10);
    m_recentFiles = std::make_unique<CRecentFileList>(*m_settings, recentNum);
    m_recentFiles->ReadList();

    // 4. Splash.
    if (m_settings->GetProfileInt(kSystemOption, QStringLiteral("NoSplash"), 0) == 0) ShowSplashWindow();

    // 5. Sockets (the network library); 6. OLE has nothing to start here.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        platform::TxMessageBox(QStringLiteral("Windows sockets initialization failed."), kCaption, platform::MB_OK);
        DestroySplashWindow();
        return false;
    }

    // 7-11. Look, clipboard format, user name, flat-look hook.
    ApplyToolkitLook();
    RegisterHtmlFormat();
    m_userName = ReadUserName();
    InstallFlatLookHook();

    // 12-13. The document.
    m_doc = std::make_unique<CTavlexDoc>();

    // 14. Command line and the start-up file.
    CCommandLineInfo cmdInfo;
    cmdInfo.Parse(args);
    ChooseStartupFile(cmdInfo);

    // 15. Whatever the command line asked, the first New builds the window.
    PaintSplashWhenShown(false);
    OnFileNew();
    if (!m_mainWnd) {
        DestroySplashWindow();
        return false;
    }

    // 16-17. The splash is painted before the main window covers it.
    PaintSplashWhenShown(true);
    RestoreWindowState();
    m_mainWnd->setAcceptDrops(true);
    DestroySplashWindow();

    // 18.
    ShowTipAtStartup();
    return true;
}

int CTavlexApp::ExitInstance() {
    if (m_recentFiles) m_recentFiles->WriteList();
    CCurrentFileOps::RemoveOldSendCopies();
    platform::PlatformRegistry::setProblemWake(nullptr);
    curl_global_cleanup();
    return 0;
}

void CTavlexApp::EmptyRecentFileList() {
    if (!m_recentFiles) return;
    while (m_recentFiles->GetCount() > 0) m_recentFiles->Remove(0);
}

bool CTavlexApp::ChooseStartupFile(const CCommandLineInfo& cmdInfo) {
    platform::SettingsStore& store = m_settings ? *m_settings : platform::SettingsStore::instance();
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew) {
        const int openFile = store.GetProfileInt(kSystemOption, QStringLiteral("OpenFile"), 0);
        const QString file1 = store.GetProfileString(QStringLiteral("Recent File List"), QStringLiteral("File1"));
        if (openFile != 0 && !file1.isEmpty()) SetStartupFile(1, file1);
    } else if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        SetStartupFile(1, cmdInfo.m_strFileName);
    }
    return true;
}

void CTavlexApp::SetStartupFile(int flag, const QString& path) {
    m_startupFlag = flag;
    m_startupFile = path;
}

bool CTavlexApp::WriteDBTemplate(const QString& path) {
    QString error;
    const CDBTemplate::Result r = CDBTemplate::WriteFile(path, &error);
    if (r == CDBTemplate::WriteFailed) {
        // Nothing of the copy is left on disk; the user learns why New did nothing.
        platform::TxMessageBox(QStringLiteral("Failed to write the new bookmark file %1:\n%2").arg(path, error),
                               kCaption, platform::MB_OK | platform::MB_ICONERROR, m_mainWnd);
    }
    return r == CDBTemplate::Ok;
}

bool CTavlexApp::OpenBookmarkFile(const QString& path) {
    if (m_fileHost->AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"),
                              QStringLiteral("parent_id"), QStringLiteral("type_name"),
                              QStringLiteral("edit_flag"), 0))
        return true;
    // A refused password needs no word; every other failure says which file and why.
    const QString why = m_fileHost->LastError();
    if (!why.isEmpty())
        platform::TxMessageBox(QStringLiteral("Tavlex could not open the file %1:\n%2.")
                                   .arg(QDir::toNativeSeparators(path), why),
                               kCaption, platform::MB_OK | platform::MB_ICONERROR, m_mainWnd);
    return false;
}

bool CTavlexApp::OpenDocumentFile(const QString& given) {
    const QString path = given;   // a copy: the caller may pass an entry of the list changed here
    const bool ok = OpenBookmarkFile(path);
    if (m_recentFiles) {
        if (ok) {
            m_recentFiles->Add(path);   // the file opened last leads the list
        } else {
            const int i = m_recentFiles->Files().indexOf(QFileInfo(path).absoluteFilePath());
            if (i >= 0) m_recentFiles->Remove(i);
        }
    }
    return ok;
}

bool CTavlexApp::CloseAllFiles() {
    // Every open file closes, also when reopening the next one fails.
    for (int left = m_fileHost->OpenFileCount(); left > 0 && m_fileHost->OpenFileCount() > 0; --left)
        m_fileHost->CloseCurFile();
    return m_fileHost->OpenFileCount() == 0;
}

void CTavlexApp::RegisterHtmlFormat() {
    g_htmlFormat = CClipboardHelper::RegisterFormat(QStringLiteral("HTML Format"));
}

void CTavlexApp::ShowTipAtStartup() {
    CCommandLineInfo again;
    again.Parse(m_args);
    if (again.m_bShowSplash) ShowTipOfTheDay(true);
}

QString CTavlexApp::DefaultFilePath() {
    const QString given = qEnvironmentVariable("TAVLEX_DEFAULT_FILE");
    return given.isEmpty() ? QDir::homePath() + QStringLiteral("/Tavlex/Bookmarks.tx") : given;
}

QString CTavlexApp::StartPath(const QString& entry) const {
    QString folder = Settings().GetProfileString(kGeneral, entry);
    const QString current = m_fileHost->CurFilePath();
    if (folder.isEmpty() && !current.isEmpty()) folder = PathFolder(QFileInfo(current).absoluteFilePath());
    if (folder.isEmpty()) {
        const QFileInfo def(DefaultFilePath());
        folder = (def.absoluteDir().exists() ? def.absolutePath() : QDir::homePath()) + QLatin1Char('/');
    }
    return folder + kDefaultName;
}

void CTavlexApp::OnFileNew() {
    if (m_firstNew) {
        if (CreateMainFrame()) {
            m_firstNew = 0;
            OnFolderTreeFirstUpdate();
        }
        return;
    }
    NewBookmarkFile();
}

void CTavlexApp::NewBookmarkFile() {
    platform::SettingsStore& store = Settings();
    const QString path = platform::TxGetSaveFileName(m_mainWnd, QStringLiteral("Save As"),
                                                     StartPath(QStringLiteral("TXNewFileDir")), kFilter,
                                                     QStringLiteral("tx"));
    if (path.isEmpty()) return;
    if (m_fileHost->IsFileOpen(path)) {
        // Writing the template over it would truncate a database in use.
        platform::TxMessageBox(QStringLiteral("The file %1 is open in Tavlex.\nClose it before creating a new "
                                              "file in its place.").arg(path),
                               kCaption, platform::MB_OK | platform::MB_ICONWARNING, m_mainWnd);
        return;
    }
    if (!WriteDBTemplate(path)) return;
    if (!OpenBookmarkFile(path)) return;
    m_recentFiles->Add(path);
    store.WriteProfileString(kGeneral, QStringLiteral("TXNewFileDir"), PathFolder(path));
}

void CTavlexApp::OnFileOpen() {
    platform::SettingsStore& store = Settings();
    const QString path = platform::TxGetOpenFileName(m_mainWnd, QStringLiteral("Open"),
                                                     StartPath(QStringLiteral("TXFileDir")), kFilter);
    if (path.isEmpty()) return;
    SetLoadingStatus(true, QStringLiteral("Loading URL folder..."));
    const bool opened = OpenBookmarkFile(path);
    if (opened) m_recentFiles->Add(path);
    SetLoadingStatus(false, opened ? QStringLiteral("Loading file over!") : QStringLiteral("Ready"));
    store.WriteProfileString(kGeneral, QStringLiteral("TXFileDir"), PathFolder(path));
}

void CTavlexApp::OnFileClose() { m_fileHost->CloseCurFile(); }

void CTavlexApp::OnFileSaveAs() {
    platform::SettingsStore& store = Settings();
    const QString path = platform::TxGetSaveFileName(m_mainWnd, QStringLiteral("Save As"),
                                                     StartPath(QStringLiteral("TXSaveFileDir")), kFilter,
                                                     QStringLiteral("tx"));
    if (path.isEmpty()) return;
    if (!m_fileHost->SaveFileAs(path) && !m_fileHost->LastError().isEmpty())
        platform::TxMessageBox(QStringLiteral("Tavlex could not save the file as %1:\n%2.")
                                   .arg(QDir::toNativeSeparators(path), m_fileHost->LastError()),
                               kCaption, platform::MB_OK | platform::MB_ICONERROR, m_mainWnd);
    store.WriteProfileString(kGeneral, QStringLiteral("TXSaveFileDir"), PathFolder(path));
}

void CTavlexApp::OnAppExit() {
    m_bExiting = true;
    if (m_mainWnd) m_mainWnd->close();
}

bool CTavlexApp::OnCommand(int id) {
    switch (id) {
    case ID_FILE_NEW: OnFileNew(); return true;
    case ID_FILE_OPEN: OnFileOpen(); return true;
    case ID_FILE_CLOSE: OnFileClose(); return true;
    case ID_FILE_PROPERTY: ShowFileProperties(); return true;
    case ID_FILE_SAVE_AS: OnFileSaveAs(); return true;
    case ID_FILE_SEND_MAIL: SendFile(); return true;
    case ID_APP_ABOUT: ShowAboutBox(); return true;
    case ID_APP_EXIT: OnAppExit(); return true;
    case ID_TIP_OF_THE_DAY: ShowTipOfTheDay(false); return true;
    default: return false;
    }
}

bool CTavlexApp::IsCommandEnabled(int id) const {
    switch (id) {
    case ID_FILE_CLOSE:
    case ID_FILE_PROPERTY:
    case ID_FILE_SAVE_AS:
    case ID_FILE_SEND_MAIL:
        return m_fileHost->HasSelectedItem();
    default:
        return true;
    }
}

QString CTavlexApp::PathFolder(const QString& path) {
    return GetPathFolder(QFileInfo(path).absoluteFilePath()).left(512);
}

QString CTavlexApp::ReadUserName() {
    QString name;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty()) name = qEnvironmentVariable("USER");
    return name.left(255);
}

// ---- Start-up steps that later parts of the program fill in ----

// The about box shown modeless as a splash window.
void CTavlexApp::ShowSplashWindow() {
    auto* splash = new shell::CAboutDlg;
    splash->setObjectName(QStringLiteral("splashWindow"));
    if (!splash->Create()) {
        delete splash;
        return;
    }
    m_splash = splash;
    m_bSplashPainted = false;
    splash->show();
    m_splashShown.start();
    // The window manager maps it while the main window is being built.
}

// Painting a window the window manager has not mapped yet draws nothing, and
// no event is handled until the main window is up.
void CTavlexApp::PaintSplashWhenShown(bool wait) {
    QWidget* splash = m_splash.data();
    if (!splash || m_bSplashPainted) return;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!splash->windowHandle() || splash->windowHandle()->isExposed()) break;
        if (!wait || m_splashShown.elapsed() >= kSplashWaitMs) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    splash->repaint();
    m_bSplashPainted = true;
}

void CTavlexApp::DestroySplashWindow() { delete m_splash.data(); }
// The toolkit's face colours and fonts.
void CTavlexApp::ApplyToolkitLook() {}
// The flat look of dialog controls.
void CTavlexApp::InstallFlatLookHook() { GetCoolControlsManager().InstallHook(-1, true); }

// The frame, the document and the panes (the first New).
bool CTavlexApp::CreateMainFrame() {
    auto* frame = new shell::CMainFrame;
    m_mainWnd = frame;
    uikit::SetMainWnd(frame);
    shell::CMainFrame::Hooks& hooks = frame->FrameHooks();
    hooks.isExiting = [this] { return m_bExiting; };
    hooks.setExiting = [this](bool on) { m_bExiting = on; };
    hooks.closeAllFiles = [this] { CloseAllFiles(); };
    // A confirmed exit ends the program even when the window sits in the tray.
    QObject::connect(frame, &shell::CMainFrame::exitConfirmed, qApp, &QCoreApplication::quit);

    // The folder tree holds the open bookmark files.
    auto* tree = new CTabClassView;
    frame->SetPane(shell::CMainFrame::SlotFolderTree, tree);
    SetFolderTreeView(tree);
    tree->FileOps().SetUserName(m_userName);
    tree->FileOps().SetMailSender([](const QString& path) {
        CMapiMail mail;   // tells the user itself when no mail program is there
        mail.AddAttachment(path, QString());
        return mail.Send(CMapiMail::MAPI_DIALOG);
    });
    m_treeHost = std::make_unique<CTreeFileHost>(tree);
    SetFileHost(m_treeHost.get());

    shell::CommandTable& commands = frame->Commands();
    commands.Conditions().itemSelected = [this] { return m_fileHost->HasSelectedItem(); };
    commands.Conditions().fileSelected = [tree] { return tree->IsFileSelected(); };
    commands.Conditions().folderSelected = [tree] { return tree->IsFolderSelected(); };
    commands.Conditions().writable = [tree] { return !tree->IsCurFileReadOnly(); };
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_PROPERTY, ID_FILE_SAVE_AS, ID_FILE_SEND_MAIL,
                   ID_APP_EXIT})
        commands.SetHandler(id, [this, id] { OnCommand(id); });
    shell::CFrameServices::Install(frame);
    shell::RegisterHelpCommands(commands, this);
    // The frame watches the panes for what the states depend on.
    commands.RequestUpdate();
    return true;
}

// The folder tree's first update: opens the start-up file, starts the check scheduler.
void CTavlexApp::OnFolderTreeFirstUpdate() {
    if (HasStartupFile() && !GetStartupFile().isEmpty()) {
        OpenBookmarkFile(GetStartupFile());
        m_startupFlag = 0; // consumed once
    }
    if (CTabClassView* tree = GetFolderTreeView()) tree->OnInitialUpdate();
}

// The saved bar layout and window placement, or the tray with MiniRun.
void CTavlexApp::RestoreWindowState() {
    if (auto* frame = qobject_cast<shell::CMainFrame*>(m_mainWnd.data())) frame->RestoreWindowState(5);
    else if (m_mainWnd) m_mainWnd->show();
}

// The status bar's loading mode and its text.
void CTavlexApp::SetLoadingStatus(bool loading, const QString& text) {
    auto* frame = qobject_cast<shell::CMainFrame*>(m_mainWnd.data());
    if (!frame) return;
    if (loading) {
        if (!frame->IsStatusLoading()) frame->SetStatusMode(shell::CMainFrame::ModeLoading, frame->GetCheckAnimation());
        frame->SetStatusText(text);
    } else {
        frame->SetStatusText(text);
        frame->SetStatusMode(shell::CMainFrame::ModeIdle, frame->GetCheckAnimation());
    }
}

// The tip of the day (at start-up only when Tip\StartUp asks for it).
void CTavlexApp::ShowTipOfTheDay(bool atStartup) {
    shell::CTipOfDayDlg dlg(QString(), m_mainWnd);
    if (atStartup && !dlg.WantsToShowAtStartup()) return;
    dlg.DoModal();
}

// The about box, modal.
void CTavlexApp::ShowAboutBox() {
    shell::CAboutDlg dlg(m_mainWnd);
    dlg.DoModal();
}
// The current file's properties.
void CTavlexApp::ShowFileProperties() {
    if (CTabClassView* tree = GetFolderTreeView()) tree->ShowFileProperties();
}
// Mailing the current file.
void CTavlexApp::SendFile() {
    if (CTabClassView* tree = GetFolderTreeView()) tree->SendFile();
}
