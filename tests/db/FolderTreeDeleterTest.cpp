// Deleting a folder tree with its bookmarks a short transaction at a time.
#include "db/CFolderTreeDeleter.h"
#include "db/CQDDBConnect.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QVector>

#include <sqlite3.h>

#include <memory>

namespace {

//   A (4,500 bookmarks: three pieces)
//     A1 (10)
//       Deep
//     A2 (1)
//   B (1)
struct FolderTreeFile : ::testing::Test {
    void SetUp() override { Make(); }
    void Make() {
        file.reset();
        file = std::make_unique<tavlex_test::BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("ftdel") + "/ftdel.tx");
        ASSERT_TRUE(file->ok());
        a = file->AddFolder(0, "A");
        a1 = file->AddFolder(a, "A1");
        deep = file->AddFolder(a1, "Deep");
        a2 = file->AddFolder(a, "A2");
        b = file->AddFolder(0, "B");
        auto fill = [&](long folder, int n, long from) {
            return file->Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                      "select %2 + i, 'n' || i, 'http://e.example/' || i, %3, 'A' from n")
                                  .arg(n)
                                  .arg(from)
                                  .arg(folder));
        };
        ASSERT_TRUE(fill(a, 4500, 100000) && fill(a1, 10, 200000) && fill(a2, 1, 300000) && fill(b, 1, 400000));
        order = {deep, a1, a2, a};
    }
    long Count(const QString& sql) { return tavlex_test::Scalar(file->path(), "select count(*) as v " + sql).toLong(); }
    // Nothing left half done: no bookmark without its folder, no folder
    // without its parent, and exactly the first gone folders gone.
    void ExpectWhole(const CFolderTreeDeleter& del, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Count("from tx_url where url_type_id not in (select type_id from tx_type)"), 0);
        EXPECT_EQ(Count("from tx_type where parent_id <> 0 and parent_id not in (select type_id from tx_type)"), 0);
        // Deepest first: the folders gone are the first of that order.
        EXPECT_EQ(del.GetDeletedFolders(), order.mid(0, del.GetFoldersDeleted()));
        for (int i = 0; i < order.size(); ++i)
            EXPECT_EQ(Count(QString("from tx_type where type_id = %1").arg(order[i])), i < del.GetFoldersDeleted() ? 0 : 1)
                << i;
        EXPECT_EQ(Count("from tx_url"), 4512 - del.GetUrlsDeleted());
        EXPECT_EQ(Count(QString("from tx_url where url_type_id = %1").arg(b)), 1);
    }

    std::unique_ptr<tavlex_test::BookmarkFileBuilder> file;
    long a = 0, a1 = 0, deep = 0, a2 = 0, b = 0;
    QVector<long> order;
};

} // namespace

TEST_F(FolderTreeFile, StoppedAfterAnyPieceLeavesNothingHalfDone) {
    // One statement a batch: every place the user could stop is tried.
    int pieces = 0;
    {
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(a);
        while (del.Step()) ++pieces;
        ++pieces;
        EXPECT_FALSE(del.HasFailed());
        EXPECT_EQ(del.GetFoldersDeleted(), 4);
        EXPECT_EQ(del.GetUrlsDeleted(), 4511);
        EXPECT_LT(del.GetCommits(), pieces);   // reading the subtree and the keys commits nothing
        ExpectWhole(del, "finished");
        EXPECT_EQ(Count("from tx_type"), 1);
    }
    ASSERT_GT(pieces, 8);   // A alone takes three pieces and its row
    for (int stop = 0; stop < pieces; ++stop) {
        Make();
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(a);
        for (int i = 0; i < stop; ++i) ASSERT_TRUE(del.Step());
        ExpectWhole(del, qPrintable(QString("stopped after %1 pieces").arg(stop)));
    }
}

TEST_F(FolderTreeFile, AFailingPieceIsRolledBackWholeAndEndsTheWork) {
    // The tenth piece of A's bookmarks meets a row that refuses to go.
    ASSERT_TRUE(file->Exec("create trigger keep before delete on tx_url when old.url_id = 102500 "
                           "begin select raise(abort, 'kept'); end"));
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
    del.SetBatchStatements(1);
    del.Start(a);
    EXPECT_FALSE(del.RunAll());
    EXPECT_TRUE(del.HasFailed());
    EXPECT_TRUE(del.GetError().contains("kept"));
    // The pieces before it stay deleted, none of the failing one; no folder went.
    EXPECT_EQ(del.GetUrlsDeleted(), 9 * CFolderTreeDeleter::kIdsPerStatement);
    EXPECT_EQ(del.GetFoldersDeleted(), 0);
    ExpectWhole(del, "failed");
    EXPECT_NE(sqlite3_get_autocommit(file->connection().GetConnection()), 0);   // no transaction left open
}

