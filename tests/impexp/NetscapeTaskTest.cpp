#include "ImpExpFixture.h"

#include <QFileInfo>
#include <QThread>
#include "support/WriteLockHolder.h"
#include "support/FullDisk.h"

#include "impexp/CExportNetscape.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportNetscape.h"
#include "impexp/CImportRowWriter.h"
#include "db/CQDDBRowEditor.h"
#include "platform/SettingsStore.h"
#include "views/UrlPropRecord.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/ControlIds.h"
#include "platform/TimeBudgets.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

// The export of a small tree: sub-folder, note, empty name, empty address,
// empty folder, a name with & and <, an address with & and ".
struct NetscapeTask : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            sub = b.AddFolder(top, "Sub");
            b.AddFolder(top, "");
            target = b.AddFolder(0, "Target");
            b.AddBookmark(sub, "Inner", "http://inner.example/");
            b.AddBookmark(top, "A & <b>", "http://a.example/?x=1&y=\"2\"", {{"url_notes", "note of A"}});
            b.AddBookmark(top, "", "http://noname.example/");
            b.AddBookmark(top, "No address", "");
            b.AddBookmark(top, "Gr\u00fc\u00dfe \u65e5\u672c", "http://intl.example/", {{"url_notes", "two\nlines"}});
        });
    }
    bool Export(long folderId, const QString& file) {
        CExportNetscape task;
        task.SetPath(file);
        task.SetTarget(Item(folderId), folderId);
        return task.Run();
    }
    long top = 0, sub = 0, target = 0;
};

const char kNetscapeGolden[] =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
    "<!-- This is an automatically generated file.\r\n"
    "It will be read and overwritten.\r\n"
    "Do Not Edit! -->\r\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
    "<TITLE>Bookmarks By Tavlex</TITLE>\r\n"
    "<H1>Bookmarks By Tavlex</H1>\r\n"
    "<DL><p>\r\n"
    "<DT><H3 FOLDER  ADD_DATE=\"0\">Top</H3>\r\n"
    "\t<DL><p>\r\n"
    "    <DT><H3 FOLDER  ADD_DATE=\"0\">Sub</H3>\r\n"
    "    \t<DL><p>\r\n"
    "    \t\t<DT><A HREF=\"http://inner.example/\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">Inner</A>\r\n"
    "    \t</DL><p>\r\n"
    "    <DT><H3 FOLDER  ADD_DATE=\"0\">Untitled</H3>\r\n"
    "    \t<DL><p>\r\n"
    "    \t</DL><p>\r\n"
    "\t\t<DT><A HREF=\"http://a.example/?x=1&amp;y=&quot;2&quot;\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">"
    "A &amp; &lt;b&gt;</A>\r\n"
    "\t\t\t<DD>note of A\r\n"
    "\t\t<DT><A HREF=\"http://noname.example/\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">Untitled</A>\r\n"
    "\t\t<DT><A HREF=\"http://intl.example/\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">"
    "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC</A>\r\n"
    "\t\t\t<DD>two\r\nlines\r\n"
    "\t</DL><p>\r\n"
    "</DL><p>\r\n";

} // namespace

TEST_F(NetscapeTask, ExportWritesTheHeaderFoldersBookmarksAndNotesLineByLine) {
    const QString file = dir + "/out.htm";
    ASSERT_TRUE(Export(top, file));
    EXPECT_EQ(ReadAll(file).toStdString(), std::string(kNetscapeGolden));
}

