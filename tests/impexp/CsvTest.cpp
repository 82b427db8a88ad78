/*
 * Tests the CSV export and import tasks, the CSV text parser and the dialog for choosing fields,
 * each against a bookmark file the fixture builds fresh. An export reads the rows of a folder and
 * its sub-folders and writes them to a file. The tests check its exact bytes, read it back with a
 * strict RFC 4180 reader written here and, when python3 is present, with Python's csv module. They
 * then import it into another folder and compare row by row. Import tests write their own input,
 * including lines a database trigger refuses, and check both what lands in tx_url and what the
 * error text reports.
 */
#include "ImpExpFixture.h"

#include "../uikit/ScreenDir.h"

#include "impexp/CCsvFieldDlg.h"
#include "impexp/CCsvText.h"
#include "impexp/CExportCsv.h"
#include "impexp/CImportCsv.h"
#include "support/FakeMessageSeam.h"
#include "uikit/CFlatListCtrl.h"

#include "views/CListGridDelegate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

// Top holds Sub, and Target stands apart and empty, so exports read from Top and its sub-folder
// while imports land where nothing else is. The base rows give a name and an address holding
// commas, a missing level, and notes with a quote and a line break.
struct CsvTask : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            sub = b.AddFolder(top, "Sub");
            target = b.AddFolder(0, "Target");
            b.AddBookmark(sub, "Inner", "http://inner.example/", {{"url_level", "2"}});
            b.AddBookmark(top, "Plain", "http://plain.example/", {{"url_level", "3"}, {"url_notes", "n"}});
            b.AddBookmark(top, "Smith, J", "http://q.example/?a=1,2", {{"url_notes", "say \"hi\"\nbye"}});
            // Without the awkward rows only three bookmarks exist, which the refused-import test
            // counts on.
            if (!awkward) return;
            b.AddBookmark(top, " lead, trail ", "http://x.example/a,b\"c",
                          {{"url_notes", "line1\r\nline2\nline3\rend"}, {"url_keywords", "\"quoted\""}});
            b.AddBookmark(top, QString::fromUtf8("Caf\u00e9 \u65e5\u672c \U0001F600"), "", {{"url_keywords", ","}});
        });
    }
    // Exports Top, its own rows before those of its sub-folders, with the fields as columns in the
    // order given.
    bool Export(const QStringList& fields, const QString& file) {
        CExportCsv task;
        task.SetFields(fields);
        task.SetPath(file);
        task.SetTarget(Item(top), top);
        return task.Run();
    }
    // The error text is copied out whether or not the run succeeds, so a partly failed import can
    // still be checked.
    bool Import(const QStringList& fields, const QString& file, long folder, QString* error = nullptr) {
        CImportCsv task;
        task.SetFields(fields);
        task.SetPath(file);
        task.SetTarget(Item(folder), folder);
        const bool ok = task.Run();
        if (error) *error = task.GetError();
        return ok;
    }
    // One line per row, values joined by | and rows by newline, as the expected strings show;
    // folder is matched against url_type_id.
    QString Rows(long folder, const char* columns) {
        return Query(QString("select %1 from tx_url where url_type_id = %2 order by url_id").arg(columns).arg(folder));
    }
    long top = 0, sub = 0, target = 0;
    bool awkward = false;   // more rows, with values that need quoting
};

struct CsvAwkwardTask : CsvTask {
    void SetUp() override {
        awkward = true;
        CsvTask::SetUp();
    }
};

const QStringList kThree{"url_name", "url_address", "url_level"};

