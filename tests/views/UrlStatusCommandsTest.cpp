/*
 * Drives the view's URL commands (SetUrlStatus, DeleteInvalidUrls, MarkDuplicateUrls, ShowUrlLog)
 * against a bookmark file built fresh for each test. StatusFixture builds a temporary file with
 * one folder of three bookmarks, hands its connection to the fake frame and loads that folder into
 * the view, and tests pick rows through rowOf and select. Modal dialogs are answered by
 * answerDialog, which queues a zero-delay timer, so it must be called before the command that
 * opens the dialog. Confirmations are answered and recorded by the fake message seam, and every
 * result is checked by reading cells straight from the file.
 */
#include "FakeFrameServices.h"

#include "check/CUrlLogDlg.h"
#include "check/CUrlStatusDlg.h"
#include "db/CQDDBRecordset.h"
#include "platform/MessageSeam.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "support/StatementHook.h"
#include "support/WriteLockHolder.h"
#include "uikit/ControlIds.h"
#include "views/CTavlexView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;

namespace {

// Reads one column of one URL row as text; the tests compare against "<null>" for a NULL value and
// "<no row>" for a deleted row.
QString cell(CQDDBConnect& conn, long id, const QString& column) { return tavlex_test::UrlCell(conn, id, column); }

// Answers the next modal dialog of type T: work on it, then the button.
template <class T>
void answerDialog(std::function<void(T*)> work, int button, bool* seen) {
    // The timer fires only once control reaches an event loop, which here is the modal loop of the
    // dialog the command opens; if no modal widget of type T is active then, nothing happens and
    // *seen stays false, which the tests catch with ASSERT_TRUE(seen).
    QTimer::singleShot(0, [work, button, seen] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) return;
        *seen = true;
        work(dlg);
        // The button is clicked after work returns, so it acts on the control states work has set.
        uikit::FindCtrlAs<QPushButton>(dlg, button)->click();
    });
}

// Row a starts valid and updated and carries a stored error text, while b and c start invalid; all
// three sit in the one folder the view lists.
struct StatusFixture : ::testing::Test {
    void SetUp() override {
        file = std::make_unique<BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("status") + "/status.tx");
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "Folder");
        a = file->AddBookmark(folder, "a", "http://a/", {{"url_isvalid", "Y"}, {"url_isupdated", "Y"}, {"url_dologs", "object not found"}});
        b = file->AddBookmark(folder, "b", "http://b/", {{"url_isvalid", "N"}});
        c = file->AddBookmark(folder, "c", "http://c/", {{"url_isvalid", "N"}});
        frame.connection = &file->connection();
        frame.hasSelection = true;
        ASSERT_TRUE(view.Create());
        ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    }
    // Linear search of the listed rows by item data, the URL id; gives -1 when the id is not
    // listed, for example after its row was deleted.
    int rowOf(long id) const {
        for (int r = 0; r < view.GetItemCount(); ++r)
            if (view.GetItemData(r) == id) return r;
        return -1;
    }
    // Clears every row first, so only the given ids end up selected.
    void select(std::initializer_list<long> ids) {
        for (int r = 0; r < view.GetItemCount(); ++r) view.SetItemSelected(r, false);
        for (long id : ids) view.SetItemSelected(rowOf(id), true);
    }

    FakeFrameServices frame;
    tavlex_test::FakeMessageSeam seam;
    std::unique_ptr<BookmarkFileBuilder> file;
    long folder = 0, a = 0, b = 0, c = 0;
    CTavlexView view;
};

} // namespace

