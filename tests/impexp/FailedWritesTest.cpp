// Imports and exports through their menu commands where the disk fills or
// the path is no regular file: one message, the earlier file kept whole,
// nothing waiting on a pipe.
#include "FormatAnswerer.h"
#include "ImpExpFixture.h"

#include "impexp/CCsvFieldDlg.h"
#include "shell/ImpExpCommands.h"
#include "shell/ImpExpFormatCommands.h"
#include "support/FakeMessageSeam.h"
#include "support/FullDisk.h"
#include "views/CTavlexView.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::DiskFillsAfter;
using tavlex_test::FakeMessageSeam;
using tavlex_test::FormatAnswerer;
using tavlex_test::ImpExpFixture;

namespace {

// Fixture with a folder Mine holding a subfolder Sub, an empty top-level folder Into, and 30
// bookmarks split between Mine and Sub. Mine is selected, so the export commands write it.
struct FailedWrites : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            folder = b.AddFolder(0, "Mine");
            const long sub = b.AddFolder(folder, "Sub");
            into = b.AddFolder(0, "Into");
            // Even i goes to Mine and odd i to Sub, so each gets 15 rows and every export has both
            // loose bookmarks and a nested folder to write.
            for (int i = 0; i < 30; ++i)
                b.AddBookmark(i % 2 ? sub : folder, QString("site %1").arg(i), QString("http://s%1.example/").arg(i));
        });
        // An ASSERT in SetUp ends the test before its body runs, so no command runs without a
        // created view.
        ASSERT_TRUE(list.Create());
        // Points the shell commands at this fixture's tree. TearDown sets it back to null, so no
        // later test reaches this fixture's tree.
        SetFolderTreeView(&tree);
        // Exports act on the selected item. The pipe test and the import tests select Into before
        // an import.
        tree.SelectItem(Item(folder));
    }
    void TearDown() override { SetFolderTreeView(nullptr); }

    // Every file below path (or path itself) with its bytes.
    static QMap<QString, QByteArray> Snapshot(const QString& path) {
        QMap<QString, QByteArray> files;
        // A single file gives a one-entry map. A path that does not exist is neither a file nor a
        // readable directory, so the map stays empty, which the caller asserts against.
        if (QFileInfo(path).isFile()) {
            files[path] = ReadAll(path);
            return files;
        }
        // Hidden is included so that a scratch file whose name starts with a dot is captured and
        // caught by the check on the second snapshot.
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            files[f] = ReadAll(f);
        }
        return files;
    }
    // Answer for the CSV field dialog: it ticks the first two field rows and accepts. Any other
    // dialog that reaches this answer is rejected, so it does not wait.
    static FormatAnswerer::Answer TickFirstFields() {
        return [](QDialog* d) {
            auto* dlg = qobject_cast<CCsvFieldDlg*>(d);
            if (!dlg) return d->reject();
            for (int r : {0, 1}) dlg->List()->topLevelItem(r)->setCheckState(0, Qt::Checked);
            dlg->accept();
        };
    }
    // The queued answers give the file chooser the path and the subfolder flag, then, for CSV, the
    // field dialog. They live only while this one command runs.
    void Run(void (*cmd)(), const QString& path, bool csv, bool includeSubdirs = false) {
        FormatAnswerer answers;
        answers.Choose(path, includeSubdirs);
        if (csv) answers.Then(TickFirstFields());
        cmd();
    }

    CTavlexView list;
    FakeMessageSeam seam;
    // Ids of Mine and Into, filled in by SetUp.
    long folder = 0, into = 0;
};

struct FailedWriteExportCase {
    void (*cmd)();
    // Joined to the fixture's dir with a slash to make the target path.
    const char* target;   // below the test's folder
    bool csv;
};

// Four targets are single files, and two ("fav", "pages") are directories. Only the HTML case has
// its directory made by the test first.
const FailedWriteExportCase kFailedWriteExports[] = {
    {shell::ExportNetscape, "out.htm", false},   {shell::ExportOpera, "out.adr", false},
    {shell::ExportMosaic, "out.hot", false},     {shell::ExportCsv, "out.csv", true},
    {shell::ExportIEFavorites, "fav", false},    {shell::ExportHtml, "pages", false},
};

} // namespace

