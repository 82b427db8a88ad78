/*
 * Tests the main frame: the status bar's modes and panes, the close and exit rules with and
 * without a tray, saving and restoring the window placement, the tray menu and icon animation, the
 * layout and View commands, and the opening effect. Each test builds its own frame through Frame,
 * whose tray hook gives a fixed answer. The tests drive the frame through its commands, hooks and
 * accessors while a FakeMessageSeam answers message boxes. Settings go to the one shared
 * SettingsStore, and several tests save pictures of the window under build/screens.
 */
#include "shell/CMainFrame.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CTextProgressCtrl.h"
#include "shell/CommandTable.h"
#include "support/EventCounter.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <limits>

using shell::CMainFrame;

namespace {

// The one settings store that the frame reads and writes, shared by every test in the process.
platform::SettingsStore& store() { return platform::SettingsStore::instance(); }

// Pictures of the windows go to build/screens.
QString screenDir() {
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    return dir;
}

// A frame with a tray or without one, as the test asks.
struct Frame {
    // The hook decides whether the frame acts as if a tray exists, so the tests choose the tray
    // and minimise behaviour.
    explicit Frame(bool tray = true) {
        f.FrameHooks().trayAvailable = [tray] { return tray; };
    }
    CMainFrame f;
};

using P = CMainFrame::PaneId;

// Returns the control held in the pane with that id, or nullptr when the current mode has no such
// pane and CommandToIndex gives a negative index.
QWidget* control(CMainFrame& f, int id) {
    const int i = f.StatusBar()->CommandToIndex(id);
    return i < 0 ? nullptr : f.StatusBar()->GetPaneControl(i);
}
// Unlike control, these two helpers pass the index on unchecked, so they are only used for panes
// the current mode has.
QString paneText(CMainFrame& f, int id) { return f.StatusBar()->GetPaneText(f.StatusBar()->CommandToIndex(id)); }
int paneWidth(CMainFrame& f, int id) { return f.StatusBar()->GetPaneWidth(f.StatusBar()->CommandToIndex(id)); }

} // namespace

// Each row sets a mode and whether checks run, then expects that pane list. Mode 0 is the idle
// list, mode 1 adds the text pane, and mode 2 adds the progress pane. Checking adds the animation
// pane before the icon, and an unknown mode such as 7 leaves only the message pane. Only mode 2
// counts as loading.
TEST(MainFrameStatus, ModesGiveTheirPaneOrder) {
    Frame fr;
    struct Row { int mode; bool checking; QList<int> panes; };
    const Row rows[] = {
        {0, false, {P::PaneLogo, P::PaneMessage, P::PaneIcon}},
        {0, true, {P::PaneLogo, P::PaneMessage, P::PaneAnimation, P::PaneIcon}},
        {1, false, {P::PaneLogo, P::PaneMessage, P::PaneText, P::PaneIcon}},
        {1, true, {P::PaneLogo, P::PaneMessage, P::PaneText, P::PaneAnimation, P::PaneIcon}},
        {2, false, {P::PaneLogo, P::PaneMessage, P::PaneProgress, P::PaneIcon}},
        {2, true, {P::PaneLogo, P::PaneMessage, P::PaneProgress, P::PaneAnimation, P::PaneIcon}},
        {7, true, {P::PaneMessage}},
    };
    for (const Row& r : rows) {
        fr.f.SetStatusMode(r.mode, r.checking);
        EXPECT_EQ(fr.f.StatusPaneIds(), r.panes) << "mode " << r.mode << " checking " << r.checking;
        EXPECT_EQ(fr.f.StatusMode(), r.mode);
        EXPECT_EQ(fr.f.GetCheckAnimation(), r.checking);
        EXPECT_EQ(fr.f.IsStatusLoading(), r.mode == 2);
    }
    // Widths of the fixed panes.
    fr.f.SetStatusMode(1, true);
    EXPECT_EQ(paneWidth(fr.f, P::PaneText), 325);
    EXPECT_EQ(paneWidth(fr.f, P::PaneAnimation), 14);
    EXPECT_EQ(paneWidth(fr.f, P::PaneIcon), 18);
    EXPECT_EQ(paneText(fr.f, P::PaneLogo), QString("Pelorin"));
    EXPECT_TRUE(control(fr.f, P::PaneAnimation));
    EXPECT_TRUE(control(fr.f, P::PaneIcon));
    fr.f.SetStatusMode(2, false);
    EXPECT_EQ(paneWidth(fr.f, P::PaneProgress), 300);
    EXPECT_TRUE(qobject_cast<CTextProgressCtrl*>(control(fr.f, P::PaneProgress)));
}

