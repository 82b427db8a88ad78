// Moving, copying and deleting many bookmarks in batches, without a window.
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CUrlBulkEditor.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVector>

#include <sqlite3.h>

namespace {

// 300 bookmarks in A with a value in many columns, marked as being checked;
// two more already in B.
struct BulkFile : ::testing::Test {
    void SetUp() override {
        file = std::make_unique<tavlex_test::BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("bulk") + "/bulk.tx");
        ASSERT_TRUE(file->ok());
        a = file->AddFolder(0, "A");
        b = file->AddFolder(0, "B");
        ASSERT_TRUE(file->Exec(QString(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
            "insert into tx_url (url_id, url_name, url_address, url_level, url_notes, url_keywords, url_isvalid, "
            "url_ischecking, url_lastchktime, url_doclen, url_authpwd, url_imp_title, url_dologs, url_type_id, "
            "edit_flag) select 1000100 + i, 'name ' || i, 'http://e.example/' || i, i % 5, 'note ''' || i, 'k,' || i, "
            "'Y', 'Y', '2026-01-02 03:04:05', i * 10, 'pw', 'title ' || i, 'log ' || i, %1, 'A' from n").arg(a)));
        inB = {file->AddBookmark(b, "b1", "http://b1/"), file->AddBookmark(b, "b2", "http://b2/")};
        for (int i = 1; i <= 300; ++i) ids.append(1000100 + i);
    }
    CQDDBConnect& conn() { return file->connection(); }
    long Count(const QString& where) {
        return tavlex_test::Scalar(file->path(), "select count(*) as v from tx_url where " + where).toLong();
    }
    // Every cell of the row but the named ones, quoted, in column order.
    QString Cells(long id, const QStringList& except) {
        CQDDBRecordset rs(&conn());
        QStringList cells;
        if (!rs.Open("select name from pragma_table_info('tx_url')")) return "<no columns>";
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QString name;
            rs.GetFieldTextAt(0, name);
            if (!except.contains(name)) cells << "quote(" + name + ")";
        }
        return tavlex_test::Scalar(file->path(), "select " + cells.join(" || '|' || ") +
                                                     " as v from tx_url where url_id = " + QString::number(id));
    }

    std::unique_ptr<tavlex_test::BookmarkFileBuilder> file;
    long a = 0, b = 0;
    QVector<long> ids, inB;
};

} // namespace

TEST_F(BulkFile, AMoveWritesOnlyTheFolderAndLeavesRowsAlreadyThere) {
    const QStringList moved{"url_type_id", "edit_flag"};
    const QString before = Cells(ids[7], moved);
    CUrlBulkEditor editor(&conn());
    editor.Start(CUrlBulkEditor::Move, ids + inB, b);
    EXPECT_TRUE(editor.RunAll()) << editor.GetError().toStdString();
    EXPECT_EQ(editor.GetDone(), 300);   // the two in B already are no move
    EXPECT_EQ(editor.GetHandled(), 302);
    EXPECT_LE(editor.GetCommits(), 3) << "a few batches, not a commit a row";
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(b)), 302);
    EXPECT_EQ(Count(QString("url_type_id = %1 and edit_flag = 'E'").arg(b)), 300);
    EXPECT_EQ(Cells(ids[7], moved), before);
    EXPECT_EQ(tavlex_test::UrlCell(conn(), inB[0], "edit_flag"), "A");
    EXPECT_EQ(tavlex_test::UrlCell(conn(), ids[7], "url_ischecking"), "Y");   // the check's mark is its own
}

