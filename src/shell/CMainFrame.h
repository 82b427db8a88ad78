#pragma once
// The program's main window: the skinned frame with the menu bar and tool bar
// built from the command table, the docked "Workspace" bar, the caption row,
// the nested splitters with the URL info, list and preview places, the status
// bar with its three modes, the tray icon, the close logic and the saved
// window state.

#include "uikit/CKVNeoFrmWnd.h"
#include "uikit/CommandIds.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>

class QDockWidget;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class CMainStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace shell {

class CCheckAnimation;
class CommandTable;

class CMainFrame : public uikit::CKVNeoFrmWnd {
    Q_OBJECT
public:
    // Status modes.
    enum StatusMode { ModeIdle = 0, ModeText = 1, ModeLoading = 2 };
    // Status pane ids.
    enum PaneId {
        PaneMessage = 0, PaneAnimation = 59142, PaneLogo = 59144, PaneProgress = 59145,
        PaneIcon = ID_INDICATOR_ICON, PaneText = 59147
    };
    // The places of the window that later panes fill.
    enum PaneSlot { SlotFolderTree, SlotSearch, SlotUrlInfo, SlotList, SlotBrowseBar, SlotPreview };

    // What the frame asks of the application and the folder tree; unset
    // questions answer false and unset actions do nothing.
    struct Hooks {
        std::function<bool()> isExiting;          // the application's exiting flag
        std::function<void(bool)> setExiting;
        std::function<void()> closeAllFiles;      // on a confirmed exit
        std::function<bool()> isChecking;         // check threads are running
        std::function<bool()> isCheckSuspended;
        std::function<void()> stopCheckScheduler; // when the frame goes
        std::function<bool()> trayAvailable;      // a system tray exists
        // Lets waiting events in with these flags; unset, the event loop does.
        std::function<void(QEventLoop::ProcessEventsFlags)> pumpEvents;
    };

    static constexpr const char* kTrayTip = "Tray Icon Tool Tip";
    static constexpr const char* kCaptionText = "Just enjoy Tavlex!";

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Asks the command table for an update pass (not once the window is going).
    void RefreshCommandStates();
    // The checks started, ended, or were suspended or resumed: the status
    // bar's check indicator and the commands follow.
    void OnCheckStateChanged();
    CommandTable& Commands() const { return *m_commands; }
    Hooks& FrameHooks() { return m_hooks; }

    // Panes and bars.
    QWidget* Pane(PaneSlot slot) const;
    // Puts a pane in its place (the previous one is deleted).
    void SetPane(PaneSlot slot, QWidget* w);
    QTabWidget* WorkspaceTabs() const { return m_tabs; }
    // The view that last held the focus (the bookmark list at first).
    PaneSlot ActiveView() const { return PaneSlot(m_activeView); }
    QDockWidget* WorkspaceBar() const { return m_workspace; }
    QToolBar* MainToolBar() const { return m_toolBar; }
    // The bar with its panes as the status mode wants them.
    ::CMainStatusBar* StatusBar() const;
    QSplitter* OuterSplitter() const { return m_outer; }
    QSplitter* InfoSplitter() const { return m_leftRight; }
    QSplitter* ListSplitter() const { return m_listPreview; }
    QSplitter* PreviewSplitter() const { return m_previewSplit; }
    void SetCaptionText(const QString& text);
    QString CaptionText() const;

    bool IsFolderBarVisible() const;
    void ShowFolderBar(bool show);
    bool IsInfoPaneShown() const { return m_infoShown; }
    void ShowInfoPane(bool show);
    bool IsPreviewShown() const { return m_previewShown; }
    void ShowPreview(bool show);

    // Status bar.
    QList<int> StatusPaneIds() const;
    void SetStatusMode(int mode, bool checking);
    int StatusMode() const { return m_statusMode; }
    bool IsStatusLoading() const { return m_statusMode == ModeLoading; }
    bool GetCheckAnimation() const { return m_checking; }
    void SetProgressText(const QString& text) { m_progressPrefix = text; }
    void SetProgressPos(int percent);
    void SetStatusText(const QString& text);
    void SetStatusTexts(const QString& text1, const QString& text2);
    void PlayCheckAnimation(bool play);
    bool IsCheckAnimationPlaying() const;
    void SyncCheckState();
    // A menu prompt or message for the message pane (idle mode first).
    void OnSetMessageString(const QString& text);

