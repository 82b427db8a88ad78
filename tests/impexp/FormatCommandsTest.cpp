// The further formats through their commands, as the window runs them: the
// chooser, the format's own dialog, the progress dialog, and afterwards the
// list, the change counter and the messages.
#include "FormatAnswerer.h"
#include "ImpExpFixture.h"

#include "impexp/CCsvFieldDlg.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportOpera.h"
#include "impexp/CImportHtmlDlg.h"
#include "impexp/CTypedUrlReader.h"
#include "platform/PlatformRegistry.h"
#include "shell/ImpExpCommands.h"
#include "shell/ImpExpFormatCommands.h"
#include "support/FakeMessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "views/CTavlexView.h"

#include <QDir>
#include <QPushButton>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;
using tavlex_test::FormatAnswerer;
using tavlex_test::ImpExpFixture;

namespace {

// Fixture with folders Mine (holding Sub) and Into at the top level, bookmark "one" (with
// url_level 2) in Mine and "two" in Sub, a list view and the tree registered as the folder tree.
// Later checks count the three folders and two bookmarks made here.
struct FormatCommands : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            folder = b.AddFolder(0, "Mine");
            const long sub = b.AddFolder(folder, "Sub");
            into = b.AddFolder(0, "Into");
            // The extra url_level field gives the CSV round trip a second column to carry: it is
            // written out as ",2" and read back into url_level.
            b.AddBookmark(folder, "one", "http://one.example/", {{"url_level", "2"}});
            b.AddBookmark(sub, "two", "http://two.example/");
        });
        ASSERT_TRUE(list.Create());
        SetFolderTreeView(&tree);
        // The baseline is read after the file is built, so each test measures only what its
        // commands change. Each successful import is expected to raise modify_times by exactly
        // one, and exports and refused imports not at all.
        startTimes = ModifyTimes();
    }
    // Unregisters the tree before the fixture's own tree member is destroyed, so the global view
    // is not left pointing at it.
    void TearDown() override { SetFolderTreeView(nullptr); }
    long ModifyTimes() { return Count("select modify_times from tx_file"); }
    // The commands take their folder from the tree's selection: an export uses it as the source
    // and an import uses it as the target.
    void Select(long id) { tree.SelectItem(Item(id)); }
    // Ticks the given rows of the CSV field dialog and presses OK.
    static FormatAnswerer::Answer TickFields(QList<int> rows) {
        // Row numbers index the dialog's top-level items. Any other dialog is rejected, which
        // cancels the command instead of leaving the test waiting on a modal dialog.
        return [rows](QDialog* d) {
            auto* dlg = qobject_cast<CCsvFieldDlg*>(d);
            if (!dlg) return d->reject();
            for (int r : rows) dlg->List()->topLevelItem(r)->setCheckState(0, Qt::Checked);
            dlg->accept();
        };
    }

    CTavlexView list;
    FakeMessageSeam seam;
    long folder = 0, into = 0, startTimes = 0;
};

} // namespace

// Two hotlist formats, each exported from Mine and imported into Into. After each import, round
// counts the imports done so far.
TEST_F(FormatCommands, AHotlistGoesOutAndComesBackThroughTheMenuCommands) {
    const struct {
        void (*exportCmd)();
        void (*importCmd)();
        const char* file;
        const char* exportTitle;
        const char* importTitle;
        const char* pattern;
    } formats[] = {
        {shell::ExportOpera, shell::ImportOpera, "/h.adr", "Export with Opera hotlist", "Import Opera hotlist", "*.adr"},
        {shell::ExportMosaic, shell::ImportMosaic, "/h.hot", "Export with Mosaic hotlist", "Import Mosaic hotlist",
         "*.hot"},
    };
    int round = 0;
    for (const auto& f : formats) {
        Select(folder);
        {
            // The inner scope destroys this answerer, and stops its timer, before the import's
            // answerer is made. If it were still polling with its queue empty, it would reject the
            // import's chooser.
            FormatAnswerer answers;
            answers.Choose(dir + f.file);
            f.exportCmd();
            EXPECT_EQ(answers.title, f.exportTitle);
            EXPECT_TRUE(answers.exportMode);
            EXPECT_EQ(answers.pattern, f.pattern);
            // The progress dialog is polled many times while it runs, but it is counted once,
            // because poll only counts a dialog that differs from the one it last saw.
            EXPECT_EQ(answers.progressShown, 1);
        }
        EXPECT_EQ(ModifyTimes(), startTimes + round);   // an export changes nothing
        Select(into);
        FormatAnswerer answers;
        answers.Choose(dir + f.file);
        f.importCmd();
        EXPECT_EQ(answers.title, f.importTitle);
        EXPECT_FALSE(answers.exportMode);
        EXPECT_EQ(answers.progressShown, 1);
        // The pre-increment makes round the number of imports done. Each one adds exactly one to
        // the change counter.
        EXPECT_EQ(ModifyTimes(), startTimes + ++round);
        EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
        // Each import adds another copy of Mine and its Sub under Into. After round n the copied
        // subtree text therefore occurs n times.
        EXPECT_EQ(TreeText(Item(into)).count("Mine[1]{Sub[1]{}}"), round) << TreeText(Item(into)).toStdString();
    }
    EXPECT_TRUE(tree.updatesEnabled());
}

