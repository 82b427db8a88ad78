#pragma once
// The application object: single instance, the settings store, start-up and
// shut-down, which bookmark file opens at start, and the file commands New,
// Open, Save As, Close and Exit.

#include "shell/CCommandLineInfo.h"
#include "shell/CRecentFileList.h"
#include "uikit/CommandIds.h"
#include "util/CClipboardHelper.h"

#include <QLockFile>
#include <QWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class CTavlexDoc;
class IBookmarkFileHost;
class CPlainFileHost;
class CTreeFileHost;

namespace platform { class SettingsStore; }

class CTavlexApp {
public:
    CTavlexApp();
    ~CTavlexApp();
    CTavlexApp(const CTavlexApp&) = delete;
    CTavlexApp& operator=(const CTavlexApp&) = delete;

    // The one application object of the process (null before it is made).
    static CTavlexApp* Instance();

    // args: the command line after the program name. False ends the program.
    bool InitInstance(const QStringList& args);
    int ExitInstance();

    bool IsAlreadyRunning();
    bool ChooseStartupFile(const CCommandLineInfo& cmdInfo);
    void SetStartupFile(int flag, const QString& path);
    bool HasStartupFile() const { return m_startupFlag != 0; }
    QString GetStartupFile() const { return m_startupFile; }

    bool WriteDBTemplate(const QString& path);
    bool OpenBookmarkFile(const QString& path);
    bool OpenDocumentFile(const QString& path);
    bool CloseAllFiles();
    void RegisterHtmlFormat();
    void ShowTipAtStartup();

    // Command handlers.
    void OnFileNew();
    void NewBookmarkFile();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSaveAs();
    void OnAppExit();
    // Runs one of the application's commands; false for an id it does not carry.
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;

    QString GetUserName() const { return m_userName; }
    platform::SettingsStore& Settings() const { return *m_settings; }
    CRecentFileList* RecentFileList() const { return m_recentFiles.get(); }
    // Removes every entry, so the menu shows none and nothing is written back at exit.
    void EmptyRecentFileList();
    IBookmarkFileHost& FileHost() const { return *m_fileHost; }
    // The folder tree installs itself here when it exists; null restores the plain host.
    void SetFileHost(IBookmarkFileHost* host);
    QWidget* MainWnd() const { return m_mainWnd; }
    CTavlexDoc* Document() const { return m_doc.get(); }
    // The registered clipboard format "HTML Format" (0 before start-up).
    static unsigned HtmlFormat();
    // The bookmark file the set-up script opens when given none:
    // $TAVLEX_DEFAULT_FILE, else ~/Tavlex/Bookmarks.tx.
    static QString DefaultFilePath();
    CClipboardHelper& Clipboard() { return m_clipboard; }

    bool m_bExiting = false;

private:
    // Steps of the start-up that later parts of the program fill in.
    void ShowSplashWindow();
    void DestroySplashWindow();
    // Paints the splash once the window manager has shown it; with wait, waits
    // for that until the splash has been up kSplashWaitMs in all.
    void PaintSplashWhenShown(bool wait);
    void ApplyToolkitLook();
    void InstallFlatLookHook();
    bool CreateMainFrame();
    void OnFolderTreeFirstUpdate();
    void RestoreWindowState();
    void SetLoadingStatus(bool loading, const QString& text);
    void ShowTipOfTheDay(bool atStartup);
    void ShowAboutBox();
    void ShowFileProperties();
    void SendFile();

    static QString PathFolder(const QString& path);   // at most 512 characters
    // Where a file dialog starts: the default name in the folder last used
    // for it (General\entry); before that, where the user keeps bookmark
    // files: the current file's folder, else the default file's, else home.
    // Never the program's working folder.
    QString StartPath(const QString& entry) const;
    static QString ReadUserName();

    std::unique_ptr<QLockFile> m_instanceLock;
    CClipboardHelper m_clipboard;
    QString m_userName;
    platform::SettingsStore* m_settings = nullptr;
    int m_firstNew = 1;
    int m_startupFlag = 0;
    QString m_startupFile;
    std::unique_ptr<CRecentFileList> m_recentFiles;
    std::unique_ptr<CPlainFileHost> m_plainHost;
    std::unique_ptr<CTreeFileHost> m_treeHost;
    IBookmarkFileHost* m_fileHost = nullptr;
    std::unique_ptr<CTavlexDoc> m_doc;
    QPointer<QWidget> m_mainWnd;
    QPointer<QWidget> m_splash;
    QElapsedTimer m_splashShown;
    bool m_bSplashPainted = false;
    QStringList m_args;
};