// A folder's list goes from the text mode to the progress mode and back: the
// panes both modes share stay, and each switch ends as a fresh one would.
TEST(MainFrameStatus, TextAndProgressSwapOnlyTheirOwnPane) {
    using S = CMainStatusBar;
    // Run with and without the animation pane, because the icon and animation controls must
    // survive every swap of the text and progress panes.
    for (const bool checking : {false, true}) {
        Frame fr;
        fr.f.SetStatusMode(1, checking);
        // A QPointer becomes null if its control is deleted, so a non-null icon later shows the
        // pane was kept rather than made again.
        QPointer<QWidget> icon = control(fr.f, P::PaneIcon);
        QPointer<QWidget> animation = control(fr.f, P::PaneAnimation);
        const auto messageStyle = [&] { return fr.f.StatusBar()->GetPaneStyle(fr.f.StatusBar()->CommandToIndex(P::PaneMessage)); };
        for (int round = 0; round < 2; ++round) {
            fr.f.SetStatusMode(2, checking);
            EXPECT_EQ(fr.f.StatusPaneIds().value(2), int(P::PaneProgress));
            EXPECT_EQ(paneWidth(fr.f, P::PaneProgress), 300);
            // In progress mode the message pane stretches with no border; in text mode it only
            // stretches.
            EXPECT_EQ(messageStyle(), S::SBPS_STRETCH | S::SBPS_NOBORDERS);
            fr.f.SetProgressText("Loading ");
            fr.f.SetProgressPos(40);
            fr.f.SetStatusMode(2, checking);   // the same mode again leaves the bar as it stands
            EXPECT_EQ(qobject_cast<CTextProgressCtrl*>(control(fr.f, P::PaneProgress))->GetPos(), 40);
            fr.f.SetStatusMode(1, checking);
            QList<int> text{P::PaneLogo, P::PaneMessage, P::PaneText, P::PaneIcon};
            if (checking) text.insert(3, P::PaneAnimation);
            EXPECT_EQ(fr.f.StatusPaneIds(), text);
            EXPECT_EQ(paneWidth(fr.f, P::PaneText), 325);
            EXPECT_EQ(messageStyle(), int(S::SBPS_STRETCH));
            fr.f.SetStatusTexts("Folders: 3 ; Bookmarks: 9", "/home/u/marks.tx");
            // Setting mode 1 again after the texts shows that entering the mode it is already in
            // keeps them.
            fr.f.SetStatusMode(1, checking);
            EXPECT_EQ(paneText(fr.f, P::PaneText), QString("/home/u/marks.tx"));
            EXPECT_EQ(paneText(fr.f, P::PaneMessage), QString("Folders: 3 ; Bookmarks: 9"));
            EXPECT_TRUE(icon) << "checking " << checking;
            EXPECT_EQ(fr.f.IsCheckAnimationPlaying(), checking);
            if (checking) {
                EXPECT_TRUE(animation && animation == control(fr.f, P::PaneAnimation));
            }
        }
    }
}

// Work whose first report is its end (a small folder's list) lets no events
// in there; a report on the way does.
TEST(MainFrameStatus, ProgressDoneAtOnceLetsNoEventsIn) {
    Frame fr;
    bool ran = false;
    fr.f.SetStatusMode(2, false);
    // The timer is queued before the report, so ran stays false unless SetProgressPos processes
    // events itself.
    QTimer::singleShot(0, [&] { ran = true; });
    fr.f.SetProgressPos(100);
    EXPECT_FALSE(ran);
    EXPECT_EQ(qobject_cast<CTextProgressCtrl*>(control(fr.f, P::PaneProgress))->GetPos(), 100);
    // Processing events by hand shows that the timer was due and had only not yet run.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ran);
    ran = false;
    // Going through the text mode makes the next progress mode a fresh one, and then a report of
    // 40 does let the queued timer run.
    fr.f.SetStatusMode(1, false);
    fr.f.SetStatusMode(2, false);
    QTimer::singleShot(0, [&] { ran = true; });
    fr.f.SetProgressPos(40);
    EXPECT_TRUE(ran);

    // From the text mode the progress pane is not there yet when the work
    // ends at once: it shows that end once it is made.
    fr.f.SetStatusMode(1, false);
    // Pending events are handled first, so only the timer queued below can set ran.
    QCoreApplication::processEvents();
    ran = false;
    fr.f.SetStatusMode(2, false);
    EXPECT_TRUE(fr.f.IsStatusLoading());
    QTimer::singleShot(0, [&] { ran = true; });
    fr.f.SetProgressText("Loading ");
    fr.f.SetProgressPos(100);
    EXPECT_FALSE(ran);
    auto* progress = qobject_cast<CTextProgressCtrl*>(control(fr.f, P::PaneProgress));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->GetPos(), 100);
    // The progress text is the text given followed by the percentage: "Loading " and 100 give
    // "Loading 100%".
    EXPECT_EQ(progress->GetWindowText(), QString("Loading 100%"));
}

TEST(MainFrameStatus, TextsLandInTheirPanes) {
    Frame fr;
    CMainStatusBar* sb = fr.f.StatusBar();

    fr.f.SetStatusMode(1, false);
    fr.f.SetStatusTexts("12 folders, 40 bookmarks", "/home/u/marks.tx");
    EXPECT_EQ(paneText(fr.f, P::PaneMessage), QString("12 folders, 40 bookmarks"));
    EXPECT_EQ(paneText(fr.f, P::PaneText), QString("/home/u/marks.tx"));

    fr.f.SetStatusMode(0, false);
    fr.f.SetStatusText("Loading file over!");
    EXPECT_EQ(paneText(fr.f, P::PaneMessage), QString("Loading file over!"));

    fr.f.SetStatusMode(2, false);
    fr.f.SetStatusText("Loading URL folder...");
    EXPECT_EQ(paneText(fr.f, P::PaneMessage), QString("Loading URL folder..."));
    fr.f.SetProgressText("Loading ");
    fr.f.SetProgressPos(42);
    auto* progress = qobject_cast<CTextProgressCtrl*>(control(fr.f, P::PaneProgress));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->GetPos(), 42);
    EXPECT_EQ(progress->GetWindowText(), QString("Loading 42%"));
    // A load reports every row; whatever is skipped on the way, the end shows.
    for (int row = 1; row <= 5000; ++row) fr.f.SetProgressPos(int(qint64(row) * 100 / 5000));
    // Integer division in the loop above gives 1 at row 50 and 99 at row 4999, so only row 5000
    // reports 100, and that is what must show.
    EXPECT_EQ(progress->GetPos(), 100);
    EXPECT_EQ(progress->GetWindowText(), QString("Loading 100%"));

    // A menu prompt returns the bar to idle mode and shows in the message pane.
    fr.f.SetStatusMode(1, false);
    // A status-tip event sent to the inner window, as a menu item sends it, drops the frame to
    // mode 0. The tip is the bar's current message, not a pane's text.
    QStatusTipEvent tip("Create a new Tavlex file");
    QApplication::sendEvent(fr.f.InnerWindow(), &tip);
    EXPECT_EQ(fr.f.StatusMode(), 0);
    EXPECT_EQ(sb->currentMessage(), QString("Create a new Tavlex file"));
    EXPECT_EQ(fr.f.StatusPaneIds(), (QList<int>{P::PaneLogo, P::PaneMessage, P::PaneIcon}));
}