TEST_F(FormatCommands, CsvAndFavoritesAskTheirOwnQuestionsFirst) {
    Select(folder);
    {
        FormatAnswerer answers;
        // Answers are used in the order the dialogs appear: first the chooser, then the CSV field
        // dialog with rows 1 and 2 ticked.
        answers.Choose(dir + "/l.csv").Then(TickFields({1, 2}));
        shell::ExportCsv();
        // Nothing left in the queue proves that both dialogs appeared and were answered.
        EXPECT_EQ(answers.left(), 0);
    }
    EXPECT_TRUE(ReadAll(dir + "/l.csv").endsWith("\r\nhttp://one.example/,2\r\nhttp://two.example/,\r\n"));
    Select(into);
    {
        FormatAnswerer answers;
        answers.Choose(dir + "/l.csv").Then(TickFields({1, 2}));
        shell::ImportCsv();
        EXPECT_EQ(answers.title, "Import URLs from CVS");
    }
    // The empty level field of "two" comes back as 0.
    EXPECT_EQ(Query(QString("select url_address, url_level from tx_url where url_type_id = %1 order by url_id").arg(into)),
              "http://one.example/|2\nhttp://two.example/|0");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(ModifyTimes(), startTimes + 1);
    {
        // With only the chooser answered, the field dialog finds the queue empty and is rejected.
        // That counts as Cancel, so no progress dialog is ever shown.
        FormatAnswerer answers;   // Cancel in the field dialog ends the command
        answers.Choose(dir + "/l.csv");
        shell::ImportCsv();
        EXPECT_EQ(answers.progressShown, 0);
    }

    Select(folder);
    {
        FormatAnswerer answers;
        // Favorites export to a directory: the chooser runs in directory mode, and the sub-folder
        // becomes a sub-directory holding one file per bookmark.
        answers.Choose(dir + "/fav");
        shell::ExportIEFavorites();
        EXPECT_TRUE(answers.dirMode);
    }
    EXPECT_TRUE(QFileInfo::exists(dir + "/fav/Sub/two.url"));
    // Imports the same directory twice, once without and once with sub-directories.
    for (bool subdirs : {false, true}) {
        Select(into);
        FormatAnswerer answers;
        answers.Choose(dir + "/fav", subdirs);
        shell::ImportIEFavorites();
        EXPECT_EQ(answers.title, "Import IE bookmarks");
        EXPECT_TRUE(answers.dirMode);
    }
    // The source row, the CSV import's, and the favorites import's with sub-directories.
    EXPECT_EQ(Count("select count(*) from tx_url where url_address = 'http://two.example/'"), 3);
    EXPECT_EQ(Count(QString("select count(*) from tx_type where type_name = 'Sub' and parent_id = %1").arg(into)), 2);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
}

