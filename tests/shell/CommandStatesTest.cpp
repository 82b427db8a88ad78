// The enabled and checked states of the running program's commands follow
// what they depend on (the open file, the selections, the focus, the checks,
// the preview's tabs) by the table's one refresh: a pass asked for by the
// change and run on the next turn of the event loop, with no timer.

#include "shell/CMainFrame.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/LocalHttpServer.h"
#include "support/TestEnv.h"
#include "uikit/CAddressComboBox.h"
#include "uikit/CommandIds.h"
#include "check/CScheduleThread.h"
#include "views/CHtmlPreView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

using shell::CMainFrame;
using shell::CommandTable;

namespace {

// The program started, with no file open yet.
struct StatesWindow {
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    CMainFrame* frame = nullptr;

    StatesWindow() {
        if (!app.InitInstance({})) return;
        frame = qobject_cast<CMainFrame*>(app.MainWnd());
        app.CloseAllFiles();
        QCoreApplication::processEvents();
    }
    ~StatesWindow() {
        seam.QueueAnswer(platform::IDYES);
        app.OnCommand(ID_APP_EXIT);
        app.ExitInstance();
    }
    CommandTable& t() const { return frame->Commands(); }
    bool On(int id) const { return t().Action(id)->isEnabled(); }
    // Lets the posted pass run, as the event loop does next.
    static void NextTurn() { QCoreApplication::processEvents(); }
    void Open(const QString& path) {
        seam.QueueFiles({path});
        app.OnCommand(ID_FILE_OPEN);
    }
    static bool Settled() {
        CTabClassView* tree = GetFolderTreeView();
        return QTest::qWaitFor([tree] { return tree && !tree->IsListLoadPending(); }, 5000);
    }
    bool Focus(QWidget* w) {
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        w->setFocus();
        return QTest::qWaitFor([w] { return w->hasFocus(); });
    }
};

QString MakeMarks(const char* dir, long& news, long& empty, int bookmarks, const QString& address) {
    const QString path = tavlex_test::MakeTempSubdir(dir) + "/marks.tx";
    tavlex_test::BookmarkFileBuilder b(path);
    news = b.AddFolder(0, "News");
    empty = b.AddFolder(0, "Empty");
    for (int i = 0; i < bookmarks; ++i)
        b.AddBookmark(news, QStringLiteral("Page %1").arg(i), address.isEmpty() ? QStringLiteral("http://p%1.example/").arg(i) : address);
    return path;
}

void MakeReadOnly(const QString& path, bool readOnly) {
    QFile::Permissions p = QFile::permissions(path);
    if (readOnly) p &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    else p |= QFile::WriteOwner | QFile::WriteUser;
    QFile::setPermissions(path, p);
}

// A window on a file whose News bookmarks point at a server that holds its
// answers, News selected and a short cycle set: checks started there run
// until the answers are let go. The window goes before the server lets go.
struct HeldChecks {
    tavlex_test::LocalHttpServer server;
    long news = 0, empty = 0;
    std::optional<StatesWindow> window;
    bool ready = false;

    explicit HeldChecks(const char* dir) {
        server.setRoute("/page", tavlex_test::LocalHttpServer::Page("<html><title>t</title></html>"));
        server.holdAnswers(true);
        const QString path = MakeMarks(dir, news, empty, 2, server.url("/page"));
        window.emplace();
        if (!window->frame) return;
        window->Open(path);
        if (!StatesWindow::Settled()) return;
        CTabClassView* tree = GetFolderTreeView();
        tree->Scheduler().SetCycleTime(20);
        tree->SelectItem(tree->FindFolderItem(news, true));
        ready = StatesWindow::Settled();
    }
    ~HeldChecks() {
        window.reset();
        server.holdAnswers(false);
    }
};

} // namespace