// The isChecking and isCheckSuspended hooks stand for the check scheduler. SyncCheckState reads
// them and rebuilds the panes only when running changes; suspending only stops or restarts the
// animation in place. The file path and message survive the rebuilds.
TEST(MainFrameStatus, SyncCheckStateRebuildsOnlyWhenCheckingStartsOrStops) {
    Frame fr;
    bool running = false, suspended = false;
    fr.f.FrameHooks().isChecking = [&] { return running; };
    fr.f.FrameHooks().isCheckSuspended = [&] { return suspended; };
    fr.f.SetStatusMode(1, false);
    fr.f.SetStatusTexts("3 folders, 12 bookmarks", "/home/u/marks.tx");
    QWidget* icon = control(fr.f, P::PaneIcon);
    fr.f.SyncCheckState();
    EXPECT_EQ(control(fr.f, P::PaneIcon), icon) << "no change, no rebuild";

    running = true;
    fr.f.SyncCheckState();
    EXPECT_EQ(fr.f.StatusPaneIds(), (QList<int>{P::PaneLogo, P::PaneMessage, P::PaneText, P::PaneAnimation, P::PaneIcon}));
    EXPECT_EQ(paneText(fr.f, P::PaneText), QString("/home/u/marks.tx")) << "the file path stays when checks start";
    EXPECT_EQ(paneText(fr.f, P::PaneMessage), QString("3 folders, 12 bookmarks"));
    EXPECT_TRUE(fr.f.GetCheckAnimation());
    EXPECT_TRUE(fr.f.IsCheckAnimationPlaying());
    EXPECT_EQ(fr.f.StatusMode(), 1);

    QWidget* anim = control(fr.f, P::PaneAnimation);
    suspended = true;
    fr.f.SyncCheckState();
    EXPECT_EQ(control(fr.f, P::PaneAnimation), anim) << "suspending keeps the pane";
    EXPECT_FALSE(fr.f.IsCheckAnimationPlaying());
    suspended = false;
    fr.f.SyncCheckState();
    EXPECT_EQ(control(fr.f, P::PaneAnimation), anim);
    EXPECT_TRUE(fr.f.IsCheckAnimationPlaying());

    running = false;
    fr.f.SyncCheckState();
    EXPECT_EQ(fr.f.StatusPaneIds(), (QList<int>{P::PaneLogo, P::PaneMessage, P::PaneText, P::PaneIcon}));
    EXPECT_FALSE(fr.f.GetCheckAnimation());
    EXPECT_EQ(paneText(fr.f, P::PaneText), QString("/home/u/marks.tx"));
}

TEST(MainFrameStatus, CheckCommandsFollowTheScheduler) {
    Frame fr;
    bool running = false, suspended = false;
    fr.f.FrameHooks().isChecking = [&] { return running; };
    fr.f.FrameHooks().isCheckSuspended = [&] { return suspended; };
    auto& t = fr.f.Commands();
    // Empty handlers give the three commands something to run, so what UpdatePass decides for them
    // depends on the check state.
    for (int id : {ID_CLEAR_QUEUE, ID_SUSPEND_CHECK, ID_CHECK_PROGRESS}) t.SetHandler(id, [] {});
    struct Row { bool running, suspended; };
    for (const Row r : {Row{false, false}, Row{true, false}, Row{true, true}}) {
        running = r.running;
        suspended = r.suspended;
        t.UpdatePass();
        for (int id : {ID_CLEAR_QUEUE, ID_SUSPEND_CHECK, ID_CHECK_PROGRESS})
            EXPECT_EQ(t.Action(id)->isEnabled(), r.running) << id;
        EXPECT_EQ(t.Action(ID_SUSPEND_CHECK)->isChecked(), r.suspended) << "Suspend Check is marked while suspended";
    }
}

