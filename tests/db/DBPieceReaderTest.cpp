/*
 * Tests a reader that fetches a query's rows in pieces ordered by an integer key column. The
 * pieces together must equal one plain ordered read, no statement may stay open between pieces, a
 * failure mid-read must end the read for good, and bound parameters of each value kind must reach
 * the statement. The fixture fills a 40-row table, and PlainIds gives the reference order.
 * NextPiece turns each of the three read modes into the same rows of texts, so every case runs
 * under records, texts and UTF-8.
 */
#include "db/CQDDBConnect.h"
#include "db/CQDDBPieceReader.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

class PieceReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<tavlex_test::BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("pieces") + "/p.tx");
        ASSERT_TRUE(file->ok());
        ASSERT_TRUE(file->Exec("create table t (id INTEGER PRIMARY KEY, grp INTEGER, txt TEXT)"));
        ASSERT_TRUE(file->Exec("create index t_grp on t (grp)"));
        // Keys inserted out of order, two groups mixed, and a gap in the keys.
        for (int i = 0; i < 40; ++i) {
            // Since 17 and 41 share no factor, (i * 17) % 41 differs for each i below 41. The 1000
            // added on every fifth i keeps those keys apart from the rest, so all 40 keys are
            // distinct: i = 0 gives 1000, i = 1 gives 17, i = 3 gives 10, i = 5 gives 1003. One
            // residue from 0 to 40 is never reached, which leaves the gap.
            const int id = (i * 17) % 41 + (i % 5 == 0 ? 1000 : 0);
            // Odd i go to group 1 and even i to group 0, and each text is "row " followed by its
            // own id, which the first test checks row by row.
            ASSERT_TRUE(file->Exec(QString("insert into t values (%1, %2, 'row %1')").arg(id).arg(i % 2)));
        }
    }
    CQDDBConnect& conn() { return file->connection(); }

    // The ids of one plain read, in key order.
    QStringList PlainIds(const QString& where) {
        CQDDBRecordset rs(&conn());
        QStringList ids;
        // A failed read returns a one-entry sentinel list, so the comparison against it fails
        // visibly instead of matching an empty result.
        if (!rs.Open("select id from t " + where + " order by id")) return {"<failed>"};
        for (QString v; !rs.IsEOF(); rs.MoveNext()) {
            rs.GetFieldTextAt(0, v);
            ids << v;
        }
        return ids;
    }

    enum class As { Records, Texts, Utf8 };
    // Suffix for the trace text naming the read mode; records mode adds nothing.
    static const char* Name(As as) { return as == As::Records ? "" : as == As::Texts ? ", as texts" : ", as UTF-8"; }

    // The next piece's rows, each as its cells' texts, read as records, as texts or as UTF-8.
    static bool NextPiece(CQDDBPieceReader& reader, CQDDBRecordset& rs, As as, std::vector<QStringList>& rows) {
        rows.clear();
        if (as == As::Utf8) {
            CQDDBRecordset::Utf8Cells cells;
            if (!reader.ReadPieceUtf8(rs, cells)) return false;
            const size_t n = size_t(rs.GetFieldCount());
            // Cells come back flat, row after row, n per row: with 2 columns, cells 0 and 1 are
            // the first row and cells 2 and 3 the second. The n > 0 guard keeps a zero field count
            // from looping forever.
            for (size_t at = 0; n > 0 && at < cells.size(); at += n) {
                QStringList row;
                for (size_t c = 0; c < n; ++c) row << QString::fromUtf8(cells.cell(at + c));
                rows.push_back(row);
            }
            return true;
        }
        if (as == As::Texts) {
            std::vector<QString> cells;
            if (!reader.ReadPieceTexts(rs, cells)) return false;
            const size_t n = size_t(rs.GetFieldCount());
            for (size_t at = 0; n > 0 && at < cells.size(); at += n)
                rows.emplace_back(QStringList(cells.begin() + qsizetype(at), cells.begin() + qsizetype(at + n)));
            return true;
        }
        // In records mode ReadPiece leaves rs on the piece's first row, and the loop walks it to
        // EOF.
        if (!reader.ReadPiece(rs)) return false;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList row;
            for (int c = 0; c < rs.GetFieldCount(); ++c) {
                QString v;
                rs.GetFieldTextAt(c, v);
                row << v;
            }
            rows.push_back(row);
        }
        return true;
    }

    std::unique_ptr<tavlex_test::BookmarkFileBuilder> file;
};

} // namespace