TEST_F(FormatCommands, EveryImportSaysWhenItsFileDoesNotOpen) {
    const struct {
        void (*cmd)();
        const char* path;
        bool csv;
    } imports[] = {
        {shell::ImportOpera, "/none.adr", false},    {shell::ImportMosaic, "/none.hot", false},
        {shell::ImportCsv, "/none.csv", true},       {shell::ImportBookmarkFile, "/none.tx", false},
        {shell::ImportIEFavorites, "/none", false},  {shell::ImportHtmlLinks, "/none.htm", false},
    };
    Select(into);
    for (const auto& i : imports) {
        // Messages from the previous case are cleared so that each case must show exactly one of
        // its own.
        seam.boxes.clear();
        FormatAnswerer answers;
        answers.Choose(dir + i.path);
        // The CSV import asks for its fields before it opens the file, so that dialog must be
        // answered too.
        if (i.csv) answers.Then(TickFields({0}));
        i.cmd();
        ASSERT_EQ(seam.boxes.size(), 1u) << i.path;
        // mid(1) drops the leading slash, so only the file's own name has to appear in the
        // message.
        EXPECT_TRUE(seam.boxes[0].text.contains(QString(i.path).mid(1))) << seam.boxes[0].text.toStdString();
    }
    // No failed open may touch the file: the counter stays at the baseline and only the two
    // fixture bookmarks exist.
    EXPECT_EQ(ModifyTimes(), startTimes);
    EXPECT_EQ(Count("select count(*) from tx_url"), 2);
}

TEST_F(FormatCommands, AFileWithNothingOfItsFormatIsToldAndChangesNothing) {
    QByteArray binary("\x7F" "ELF\x02\x01\x01\0\0\0", 10);
    // The explicit length of 12 keeps the embedded NUL bytes that would otherwise end the literal.
    // The binary case is 10 + 2000 × 12 = 24010 bytes.
    for (int i = 0; i < 2000; ++i) binary += QByteArray("\0\x01,\n\xFF\xFE#URL\n", 12);
    const QByteArray text = "Dear reader,\nthis is a letter, not a list.\n";
    const struct {
        void (*cmd)();
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {shell::ImportCsv, "binary.csv", binary},     {shell::ImportCsv, "empty.csv", ""},
        {shell::ImportCsv, "title.csv", "/////////////////////URL list-Created by Tavlex 1.0///////////////////////////\r\n\r\n"},
        {shell::ImportOpera, "binary.adr", binary},   {shell::ImportOpera, "text.adr", text},
        {shell::ImportOpera, "empty.adr", ""},        {shell::ImportMosaic, "text.hot", text},
        {shell::ImportMosaic, "format1.hot", "ncsa-xmosaic-hotlist-format-1\nDefault\nhttp://a.example/ Tue Dec 16\nA\n"},
        {shell::ImportNetscape, "text.htm", text},    {shell::ImportNetscape, "empty.htm", ""},
        {shell::ImportHtmlLinks, "nolinks.htm", "<html><body><p>No <a name=\"x\">links</a> here.</body></html>"},
    };
    Select(into);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        seam.boxes.clear();
        ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/" + c.file, c.bytes));
        FormatAnswerer answers;
        answers.Choose(dir + "/" + c.file);
        // CSV cases get their field dialog answered as well, so the command reaches the file's
        // content.
        if (c.cmd == shell::ImportCsv) answers.Then(TickFields({0, 1}));
        c.cmd();
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_TRUE(seam.boxes[0].text.contains(c.file)) << seam.boxes[0].text.toStdString();
        EXPECT_TRUE(seam.boxes[0].text.contains("holds no")) << seam.boxes[0].text.toStdString();
    }
    EXPECT_EQ(ModifyTimes(), startTimes);
    EXPECT_EQ(Count("select count(*) from tx_url"), 2);
    // Three folders remain: Mine, Sub and Into.
    EXPECT_EQ(Count("select count(*) from tx_type"), 3);
}