TEST(CommandStates, FollowTheOpenFileTheSelectionAndTheFocusWithNoTimer) {
    long news = 0, empty = 0;
    const QString path = MakeMarks("states-follow", news, empty, 3, {});
    StatesWindow w;
    ASSERT_NE(w.frame, nullptr);
    w.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frame));
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_FILE_CLOSE)) << "no file is open";
    EXPECT_FALSE(w.On(ID_FILE_PROPERTY));

    // Opening a file selects its node: the file commands come to life.
    w.Open(path);
    ASSERT_TRUE(w.Settled());
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    ASSERT_TRUE(tree && list);
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_FILE_CLOSE));
    EXPECT_TRUE(w.On(ID_NEW_FOLDER));
    EXPECT_FALSE(w.On(ID_NEW_BOOKMARK)) << "a file node is no folder";

    // A folder selected: the folder commands.
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(w.Settled());
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_NEW_BOOKMARK));
    EXPECT_TRUE(w.On(ID_CHECK_FOLDER));
    EXPECT_FALSE(w.On(ID_EXPAND_FOLDER)) << "News has no sub-folders";

    // Rows selected and cleared.
    list->SetViewMode(3);
    list->ReportView()->selectionModel()->clear();
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_COPY_AS_TEXT));
    list->SetItemSelected(0, true);
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_COPY_AS_TEXT));
    EXPECT_TRUE(w.On(ID_URL_STATUS));

    // Delete follows the pane with the focus.
    ASSERT_TRUE(w.Focus(list->ReportView()));
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_EDIT_DELETE));
    list->ReportView()->selectionModel()->clear();
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_EDIT_DELETE)) << "the list has the focus and no row is selected";
    ASSERT_TRUE(w.Focus(tree));
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_EDIT_DELETE)) << "the tree has the focus and a folder is selected";

    // Another program makes the file read-only, and writable again.
    ASSERT_TRUE(w.On(ID_NEW_BOOKMARK));
    MakeReadOnly(path, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.On(ID_NEW_BOOKMARK); }, 5000));
    EXPECT_FALSE(w.On(ID_EDIT_DELETE));
    EXPECT_TRUE(w.On(ID_EXPORT_HTML));
    MakeReadOnly(path, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.On(ID_NEW_BOOKMARK); }, 5000));

    // Another folder listed: the rows and their selection go.
    list->SetItemSelected(1, true);
    w.NextTurn();
    ASSERT_TRUE(w.On(ID_COPY_AS_TEXT));
    tree->SelectItem(tree->FindFolderItem(empty, true));
    ASSERT_TRUE(w.Settled());
    w.NextTurn();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(w.On(ID_COPY_AS_TEXT));
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(w.Settled());

    // Nothing changes: no pass runs.
    QSignalSpy passes(&w.t(), &CommandTable::updated);
    QTest::qWait(450);
    EXPECT_EQ(passes.count(), 0) << "the states are refreshed by a timer";

    // Closing the file through its command.
    tree->SelectItem(tree->FindFolderItem(news, true)->parent());
    w.NextTurn();
    ASSERT_TRUE(w.t().Execute(ID_FILE_CLOSE));
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_FILE_CLOSE));
    EXPECT_FALSE(w.On(ID_NEW_FOLDER));
    EXPECT_FALSE(w.On(ID_COPY_AS_TEXT));

    // A read-only file: the writing commands grey, the exports stay.
    MakeReadOnly(path, true);
    w.Open(path);
    ASSERT_TRUE(w.Settled());
    tree = GetFolderTreeView();
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(w.Settled());
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_NEW_BOOKMARK));
    EXPECT_FALSE(w.On(ID_CHECK_FOLDER));
    EXPECT_TRUE(w.On(ID_EXPORT_HTML));
    MakeReadOnly(path, false);
}