// The file goes to the disk beside the window: with a slow disk (each
// write() of a 256 KB block takes 150 ms more, and more blocks are written
// than may wait in the queue) the window still answers,
// and a disk that fills is still said and keeps the earlier file.
TEST_F(NetscapeTask, TheFileIsWrittenBesideTheWindowAndAFullDiskIsStillSaid) {
    ASSERT_TRUE(Conn()->Execute(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 45000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 2000000 + i, 'bookmark number ' || i, 'http://slow.example/page/' || i, %1, 'A' from n")
                               .arg(sub)));
    const QString file = dir + "/slow.htm";
    qint64 gap = 0;
    {
        tavlex_test::SlowDisk slow(150);
        tavlex_test::GapMeter meter;
        ASSERT_TRUE(Export(top, file));
        gap = meter.longest();
    }
    std::printf("[ gap      ] an export of %lld KB to a slow disk: longest gap %lld ms\n",
                (long long)(QFileInfo(file).size() >> 10), (long long)gap);
    EXPECT_GT(QFileInfo(file).size(), 4 << 20);
    EXPECT_LT(gap, 120) << "the old code waited 150 ms for each block";
    const QByteArray written = ReadAll(file);
    EXPECT_TRUE(written.contains("http://slow.example/page/45000"));
    EXPECT_TRUE(written.endsWith("</DL><p>\r\n"));

    tavlex_test::DiskFillsAfter full(1 << 20);
    CExportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(top), top);
    EXPECT_FALSE(task.Run());
    EXPECT_TRUE(task.GetError().contains("No space left on device")) << task.GetError().toStdString();
    EXPECT_EQ(ReadAll(file), written) << "the earlier file stays";
}

TEST_F(NetscapeTask, AnEmptyFolderAndAFileNodeExportAsFoldersOfTheirOwn) {
    const QString file = dir + "/empty.htm";
    ASSERT_TRUE(Export(target, file));
    EXPECT_TRUE(ReadAll(file).endsWith("<DT><H3 FOLDER  ADD_DATE=\"0\">Target</H3>\r\n\t<DL><p>\r\n\t</DL><p>\r\n"
                                       "</DL><p>\r\n"));
    // The file node has no bookmarks of its own and goes on into its folders.
    CExportNetscape task;
    task.SetPath(dir + "/file.htm");
    task.SetTarget(tree.GetFileItem(Item(top)), -1);
    ASSERT_TRUE(task.Run());
    const QByteArray all = ReadAll(dir + "/file.htm");
    EXPECT_EQ(all.count("<DT><A "), 4);
    EXPECT_EQ(all.count("<DL><p>"), 6);
    EXPECT_EQ(all.count("</DL><p>"), 6);
}

// The progress shows the file, the folder path and the last bookmark's name
// with ".url", also for a name that is not ASCII, and the bar ends full.
TEST_F(NetscapeTask, TheProgressEndsOnTheLastBookmarkAndItsFolder) {
    const struct {
        long* folder;
        QString item;
    } cases[] = {
        {&sub, "Inner.url"},
        {&top, "Gr\u00fc\u00dfe \u65e5\u672c.url"},   // the last of Top's own, after its sub-folders
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        const QString file = dir + "/progress.htm";
        CImpExpProgressDlg dlg;
        CExportNetscape task;
        task.SetPath(file);
        task.SetTarget(Item(*c.folder), *c.folder);
        task.SetProgressDlg(&dlg);
        ASSERT_TRUE(task.Run());
        // A label shows the whole text, or an elided one with the whole in its tip.
        auto shown = [&](int id) {
            auto* label = uikit::FindCtrlAs<QLabel>(&dlg, id);
            return !label ? QString("<no label>") : label->toolTip().isEmpty() ? label->text() : label->toolTip();
        };
        EXPECT_EQ(shown(CImpExpProgressDlg::IDC_PATH), file);
        EXPECT_EQ(shown(CImpExpProgressDlg::IDC_FOLDER), tree.GetFolderPath(Item(*c.folder)));
        EXPECT_EQ(shown(CImpExpProgressDlg::IDC_ITEM), c.item);
        EXPECT_EQ(dlg.ProgressBar()->GetPos(), 100);
    }
}