TEST_F(FormatCommands, AnotherBookmarkFileAndAPagesLinksComeInThroughTheirCommands) {
    const QString other = dir + "/other.tx";
    {
        BookmarkFileBuilder b(other);
        // The block ends the builder's life before the import reads the file.
        b.AddBookmark(b.AddFolder(0, "Theirs"), "three", "http://three.example/");
    }
    Select(into);
    {
        FormatAnswerer answers;
        answers.Choose(other);
        shell::ImportBookmarkFile();
        EXPECT_EQ(answers.title, "Tavlex file");
        EXPECT_EQ(answers.pattern, "*.tx");
    }
    EXPECT_EQ(TreeText(Item(into)), "Theirs[1]{}");
    {
        FormatAnswerer answers;   // the file itself is refused
        // The path is the fixture's own open file. Importing it is refused with one message, and
        // the counter stays where the first import left it.
        answers.Choose(path);
        shell::ImportBookmarkFile();
    }
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(ModifyTimes(), startTimes + 1);

    tavlex_test::WriteTestFile(dir + "/p.htm", "<a href=\"http://p1/\">P1</a><a href=\"http://p2/\">P2</a>");
    FormatAnswerer answers;
    // This answer runs only once the link list has finished loading, because poll skips the dialog
    // while IsLoading holds. Ticking row 1 alone brings in only P2.
    answers.Choose(dir + "/p.htm").Then([](QDialog* d) {
        auto* dlg = qobject_cast<CImportHtmlDlg*>(d);
        if (!dlg) return d->reject();
        dlg->List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dlg->accept();
    });
    shell::ImportHtmlLinks();
    EXPECT_EQ(answers.title, "Import URLs from HTML");
    EXPECT_EQ(Query(QString("select url_name from tx_url where url_type_id = %1").arg(into)), "P2");
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(ModifyTimes(), startTimes + 2);
}

TEST_F(FormatCommands, TypedAddressesBecomeBookmarksNamedByThemselves) {
    Select(into);
    auto& reg = platform::PlatformRegistry::instance();
    const QString key = QString::fromLatin1(CTypedUrlReader::kKey);
    // Nothing typed (no key, or a key of empty values): nothing added, and the user is told.
    for (bool withKey : {false, true}) {
        if (withKey) {
            ASSERT_TRUE(reg.createKey(platform::Hive::CurrentUser, key));
            reg.setValue(platform::Hive::CurrentUser, key, "url1", platform::RegValue::fromString(""));
        }
        shell::ImportIETypedUrls();
        EXPECT_EQ(ModifyTimes(), startTimes) << withKey;
        EXPECT_EQ(seam.texts(), QStringList{"No typed Internet Explorer addresses were found."}) << withKey;
        seam.boxes.clear();
    }
    // The empty url2 is skipped. Each address that is kept becomes a bookmark whose name is the
    // address itself, in value order.
    reg.setValue(platform::Hive::CurrentUser, key, "url1", platform::RegValue::fromString("http://typed.example/"));
    reg.setValue(platform::Hive::CurrentUser, key, "url2", platform::RegValue::fromString(""));
    reg.setValue(platform::Hive::CurrentUser, key, "url3", platform::RegValue::fromString("https://b.example/x"));
    shell::ImportIETypedUrls();
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id").arg(into)),
              "http://typed.example/|http://typed.example/\nhttps://b.example/x|https://b.example/x");
    EXPECT_EQ(ModifyTimes(), startTimes + 1);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(seam.boxes.empty());
    // Removes the key so the registry holds no leftover values for later tests.
    reg.deleteTree(platform::Hive::CurrentUser, key);
}

TEST_F(FormatCommands, CancelStopsAnImportAtItsNextRecord) {
    QByteArray text = "Opera Hotlist version 2.0\n";
    // 20000 records give the import enough work that Cancel arrives well before the end.
    for (int i = 0; i < 20000; ++i) text += "#URL\n\tNAME=n" + QByteArray::number(i) + "\n\tURL=http://e/" + QByteArray::number(i) + "\n";
    tavlex_test::WriteTestFile(dir + "/big.adr", text);
    CImportOpera task;
    task.SetPath(dir + "/big.adr");
    task.SetTarget(Item(into), into);
    CImpExpProgressDlg dlg;
    task.SetProgressDlg(&dlg);
    dlg.SetTask(&task);
    QTimer poll;
    // The timer clicks Cancel once more than 100 items have been read and the button is enabled.
    // start(0) fires on every pass of the dialog's event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (task.GetItemCount() > 100 && dlg.CancelButton()->isEnabled()) dlg.CancelButton()->click();
    });
    poll.start(0);
    dlg.DoModal();
    EXPECT_GT(task.BookmarksAdded(), 100);
    EXPECT_LT(task.BookmarksAdded(), 20000);
    // The database holds exactly the bookmarks the task reports as added, so a cancelled import
    // leaves no partly written record.
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_type_id = %1").arg(into)), task.BookmarksAdded());
}
