/*
 * Checks which bookmark rows Check File and Check Folder put on the scheduler's queue, and in what
 * order. A row already marked as checking is never queued, and neither is any row whose edit flag
 * is D, X or missing. Rows never checked come first, then the oldest check first. Marks left by an
 * ended run are cleared only while no check of the file runs. Large files must be queued whole and
 * in statement order, and the callback passed to QueueFile must keep being called so the window's
 * events keep turning.
 */
#include "CheckFileFixture.h"

#include "check/CCheckSelection.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBRecordset.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Stays -1 when the query cannot be opened, so a failed query never passes for zero marks.
long markedCount(CQDDBConnect* conn) {
    CQDDBRecordset rs(conn);
    long n = -1;
    if (rs.Open("select count(*) as n from tx_url where url_ischecking = 'Y'")) rs.GetFieldLong("n", n);
    return n;
}

// Keeps the queue's own order and drops entries of other files.
QList<long> queued(const CScheduleThread& s, const QString& path) {
    QList<long> out;
    for (int i = 0; i < s.Queue().GetCount(); ++i)
        if (s.Queue().GetFilePath(i) == path) out << s.Queue().GetUrlId(i);
    return out;
}

// Every case of the queue rules sits in one folder and its sub-folder. The row marked 'Y' and the
// rows with edit flag D, X and none are never queued, leaving three queueable rows: plain,
// notChecking and inSub.
struct SelectionFixture : tavlex_test::CheckFileFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CheckFileFixture::SetUp());
        sub = file->AddFolder(folder, "Sub");
        plain = file->AddBookmark(folder, "null mark", "http://a/");   // url_ischecking NULL, as imports leave it
        notChecking = file->AddBookmark(folder, "N", "http://b/", {{"url_ischecking", "N"}});
        checking = file->AddBookmark(folder, "Y", "http://c/", {{"url_ischecking", "Y"}});
        file->AddBookmark(folder, "D", "http://d/", {}, "D");
        file->AddBookmark(folder, "X", "http://e/", {}, "X");
        file->AddBookmark(folder, "no flag", "http://f/", {}, QString());
        inSub = file->AddBookmark(sub, "sub", "http://g/");
    }
    long sub = 0, plain = 0, notChecking = 0, checking = 0, inSub = 0;
    CScheduleThread scheduler;
};

} // namespace

TEST_F(SelectionFixture, CheckFileAndFolderQueueTheCheckableRows) {
    CQDDBConnect* conn = &file->connection();
    // The sub-folder holds only inSub.
    EXPECT_EQ(CCheckSelection::QueueFolder(scheduler, conn, path, sub), 1);
    EXPECT_EQ(CCheckSelection::QueueFolder(scheduler, conn, path, folder), 2);   // not its sub-folder's
    // Entries keep the order of the two calls, so inSub comes first.
    EXPECT_EQ(queued(scheduler, path), (QList<long>{inSub, plain, notChecking}));
    // A folder id that matches nothing queues nothing and is not an error.
    EXPECT_EQ(CCheckSelection::QueueFolder(scheduler, conn, path, -1), 0);
    scheduler.ClearQueue();
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, conn, path), 3);
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, conn, path), 0);   // queued already
    // None of these rows has a last check time, so they come in the order the fixture added them.
    EXPECT_EQ(queued(scheduler, path), (QList<long>{plain, notChecking, inSub}));
    // No file: nothing queued, and the command knows it.
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, nullptr, path), -1);
}

TEST_F(SelectionFixture, MarksLeftByAnEndedRunAreClearedWhenNoCheckOfTheFileRuns) {
    CQDDBConnect* conn = &file->connection();
    // While a check of the file runs its mark is real.
    tavlex_test::FakeChecks fakes;
    scheduler.SetCheckFunction(fakes.Function());
    scheduler.Enqueue(path, {plain});
    // Claiming plain marks it 'Y', next to the fixture's stale 'Y' on checking.
    scheduler.RunCycle();   // claims the row
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    scheduler.RunStarts();
    ASSERT_TRUE(tavlex_test::WaitFor([&] { return fakes.Count() == 1; }));
    EXPECT_EQ(markedCount(conn), 2) << "the stale mark and the running check's";
    // Returns false and writes nothing while any check of this file runs, because a mark may then
    // belong to it.
    EXPECT_FALSE(CCheckSelection::ClearStaleMarks(scheduler, conn, path));
    EXPECT_EQ(markedCount(conn), 2);
    scheduler.StopAllCheckThreads();
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(markedCount(conn), 1) << "a stopped check ends its own claim";
    // With no check running, the stale mark on checking is cleared too.
    EXPECT_TRUE(CCheckSelection::ClearStaleMarks(scheduler, conn, path));
    EXPECT_EQ(markedCount(conn), 0);
    // Four rows are queued: the earlier three plus checking, which no longer carries a mark.
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, conn, path), 4);
}

