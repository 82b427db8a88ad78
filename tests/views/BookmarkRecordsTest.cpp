// The bookmark list's record commands, the clipboard copies and the drag payload.
#include "EditFixture.h"

#include "check/CScheduleThread.h"
#include "db/CQDDBRowEditor.h"
#include "platform/MessageSeam.h"
#include "support/LocalHttpServer.h"
#include "support/SearchHits.h"
#include "platform/SettingsStore.h"
#include "support/DialogAnswers.h"
#include "util/CClipboardHelper.h"
#include "util/TextUtil.h"
#include "views/CUrlPropSheet.h"
#include "views/CUrlDataSource.h"
#include "views/UrlPropRecord.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

#include <cstring>

#include <sqlite3.h>

using tavlex_test::ChooseFolder;
using tavlex_test::EditBookmarkAndOk;
using tavlex_test::EditFixture;
using tavlex_test::ModalAnswerer;

namespace {

} // namespace

// Selects folder a, which the fixture fills with three bookmarks, then clears the selection so
// that each test picks its own rows.
struct BookmarkRecords : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        Select(a);
        ASSERT_EQ(list->GetItemCount(), 3);
        list->ReportView()->selectionModel()->clear();
    }
};

TEST_F(BookmarkRecords, EditOkWritesAndCountsOnceCancelWritesNothing) {
    // Fields the pages do not show, and the password, come back unchanged.
    db.Execute(QStringLiteral("update tx_url set url_doctype = 'text/html', url_doclen = 77, "
                              "url_lastchktime = '2024-02-03 04:05:06', url_dologs = 'log text', "
                              "url_imp_others = 'other', url_authpwd = 'pw', url_chk_method = 2, "
                              "url_keywords = 'b,a', url_level = 7 where url_id = %1").arg(u2));
    // The seven columns the sheet does not show are joined into one string, so a single comparison
    // covers them all before and after the edit.
    const QString untouched = "select url_doctype || url_doclen || url_lastchktime || url_dologs || url_imp_others || "
                              "url_authpwd || url_chk_method as v from tx_url where url_id = " + QString::number(u2);
    const QString before = Value(untouched);
    SelectRows({u2});
    // ModifyTimes reads the file's change counter: Cancel must leave it alone, and OK must raise
    // it by exactly one.
    const long times = ModifyTimes();
    {
        // Each ModalAnswerer entry answers one modal dialog in turn; here the properties sheet is
        // rejected, and shown() confirms that exactly one dialog opened.
        ModalAnswerer answers({ModalAnswerer::Reject()});
        EXPECT_FALSE(list->EditUrlProperties());
        EXPECT_EQ(answers.shown(), 1);
    }
    EXPECT_EQ(Url(u2, "url_name"), "two");
    EXPECT_EQ(ModifyTimes(), times);

    // The row is selected again before the second command, as the test does before every command.
    SelectRows({u2});
    {
        ModalAnswerer answers({EditBookmarkAndOk("second")});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    EXPECT_EQ(Url(u2, "url_name"), "second");
    EXPECT_EQ(Value(untouched), before);
    EXPECT_EQ(Url(u2, "url_keywords"), "a,b");   // the list is sorted
    EXPECT_EQ(Url(u2, "url_level"), "5");        // shown as five stars, saved as 5
    EXPECT_EQ(ModifyTimes(), times + 1);
}

TEST_F(BookmarkRecords, EditOkKeepsWhatACheckWroteWhileTheSheetWasOpen) {
    db.Execute(QStringLiteral("update tx_url set url_ischecking = 'Y', url_isvalid = 'Y' where url_id = %1").arg(u2));
    SelectRows({u2});
    // The check ends while the user edits: its results and the claim's end land first.
    const auto checkEnds = [this](QDialog*) {
        db.Execute(QStringLiteral("update tx_url set url_ischecking = 'N', url_isvalid = 'N', url_doclen = 321, "
                                  "url_doctype = 'text/plain', url_lastchktime = '2026-01-02 03:04:05', "
                                  "url_imp_title = 'Fetched' where url_id = %1").arg(u2));
    };
    {
        // The check's update runs inside the dialog answer, before OK is pressed, so the sheet's
        // write lands on a row that already holds the check's results.
        ModalAnswerer answers({[&](QDialog* d) {
            checkEnds(d);
            EditBookmarkAndOk("renamed")(d);
        }});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    const struct {
        const char* column;
        const char* value;
    } expected[] = {
        {"url_name", "renamed"},      {"url_ischecking", "N"},           {"url_isvalid", "N"},
        {"url_doclen", "321"},        {"url_doctype", "text/plain"},     {"url_imp_title", "Fetched"},
        {"url_lastchktime", "2026-01-02 03:04:05"},
    };
    // Only the name comes from the sheet; every check column keeps what the check wrote after the
    // sheet had read the row.
    for (const auto& e : expected) EXPECT_EQ(Url(u2, e.column), e.value) << e.column;
}

// A bookmark a check found invalid, then given a working address: it is a
// new bookmark at that address (the check columns of a new one, in the write
// of the address), so it shows valid, searches by status find it, its log no
// longer says why the old address failed, and Delete Invalid URL keeps it. An edit that leaves the address keeps what the check found.
TEST_F(BookmarkRecords, AFixedAddressIsANewBookmarkAtItsAddressAndDeleteInvalidKeepsIt) {
    // Both u2 and u3 get the same failed-check state, so any difference afterwards comes only from
    // what each edit changed.
    db.Execute(QStringLiteral("update tx_url set url_isvalid = 'N', url_isupdated = 'Y', "
                              "url_lastchktime = '2026-01-02 03:04:05', url_lastmfytime = '2026-01-01 00:00:01', "
                              "url_doctype = 'text/html', url_doclen = 99, url_dologs = 'object not found' "
                              "where url_id in (%1, %2)").arg(u2).arg(u3));
    SelectRows({u2});
    {
        ModalAnswerer answers({EditBookmarkAndOk("two", "http://two.example/fixed")});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    // SelectRows adds to the selection, so it is cleared first; otherwise u2 would also be edited
    // by the second command.
    list->ReportView()->selectionModel()->clear();
    SelectRows({u3});
    {
        ModalAnswerer answers({EditBookmarkAndOk("three, renamed")});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    EXPECT_EQ(Url(u2, "url_address"), "http://two.example/fixed");
    // A changed address resets the check columns to a new bookmark's values (valid, not updated,
    // 1971 times, empty type and log); a rename keeps them.
    const struct {
        const char* column;
        const char* fixed;   // u2, whose address changed
        const char* kept;    // u3, renamed only
    } columns[] = {
        {"url_isvalid", "Y", "N"},
        {"url_isupdated", "N", "Y"},
        {"url_lastchktime", "1971-01-01 00:00:00", "2026-01-02 03:04:05"},
        {"url_lastmfytime", "1971-01-01 00:00:00", "2026-01-01 00:00:01"},
        {"url_doctype", "", "text/html"},
        {"url_doclen", "0", "99"},
        {"url_dologs", "", "object not found"},
    };
    for (const auto& c : columns) {
        EXPECT_EQ(Url(u2, c.column), c.fixed) << c.column;
        EXPECT_EQ(Url(u3, c.column), c.kept) << c.column;
    }

    // Yes is queued for the confirmation box that Delete Invalid URL shows first.
    seam.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(list->DeleteInvalidUrls());
    EXPECT_EQ(Url(u2, "url_name"), "two") << "the fixed bookmark stays";
    EXPECT_EQ(Url(u3, "url_name"), "<none>");
}

// The address is fixed while a re-check of the old one runs: the check finds
// the row re-addressed and ends only its claim, so the old address's result
// never lands on the new one.
TEST_F(BookmarkRecords, AnAddressFixedWhileARecheckRunsKeepsANewBookmarksColumns) {
    // A local server serves /page; the bookmark starts at /missing, which has no route.
    tavlex_test::LocalHttpServer server;
    server.setRoute("/page", tavlex_test::LocalHttpServer::Page("<html><body>here</body></html>"));
    db.Execute(QStringLiteral("update tx_url set url_address = '%1', url_isvalid = 'N' where url_id = %2")
                   .arg(server.url("/missing")).arg(u2));
    // Answers are held, so the check's request stays in flight while the address is changed
    // underneath it.
    server.holdAnswers(true);
    CScheduleThread checks;
    checks.SetCycleTime(20);
    checks.Enqueue(path, {u2});
    ASSERT_TRUE(checks.StartSchedule());
    // Waiting for the first request shows that the check has claimed the row and is fetching the
    // old address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() > 0; }, 10000)) << "the check asks the old address";
    SelectRows({u2});
    {
        ModalAnswerer answers({EditBookmarkAndOk("two", server.url("/page"))});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    // Releasing the server lets the check finish with the old address's result, which must not be
    // stored over the new bookmark.
    server.holdAnswers(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checks.GetCompleted() == 1; }, 30000));
    // WaitForStore makes sure the check's write has finished before the row is read.
    ASSERT_TRUE(checks.WaitForStore(10000));
    EXPECT_EQ(Url(u2, "url_address"), server.url("/page"));
    EXPECT_EQ(Url(u2, "url_isvalid"), "Y");
    EXPECT_EQ(Url(u2, "url_dologs"), "");
    EXPECT_EQ(Url(u2, "url_lastchktime"), "1971-01-01 00:00:00");
    EXPECT_EQ(Url(u2, "url_ischecking"), "N");
    seam.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(list->DeleteInvalidUrls());
    EXPECT_EQ(Url(u2, "url_name"), "two");
}

TEST_F(BookmarkRecords, NewBookmarkGoesIntoTheSelectedFolderWithTheDefaults) {
    // The stored default is the character 'Y' written as an int; a new bookmark takes it into
    // url_show_msgbox.
    platform::SettingsStore::instance().WriteProfileInt("DefUrlProperty", "Show_Msgbox", 'Y');
    const long times = ModifyTimes();
    {
        ModalAnswerer answers({EditBookmarkAndOk("fresh", "http://fresh.example/")});
        EXPECT_TRUE(list->NewBookmark());
    }
    // The new row is found by its name, because its id is assigned by the file.
    const long id = Value("select url_id as v from tx_url where url_name = 'fresh'").toLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Url(id, "url_type_id").toLong(), a);
    EXPECT_EQ(Url(id, "url_show_msgbox"), "Y");
    EXPECT_EQ(Url(id, "url_isvalid"), "Y");
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(ModifyTimes(), times + 1);
    {
        ModalAnswerer answers({ModalAnswerer::Reject()});
        EXPECT_FALSE(list->NewBookmark());
    }
    // The fixture's six bookmarks plus "fresh" make seven; the rejected second sheet adds nothing.
    EXPECT_EQ(Count("tx_url"), 7);
}

// All three rows go after one Yes/No question, and the counter rises once for the whole delete.
TEST_F(BookmarkRecords, DeletingThreeRowsCountsOnce) {
    SelectRows({u1, u2, u3});
    const long times = ModifyTimes();
    EXPECT_TRUE(list->DeleteSelectedUrls());
    EXPECT_EQ(seam.boxes.at(0).text, "Are you sure to delete the selected URL?");
    EXPECT_EQ(seam.boxes.at(0).type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1").arg(a)), 0);
    EXPECT_EQ(ModifyTimes(), times + 1);
    EXPECT_EQ(list->GetItemCount(), 0);
}

// In each case the counter rises by four for three rows; the copy runs first and the move second,
// so the counts build on each other.
TEST_F(BookmarkRecords, MoveAndCopyOfThreeRowsCountFourAndTheSameFolderChangesNothing) {
    struct Case {
        bool move;
        long inA, inB;
    } cases[] = {{false, 3, 4}, {true, 0, 7}};
    for (const Case& c : cases) {
        Select(a);
        list->ReportView()->selectionModel()->clear();
        SelectRows({u1, u2, u3});
        const long times = ModifyTimes();
        ModalAnswerer answers({ChooseFolder(b)});
        EXPECT_TRUE(c.move ? list->MoveSelectedUrls() : list->CopySelectedUrls());
        EXPECT_EQ(ModifyTimes(), times + 4) << c.move;
        EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1").arg(a)), c.inA) << c.move;
        EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1").arg(b)), c.inB) << c.move;
    }
    // The folder they are in already is refused by the chooser: nothing.
    Select(b);
    // All seven rows now in b are selected, and b is chosen again as the destination.
    list->SelectAll();
    const long times = ModifyTimes();
    ModalAnswerer answers({ChooseFolder(b)});
    EXPECT_FALSE(list->MoveSelectedUrls());
    EXPECT_TRUE(seam.texts().contains("The destination folder can not be self, please select other folder!"));
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1").arg(b)), 7);
}

TEST_F(BookmarkRecords, CopyAsTextPutsTheStoredAddressesEachWithALineEnd) {
    SelectRows({u1, u3});
    list->CopyUrlsAsText();
    // Each address ends with CRLF, the last one included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://one.example/\r\nhttp://three.example/\r\n");
}

TEST_F(BookmarkRecords, CopiesKeepTheListOrderWhateverTheKeysAndFolderSay) {
    // Listed against key order; one row moved to another folder meanwhile
    // and one deleted: each copy still follows the list, row for row.
    list->DeleteAllItems();
    // As search hits, the rows are listed in an order where u3 comes first, against key order.
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(*list, db, {u1, u2, u3}));
    ASSERT_EQ(list->GetItemData(0), u3);
    // u1 moves to folder b after it was listed; the copy still takes it from its list row.
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_type_id = %1 where url_id = %2").arg(b).arg(u1)));
    struct Case {
        QList<long> selected;
        const char* text;
    } cases[] = {
        {{u3, u2, u1}, "http://three.example/\r\nhttp://two.example/\r\nhttp://one.example/\r\n"},
        {{u1}, "http://one.example/\r\n"},
        {{u2, u1}, "http://two.example/\r\nhttp://one.example/\r\n"},
    };
    for (const Case& c : cases) {
        list->ReportView()->selectionModel()->clear();
        // Rows are selected one at a time in the case's order, yet the expected text follows the
        // list order (three, two, one).
        for (long id : c.selected) SelectRows({id});
        list->CopyUrlsAsText();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
        list->CopyUrlsAsHtml();
        // The HTML copy carries a plain-text flavour with the same lines as the text copy.
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->text(), c.text);
    }
    // With u2 deleted, its line is left empty but keeps its line end, so the other lines stay in
    // list order.
    ASSERT_TRUE(db.Execute(QStringLiteral("delete from tx_url where url_id = %1").arg(u2)));
    list->ReportView()->selectionModel()->clear();
    SelectRows({u3, u2, u1});
    list->CopyUrlsAsText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://three.example/\r\n\r\nhttp://one.example/\r\n");
}

TEST_F(BookmarkRecords, HtmlFormatOffsetsCountTheBytesWritten) {
    auto field = [](const QByteArray& doc, const char* name) {
        // Reads the eight characters that follow a header label such as "StartHTML:".
        const int at = doc.indexOf(name) + int(strlen(name));
        return doc.mid(at, 8);
    };
    struct Case {
        QList<QByteArrayView> addresses;
        const char* startHtml;
        const char* endHtml;
        const char* startFrag;
        const char* endFrag;
    } cases[] = {
        {{"http://a/"}, "00000122", "     261", "00000168", "     215"},
        {{"http://a/", "http://bb/"}, "00000122", "     303", "00000168", "     257"},
        {{"a&bcd"}, "00000122", "     261", "00000168", "     215"},   // "a&amp;bcd" is nine bytes
    };
    for (const Case& c : cases) {
        const QByteArray doc = CTavlexView::BuildHtmlClipboard(c.addresses);
        EXPECT_EQ(field(doc, "StartHTML:"), c.startHtml);
        EXPECT_EQ(field(doc, "EndHTML:"), c.endHtml);
        EXPECT_EQ(field(doc, "StartFragment:"), c.startFrag);
        EXPECT_EQ(field(doc, "EndFragment:"), c.endFrag);
        // The figures point where they say.
        EXPECT_EQ(doc.mid(field(doc, "StartHTML:").toInt(), 6), "<html>");
        EXPECT_EQ(doc.size(), field(doc, "EndHTML:").trimmed().toInt());
        EXPECT_EQ(doc.mid(field(doc, "EndFragment:").trimmed().toInt(), 18), "<!--EndFragment-->");
        // StartFragment points just past the 20-byte start marker, and EndFragment points at the
        // end marker itself.
        EXPECT_EQ(doc.mid(field(doc, "StartFragment:").toInt() - 20, 20), "<!--StartFragment-->");
    }
    const QByteArray escaped = CTavlexView::BuildHtmlClipboard({"http://x/?a=1&b=\"<2>\""});
    EXPECT_TRUE(escaped.contains("<a href=\"http://x/?a=1&amp;b=&quot;&lt;2&gt;&quot;\">"));
    // The header begins with the version line, and each later line is indented by six tabs.
    EXPECT_TRUE(escaped.startsWith("Version:0.9\n\t\t\t\t\t\tStartHTML:"));
    EXPECT_TRUE(escaped.endsWith("\n\t\t\t\t\t\t</html>"));
}

TEST_F(BookmarkRecords, CopyAsHtmlOffersTheDocumentHtmlAndText) {
    SelectRows({u1});
    list->CopyUrlsAsHtml();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The private "HTML Format" flavour is looked up through its registered format's MIME type.
    const unsigned format = CClipboardHelper::RegisterFormat("HTML Format");
    EXPECT_TRUE(data->data(CClipboardHelper::MimeTypeOf(format)).startsWith("Version:0.9"));
    // The header belongs to the private flavour only: text/html is the page itself.
    EXPECT_TRUE(data->html().startsWith("<html>")) << data->html().left(40).toStdString();
    EXPECT_TRUE(data->html().endsWith("</html>"));
    EXPECT_TRUE(data->html().contains("<a href=\"http://one.example/\">http://one.example/</a>"));
    EXPECT_EQ(data->text(), "http://one.example/\r\n");
}

TEST_F(BookmarkRecords, CopiesOfNonAsciiAddressesKeepEveryCharacter) {
    // Two-, three- and four-byte UTF-8 characters, and one that HTML escapes.
    const QString first = QString::fromUtf8("http://bücher.example/straße?q=é&x=1");
    const QString third = QString::fromUtf8("http://例え.jp/パス/\U0001F600");
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_address = '%1' where url_id = %2").arg(first).arg(u1)));
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_address = '%1' where url_id = %2").arg(third).arg(u3)));
    list->DeleteAllItems();
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(*list, db, {u1, u3}));
    SelectRows({u1, u3});
    // The expected text follows whichever order the search listing put the two rows in.
    const QString text = list->GetItemData(0) == u1 ? first + "\r\n" + third + "\r\n" : third + "\r\n" + first + "\r\n";

    list->CopyUrlsAsText();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    list->CopyUrlsAsHtml();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), text);
    QString escapedFirst = first;
    // Of these characters only the ampersand needs escaping; the CJK and emoji characters stay as
    // they are.
    escapedFirst.replace("&", "&amp;");
    EXPECT_TRUE(data->html().contains("<a href=\"" + escapedFirst + "\">" + escapedFirst + "</a>"))
        << data->html().toStdString();
    EXPECT_TRUE(data->html().contains("<a href=\"" + third + "\">" + third + "</a>")) << data->html().toStdString();
    // The private flavour is UTF-8 and its offsets count bytes, not characters.
    const QByteArray doc = data->data(CClipboardHelper::MimeTypeOf(CClipboardHelper::RegisterFormat("HTML Format")));
    // Offsets are read as numbers after trimming the space padding of the End fields.
    const auto offset = [&doc](const char* name) { return doc.mid(doc.indexOf(name) + int(strlen(name)), 8).trimmed().toInt(); };
    EXPECT_EQ(doc.size(), offset("EndHTML:"));
    EXPECT_EQ(doc.mid(offset("EndFragment:"), 18), "<!--EndFragment-->");
    // The four-byte character appears as raw UTF-8 and is not escaped.
    EXPECT_TRUE(doc.contains(third.toUtf8()));
}

