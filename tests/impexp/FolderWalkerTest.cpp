// The export walk over folders too big for one read: their rows come in
// pieces, whole and in order, and a read that breaks off ends the walk with
// one error.
#include "ImpExpFixture.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CExportNetscape.h"
#include "impexp/CExportOpera.h"
#include "impexp/CFolderWalker.h"
#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"
#include "support/StatementHook.h"

#include <QMap>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

constexpr int kBigRows = 1200;   // more than the walk's first pieces hold

struct Recorder : IFolderVisitor {
    bool EnterFolder(const FolderVisit& f) override {
        events << "enter " + f.label;
        return true;
    }
    void BeginBookmarks(const FolderVisit& f) override { events << "begin " + f.label; }
    QString Bookmark(const FolderVisit& f, CQDDBRecordset& row) override {
        QStringList texts;
        for (int c = 0; c < 3; ++c) {
            QString text;
            row.GetFieldTextAt(c, text);
            texts << text;
        }
        return record(f, texts);
    }
    // With utf8 set, the rows come as UTF-8 instead.
    bool TakesUtf8Rows() const override { return utf8; }
    QString BookmarkUtf8(const FolderVisit& f, const Utf8Row& row) override {
        QStringList texts;
        for (int c = 0; c < 3; ++c) texts << QString::fromUtf8(row.Cell(c));
        return record(f, texts);
    }
    QString record(const FolderVisit& f, const QStringList& texts) {
        rows[f.label] << texts[0];
        cells << f.label + ": " + texts.join('|');
        if (onRow) onRow();
        return texts[0];
    }
    void EndBookmarks(const FolderVisit& f, bool ran) override {
        events << QString("end %1 %2").arg(f.label, ran ? "ran" : "failed");
    }
    void LeaveFolder(const FolderVisit& f) override { events << "leave " + f.label; }
    QStringList events;
    QMap<QString, QStringList> rows;
    QStringList cells;   // every row's name, address and notes, in the order they came
    std::function<void()> onRow;
    bool utf8 = false;
};

struct FolderWalk : ImpExpFixture {
    void SetUp() override {
        Build([&](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            big = b.AddFolder(top, "Big");
            after = b.AddFolder(top, "After");
            b.AddBookmark(after, "later", "http://later.example/");
            // Keys given out of the order of the inserts.
            ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                       "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                       "select 9000000 + (i * 7919) % %2, printf('n%07d', 9000000 + (i * 7919) % %2), "
                                       "'http://big.example/', %3, 'A' from n")
                                   .arg(kBigRows)
                                   .arg(kBigRows + 1)
                                   .arg(big)));
        });
        tree.ExpandAll(Item(top));
    }
    long top = 0, big = 0, after = 0;
};

} // namespace

TEST_F(FolderWalk, ABigFolderComesWholeInKeyOrderBetweenItsBeginAndEnd) {
    CImpExpTask task;
    task.SetTree(&tree);
    Recorder rec;
    ASSERT_TRUE(CFolderWalker(task, rec).Walk(tree, Conn(), Item(top)));
    const QStringList names = rec.rows.value("Big");
    ASSERT_EQ(names.size(), kBigRows);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.first(), "n9000001");
    EXPECT_EQ(rec.events, (QStringList{"enter Top", "enter Big", "begin Big", "end Big ran", "leave Big", "enter After",
                                       "begin After", "end After ran", "leave After", "begin Top", "end Top ran",
                                       "leave Top"}));
    EXPECT_EQ(task.GetItemCount(), kBigRows + 1);
    EXPECT_TRUE(task.GetError().isEmpty());
}