TEST_F(PieceReaderTest, ALongResultComesBackWholeAndInKeyOrder) {
    const struct {
        int first, most;
        QVariantList params;
        QString select, where;
    } cases[] = {
        {3, 4, {}, "select txt, id from t", ""},                          // many pieces, key not first
        {1, 1, {}, "select id, txt from t", ""},                          // a row a piece
        {40, 40, {}, "select id, txt from t", ""},                        // exactly one full piece
        {5, 64, {1}, "select id, txt from t where grp = ?", "where grp = 1"},   // a parameter, an index
        {2, 8, {7}, "select id, txt from t where grp = ?", "where grp = 7"},    // nothing at all
    };
    for (const As as : {As::Records, As::Texts, As::Utf8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 in %2..%3%4").arg(c.select).arg(c.first).arg(c.most).arg(Name(as)).toStdString());
            // The key column is named apart from the select, so it may stand anywhere among the
            // selected columns; the first case puts it second.
            CQDDBPieceReader reader(&conn(), c.select, "id", c.params);
            // The two numbers are the first piece's row count and the most any piece may hold;
            // each piece is checked below to have at least one row and at most the second number.
            reader.SetPieceRows(c.first, c.most);
            CQDDBRecordset rs(&conn());
            // Position of id in the selected columns, used to pair each id with its text.
            const int idAt = c.select.startsWith("select id") ? 0 : 1;
            QStringList ids;
            std::vector<QStringList> rows;
            while (NextPiece(reader, rs, as, rows)) {
                for (const QStringList& row : rows) {
                    ASSERT_EQ(row.size(), 2);
                    EXPECT_EQ(row[1 - idAt], "row " + row[idAt]);
                    ids << row[idAt];
                }
                EXPECT_GE(int(rows.size()), 1);
                EXPECT_LE(int(rows.size()), c.most);
            }
            EXPECT_FALSE(reader.Failed()) << reader.GetLastError().toStdString();
            EXPECT_TRUE(reader.AtEnd());
            // Pieces joined must match a single ordered read with the same filter, so no row is
            // lost, doubled or put out of order across piece edges; for grp = 7 both are empty.
            EXPECT_EQ(ids, PlainIds(c.where));
            EXPECT_EQ(reader.GetRowsRead(), ids.size());
            // After the end, a further read returns false and leaves the row list empty.
            EXPECT_FALSE(NextPiece(reader, rs, as, rows));   // at the end it stays there
            EXPECT_TRUE(rows.empty());
        }
    }
}

TEST_F(PieceReaderTest, NothingIsHeldBetweenPiecesSoOthersWriteAndTheConnectionCloses) {
    CQDDBPieceReader reader(&conn(), "select id, txt from t", "id");
    reader.SetPieceRows(4, 4);
    CQDDBRecordset rs(&conn());
    ASSERT_TRUE(reader.ReadPiece(rs));
    // Another connection, which does not wait for a lock, writes and commits in between.
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.SetCommandTimeout(0));
    // With a command timeout of 0 these writes do not wait, so their success mid-read shows that
    // nothing is held after a piece.
    ASSERT_TRUE(other.Execute("insert into t values (5000, 0, 'row 5000')"));
    // Key 1000 sorts after every key in the first piece of 4, so it is deleted before the reader
    // reaches it.
    ASSERT_TRUE(other.Execute("delete from t where id = 1000"));
    // The rest of the rows shows what was written: a row after the cursor
    // comes, a deleted one does not.
    QStringList ids;
    while (reader.ReadPiece(rs))
        for (QString id; !rs.IsEOF(); rs.MoveNext()) ids << (rs.GetFieldTextAt(0, id), id);
    EXPECT_TRUE(ids.contains("5000"));
    EXPECT_FALSE(ids.contains("1000"));
    // A reader given up half-way leaves nothing open either.
    CQDDBPieceReader dropped(&conn(), "select id from t", "id");
    dropped.SetPieceRows(2, 2);
    ASSERT_TRUE(dropped.ReadPiece(rs));
    ASSERT_TRUE(other.Execute("update t set txt = 'changed' where id = 5000"));
    // Close succeeds with one reader dropped after its first piece, which shows that no statement
    // from either reader is still open.
    EXPECT_TRUE(conn().Close());
}