// a is selected first, so the dialog opens with a's flags (valid Y, updated Y). The dialog
// unchecks Valid and checks Duplicate, and both rows then read N, Y, Y: the still-checked Updated
// is written to b as well, while b's title written meanwhile survives.
TEST_F(StatusFixture, UrlStatusPresetsFromTheFirstRowAndWritesOnlyTheFlags) {
    select({a, b});
    bool seen = false;
    bool presetValid = false, presetUpdated = false;
    answerDialog<CUrlStatusDlg>([&](CUrlStatusDlg* dlg) {
        presetValid = uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_VALID)->isChecked();
        presetUpdated = uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_UPDATE)->isChecked();
        // A check writes its results meanwhile.
        file->Exec(QStringLiteral("update tx_url set url_imp_title = 'checked' where url_id = %1").arg(b));
        uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_VALID)->setChecked(false);
        uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_DUPLICATE)->setChecked(true);
    }, platform::IDOK, &seen);
    EXPECT_TRUE(view.SetUrlStatus());
    ASSERT_TRUE(seen);
    EXPECT_TRUE(presetValid);
    EXPECT_TRUE(presetUpdated);
    for (long id : {a, b}) {
        EXPECT_EQ(cell(file->connection(), id, "url_isvalid"), "N");
        EXPECT_EQ(cell(file->connection(), id, "url_isduplicated"), "Y");
        EXPECT_EQ(cell(file->connection(), id, "url_isupdated"), "Y");
    }
    EXPECT_EQ(cell(file->connection(), b, "url_imp_title"), "checked");
    for (long id : {a, b}) EXPECT_EQ(cell(file->connection(), id, "edit_flag"), "E");
    EXPECT_EQ(cell(file->connection(), a, "url_dologs"), "object not found");   // nothing else of the row
    // c was not selected, so its duplicate column stays NULL.
    EXPECT_EQ(cell(file->connection(), c, "url_isduplicated"), "<null>");
    EXPECT_EQ(frame.gateAsked, 1);

    // Cancel writes nothing; a refused gate asks nothing.
    answerDialog<CUrlStatusDlg>([](CUrlStatusDlg* dlg) {
        uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_VALID)->setChecked(true);
    }, platform::IDCANCEL, &seen);
    // seen is still true from the first answer, so this run is judged only by the return value and
    // the unchanged cell.
    EXPECT_FALSE(view.SetUrlStatus());
    EXPECT_EQ(cell(file->connection(), a, "url_isvalid"), "N");
    frame.gateOpen = false;
    EXPECT_FALSE(view.SetUrlStatus());
}

TEST_F(StatusFixture, DeleteInvalidAsksAndTheListLosesTheDeletedRows) {
    // Invalid rows of other folders and of every edit mark go too; a NULL verdict stays.
    const long other = file->AddFolder(0, "Other");
    const long badElsewhere = file->AddBookmark(other, "bad2", "http://y/", {{"url_isvalid", "N"}}, "D");
    const long unknown = file->AddBookmark(folder, "unknown", "http://w/");
    const long goodElsewhere = file->AddBookmark(other, "good2", "http://z/", {{"url_isvalid", "Y"}});
    // Reload so that the new row without a verdict is listed: a, b, c and unknown make 4 rows.
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    // The first confirmation is refused, so nothing is deleted and the list keeps its 4 rows.
    seam.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(view.DeleteInvalidUrls());
    EXPECT_EQ(view.GetItemCount(), 4);
    EXPECT_EQ(cell(file->connection(), b, "url_name"), "b");
    seam.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(view.DeleteInvalidUrls());
    EXPECT_EQ(seam.texts(), (QStringList{"Are you sure to delete URLs?", "Are you sure to delete URLs?"}));
    for (const auto& box : seam.boxes) EXPECT_EQ(box.caption, "warning");   // as every confirmation
    // b and c leave the list while a (Y) and unknown (NULL) stay, which gives 2 rows.
    EXPECT_EQ(view.GetItemCount(), 2);
    EXPECT_GE(rowOf(a), 0);
    EXPECT_GE(rowOf(unknown), 0);
    // badElsewhere lies in another folder and carries edit mark D, and it is deleted all the same.
    for (long id : {b, c, badElsewhere}) EXPECT_EQ(cell(file->connection(), id, "url_name"), "<no row>") << id;
    EXPECT_EQ(cell(file->connection(), goodElsewhere, "url_name"), "good2");
}