// Each row sets CloseWnd, whether the close comes from Exit, the answer to queue and whether there
// is a tray, then closes the shown window once. With CloseWnd set, the close box never asks: it
// hides the window to the tray or, without a tray, minimises it. Every other case asks, and only
// Yes closes, calls closeAllFiles once, emits exitConfirmed and saves the position. The exit flag
// ends set only after a confirmed Exit, and No clears it.
TEST(MainFrameClose, CloseLogicTable) {
    struct Row {
        const char* name;
        int closeWnd;
        bool exiting;
        int answer;       // 0: no question expected
        bool tray;
        bool closed, hidden, minimised, flagAfter;
    };
    const Row rows[] = {
        {"close box, CloseWnd set: to the tray", 1, false, 0, true, false, true, false, false},
        {"close box, CloseWnd set, no tray: minimised", 1, false, 0, false, false, false, true, false},
        {"Exit with CloseWnd set, No", 1, true, platform::IDNO, true, false, false, false, false},
        {"Exit with CloseWnd set, Yes", 1, true, platform::IDYES, true, true, true, false, true},
        {"close box, No", 0, false, platform::IDNO, true, false, false, false, false},
        {"close box, Yes", 0, false, platform::IDYES, true, true, true, false, false},
        {"Exit, No", 0, true, platform::IDNO, true, false, false, false, false},
        {"Exit, Yes", 0, true, platform::IDYES, true, true, true, false, true},
    };
    for (const Row& r : rows) {
        store().WriteProfileInt("SystemOption", "CloseWnd", r.closeWnd);
        tavlex_test::FakeMessageSeam seam;
        // Rows that expect no question queue nothing, and the box count then shows that none came.
        if (r.answer) seam.QueueAnswer(r.answer);
        bool exiting = r.exiting;
        int closedFiles = 0;
        Frame fr(r.tray);
        // The exit flag lives in the test, so the frame's reads and writes of it through the hooks
        // can be checked after the close.
        fr.f.FrameHooks().isExiting = [&] { return exiting; };
        fr.f.FrameHooks().setExiting = [&](bool on) { exiting = on; };
        fr.f.FrameHooks().closeAllFiles = [&] { ++closedFiles; };
        bool confirmed = false;
        QObject::connect(&fr.f, &CMainFrame::exitConfirmed, [&] { confirmed = true; });
        fr.f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f)) << r.name;

        fr.f.close();
        EXPECT_EQ(seam.boxes.size(), r.answer ? 1u : 0u) << r.name;
        if (!seam.boxes.empty()) {
            EXPECT_EQ(seam.boxes[0].text, QString("Do you really want to exit?"));
            EXPECT_EQ(seam.boxes[0].caption, QString("Tavlex"));
            EXPECT_EQ(seam.boxes[0].type, unsigned(platform::MB_ICONQUESTION | platform::MB_YESNO));
        }
        EXPECT_EQ(confirmed, r.closed) << r.name;
        EXPECT_EQ(closedFiles, r.closed ? 1 : 0) << r.name;
        EXPECT_EQ(!fr.f.isVisible(), r.hidden) << r.name;
        EXPECT_EQ(fr.f.isMinimized(), r.minimised) << r.name;
        EXPECT_EQ(exiting, r.flagAfter) << r.name;
        // Layout is saved only on a confirmed exit.
        EXPECT_EQ(store().HasValue("Settings", "Window Position"), r.closed) << r.name;
        // Removed so the next row starts without a saved position.
        store().DeleteValue("Settings", "Window Position");
    }
}

// With CloseWnd set, the Exit command still asks, and No keeps the window shown. The close box
// afterwards hides the window to the tray without asking, which shows that No left the exit flag
// clear.
TEST(MainFrameClose, ExitCommandSetsTheFlagAndNoKeepsRunning) {
    store().WriteProfileInt("SystemOption", "CloseWnd", 1);
    tavlex_test::FakeMessageSeam seam;
    seam.QueueAnswer(platform::IDNO);
    Frame fr(true);
    fr.f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
    fr.f.Commands().UpdatePass();
    EXPECT_TRUE(fr.f.Commands().Execute(ID_APP_EXIT));
    EXPECT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(fr.f.isVisible());
    // The close box hides to the tray again afterwards.
    fr.f.close();
    EXPECT_EQ(seam.boxes.size(), 1u);
    EXPECT_FALSE(fr.f.isVisible());
}

// Each row saves one frame's state and restores it into a new frame. The normal geometry and the
// hidden folder bar must come back. A maximised window comes back maximised with its normal
// geometry kept, and one saved from the tray comes back shown and normal.
TEST(MainFrameState, WindowStateRoundTrip) {
    struct Row { bool maximised; bool inTray; };
    for (const Row r : {Row{false, false}, Row{true, false}, Row{true, true}}) {
        const QRect normal(120, 90, 700, 520);
        {
            Frame fr;
            fr.f.setGeometry(normal);
            fr.f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
            fr.f.ShowFolderBar(false);
            if (r.maximised) {
                fr.f.showMaximized();
                ASSERT_TRUE(QTest::qWaitFor([&] { return fr.f.isMaximized(); }));
            }
            if (r.inTray) fr.f.HideToTray();
            fr.f.SaveWindowState();
        }
        Frame fr;
        fr.f.RestoreWindowState(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
        EXPECT_TRUE(fr.f.isVisible());
        if (r.maximised && !r.inTray) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fr.f.isMaximized(); }));
            EXPECT_EQ(fr.f.normalGeometry(), normal);
        } else {
            EXPECT_FALSE(fr.f.isMaximized()) << "from the tray it comes back normal";
            EXPECT_EQ(fr.f.geometry(), normal);
        }
        EXPECT_FALSE(fr.f.IsFolderBarVisible()) << "bar layout restored";
    }
    // A broken record is ignored.
    QRect rect;
    bool max = false;
    // Ten bytes are shorter than the 44-byte records built below, so decoding fails.
    EXPECT_FALSE(CMainFrame::DecodePlacement(QByteArray(10, 'x'), rect, max));
    EXPECT_TRUE(CMainFrame::DecodePlacement(CMainFrame::EncodePlacement(QRect(1, 2, 30, 40), true), rect, max));
    EXPECT_EQ(rect, QRect(1, 2, 30, 40));
    EXPECT_TRUE(max);
    // Crafted edges that would overflow the rectangle's arithmetic are refused.
    const auto placement = [](qint32 l, qint32 t, qint32 r, qint32 b) {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << qint32(44) << qint32(0) << qint32(1) << qint32(-1) << qint32(-1) << qint32(-1) << qint32(-1) << l << t
          << r << b;
        return data;
    };
    const qint32 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    // Right and bottom are exclusive, so {10, 20, 110, 220} decodes to a rectangle from (10, 20)
    // to (109, 219), 100 by 200. Refused are edges at the 32-bit minimum, spans that overflow such
    // as -100 to the maximum, a zero width, and a right edge left of the left one.
    const struct { qint32 l, t, r, b; bool ok; } edges[] = {
        {10, 20, 110, 220, true}, {lo, 0, 100, 100, false}, {0, 0, lo, 100, false}, {lo, lo, hi, hi, false},
        {-100, 0, hi, 50, false}, {0, 0, 0, 10, false}, {5, 5, 4, 10, false},
    };
    for (const auto& e : edges) {
        QRect r;
        EXPECT_EQ(CMainFrame::DecodePlacement(placement(e.l, e.t, e.r, e.b), r, max), e.ok) << e.l << " " << e.r;
        if (e.ok) { EXPECT_EQ(r, QRect(QPoint(e.l, e.t), QPoint(e.r - 1, e.b - 1))); }
    }
}

