/*
 * Checks two operations on a bookmark file built fresh for each test: the duplicate scan, which
 * flags every bookmark whose address repeats one with a lower key, and the reading of a row's
 * status flags. The scan can run to the end in one call or be driven step by step; stepping
 * exposes its progress counters and lets it share the file with another connection that holds the
 * write lock. Marks are read back through a separate query, so each test sees what was actually
 * written.
 */
#include "check/CDuplicateScan.h"
#include "check/CUrlStatusOps.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>

using tavlex_test::BookmarkFileBuilder;

namespace {

// Reads one column of one tx_url row as text; the tests expect the text <null> for a flag that was
// never set.
QString cell(CQDDBConnect& conn, long id, const QString& column) { return tavlex_test::UrlCell(conn, id, column); }

// Each test gets its own temporary file with two top-level folders, so a repeated address can sit
// in another folder than its first copy.
struct OpsFixture : ::testing::Test {
    void SetUp() override {
        file = std::make_unique<BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("ops") + "/ops.tx");
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "Folder");
        other = file->AddFolder(0, "Other");
    }
    std::unique_ptr<BookmarkFileBuilder> file;
    long folder = 0, other = 0;
};

} // namespace

// a1 has the lowest key of the three o'neil addresses and stays unmarked; a2 differs only in case
// and a3 carries "D", yet both are marked, which gives the count of 2.
TEST_F(OpsFixture, DuplicatesAreTheRepeatsOfALowerKey) {
    const long a1 = file->AddBookmark(folder, "a1", "http://o'neil.example/");
    const long b = file->AddBookmark(folder, "b", "http://b.example/", {{"url_isduplicated", "Y"}});
    const long a2 = file->AddBookmark(other, "a2", "HTTP://O'NEIL.example/");   // the file compares without case
    const long a3 = file->AddBookmark(folder, "a3", "http://o'neil.example/", {}, "D");
    const long c = file->AddBookmark(folder, "c", "http://c.example/");
    CDuplicateScan scan(&file->connection());
    ASSERT_TRUE(scan.RunAll());
    EXPECT_EQ(scan.GetMarked(), 2);   // b was marked before and repeats nothing
    const struct {
        long id;
        const char* flag;
    } expected[] = {{a1, "<null>"}, {b, "Y"}, {a2, "Y"}, {a3, "Y"}, {c, "<null>"}};
    // The streamed id names the failing row, since several rows share one expected flag.
    for (const auto& e : expected) EXPECT_EQ(cell(file->connection(), e.id, "url_isduplicated"), e.flag) << e.id;
}

// Row i gets key 1000100 + i; for i of 6000 or more the address is that of row 11999 - i in
// capitals, so every key from 1006100 up repeats a lower key, for 6000 marks in all.
TEST_F(OpsFixture, DuplicatesAcrossTheScansRangesKeepTheLowerKey) {
    // 12,000 bookmarks, each address twice: once in the first half of the
    // keys and once in the second (in another case), so pairs span ranges.
    ASSERT_TRUE(file->Exec(QString("with recursive n(i) as (select 0 union all select i + 1 from n where i < 11999) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 1000100 + i, 'n', case when i < 6000 then 'http://e.example/' || i "
                                   "else 'HTTP://E.EXAMPLE/' || (11999 - i) end, %1, 'A' from n").arg(folder)));
    CDuplicateScan scan(&file->connection());
    ASSERT_TRUE(scan.Start());
    while (!scan.IsFinished() && scan.GetRowsDone() < scan.GetTotal() / 2) ASSERT_TRUE(scan.Step());
    EXPECT_EQ(scan.GetTotal(), 12000) << "counted once grouped";
    EXPECT_TRUE(scan.Step());
    EXPECT_EQ(tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isduplicated = 'Y'"), "0")
        << "the first range holds only first keys";
    EXPECT_TRUE(scan.RunAll());
    EXPECT_EQ(scan.GetMarked(), 6000);
    EXPECT_EQ(tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where url_isduplicated = 'Y' "
                                                "and url_id >= 1006100"),
              "6000");
    for (long id : {1010099L, 1010100L, 1011099L})   // the ends of the second and third ranges
        EXPECT_EQ(cell(file->connection(), id, "url_isduplicated"), "Y") << id;
}

// The second connection's begin immediate holds the write lock; the scan must neither block nor
// fail while it is held, and must finish once it is released.
TEST_F(OpsFixture, AScanBesideAnotherProgramsLockStepsWithoutWaitingAndMarksOnceItIsFree) {
    file->AddBookmark(folder, "a1", "http://a.example/");
    const long a2 = file->AddBookmark(folder, "a2", "http://a.example/");
    CDuplicateScan scan(&file->connection());
    ASSERT_TRUE(scan.Start());
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    // Each step while the file is held returns at once: the caller's events go on.
    QElapsedTimer clock;
    qint64 longest = 0;
    for (int i = 0; i < 40; ++i) {
        clock.start();
        ASSERT_TRUE(scan.Step()) << scan.GetError().toStdString();
        longest = std::max(longest, clock.elapsed());
    }
    // 40 steps, none taking 100 ms or more, shows each step returns instead of waiting on the
    // lock.
    EXPECT_LT(longest, 100);
    EXPECT_FALSE(scan.HasFailed());
    ASSERT_TRUE(other.Execute("rollback"));
    // After the rollback frees the file, a2 is the only repeat and gets the only mark.
    EXPECT_TRUE(scan.RunAll()) << scan.GetError().toStdString();
    EXPECT_EQ(scan.GetMarked(), 1);
    EXPECT_EQ(cell(file->connection(), a2, "url_isduplicated"), "Y");
}


TEST_F(OpsFixture, StatusFlagsAreReadFromTheRow) {
    const long a = file->AddBookmark(folder, "a", "http://a/", {{"url_isvalid", "N"}, {"url_isupdated", "Y"}});
    // The starting values are the opposite of the expected ones, so each must be written by the
    // call.
    bool v = true, d = true, u = false;
    ASSERT_TRUE(CUrlStatusOps::ReadStatusFlags(&file->connection(), a, v, d, u));
    EXPECT_FALSE(v);
    EXPECT_FALSE(d);
    EXPECT_TRUE(u);
    // An unknown key and a null connection both give false.
    EXPECT_FALSE(CUrlStatusOps::ReadStatusFlags(&file->connection(), 999, v, d, u));
    EXPECT_FALSE(CUrlStatusOps::ReadStatusFlags(nullptr, a, v, d, u));
}