// Many rows: both commands write in batches under the progress (Cancel
// stops them between two), the window answering all through.
TEST_F(StatusFixture, DeleteInvalidAndUrlStatusOfManyRowsRunInStepsWithCancel) {
    // Adds 6000 rows with ids from 5000001; even i are invalid. That makes 3000 N rows plus b and
    // c, 3002 invalid in all, and 3000 Y rows plus a, 3001 valid.
    ASSERT_TRUE(file->Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_isvalid, url_type_id, edit_flag) "
                                   "select 5000000 + i, 'm' || i, 'http://m' || i || '.example/', "
                                   "case when i % 2 = 0 then 'N' else 'Y' end, %1, 'A' from n")
                               .arg(folder)));
    // Counting starts from 0, so the cancelled run, the full run and the URL Status run should
    // bring it to 1, 2 and 3.
    ASSERT_TRUE(file->SetFileProperty("modify_times", "0"));
    // With 300-row batches, the 3002 invalid rows take ceil(3002 / 300) = 11 batches, so stopping
    // after 3 steps leaves some undeleted.
    CTavlexView::SetBulkBatchRows(300);
    frame.letEventsIn = true;

    // Cancelled after a few batches: part is deleted, and the message says so.
    frame.maxSteps = 3;
    seam.QueueAnswer(platform::IDYES);
    EXPECT_FALSE(view.DeleteInvalidUrls());
    // A stopped run has deleted some invalid rows but not all of them, hence 0 < left < 3002.
    const long leftAfterCancel = tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isvalid = 'N'").toLong();
    EXPECT_GT(leftAfterCancel, 0);
    EXPECT_LT(leftAfterCancel, 3002);
    ASSERT_FALSE(seam.boxes.empty());
    EXPECT_TRUE(seam.boxes.back().text.startsWith("The deletion of the URLs was stopped")) << seam.boxes.back().text.toStdString();

    // -1 lifts the step limit, and stepsRun is zeroed so that only this run's steps are counted.
    frame.maxSteps = -1;
    frame.stepsRun = 0;
    seam.QueueAnswer(platform::IDYES);
    qint64 gap = 0;
    {
        tavlex_test::GapMeter meter;
        EXPECT_TRUE(view.DeleteInvalidUrls());
        gap = meter.longest();
    }
    EXPECT_GE(frame.stepsRun, 5);
    // The longest gap the meter saw between answered events while the command ran must stay under
    // 300.
    EXPECT_LT(gap, 300);
    EXPECT_EQ(tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isvalid = 'N'"), "0");
    EXPECT_EQ(tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isvalid = 'Y'"), "3001");
    EXPECT_EQ(tavlex_test::FileColumn(file->path(), "modify_times"), "2") << "each run counts once";
    // Only the folder's valid rows stay listed: a and the 3000 odd-numbered rows.
    EXPECT_EQ(view.GetItemCount(), 3001);

    // URL Status on every row listed.
    for (int r = 0; r < view.GetItemCount(); ++r) view.SetItemSelected(r, true);
    bool seen = false;
    answerDialog<CUrlStatusDlg>([](CUrlStatusDlg* dlg) {
        uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_VALID)->setChecked(false);
        uikit::FindCtrlAs<QCheckBox>(dlg, CUrlStatusDlg::IDC_DUPLICATE)->setChecked(true);
    }, platform::IDOK, &seen);
    frame.stepsRun = 0;
    {
        tavlex_test::GapMeter meter;
        EXPECT_TRUE(view.SetUrlStatus());
        gap = meter.longest();
    }
    ASSERT_TRUE(seen);
    EXPECT_GE(frame.stepsRun, 5);
    EXPECT_LT(gap, 300);
    // All 3001 listed rows took the dialog's flags and the edit mark E, written across the
    // batches.
    EXPECT_EQ(tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isvalid = 'N' "
                                                "and url_isduplicated = 'Y' and edit_flag = 'E'"),
              "3001");
    EXPECT_EQ(tavlex_test::FileColumn(file->path(), "modify_times"), "3");
    // Puts the batch size back to 0 so that later tests run with the default.
    CTavlexView::SetBulkBatchRows(0);
}

TEST_F(StatusFixture, DuplicatesAreGatedAndTheUrlLogShowsTheLastError) {
    frame.gateOpen = false;
    file->AddBookmark(folder, "again", "http://a/");
    EXPECT_FALSE(view.MarkDuplicateUrls());
    frame.gateOpen = true;
    EXPECT_TRUE(view.MarkDuplicateUrls());
    EXPECT_EQ(frame.gateAsked, 2);
    ASSERT_FALSE(seam.boxes.empty());
    EXPECT_EQ(seam.boxes.back().text, "1 duplicated URLs marked.");   // the scan ends by saying what it did

    select({a});
    bool seen = false;
    QString shown;
    // The dialog's text is captured before Cancel closes it; for a it is the error text stored by
    // the fixture.
    answerDialog<CUrlLogDlg>([&](CUrlLogDlg* dlg) { shown = dlg->LogEdit()->toPlainText(); }, platform::IDCANCEL,
                             &seen);
    view.ShowUrlLog();
    ASSERT_TRUE(seen);
    EXPECT_EQ(shown, "object not found");
}