// The task counts only the target's folders; a folder the file gained after
// the tree showed it was not counted, so its rows, however many, are read in
// statements of its own, whole and in key order, and not with the others'.
TEST_F(FolderWalk, AFolderTheCountDidNotSeeIsReadOnItsOwn) {
    ASSERT_TRUE(Conn()->Execute(QString("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                        "values (7000, 'Late', %1, 'A')")
                                    .arg(top)));
    ASSERT_TRUE(Conn()->Execute(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                        "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                        "select 8000000 + i, printf('late%05d', i), 'http://late.example/', 7000, 'A' "
                                        "from n")
                                    .arg(kBigRows)));
    ASSERT_EQ(Item(7000), nullptr) << "the tree does not show it";
    // The statements of one folder's own pieces, as the walk runs them.
    int ownPieces = 0;
    sqlite3_trace_v2(
        Conn()->GetConnection(), SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void* sql) {
            if (std::strstr(static_cast<const char*>(sql), "\t\twhere url_type_id = ?")) ++*static_cast<int*>(counter);
            return 0;
        },
        &ownPieces);
    for (const bool countFirst : {false, true}) {
        SCOPED_TRACE(countFirst ? "the target's folders counted" : "the whole file counted by the walk");
        CImpExpTask task;
        task.SetTree(&tree);
        if (countFirst) {
            task.SetTarget(Item(top), top);
            task.CountTarget();
            const QHash<long, long>* counted = task.CountedFolderRows(Conn()->GetFilePath());
            ASSERT_NE(counted, nullptr);
            EXPECT_EQ(*counted, (QHash<long, long>{{top, 0}, {big, kBigRows}, {after, 1}}));
        }
        Recorder rec;
        rec.utf8 = true;
        ownPieces = 0;
        ASSERT_TRUE(CFolderWalker(task, rec).Walk(tree, Conn(), Item(top)));
        const QStringList late = rec.rows.value("Late");
        ASSERT_EQ(late.size(), kBigRows);
        EXPECT_TRUE(std::is_sorted(late.begin(), late.end()));
        EXPECT_EQ(rec.rows.value("After"), QStringList{"later"});
        EXPECT_EQ(rec.rows.value("Big").size(), kBigRows);
        // Big and Late are each larger than a first piece: each in pieces of its own.
        EXPECT_GE(ownPieces, 4);
    }
    sqlite3_trace_v2(Conn()->GetConnection(), 0, nullptr, nullptr);
}

TEST_F(FolderWalk, AReadThatBreaksOffEndsTheWalkWithOneError) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "rows in UTF-8" : "rows in a record set");
        CImpExpTask task;
        task.SetTree(&tree);
        Recorder rec;
        rec.utf8 = utf8;
        // The file changes under the walk after its first rows.
        rec.onRow = [&] {
            if (rec.rows.value("Big").size() == 1) {
                ASSERT_TRUE(Conn()->Execute("alter table tx_url rename column url_notes to url_gone"));
            }
        };
        EXPECT_FALSE(CFolderWalker(task, rec).Walk(tree, Conn(), Item(top)));
        EXPECT_LT(rec.rows.value("Big").size(), kBigRows);
        EXPECT_EQ(task.GetError(), "Unable to read the bookmarks of the folder Big.");
        // The folders open are closed (the one broken off with what it began);
        // nothing after it is read.
        EXPECT_EQ(rec.events, (QStringList{"enter Top", "enter Big", "begin Big", "end Big ran", "leave Big", "leave Top"}));
        ASSERT_TRUE(Conn()->Execute("alter table tx_url rename column url_gone to url_notes"));
    }
}

