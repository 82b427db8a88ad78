/*
 * Tests the row editor, which opens one row of a table by its key column, or a new row when the
 * key is -1. It holds the column values as texts and writes them back with Update, Delete or
 * SaveAsNew. The cases cover new keys, the exact insert and update statements with their edit
 * flags, columns another connection changed, non-numbers in number columns and rows marked
 * deleted. They also cover updates that find no row, copying a row into another file and mapping
 * declared column types to value kinds. cell reads one field through a plain recordset for
 * checking.
 */
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class RowEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<tavlex_test::BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("row") + "/r.tx");
        ASSERT_TRUE(file->ok());
    }
    CQDDBConnect& conn() { return file->connection(); }
    QString cell(const QString& sql, const QString& field) {
        CQDDBRecordset rs(&conn());
        QString v = "<no row>";
        // Both a failed select and an empty result leave "<no row>", since reading at EOF keeps
        // the value.
        if (rs.Open(sql)) rs.GetFieldText(field, v);
        return v;
    }
    std::unique_ptr<tavlex_test::BookmarkFileBuilder> file;
};

} // namespace

TEST_F(RowEditorTest, KeyAllocation) {
    // New keys start at 1000000. A largest key below that is added to it plus one (41 gives
    // 1000042), and a largest key at or above it is simply followed by the next number.
    struct Case { const char* name; QList<long> existing; long next; } cases[] = {
        {"empty table", {}, 1000000},
        {"one key", {1000000}, 1000001},
        {"largest key 41", {3, 41}, 1000042},
        {"inside the block", {1000000, 1500000}, 1500001},
        {"last key of the block", {1000000, 1999998}, 1999999},
        {"block full", {1000000, 1999999}, 2000000},
        {"past the block", {1000000, 1999999, 2000000, 2000005}, 2000006},
        {"counts hidden rows", {1000007}, 1000008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied so that each case sees only its own keys.
        ASSERT_TRUE(file->Exec("delete from tx_url"));
        for (long k : c.existing)
            ASSERT_TRUE(file->Exec(QString("insert into tx_url (url_id, edit_flag) values (%1, 'D')").arg(k)));
        CQDDBRowEditor row;
        ASSERT_TRUE(row.Open("tx_url", "url_id", -1, &conn()));
        // NextKey previews the key the insert then receives.
        EXPECT_EQ(row.NextKey(), c.next);
        ASSERT_TRUE(row.SetText("url_name", "n"));
        ASSERT_TRUE(row.Update()) << row.GetLastError().toStdString();
        EXPECT_EQ(row.GetKeyValue(), c.next);
    }
    // A key past the largest a 32-bit key can hold fails instead of wrapping.
    ASSERT_TRUE(file->Exec("insert into tx_url (url_id) values (2147483647)"));
    CQDDBRowEditor row;
    ASSERT_TRUE(row.Open("tx_url", "url_id", -1, &conn()));
    EXPECT_EQ(row.NextKey(), -1);
    row.SetText("url_name", "x");
    EXPECT_FALSE(row.Update());
    // Keys are per table.
    CQDDBRowEditor folder;
    ASSERT_TRUE(folder.Open("tx_type", "type_id", -1, &conn()));
    // tx_type starts at 1000000 although tx_url holds larger keys.
    EXPECT_EQ(folder.NextKey(), 1000000);
}

TEST_F(RowEditorTest, InsertAndUpdateStatementsAndEditFlag) {
    CQDDBRowEditor row;
    ASSERT_TRUE(row.Open("tx_type", "type_id", -1, &conn()));
    EXPECT_TRUE(row.IsNew());
    long v = 7;
    EXPECT_TRUE(row.GetLong("check_interval", v)) << "a new row's unset column";
    EXPECT_EQ(v, 0);
    // An unknown column also reads as 0 and succeeds.
    EXPECT_TRUE(row.GetLong("no_such_column", v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(row.SetText("type_id", "5")) << "the key column is not set by hand";
    EXPECT_FALSE(row.SetText("no_such_column", "5"));
    EXPECT_FALSE(row.SetText("TYPE_NAME", "x")) << "column names compare with case";
    ASSERT_TRUE(row.SetText("type_name", "O'Neil"));
    ASSERT_TRUE(row.SetLong("parent_id", 0));
    // An empty text in check_interval becomes NULL in the insert, while the empty notes stays ''.
    ASSERT_TRUE(row.SetText("check_interval", ""));
    ASSERT_TRUE(row.SetText("notes", ""));
    EXPECT_EQ(row.GetState(), CQDDBRowEditor::StateAdded);
    ASSERT_TRUE(row.Update()) << row.GetLastError().toStdString();
    // GetLastOperation gives 0 after this insert and 1 after the update below.
    EXPECT_EQ(row.GetLastOperation(), 0);
    // The statement lists the key, the set columns and edit_flag 'A', with the quote doubled.
    EXPECT_EQ(row.GetLastStatement(),
              "insert into tx_type (type_id, type_name, parent_id, edit_flag, notes, check_interval) "
              "values (1000000, 'O''Neil', 0, 'A', '', NULL)");
    EXPECT_EQ(row.GetState(), CQDDBRowEditor::StateClean);
    EXPECT_EQ(row.GetKeyValue(), 1000000);
    EXPECT_EQ(cell("select * from tx_type", "type_name"), "O'Neil");
    EXPECT_EQ(cell("select * from tx_type", "edit_flag"), "A");
    EXPECT_FALSE(row.Update()) << "a clean row has nothing to write";

    // The same editor on the next new row starts from nothing again.
    ASSERT_TRUE(row.Open("tx_type", "type_id", -1, &conn()));
    QString fresh;
    ASSERT_TRUE(row.GetText("type_name", fresh));
    // An unset column reads as the text "NULL" through GetText, while GetLong above gave 0.
    EXPECT_EQ(fresh, "NULL");
    ASSERT_TRUE(row.SetText("type_name", "second"));
    ASSERT_TRUE(row.Update());
    // Only the key, the set column and the edit flag appear; nothing from the earlier row carries
    // over.
    EXPECT_EQ(row.GetLastStatement(), "insert into tx_type (type_id, type_name, edit_flag) values (1000001, 'second', 'A')");
    ASSERT_TRUE(file->Exec("delete from tx_type where type_id = 1000001"));

    CQDDBRowEditor edit;
    ASSERT_TRUE(edit.Open("tx_type", "type_id", 1000000, &conn()));
    EXPECT_EQ(edit.GetState(), CQDDBRowEditor::StateClean);
    EXPECT_FALSE(edit.Update()) << "no setter called";
    QString name;
    ASSERT_TRUE(edit.GetText("type_name", name));
    EXPECT_EQ(name, "O'Neil") << "loaded values are plain texts";
    ASSERT_TRUE(edit.SetText("keywords", "k"));
    EXPECT_EQ(edit.GetState(), CQDDBRowEditor::StateEdited);
    ASSERT_TRUE(edit.Update()) << edit.GetLastError().toStdString();
    EXPECT_EQ(edit.GetLastOperation(), 1);
    EXPECT_EQ(edit.GetLastStatement(), "update tx_type set edit_flag = 'E', keywords = 'k' where type_id = 1000000")
        << "only what was set, and the edit flag";
    EXPECT_EQ(cell("select * from tx_type", "type_name"), "O'Neil");
    EXPECT_EQ(cell("select * from tx_type", "edit_flag"), "E");
    EXPECT_EQ(cell("select * from tx_type", "keywords"), "k");
}

// A row loaded, then changed by another connection, then written: the
// other writer's columns stay, and columns left NULL are not turned into ''.
TEST_F(RowEditorTest, AnUpdateKeepsWhatAnotherWriterChangedAndNullsLeftAlone) {
    // The bookmark is stored with url_isvalid 'N', which the update below sets to NULL.
    const long id = file->AddBookmark(0, "page", "http://page.example/", {{"url_isvalid", "N"}});
    ASSERT_GT(id, 0);
    CQDDBRowEditor row;
    ASSERT_TRUE(row.Open("tx_url", "url_id", id, &conn()));
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(file->path(), "", CQDDBConnect::DatabasePassword()));
        // The other connection changes two columns after the row was loaded, so the editor still
        // holds their old values.
        ASSERT_TRUE(other.Execute(QString("update tx_url set url_doctype = 'text/html', url_doclen = 9 "
                                          "where url_id = %1").arg(id)));
    }
    ASSERT_TRUE(row.SetText("url_name", "renamed"));
    ASSERT_TRUE(row.SetNull("url_isvalid"));
    // Only the columns set here are written, which is why the other writer's changes survive.
    ASSERT_TRUE(row.Update()) << row.GetLastError().toStdString();
    const QString where = QString(" from tx_url where url_id = %1").arg(id);
    EXPECT_EQ(cell("select url_name" + where, "url_name"), "renamed");
    EXPECT_EQ(cell("select url_doctype || '/' || url_doclen as v" + where, "v"), "text/html/9");
    EXPECT_EQ(cell("select typeof(url_isvalid) as v" + where, "v"), "null") << "SetNull writes NULL into text";
    EXPECT_EQ(cell("select typeof(url_mailto) as v" + where, "v"), "null") << "a NULL left alone stays NULL";
    // A value set after SetNull is a value again.
    ASSERT_TRUE(row.SetText("url_isvalid", "Y"));
    ASSERT_TRUE(row.Update());
    EXPECT_EQ(cell("select url_isvalid" + where, "url_isvalid"), "Y");
}

TEST_F(RowEditorTest, NumberColumnsTakeOnlyNumbers) {
    const long other = file->AddBookmark(0, "other", "http://x/", {{"url_authpwd", "secret"}});
    ASSERT_GT(other, 0);
    // Empty text and "NULL" both store NULL, which reads back as empty text, and "1e3" is stored
    // as 1000. Any other value that is not a number fails Update, including texts shaped like SQL.
    struct Case { const char* value; bool ok; const char* stored; } cases[] = {
        {"42", true, "42"},
        {" -7 ", true, "-7"},
        {"", true, ""},
        {"NULL", true, ""},
        {"1e3", true, "1000"},
        {"12abc", false, ""},
        {"(select url_authpwd from tx_url)", false, ""},
        {"0 or 1", false, ""},
        {"1); delete from tx_url; --", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CQDDBRowEditor row;
        ASSERT_TRUE(row.Open("tx_url", "url_id", -1, &conn()));
        ASSERT_TRUE(row.SetText("url_name", "new"));
        ASSERT_TRUE(row.SetText("url_doclen", c.value));
        EXPECT_EQ(row.Update(), c.ok);
        if (!c.ok) {
            // A refused insert leaves no key.
            EXPECT_EQ(row.GetKeyValue(), -1);
            EXPECT_TRUE(row.GetLastError().contains("url_doclen")) << row.GetLastError().toStdString();
            continue;
        }
        EXPECT_EQ(cell(QString("select * from tx_url where url_id = %1").arg(row.GetKeyValue()), "url_doclen"),
                  c.stored);
        // The same rule holds when an existing row is written back.
        ASSERT_TRUE(row.Open("tx_url", "url_id", row.GetKeyValue(), &conn()));
        ASSERT_TRUE(row.SetText("url_level", c.value));
        EXPECT_TRUE(row.Update());
    }
    CQDDBRowEditor edit;
    ASSERT_TRUE(edit.Open("tx_url", "url_id", other, &conn()));
    ASSERT_TRUE(edit.SetText("url_level", "(select 5)"));
    EXPECT_FALSE(edit.Update());
    // The refused update leaves url_level empty.
    EXPECT_EQ(cell(QString("select * from tx_url where url_id = %1").arg(other), "url_level"), "");
    // The other bookmark plus the five accepted values make 6 rows; the four refused values added
    // none.
    EXPECT_EQ(cell("select count(*) as TCount from tx_url", "TCount"), "6") << "nothing else was inserted";
}

TEST_F(RowEditorTest, OpenFailsOnMissingOrDeletedRows) {
    // Folders flagged 'D' and 'X': the first cannot be opened, the second can.
    const long hidden = file->AddFolder(0, "hidden", "D");
    const long marked = file->AddFolder(0, "marked", "X");
    ASSERT_GT(hidden, 0);
    CQDDBRowEditor row;
    EXPECT_FALSE(row.Open("tx_type", "type_id", 4242, &conn())) << "no row has the key";
    EXPECT_EQ(row.GetKeyValue(), -1);
    EXPECT_FALSE(row.Open("tx_type", "type_id", hidden, &conn())) << "marked deleted";
    EXPECT_TRUE(row.Open("tx_type", "type_id", marked, &conn())) << "'X' loads";
    // An empty table name and a missing table both fail to open.
    EXPECT_FALSE(row.Open("", "type_id", marked, &conn()));
    EXPECT_FALSE(row.Open("no_table", "id", -1, &conn()));

    ASSERT_TRUE(row.Open("tx_type", "type_id", marked, &conn()));
    // Delete flags the row 'D' rather than removing it, and leaves the editor on a new row.
    ASSERT_TRUE(row.Delete());
    EXPECT_TRUE(row.IsNew());
    EXPECT_EQ(cell(QString("select * from tx_type where type_id = %1").arg(marked), "edit_flag"), "D");
}

TEST_F(RowEditorTest, UpdateThatMeetsNoRowFails) {
    const long id = file->AddFolder(0, "gone");
    ASSERT_GT(id, 0);
    CQDDBRowEditor row;
    ASSERT_TRUE(row.Open("tx_type", "type_id", id, &conn()));
    ASSERT_TRUE(row.SetText("type_name", "renamed"));
    // Another connection removes the row while it is being edited.
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(file->path(), "", CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute(QString("delete from tx_type where type_id = %1").arg(id)));
    }
    // The update finds no row with the key: it fails, names the key in its error, drops the key to
    // -1 and inserts nothing.
    EXPECT_FALSE(row.Update());
    EXPECT_TRUE(row.GetLastError().contains(QString("type_id = %1").arg(id))) << row.GetLastError().toStdString();
    EXPECT_EQ(row.GetKeyValue(), -1);
    EXPECT_EQ(cell("select count(*) as n from tx_type", "n"), "0") << "nothing was inserted in its place";

    // After a failed update the key is gone: a second try fails as well.
    ASSERT_TRUE(row.SetText("type_name", "again"));
    EXPECT_FALSE(row.Update());
    EXPECT_FALSE(row.GetLastError().isEmpty());
}

TEST_F(RowEditorTest, SaveAsNewCopiesEveryColumnIntoAnotherFile) {
    const long folder = file->AddFolder(0, "F");
    const long src = file->AddBookmark(folder, "O'Neil's page", "http://example.com/",
                                       {{"url_notes", "a note"}, {"url_level", "3"}, {"url_dologs", "last column"},
                                        {"url_lastchktime", "2003-03-28 14:05:09"}});
    ASSERT_GT(src, 0);
    tavlex_test::BookmarkFileBuilder target(tavlex_test::MakeTempSubdir("row2") + "/t.tx");
    ASSERT_TRUE(target.ok());
    // The target already holds one bookmark, so the copy receives the next key, 1000001.
    target.AddBookmark(0, "already there", "http://x/");

    CQDDBRowEditor source, copy;
    ASSERT_TRUE(source.Open("tx_url", "url_id", src, &conn()));
    ASSERT_TRUE(copy.Open("tx_url", "url_id", -1, &target.connection()));
    // CopyFrom takes the column values from the source row; url_type_id is then overridden.
    ASSERT_TRUE(copy.CopyFrom(source));
    ASSERT_TRUE(copy.SetLong("url_type_id", 77));
    copy.SetState(CQDDBRowEditor::StateEdited);
    ASSERT_TRUE(copy.SaveAsNew()) << copy.GetLastError().toStdString();
    EXPECT_EQ(copy.GetKeyValue(), 1000001);

    CQDDBRowEditor a, b;
    ASSERT_TRUE(a.Open("tx_url", "url_id", src, &conn()));
    ASSERT_TRUE(b.Open("tx_url", "url_id", 1000001, &target.connection()));
    // Both files' tx_url tables have 46 columns, so the loop compares each column at the same
    // position.
    ASSERT_EQ(a.GetColumnCount(), 46);
    ASSERT_EQ(b.GetColumnCount(), 46);
    for (int i = 0; i < a.GetColumnCount(); ++i) {
        const QString name = a.ColumnAt(i)->name;
        SCOPED_TRACE(name.toStdString());
        // Every column except the new key and the overridden url_type_id must match the source.
        if (name == "url_id") { EXPECT_EQ(b.ColumnAt(i)->value, "1000001"); }
        else if (name == "url_type_id") EXPECT_EQ(b.ColumnAt(i)->value, "77");
        else EXPECT_EQ(b.ColumnAt(i)->value, a.ColumnAt(i)->value);
    }
    // The last column (index 45) and a name containing a quote are checked by position as well.
    EXPECT_EQ(b.ColumnAt(45)->value, "last column");
    EXPECT_EQ(b.ColumnAt(1)->value, "O'Neil's page");

    // Copies between tables of other shapes are refused.
    CQDDBRowEditor folderRow;
    ASSERT_TRUE(folderRow.Open("tx_type", "type_id", folder, &conn()));
    // tx_type's row has another shape than tx_url's, so copying it is refused.
    EXPECT_FALSE(copy.CopyFrom(folderRow));
    CQDDBRowEditor fresh;
    ASSERT_TRUE(fresh.Open("tx_url", "url_id", -1, &conn()));
    EXPECT_FALSE(fresh.SaveAsNew()) << "only a stored row is saved as new";
}

TEST(CQDDBRowEditorKinds, DeclaredTypesGiveValueKinds) {
    // INTEGER, BIGINT and SMALLINT give 0; REAL, DOUBLE, NUMERIC and DATE give 1; text types, an
    // empty declaration and BLOB give 2.
    struct { const char* decl; int kind; } cases[] = {
        {"INTEGER", 0}, {"BIGINT", 0}, {"SMALLINT", 0}, {"REAL", 1}, {"DOUBLE", 1}, {"NUMERIC", 1},
        {"DATE", 1}, {"TEXT", 2}, {"VARCHAR(255)", 2}, {"", 2}, {"BLOB", 2},
    };
    for (auto& c : cases) EXPECT_EQ(CQDDBRowEditor::KindOfDeclType(c.decl), c.kind) << c.decl;
}