// A saved position far off the screen is moved so that the window meets the available screen area,
// and the saved size is kept.
TEST(MainFrameState, APlaceOnNoScreenComesBackOnTheScreen) {
    const QRect away(9000, 7000, 640, 480);
    // Stores the record under the Settings value "Window Position", the same one the close test
    // sees written on a confirmed exit.
    store().WriteProfileBinary("Settings", "Window Position", CMainFrame::EncodePlacement(away, false));
    Frame fr;
    fr.f.RestoreWindowState(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(fr.f.geometry())) << "shown where the user can reach it";
    EXPECT_EQ(fr.f.size(), away.size());
}

// With nothing stored, the program starts in a shown window with the
// preview open, the information pane closed and the tray icon turning. With
// "MiniRun" it starts in the tray, out of sight, until the tray brings it
// back; without a tray it starts minimised instead.
TEST(MainFrameState, AFirstStartShowsTheWindowAndAMiniRunStartsInTheTray) {
    {
        Frame fr;
        fr.f.RestoreWindowState(1);
        EXPECT_TRUE(fr.f.isVisible()) << "the first start shows the window";
        EXPECT_FALSE(fr.f.IsInfoPaneShown()) << "the information pane starts closed";
        EXPECT_TRUE(fr.f.IsPreviewShown()) << "the preview starts open";
        EXPECT_TRUE(fr.f.IsTrayAnimating()) << "the tray icon turns while the window is shown";
    }
    // MiniRun stays stored for both frames below.
    store().WriteProfileInt("SystemOption", "MiniRun", 1);
    {
        Frame fr(true);
        fr.f.RestoreWindowState(1);
        EXPECT_FALSE(fr.f.isVisible()) << "a mini run starts in the tray";
        EXPECT_FALSE(fr.f.IsTrayAnimating()) << "the tray icon rests while the window is hidden";
        EXPECT_EQ(fr.f.TrayToolTip(), QString("Tray Icon Tool Tip"));
        EXPECT_EQ(fr.f.TrayIconId(), 128);
        // Showing it again from the tray restarts the animation.
        fr.f.Commands().UpdatePass();
        EXPECT_TRUE(fr.f.Commands().Execute(ID_SHOW_MAIN_WINDOW));
        EXPECT_TRUE(fr.f.isVisible()) << "Main window... shows it";
        EXPECT_TRUE(fr.f.IsTrayAnimating());
    }
    {
        Frame fr(false);
        fr.f.RestoreWindowState(1);
        EXPECT_TRUE(fr.f.isMinimized()) << "without a tray it starts minimised";
    }
}

// Hidden in the tray, the menu starts with "Main window...", followed by a separator, and that
// item is the default. With the window shown, the item is gone, and Exit, the last item, is the
// default.
TEST(MainFrameTray, MenuFirstAndDefaultItems) {
    Frame fr(true);
    fr.f.HideToTray();
    ASSERT_FALSE(fr.f.isVisible());
    // The test owns the menu BuildTrayMenu returns, and unique_ptr deletes it.
    std::unique_ptr<QMenu> hidden(fr.f.BuildTrayMenu());
    QList<QAction*> items = hidden->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QString("&Main window..."));
    EXPECT_EQ(items[0]->data().toInt(), ID_SHOW_MAIN_WINDOW);
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(hidden->defaultAction(), items[0]);

    fr.f.OnShowMainWindow();
    ASSERT_TRUE(fr.f.isVisible());
    std::unique_ptr<QMenu> shown(fr.f.BuildTrayMenu());
    items = shown->actions();
    EXPECT_EQ(items[0]->text(), QString("&Monitor Clipboard..."));
    for (QAction* a : items) EXPECT_NE(a->data().toInt(), ID_SHOW_MAIN_WINDOW);
    ASSERT_TRUE(shown->defaultAction());
    EXPECT_EQ(shown->defaultAction()->text(), QString("E&xit"));
    EXPECT_EQ(items.last(), shown->defaultAction());
    QStringList texts;
    for (QAction* a : items)
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Monitor Clipboard...", "&Add from Browser", "&Check All", "&Stop Check",
                                  "File Propert&y...", "O&ptions...", "&About Tavlex...", "E&xit"}));
    // A look at the menu with its band.
    shown->popup(QPoint(100, 100));
    // Gives the popup time to be shown and painted before it is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(shown->grab().save(screenDir() + "/tray-menu.png"));
    shown->close();
}

// With the frame hidden in the tray, a top-level notice opens and closes. The event loop must keep
// running until the 400 ms timer exits it with 7, so exec returning 7 shows that closing the
// notice did not end the program.
TEST(MainFrameTray, ClosingAnotherWindowWhileInTheTrayKeepsTheProgramRunning) {
    Frame fr(true);
    fr.f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
    fr.f.HideToTray();
    ASSERT_FALSE(fr.f.isVisible());
    // A notice without a parent window (as a check notification is) comes and goes.
    QTimer::singleShot(20, [] {
        auto* notice = new QWidget;
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
        // The notice deletes itself on close through WA_DeleteOnClose.
        QTimer::singleShot(50, notice, &QWidget::close);
    });
    QTimer::singleShot(400, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7) << "the program ended when the notice closed";
}