TEST_F(FailedWrites, AnExportOntoADiskThatFillsKeepsTheEarlierExportAndSaysSoOnce) {
    for (const FailedWriteExportCase& c : kFailedWriteExports) {
        SCOPED_TRACE(c.target);
        const QString target = dir + "/" + c.target;
        // The HTML export is given a folder that already exists.
        if (c.cmd == shell::ExportHtml) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        seam.boxes.clear();
        // The first export runs on a normal disk and must succeed without any message, so that a
        // full export exists to compare against.
        Run(c.cmd, target, c.csv);
        ASSERT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
        const auto before = Snapshot(target);
        ASSERT_FALSE(before.isEmpty());
        // Other names, so that a second export would differ.
        ASSERT_TRUE(Conn()->Execute(QString("update tx_url set url_name = url_name || ' renamed'")));
        {
            // The full disk lasts only for this block, so it is lifted before the second snapshot
            // is read.
            DiskFillsAfter full(600);
            Run(c.cmd, target, c.csv);
        }
        // Exactly one message box, not one per failed file.
        ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
        const QString text = seam.boxes[0].text;
        // The message must name the target and carry the system's text for a full disk.
        EXPECT_TRUE(text.contains(c.target)) << text.toStdString();
        EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
        const auto after = Snapshot(target);
        // Files written whole before the disk filled may be new; none is cut, none of the earlier changed.
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        for (auto it = after.begin(); it != after.end(); ++it) {
            // A leftover dot-file counts as a scratch file that was not cleaned up.
            EXPECT_FALSE(QFileInfo(it.key()).fileName().startsWith('.')) << "scratch left: " << it.key().toStdString();
            // An empty file would be one cut short at zero bytes.
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        }
        // The names are restored, so each case starts from the same rows.
        ASSERT_TRUE(Conn()->Execute(QString("update tx_url set url_name = replace(url_name, ' renamed', '')")));
    }
}