// Every read of the whole file the scan makes (the count of its rows among
// them) runs beside the window; the window's thread has only look-ups.
TEST_F(StatusFixture, ScanForDuplicatesReadsTheWholeFileBesideTheWindow) {
    file->AddBookmark(folder, "again", "http://a/");
    // Each hook records, for every statement containing its text, whether it ran on the main
    // thread; a single false entry means the statement ran once and away from the window's thread.
    tavlex_test::StatementHook counts("count(*) from main.tx_url");
    tavlex_test::StatementHook grouping("group by url_address");
    EXPECT_TRUE(view.MarkDuplicateUrls());
    EXPECT_EQ(seam.boxes.back().text, "1 duplicated URLs marked.");
    EXPECT_EQ(counts.OnMainThread(), std::vector<bool>{false});
    EXPECT_EQ(grouping.OnMainThread(), std::vector<bool>{false});
}

// An error text of megabytes (it comes with an imported file) shows its
// first 16,384 characters and an ellipsis: the rest is not read.
TEST_F(StatusFixture, TheUrlLogOfAHugeErrorTextShowsItsBeginning) {
    // zeroblob(4194304) hexes to 8,388,608 zeros, and replacing each "00" leaves 4,194,304 "xy"
    // pairs after "error: ".
    ASSERT_TRUE(file->Exec(QString("update tx_url set url_dologs = 'error: ' || replace(hex(zeroblob(4194304)), '00', 'xy') "
                                   "where url_id = %1").arg(a)));
    select({a});
    bool seen = false;
    QString shown;
    answerDialog<CUrlLogDlg>([&](CUrlLogDlg* dlg) { shown = dlg->LogEdit()->toPlainText(); }, platform::IDCANCEL,
                             &seen);
    view.ShowUrlLog();
    ASSERT_TRUE(seen);
    // 16,384 kept characters plus the one ellipsis character U+2026.
    EXPECT_EQ(shown.size(), 16384 + 1);
    EXPECT_TRUE(shown.startsWith("error: xyxy"));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

// A scan whose grouping of the addresses fails marks nothing and says so:
// here a file whose addresses compare with case, so two groups meet in the
// scan's table of first keys, which compares without.
TEST_F(StatusFixture, AFailedGroupingIsReportedNotCountedAsDone) {
    // Two spellings of the same address, each added twice, so a case-sensitive grouping yields two
    // groups that the case-insensitive table of first keys sees as one.
    for (const char* address : {"http://same.example/", "http://same.example/", "http://SAME.example/",
                                "http://SAME.example/"})
        file->AddBookmark(folder, "twin", address);
    const QString path = file->path();
    // The file is closed so that the other program can rewrite its schema alone.
    file->Close();
    // Another program: the program's own connections refuse such a statement.
    ASSERT_TRUE(tavlex_test::ExecAsAnotherProgram(
        path, "PRAGMA writable_schema = ON; update sqlite_master set sql = replace(sql, 'url_address TEXT COLLATE "
              "NOCASE', 'url_address TEXT') where name = 'tx_url'"));
    // Reopening reads the rewritten schema, and the frame is then pointed at the reopened
    // connection.
    file->connection().OpenAccess(path, QString(), CQDDBConnect::DatabasePassword());
    ASSERT_TRUE(file->connection().IsOpen());
    frame.connection = &file->connection();
    EXPECT_FALSE(view.MarkDuplicateUrls());
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.startsWith("Failed to scan for duplicates!")) << seam.boxes[0].text.toStdString();
    // Reads the flags back directly: the failed scan has marked no row as duplicated.
    CQDDBRecordset rs(&file->connection());
    ASSERT_TRUE(rs.Open("select count(*) from tx_url where url_isduplicated = 'Y'"));
    long marked = -1;
    rs.GetFieldLongAt(0, marked);
    EXPECT_EQ(marked, 0);
}