TEST_F(BulkFile, ACopyEqualsItsSourceInItsNewFolderAndStartsUnchecked) {
    CUrlBulkEditor editor(&conn());
    editor.SetBatchRows(120);
    editor.Start(CUrlBulkEditor::Copy, ids, b);
    EXPECT_TRUE(editor.RunAll()) << editor.GetError().toStdString();
    EXPECT_EQ(editor.GetDone(), 300);
    EXPECT_EQ(editor.GetCommits(), 3);
    ASSERT_EQ(editor.GetNewIds().size(), 300);
    const QStringList own{"url_id", "url_type_id", "edit_flag", "url_ischecking"};
    for (int i : {0, 119, 120, 299}) {
        const long copy = editor.GetNewIds()[i];
        EXPECT_EQ(Cells(copy, own), Cells(ids[i], own)) << i;
        EXPECT_EQ(tavlex_test::UrlCell(conn(), copy, "url_type_id").toLong(), b);
        EXPECT_EQ(tavlex_test::UrlCell(conn(), copy, "edit_flag"), "A");
        EXPECT_EQ(tavlex_test::UrlCell(conn(), copy, "url_ischecking"), "N");
    }
    EXPECT_EQ(editor.GetNewIds().front(), inB.back() + 1);   // keys as the row editor gives them
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(a)), 300);
}

TEST_F(BulkFile, ADeleteRemovesTheRowsInBatches) {
    CUrlBulkEditor editor(&conn());
    editor.SetBatchRows(100);
    editor.Start(CUrlBulkEditor::Delete, ids.mid(0, 250));
    EXPECT_TRUE(editor.Step());
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(a)), 200);   // the first batch is in the file
    EXPECT_TRUE(editor.RunAll());
    EXPECT_EQ(editor.GetDone(), 250);
    EXPECT_EQ(editor.GetCommits(), 3);
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(a)), 50);
}

TEST_F(BulkFile, TheFirstFailureUndoesItsBatchKeepsTheBatchesBeforeAndEndsTheWork) {
    // Writes fail from the 151st bookmark on; batches of 100.
    const struct {
        CUrlBulkEditor::Operation op;
        const char* trigger;
    } cases[] = {
        {CUrlBulkEditor::Move, "before update on tx_url when old.url_id > 1000250"},
        {CUrlBulkEditor::Copy, "before insert on tx_url when new.url_name in (select url_name from tx_url where "
                               "url_id > 1000250)"},
        {CUrlBulkEditor::Delete, "before delete on tx_url when old.url_id > 1000250"},
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(file->Exec(QString("create trigger refuse %1 begin select raise(abort, 'disk says no'); end")
                                   .arg(c.trigger)));
        CUrlBulkEditor editor(&conn());
        editor.SetBatchRows(100);
        editor.Start(c.op, ids, b);
        EXPECT_FALSE(editor.RunAll()) << c.op;
        EXPECT_TRUE(editor.HasFailed());
        EXPECT_EQ(editor.GetError(), "disk says no");
        EXPECT_EQ(editor.GetDone(), 100) << c.op;
        EXPECT_EQ(editor.GetHandled(), 100) << c.op;
        EXPECT_FALSE(editor.Step()) << "a failed work stays ended";
        // The committed batch: 100 moved or copied into B (which held two), or deleted from A.
        if (c.op == CUrlBulkEditor::Delete) { EXPECT_EQ(Count(QString("url_type_id = %1").arg(a)), 200); }
        else EXPECT_EQ(Count(QString("url_type_id = %1").arg(b)), 102) << c.op;
        EXPECT_EQ(Count("1"), c.op == CUrlBulkEditor::Copy ? 402 : c.op == CUrlBulkEditor::Delete ? 202 : 302);

        // Nothing of the failed batch keeps the file: a check's result written
        // through another connection goes in at once, and the next bulk edit
        // on this connection runs and is seen by others.
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
        other.SetCommandTimeout(0);
        EXPECT_TRUE(other.Execute(QString("update tx_url set url_isvalid = 'N' where url_id = %1").arg(ids[120])))
            << c.op << ": " << other.GetLastError().toStdString();
        other.Close();
        EXPECT_EQ(Count(QString("url_id = %1 and url_isvalid = 'N'").arg(ids[120])), 1) << c.op;
        CUrlBulkEditor next(&conn());
        next.Start(CUrlBulkEditor::Move, ids.mid(100, 50), b);
        EXPECT_TRUE(next.RunAll()) << c.op << ": " << next.GetError().toStdString();
        EXPECT_EQ(Count(QString("url_type_id = %1").arg(b)), c.op == CUrlBulkEditor::Delete ? 52 : 152) << c.op;
        file->Close();
    }
}