TEST_F(FailedWrites, NoImportOrExportOpensAPipeADeviceOrAFileWhereAFolderIsWanted) {
    const QString fifo = dir + "/pipe";
    // A named pipe with owner-only access. Opening it for reading waits for a writer, so a command
    // that opens it would stall.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A regular file, used where the commands expect a folder.
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/plain.txt", "plain"));
    const struct {
        void (*cmd)();
        QString path;
        bool csv;
    } cases[] = {
        {shell::ImportNetscape, fifo, false},     {shell::ImportOpera, fifo, false},
        {shell::ImportMosaic, fifo, false},       {shell::ImportCsv, fifo, true},
        {shell::ImportHtmlLinks, fifo, false},    {shell::ImportBookmarkFile, fifo, false},
        {shell::ImportNetscape, "/dev/zero", false}, {shell::ImportCsv, "/dev/zero", true},
        {shell::ImportOpera, "/dev/zero", false}, {shell::ImportMosaic, "/dev/zero", false},
        {shell::ImportIEFavorites, dir + "/plain.txt", false},
        {shell::ExportNetscape, fifo, false},     {shell::ExportOpera, fifo, false},
        {shell::ExportMosaic, fifo, false},       {shell::ExportCsv, fifo, true},
        {shell::ExportNetscape, "/dev/zero", false}, {shell::ExportMosaic, "/dev/null", false},
        {shell::ExportIEFavorites, dir + "/plain.txt", false}, {shell::ExportHtml, dir + "/plain.txt", false},
        {shell::ExportIEFavorites, fifo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Each export selects Mine so it has rows to write. Each import selects Into, so any row
        // it wrongly adds shows up in the count after the loop.
        tree.SelectItem(Item(c.cmd == shell::ExportNetscape || c.cmd == shell::ExportOpera ||
                                     c.cmd == shell::ExportMosaic || c.cmd == shell::ExportCsv ||
                                     c.cmd == shell::ExportIEFavorites || c.cmd == shell::ExportHtml
                                 ? folder
                                 : into));
        seam.boxes.clear();
        // The elapsed-time check fails a command that returns only after waiting on the pipe or
        // reading a device for a long time.
        QElapsedTimer t;
        t.start();
        Run(c.cmd, c.path, c.csv);
        EXPECT_LT(t.elapsed(), 10000);
        ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
        // The single message must name the path that was refused.
        EXPECT_TRUE(seam.boxes[0].text.contains(c.path)) << seam.boxes[0].text.toStdString();
    }
    // No import added any bookmark to Into.
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_type_id = %1").arg(into)), 0);
    // Exports that wanted a folder left the plain file's bytes as they were.
    EXPECT_EQ(ReadAll(dir + "/plain.txt"), "plain");
    struct stat st {};
    // The pipe is still a pipe, not replaced by a regular file.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FailedWrites, FavoritesWhoseNamesAreNoUtf8AreImportedWithTheirNamesDecoded) {
    // As an unpacked old archive holds them: names in Windows-1252 beside UTF-8 ones.
    const QByteArray root = QFile::encodeName(dir + "/old favorites");
    // Opening through ::open uses the byte path exactly as given, with no QString round trip.
    // AutoCloseHandle hands the descriptor to f, which closes it when the lambda ends. An ASSERT
    // failure here returns only from the lambda.
    auto shortcut = [](const QByteArray& path, const QByteArray& address) {
        QFile f;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_TRUE(f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        f.write("[InternetShortcut]\r\nURL=" + address + "\r\n");
    };
    // The subfolder and the shortcuts get names whose raw bytes are written as escapes. The
    // queries below give the expected decoded names.
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/M\xFCnchen").constData(), 0755), 0);
    shortcut(root + "/caf\xE9.url", "http://cafe.example/");
    shortcut(root + "/na\xC3\xAFve.url", "http://naive.example/");
    shortcut(root + "/M\xFCnchen/B\xE4r \x80.url", "http://baer.example/");
    tree.SelectItem(Item(into));
    // The last argument asks for subfolders, so the shortcut inside the subfolder is also read.
    Run(shell::ImportIEFavorites, QFile::decodeName(root), false, true);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
    // Loose shortcuts land directly in Into, ordered by name.
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_name").arg(into)),
              QString::fromUtf8("café|http://cafe.example/\nnaïve|http://naive.example/"));
    // The subfolder becomes a folder under Into, holding its one bookmark.
    EXPECT_EQ(Query(QString("select t.type_name, u.url_name, u.url_address from tx_type t join tx_url u on "
                            "u.url_type_id = t.type_id where t.parent_id = %1").arg(into)),
              QString::fromUtf8("München|Bär €|http://baer.example/"));
}

TEST_F(FailedWrites, AnImportOntoADiskThatFillsSaysHowManyWereImportedAndWhyNotTheRest) {
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Big</H3>\n<DL><p>\n";
    QByteArray csv;
    // 3000 bookmarks, each with a 120-character padded address, so that 40 extra pages fill long
    // before all rows fit.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray address = "http://site" + QByteArray::number(i) + ".example/" + QByteArray(120, 'p');
        html += "<DT><A HREF=\"" + address + "\">Site " + QByteArray::number(i) + "</A>\n";
        csv += address + "\r\n";
    }
    html += "</DL><p>\n</DL><p>\n";
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/big.htm", html));
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/big.csv", csv));
    const struct {
        void (*cmd)();
        const char* file;
        bool csv;
    } cases[] = {{shell::ImportNetscape, "/big.htm", false}, {shell::ImportCsv, "/big.csv", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        seam.boxes.clear();
        const long before = Count("select count(*) from tx_url");
        // The file may grow by a few pages only, as on a disk that fills.
        ASSERT_TRUE(Conn()->Execute(QString("pragma max_page_count = %1").arg(Count("pragma page_count") + 40)));
        tree.SelectItem(Item(into));
        Run(c.cmd, dir + c.file, c.csv);
        // The cap is lifted before the assertions, so a failing ASSERT does not leave the next
        // case or the queries capped.
        ASSERT_TRUE(Conn()->Execute("pragma max_page_count = 1073741823"));
        ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
        const QString text = seam.boxes[0].text;
        // The number of rows that actually reached the file, which the message must state exactly.
        const long imported = Count("select count(*) from tx_url") - before;
        EXPECT_LT(imported, 3000);
        EXPECT_TRUE(text.contains(QString("Only %1 of the 3000 bookmarks").arg(imported))) << text.toStdString();
        // The message blames the full disk holding the bookmark file at path.
        EXPECT_TRUE(text.contains("the disk that holds " + path + " is full")) << text.toStdString();
        // The per-row and per-file failure texts must not appear in place of the summary.
        EXPECT_FALSE(text.contains("Failed to add new URL!")) << text.toStdString();
        EXPECT_FALSE(text.contains("could not be imported")) << text.toStdString();
        // The tree shows only folders the file holds.
        const long folders = Count(QString("select count(*) from tx_type where parent_id = %1").arg(into));
        // The tree must have no node for a folder whose insert was refused.
        EXPECT_EQ(Item(into)->childCount(), folders);
    }
}

TEST_F(FailedWrites, AnImportOfNestedFoldersOntoADiskThatFillsShowsOnlyTheFoldersWritten) {
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Outer</H3>\n<DL><p>\n"
                      "<DT><H3>Inner</H3>\n<DL><p>\n<DT><H3>Innermost</H3>\n<DL><p>\n";
    for (int i = 0; i < 3000; ++i)
        html += "<DT><A HREF=\"http://site" + QByteArray::number(i) + ".example/" + QByteArray(120, 'p') + "\">Site " +
                QByteArray::number(i) + "</A>\n";
    html += "</DL><p>\n</DL><p>\n</DL><p>\n</DL><p>\n";
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/nested.htm", html));
    // The first batch, which holds the folder and its subfolders, is refused.
    ASSERT_TRUE(Conn()->Execute(QString("pragma max_page_count = %1").arg(Count("pragma page_count"))));
    tree.SelectItem(Item(into));
    Run(shell::ImportNetscape, dir + "/nested.htm", false);
    ASSERT_TRUE(Conn()->Execute("pragma max_page_count = 1073741823"));
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains("is full")) << seam.boxes[0].text.toStdString();
    // The tree shows only folders the file holds, at every depth.
    std::function<void(QTreeWidgetItem*, long)> same = [&](QTreeWidgetItem* item, long id) {
        EXPECT_EQ(item->childCount(), Count(QString("select count(*) from tx_type where parent_id = %1").arg(id)));
        for (int i = 0; i < item->childCount(); ++i)
            same(item->child(i), tree.GetItemFolderId(item->child(i)));
    };
    same(Item(into), into);
}