TEST_F(PieceReaderTest, AFailureInTheMiddleIsReportedOnceAndEndsTheRead) {
    const struct {
        const char* what;
        const char* change;   // run between the first and the second piece
        QString select, key;
    } cases[] = {
        {"the table goes", "drop table t", "select id, txt from t", "id"},
        {"a column goes", "alter table t drop column txt", "select id, txt from t", "id"},
        {"the key is no integer", nullptr, "select txt as k, id from t", "k"},
    };
    for (const As as : {As::Records, As::Texts, As::Utf8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + Name(as));
            // Each case rebuilds the fixture, since the case before may have dropped the table or
            // a column.
            SetUp();
            CQDDBPieceReader reader(&conn(), c.select, c.key);
            reader.SetPieceRows(5, 5);
            CQDDBRecordset rs(&conn());
            int pieces = 0, rows = 0;
            std::vector<QStringList> piece;
            while (NextPiece(reader, rs, as, piece)) {
                ++pieces;
                rows += int(piece.size());
                // The change runs after the first piece, so the next piece's statement meets the
                // altered schema.
                if (c.change) {
                    ASSERT_TRUE(file->Exec(c.change));
                }
            }
            // Schema changes fail only on the second piece, after one piece of 5 rows; a key that
            // is not an integer fails on the first, so nothing is read.
            EXPECT_EQ(pieces, c.change ? 1 : 0);
            EXPECT_EQ(rows, c.change ? 5 : 0);
            EXPECT_TRUE(reader.Failed());
            EXPECT_TRUE(reader.AtEnd());
            EXPECT_TRUE(reader.GetLastError().startsWith("error executing the SQL statement")) << reader.GetLastError().toStdString();
            EXPECT_TRUE(rs.IsClosed());
            // Asked again, it reads nothing more and keeps the first reason.
            const QString reason = reader.GetLastError();
            EXPECT_FALSE(NextPiece(reader, rs, as, piece));
            EXPECT_EQ(reader.GetLastError(), reason);
            // The piece count holds only the pieces delivered before the failure.
            EXPECT_EQ(reader.GetPieceCount(), pieces);
        }
    }
}

TEST_F(PieceReaderTest, BoundParametersOfEveryKind) {
    ASSERT_TRUE(file->Exec("create table v (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB)"));
    CQDDBRecordset rs(&conn());
    // The values cover a 64-bit integer beyond 32 bits (1 << 40), a real, a text with a quote and
    // a non-ASCII letter, and two bytes with an embedded zero, whose length is given so that the
    // zero is kept.
    ASSERT_TRUE(rs.Open("insert into v values (?, ?, ?, ?, ?)",
                        {1, qint64(1) << 40, 2.5, QStringLiteral("O'Neil \u00e9"), QByteArray("\x01\x00", 2)}));
    // Null QVariants are stored as NULL, which the count on s is null then finds.
    ASSERT_TRUE(rs.Open("insert into v values (?, ?, ?, ?, ?)", {2, QVariant(), QVariant(), QVariant(), QVariant()}));
    ASSERT_TRUE(rs.Open("select count(*) from v where i = ? and r = ? and s = ? and b = ?",
                        {qint64(1) << 40, 2.5, QStringLiteral("O'Neil \u00e9"), QByteArray("\x01\x00", 2)}));
    long n = 0;
    EXPECT_TRUE(rs.GetFieldLongAt(0, n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(rs.Open("select count(*) from v where s is null", {}));
    EXPECT_TRUE(rs.GetFieldLongAt(0, n));
    EXPECT_EQ(n, 1);
    // A value more than the statement has places for is an error, not dropped unseen.
    EXPECT_FALSE(rs.Open("select id from v where id = ?", {1, 2}));
    EXPECT_FALSE(rs.GetLastError().isEmpty());
}