    // Tray.
    bool HasTray() const;
    bool IsTrayAnimating() const;
    QString TrayToolTip() const { return m_trayTip; }
    int TrayIconId() const { return m_trayIconId; }
    void StartTrayAnimation();
    void StopTrayAnimation();
    // The tray menu for the window's current state (the caller owns it).
    QMenu* BuildTrayMenu();
    void ShowTrayMenu(const QPoint& pos);
    void OnShowMainWindow();
    // Hides to the tray; without a tray the window is minimised instead.
    void HideToTray();
    bool IsMainHidden() const;

    // Window life.
    void RestoreWindowState(int showCmd = 0);
    void SaveWindowState();
    void LoadViewStyles();
    // Fills the "Recent File" menu from the application's recent-file list.
    void UpdateRecentFileMenu();
    // The placement record stored under Settings\Window Position.
    static QByteArray EncodePlacement(const QRect& normal, bool maximised);
    static bool DecodePlacement(const QByteArray& data, QRect& normal, bool& maximised);

    void OnSysCommand(int sc) override;

signals:
    // The user confirmed the exit and the frame closed.
    void exitConfirmed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Files dropped on the window open as bookmark files.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildWorkspace();
    void buildPanes();
    void buildTray();
    void registerOwnCommands();
    QWidget* makePlaceholder(const QString& name, const QString& text);
    QWidget* makePaneControl(int id);
    void insertPane(int index, int id);
    QWidget* paneControl(int id) const;
    QList<int> shownPaneIds() const;
    // The panes follow the status mode wanted, when they do not yet.
    void applyStatusMode();
    bool isExiting() const;
    void setExiting(bool on);
    bool trayAvailable() const;
    // What the commands' states read of the pane, watched: each change asks
    // the command table for a pass.
    void WatchPane(QWidget* pane);
    void trayStep();

    CommandTable* m_commands;
    Hooks m_hooks;
    bool m_ownExiting = false;
    int m_statusMode = ModeIdle;   // wanted; the panes follow at applyStatusMode
    bool m_checking = false;
    bool m_statusPending = false;      // the panes still show an earlier mode
    bool m_statusApplyPosted = false;
    bool m_destroyed = false;
    QList<QPointer<QObject>> m_watchedPanes;   // what refreshes the command states
    bool m_infoShown = true;
    bool m_previewShown = true;
    QString m_progressPrefix;
    int m_activeView = SlotList;   // the pane that last held the focus
    QPointer<QWidget> m_paneFocus;  // the last focus widget that is not a menu
    QElapsedTimer m_progressClock;
    qint64 m_lastProgressPump = 0;   // ms on m_progressClock
    int m_lastProgressShown = -1;    // -1: nothing shown since the mode began
    QString m_progressShownText;

    QToolBar* m_toolBar = nullptr;
    QDockWidget* m_workspace = nullptr;
    QTabWidget* m_tabs = nullptr;
    ::CMainStatusBar* m_status = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_leftRight = nullptr;
    QSplitter* m_listPreview = nullptr;
    QSplitter* m_previewSplit = nullptr;
    QWidget* m_captionRow = nullptr;
    QWidget* m_captionSlot = nullptr;   // the caption label's place in its row
    QLabel* m_captionLabel = nullptr;
    QToolButton* m_captionRestore = nullptr;
    QMenu* m_recentMenu = nullptr;

    QSystemTrayIcon* m_tray = nullptr;
    QTimer* m_trayTimer = nullptr;
    int m_trayStep = 0;
    int m_trayIconId = 128;
    QString m_trayTip;
};

// The main window, or nullptr before it exists.
CMainFrame* GetMainFrame();
// The panes, or nullptr while the main window or the pane is missing.
QWidget* GetFolderTreeView();
QWidget* GetTavlexView();
QWidget* GetHtmlPreView();

} // namespace shell