// A strict RFC 4180 reader: fields split at commas, quoted fields with
// doubled quotes and any characters, records ended by CR LF. A quote in an
// unquoted field or text after a closing quote makes the text invalid.
bool ReadRfc4180(const QString& text, QList<QStringList>& records) {
    QStringList fields;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // A quoted field may hold commas, CR and LF. A doubled quote adds one quote, a lone one
        // ends the field, and reaching the end first makes the whole text invalid: "a""b" gives
        // a"b.
        if (text.at(i) == '"') {
            for (++i;; ++i) {
                if (i >= n) return false;
                if (text.at(i) != '"') field += text.at(i);
                else if (i + 1 < n && text.at(i + 1) == '"') field += text.at(++i);
                else break;
            }
            // Steps past the closing quote, so the next character must be a comma or CR LF;
            // anything else fails below.
            ++i;
        } else {
            while (i < n && text.at(i) != ',' && text.at(i) != '\r' && text.at(i) != '\n') {
                if (text.at(i) == '"') return false;
                field += text.at(i++);
            }
        }
        fields << field;
        field.clear();
        if (i < n && text.at(i) == ',') {
            ++i;
            // A comma as the very last character would need one more field and a CR LF after it,
            // so the text cannot end there.
            if (i == n) return false;
            continue;
        }
        // Every record, the last included, must end in CR LF; a bare LF or CR fails.
        if (text.mid(i, 2) != "\r\n") return false;
        i += 2;
        records << fields;
        fields.clear();
    }
    // An empty text is valid and gives no records.
    return true;
}

// The records as Python's csv module reads the file (default dialect), one
// JSON list per record; false when there is no python3.
bool ReadWithPython(const QString& file, QList<QStringList>& records) {
    const QString python = QStandardPaths::findExecutable("python3");
    // A false return makes the caller skip this comparison rather than fail.
    if (python.isEmpty()) return false;
    QProcess p;
    p.start(python, {"-c", "import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    for row in csv.reader(f): print(json.dumps(row))\n",
                     file});
    // A timeout, a crash or a nonzero exit is treated like a missing interpreter.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    // json.dumps escapes line breaks inside values, so each output line holds exactly one record
    // even when a field spans lines.
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        QStringList fields;
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) fields << v.toString();
        records << fields;
    }
    return true;
}

} // namespace

// Top's two rows come before Inner from Sub. Smith's missing level becomes an empty last field
// with nothing after the comma, and only fields holding a comma or quote are quoted.
TEST_F(CsvTask, ExportWritesTheTitleThenAFoldersRowsBeforeItsSubFolders) {
    ASSERT_TRUE(Export(kThree, dir + "/out.csv"));
    EXPECT_EQ(ReadAll(dir + "/out.csv").toStdString(),
              "/////////////////////URL list-Created by Tavlex 1.0///////////////////////////\r\n"
              "Plain,http://plain.example/,3\r\n"
              "\"Smith, J\",\"http://q.example/?a=1,2\",\r\n"
              "Inner,http://inner.example/,2\r\n");
    // The title line still comes first, so only the end of the file is compared.
    ASSERT_TRUE(Export({"url_address"}, dir + "/one.csv"));
    EXPECT_TRUE(ReadAll(dir + "/one.csv").endsWith("\r\nhttp://plain.example/\r\n\"http://q.example/?a=1,2\"\r\n"
                                                   "http://inner.example/\r\n"));
    // A line break goes out as it is stored; an empty value alone is quoted.
    ASSERT_TRUE(Export({"url_notes"}, dir + "/notes.csv"));
    // Inner has no notes; written as "" its record is not an empty line, which the parser would
    // skip.
    EXPECT_TRUE(ReadAll(dir + "/notes.csv").contains("\r\nn\r\n\"say \"\"hi\"\"\nbye\"\r\n\"\"\r\n"));
}

