/*
 * Drives the check progress dialog and the URL log dialog without a real application behind them.
 * The first test queues nine bookmarks with fake checks, lets six of them start, and advances the
 * scheduler's tick. It then opens the dialog on the shared progress snapshot and clicks its
 * buttons, with a command handler standing in for the program. The second test saves the log twice
 * through file answers queued on the message seam, then reads the remembered folder back from the
 * settings store.
 */
#include "CheckFileFixture.h"

#include "check/CCheckProgress.h"
#include "check/CCheckProgressDlg.h"
#include "check/CScheduleThread.h"
#include "check/CUrlLogDlg.h"
#include "platform/SettingsStore.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CScrollGraphCtrl.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString labelText(const QWidget* dlg, int id) {
    auto* l = uikit::FindCtrlAs<QLabel>(dlg, id);
    return l ? l->text() : QStringLiteral("<none>");
}

// Saves a picture of the window when TAVLEX_GRAB_DIR names a folder.
void grab(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("TAVLEX_GRAB_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name);
}

} // namespace

TEST(CheckProgressDlg, ShowsTheSnapshotAndRunsTheCheckCommands) {
    quint32 tick = 0;
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetProgress(&progress);
    // The lambda reads tick by reference, so setting tick later moves the clock the scheduler
    // reads without another call.
    scheduler.SetTickSource([&] { return tick; });
    // Checks that go on until they are stopped.
    tavlex_test::FakeChecks fakes;
    scheduler.SetCheckFunction(fakes.Function());
    const QString path = tavlex_test::MakeTempSubdir("progress") + "/Bookmarks.tx";
    tavlex_test::BookmarkFileBuilder file(path);
    ASSERT_TRUE(file.ok());
    const long folder = file.AddFolder(0, "F");
    QList<long> ids;
    for (long i = 0; i < 9; ++i)
        ids << file.AddBookmark(folder, "b", QStringLiteral("http://www.example.com/page/%1.html").arg(i));
    scheduler.Enqueue(path, ids);
    // Claims are asked for in one cycle, committed by the store, and only then do checks start, so
    // each wait comes before the next step.
    scheduler.RunCycle();
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    scheduler.RunStarts();
    ASSERT_TRUE(tavlex_test::WaitFor([&] { return fakes.Count() == 6; }));
    // The 12500 ticks since the checks started show as "12 s" in the third column once this cycle
    // refreshes the snapshot.
    tick = 12500;
    scheduler.RunCycle();

    bool suspended = false;
    QList<int> commands;
    // Every command id is recorded in click order, and ID_SUSPEND_CHECK flips the flag that the
    // dialog's suspend query reads back.
    uikit::SetCommandHandler([&](int id) {
        commands << id;
        if (id == ID_SUSPEND_CHECK) suspended = !suspended;
        return true;
    });
    CCheckProgressDlg dlg;
    dlg.SetProgress(&progress);
    dlg.SetSuspendQuery([&] { return suspended; });
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Title(), QStringLiteral("Check progress"));
    EXPECT_TRUE(dlg.IsRefreshing());
    // Six checks run and three of the nine bookmarks wait, which the IDC_CHECKING and IDC_WAITING
    // labels repeat below.
    ASSERT_EQ(dlg.ProgressList()->topLevelItemCount(), 6);
    QTreeWidgetItem* first = dlg.ProgressList()->topLevelItem(0);
    EXPECT_EQ(first->text(0), path);
    EXPECT_EQ(first->text(1), QStringLiteral("http://www.example.com/page/0.html"));
    EXPECT_EQ(first->text(2), QStringLiteral("12 s"));
    {
        // Every header reads whole, and the three columns still fit the list.
        CFlatListCtrl* list = dlg.ProgressList();
        const QFontMetrics fm = list->header()->fontMetrics();
        int total = 0;
        for (int c = 0; c < 3; ++c) {
            const QString title = list->headerItem()->text(c);
            // Each column must be at least the header text's width plus 8 pixels.
            EXPECT_GE(list->columnWidth(c), fm.horizontalAdvance(title) + 8) << title.toStdString();
            total += list->columnWidth(c);
        }
        // The sum may exceed the list's inner width by at most 2 pixels.
        EXPECT_LE(total, list->contentsRect().width() + 2);
    }
    EXPECT_EQ(labelText(&dlg, CCheckProgressDlg::IDC_CHECKING), "6");
    EXPECT_EQ(labelText(&dlg, CCheckProgressDlg::IDC_WAITING), "3");
    EXPECT_EQ(labelText(&dlg, CCheckProgressDlg::IDC_STATUS), "Normal");
    // The first pass draws completed + 2.
    EXPECT_EQ(dlg.Graph()->GetPos(), 2);
    dlg.show();
    grab(&dlg, "check_progress.png");

    // The click reaches the handler, which flips suspended, so the same button now reads
    // "&Continue" and the status reads "Suspend".
    uikit::FindCtrlAs<QPushButton>(&dlg, CCheckProgressDlg::IDC_SUSPEND)->click();
    EXPECT_EQ(uikit::FindCtrlAs<QPushButton>(&dlg, CCheckProgressDlg::IDC_SUSPEND)->text(), "&Continue");
    EXPECT_EQ(labelText(&dlg, CCheckProgressDlg::IDC_STATUS), "Suspend");
    uikit::FindCtrlAs<QPushButton>(&dlg, CCheckProgressDlg::IDC_VIEW_LOG)->click();
    uikit::FindCtrlAs<QPushButton>(&dlg, CCheckProgressDlg::IDC_CLEAR_QUEUE)->click();
    EXPECT_EQ(commands, (QList<int>{ID_SUSPEND_CHECK, ID_SHOW_CHECK_LOG, ID_CLEAR_QUEUE}));
    EXPECT_TRUE(uikit::FindCtrl(&dlg, 1)->isHidden());
    // Destroying the window stops the periodic refresh.
    dlg.DestroyWindow();
    EXPECT_FALSE(dlg.IsRefreshing());
    uikit::SetCommandHandler(nullptr);
}