TEST_F(NetscapeTask, ARoundTripRecreatesTheTreeWithNamesAddressesAndNotes) {
    const QString file = dir + "/round.htm";
    ASSERT_TRUE(Export(top, file));
    CImportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(target), target);
    ASSERT_TRUE(task.Run());
    EXPECT_EQ(task.FoldersAdded(), 3);
    EXPECT_EQ(task.BookmarksAdded(), 4);
    EXPECT_TRUE(task.HasChangedFile());
    // The exported top folder becomes a sub-folder of the target.
    EXPECT_EQ(TreeText(Item(target)), "Top[3]{Sub[1]{} Untitled[0]{}}");
    const long copy = tree.GetItemFolderId(Item(target)->child(0));
    EXPECT_EQ(Query(QString("select url_name, url_address, url_notes, edit_flag from tx_url where url_type_id = %1 "
                            "order by url_id").arg(copy)),
              QString("A & <b>|http://a.example/?x=1&y=\"2\"|note of A|A\n"
                      "Untitled|http://noname.example/||A\n"
                      "Gr\u00fc\u00dfe \u65e5\u672c|http://intl.example/|two\nlines|A"));
    EXPECT_EQ(Count(QString("select count(*) from tx_type where parent_id = %1").arg(copy)), 2);
}

TEST_F(NetscapeTask, AFileThatDoesNotOpenLeavesAnErrorAndChangesNothing) {
    for (const QString& missing : {dir + "/missing.htm", QString()}) {
        CImportNetscape task;
        task.SetPath(missing);
        task.SetTarget(Item(target), target);
        EXPECT_FALSE(task.Run());
        EXPECT_FALSE(task.GetError().isEmpty());
        EXPECT_FALSE(task.HasChangedFile());
    }
    CExportNetscape out;
    out.SetPath(dir + "/no/such/dir/x.htm");
    out.SetTarget(Item(top), top);
    EXPECT_FALSE(out.Run());
    EXPECT_TRUE(out.GetError().contains("no/such/dir"));
    EXPECT_EQ(Count("select count(*) from tx_type"), 4);
}

// A file cut inside a tag adds what stands before the tag, no bookmark of
// the half-written link, and tells it in the task's one message.
TEST_F(NetscapeTask, AFileCutInsideATagIsToldOnceAndAddsWhatCameBefore) {
    const struct {
        const char* file;
        const char* text;
        long bookmarks;
        const char* told;
    } cases[] = {
        {"cut.htm", "<DL><p>\n<DT><A HREF=\"http://whole.example/\">Whole</A>\n<DT><A HREF=\"http://", 1,
         "could not be read"},
        {"only.htm", "<DL><p>\n<DT><A HREF=\"http://", 0, "holds no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const long before = Count("select count(*) from tx_url");
        tavlex_test::WriteTestFile(dir + "/" + c.file, c.text);
        CImportNetscape task;
        task.SetPath(dir + "/" + c.file);
        task.SetTarget(Item(target), target);
        EXPECT_FALSE(task.Run());
        EXPECT_EQ(task.BookmarksAdded(), c.bookmarks);
        EXPECT_EQ(Count("select count(*) from tx_url"), before + c.bookmarks);
        EXPECT_EQ(Count("select count(*) from tx_url where url_address = 'http://'"), 0);
        EXPECT_TRUE(task.GetError().contains(c.file)) << task.GetError().toStdString();
        EXPECT_TRUE(task.GetError().contains(c.told)) << task.GetError().toStdString();
        EXPECT_TRUE(task.GetError().contains("<A HREF=\"http://")) << task.GetError().toStdString();
    }
}

TEST_F(NetscapeTask, BookmarksTakeTheDefaultsAndAFileNodeTakesOnlyFolders) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    store.WriteProfileInt("DefUrlProperty", "Level", 3);
    store.WriteProfileInt("DefUrlProperty", "Auto_Check", 'Y');
    store.WriteProfileInt("DefUrlProperty", "Chk_Interval", 7);
    store.WriteProfileString("DefUrlProperty", "Mailto", "me@example.org");
    store.WriteProfileString("DefUrlProperty", "Name", "not this");     // the file's own values win
    store.WriteProfileString("DefUrlProperty", "Notes", "nor this");
    tavlex_test::WriteTestFile(dir + "/in.htm", "<DL><p><DT><A HREF=\"http://loose.example/\">loose</A>"
                                                "<DT><H3>New</H3><DL><p><DT><A HREF=\"http://in.example/\">in</A>"
                                                "</DL><p></DL><p>");
    CImportNetscape task;
    task.SetPath(dir + "/in.htm");
    task.SetTarget(tree.GetFileItem(Item(top)), -1);
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(Query("select type_name, parent_id from tx_type where type_name = 'New'"), "New|0");
    EXPECT_EQ(Query("select url_name, url_level, url_auto_check, url_chk_interval, url_mailto, url_notes is null "
                    "from tx_url where url_address like 'http://%.example/' and url_name in ('in', 'loose')"),
              "in|3|Y|7|me@example.org|1");   // nothing lands in the file node itself
    HTREEITEM fileItem = tree.GetFileItem(Item(top));
    EXPECT_EQ(fileItem->child(fileItem->childCount() - 1)->text(0), "New");

    // Column by column the same as a new bookmark made from the defaults.
    UrlPropRecord rec;
    rec.LoadDefaults();
    rec.strName = "in";
    rec.strAddress = "http://in.example/";
    rec.lTypeId = Count("select url_type_id from tx_url where url_name = 'in'");
    CQDDBRowEditor row;
    ASSERT_TRUE(row.Open("tx_url", "url_id", -1, Conn()));
    ASSERT_TRUE(rec.WriteRow(row, false) && row.Update());
    QStringList columns;
    for (int id = UrlPropRecord::kFirstColumn; id <= UrlPropRecord::kLastColumn; ++id)
        if (UrlPropRecord::ColumnName(id) != "url_notes") columns << UrlPropRecord::ColumnName(id);
    const QString select = "select " + columns.join(", ") + " from tx_url where url_id = %1";
    EXPECT_EQ(Query(select.arg(Count("select url_id from tx_url where url_name = 'in' order by url_id limit 1"))),
              Query(select.arg(row.GetKeyValue())));
}