// A visitor that takes its rows in UTF-8 sees what one that reads them from
// a record set sees: the same rows and texts (blanks at the end dropped,
// other text whole), the same events, the same count, also when stopped.
TEST_F(FolderWalk, RowsInUtf8AreTheRowsOfTheRecordSet) {
    const char* values[] = {
        "'pad \t ', 'http://a.example/?x=1&y=2', 'two' || char(13, 10) || 'lines'",
        "'Gr\u00fc\u00dfe\u00a0', 'http://b.example/', NULL",   // a blank that is not ASCII
        "NULL, 'http://c.example/', '  lead'",
        "cast(x'41ff42' as text), 'http://d.example/', 42",          // bytes that are not UTF-8; a number
        "x'6e616d6520', '', 2.5",                                     // a blob, no address, a real
    };
    for (size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(Conn()->Execute(QString("insert into tx_url (url_id, url_name, url_address, url_notes, url_type_id, "
                                            "edit_flag) values (%1, %2, %3, 'A')")
                                        .arg(9100000 + i)
                                        .arg(QString::fromUtf8(values[i]))
                                        .arg(after)));
    for (const long stopAt : {0L, 700L, long(kBigRows) + 3}) {   // never, inside Big's second piece, inside After
        SCOPED_TRACE(stopAt);
        CImpExpTask fromRecords, fromUtf8;
        fromRecords.SetTree(&tree);
        fromUtf8.SetTree(&tree);
        Recorder records, texts;
        texts.utf8 = true;
        records.onRow = [&] { if (records.cells.size() == stopAt) fromRecords.SetAbort(true); };
        texts.onRow = [&] { if (texts.cells.size() == stopAt) fromUtf8.SetAbort(true); };
        EXPECT_EQ(CFolderWalker(fromRecords, records).Walk(tree, Conn(), Item(top)), stopAt == 0);
        EXPECT_EQ(CFolderWalker(fromUtf8, texts).Walk(tree, Conn(), Item(top)), stopAt == 0);
        EXPECT_EQ(texts.events, records.events);
        EXPECT_EQ(texts.cells, records.cells);
        EXPECT_EQ(texts.cells.size(), stopAt ? stopAt : kBigRows + 1 + qsizetype(std::size(values)));
        EXPECT_EQ(fromUtf8.GetItemCount(), fromRecords.GetItemCount());
        EXPECT_TRUE(fromUtf8.GetError().isEmpty());
    }
}

TEST_F(FolderWalk, ANetscapeExportThatCannotReadSaysSoAndKeepsItsClosingLines) {
    CExportNetscape task;
    task.SetPath(dir + "/out.htm");
    task.SetTarget(Item(top), top);
    ASSERT_TRUE(Conn()->Execute("alter table tx_url rename column url_notes to url_gone"));
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(task.GetError(), "Unable to read the bookmarks of the folder Big.");
    EXPECT_TRUE(ReadAll(dir + "/out.htm").endsWith("</DL><p>\r\n"));
}

// The rows of many small folders are read several folders at a time: each
// folder still gets its own rows whole, in key order, between its begin and
// end, and the folders come in the walk's order, whichever order it is.
TEST_F(ImpExpFixture, ManySmallFoldersEachGetTheirOwnRowsInTheWalksOrder) {
    constexpr int kFolders = 300, kEach = 3;
    long root = 0;
    std::vector<long> children;
    Build([&](BookmarkFileBuilder& b) {
        root = b.AddFolder(0, "R");
        for (int i = 0; i < kFolders; ++i) children.push_back(b.AddFolder(root, QString("C%1").arg(i, 3, 10, QChar('0'))));
        // Keys dealt out over the folders in turn: no folder's rows lie together.
        for (int k = 0; k < kFolders * kEach; ++k)
            ASSERT_TRUE(b.Exec(QString("insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                       "values (%1, 'k%1', 'http://k/', %2, 'A')")
                                   .arg(5000000 + k)
                                   .arg(children[size_t(k % kFolders)])));
    });
    tree.ExpandAll(Item(root));
    struct Ordered : Recorder {
        Order WalkOrder() const override { return order; }
        Order order = ChildrenFirst;
    };
    using Order = IFolderVisitor::Order;
    const std::pair<bool, Order> runs[] = {{false, Order::ChildrenFirst}, {false, Order::BookmarksFirst},
                                           {true, Order::ChildrenFirst}, {true, Order::BookmarksFirst}};
    for (const auto& [utf8, order] : runs) {
        SCOPED_TRACE(order == IFolderVisitor::ChildrenFirst ? "children first" : "bookmarks first");
        SCOPED_TRACE(utf8 ? "rows in UTF-8" : "rows in a record set");
        CImpExpTask task;
        task.SetTree(&tree);
        Ordered rec;
        rec.order = order;
        rec.utf8 = utf8;
        ASSERT_TRUE(CFolderWalker(task, rec).Walk(tree, Conn(), Item(root)));
        QStringList expected{"enter R"};
        if (order == IFolderVisitor::BookmarksFirst) expected << "begin R" << "end R ran";
        for (int i = 0; i < kFolders; ++i) {
            const QString c = QString("C%1").arg(i, 3, 10, QChar('0'));
            expected << "enter " + c << "begin " + c << "end " + c + " ran" << "leave " + c;
            QStringList names;
            for (int j = 0; j < kEach; ++j) names << QString("k%1").arg(5000000 + i + j * kFolders);
            EXPECT_EQ(rec.rows.value(c), names) << c.toStdString();
        }
        if (order == IFolderVisitor::ChildrenFirst) expected << "begin R" << "end R ran";
        expected << "leave R";
        EXPECT_EQ(rec.events, expected);
        EXPECT_EQ(task.GetItemCount(), kFolders * kEach);
    }
}

namespace {
// Every folder entered, as depth:label, in the order of a walk over the tree's items.
void TreeItemOrder(QTreeWidgetItem* item, int depth, QStringList& out) {
    out << QString("%1:%2").arg(depth).arg(item->text(0));
    for (int i = 0; i < item->childCount(); ++i) TreeItemOrder(item->child(i), depth + 1, out);
}
struct DepthRecorder : Recorder {
    bool EnterFolder(const FolderVisit& f) override {
        entered << QString("%1:%2").arg(f.depth).arg(f.label);
        ids << f.folderId;
        return Recorder::EnterFolder(f);
    }
    QStringList entered;
    QList<long> ids;
};
} // namespace

// The walk reads its folders from the file, not from the tree widget: the
// folders the tree shows and no others (deleted, unflagged, a parent not
// stored as a number, a loop cut off from the top, a folder below a deleted
// one), each parent's folders in key order whatever the order they came in.
TEST_F(ImpExpFixture, TheWalkTakesTheFoldersTheTreeShowsFromTheFileAlone) {
    long top = 0, kept = 0;
    Build([&](BookmarkFileBuilder& b) {
        top = b.AddFolder(0, "Top");
        // Keys out of the order of the inserts.
        ASSERT_TRUE(b.Exec(QString("insert into tx_type (type_id, type_name, parent_id, edit_flag) values "
                                   "(900, 'Z last', %1, 'A'), (700, 'Y middle', %1, 'A'), (800, 'X lower', 700, 'A'), "
                                   "(500, 'W first', %1, 'U')")
                               .arg(top)));
        const long gone = b.AddFolder(top, "Deleted", "D");
        b.AddFolder(gone, "Under deleted");
        b.AddFolder(top, "Purged", "X");
        b.AddFolder(top, "Unflagged", QString());
        ASSERT_TRUE(b.Exec(QString("insert into tx_type (type_id, type_name, parent_id, edit_flag) values "
                                   "(600, 'Blob parent', cast('%1' as blob), 'A'), (601, 'Loop a', 602, 'A'), "
                                   "(602, 'Loop b', 601, 'A'), (603, 'Own parent', 603, 'A')")
                               .arg(top)));
        kept = b.AddFolder(0, "Second");
        b.AddBookmark(800, "deep", "http://deep.example/");
        b.AddBookmark(kept, "second", "http://second.example/");
    });
    QTreeWidgetItem* file = tree.GetFileNode(0);
    ASSERT_NE(file, nullptr);
    tree.ExpandAll(file);
    QStringList shown;
    TreeItemOrder(file, 0, shown);
    shown[0] = "0:The file";
    ASSERT_EQ(shown, (QStringList{"0:The file", "1:Top", "2:W first", "2:Y middle", "3:X lower", "2:Z last",
                                  "1:Second"}))
        << shown.join(", ").toStdString();

    // With no tree at all: the task has none, the walk only the connection.
    CImpExpTask task;
    DepthRecorder fromFile;
    ASSERT_TRUE(CFolderWalker(task, fromFile).Walk(Conn(), -1, "The file", "The file\\"));
    EXPECT_EQ(fromFile.entered, shown);
    EXPECT_EQ(fromFile.ids, (QList<long>{-1, top, 500, 700, 800, 900, kept}));
    EXPECT_EQ(fromFile.rows.value("X lower"), QStringList{"deep"});
    EXPECT_EQ(fromFile.rows.value("Second"), QStringList{"second"});
    EXPECT_EQ(task.GetItemCount(), 2);

    // From a folder, and from the items the tree hands over: the same folders.
    DepthRecorder fromFolder;
    ASSERT_TRUE(CFolderWalker(task, fromFolder).Walk(Conn(), 700, "Y middle", "Y middle\\"));
    EXPECT_EQ(fromFolder.entered, (QStringList{"0:Y middle", "1:X lower"}));
    DepthRecorder fromItem;
    CImpExpTask treeTask;
    treeTask.SetTree(&tree);
    ASSERT_TRUE(CFolderWalker(treeTask, fromItem).Walk(tree, Conn(), file));
    fromItem.entered[0] = "0:The file";
    EXPECT_EQ(fromItem.entered, shown);

    // A folder another program deleted after the tree showed it: the walk
    // from its item finds it in no table and takes no other folder's
    // subfolders for its own (the next key, "Y middle", has "X lower").
    QTreeWidgetItem* first = tree.FindFolderItem(500, true, file);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Conn()->Execute("delete from tx_type where type_id = 500"));
    DepthRecorder fromDeleted;
    ASSERT_TRUE(CFolderWalker(treeTask, fromDeleted).Walk(tree, Conn(), first));
    EXPECT_EQ(fromDeleted.entered, QStringList{"0:W first"});
}

// An export from the root with two files open: each file node holds its own
// file's folders and rows, read from that file (both files give their
// folders and bookmarks the same keys), in Netscape and in Opera form.
TEST_F(ImpExpFixture, AnExportFromTheRootWritesEachFileUnderItsOwnNode) {
    auto fill = [](BookmarkFileBuilder& b, const QString& tag) {
        const long top = b.AddFolder(0, tag + " top");
        const long sub = b.AddFolder(top, tag + " sub");
        b.AddFolder(0, tag + " second");
        b.AddBookmark(top, tag + " in top", "http://" + tag + ".example/top");
        b.AddBookmark(sub, tag + " in sub", "http://" + tag + ".example/sub");
    };
    Build([&](BookmarkFileBuilder& b) { fill(b, "one"); });
    const QString second = dir + "/second.tx";
    {
        BookmarkFileBuilder b(second);
        ASSERT_TRUE(b.ok());
        fill(b, "two");
    }
    ASSERT_TRUE(tree.AddDBFile(second, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    ASSERT_EQ(tree.GetFileCount(), 2);
    const QString labels[2] = {tree.GetFileNode(0)->text(0), tree.GetFileNode(1)->text(0)};
    ASSERT_NE(labels[0], labels[1]);
    // What each file contributes, in the order of the walk.
    auto inOrder = [](const QByteArray& text, const QStringList& parts) {
        qsizetype at = 0;
        for (const QString& part : parts) {
            const qsizetype found = text.indexOf(part.toUtf8(), at);
            if (found < 0) return "missing or out of place: " + part;
            at = found + 1;
        }
        return QString();
    };
    for (const char* format : {"Netscape", "Opera"}) {
        SCOPED_TRACE(format);
        const bool netscape = QByteArray(format) == "Netscape";
        const QString out = dir + (netscape ? "/root.htm" : "/root.adr");
        std::unique_ptr<CImpExpTask> task;
        if (netscape) task = std::make_unique<CExportNetscape>();
        else task = std::make_unique<CExportOpera>();
        task->SetPath(out);
        task->SetTarget(tree.GetRootItem(), -1);
        {
            // Each file's rows are counted once per folder, beside the window's thread.
            tavlex_test::StatementHook counts("group by url_type_id");
            ASSERT_TRUE(task->Run()) << task->GetError().toStdString();
            EXPECT_EQ(counts.OnMainThread(), std::vector<bool>(2, false));
        }
        const QByteArray text = ReadAll(out);
        QStringList parts;
        for (int f = 0; f < 2; ++f) {
            const QString tag = f == 0 ? "one" : "two";
            const QString folder = netscape ? "\">%1</H3>" : "NAME=%1\r\n";
            const QString mark = netscape ? "\">%1</A>" : "NAME=%1\r\n";
            parts << folder.arg(labels[f]) << folder.arg(tag + " top") << folder.arg(tag + " sub")
                  << mark.arg(tag + " in sub") << mark.arg(tag + " in top") << folder.arg(tag + " second");
        }
        const QString wrong = inOrder(text, parts);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(text.count(netscape ? "<DT><A " : "#URL"), 4);
        EXPECT_EQ(task->GetItemCount(), 4);
    }
}
