/*
 * Tests how the recordset reads fields: texts, longs, floats and bytes, by name or by position,
 * with NULL, EOF, unknown-field and conversion cases. It also checks bulk reads into flat text or
 * UTF-8 cell lists, which must match cell-by-cell reads, as well as cursor moves, statement
 * handling and quote escaping. Last come byte-order marks and the character boundaries of cut
 * reads. Each fixture test starts from a fresh file with one five-column table.
 */
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<tavlex_test::BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("rs") + "/r.tx");
        ASSERT_TRUE(file->ok());
        ASSERT_TRUE(file->Exec("create table t (id INTEGER, txt TEXT, num INTEGER, r REAL, b BLOB)"));
    }
    CQDDBConnect& conn() { return file->connection(); }
    std::unique_ptr<tavlex_test::BookmarkFileBuilder> file;
};

} // namespace

TEST_F(RecordsetTest, FieldReadingRules) {
    const QString longText(5000, QChar('z'));
    ASSERT_TRUE(file->Exec("insert into t values (1, NULL, NULL, NULL, NULL)"));
    ASSERT_TRUE(file->Exec("insert into t values (2, 'abc  \t ', 42, 2.5, x'0102')"));
    ASSERT_TRUE(file->Exec("insert into t values (3, '12abc', 7, 1e300, x'')"));
    ASSERT_TRUE(file->Exec("insert into t values (4, ' 17 ', 2147483647, -3.5, NULL)"));
    // The 5000-character text is well past 2048, the length the cases below expect to come back
    // whole.
    ASSERT_TRUE(file->Exec(QString("insert into t values (5, '%1', -8, 0, NULL)").arg(longText)));

    struct Case {
        int id;
        const char* field;
        bool textOk; QString text;   // GetFieldText
        bool longOk; long number;    // GetFieldLong
    } cases[] = {
        {1, "txt", true, "", true, 0},             // NULL: empty text, 0
        {1, "num", true, "", true, 0},
        {2, "txt", true, "abc", false, 0},         // trailing blanks removed; not a number
        {2, "NUM", true, "42", true, 42},          // any case of the field name
        {2, "r", true, "2.5", true, 3},            // a real rounds to the nearest long
        {3, "txt", true, "12abc", false, 0},       // strict: no leading-digits parse
        {3, "r", true, "1e+300", false, 0},        // out of range
        {4, "txt", true, " 17", true, 17},         // leading blanks kept in text, number parses
        {4, "num", true, "2147483647", true, 2147483647},
        {5, "txt", true, longText, false, 0},      // 2048 characters and more come back whole
        {5, "num", true, "-8", true, -8},
    };
    CQDDBRecordset rs(&conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("id %1 field %2").arg(c.id).arg(c.field).toStdString());
        ASSERT_TRUE(rs.Open(QString("select * from t where id = %1").arg(c.id)));
        // Sentinel: every case here expects the text to be replaced, so "untouched" surviving
        // would show a skipped write.
        QString text = "untouched";
        EXPECT_EQ(rs.GetFieldText(c.field, text), c.textOk);
        EXPECT_EQ(text, c.text);
        // Sentinel 99: each failing conversion expects 0, so a failed long conversion zeroes its
        // output rather than leaving it.
        long n = 99;
        EXPECT_EQ(rs.GetFieldLong(c.field, n), c.longOk);
        EXPECT_EQ(n, c.number);
        if (!c.longOk) {
            EXPECT_TRUE(rs.GetLastError().startsWith("field data type conversion error"));
        }
    }

    // Read as texts, every cell is what GetFieldTextAt gives for it.
    {
        std::vector<QString> cells;
        CQDDBRecordset texts(&conn());
        // Parameter 0 matches every id from 1 to 5, so this reads the whole table; the set is
        // closed afterwards.
        ASSERT_TRUE(texts.ReadTexts("select * from t where id > ? order by id", {0}, cells));
        EXPECT_TRUE(texts.IsClosed());
        ASSERT_EQ(texts.GetFieldCount(), 5);
        ASSERT_TRUE(rs.Open("select * from t order by id"));
        size_t at = 0;
        for (; !rs.IsEOF(); rs.MoveNext())
            for (int c = 0; c < 5; ++c, ++at) {
                QString want;
                ASSERT_TRUE(rs.GetFieldTextAt(c, want));
                ASSERT_LT(at, cells.size());
                EXPECT_EQ(cells[at], want) << "row " << at / 5 << " column " << c;
            }
        EXPECT_EQ(at, cells.size());
        EXPECT_FALSE(texts.ReadTexts("select nope from t", {}, cells));
        // A failed read empties the list rather than leaving the earlier cells.
        EXPECT_TRUE(cells.empty());
        EXPECT_TRUE(texts.GetLastError().startsWith("error executing the SQL statement"));
    }

    // At EOF: text unchanged and FALSE; long 0 and FALSE.
    ASSERT_TRUE(rs.Open("select * from t where id = 99"));
    EXPECT_TRUE(rs.IsEOF());
    QString text = "kept";
    long n = 5;
    EXPECT_FALSE(rs.GetFieldText("txt", text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(rs.GetFieldLong("num", n));
    EXPECT_EQ(n, 0);

    // An unknown field: FALSE, value unchanged, a field-value error.
    ASSERT_TRUE(rs.Open("select * from t where id = 2"));
    n = 5;
    EXPECT_FALSE(rs.GetFieldLong("nope", n));
    // Unlike a failed conversion, which sets 0, an unknown field leaves the output at its old 5.
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(rs.GetLastError().startsWith("error getting the field value: "));
    // Index 9 is past the five columns.
    EXPECT_FALSE(rs.GetFieldTextAt(9, text));

    // Floats and bytes.
    double d = 0;
    EXPECT_TRUE(rs.GetFieldFloat("r", d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FALSE(rs.GetFieldFloat("txt", d));
    char buf[4] = {};
    // GetFieldBytes returns the bytes copied, capped by the buffer size: the two-byte blob gives 1
    // into a 1-byte room and 2 into a 4-byte one, the second byte being 2.
    EXPECT_EQ(rs.GetFieldBytes("b", buf, 1), 1);
    EXPECT_EQ(rs.GetFieldBytes("b", buf, 4), 2);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(rs.GetFieldBytes("txt", buf, 4), -1) << "not bytes";
    ASSERT_TRUE(rs.Open("select * from t where id = 3"));
    // An empty blob reads as 0 bytes, while NULL below gives -1, as a text does.
    EXPECT_EQ(rs.GetFieldBytes("b", buf, 4), 0);
    ASSERT_TRUE(rs.Open("select * from t where id = 1"));
    EXPECT_EQ(rs.GetFieldBytes("b", buf, 4), -1) << "NULL";
}

// Read as UTF-8, every cell is the bytes of the text GetFieldTextAt gives
// for it, whatever the value: ASCII passes as it stands, less its trailing
// blanks, and anything else as the string makes it.
TEST_F(RecordsetTest, Utf8TextsAreTheBytesOfTheTexts) {
    ASSERT_TRUE(file->Exec("create table u (id INTEGER PRIMARY KEY, v)"));   // no affinity: values stay as given
    // The values mix NULL, blanks and control characters, leading blanks, non-ASCII letters, raw
    // byte sequences cast to text, integers at the 64-bit limit, reals including -0.0, blobs, and
    // one 70000-character text.
    const std::string values[] = {
        "NULL", "''", "'plain'", "'a' || char(9, 10, 11, 12, 13, 32)", "'  lead'", "'a' || char(31)",
        "'\u00e9t\u00e9'", "'x' || char(160)", "'x' || char(12288)", "'x' || char(133)", "'x' || char(160) || 'y'",
        "cast(x'41ff42' as text)", "cast(x'eda080' as text)", "cast(x'efbbbf41' as text)", "cast(x'410042' as text)",
        "42", "-9223372036854775808", "0", "2.5", "1e300", "-0.0", "x''", "x'0102'", "x'612020'", "x'c3a9'",
        "'" + std::string(70000, 'w') + "'",   // longer than the first room of the buffer
    };
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(file->Exec(QString("insert into u values (%1, %2)").arg(i).arg(QString::fromStdString(values[i]))));
    const QString sql = "select id, v from u where id >= ? order by id";
    CQDDBRecordset rs(&conn()), texts(&conn());
    CQDDBRecordset::Utf8Cells cells;
    // Pass 0 reads from id 0 and pass 1 from id 1; the second reuses the cell buffer the first
    // filled.
    for (int pass = 0; pass < 2; ++pass) {   // the second into the room the first left
        SCOPED_TRACE(pass);
        ASSERT_TRUE(texts.ReadUtf8Texts(sql, {pass}, cells));
        EXPECT_TRUE(texts.IsClosed());
        ASSERT_EQ(texts.GetFieldCount(), 2);
        ASSERT_TRUE(rs.Open(sql, {pass}));
        size_t at = 0;
        for (; !rs.IsEOF(); rs.MoveNext())
            for (int c = 0; c < 2; ++c, ++at) {
                QString want;
                ASSERT_TRUE(rs.GetFieldTextAt(c, want));
                ASSERT_LT(at, cells.size());
                // at / 2 is the row within the pass, and pass 1 skips id 0, so the value index is
                // at / 2 + pass: in pass 1, at = 4 is row 2, which holds value 3.
                EXPECT_EQ(cells.cell(at).toByteArray(), want.toUtf8()) << "value " << values[at / 2 + size_t(pass)].substr(0, 40);
            }
        EXPECT_EQ(at, cells.size());
    }
    EXPECT_FALSE(texts.ReadUtf8Texts("select nope from u", {}, cells));
    // A failed read leaves no cells.
    EXPECT_EQ(cells.size(), 0u);
    EXPECT_TRUE(texts.GetLastError().startsWith("error executing the SQL statement"));
}

TEST_F(RecordsetTest, StatementsCursorAndClosedSet) {
    CQDDBRecordset rs(&conn());
    EXPECT_TRUE(rs.IsClosed());
    EXPECT_TRUE(rs.IsEOF()) << "a closed set reads as EOF so loops end";
    EXPECT_FALSE(rs.MoveNext());
    // A closed set counts 0 records.
    EXPECT_EQ(rs.GetRecordCount(), 0);

    ASSERT_TRUE(rs.Open("insert into t (id, txt) values (1, 'a')"));
    EXPECT_TRUE(rs.IsClosed()) << "a change statement leaves the set closed";
    ASSERT_TRUE(rs.Open("insert into t (id, txt) values (2, 'b')"));
    ASSERT_TRUE(rs.Open("insert into t (id, txt) values (3, 'c')"));

    EXPECT_FALSE(rs.Open("select * from no_table"));
    // The message must name the statement error, carry a number after the colon and end with
    // ";\n".
    EXPECT_TRUE(QRegularExpression("^error executing the SQL statement: \\d+ .*;\\n$")
                    .match(rs.GetLastError()).hasMatch()) << rs.GetLastError().toStdString();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_FALSE(rs.Open("delete from t; delete from tx_file")) << "one statement per call";
    ASSERT_TRUE(rs.Open("select count(*) as TCount from t"));
    long count = 0;
    ASSERT_TRUE(rs.GetFieldLong("TCount", count));
    EXPECT_EQ(count, 3);

    ASSERT_TRUE(rs.Open("select id, txt from t order by id"));
    // GetRecordCount gives the full 3 before any move.
    EXPECT_EQ(rs.GetRecordCount(), 3);
    QStringList seen;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QString t;
        ASSERT_TRUE(rs.GetFieldTextAt(1, t));
        seen << t;
    }
    EXPECT_EQ(seen, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(rs.MoveNext()) << "past EOF";
    // From the last row (id 3), MovePrevious reaches id 2 and Move(-1) reaches id 1.
    ASSERT_TRUE(rs.MoveLast());
    long id = 0;
    rs.GetFieldLongAt(0, id);
    EXPECT_EQ(id, 3);
    ASSERT_TRUE(rs.MovePrevious());
    ASSERT_TRUE(rs.Move(-1));
    rs.GetFieldLong("id", id);
    EXPECT_EQ(id, 1);
    // Move(10) past the end fails; a further MovePrevious then reaches BOF.
    EXPECT_FALSE(rs.Move(10));
    ASSERT_TRUE(rs.MovePrevious());
    EXPECT_TRUE(rs.IsBOF());

    // The limit of 2 applies to the next Open, cutting its 3 rows to 2.
    ASSERT_TRUE(rs.SetMaxRecords(2));
    ASSERT_TRUE(rs.Open("select id from t"));
    EXPECT_EQ(rs.GetRecordCount(), 2);
    EXPECT_TRUE(rs.Close());
    // Closing an already closed set returns false.
    EXPECT_FALSE(rs.Close());

    // A kept query follows a change of the table's columns.
    ASSERT_TRUE(rs.Open("select * from t where id = 1"));
    EXPECT_EQ(rs.GetFieldCount(), 5);
    ASSERT_TRUE(rs.Open("alter table t add column extra TEXT"));
    ASSERT_TRUE(rs.Open("select * from t where id = 1"));
    EXPECT_EQ(rs.GetFieldCount(), 6);
    EXPECT_EQ(rs.GetFieldName(5), "extra");

    // No statement outlives Open: the connection closes at once.
    ASSERT_TRUE(rs.Open("select id from t"));
    // Close succeeds right after a select, and afterwards the recordset cannot open on the closed
    // connection.
    EXPECT_TRUE(conn().Close());
    EXPECT_FALSE(rs.Open("select id from t"));
}

TEST(CQDDBRecordsetStatic, EscapeQuotesDoublesEveryQuote) {
    // Each single quote is doubled, so two quotes become four; text without quotes and the empty
    // text pass through unchanged.
    struct { QString in, out; } cases[] = {{"O'Neil", "O''Neil"}, {"''", "''''"}, {"none", "none"}, {"", ""}};
    for (auto& c : cases) {
        QString s = c.in;
        CQDDBRecordset::EscapeQuotes(s);
        EXPECT_EQ(s, c.out);
    }
}

// A stored text that begins with U+FEFF keeps it, whichever way it is read;
// a cut read stops after so many characters, never inside one.
TEST_F(RecordsetTest, TextsKeepALeadingByteOrderMarkAndCutOnWholeCharacters) {
    ASSERT_TRUE(file->Exec(QString::fromUtf8("insert into t values (1, '\ufeffmark', 0, 0, NULL)")));
    // Row 2's text has a two-byte letter, a character outside the basic plane and two trailing
    // blanks.
    ASSERT_TRUE(file->Exec(QString::fromUtf8("insert into t values (2, 'a\u00e9\U0001F600z  ', 0, 0, NULL)")));
    const QString marked = QString(QChar(0xFEFF)) + "mark";
    CQDDBRecordset rs(&conn());
    ASSERT_TRUE(rs.Open("select txt from t where id = 1"));
    QString v;
    ASSERT_TRUE(rs.GetFieldText("txt", v));
    EXPECT_EQ(v, marked);
    std::vector<QString> cells;
    ASSERT_TRUE(rs.ReadTexts("select txt from t order by id", {}, cells));
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], marked);
    // A full read drops the two trailing blanks.
    EXPECT_EQ(cells[1], QString::fromUtf8("a\u00e9\U0001F600z"));
    // Cuts count characters, not UTF-16 units: 3 keeps the whole U+1F600 although it takes two
    // units. A cut of 5 keeps one trailing blank, while 9 reaches the end and the blanks go as in
    // a full read.
    const struct {
        int chars;
        const char* text;
    } cuts[] = {{1, "a"}, {2, "a\u00e9"}, {3, "a\u00e9\U0001F600"}, {5, "a\u00e9\U0001F600z "}, {9, "a\u00e9\U0001F600z"}};
    for (const auto& c : cuts) {
        ASSERT_TRUE(rs.ReadTexts("select txt from t where id = 2", {}, cells, c.chars));
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0], QString::fromUtf8(c.text)) << c.chars;
    }
}