// The minimise system command hides the window when there is a tray and minimises it otherwise.
// Either way the tray icon stops turning and the frame counts its main window as hidden.
TEST(MainFrameTray, MinimiseHidesToTheTrayOrMinimises) {
    for (bool tray : {true, false}) {
        Frame fr(tray);
        fr.f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr.f));
        fr.f.OnSysCommand(uikit::CKVNeoFrmWnd::SC_MINIMIZE);
        EXPECT_EQ(fr.f.isVisible(), !tray) << tray;
        EXPECT_EQ(fr.f.isMinimized(), !tray) << tray;
        EXPECT_FALSE(fr.f.IsTrayAnimating());
        EXPECT_TRUE(fr.f.IsMainHidden());
    }
}

// Every folder listed gives the caption a new text: it is drawn again in
// the whole width of its place, and lays out nothing else of the window.
TEST(MainFrameLayout, ACaptionTextFillsItsPlaceAndLaysOutNothing) {
    Frame fr;
    CMainFrame& f = fr.f;
    f.resize(900, 600);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(30);
    auto* label = f.findChild<QLabel*>(QStringLiteral("captionText"));
    ASSERT_TRUE(label);
    QWidget* row = f.OuterSplitter()->widget(0);
    // The label must end 4 pixels before the row's right edge, fill the row's height and start
    // right of the row's left edge. For example, a row 880 wide needs the label's right edge at
    // column 875.
    const auto spansToTheRowsEnd = [&] {
        const QRect inRow(label->mapTo(row, QPoint(0, 0)), label->size());
        return inRow.right() == row->width() - 1 - 4 && inRow.height() == row->height() && inRow.left() > 0;
    };
    EXPECT_TRUE(spansToTheRowsEnd());

    // Counts layout requests on the inner window and on the caption row while the texts change;
    // none may come.
    tavlex_test::EventCounter layouts{QEvent::LayoutRequest};
    layouts.Watch(f.InnerWindow());
    layouts.Watch(row);
    // A text of over 300 characters checks that the label does not grow to fit its text.
    const QString longText = QStringLiteral("Untitled file\\") + QString(300, QLatin1Char('x'));
    for (const QString& text : {QStringLiteral("Marks\\News\\             Total 2 URLs"), longText, QStringLiteral("M")}) {
        f.SetCaptionText(text);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.CaptionText(), text);
        EXPECT_TRUE(spansToTheRowsEnd()) << "a long text neither widens nor moves it";
    }
    EXPECT_EQ(layouts.Count(QEvent::LayoutRequest), 0);
    layouts.Unwatch();

    // Its place follows the window and the restore button.
    f.resize(700, 600);
    f.ShowInfoPane(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spansToTheRowsEnd());
    f.ShowInfoPane(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spansToTheRowsEnd());
}

