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
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(order);
        while (del.Step()) ++pieces;
        ++pieces;
        EXPECT_FALSE(del.HasFailed());
        EXPECT_EQ(del.GetFoldersDeleted(), 4);
        EXPECT_EQ(del.GetUrlsDeleted(), 4511);
        EXPECT_LT(del.GetCommits(), pieces);   // reading the keys commits nothing
        ExpectWhole(del, "finished");
        EXPECT_EQ(Count("from tx_type"), 1);
    }
    ASSERT_GT(pieces, 8);   // A alone takes three pieces and its row
    for (int stop = 0; stop < pieces; ++stop) {
        Make();
        CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "tx_url", "url_type_id");
        del.SetBatchStatements(1);
        del.Start(order);
        for (int i = 0; i < stop; ++i) ASSERT_TRUE(del.Step());
        ExpectWhole(del, qPrintable(QString("stopped after %1 pieces").arg(stop)));
    }
}

TEST_F(FolderTreeFile, AFailingPieceIsRolledBackWholeAndEndsTheWork) {
    // The tenth piece of A's bookmarks meets a row that refuses to go.
    ASSERT_TRUE(file->Exec("create trigger keep before delete on tx_url when old.url_id = 102500 "
                           "begin select raise(abort, 'kept'); end"));
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "tx_url", "url_type_id");
    del.SetBatchStatements(1);
    del.Start(order);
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
    CFolderTreeDeleter del(&file->connection(), "tx_type", "type_id", "tx_url", "url_type_id");
    del.SetBatchStatements(1);
    del.Start(order);
    for (int i = 0; i < order.size(); ++i) ASSERT_TRUE(del.Step());   // the keys are read
    ASSERT_GT(file->AddBookmark(deep, "late", "http://late.example/"), 0);
    EXPECT_TRUE(del.RunAll());
    EXPECT_EQ(Count("from tx_url where url_type_id not in (select type_id from tx_type)"), 0);
    EXPECT_EQ(Count("from tx_url"), 1);
    EXPECT_EQ(del.GetUrlsDeleted(), 4512);
}