TEST_F(FailedWrites, ALongRowWrittenBeforeTheDiskFillsIsCountedAsImported) {
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Big</H3>\n<DL><p>\n";
    // Long enough to be written on a connection and in a commit of its own.
    html += "<DT><A HREF=\"http://long.example/" + QByteArray((1 << 20) + 1000, 'q') +
            "\">Long</A>\n";
    for (int i = 0; i < 3000; ++i)
        html += "<DT><A HREF=\"http://site" + QByteArray::number(i) + ".example/" + QByteArray(120, 'p') + "\">Site " +
                QByteArray::number(i) + "</A>\n";
    html += "</DL><p>\n</DL><p>\n";
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/long.htm", html));
    const long before = Count("select count(*) from tx_url");
    ASSERT_TRUE(Conn()->Execute(QString("pragma max_page_count = %1").arg(Count("pragma page_count") + 40)));
    tree.SelectItem(Item(into));
    Run(shell::ImportNetscape, dir + "/long.htm", false);
    ASSERT_TRUE(Conn()->Execute("pragma max_page_count = 1073741823"));
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
    const QString text = seam.boxes[0].text;
    const long imported = Count("select count(*) from tx_url") - before;
    // At least the long row counts as imported. The file holds 3001 bookmarks in all: the long one
    // plus 3000.
    EXPECT_GE(imported, 1);
    EXPECT_LT(imported, 3001);
    EXPECT_TRUE(text.contains(QString("Only %1 of the 3001 bookmarks").arg(imported))) << text.toStdString();
}