TEST_F(NetscapeTask, AnImportCommitsInBatchesNotRowByRow) {
    QByteArray html = "<DL><p>\n";
    for (int f = 0; f < 20; ++f) {
        html += "<DT><H3>F" + QByteArray::number(f) + "</H3>\n<DL><p>\n";
        for (int i = 0; i < 250; ++i)
            html += "<DT><A HREF=\"http://e.example/" + QByteArray::number(f * 1000 + i) + "\">n</A>\n";
        html += "</DL><p>\n";
    }
    html += "</DL><p>\n";
    tavlex_test::WriteTestFile(dir + "/big.htm", html);
    // Counts the commits, and those the window's thread made (none: they run beside).
    struct Commits {
        int all = 0, onWindow = 0;
    } commits;
    sqlite3_commit_hook(Conn()->GetConnection(), [](void* p) {
        auto* c = static_cast<Commits*>(p);
        ++c->all;
        if (QThread::currentThread() == qApp->thread()) ++c->onWindow;
        return 0;
    }, &commits);
    QElapsedTimer clock;
    clock.start();
    CImportNetscape task;
    task.SetPath(dir + "/big.htm");
    task.SetTarget(Item(target), target);
    ASSERT_TRUE(task.Run());
    const qint64 ms = clock.elapsed();
    sqlite3_commit_hook(Conn()->GetConnection(), nullptr, nullptr);
    EXPECT_EQ(task.BookmarksAdded(), 5000);
    EXPECT_LE(commits.all, ms / TimeBudget::kWriteLockMs + 2) << ms << " ms";
    EXPECT_GE(commits.all, 1);
    EXPECT_EQ(commits.onWindow, 0) << "a commit waits for the disk";
    // Keys follow the row editor's rule and never collide.
    EXPECT_EQ(Count("select count(distinct url_id) from tx_url"), Count("select count(*) from tx_url"));
}

TEST(ImpExpProgress, TheBarIsDoneTimesHundredOverTotal) {
    const struct {
        unsigned long done, total;
        int pos;
    } cases[] = {{0, 1, 0}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {5, 0, 0}, {7, 5, 140}, {4000000000ul, 4000000000ul, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(CImpExpProgressDlg::ProgressPos(c.done, c.total), c.pos) << c.done << "/" << c.total;
}