TEST_F(BulkFile, ABusyFileFailsAtTheStartOfABatchAndWritesNothing) {
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    conn().SetCommandTimeout(0);
    CUrlBulkEditor editor(&conn());
    editor.Start(CUrlBulkEditor::Move, ids, b);
    EXPECT_FALSE(editor.RunAll());
    EXPECT_EQ(editor.GetError(), "database is locked");
    EXPECT_EQ(editor.GetDone(), 0);
    other.Execute("rollback");
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(a)), 300);
}

// While another program holds the file, a step ends at once without writing
// (the window lets events in before the next), and the work goes on once the
// file is free.
TEST_F(BulkFile, AHeldFileIsAskedForAgainAtTheNextStep) {
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    CUrlBulkEditor editor(&conn());
    editor.Start(CUrlBulkEditor::Move, ids, b);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(editor.Step());
        EXPECT_FALSE(editor.HasFailed()) << editor.GetError().toStdString();
        EXPECT_EQ(editor.GetCommits(), 0);
    }
    other.Execute("rollback");
    EXPECT_TRUE(editor.RunAll());
    EXPECT_EQ(editor.GetDone(), 300);
    EXPECT_EQ(Count(QString("url_type_id = %1").arg(b)), 302);
}

// The program killed between two batches: what the committed batches did is
// counted in the file, since each batch raises the counter in its own
// transaction (a move or copy by its rows, a delete once).
TEST_F(BulkFile, EachBatchCountsItsOwnChangesInTheFile) {
    ASSERT_TRUE(file->SetFileProperty("modify_times", "4"));
    const struct {
        CUrlBulkEditor::Operation op;
        int from;
        long counter;   // after two batches of 40
    } cases[] = {
        {CUrlBulkEditor::Move, 0, 84},
        {CUrlBulkEditor::Copy, 100, 164},
        {CUrlBulkEditor::Delete, 200, 165},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.op));
        CUrlBulkEditor editor(&conn());
        editor.SetBatchRows(40);
        editor.Start(c.op, ids.mid(c.from, 100), b);
        ASSERT_TRUE(editor.Step());
        ASSERT_TRUE(editor.Step());
        EXPECT_EQ(editor.GetDone(), 80);
        // Ends here, the third batch never run.
        EXPECT_EQ(tavlex_test::FileColumn(file->path(), "modify_times"), QString::number(c.counter));
    }
}