TEST(CommandStates, ABurstOfChangesCostsOnePass) {
    long news = 0, empty = 0;
    const QString path = MakeMarks("states-burst", news, empty, 40, {});
    StatesWindow w;
    ASSERT_NE(w.frame, nullptr);
    w.Open(path);
    ASSERT_TRUE(w.Settled());
    CTabClassView* tree = GetFolderTreeView();
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(w.Settled());
    CTavlexView* list = GetTavlexView();
    list->SetViewMode(3);
    w.NextTurn();
    ASSERT_EQ(list->GetItemCount(), 40);

    QSignalSpy passes(&w.t(), &CommandTable::updated);
    for (int i = 0; i < 40; ++i) list->SetItemSelected(i, true);
    for (int i = 0; i < 40; i += 2) list->SetItemSelected(i, false);
    EXPECT_EQ(passes.count(), 0) << "the pass waits for the event loop";
    w.NextTurn();
    EXPECT_EQ(passes.count(), 1);
    EXPECT_TRUE(w.On(ID_COPY_AS_TEXT));

    // Every kind of trigger in one turn: the open file's signal, the
    // selection, the focus, a handler set; then a menu opens and runs the
    // waiting pass. One pass answers them all, and none follows it.
    passes.clear();
    emit tree->fileStateChanged();
    list->SetItemSelected(1, false);
    tree->setFocus();
    list->setFocus();
    w.t().SetHandler(ID_COPY_AS_TEXT, [] {});
    EXPECT_EQ(passes.count(), 0);
    auto* bar = w.frame->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    QMenu* menu = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_EQ(passes.count(), 1);
    w.NextTurn();
    w.NextTurn();
    EXPECT_EQ(passes.count(), 1);
}

TEST(CommandStates, AnAcceleratorPressedRightAfterAChangeFindsItsCommandReady) {
    long news = 0, empty = 0;
    const QString path = MakeMarks("states-key", news, empty, 3, {});
    StatesWindow w;
    ASSERT_NE(w.frame, nullptr);
    w.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.frame));
    w.Open(path);
    ASSERT_TRUE(w.Settled());
    CTabClassView* tree = GetFolderTreeView();
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(w.Settled());
    CTavlexView* list = GetTavlexView();
    list->SetViewMode(3);
    ASSERT_TRUE(w.Focus(list->ReportView()));
    list->ReportView()->selectionModel()->clear();
    w.NextTurn();
    ASSERT_FALSE(w.On(ID_COPY_AS_TEXT));

    // Ctrl+C in the same turn as the selection, before the pass has run.
    QSignalSpy ran(&w.t(), &CommandTable::executed);
    list->SetItemSelected(0, true);
    ASSERT_TRUE(w.t().IsUpdatePending());
    QTest::keyClick(list->ReportView(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(ran.count(), 1);
    EXPECT_EQ(ran.first().first().toInt(), ID_COPY_AS_TEXT);
}

TEST(CommandStates, TheCheckCommandsFollowTheChecksStartingSuspendedAndEnding) {
    HeldChecks run("states-check");
    ASSERT_TRUE(run.ready);
    tavlex_test::LocalHttpServer& server = run.server;
    {
        StatesWindow& w = *run.window;
        w.NextTurn();
        EXPECT_FALSE(w.On(ID_CLEAR_QUEUE));
        EXPECT_FALSE(w.On(ID_SUSPEND_CHECK));

        // The checks start and wait for the server's answers.
        ASSERT_TRUE(w.t().Execute(ID_CHECK_FOLDER));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.On(ID_CLEAR_QUEUE) && w.On(ID_SUSPEND_CHECK); }, 10000));
        EXPECT_TRUE(w.On(ID_CHECK_PROGRESS));
        EXPECT_TRUE(w.frame->GetCheckAnimation());

        // Suspended and resumed: the mark, and the animation with it.
        ASSERT_TRUE(w.t().Execute(ID_SUSPEND_CHECK));
        w.NextTurn();
        EXPECT_TRUE(w.t().Action(ID_SUSPEND_CHECK)->isChecked());
        EXPECT_FALSE(w.frame->IsCheckAnimationPlaying());
        ASSERT_TRUE(w.t().Execute(ID_SUSPEND_CHECK));
        w.NextTurn();
        EXPECT_FALSE(w.t().Action(ID_SUSPEND_CHECK)->isChecked());
        EXPECT_TRUE(w.frame->IsCheckAnimationPlaying());

        // The answers come; the checks end.
        server.holdAnswers(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.On(ID_CLEAR_QUEUE); }, 10000));
        EXPECT_FALSE(w.On(ID_SUSPEND_CHECK));
        EXPECT_FALSE(w.frame->GetCheckAnimation());
    }
}

