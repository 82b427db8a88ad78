/*
 * Tests the services that join the main frame, the folder tree and the bookmark list: the handlers
 * and menu checks that CFrameServices::Install gives the list, how caption and status reach the
 * frame, and how context menus are built from the command table. Most tests build a file with
 * BookmarkFileBuilder, start the program, open the file through File > Open with FakeMessageSeam
 * answering the dialogs, and end by answering Yes at exit before ExitInstance. Others drive the
 * tree and list directly: painting a folder in one pass, Expand, Collapse and history, the bold
 * header setting, and commands that depend on the pane in use. The last test swaps the frame's
 * event pump for a counting hook to show how long work runs with and without its progress dialog.
 */
#include "shell/CFrameServices.h"

#include "impexp/CImpExpProgressDlg.h"

#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "platform/MessageSeam.h"
#include "shell/CTavlexApp.h"
#include "uikit/CommandDispatcher.h"
#include "PaperFile.h"
#include "support/EventCounter.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "platform/SettingsStore.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/CMainStatusBar.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using shell::CFrameServices;
using shell::CMainFrame;

TEST(FrameServices, TheListJoinsTheFrameWithItsCommandsAndMenu) {
    CMainFrame frame;
    // The tray hook reports no tray, so the frame is built without one.
    frame.FrameHooks().trayAvailable = [] { return false; };
    CTavlexView* list = CFrameServices::Install(&frame);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.Pane(CMainFrame::SlotList), list);
    // The free FrameServices() accessor returns the same object Install registered.
    EXPECT_EQ(&FrameServices(), CFrameServices::Instance());

    shell::CommandTable& t = frame.Commands();
    for (int id : {ID_VIEW_CYCLE, ID_EDIT_SELECT_ALL, ID_EDIT_INVERT_SELECTION, ID_EDIT_RENAME, ID_VIEW_CUSTOMIZE_COLUMNS,
                   ID_VIEW_REFRESH, ID_SORT_BY_NAME, ID_SORT_BY_LEVEL, ID_SORT_BY_VALID, ID_SORT_BY_URL, ID_FILE_PRINT,
                   ID_FILE_PRINT_PREVIEW})
        EXPECT_TRUE(t.HasHandler(id)) << id;
    // Cycling from the list's starting mode is expected to land on mode 0.
    EXPECT_TRUE(t.Execute(ID_VIEW_CYCLE));
    EXPECT_EQ(list->GetViewMode(), 0);
    // The View menu's mode items set the mode and mark the one in force.
    const int modeIds[] = {ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS};
    // Runs from details (3) down to large icons (0); for example mode 2 runs ID_VIEW_LIST, and
    // after the update pass only that item is checked.
    for (int mode = 3; mode >= 0; --mode) {
        EXPECT_TRUE(t.Execute(modeIds[mode])) << modeIds[mode];
        EXPECT_EQ(list->GetViewMode(), mode);
        t.UpdatePass();
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(t.Action(modeIds[other])->isChecked(), other == mode) << modeIds[other];
    }
    EXPECT_TRUE(t.Execute(ID_VIEW_ARRANGE_ICONS));
    // The loop left the list in mode 0, not details, so Customize Columns is disabled until mode 3
    // is set.
    EXPECT_FALSE(t.IsEnabled(ID_VIEW_CUSTOMIZE_COLUMNS));   // Customize Columns only in details
    list->SetViewMode(3);
    EXPECT_TRUE(t.IsEnabled(ID_VIEW_CUSTOMIZE_COLUMNS));

    // The list's caption and status reach the frame.
    list->SetCaptionText(QStringLiteral("file\\folder"));
    EXPECT_EQ(frame.CaptionText(), QStringLiteral("file\\folder"));
    frame.SetStatusMode(CMainFrame::ModeLoading, false);
    // Loading mode in the frame is reported to the services as progress.
    EXPECT_EQ(FrameServices().GetStatusMode(), IFrameServices::StatusProgress);

    // The caller owns the built menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(CFrameServices::BuildContextMenu(t, CTavlexView::IDR_URL_LIST_MENU, nullptr));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators are recorded as "-", so the 17 entries include them; index 3 is the separator
    // after Rename.
    ASSERT_EQ(texts.size(), 17);
    EXPECT_EQ(texts[2], QStringLiteral("Re&name"));
    EXPECT_EQ(texts[3], QStringLiteral("-"));
    // The menu uses the command table's own action object for Select All, not a separate action.
    EXPECT_EQ(menu->actions()[9], t.Action(ID_EDIT_SELECT_ALL));
    // An unknown menu id yields no menu.
    EXPECT_EQ(CFrameServices::BuildContextMenu(t, 999, nullptr), nullptr);
}

