/*
 * Tests the import/export progress dialog: when it starts its task, how it counts files beside the
 * window, how it cuts long text, how often it redraws progress, and how Cancel stops a task at
 * each stage. A task and its dialog are linked both ways before DoModal, which runs the event loop
 * until the task returns or Cancel is taken. Zero-interval timers poll the dialog's state from
 * inside that loop and click Cancel once a condition holds, so every cancel arrives while the
 * dialog is answering events. The BigTree fixture fills a database with 40,000 bookmarks so that
 * an export or import runs long enough to be interrupted.
 */
#include "ImpExpFixture.h"

#include "impexp/CExportNetscape.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportNetscape.h"
#include "platform/MessageSeam.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/ControlIds.h"
#include "platform/TimeBudgets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

// A task that only counts its runs and reports success, so a test can tell whether and how often
// the dialog started it, with no file or database work.
struct RecordingTask : CImpExpTask {
    bool Run() override {
        ++runs;
        return true;
    }
    int runs = 0;
};

// 40 folders of 1,000 bookmarks below "Big", and an empty "Target".
struct BigTree : ImpExpFixture {
    // Each of the 40 folders gets 1,000 rows from one recursive SQL statement. Ids are 1000000 + f
    // * 1000 + i for i from 1 to 1000, so folder 0 takes 1000001..1001000 and folder 39 takes
    // 1039001..1040000, and no two folders share an id.
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            big = b.AddFolder(0, "Big");
            target = b.AddFolder(0, "Target");
            for (int f = 0; f < 40; ++f) {
                const long id = b.AddFolder(big, QString("F%1").arg(f));
                // The %2 argument is the id of the folder just added, stored as each row's
                // url_type_id, so every batch of rows lands under its own F folder.
                ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                                           "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                           "select %1 + i, 'name ' || i, 'http://e.example/' || i, %2, 'A' from n")
                                       .arg(1000000 + f * 1000)
                                       .arg(id)));
            }
        });
    }
    // The "Big" folder exported to big.htm.
    QString ExportBig() {
        // The import tests read this file back, so an import should meet the same 40 folders and
        // 40,000 bookmarks. EXPECT_TRUE records a failed export without stopping the test.
        const QString file = dir + "/big.htm";
        CExportNetscape out;
        out.SetPath(file);
        out.SetTarget(Item(big), big);
        EXPECT_TRUE(out.Run());
        return file;
    }
    // Runs the task in its dialog; Cancel is clicked once cancelWhen holds.
    void RunInDialog(CImpExpTask& task, CImpExpProgressDlg& dlg, std::function<bool()> cancelWhen = {}) {
        // Both links are set before DoModal: the task reports through the dialog, and the dialog
        // starts and cancels the task.
        task.SetProgressDlg(&dlg);
        dlg.SetTask(&task);
        // The timer and the lambda's by-reference captures live on this frame, and DoModal blocks
        // until the dialog closes, so they stay valid for as long as the loop can fire them.
        QTimer poll;
        if (cancelWhen) {
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // The button is clicked only while it is enabled, so a Cancel the dialog has
                // turned off is never pressed.
                if (cancelWhen() && dlg.CancelButton()->isEnabled()) dlg.CancelButton()->click();
            });
            // An interval of 0 fires on every pass of the event loop, so the condition is checked
            // as often as the dialog lets events through.
            poll.start(0);
        }
        dlg.DoModal();
    }
    long big = 0, target = 0;
};

} // namespace

TEST(ImpExpProgressDlg, CancelBeforeTheStartNeverRunsTheTask) {
    RecordingTask task;
    CImpExpProgressDlg dlg;
    dlg.SetTask(&task);
    // The click is queued on the dialog's own loop ahead of the start delay, so Run is never
    // reached: DoModal returns IDCANCEL and the task is marked aborted.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.CancelButton()->click(); });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(task.runs, 0);
    EXPECT_TRUE(task.IsAborted());
}

TEST(ImpExpProgressDlg, StartsTheTaskAfterItsDelayAndClosesWhenItReturns) {
    RecordingTask task;
    CImpExpProgressDlg dlg;
    dlg.SetTask(&task);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);   // always Cancel
    // The 20 ms of slack allows for timer rounding while still showing that the task did not start
    // before the dialog's delay.
    EXPECT_GE(clock.elapsed(), TimeBudget::kDialogDelayMs - 20);
    EXPECT_EQ(task.runs, 1);
    EXPECT_EQ(dlg.Title(), "Please wait...");
}

// The count of the files to import walks beside the window: the dialog
// answers meanwhile, Cancel included, which stops the walk before the task.
TEST(ImpExpProgressDlg, TheFilesAreCountedBesideTheWindowAndCancelStopsTheCount) {
    const QString root = tavlex_test::MakeTempSubdir("countfirst");
    // Every folder gets 100 .url files and one notes.txt one level down. A count that walks
    // subfolders and honours the *.url filter gives 40 * 100 = 4000; counting every file would
    // give 4040.
    for (int f = 0; f < 40; ++f) {
        const QString folder = root + QString("/f%1/g").arg(f);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < 100; ++i) {
            QFile file(folder + QString("/%1.url").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile other(folder + "/notes.txt");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    {
        RecordingTask task;
        task.SetPath(root);
        CImpExpProgressDlg dlg;
        dlg.SetTask(&task);
        // With a start delay of 0 the count begins at once instead of after the usual wait.
        dlg.SetStartDelay(0);
        dlg.SetCountFirst(true, "*.url");
        dlg.DoModal();
        EXPECT_EQ(task.runs, 1);
        EXPECT_EQ(dlg.GetTotal(), 4000ul);
    }
    RecordingTask task;
    task.SetPath(root);
    CImpExpProgressDlg dlg;
    dlg.SetTask(&task);
    dlg.SetStartDelay(0);
    dlg.SetCountFirst(true, "*.url");
    bool clickedWhileCounting = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The test waits until the count is under way, so a click proves the window took events
        // during the walk and not before it.
        if (!dlg.IsCounting() || !dlg.CancelButton()->isEnabled()) return;
        clickedWhileCounting = true;
        dlg.CancelButton()->click();
    });
    poll.start(0);
    dlg.DoModal();
    ASSERT_TRUE(clickedWhileCounting) << "the window took no events while it counted";
    EXPECT_EQ(task.runs, 0);
    EXPECT_TRUE(task.IsAborted());
}