TEST(UrlLogDlg, ShowsItsTextAndSavesItWhereTheLastSaveWent) {
    tavlex_test::FakeMessageSeam seam;
    const QString dir = tavlex_test::MakeTempSubdir("logsave");
    CUrlLogDlg dlg;
    // Two CRLF-separated log lines, one of them an error carrying its reason.
    dlg.m_strLogText = "http://a/,  OK!\r\nhttp://b/,  ERROR!,  object not found\r\n";
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Title(), QStringLiteral("Logs"));
    EXPECT_TRUE(dlg.LogEdit()->isReadOnly());
    EXPECT_TRUE(dlg.LogEdit()->toPlainText().contains("object not found"));
    dlg.show();
    grab(&dlg, "url_log.png");

    // The next save dialog is answered with this path instead of asking a user.
    seam.QueueFiles({dir + "/saved.txt"});
    dlg.OnSaveAs();
    QFile saved(dir + "/saved.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), dlg.m_strLogText.toUtf8());
    // A successful save stores its folder under General/LOGSaveFileDir.
    EXPECT_EQ(platform::SettingsStore::instance().GetProfileString("General", "LOGSaveFileDir", ""), dir);
    ASSERT_EQ(seam.fileRequests.size(), 1u);
    // With no folder saved yet, the first dialog is offered only the bare default name.
    EXPECT_EQ(seam.fileRequests[0].directory, QStringLiteral("URLLog.txt"));

    // The second save starts in that folder; a file that cannot be written says so.
    seam.QueueFiles({dir + "/no/such/folder/x.txt"});
    dlg.OnSaveAs();
    ASSERT_EQ(seam.fileRequests.size(), 2u);
    // The second dialog starts from the folder saved by the first save.
    EXPECT_EQ(seam.fileRequests[1].directory, dir + "/URLLog.txt");
    // The path's folder does not exist, so the write fails and exactly one message reports it.
    EXPECT_EQ(seam.texts(), QStringList{"Failed to save URL log!"});

    // Enter and Escape in the text do not close the dialog.
    dlg.LogEdit()->setFocus();
    QTest::keyClick(dlg.LogEdit(), Qt::Key_Escape);
    QTest::keyClick(dlg.LogEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
}