TEST_F(BookmarkRecords, TheDragPayloadCarriesOnlyTheIds) {
    // The payload is a 15-byte tag, a four-byte count, then four bytes per id: 15 + 4 + 2 × 4 =
    // 27.
    const QByteArray expected = QByteArray("Tavlex DragDrop", 15) + QByteArray("\x02\x00\x00\x00", 4) +
                                QByteArray("\x41\x42\x0F\x00", 4) + QByteArray("\x47\x42\x0F\x00", 4);
    CUrlDataSource source;
    source.SetIds({1000001, 1000007});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // CF_TEXT is the only format this source renders the id payload for.
    EXPECT_TRUE(source.OnRenderFileData(CUrlDataSource::CF_TEXT, buffer));
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 27);
    // data() under the source's own MIME type returns the same bytes that OnRenderFileData wrote.
    EXPECT_EQ(source.data(CUrlDataSource::MimeType()), expected);
    EXPECT_FALSE(source.OnRenderFileData(13, buffer));   // any other format is refused
    EXPECT_TRUE(source.data("text/plain").isEmpty());
    QVector<quint32> ids;
    // ParsePayload reverses the layout and yields the ids in their written order.
    EXPECT_TRUE(CUrlDataSource::ParsePayload(expected, ids));
    EXPECT_EQ(ids, (QVector<quint32>{1000001, 1000007}));

    // The list's drag source: the selected rows in list order.
    SelectRows({u3, u1});
    std::unique_ptr<QMimeData> drag(list->CreateDragSource());
    EXPECT_TRUE(CUrlDataSource::ParsePayload(drag->data(CUrlDataSource::MimeType()), ids));
    // u3 was selected first, yet u1 comes first, because the payload follows the list's row order.
    EXPECT_EQ(ids, (QVector<quint32>{quint32(u1), quint32(u3)}));
}