TEST(CommandStates, TheCheckIndicatorStaysAndPlaysThroughStatusTipsAndFolderSelections) {
    HeldChecks run("states-indicator");
    ASSERT_TRUE(run.ready);
    tavlex_test::LocalHttpServer& server = run.server;
    const long news = run.news, empty = run.empty;
    {
        StatesWindow& w = *run.window;
        CTabClassView* tree = GetFolderTreeView();
        ASSERT_TRUE(w.t().Execute(ID_CHECK_FOLDER));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.frame->GetCheckAnimation(); }, 10000));
        const auto shown = [&] { return w.frame->StatusPaneIds().contains(CMainFrame::PaneAnimation); };

        // A menu prompt, then folders selected (each rebuilds the bar): the indicator stays and plays.
        const auto tipAndSelections = [&] {
            QStatusTipEvent tip("Create a new Tavlex file");
            QApplication::sendEvent(w.frame->InnerWindow(), &tip);
            w.NextTurn();
            EXPECT_TRUE(shown()) << "after a status tip";
            EXPECT_TRUE(w.frame->GetCheckAnimation());
            for (long folder : {empty, news}) {
                tree->SelectItem(tree->FindFolderItem(folder, true));
                ASSERT_TRUE(w.Settled());
                w.NextTurn();
                EXPECT_TRUE(shown()) << "after selecting folder " << folder;
            }
        };
        tipAndSelections();
        EXPECT_TRUE(w.frame->IsCheckAnimationPlaying());

        // Suspended: it stays, paused.
        ASSERT_TRUE(w.t().Execute(ID_SUSPEND_CHECK));
        w.NextTurn();
        tipAndSelections();
        EXPECT_FALSE(w.frame->IsCheckAnimationPlaying());
        ASSERT_TRUE(w.t().Execute(ID_SUSPEND_CHECK));
        w.NextTurn();
        EXPECT_TRUE(w.frame->IsCheckAnimationPlaying());

        // The checks end: it goes.
        server.holdAnswers(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.frame->GetCheckAnimation(); }, 10000));
        EXPECT_FALSE(shown());
        tree->SelectItem(tree->FindFolderItem(empty, true));
        ASSERT_TRUE(w.Settled());
        EXPECT_FALSE(shown());
    }
}

TEST(CommandStates, TheBrowseCommandsFollowThePreviewsTabsAndTypedAddress) {
    StatesWindow w;
    ASSERT_NE(w.frame, nullptr);
    CHtmlPreView* preview = GetHtmlPreView();
    ASSERT_NE(preview, nullptr);
    while (preview->GetTabCount() > 1) preview->CloseCurrentPage();
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_WEB_CLOSE_ALL));
    preview->NewTab();
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_WEB_CLOSE_ALL));
    EXPECT_TRUE(w.On(ID_WEB_PREV_PAGE));
    preview->setCurrentIndex(0);
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_WEB_PREV_PAGE));

    CAddressComboBox* address = preview->AddressBox();
    ASSERT_NE(address, nullptr);
    address->setEditText(QString());
    w.NextTurn();
    EXPECT_FALSE(w.On(ID_WEB_NAVIGATE));
    address->setEditText(QStringLiteral("http://example.com/"));
    w.NextTurn();
    EXPECT_TRUE(w.On(ID_WEB_NAVIGATE));
}