TEST(ImpExpProgressDlg, AHugeTextIsCutToWhatCanBeShownKeepingBothEnds) {
    // The character takes two UTF-16 units, which lets the last case check that a cut never keeps
    // half of a surrogate pair.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9A");   // one character, two UTF-16 units
    const struct {
        QString text;
        int keep;
        QString expected;
    } cases[] = {
        {"short", 10, "short"},
        {"abcdefghijklmnopqrstuvwxyz", 3, QString("abc") + QChar(0x2026) + "xyz"},
        {"abcdefg", 3, "abcdefg"},   // an ellipsis would save nothing
        {"a" + emoji + "bcdefgh" + emoji + "z", 2, "a" + QString(QChar(0x2026)) + "z"},   // no half character
    };
    // Traces: keeping 3 units of the 26-letter text gives "abc", an ellipsis and "xyz". For
    // "abcdefg", 3 + 1 + 3 = 7 is its full length, so it stays whole. With keep 2, the front would
    // be "a" plus a high surrogate and the back a low surrogate plus "z"; each half unit is
    // dropped, leaving "a…z".
    for (const auto& c : cases)
        EXPECT_EQ(CImpExpProgressDlg::CutText(c.text, c.keep), c.expected) << c.text.toStdString();

    CImpExpProgressDlg dlg;
    // About 20 million characters between "head" and "tail": the label must still show both ends
    // in under 1,000 characters, and the tooltip must stay within kMaxTipChars plus one and keep
    // the tail.
    const QString huge = "head" + QString(20 * 1024 * 1024, 'x') + "tail";
    dlg.SetProgressText("path", "folder", huge);
    auto* item = uikit::FindCtrlAs<QLabel>(&dlg, CImpExpProgressDlg::IDC_ITEM);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->text().startsWith("head")) << item->text().left(20).toStdString();
    EXPECT_TRUE(item->text().endsWith("tail"));
    EXPECT_LT(item->text().size(), 1000);
    EXPECT_LE(item->toolTip().size(), CImpExpProgressDlg::kMaxTipChars + 1);
    EXPECT_TRUE(item->toolTip().endsWith("tail"));
}

TEST_F(BigTree, CancelDuringAnExportStopsItAndStillClosesTheFile) {
    const QString file = dir + "/cancelled.htm";
    CExportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(big), big);
    CImpExpProgressDlg dlg;
    // The condition holds once at least one item is counted, so the cancel comes after some
    // bookmarks are written but, with 40,000 to go, before the end.
    RunInDialog(task, dlg, [&] { return task.GetItemCount() > 0; });
    const QByteArray all = ReadAll(file);
    EXPECT_LT(all.count("<DT><A "), 40000);
    EXPECT_GT(all.count("<DT><A "), 0);
    // Equal counts of opening and closing list tags, and the two closing lines at the very end,
    // show that the folders still open are closed after Cancel and the file is finished.
    EXPECT_EQ(all.count("<DL><p>"), all.count("</DL><p>"));
    EXPECT_TRUE(all.endsWith("\t</DL><p>\r\n</DL><p>\r\n"));
    EXPECT_TRUE(task.GetError().isEmpty());   // Cancel is not an error
}

TEST_F(BigTree, AnImportShowsItsProgressAtMostAboutThirtyTimesASecond) {
    const QString file = ExportBig();
    CImportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(target), target);
    CImpExpProgressDlg dlg;
    QElapsedTimer clock;
    clock.start();
    RunInDialog(task, dlg);
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(task.BookmarksAdded(), 40000);
    // 41 folders are added: "Big" itself plus its 40 subfolders.
    EXPECT_EQ(task.FoldersAdded(), 41);
    // The bound allows one text update per kProgressEveryMs of run time plus 3. For example, with
    // a 33 ms step a 1,000 ms import may update at most 1000 / 33 + 3 = 30 + 3 = 33 times.
    EXPECT_LE(dlg.TextUpdates(), ms / TimeBudget::kProgressEveryMs + 3) << ms << " ms";
    EXPECT_EQ(dlg.ProgressBar()->GetPos(), 100);
}

TEST_F(BigTree, CancelDuringAnImportKeepsWhatWasWrittenAndClosesItsFolders) {
    const QString file = ExportBig();
    CImportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(target), target);
    CImpExpProgressDlg dlg;
    // Past the first folders, so some bookmarks are in.
    RunInDialog(task, dlg, [&] { return task.GetItemCount() > 100; });
    // The fixture's 40,000 rows are subtracted, leaving only the rows this import wrote before it
    // stopped.
    const long written = Count("select count(*) from tx_url") - 40000;
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 40000);
    // The rows are committed: a second connection sees them.
    CQDDBConnect other;
    // A separate connection can count only rows that were committed, so an equal count shows the
    // cancelled import left no open transaction.
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    CQDDBRecordset rs(&other);
    long seen = 0;
    ASSERT_TRUE(rs.Open("select count(*) as n from tx_url"));
    rs.GetFieldLong("n", seen);
    EXPECT_EQ(seen - 40000, written);
}
