/*
 * Tests exporting a folder tree as a directory of Internet shortcut files, reading such a
 * directory back, and importing it. The fixture stores Top with names that are empty, duplicated,
 * path-like or dot-trimmed. Export runs the exporter from Top into dir/fav and keeps its error,
 * and Listing renders a directory as sorted lines that the tests compare. The exported
 * expectations show how each awkward name ends up on disk.
 */
#include "ImpExpFixture.h"
#include "RecordingSink.h"

#include "impexp/CExportIEFavorites.h"
#include "impexp/CFavoritesReader.h"
#include "impexp/CImportIEFavorites.h"

#include <QDir>
#include <QDirIterator>

#include <sys/stat.h>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;
using tavlex_test::RecordingSink;

namespace {

// Top holds Sub, "../evil" and "Docs . ." as folders, plus loose bookmarks. Target is an empty
// folder that the import tests fill.
struct Favorites : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            sub = b.AddFolder(top, "Sub");
            // A folder name that climbs out of the chosen directory. The export writes it inside,
            // as ".._evil".
            evil = b.AddFolder(top, "../evil");
            const long docs = b.AddFolder(top, "Docs . . ");   // the other system drops trailing dots and blanks
            target = b.AddFolder(0, "Target");
            b.AddBookmark(sub, "Inner", "http://inner.example/");
            // The slash cannot stay in a file name; the listing expects A_B.url.
            b.AddBookmark(top, "A/B", "http://a.example/");
            b.AddBookmark(top, "..", "http://dots.example/");
            // Two bookmarks with the same name; the second becomes "Same (2)".
            b.AddBookmark(top, "Same", "http://same1.example/");
            b.AddBookmark(top, "Same", "http://same2.example/");
            // An empty name becomes "Untitled 0". The names ".." and " . ." become "Untitled" and
            // "Untitled (2)" in the expected listing.
            b.AddBookmark(top, "", "http://noname.example/");
            // A bookmark with no address is absent from the listing.
            b.AddBookmark(top, "No address", "");
            b.AddBookmark(top, "Trail. . ", "http://trail.example/");   // the other system drops them
            b.AddBookmark(top, " . .", "http://dotsonly.example/");
            b.AddBookmark(docs, "Read me. ", "http://readme.example/");
            b.AddBookmark(evil, "x", "http://x.example/");
        });
        out = dir + "/fav";
    }
    bool Export() {
        CExportIEFavorites task;
        task.SetPath(out);
        task.SetTarget(Item(top), top);
        const bool ok = task.Run();
        // The error is kept even when Run succeeds, so an assertion message can print it.
        error = task.GetError();
        return ok;
    }
    // Every file below root with its address, in name order.
    static QString Listing(const QString& root) {
        QStringList lines;
        QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString rel = QDir(root).relativeFilePath(it.filePath());
            if (it.fileInfo().isDir()) {
                lines << rel + "/";
                continue;
            }
            QByteArray body = ReadAll(it.filePath());
            lines << rel + " " + QString::fromUtf8(body).section("URL=", 1).trimmed();
        }
        lines.sort();
        return lines.join('\n');
    }
    long top = 0, sub = 0, evil = 0, target = 0;
    QString out, error;
};

} // namespace

TEST_F(Favorites, ExportWritesSafeUniqueNamesInsideTheChosenFolder) {
    ASSERT_TRUE(Export()) << error.toStdString();
    EXPECT_EQ(Listing(out).toStdString(), std::string(".._evil/\n"
                                    ".._evil/x.url http://x.example/\n"
                                    "A_B.url http://a.example/\n"
                                    "Docs/\n"
                                    "Docs/Read me.url http://readme.example/\n"
                                    "Same (2).url http://same2.example/\n"
                                    "Same.url http://same1.example/\n"
                                    "Sub/\n"
                                    "Sub/Inner.url http://inner.example/\n"
                                    "Trail.url http://trail.example/\n"
                                    "Untitled (2).url http://dotsonly.example/\n"
                                    "Untitled 0.url http://noname.example/\n"
                                    "Untitled.url http://dots.example/"));
    // A shortcut holds exactly one section with its URL line, using CRLF line ends.
    EXPECT_EQ(ReadAll(out + "/A_B.url"), "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    // Nothing was created beside out by the "../evil" folder.
    EXPECT_FALSE(QFileInfo::exists(dir + "/evil"));
}

TEST_F(Favorites, ASecondExportReusesFoldersAndKeepsOtherKeysButNeverFollowsALink) {
    ASSERT_TRUE(QDir().mkpath(out));
    // An earlier shortcut with an extra key, which the export must keep.
    tavlex_test::WriteTestFile(out + "/A_B.url", "[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=1\r\n");
    const QString outside = dir + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    // Sub already exists as a link to a directory outside out.
    ASSERT_TRUE(QFile::link(outside, out + "/Sub"));
    ASSERT_TRUE(Export());
    ASSERT_TRUE(Export());
    // The URL is replaced and IconIndex is kept.
    EXPECT_EQ(ReadAll(out + "/A_B.url"), "[InternetShortcut]\r\nURL=http://a.example/\r\nIconIndex=1\r\n");
    // The export did not write through the link; Sub's shortcuts went to "Sub (2)".
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_EQ(ReadAll(out + "/Sub (2)/Inner.url"), "[InternetShortcut]\r\nURL=http://inner.example/\r\n");
    EXPECT_EQ(ReadAll(out + "/.._evil/x.url"), "[InternetShortcut]\r\nURL=http://x.example/\r\n");
    // The second export reused the existing "Same (2)" and did not add a third.
    EXPECT_FALSE(QFileInfo::exists(out + "/Same (3).url"));
}

TEST_F(Favorites, ARoundTripGivesBackTheTree) {
    ASSERT_TRUE(Export());
    CImportIEFavorites task;
    task.SetPath(out);
    task.SetIncludeSubdir(true);
    task.SetTarget(Item(target), target);
    ASSERT_TRUE(task.Run()) << task.GetError().toStdString();
    EXPECT_EQ(TreeText(Item(target)), ".._evil[1]{} Docs[1]{} Sub[1]{}");
    // Loose bookmarks come back under their file names, in url_id order. The one with no address
    // is absent because it was never exported.
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id").arg(target)),
              QString("A_B|http://a.example/\nSame (2)|http://same2.example/\nSame|http://same1.example/\n"
                      "Trail|http://trail.example/\nUntitled (2)|http://dotsonly.example/\nUntitled 0|http://noname.example/\nUntitled|http://dots.example/"));
}