TEST_F(FolderTreeFile, ABookmarkFiledAfterTheKeysWereReadGoesWithItsFolder) {
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
    del.SetBatchStatements(1);
    del.Start(a);
    for (int i = 0; i <= order.size(); ++i) ASSERT_TRUE(del.Step());   // the subtree and the keys are read
    ASSERT_GT(file->AddBookmark(deep, "late", "http://late.example/"), 0);
    EXPECT_TRUE(del.RunAll());
    EXPECT_EQ(Count("from tx_url where url_type_id not in (select type_id from tx_type)"), 0);
    EXPECT_EQ(Count("from tx_url"), 1);
    EXPECT_EQ(del.GetUrlsDeleted(), 4512);
}

// Another program moves folders and bookmarks while the delete is under way
// (after the keys were read): what lies in A's subtree when each batch
// commits goes, what was moved out stays.
TEST_F(FolderTreeFile, WhatAnotherProgramMovedOutStaysAndWhatItMovedInGoes) {
    const long c = file->AddFolder(0, "C");
    const long c1 = file->AddBookmark(c, "c1", "http://c1.example/");
    const long c2 = file->AddBookmark(c, "c2", "http://c2.example/");
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
    del.SetBatchStatements(1);
    del.Start(a);
    for (int i = 0; i <= order.size(); ++i) ASSERT_TRUE(del.Step());   // the subtree and the keys are read
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute(QString("update tx_url set url_type_id = %1 where url_id between 100001 and 100010")
                                      .arg(b)));
        ASSERT_TRUE(other.Execute(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a2)));
        ASSERT_TRUE(other.Execute(QString("update tx_type set parent_id = %1 where type_id = %2").arg(a1).arg(c)));
    }
    EXPECT_TRUE(del.RunAll());
    EXPECT_GE(del.GetRereads(), 1);
    EXPECT_EQ(del.GetDeletedFolders(), (QVector<long>{deep, c, a1, a}));
    EXPECT_EQ(Count(QString("from tx_url where url_type_id = %1").arg(b)), 11);   // b's own and the ten moved
    EXPECT_EQ(Count(QString("from tx_type where type_id = %1 and parent_id = %2").arg(a2).arg(b)), 1);
    EXPECT_EQ(Count(QString("from tx_url where url_type_id = %1").arg(a2)), 1);
    EXPECT_EQ(Count(QString("from tx_url where url_id in (%1, %2)").arg(c1).arg(c2)), 0);
    EXPECT_EQ(Count("from tx_url where url_type_id not in (select type_id from tx_type)"), 0);
    EXPECT_EQ(Count("from tx_type where parent_id <> 0 and parent_id not in (select type_id from tx_type)"), 0);
    EXPECT_EQ(del.GetUrlsDeleted(), 4490 + 10 + 2);
}

TEST_F(FolderTreeFile, TheChangeIsCountedInTheFileWithTheFirstBatchThatDeletes) {
    const auto times = [this] { return tavlex_test::FileColumn(file->path(), "modify_times").toLong(); };
    const long before = times();
    {
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(a);
        while (del.GetCommits() == 0) ASSERT_TRUE(del.Step());
        EXPECT_EQ(times(), before + 1);   // committed with the batch: a stop or a kill now keeps it counted
        EXPECT_TRUE(del.RunAll());
        EXPECT_EQ(times(), before + 1);   // one change, however many batches
    }
    // A folder another program deleted before the first batch: nothing
    // deleted, nothing counted, no failure.
    const long gone = file->AddFolder(0, "Gone");
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
    del.Start(gone);
    ASSERT_TRUE(file->Exec(QString("delete from tx_type where type_id = %1").arg(gone)));
    EXPECT_TRUE(del.RunAll());
    EXPECT_EQ(del.GetFoldersDeleted(), 0);
    EXPECT_EQ(del.GetCommits(), 0);
    EXPECT_EQ(times(), before + 1);
}

// Another program holds the file exclusively (BEGIN EXCLUSIVE) when a read
// step comes, before the subtree is read or while its keys are read: the
// step waits for no one and is tried again, and the delete completes once
// the hold ends.
TEST_F(FolderTreeFile, AReadStepUnderAnotherProgramsExclusiveHoldIsTriedAgainThenCompletes) {
    for (const int readsBefore : {0, 1, 2}) {   // none, the subtree, the subtree and a folder's keys
        SCOPED_TRACE(readsBefore);
        Make();
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "parent_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(a);
        for (int i = 0; i < readsBefore; ++i) ASSERT_TRUE(del.Step());
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file->path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(del.Step()) << i;
            EXPECT_TRUE(del.IsWaitingForFile()) << i;
        }
        EXPECT_FALSE(del.HasFailed());
        EXPECT_EQ(del.GetCommits(), 0);
        // Nothing of the connection stays open while it waits.
        EXPECT_NE(sqlite3_get_autocommit(file->connection().GetConnection()), 0);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_TRUE(del.RunAll()) << del.GetError().toStdString();
        EXPECT_FALSE(del.IsWaitingForFile());
        EXPECT_EQ(del.GetUrlsDeleted(), 4511);
        EXPECT_EQ(del.GetFoldersDeleted(), order.size());
        ExpectWhole(del, "after the hold");
    }
}