// The window's menus, folder tabs, caption and tool bar buttons, in their
// order, each button with a picture of its own.
TEST(MainFrameLayout, MenusTabsAndToolBarComeInTheirOrderWithAPictureEach) {
    Frame fr;
    CMainFrame& f = fr.f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QStringList menus;
    for (QAction* a : f.InnerWindow()->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Bookmarks", "&View", "&Tool", "&Help"}));
    EXPECT_EQ(f.WorkspaceTabs()->count(), 2);
    EXPECT_EQ(f.WorkspaceTabs()->tabText(0), QString("URL folder"));
    EXPECT_EQ(f.WorkspaceTabs()->tabText(1), QString("Search"));
    EXPECT_EQ(f.WorkspaceBar()->windowTitle(), QString("URL folder"));
    EXPECT_EQ(f.CaptionText(), QString("Just enjoy Tavlex!"));
    EXPECT_EQ(f.OuterSplitter()->widget(0)->height(), 22);
    EXPECT_EQ(f.PreviewSplitter()->widget(0)->height(), 23);

    QList<int> buttons;
    for (QAction* a : f.MainToolBar()->actions())
        buttons << (a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(buttons, (QList<int>{ID_FILE_NEW, ID_FILE_OPEN, 0, ID_FILE_PRINT, 0, ID_NEW_FOLDER, ID_NEW_BOOKMARK,
                                   ID_EDIT_PROPERTY, ID_EDIT_DELETE, 0, ID_EDIT_FIND, 0, ID_VIEW_CYCLE, 0,
                                   ID_FILE_PROPERTY, ID_OPTIONS, 0, ID_HELP_FINDER, ID_APP_ABOUT, 0, ID_APP_EXIT}));
    // Every button shows a picture of the program's icon theme, each its own.
    EXPECT_EQ(QIcon::themeName(), QString("tavlex"));
    QStringList iconNames;
    for (QAction* a : f.MainToolBar()->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_FALSE(a->icon().name().isEmpty()) << a->data().toInt();
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->data().toInt();
        iconNames << a->icon().name();
    }
    // A set as large as the list means no two buttons share an icon name.
    EXPECT_EQ(QSet<QString>(iconNames.begin(), iconNames.end()).size(), iconNames.size()) << iconNames.join(' ').toStdString();
    // Commands that are not on the tool bar get icons as well.
    for (int id : {ID_FILE_SAVE_AS, ID_FILE_PRINT_PREVIEW, ID_VIEW_REFRESH})
        EXPECT_FALSE(f.Commands().Action(id)->icon().name().isEmpty()) << id;
    QDir().mkpath(tavlex_test::BuildDir() + "/screens");
    f.grab().save(tavlex_test::BuildDir() + "/screens/main_frame.png");
}

// The View menu's commands show and hide their panes and carry their check
// marks; Always on Top and the browser choice do what they say and stay.
TEST(MainFrameLayout, ViewCommandsShowAndHideTheirPanesAndCarryTheirMarks) {
    Frame fr;
    CMainFrame& f = fr.f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto& t = f.Commands();
    t.UpdatePass();
    EXPECT_TRUE(t.Action(ID_VIEW_FOLDER_BAR)->isChecked()) << "the folder bar is shown and its command checked";
    // The folder bar command toggles: run once while the bar is shown, it hides it.
    EXPECT_TRUE(t.Execute(ID_VIEW_FOLDER_BAR));
    EXPECT_FALSE(f.IsFolderBarVisible()) << "the folder bar command hides it";
    EXPECT_TRUE(t.Execute(ID_EDIT_FIND)) << "Find shows the bar on its Search tab";
    EXPECT_TRUE(f.IsFolderBarVisible());
    EXPECT_EQ(f.WorkspaceTabs()->currentIndex(), 1);
    EXPECT_TRUE(t.Execute(ID_VIEW_PREVIEW));
    EXPECT_FALSE(f.IsPreviewShown()) << "the preview command closes the preview";
    EXPECT_FALSE(f.ListSplitter()->widget(1)->isVisible());
    EXPECT_TRUE(t.Execute(ID_VIEW_INFO_PANE));
    EXPECT_TRUE(f.IsInfoPaneShown()) << "the information command opens its pane";
    EXPECT_TRUE(f.InfoSplitter()->widget(0)->isVisible());
    EXPECT_TRUE(t.Execute(ID_VIEW_TOP_MOST));
    EXPECT_TRUE(f.IsTopMost()) << "Always on Top keeps the window above others";
    t.UpdatePass();
    EXPECT_TRUE(t.Action(ID_VIEW_TOP_MOST)->isChecked());
    EXPECT_FALSE(t.Action(ID_SHOW_MAIN_WINDOW)->isEnabled()) << "the window is shown";
    EXPECT_TRUE(t.Execute(ID_BROWSER_NETSCAPE));
    // The browser command stores its choice in BrowseProg at once, here as 2.
    EXPECT_EQ(store().GetProfileInt("SystemOption", "BrowseProg", 0), 2) << "the browser chosen is kept";
    t.UpdatePass();
    EXPECT_TRUE(t.Action(ID_BROWSER_NETSCAPE)->isChecked()) << "the chosen browser is checked";
    EXPECT_FALSE(t.Action(ID_BROWSER_DEFAULT)->isChecked()) << "and no other";
    // The global accessors find this frame and its folder tree, the first workspace tab.
    EXPECT_EQ(shell::GetMainFrame(), &f);
    EXPECT_EQ(shell::GetFolderTreeView(), f.WorkspaceTabs()->widget(0));
}

// Colours stored under TXViewStyle apply to the tree and the list when the frame is built, and
// again to panes put in later with SetPane.
TEST(MainFrameLayout, ViewStylesColourTheTreeAndList) {
    store().WriteProfileInt("TXViewStyle", "clrTWBack", 0x0000FF);   // red in COLORREF order
    store().WriteProfileInt("TXViewStyle", "clrUWText", 0xFF0000);   // blue
    store().WriteProfileInt("TXViewStyle", "TWMouseTrack", 1);
    Frame fr;
    EXPECT_EQ(shell::GetFolderTreeView()->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(shell::GetTavlexView()->palette().color(QPalette::Text), QColor(0, 0, 255));
    // The panes that later take the places get the same style.
    auto* tree = new QTreeWidget;
    auto* list = new QTreeWidget;
    fr.f.SetPane(CMainFrame::SlotFolderTree, tree);
    fr.f.SetPane(CMainFrame::SlotList, list);
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_TRUE(tree->hasMouseTracking());
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0, 0, 255));
}

// The window as the user sees it: every part in its place, inside the
// window, painted (not a blank of one colour), and the status texts shown.
TEST(MainFrameLayout, GrabTheWholeWindow) {
    Frame fr;
    CMainFrame& f = fr.f;
    f.resize(1000, 700);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.SetStatusMode(1, true);
    f.SetStatusTexts("3 folders, 12 bookmarks", "sample.tx");
    QTest::qWait(150);
    EXPECT_TRUE(f.InfoSplitter()->isVisible());
    QImage img = f.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(screenDir() + "/main-frame.png"));
    // The grab can carry a device pixel ratio above 1. Resetting the ratio and scaling the picture
    // to the frame's size lets widget positions index it directly.
    img.setDevicePixelRatio(1);
    img = img.scaled(f.size());
    // How many colours a grid of points over the part shows in the picture.
    auto colours = [&img, &f](QWidget* w) {
        const QRect r(w->mapTo(&f, QPoint(0, 0)), w->size());
        QSet<QRgb> seen;
        // Samples every second pixel in each direction of the part's rectangle.
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) seen.insert(img.pixel(x, y));
        return seen.size();
    };
    const struct {
        const char* part;
        QWidget* widget;
        bool drawn;   // shows something of its own without a file open
    } parts[] = {
        {"menu bar", f.InnerWindow()->menuBar(), true},
        {"tool bar", f.MainToolBar(), true},
        {"folder tabs", f.WorkspaceTabs()->tabBar(), true},
        {"caption", f.OuterSplitter()->widget(0), true},
        {"status bar", f.StatusBar(), true},
        {"folder tree", f.Pane(CMainFrame::SlotFolderTree), false},
        {"bookmark list", f.Pane(CMainFrame::SlotList), false},
        {"preview", f.Pane(CMainFrame::SlotPreview), false},
    };
    const QRect window = f.rect();
    auto placed = [&f](QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    for (const auto& p : parts) {
        ASSERT_NE(p.widget, nullptr) << p.part;
        EXPECT_TRUE(p.widget->isVisible()) << p.part;
        EXPECT_FALSE(placed(p.widget).isEmpty()) << p.part;
        EXPECT_TRUE(window.contains(placed(p.widget))) << p.part << " lies outside the window";
        // A part painted in no more than two colours counts as blank.
        if (p.drawn) { EXPECT_GT(colours(p.widget), 2) << p.part << " shows nothing"; }
    }
    // The tree on the left, the list above the preview on the right, none over another.
    const QRect tree = placed(f.Pane(CMainFrame::SlotFolderTree)), list = placed(f.Pane(CMainFrame::SlotList)),
                preview = placed(f.Pane(CMainFrame::SlotPreview));
    EXPECT_LE(tree.right(), list.left());
    EXPECT_LE(list.bottom(), preview.top());
    EXPECT_FALSE(tree.intersects(preview));
    EXPECT_LE(placed(f.MainToolBar()).bottom(), std::min(tree.top(), list.top()));
    EXPECT_GE(placed(f.StatusBar()).top(), std::max(tree.bottom(), preview.bottom()));
    EXPECT_EQ(paneText(f, P::PaneMessage), QString("3 folders, 12 bookmarks"));
    EXPECT_EQ(paneText(f, P::PaneText), QString("sample.tx"));
}