// Expected records come straight from the database, so the export, two independent readers and the
// import must agree on every value with quotes, commas, edge blanks and mixed line ends.
TEST_F(CsvAwkwardTask, StandardReadersReadTheExportValueForValue) {
    const QStringList all{"url_name", "url_address", "url_level", "url_notes", "url_keywords"};
    const QString file = dir + "/std.csv";
    ASSERT_TRUE(Export(all, file));
    const QList<QStringList> expected = [&] {
        QList<QStringList> rows{{QString::fromLatin1(CCsvText::kTitleLine)}};
        CQDDBRecordset rs(Conn());
        // The export's order: the folder's own rows, then the sub-folder's.
        EXPECT_TRUE(rs.Open(QString("select %1 from tx_url where url_type_id in (%2, %3) order by url_type_id = %3, url_id")
                                .arg(all.join(", ")).arg(top).arg(sub)));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList r;
            for (const QString& c : all) {
                QString v;
                rs.GetFieldText(c, v);
                r << v;
            }
            rows << r;
        }
        return rows;
    }();
    // The title plus Top's four rows and Sub's one.
    ASSERT_EQ(expected.size(), 6);
    QList<QStringList> strict;
    ASSERT_TRUE(ReadRfc4180(QString::fromUtf8(ReadAll(file)), strict)) << ReadAll(file).toStdString();
    EXPECT_EQ(strict, expected);
    QList<QStringList> python;
    if (ReadWithPython(file, python)) { EXPECT_EQ(python, expected); }
    // Our own import reads the same values back.
    QString error;
    ASSERT_TRUE(Import(all, file, target, &error)) << error.toStdString();
    // The import skips the title line, so the expected title is put back in front before
    // comparing.
    QList<QStringList> back{expected.front()};
    CQDDBRecordset rs(Conn());
    ASSERT_TRUE(rs.Open(QString("select %1 from tx_url where url_type_id = %2 order by url_id").arg(all.join(", ")).arg(target)));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList r;
        for (const QString& c : all) {
            QString v;
            rs.GetFieldText(c, v);
            r << (c == "url_level" && v == "0" ? QString() : v);   // an empty level comes back as 0
        }
        back << r;
    }
    EXPECT_EQ(back, expected);
}

// Smith's empty level returns as 0 and Inner's missing notes as empty; each imported row gets edit
// flag A.
TEST_F(CsvTask, ReimportingTheExportGivesBackExactlyTheRows) {
    const QStringList all{"url_name", "url_address", "url_level", "url_notes"};
    ASSERT_TRUE(Export(all, dir + "/round.csv"));
    QString error;
    ASSERT_TRUE(Import(all, dir + "/round.csv", target, &error)) << error.toStdString();
    EXPECT_EQ(Rows(target, "url_name, url_address, url_level, url_notes, edit_flag"),
              QString("Plain|http://plain.example/|3|n|A\n"
                      "Smith, J|http://q.example/?a=1,2|0|say \"hi\"\nbye|A\n"
                      "Inner|http://inner.example/|2||A"));
}

TEST(CsvText, RecordsOfAText) {
    const struct {
        const char* text;
        const char* records;   // fields joined by |, records by /
    } cases[] = {
        {"a, b, c\n", "a|b|c"},                              // as earlier versions wrote it
        {"a,b\r\n\r\n   \nc\rd", "a|b/c/d"},                // empty lines add nothing; any line end
        {"a,  b\n", "a| b"},                                // one blank after a comma goes, not more
        {"\"x, y\", \"q \"\"z\"\"\"\n", "x, y|q \"z\""},
        {"\"x, y\",\" lead\",\"\"\r\n", "x, y| lead|"},
        {"\"two\nlines\", 2\n", "two\nlines|2"},
        {"\"kept\r\nas\rwritten\"\r\n", "kept\r\nas\rwritten"},
        {"\"unterminated, x", "unterminated, x"},
        {"/////////////////////URL list-Created by Tavlex 1.0///////////////////////////\nv\n", "v"},
        {"v\n/////////////////////URL list-Created by Tavlex 1.0///////////////////////////\n",
         "v//////////////////////URL list-Created by Tavlex 1.0///////////////////////////"},
        {",\n", "|"},
    };
    // The leading title line is dropped, but the same line later is an ordinary record; an open
    // quote runs to the end of the text; a line of one comma gives two empty fields.
    for (const auto& c : cases) {
        QStringList records;
        for (const QStringList& r : CCsvText::ParseRecords(QString::fromUtf8(c.text))) records << r.join('|');
        EXPECT_EQ(records.join('/'), QString::fromUtf8(c.records)) << c.text;
    }
    // Leading blanks are skipped and digits read up to the first non-digit; no digits give 0.
    EXPECT_EQ(CCsvText::LeadingInteger(" 12abc"), 12);
    EXPECT_EQ(CCsvText::LeadingInteger("x"), 0);
}