// A properties write that fails leaves no transaction open: another writer
// (a check) gets the file at once, and the row is as it was.
TEST(BookmarkPropertiesWrite, AFailedWriteRollsBackAndFreesTheFile) {
    // A file of its own, built outside the fixture, so the trigger and both connections belong to
    // this test alone.
    const QString path = tavlex_test::MakeTempSubdir("propwrite") + "/w.tx";
    long id = 0;
    {
        tavlex_test::BookmarkFileBuilder b(path);
        id = b.AddBookmark(b.AddFolder(0, "F"), "old", "http://old/");
        // The trigger aborts any update that sets the name to 'refused', making the sheet's write
        // fail whenever the test chooses.
        ASSERT_TRUE(b.Exec("create trigger refuse before update on tx_url when new.url_name = 'refused' "
                           "begin select raise(abort, 'refused by the test'); end"));
    }
    // Two connections to one file: conn writes the sheet, and other then tries to take the write
    // lock.
    CQDDBConnect conn, other;
    ASSERT_TRUE(conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    UrlPropRecord record;
    {
        // The row editor is scoped so that it is closed before the write is attempted.
        CQDDBRowEditor row;
        ASSERT_TRUE(row.Open("tx_url", "url_id", id, &conn));
        ASSERT_TRUE(record.ReadRow(row));
    }
    record.strName = "refused";
    record.strAddress = "http://new/";
    EXPECT_FALSE(record.WriteSheetOverRow(&conn, id));
    // A 50 ms busy timeout makes begin immediate fail quickly if conn still held a transaction.
    sqlite3_busy_timeout(other.GetConnection(), 50);
    // begin immediate takes the write lock; it succeeds only if the failed write left nothing
    // open.
    EXPECT_TRUE(other.Execute("begin immediate"));
    EXPECT_TRUE(other.Execute("rollback"));
    // The address is unchanged too, so the whole write was rolled back, not only the name.
    EXPECT_EQ(tavlex_test::UrlCell(path, id, "url_address"), "http://old/");
    record.strName = "accepted";
    // The same record, given an accepted name, now writes both name and address.
    EXPECT_TRUE(record.WriteSheetOverRow(&conn, id));
    EXPECT_EQ(tavlex_test::UrlCell(path, id, "url_name"), "accepted");
    EXPECT_EQ(tavlex_test::UrlCell(path, id, "url_address"), "http://new/");
}

// A name of 50 MB: the list reads and holds only what it shows of it, an
// untouched rename writes nothing back, and its properties open it whole.
TEST_F(BookmarkRecords, AHugeNameIsListedCutAndOpensWhole) {
    // hex of 26214400 zero bytes gives 52428800 '0' digits, which become 'n'; with the leading é
    // and "end" the name is 52428804 characters.
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_name = '\u00e9' || "
                                          "replace(hex(zeroblob(26214400)), '0', 'n') || 'end' where url_id = %1")
                               .arg(u2)));
    const QString whole = QString::fromUtf8("\u00e9") + QString(52428800, QLatin1Char('n')) + QStringLiteral("end");
    ASSERT_TRUE(list->RefreshList());
    int row = -1;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) == u2) row = r;
    ASSERT_GE(row, 0);
    // The list holds only the first kMaxShownChars + 1 characters; the display shows
    // kMaxShownChars of them followed by an ellipsis.
    EXPECT_EQ(list->GetItemText(row, 0), whole.left(kMaxShownChars + 1));
    const QString shown = list->Model()->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_EQ(shown.size(), kMaxShownChars + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The other rows are whole as ever.
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (r != row) { EXPECT_LT(list->GetItemText(r, 0).size(), 10); }

    // An in-place rename left as it opened keeps the whole name.
    list->show();
    SelectRows({u2});
    list->EditSelectedLabel();
    QLineEdit* edit = nullptr;
    // The in-place editor is the visible QLineEdit inside the view's viewport.
    for (QLineEdit* e : list->ReportView()->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden()) edit = e;
    ASSERT_NE(edit, nullptr);
    // Return commits the edit box unchanged, and the stored length must stay 52428804.
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Value(QStringLiteral("select length(url_name) as v from tx_url where url_id = %1").arg(u2)),
              QString::number(whole.size()));

    // A search lists its hits the same way.
    list->DeleteAllItems();
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(*list, db, {u2, u1}));
    ASSERT_EQ(list->GetItemCount(), 2);
    // The hits were asked for as u2, u1, but the list puts "one" in row 0 and the cut name in row
    // 1.
    EXPECT_EQ(list->GetItemText(1, 0), whole.left(kMaxShownChars + 1));
    EXPECT_EQ(list->GetItemText(0, 0), "one");

    list->ReportView()->selectionModel()->clear();
    SelectRows({u2});
    QString opened;
    {
        ModalAnswerer answers({[&opened](QDialog* d) {
            // The sheet's record is captured before the rejection to show that it was loaded with
            // the whole name.
            if (auto* sheet = qobject_cast<CUrlPropSheet*>(d)) opened = sheet->m_record.strName;
            d->reject();
        }});
        EXPECT_FALSE(list->EditUrlProperties());
        EXPECT_EQ(answers.shown(), 1);
    }
    EXPECT_TRUE(opened == whole) << opened.size();

    // OK on the sheet as it opened writes the name back whole, though its
    // edit box holds only the start of it; an edited name is taken as typed.
    SelectRows({u2});
    {
        // OK is clicked without changing anything, so the record's full name is written back
        // rather than the cut text in the edit box.
        ModalAnswerer answers({[](QDialog* d) {
            if (auto* sheet = qobject_cast<CUrlPropSheet*>(d)) sheet->OkButton()->click();
            else d->reject();
        }});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    EXPECT_EQ(Value(QStringLiteral("select length(url_name) as v from tx_url where url_id = %1").arg(u2)),
              QString::number(whole.size()));
    SelectRows({u2});
    {
        ModalAnswerer answers({EditBookmarkAndOk("short")});
        EXPECT_TRUE(list->EditUrlProperties());
    }
    EXPECT_EQ(Url(u2, "url_name"), "short");
}