// Only .url files are read, and files come before folders. The shortcut with a default section
// yields the address from its InternetShortcut section. The extension match ignores case, and a
// shortcut without that section still gives a bookmark with an empty address.
TEST(FavoritesReader, ReadsFilesThenFoldersInNameOrderAndSkipsLinkedFolders) {
    const QString root = tavlex_test::MakeTempSubdir("favreader");
    auto url = [](const QString& path, const QByteArray& address) {
        tavlex_test::WriteTestFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
    };
    QDir().mkpath(root + "/b/deep");
    QDir().mkpath(root + "/a");
    // As the other browser writes them: a default section first, more keys, a property section.
    tavlex_test::WriteTestFile(root + "/z.url", "[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\n"
                                                "URL=http://z/\r\nIDList=\r\nIconIndex=1\r\n"
                                                "[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n");
    url(root + "/m.URL", "http://m/");
    url(root + "/a/in a.url", "http://a/");
    url(root + "/b/deep/d.url", "http://d/");
    tavlex_test::WriteTestFile(root + "/nokey.url", "[Other]\r\nURL=http://no/\r\n");
    tavlex_test::WriteTestFile(root + "/notes.txt", "x");
    // loop links back to b and must not be entered.
    QFile::link(root + "/b", root + "/loop");
    // A pipe or a device by the name of a shortcut is not read (it would wait for ever).
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/pipe.url").constData(), 0600), 0);
    QFile::link("/dev/zero", root + "/zero.url");
    {
        RecordingSink sink;
        EXPECT_TRUE(CFavoritesReader::Read(root, true, sink));
        EXPECT_EQ(sink.tree().toStdString(), "B(m|http://m/|~) B(nokey||~) B(z|http://z/|~) F(a){ B(in a|http://a/|~) } "
                               "F(b){ F(deep){ B(d|http://d/|~) } }");
    }
    {
        RecordingSink sink;   // without sub-directories their folders stay empty
        EXPECT_TRUE(CFavoritesReader::Read(root, false, sink));
        EXPECT_EQ(sink.tree().toStdString(), "B(m|http://m/|~) B(nokey||~) B(z|http://z/|~) F(a){ } F(b){ }");
    }
    RecordingSink sink;
    QString failed;
    // A missing root fails and reports its path with a trailing slash.
    EXPECT_FALSE(CFavoritesReader::Read(root + "/missing", true, sink, &failed));
    EXPECT_TRUE(failed.endsWith("missing/"));
}

TEST_F(Favorites, AFileNodeTargetTakesTheFoldersButNoLooseBookmarks) {
    ASSERT_TRUE(Export());
    CImportIEFavorites task;
    task.SetPath(out);
    task.SetIncludeSubdir(true);
    // The file node of Top, with folder id -1, as the target.
    task.SetTarget(tree.GetFileItem(Item(top)), -1);
    task.Run();
    // Loose bookmarks are not imported under a file node: only the source row remains.
    EXPECT_EQ(Count("select count(*) from tx_url where url_address = 'http://a.example/'"), 1);   // only the source row
    // Exported folders arrive at the top level of the file.
    EXPECT_EQ(Count("select count(*) from tx_type where type_name = 'Sub' and parent_id = 0"), 1);
    EXPECT_EQ(Count("select count(*) from tx_url where url_address = 'http://inner.example/'"), 2);
}