TEST_F(CsvTask, FieldsFillTheChosenColumnsInOrderAndFailedLinesAreCountedOnce) {
    // Seven lines, of which the empty fourth is not counted, leaving six. The first shows an extra
    // field dropped and 7x read as level 7; n2 has only a name.
    tavlex_test::WriteTestFile(dir + "/in.csv", "n1, http://1/, 7x, extra\r\nn2\r\nbad, http://b/\r\n\r\n"
                                                "bad, http://c/\r\nn3, http://3/\r\nn4,http://4/,\r\n");
    // The database refuses any row named bad, so those two lines fail at insert while the others
    // still go in.
    Conn()->Execute("create trigger refuse before insert on tx_url when new.url_name = 'bad' "
                    "begin select raise(abort, 'refused'); end");
    QString error;
    // Run reports failure when any line fails, yet the good rows stay, and the error gives 2 of 6.
    EXPECT_FALSE(Import(kThree, dir + "/in.csv", target, &error));
    // A missing level stays unset; an empty one is 0.
    EXPECT_EQ(Rows(target, "url_name, url_address, url_level"),
              QString("n1|http://1/|7\nn2||\nn3|http://3/|\nn4|http://4/|0"));
    EXPECT_TRUE(error.contains("2 of the 6 lines")) << error.toStdString();
}

TEST_F(CsvTask, AnImportWithoutAFolderIsRefused) {
    tavlex_test::WriteTestFile(dir + "/in.csv", "n1, http://1/\r\n");
    CImportCsv task;
    task.SetFields(kThree);
    task.SetPath(dir + "/in.csv");
    // The file item with folder -1 names no folder, so nothing is written and only the three rows
    // from SetUp remain.
    task.SetTarget(tree.GetFileItem(Item(top)), -1);
    EXPECT_FALSE(task.Run());
    EXPECT_FALSE(task.GetError().isEmpty());
    EXPECT_EQ(Count("select count(*) from tx_url"), 3);
}

TEST(CsvFieldDlg, RowsMoveWithTheirTicksAndOkNeedsOne) {
    // Message boxes are recorded instead of shown, so the warning for an empty choice does not
    // block the test.
    tavlex_test::FakeMessageSeam seam;
    CCsvFieldDlg dlg;
    QStringList fields;
    // Runs once DoModal's event loop is going, so the dialog is shown and its list is filled.
    QTimer::singleShot(0, [&] {
        CFlatListCtrl* list = dlg.List();
        EXPECT_EQ(list->topLevelItemCount(), 6);
        auto* grid = qobject_cast<CListGridDelegate*>(list->itemDelegate());
        EXPECT_TRUE(grid && grid->HasGridLines());
        EXPECT_EQ(list->topLevelItem(3)->text(1), "note");
        EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Unchecked);
        // No row is current yet, so both move buttons are off.
        EXPECT_FALSE(dlg.MoveUpButton()->isEnabled());
        EXPECT_FALSE(dlg.MoveDownButton()->isEnabled());
        dlg.accept();   // nothing ticked: told, and the dialog stays
        EXPECT_EQ(seam.boxes.size(), 1u);
        EXPECT_TRUE(dlg.isVisible());
        // Tick "URL" and move it to the top; the numbers stay in place.
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_TRUE(dlg.MoveUpButton()->isEnabled());
        EXPECT_TRUE(dlg.MoveDownButton()->isEnabled());
        dlg.OnMoveUp();
        // Column 0 holds the row numbers and stays in place; the text and tick move with the row.
        EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "URL");
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(dlg.MoveUpButton()->isEnabled());
        // The last row can go up, not down.
        list->topLevelItem(5)->setCheckState(0, Qt::Checked);
        list->setCurrentItem(list->topLevelItem(5));
        EXPECT_FALSE(dlg.MoveDownButton()->isEnabled());
        dlg.grab().save(uikit_test::ScreenDir() + "/csv-fields.png");
        // With two rows ticked this accept closes the dialog and DoModal returns IDOK.
        dlg.accept();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    // The ticked rows' fields come back in list order, the moved URL row first.
    EXPECT_EQ(dlg.GetFields(), (QStringList{"url_address", "url_lastacctime"}));
}