namespace {

// The program started, and the file opened through File > Open.
bool OpenInRunningProgram(CTavlexApp& app, tavlex_test::FakeMessageSeam& seam, const QString& file) {
    // The queued path answers the open dialog; callers check the tree and list themselves
    // afterwards.
    if (!app.InitInstance({})) return false;
    seam.QueueFiles({file});
    app.OnCommand(ID_FILE_OPEN);
    return true;
}

} // namespace

// A folder chosen is drawn with one pass of the window: its list is laid
// out before the window next draws, not drawn first and laid out after.
TEST(FrameServices, AFolderChosenIsDrawnInOnePass) {
    const QString file = tavlex_test::MakeTempSubdir("onepass") + "/marks.tx";
    long news = 0, papers = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        news = b.AddFolder(0, "News");
        papers = b.AddFolder(0, "Papers");
        b.AddBookmark(news, "Daily paper", "http://paper.example/");
        b.AddBookmark(papers, "Weekly", "http://weekly.example/");
        b.AddBookmark(papers, "Monthly", "http://monthly.example/");
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(OpenInRunningProgram(app, seam, file));
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    ASSERT_TRUE(tree && list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.MainWnd()));
    // Selecting News first means the list has already been laid out once before painting is
    // counted.
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    // The pause lets paints still owed from the first selection run before the counter starts.
    QTest::qWait(50);

    // Counts paint events on the list header's viewport while Papers is chosen.
    tavlex_test::EventCounter header{QEvent::Paint};
    header.Watch(list->ReportView()->header()->viewport());
    tree->SelectItem(tree->FindFolderItem(papers, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    QTest::qWait(50);
    header.Unwatch();
    EXPECT_EQ(list->GetItemCount(), 2);
    // Exactly one header paint means the two rows were laid out before the window drew, not drawn
    // and then drawn again.
    EXPECT_EQ(header.Count(QEvent::Paint), 1);
}

TEST(FrameServices, ChoosingAFolderInTheRunningProgramListsItsBookmarks) {
    const QString file = tavlex_test::MakeTempSubdir("e2e") + "/marks.tx";
    long news = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        b.SetFileProperty("file_title", "Marks");
        news = b.AddFolder(0, "News");
        // The extra pairs fill the valid and level columns of each bookmark.
        b.AddBookmark(news, "Daily paper", "http://paper.example/", {{"url_isvalid", "Y"}, {"url_level", "4"}});
        b.AddBookmark(news, "Weekly", "http://weekly.example/", {{"url_isvalid", "N"}});
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(OpenInRunningProgram(app, seam, file));
    CTabClassView* tree = GetFolderTreeView();
    ASSERT_NE(tree, nullptr);
    CTavlexView* list = GetTavlexView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->window(), app.MainWnd());
    tree->SelectItem(tree->FindFolderItem(news, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    ASSERT_EQ(list->GetItemCount(), 2);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    // The caption is the file title and folder path, then the folder's total.
    EXPECT_EQ(frame->CaptionText(), "Marks\\News\\             Total 2 URLs");
    frame->Commands().Execute(ID_SORT_BY_NAME);
    // Weekly is expected first although Daily paper sorts ahead of it ascending, so after this
    // command the order is descending by name.
    EXPECT_EQ(list->GetItemText(0, 0), "Weekly");
    QDir().mkpath(tavlex_test::BuildDir() + "/screens");
    app.MainWnd()->grab().save(tavlex_test::BuildDir() + "/screens/main-with-list.png");

    // A new file: its empty node is shown, with its own caption and counts.
    const QString fresh = QFileInfo(file).absolutePath() + "/fresh.tx";
    // The queued path answers the dialog that File > New shows.
    seam.QueueFiles({fresh});
    app.OnCommand(ID_FILE_NEW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    EXPECT_TRUE(tree->IsFileSelected());
    EXPECT_EQ(list->GetItemCount(), 0);
    // A file without a title is shown as "Untitled file" with its file name.
    EXPECT_EQ(frame->CaptionText(), "Untitled file (fresh.tx)\\");
    CMainStatusBar* status = frame->StatusBar();
    // Pane 1 holds the folder and bookmark counts, pane 2 the path of the file in use.
    EXPECT_EQ(status->GetPaneText(1), "Folders: 0 ; Bookmarks: 0");
    EXPECT_EQ(status->GetPaneText(2), fresh);
    // Back to the first file's node: its counts, no folder total.
    tree->SelectItem(tree->GetFileNode(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    EXPECT_EQ(frame->CaptionText(), "Marks\\");
    // Choosing a file node shows the counts of the whole file and no per-folder total in the
    // caption.
    EXPECT_EQ(status->GetPaneText(1), "Folders: 1 ; Bookmarks: 2");
    EXPECT_EQ(status->GetPaneText(2), file);
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

TEST(FrameServices, TreeCommandsFollowTheSelectedFolder) {
    const QString file = tavlex_test::MakeTempSubdir("tree") + "/marks.tx";
    QList<long> folders;
    long parent = 0, kid = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        b.SetFileProperty("file_title", "Marks");
        parent = b.AddFolder(0, "Parent");
        kid = b.AddFolder(parent, "Kid");
        // Ten top-level folders F0 to F9, used only to fill the history.
        for (int i = 0; i < 10; ++i) folders << b.AddFolder(0, QStringLiteral("F%1").arg(i));
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(OpenInRunningProgram(app, seam, file));
    CTabClassView* tree = GetFolderTreeView();
    ASSERT_NE(tree, nullptr);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    shell::CommandTable& t = frame->Commands();

    // Expand and Collapse only for a folder that has sub-folders.
    const struct {
        const char* what;
        QTreeWidgetItem* item;
        bool enabled;
    } cases[] = {
        {"folder with a sub-folder", tree->FindFolderItem(parent, true), true},
        {"folder without sub-folders", tree->FindFolderItem(kid, true), false},
        {"file node", tree->GetFileItem(tree->FindFolderItem(parent, true)), false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.item, nullptr) << c.what;
        tree->SelectItem(c.item);
        EXPECT_EQ(t.IsEnabled(ID_EXPAND_FOLDER), c.enabled) << c.what;
        EXPECT_EQ(t.IsEnabled(ID_COLLAPSE_FOLDER), c.enabled) << c.what;
    }

    // Ten folders chosen in turn fill the history; the tenth entry back is the first one chosen.
    for (long id : folders) tree->SelectItem(tree->FindFolderItem(id, true));
    // The three selections from the cases loop came before these ten, yet the count is exactly 10,
    // so not every selection stays in the history.
    ASSERT_EQ(tree->History().GetCount(), 10);
    EXPECT_TRUE(t.IsEnabled(ID_HISTORY_FOLDER_LAST));
    // Going through the global dispatcher rather than the table moves to the oldest entry, F0.
    EXPECT_TRUE(uikit::DispatchCommand(ID_HISTORY_FOLDER_LAST));
    EXPECT_EQ(tree->GetSelectedItem(), tree->FindFolderItem(folders.first(), true));

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

TEST(FrameServices, BoldColumnsViewStyleReachesTheRealListHeader) {
    const QString file = tavlex_test::MakeTempSubdir("bold") + "/marks.tx";
    long news = 0;
    {
        tavlex_test::BookmarkFileBuilder b(file);
        b.SetFileProperty("file_title", "Marks");
        news = b.AddFolder(0, "News");
        b.AddBookmark(news, "Daily paper", "http://paper.example/");
    }
    // A new program is started for each value because the setting is written before InitInstance
    // reads it.
    for (const bool bold : {true, false}) {
        platform::SettingsStore::instance().WriteProfileInt("TXViewStyle", "UWBoldText", bold ? 1 : 0);
        tavlex_test::FakeMessageSeam seam;
        CTavlexApp app;
        ASSERT_TRUE(app.InitInstance({}));
        CTavlexView* list = GetTavlexView();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetHeader(), nullptr);
        EXPECT_EQ(list->GetHeader()->font().bold(), bold);
        // Only the header takes the bold font; the rows keep the list's normal font.
        EXPECT_FALSE(list->font().bold()) << "only the header";
        if (bold) {
            // Only the bold pass opens the file, to save a picture of the header over real rows.
            ASSERT_EQ(tavlex_test::OpenAndListFolder(app, seam, file, news), list);
            QDir().mkpath(tavlex_test::BuildDir() + "/screens");
            list->grab().save(tavlex_test::BuildDir() + "/screens/list-bold-header.png");
        }
        seam.QueueAnswer(platform::IDYES);
        app.OnCommand(ID_APP_EXIT);
        app.ExitInstance();
    }
}

TEST(FrameServices, RenameAndPrintFollowThePaneInUse) {
    long news = 0;
    // MakePaperFile fills news with the id of the folder it creates.
    const QString file = tavlex_test::MakePaperFile("panes", news);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    shell::CommandTable& t = frame->Commands();
    CTabClassView* tree = GetFolderTreeView();
    list->SetViewMode(0);
    // Mode 0 with every row selected gives the list a selection, so Print has rows to work on once
    // the list has focus.
    list->SelectAll();
    ASSERT_TRUE(list->HasSelection());
    frame->show();
    frame->activateWindow();
    // Focus is only given to a widget inside an active window, so the test waits for activation
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    // The folder tree in use: Rename renames its folder in place, and Print is the list's.
    tree->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }));
    EXPECT_TRUE(t.IsEnabled(ID_EDIT_RENAME)) << "Rename";
    EXPECT_FALSE(t.IsEnabled(ID_FILE_PRINT));
    EXPECT_FALSE(t.IsEnabled(ID_FILE_PRINT_PREVIEW));

    // The list in use: both work on its rows.
    QAbstractItemView* rows = nullptr;
    // Among the list's item views, the last visible one is taken as the row view for the current
    // mode.
    for (QAbstractItemView* v : list->findChildren<QAbstractItemView*>())
        if (v->isVisible()) rows = v;
    ASSERT_NE(rows, nullptr);
    rows->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->hasFocus(); }));
    EXPECT_TRUE(t.IsEnabled(ID_EDIT_RENAME)) << "Rename";
    EXPECT_TRUE(t.IsEnabled(ID_FILE_PRINT));
    EXPECT_TRUE(t.IsEnabled(ID_FILE_PRINT_PREVIEW));

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// Until its dialog shows, long work lets the window repaint but takes no
// input, so a second Delete or drop cannot start inside the first; once the
// dialog shows, the work goes on at once.
TEST(FrameServices, LongWorkShowsItsProgressAndStopsOnCancelWhileShortWorkShowsNothing) {
    CMainFrame frame;
    frame.FrameHooks().trayAvailable = [] { return false; };
    CFrameServices::Install(&frame);
    // Returns the active modal widget if it is the progress dialog, otherwise nullptr.
    const auto dialog = [] { return qobject_cast<CImpExpProgressDlg*>(QApplication::activeModalWidget()); };
    // Stands in for the window system (offscreen Qt queues no input of its
    // own): the user has pressed a key, which the first pump that takes
    // input would hand to the window.
    int pumps = 0, inputTaken = 0;
    // Every pump of events during the work goes through this hook; a pump without
    // ExcludeUserInputEvents is one that would take the pending key press.
    frame.FrameHooks().pumpEvents = [&](QEventLoop::ProcessEventsFlags flags) {
        ++pumps;
        if (!(flags & QEventLoop::ExcludeUserInputEvents)) ++inputTaken;
        QCoreApplication::processEvents(flags);
    };
    // A zero timer counts the turns of the event loop.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // A zero-interval timer fires once per turn of the event loop.
    ticker.start(0);

    // Many quick steps: done before any dialog would show.
    int steps = 0;
    bool sawDialog = false;
    EXPECT_TRUE(FrameServices().RunSteps([&](StepProgress&) {
        sawDialog = sawDialog || dialog();
        // Returns false on the 50th call, ending the work with steps at 50, which RunSteps reports
        // as finished.
        return ++steps < 50;
    }));
    EXPECT_EQ(steps, 50);
    EXPECT_FALSE(sawDialog);

    // Slow steps: the dialog comes up after a moment and its Cancel ends the work.
    steps = 0;
    pumps = 0;
    int firstWithDialog = -1, turnsAtLastPlainStep = 0, turnsUntilDialogStep = -1;
    // At 20 ms a step, 1000 steps would take about 20 seconds, so the dialog shows long before the
    // end.
    const bool finished = FrameServices().RunSteps([&](StepProgress& progress) {
        QThread::msleep(20);
        progress.done = steps;
        progress.total = 1000;
        if (CImpExpProgressDlg* dlg = dialog()) {
            // The first step that sees the dialog records where it appeared and how many loop
            // turns passed since the last step without it; the next step clicks Cancel.
            if (firstWithDialog < 0) {
                firstWithDialog = steps;
                turnsUntilDialogStep = turns - turnsAtLastPlainStep;
            } else {
                dlg->CancelButton()->click();
            }
        } else {
            turnsAtLastPlainStep = turns;
        }
        return ++steps < 1000;
    });
    // Cancel ends the work early, so RunSteps reports it as not finished and the dialog is gone.
    EXPECT_FALSE(finished);
    EXPECT_GT(firstWithDialog, 0) << "the first steps run without a dialog";
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(dialog(), nullptr);
    // For example, if the dialog first showed at step 12, at least 12 pumps ran, about one per
    // step before it.
    EXPECT_GE(pumps, firstWithDialog) << "the window repaints between the first steps";
    EXPECT_EQ(inputTaken, 0) << "input was taken while the work ran without its dialog";
    // The dialog's first turns run the work, not a wait of hundreds of turns.
    EXPECT_GE(turnsUntilDialogStep, 0);
    // Fewer than 50 turns between the last plain step and the first step with the dialog mean the
    // work resumed as soon as the dialog showed.
    EXPECT_LT(turnsUntilDialogStep, 50);
}