// The command conditions follow the focus. Focus on the tree sets focusOnTree, and focus on the
// list sets focusOnList and makes the list active. Focus on the preview clears all three, and Next
// and Previous Pane move the focus between tree and list.
TEST(MainFrameLayout, FocusRuleFollowsTreeAndList) {
    Frame fr;
    CMainFrame& f = fr.f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto& c = f.Commands().Conditions();
    QWidget* tree = f.Pane(CMainFrame::SlotFolderTree);
    QWidget* list = f.Pane(CMainFrame::SlotList);
    QWidget* preview = f.Pane(CMainFrame::SlotPreview);
    EXPECT_TRUE(c.listActive()) << "the bookmark list is the active view at first";
    // The active view (Print's rule) is the pane that last held the focus.
    struct Row { QWidget* focus; bool onTree; bool onList; bool listActive; };
    const Row rows[] = {{tree, true, false, false}, {list, false, true, true}, {preview, false, false, false}};
    for (const Row& r : rows) {
        // Strong focus lets setFocus give each pane the focus whatever its own focus policy was.
        r.focus->setFocusPolicy(Qt::StrongFocus);
        r.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.focus->hasFocus(); }));
        EXPECT_EQ(c.focusOnTree(), r.onTree) << r.focus->objectName().toStdString();
        EXPECT_EQ(c.focusOnList(), r.onList) << r.focus->objectName().toStdString();
        EXPECT_EQ(c.listActive(), r.listActive) << r.focus->objectName().toStdString();
    }
    // Next pane (F6) walks tree, list, preview.
    tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }));
    f.Commands().UpdatePass();
    EXPECT_TRUE(f.Commands().Execute(ID_NEXT_PANE));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(f.Commands().Execute(ID_PREV_PANE));
    EXPECT_TRUE(tree->hasFocus());
}

// The animation starts with the frame and steps through icons 131, 140, 141 and 142, then back to
// 131, with one tip each. Each step is waited for for up to 3 seconds. Stopping returns the frame
// to icon 128 and the resting tip.
TEST(MainFrameTray, AnimationCyclesIconsAndTipsAndStopsToTheRestingIcon) {
    Frame fr(true);
    ASSERT_TRUE(fr.f.IsTrayAnimating());
    const std::pair<int, QString> steps[] = {
        {131, "GUI Powered by Xtreme Toolit! - 1"}, {140, "GUI Powered by Xtreme Toolit! - 2"},
        {141, "GUI Powered by Xtreme Toolit! - 3"}, {142, "GUI Powered by Xtreme Toolit! - 4"},
        {131, "GUI Powered by Xtreme Toolit! - 1"}};
    for (const auto& [icon, tip] : steps) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return fr.f.TrayToolTip() == tip; }, 3000)) << tip.toStdString();
        EXPECT_EQ(fr.f.TrayIconId(), icon);
    }
    fr.f.StopTrayAnimation();
    EXPECT_EQ(fr.f.TrayIconId(), 128);
    EXPECT_EQ(fr.f.TrayToolTip(), QString("Tray Icon Tool Tip"));
}

namespace {
// The main frame with its opening effects counted instead of drawn.
class CountingMainFrame : public CMainFrame {
public:
    int effects = 0;

protected:
    void PlayShowEffect(bool) override { ++effects; }
};
} // namespace

// The first show plays the effect once. Turning Always on Top on and off, and then a close
// answered Yes, must leave the count at one.
TEST(MainFrameEffects, KeepOnDesktopAndAConfirmedExitPlayNoOpeningEffect) {
    tavlex_test::FakeMessageSeam seam;
    CountingMainFrame f;
    f.FrameHooks().trayAvailable = [] { return false; };
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_EQ(f.effects, 1);
    EXPECT_TRUE(f.Commands().Execute(ID_VIEW_TOP_MOST));   // "&Keep Window on desktop" on
    EXPECT_TRUE(f.IsTopMost());
    EXPECT_TRUE(f.Commands().Execute(ID_VIEW_TOP_MOST));   // and off
    EXPECT_FALSE(f.IsTopMost());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.effects, 1);
    seam.QueueAnswer(platform::IDYES);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.effects, 1) << "the closing zoom only";
}