// More marks than one write clears: every marked row is cleared, no other
// row is written.
TEST_F(SelectionFixture, ManyStaleMarksAreClearedExactlyInWritesOfTheirOwn) {
    CQDDBConnect* conn = &file->connection();
    ASSERT_TRUE(conn->Execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200) "
        "insert into tx_url (url_id, url_name, url_type_id, url_ischecking, edit_flag) "
        "select 100000 + i, 'marked', %1, case when i % 2 = 0 then 'Y' else 'y' end, 'A' from n")
                                  .arg(folder)));
    // 1200 inserted rows plus the fixture's one; the count of 1201 also takes in the lowercase 'y'
    // rows.
    ASSERT_EQ(markedCount(conn), 1201);
    const QString unmarked = QStringLiteral("select count(*) as v from tx_url where url_ischecking is null");
    const long withoutMark = tavlex_test::Scalar(path, unmarked).toLong();
    // The callback does nothing and only lets the long call run its turns.
    EXPECT_TRUE(CCheckSelection::ClearStaleMarks(scheduler, conn, path, [] {}));
    EXPECT_EQ(markedCount(conn), 0);
    CQDDBRecordset rs(conn);
    ASSERT_TRUE(rs.Open(QStringLiteral("select count(*) as n from tx_url where url_ischecking = 'N'")));
    long cleared = -1;
    rs.GetFieldLong("n", cleared);
    // Cleared marks become 'N' rather than NULL.
    EXPECT_EQ(cleared, 1201 + 1) << "the marked rows and the one that was 'N' already";
    // Rows whose mark was NULL are left as NULL and are not touched.
    EXPECT_EQ(tavlex_test::Scalar(path, unmarked).toLong(), withoutMark) << "rows without a mark stay without one";
}

TEST_F(SelectionFixture, CheckFileTakesUpWhereTheLastRunEnded) {
    CQDDBConnect* conn = &file->connection();
    const long recent = file->AddBookmark(sub, "recent", "http://h/", {{"url_lastchktime", "2026-03-02 10:00:00"}});
    const long older = file->AddBookmark(sub, "older", "http://i/", {{"url_lastchktime", "2025-11-30 23:59:59"}});
    const long never = file->AddBookmark(sub, "never", "http://j/");
    CQDDBRecordset rs(conn);
    ASSERT_TRUE(rs.Open(QStringLiteral("update tx_url set url_lastchktime = '2026-01-01 00:00:00' where url_id = %1")
                            .arg(plain)));
    // Six rows: the three never checked (including the new one, never) come first in the order
    // they were added, then older (2025-11-30), plain (2026-01-01) and recent (2026-03-02).
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, conn, path), 6);
    EXPECT_EQ(queued(scheduler, path), (QList<long>{notChecking, inSub, never, older, plain, recent}));
    scheduler.ClearQueue();
    // The folder's rows follow the same order: inSub and never have no check time, followed by
    // older and then recent.
    EXPECT_EQ(CCheckSelection::QueueFolder(scheduler, conn, path, sub), 4);
    EXPECT_EQ(queued(scheduler, path), (QList<long>{inSub, never, older, recent}));
}

// More rows than the queue takes at a time: all are queued, in the order
// of the statement across the handovers.
TEST_F(SelectionFixture, AFileOfManyRowsIsQueuedWholeAndInOrder) {
    CQDDBConnect* conn = &file->connection();
    // The minutes and seconds wrap every hour, so many rows share a check time. The expected order
    // is therefore read from FileStatement itself rather than worked out here.
    ASSERT_TRUE(conn->Execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
        "insert into tx_url (url_id, url_name, url_type_id, url_lastchktime, edit_flag) "
        "select 200000 + i, 'many', %1, printf('2026-01-01 00:%02d:%02d', (10000 - i) / 60 % 60, (10000 - i) % 60), "
        "'A' from n")
                                  .arg(folder)));
    // This count mirrors the queue rules: no D or X flag, and not marked 'Y'.
    const long expected = tavlex_test::Scalar(path, "select count(*) as v from tx_url where edit_flag not in ('D', "
                                                    "'X') and coalesce(url_ischecking, 'N') <> 'Y'")
                              .toLong();
    EXPECT_EQ(CCheckSelection::QueueFile(scheduler, conn, path, [] {}), expected);
    QList<long> order;
    CQDDBRecordset rs(conn);
    ASSERT_TRUE(rs.Open(CCheckSelection::FileStatement()));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        long id = 0;
        // The statement's first column is the url id.
        rs.GetFieldLongAt(0, id);
        order << id;
    }
    EXPECT_EQ(queued(scheduler, path), order);
}

// Queueing a whole file of many rows lets the window's events in every few
// milliseconds from the start to the end: no gap a user would see as a freeze.
TEST_F(SelectionFixture, QueueingAFileOfManyRowsTurnsTheEventsAllTheWhile) {
    CQDDBConnect* conn = &file->connection();
    constexpr int kRows = 100000;
    ASSERT_TRUE(conn->Execute(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %2) "
        "insert into tx_url (url_id, url_name, url_type_id, url_lastchktime, edit_flag) "
        "select 300000 + i, 'many', %1, printf('2026-01-01 %02d:%02d:%02d', i / 3600 % 24, i / 60 % 60, i % 60), "
        "'A' from n")
                                  .arg(folder)
                                  .arg(kRows)));
    QElapsedTimer clock;
    // last starts at 0, so the first gap is measured from the start of the call.
    qint64 last = 0, longest = 0;
    int turns = 0;
    clock.start();
    const int queued = CCheckSelection::QueueFile(scheduler, conn, path, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++turns;
    });
    const qint64 took = clock.elapsed();
    // The stretch from the last turn to the end of the call counts as a gap too.
    longest = std::max(longest, took - last);
    // The new rows plus the fixture's three queueable ones.
    EXPECT_EQ(queued, kRows + 3);
    // If the whole call took under 100 ms, a gap bound of 100 ms would prove nothing.
    ASSERT_GE(took, 100) << "too few rows to see the turns";
    EXPECT_LT(longest, 100) << turns << " turns in " << took << " ms";
}
