// Folders nested ten thousand deep, as a Netscape file may hold them: the
// import, the folder tree that loads them, another bookmark file's import and
// an export walk all go through without running out of stack.
#include "ImpExpFixture.h"
#include "RecordingSink.h"

#include "impexp/CBookmarkFileReader.h"
#include "impexp/CExportOpera.h"
#include "impexp/CImportBookmarkFile.h"
#include "impexp/CImportNetscape.h"

#include <QThread>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;
using tavlex_test::RecordingSink;

namespace {

constexpr int kDepth = 10000;

struct DeepTree : ImpExpFixture {
    // How many single children go down from item, and the last one's text.
    static int ChainDepth(QTreeWidgetItem* item, QString* last = nullptr) {
        int depth = 0;
        while (item && item->childCount() == 1) {
            item = item->child(0);
            ++depth;
        }
        if (last && item) *last = item->text(0);
        return depth;
    }
};

} // namespace

TEST_F(DeepTree, TenThousandLevelsImportLoadAndExport) {
    long target = 0, second = 0;
    Build([&](BookmarkFileBuilder& b) {
        target = b.AddFolder(0, "Target");
        second = b.AddFolder(0, "Second");
    });
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 1; i <= kDepth; ++i) html += "<DT><H3>F" + QByteArray::number(i) + "</H3>\n<DL><p>\n";
    html += "<DT><A HREF=\"http://deep.example/\">Deep</A>\n";
    for (int i = 0; i <= kDepth; ++i) html += "</DL><p>\n";
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/deep.htm", html));

    CImportNetscape netscape;
    netscape.SetPath(dir + "/deep.htm");
    netscape.SetTarget(Item(target), target);
    ASSERT_TRUE(netscape.Run()) << netscape.GetError().toStdString();
    QString last;
    EXPECT_EQ(ChainDepth(Item(target), &last), kDepth);
    EXPECT_EQ(last, QString("F%1").arg(kDepth));
    EXPECT_EQ(Count("select count(*) from tx_type"), kDepth + 2);

    // Another bookmark file holding the chain comes in whole, in order.
    const QString source = dir + "/source.tx";
    ASSERT_TRUE(QFile::copy(path, source));
    CImportBookmarkFile file;
    file.SetPath(source);
    file.SetTarget(Item(second), second);
    ASSERT_TRUE(file.Run()) << file.GetError().toStdString();
    EXPECT_TRUE(file.GetError().isEmpty()) << file.GetError().toStdString();
    EXPECT_EQ(file.FoldersAdded(), kDepth + 2);   // Target with its chain, and Second
    EXPECT_EQ(file.BookmarksAdded(), 1);
    EXPECT_EQ(Item(second)->child(0)->text(0), "Target");
    EXPECT_EQ(ChainDepth(Item(second)->child(0), &last), kDepth);
    EXPECT_EQ(last, QString("F%1").arg(kDepth));
    EXPECT_EQ(Count("select count(*) from tx_url where url_name = 'Deep'"), 2);

    {
        // A fresh tree loads every level, counts through it, opens and closes
        // it all, and is taken down again.
        CTabClassView fresh;
        ASSERT_TRUE(fresh.AddDBFile(path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
        QTreeWidgetItem* top = fresh.FindFolderItem(target, true, fresh.GetFileNode(0));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(ChainDepth(top), kDepth);
        EXPECT_EQ(fresh.CountUrls(top), 1);
        fresh.ExpandAll(fresh.GetFileNode(0));
        QTreeWidgetItem* bottom = top;
        while (bottom->childCount() > 0) bottom = bottom->child(0);
        EXPECT_TRUE(bottom->parent()->isExpanded());
        fresh.CollapseAll(fresh.GetFileNode(0));
        EXPECT_FALSE(bottom->parent()->isExpanded());
        EXPECT_TRUE(fresh.GetFolderPath(bottom).endsWith(QString("\\F%1\\F%2\\").arg(kDepth - 1).arg(kDepth)));
        EXPECT_TRUE(fresh.DeleteItemAndData(top->child(0)));
        EXPECT_EQ(top->childCount(), 0);
    }

    // The export walk goes down every level and back up.
    CExportOpera opera;
    opera.SetPath(dir + "/deep.adr");
    opera.SetTarget(Item(target), target);
    ASSERT_TRUE(opera.Run()) << opera.GetError().toStdString();
    const QByteArray written = ReadAll(dir + "/deep.adr");
    EXPECT_EQ(written.count("#FOLDER\r\n"), kDepth + 1);
    EXPECT_EQ(written.count("\r\n-\r\n"), kDepth + 1);
    EXPECT_TRUE(written.contains(QByteArray("\tNAME=F") + QByteArray::number(kDepth) +
                                 "\r\n\tCREATED=0\r\n\tVISITED=0\r\n\tORDER=0\r\n\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
                                 "\r\n#URL\r\n\tNAME=Deep\r\n"));
}

TEST(DeepBookmarkFile, TheReaderNeedsNoStackPerLevel) {
    const QString path = tavlex_test::MakeTempSubdir("deepfile") + "/deep.tx";
    {
        BookmarkFileBuilder b(path);
        ASSERT_TRUE(b.ok());
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "insert into tx_type (type_id, parent_id, type_name, edit_flag) "
                                   "select i, i - 1, 'F' || i, 'A' from n")
                               .arg(kDepth)));
        b.AddBookmark(kDepth, "Deep", "http://deep.example/");
    }
    CQDDBConnect source;
    ASSERT_TRUE(source.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    // On a thread with a small stack, which a call per level would overrun.
    RecordingSink sink;
    bool read = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { read = CBookmarkFileReader::Read(source, sink); }));
    thread->setStackSize(256 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    EXPECT_TRUE(read);
    EXPECT_EQ(sink.folders, kDepth);
    EXPECT_EQ(sink.maxDepth, kDepth);
    EXPECT_EQ(sink.depth, 0) << "every folder ends";
    EXPECT_EQ(sink.bookmarks, 1);
    EXPECT_TRUE(sink.tree().startsWith("F(F1){ F(F2){ F(F3){")) << sink.tree().left(100).toStdString();
    EXPECT_TRUE(sink.tree().contains(QString("F(F%1){ B(Deep|http://deep.example/|~) } }").arg(kDepth)));
}