// The two runs of the status commands: a delete of invalid bookmarks takes
// only those still invalid at their batch (a check may have found one valid
// again since its key was read), a status run writes the three flags alone;
// each counts once however many batches it takes.
TEST_F(BulkFile, InvalidDeletesAndStatusWritesCountOnceAndTouchOnlyTheirRows) {
    ASSERT_TRUE(file->SetFileProperty("modify_times", "0"));
    ASSERT_TRUE(file->Exec("update tx_url set url_isvalid = 'N' where url_id % 3 = 0"));
    QVector<long> invalid;
    for (long id : ids)
        if (id % 3 == 0) invalid.append(id);
    ASSERT_TRUE(file->Exec(QString("update tx_url set url_isvalid = 'Y' where url_id = %1").arg(invalid[4])));
    {
        CUrlBulkEditor editor(&conn());
        editor.SetBatchRows(7);
        editor.Start(CUrlBulkEditor::DeleteInvalid, invalid);
        ASSERT_TRUE(editor.RunAll()) << editor.GetError().toStdString();
        EXPECT_GT(editor.GetCommits(), 5);
        EXPECT_EQ(editor.GetDone(), invalid.size() - 1);
    }
    EXPECT_EQ(Count(QString("url_isvalid = 'N' and url_type_id = %1").arg(a)), 0);
    EXPECT_EQ(Count(QString("url_id = %1").arg(invalid[4])), 1) << "found valid again: it stays";
    EXPECT_EQ(tavlex_test::FileColumn(file->path(), "modify_times"), "1");

    const QStringList flags{"url_isvalid", "url_isduplicated", "url_isupdated", "edit_flag"};
    const QString before = Cells(ids[1], flags);
    {
        CUrlBulkEditor editor(&conn());
        editor.SetBatchRows(5);
        editor.SetStatusFlags(false, true, false);
        editor.Start(CUrlBulkEditor::Status, {ids[1], ids[2], inB[0]});
        ASSERT_TRUE(editor.RunAll()) << editor.GetError().toStdString();
    }
    for (long id : {ids[1], ids[2], inB[0]})
        EXPECT_EQ(tavlex_test::UrlCell(conn(), id, "url_isvalid") + tavlex_test::UrlCell(conn(), id, "url_isduplicated") +
                      tavlex_test::UrlCell(conn(), id, "url_isupdated") + tavlex_test::UrlCell(conn(), id, "edit_flag"),
                  "NYNE");
    EXPECT_EQ(Cells(ids[1], flags), before) << "nothing else of the row is written";
    EXPECT_EQ(tavlex_test::UrlCell(conn(), ids[4], "url_isduplicated"), "<null>");
    EXPECT_EQ(tavlex_test::FileColumn(file->path(), "modify_times"), "2");
}

// Another program deletes the target folder between two batches: the next
// batch writes nothing and the work ends; what the first moved stays.
TEST_F(BulkFile, AMoveOrCopyEndsWhenAnotherProgramDeletedItsFolder) {
    for (CUrlBulkEditor::Operation op : {CUrlBulkEditor::Move, CUrlBulkEditor::Copy}) {
        SCOPED_TRACE(op);
        const long target = file->AddFolder(b, "Target");
        const long urlsBefore = Count("1");
        CUrlBulkEditor editor(&conn());
        editor.SetBatchRows(100);
        editor.Start(op, ids, target);
        ASSERT_TRUE(editor.Step());
        ASSERT_EQ(editor.GetDone(), 100);
        {
            CQDDBConnect other;
            ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
            ASSERT_TRUE(other.Execute(QString("delete from tx_type where type_id = %1").arg(b)));   // the parent
        }
        EXPECT_FALSE(editor.Step());
        EXPECT_TRUE(editor.IsTargetGone());
        EXPECT_FALSE(editor.HasFailed());
        EXPECT_TRUE(editor.IsFinished());
        EXPECT_EQ(editor.GetDone(), 100);
        EXPECT_EQ(Count(QString("url_type_id = %1").arg(target)), 100);
        EXPECT_EQ(Count("1"), urlsBefore + (op == CUrlBulkEditor::Copy ? 100 : 0));
        EXPECT_NE(sqlite3_get_autocommit(conn().GetConnection()), 0);   // no transaction left open
        // Into a folder that was never there: nothing at all.
        CUrlBulkEditor none(&conn());
        none.Start(op, ids, 99999999);
        EXPECT_TRUE(none.RunAll());
        EXPECT_TRUE(none.IsTargetGone());
        EXPECT_EQ(none.GetDone(), 0);
        // b again for the next round, with its two bookmarks.
        ASSERT_TRUE(file->Exec(QString("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                       "values (%1, 'B', 0, 'A')").arg(b)));
        ASSERT_TRUE(file->Exec(QString("update tx_url set url_type_id = %1 where url_type_id = %2").arg(a).arg(target)));
    }
}
