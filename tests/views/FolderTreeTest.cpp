/*
 * Tests for the folder tree view. Each test builds one or more bookmark files on disk with
 * BookmarkFileBuilder, opens them through OpenTreeFile and then checks how the view behaves. The
 * checks cover the folder paths and counts it loads, how selection moves the current file and its
 * connection, the password prompts, the context menu, save-as, commands issued during a load,
 * reconnecting to a locked file, clearing stale check marks, and the rows that expand and collapse
 * show. RecordingTree and MenuRecordingTree override view hooks to record what happens and to run
 * a user action in the middle of a load. Paths, ShownRows and ExpectedRows turn the tree into
 * string lists to compare. FakeMessageSeam, PasswordAnswerer and FakeFrameServices capture message
 * boxes and prompts and script the answers.
 */
#include "FakeFrameServices.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "platform/SettingsStore.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "util/MakeMD5Text.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTabClassView.h"
#include "views/PasswordAnswerer.h"
#include "views/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;
using tavlex_test::PasswordAnswerer;

namespace {

// Every test opens files through this one shared helper. Its result is what the tests assert on:
// it is false when a password is refused, when the open is blocked during a load, or when the file
// is invalid.
bool OpenTreeFile(CKVDBTreeView& tree, const QString& path) { return tavlex_test::OpenInTree(tree, path); }

// A tree that records how deep the tree is each time a folder comes in.
class RecordingTree : public CTabClassView {
public:
    // Holds one entry per progress callback: the depth of the deepest item in the whole tree at
    // that moment. The root item is depth 0, a file node is 1 and a top-level folder is 2, so the
    // folders A, B, A1, A2, A1a arriving in that order give {2, 2, 3, 3, 4}.
    std::vector<int> depths;
    // Records every folder id passed to OnFolderSelected, in order. Tests read back() to get the
    // latest one.
    std::vector<long> selected;
    // Counts OnFileLoaded calls, so a test can tell a real load from re-selecting a file that is
    // already open.
    int filesLoaded = 0;
    // Set by a test before a load; it runs at most once per arming because OnLoadProgress clears
    // it before calling it.
    std::function<void()> onProgress;   // what the user does while a file loads

protected:
    // Runs the armed user action first, so that action sees a tree in which only part of the
    // folders have arrived. It then measures the depth of every item in the view.
    void OnLoadProgress(int loaded, int total) override {
        // std::exchange clears the member before the call. If the action itself starts a load that
        // reports progress, that load finds the member empty and does not run the action again.
        if (onProgress) std::exchange(onProgress, nullptr)();
        int deepest = 0;
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            int d = 0;
            // Counts ancestors by walking parent() up to the top-level item, whose parent is null.
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++d;
            deepest = std::max(deepest, d);
        }
        depths.push_back(deepest);
    }
    void OnFolderSelected(long id) override { selected.push_back(id); }
    void OnFileLoaded(HTREEITEM) override { ++filesLoaded; }
};

// Keeps folder items only, so the root and the file nodes are skipped. QTreeWidgetItemIterator
// walks depth-first, so a parent always comes before its children, and siblings keep their tree
// order.
QStringList Paths(CKVDBTreeView& tree) {
    QStringList out;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (tree.IsFolderItem(*it)) out << tree.GetFolderPath(*it);
    return out;
}

// Builds an empty bookmark file. A null title leaves file_title unset, while any non-null string,
// even an empty one, is written.
QString NewFile(const QString& dir, const QString& name, const QString& title) {
    const QString path = dir + QLatin1Char('/') + name;
    BookmarkFileBuilder b(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(b.ok());
    if (!title.isNull()) b.SetFileProperty(QStringLiteral("file_title"), title);
    return path;
}

} // namespace

// Nine folders are built and five are shown. Only folders with the default flag appear, and a
// folder under a hidden one is hidden as well.
TEST(FolderTree, LoadsLevelByLevelAndHidesDeletedSubtrees) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("load"));
    const QString path = dir + QStringLiteral("/three.tx");
    {
        BookmarkFileBuilder b(path);
        ASSERT_TRUE(b.ok());
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        const long a = b.AddFolder(0, QStringLiteral("A"));
        const long bb = b.AddFolder(0, QStringLiteral("B"));
        const long a1 = b.AddFolder(a, QStringLiteral("A1"));
        b.AddFolder(a, QStringLiteral("A2"));
        b.AddFolder(a1, QStringLiteral("A1a"));
        // The "D" flag hides Gone, and its child "Under gone" is hidden with it even though its
        // own flag is the default.
        const long gone = b.AddFolder(bb, QStringLiteral("Gone"), QStringLiteral("D"));
        b.AddFolder(gone, QStringLiteral("Under gone"));
        // A folder flagged "X" and one with a NULL flag are hidden too, so only the default flag
        // counts as present.
        b.AddFolder(bb, QStringLiteral("Wiped"), QStringLiteral("X"));
        b.AddFolder(bb, QStringLiteral("Null flag"), QString());
    }
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    // Every folder of one depth comes in before any folder one level deeper.
    EXPECT_EQ(tree.depths, (std::vector<int>{2, 2, 3, 3, 4}));
    // Each path begins with the file title, separates levels with backslashes and ends with one.
    // A1's subtree comes before its sibling A2.
    EXPECT_EQ(Paths(tree), (QStringList{"T\\A\\", "T\\A\\A1\\", "T\\A\\A1\\A1a\\", "T\\A\\A2\\", "T\\B\\"}));
    // The loaded count is the five shown folders; the total below counts every row of the file,
    // hidden ones included.
    EXPECT_EQ(tree.GetLoadedFolderCount(), 5);
    EXPECT_EQ(tree.GetTotalFolderCount(), 9);
    EXPECT_EQ(tree.filesLoaded, 1);
    // After a load the file node itself is the selection, not a folder.
    EXPECT_TRUE(tree.IsFileSelected());
    ASSERT_NE(tree.GetConnection(), nullptr);
}

// one.tx has no title, so its node reads "Untitled file (one.tx)". The loaded count is per file: 1
// after two.tx, not a running total of both files.
TEST(FolderTree, EmptyTitleReadsUntitledAndSecondLoadCountsFromZero) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("title"));
    const QString one = NewFile(dir, QStringLiteral("one.tx"), QString());
    const QString two = dir + QStringLiteral("/two.tx");
    {
        BookmarkFileBuilder b(two);
        b.AddFolder(0, QStringLiteral("Only"));
    }
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, one));
    ASSERT_TRUE(OpenTreeFile(tree, two));
    ASSERT_EQ(tree.GetRootItem()->childCount(), 2);
    EXPECT_EQ(tree.GetRootItem()->child(0)->text(0), QStringLiteral("Untitled file (one.tx)"));
    EXPECT_EQ(tree.GetLoadedFolderCount(), 1);
    // File indexes are zero-based, and the file opened last becomes current.
    EXPECT_EQ(tree.GetCurFileIndex(), 1);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), two);
}

// Each case starts from a fresh tree that has plain.tx open already. A refused open must therefore
// leave plain.tx as the current file and connection, and one that succeeds adds a second file
// node.
TEST(FolderTree, OpenPasswordIsAskedAndItsAnswerDecides) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("openpwd"));
    const QString plain = NewFile(dir, QStringLiteral("plain.tx"), QStringLiteral("Plain"));
    const QString locked = dir + QStringLiteral("/locked.tx");
    const QString switchOnly = dir + QStringLiteral("/switch.tx");
    const QString noSwitch = dir + QStringLiteral("/noswitch.tx");
    const QString noDigest = dir + QStringLiteral("/nodigest.tx");
    {
        // Files whose switch or digest cannot be read.
        BookmarkFileBuilder n(noSwitch);
        // noSwitch keeps a stored digest but loses the switch column. The case table expects a
        // prompt anyway, so an unreadable switch is treated like one that is on.
        n.SetFileProperty(QStringLiteral("open_pwd"), MakePasswordDigest(QStringLiteral("sesame")));
        EXPECT_TRUE(n.Exec(QStringLiteral("alter table tx_file drop column is_need_openpwd")));
        BookmarkFileBuilder d(noDigest);
        // noDigest has the switch on but loses the digest column. The case table expects it to be
        // refused without asking.
        d.SetFileProperty(QStringLiteral("is_need_openpwd"), QStringLiteral("Y"));
        EXPECT_TRUE(d.Exec(QStringLiteral("alter table tx_file drop column open_pwd")));
    }
    {
        BookmarkFileBuilder b(locked);
        b.SetFileProperty(QStringLiteral("is_need_openpwd"), QStringLiteral("Y"));
        b.SetFileProperty(QStringLiteral("open_pwd"), MakePasswordDigest(QStringLiteral("sesame")));
        BookmarkFileBuilder s(switchOnly);
        s.SetFileProperty(QStringLiteral("is_need_openpwd"), QStringLiteral("Y"));
    }
    // answers are handed to the prompt in order, and a null QString acts as Cancel. asked is how
    // many prompts appear, and errorBoxes how many "incorrect" messages are shown.
    struct Case {
        const char* name;
        QString path;
        std::deque<QString> answers;
        bool opens;
        int asked;
        int errorBoxes;
    } cases[] = {
        {"right", locked, {QStringLiteral("sesame")}, true, 1, 0},
        {"wrong then cancel", locked, {QStringLiteral("guess"), QString()}, false, 2, 1},
        {"cancelled", locked, {QString()}, false, 1, 0},
        {"switch without digest", switchOnly, {}, true, 0, 0},
        {"unreadable switch, stored digest, cancelled", noSwitch, {QString()}, false, 1, 0},
        {"unreadable switch, stored digest, right", noSwitch, {QStringLiteral("sesame")}, true, 1, 0},
        {"switch on, unreadable digest", noDigest, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessageSeam seam;
        CTabClassView tree;
        ASSERT_TRUE(OpenTreeFile(tree, plain));
        // Declared after the first open, so opening plain.tx consumes none of the scripted
        // answers.
        PasswordAnswerer answerer(c.answers);
        EXPECT_EQ(OpenTreeFile(tree, c.path), c.opens);
        EXPECT_EQ(answerer.shown(), c.asked);
        EXPECT_EQ(int(seam.boxes.size()), c.errorBoxes);
        if (c.errorBoxes) {
            EXPECT_EQ(seam.boxes[0].text, QStringLiteral("Password is incorrect, please enter again!"));
        }
        // Worked example for "wrong then cancel": the open fails, so files is 1 and the current
        // index is 0, which is plain.tx again.
        const int files = c.opens ? 2 : 1;
        EXPECT_EQ(tree.GetFileCount(), files);
        EXPECT_EQ(tree.GetRootItem()->childCount(), files);
        EXPECT_EQ(tree.GetCurFileIndex(), files - 1);
        ASSERT_NE(tree.GetConnection(), nullptr);
        EXPECT_EQ(tree.GetConnection()->GetFilePath(), c.opens ? c.path : plain);
    }
}

// a.tx is password-protected and opened once. Reopening it later by its own path, by a "./" path
// or through a symlink must select its existing node without asking and without loading again.
TEST(FolderTree, AFileOpenAlreadyIsShownOnceAndBecomesCurrent) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("again"));
    const QString a = dir + QStringLiteral("/a.tx");
    {
        BookmarkFileBuilder b(a);
        b.SetFileProperty(QStringLiteral("is_need_openpwd"), QStringLiteral("Y"));
        b.SetFileProperty(QStringLiteral("open_pwd"), MakePasswordDigest(QStringLiteral("pw")));
        b.AddFolder(0, QStringLiteral("F"));
    }
    const QString b = NewFile(dir, QStringLiteral("b.tx"), QStringLiteral("B"));
    // QFile::link creates a symbolic link on Unix-like systems, so link.tx is a second name for
    // a.tx.
    ASSERT_TRUE(QFile::link(a, dir + QStringLiteral("/link.tx")));
    RecordingTree tree;
    {
        PasswordAnswerer answerer({QStringLiteral("pw")});
        ASSERT_TRUE(OpenTreeFile(tree, a));
    }
    ASSERT_TRUE(OpenTreeFile(tree, b));
    // By another name of the same file: its node is selected, nothing is asked.
    for (const QString& name : {a, dir + QStringLiteral("/./a.tx"), dir + QStringLiteral("/link.tx")}) {
        SCOPED_TRACE(name.toStdString());
        // b.tx (node 1) is selected before each reopen, so returning to node 0 shows the open
        // switched the current file back to a.tx.
        tree.SelectItem(tree.GetFileNode(1));
        PasswordAnswerer answerer({});
        EXPECT_TRUE(OpenTreeFile(tree, name));
        EXPECT_EQ(answerer.shown(), 0);
        EXPECT_EQ(tree.GetFileCount(), 2);
        EXPECT_EQ(tree.GetRootItem()->childCount(), 2);
        EXPECT_EQ(tree.GetCurFileIndex(), 0);
        EXPECT_EQ(tree.currentItem(), tree.GetFileNode(0));
        EXPECT_EQ(tree.GetConnection()->GetFilePath(), a);
        // filesLoaded stays at 2, from the two real opens, so none of the three names reloaded
        // a.tx.
        EXPECT_EQ(tree.filesLoaded, 2);
    }
}

TEST(FolderTree, SelectionRepointsTheConnectionAcrossFilesButNotOnTheRoot) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("select"));
    const QString a = dir + QStringLiteral("/a.tx"), b = dir + QStringLiteral("/b.tx");
    long idA = 0, idB = 0, idB2 = 0;
    {
        BookmarkFileBuilder fa(a), fb(b);
        idA = fa.AddFolder(0, QStringLiteral("FA"));
        idB = fb.AddFolder(0, QStringLiteral("FB"));
        idB2 = fb.AddFolder(idB, QStringLiteral("FB2"));
    }
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, a));
    ASSERT_TRUE(OpenTreeFile(tree, b));
    HTREEITEM fileA = tree.GetFileNode(0), fileB = tree.GetFileNode(1);
    // Selecting a folder under another file node moves both the current index and the shared
    // connection to that file.
    tree.SelectItem(fileA->child(0));
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), a);
    EXPECT_EQ(tree.GetSelectedFolderId(), idA);

    tree.SelectItem(fileB->child(0));
    EXPECT_EQ(tree.GetCurFileIndex(), 1);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);
    EXPECT_EQ(tree.selected.back(), idB);
    // The drag-and-drop-disabled bit is clear while a folder is selected.
    EXPECT_EQ(tree.GetTreeStyle() & CKVDBTreeView::TVS_DISABLEDRAGDROP, 0u);

    // Selecting the root belongs to no file, so the current file and connection stay on b.tx, the
    // last one used.
    tree.SelectItem(tree.GetRootItem());
    EXPECT_EQ(tree.GetCurFileIndex(), 1);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);
    // With the root selected a search runs in the current file.
    EXPECT_EQ(tree.FindFolderItem(idB2, true), fileB->child(0)->child(0));
    EXPECT_EQ(tree.GetSelectedFolderId(), -1);
    EXPECT_FALSE(tree.HasSelectedItem());
    EXPECT_EQ(tree.GetCurrentFileTitle(), QStringLiteral("Untitled file (b.tx)"));
    // Label editing is off while the root is selected.
    EXPECT_EQ(tree.GetTreeStyle() & CKVDBTreeView::TVS_EDITLABELS, 0u);
    // Folder ids repeat across files: a search starts in the selection's file.
    tree.SelectItem(fileA);
    EXPECT_EQ(tree.FindFolderItem(idA, true), fileA->child(0));
    // An id that no folder has gives nullptr, not the start item.
    EXPECT_EQ(tree.FindFolderItem(987654, true), nullptr);
    // Never a folder of another file that happens to have the id.
    ASSERT_NE(idB2, idA);
    EXPECT_EQ(tree.FindFolderItem(idB2, true), nullptr);
    EXPECT_EQ(tree.FindFolderItem(idB2, true, fileB), fileB->child(0)->child(0));
    // With false and a start item, the test expects the start item's parent folder to be found but
    // not the start item itself.
    EXPECT_EQ(tree.FindFolderItem(idB, false, fileB->child(0)->child(0)), fileB->child(0));
    EXPECT_EQ(tree.FindFolderItem(idB2, false, fileB->child(0)->child(0)), nullptr);
}

TEST(FolderTree, FolderPathNamesTheLabelsDownToTheItem) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("path"));
    const QString path = dir + QStringLiteral("/p.tx");
    {
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        b.AddFolder(b.AddFolder(0, QStringLiteral("A")), QStringLiteral("B"));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    HTREEITEM file = tree.GetFileNode(0);
    struct Row {
        HTREEITEM item;
        const char* path;
    } rows[] = {
        {tree.GetRootItem(), "Just enjoy Tavlex!"},
        {file, "T\\"},
        {file->child(0), "T\\A\\"},
        {file->child(0)->child(0), "T\\A\\B\\"},
    };
    for (const Row& r : rows) EXPECT_EQ(tree.GetFolderPath(r.item), QString::fromLatin1(r.path));
    tree.SelectItem(file->child(0)->child(0));
    // Called without an item, GetFolderPath uses the current selection.
    EXPECT_EQ(tree.GetFolderPath(), QStringLiteral("T\\A\\B\\"));
}

TEST(FolderTree, ARenamedFolderTellsTheViewAndKeepsItsIconAndId) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("relabel")) + QStringLiteral("/r.tx");
    long a = 0;
    {
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        a = b.AddFolder(0, QStringLiteral("A"));
        b.AddFolder(a, QStringLiteral("B"));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    HTREEITEM itemA = tree.GetFileNode(0)->child(0);
    int changed = 0;
    // Counts itemChanged signals for A only. The second setText with the same label must not add
    // to the count.
    QObject::connect(&tree, &QTreeWidget::itemChanged, [&](QTreeWidgetItem* item) { changed += item == itemA; });
    itemA->setText(0, QStringLiteral("A renamed"));
    EXPECT_EQ(changed, 1);
    // Three levels of index(0, 0) from the model: the root, then the file node, then folder A.
    // This shows the model serves the new label.
    const QModelIndex index = tree.model()->index(0, 0, tree.model()->index(0, 0, tree.model()->index(0, 0)));
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("A renamed"));
    // The path of a child is rebuilt from the labels, so it picks up the parent's new name.
    EXPECT_EQ(tree.GetFolderPath(itemA->child(0)), QStringLiteral("T\\A renamed\\B\\"));
    EXPECT_FALSE(itemA->icon(0).isNull());
    EXPECT_EQ(tree.GetItemFolderId(itemA), a);
    itemA->setText(0, QStringLiteral("A renamed"));
    EXPECT_EQ(changed, 1) << "the same label again changes nothing";
}

namespace {
// Records the context menus asked for instead of showing them.
class MenuRecordingTree : public CTabClassView {
public:
    int menus = 0;

protected:
    // Counts requests instead of filling the menu. The menu id is set by the test through
    // SetContextMenuId.
    void BuildContextMenu(QMenu&, unsigned) override { ++menus; }
};
} // namespace

// A right click opens the context menu over an item's icon or label only,
// not on the rest of its row; the menu key opens it on the current item.
TEST(FolderTree, TheContextMenuOpensOverAnItemsIconOrLabelOnly) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("menu"));
    const QString path = dir + QStringLiteral("/m.tx");
    {
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("Marks"));
        b.AddFolder(b.AddFolder(0, QStringLiteral("News")), QStringLiteral("Sport"));
    }
    MenuRecordingTree tree;
    tree.SetContextMenuId(196);
    ASSERT_TRUE(OpenTreeFile(tree, path));
    tree.resize(400, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    HTREEITEM news = tree.GetFileNode(0)->child(0);
    tree.expandAll();
    HTREEITEM sport = news->child(0);
    const QRect row = tree.visualItemRect(sport);
    // An estimate of where the label ends: row left plus icon width plus text width, ignoring any
    // padding. For that reason the label case is taken 4 px inside it and the miss case 60 px
    // beyond it.
    const int labelRight = row.left() + tree.iconSize().width() + tree.fontMetrics().horizontalAdvance(sport->text(0));
    const struct { const char* what; QPoint at; bool opens; } cases[] = {
        {"label", {labelRight - 4, row.center().y()}, true},
        {"icon", {row.left() + 4, row.center().y()}, true},
        {"right of the label", {labelRight + 60, row.center().y()}, false},
        {"the indent left of the item", {row.left() - 8, row.center().y()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // News is reselected before each case, so a selection of Sport can only come from the
        // context-menu event.
        tree.SelectItem(news);
        tree.menus = 0;
        EXPECT_EQ(tree.HitTestIconOrLabel(c.at) == sport, c.opens);
        // The right-button press and release on its own must not change the selection.
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, c.at);
        EXPECT_EQ(tree.GetSelectedItem(), news) << "the right press itself selects nothing";
        // The menu is asked for by a separate context-menu event with the Mouse reason at the same
        // point, as the platform would send it.
        QContextMenuEvent e(QContextMenuEvent::Mouse, c.at, tree.viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(tree.viewport(), &e);
        EXPECT_EQ(tree.menus, c.opens ? 1 : 0);
        EXPECT_EQ(tree.GetSelectedItem(), c.opens ? sport : news) << "a hit selects the item, a miss nothing";
    }
    tree.SelectItem(sport);
    tree.menus = 0;
    // With the Keyboard reason the position (0, 0) is ignored, and the menu opens for the current
    // item, Sport.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), tree.viewport()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(tree.viewport(), &key);
    EXPECT_EQ(tree.menus, 1) << "the menu key";
}

TEST(FolderTree, CountsAndFilePropertyUpdates) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("counts"));
    const QString path = dir + QStringLiteral("/c.tx");
    {
        BookmarkFileBuilder b(path);
        const long f = b.AddFolder(0, QStringLiteral("F"));
        b.AddFolder(f, QStringLiteral("Deleted"), QStringLiteral("D"));
        b.AddBookmark(f, QStringLiteral("one"), QStringLiteral("http://a/"), {{"url_isvalid", "Y"}});
        b.AddBookmark(f, QStringLiteral("two"), QStringLiteral("http://b/"),
                      {{"url_isduplicated", "Y"}, {"url_isupdated", "Y"}});
    }
    FakeMessageSeam seam;
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    // Two folders are counted although one is flagged deleted, so this count covers every row of
    // the file.
    EXPECT_EQ(tree.GetFolderCount(), 2);
    EXPECT_EQ(tree.GetUrlCount(), 2);
    EXPECT_EQ(tree.GetValidUrlCount(), 1);
    EXPECT_EQ(tree.GetDuplicatedUrlCount(), 1);
    EXPECT_EQ(tree.GetUpdatedUrlCount(), 1);

    // The apostrophes check that the value reaches the file intact and that no error box is shown.
    EXPECT_TRUE(tree.UpdateFileProperty(QStringLiteral("file_title"), QStringLiteral("O'Brien's"), true));
    CQDDBRecordset rs(tree.GetConnection());
    ASSERT_TRUE(rs.Open(QStringLiteral("select file_title from tx_file")));
    QString title;
    rs.GetFieldText(QStringLiteral("file_title"), title);
    EXPECT_EQ(title, QStringLiteral("O'Brien's"));
    EXPECT_TRUE(seam.boxes.empty());

    // A column that does not exist makes the update return false and show one box starting with
    // the failure text.
    EXPECT_FALSE(tree.UpdateFileProperty(QStringLiteral("no_such_column"), QStringLiteral("1"), false));
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.startsWith(QStringLiteral("Failed to update file property!")));
}

TEST(FolderTree, SaveAsMovesTheFileOnlyWhenTheCopyWorked) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("saveas"));
    const QString path = NewFile(dir, QStringLiteral("s.tx"), QStringLiteral("S"));
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    // A target in a directory that does not exist fails and leaves the path and connection as they
    // were.
    EXPECT_FALSE(tree.SaveFileAs(dir + QStringLiteral("/no/such/dir/x.tx")));
    EXPECT_EQ(tree.GetCurFilePath(), path);
    ASSERT_NE(tree.GetConnection(), nullptr);

    // A file already at the new path (the user confirmed replacing it) is replaced.
    const QString copy = dir + QStringLiteral("/copy.tx");
    {
        // An older file already sits at copy.tx with one folder. After the save the folder count
        // is 0, the count of s.tx, so the old file was replaced.
        BookmarkFileBuilder old(copy);
        old.AddFolder(0, QStringLiteral("old folder"));
    }
    // A file that happens to have the name of the copy's temporary is left alone.
    const QString bystander = copy + QStringLiteral(".tavlex-copy");
    // "mine" is 4 bytes. Its size and the single "tavlex-copy" entry afterwards show this file was
    // neither overwritten nor joined by a leftover temporary file.
    ASSERT_TRUE(tavlex_test::WriteTestFile(bystander, "mine"));
    EXPECT_TRUE(tree.SaveFileAs(copy));
    EXPECT_EQ(tree.GetFolderCount(), 0);
    EXPECT_EQ(QFileInfo(bystander).size(), 4);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).filter(QStringLiteral("tavlex-copy")), QStringList{"copy.tx.tavlex-copy"});
    EXPECT_EQ(tree.GetCurFilePath(), copy);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), copy);
    // The node keeps the file's title "S", not a label made from the new file name.
    EXPECT_EQ(tree.GetFileNode(0)->text(0), QStringLiteral("S"));

    // Never over another open file: its node would no longer match it.
    const QString other = dir + QStringLiteral("/other.tx");
    {
        BookmarkFileBuilder b(other);
        b.AddFolder(0, QStringLiteral("kept"));
    }
    ASSERT_TRUE(OpenTreeFile(tree, other));
    // copy.tx, node 0, is made current, so the save below tries to write over the other open file.
    tree.SelectItem(tree.GetFileNode(0));
    FakeMessageSeam seam;
    EXPECT_FALSE(tree.SaveFileAs(other));
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains(QStringLiteral("is open")));
    EXPECT_EQ(tree.GetCurFilePath(), copy);
    EXPECT_NE(tree.GetConnection(), nullptr);
    tree.SelectItem(tree.GetFileNode(1));
    // other.tx still has its one folder, so the refused save did not touch it.
    EXPECT_EQ(tree.GetFolderCount(), 1);
}

TEST(FolderTree, AWideLevelLoadsWholeInTheTreeAndTheChooser) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("wide")) + QStringLiteral("/wide.tx");
    constexpr int kWide = 4100;   // more than one level of the old fixed buffers
    {
        BookmarkFileBuilder b(path);
        ASSERT_TRUE(b.Exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into tx_type (type_id, type_name, parent_id, edit_flag) select i, 'F' || i, 0, 'A' from n")
                               .arg(kWide)));
        b.AddFolder(kWide, QStringLiteral("Deep"));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    // kWide top-level folders plus Deep.
    EXPECT_EQ(tree.GetLoadedFolderCount(), kWide + 1);
    HTREEITEM file = tree.GetFileNode(0);
    ASSERT_EQ(file->childCount(), kWide);
    EXPECT_EQ(tree.GetFolderPath(file->child(kWide - 1)->child(0)),
              QStringLiteral("Untitled file (wide.tx)\\F%1\\Deep\\").arg(kWide));

    // Registers the tree so the dialog can reach the current connection. It is cleared before the
    // local tree is destroyed.
    SetFolderTreeView(&tree);
    {
        CSelectFolderDlg dlg(GetCurrentConnection());
        // An id that matches no folder leaves the dialog's root item current instead of failing.
        dlg.SetFolderId(987654321);   // no such id: the root stays selected
        ASSERT_TRUE(dlg.Create());
        ASSERT_EQ(dlg.RootItem()->childCount(), kWide);
        EXPECT_EQ(dlg.RootItem()->child(kWide - 1)->childCount(), 1);
        EXPECT_EQ(dlg.FolderTree()->currentItem(), dlg.RootItem());
    }
    SetFolderTreeView(nullptr);
    EXPECT_TRUE(tree.CloseCurFile());
}

// Folder 0 names itself as parent, and 0 is also the top-level parent id. It must be loaded once,
// at the top, without looping.
TEST(FolderTree, AFolderThatIsItsOwnParentLoadsOnce) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("loop")) + QStringLiteral("/loop.tx");
    {
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        ASSERT_TRUE(b.Exec(QStringLiteral(
            "insert into tx_type (type_id, type_name, parent_id, edit_flag) values (0, 'Zero', 0, 'A')")));
        b.AddFolder(0, QStringLiteral("Other"));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    EXPECT_EQ(tree.GetLoadedFolderCount(), 2);
    EXPECT_EQ(Paths(tree).size(), 2);
    EXPECT_TRUE(Paths(tree).contains(QStringLiteral("T\\Zero\\")));

    SetFolderTreeView(&tree);
    {
        CSelectFolderDlg dlg(GetCurrentConnection());
        ASSERT_TRUE(dlg.Create());
        int items = 0;
        for (QTreeWidgetItemIterator it(dlg.FolderTree()); *it; ++it) ++items;
        // Three items in the chooser: the file level plus the two folders, so Zero appears there
        // once as well.
        EXPECT_EQ(items, 3);   // the file level, Zero and Other
    }
    SetFolderTreeView(nullptr);
}

TEST(FolderTree, ASelectionMadeWhileFoldersLoadWaitsForTheLoad) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("busy"));
    const QString a = dir + QStringLiteral("/a.tx"), b = dir + QStringLiteral("/b.tx");
    long idA = 0;
    {
        BookmarkFileBuilder fa(a), fb(b);
        fa.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("A"));
        idA = fa.AddFolder(0, QStringLiteral("FA"));
        fb.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("B"));
        fb.AddFolder(fb.AddFolder(0, QStringLiteral("B1")), QStringLiteral("B1a"));
        fb.AddFolder(0, QStringLiteral("B2"));
    }
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, a));
    // A click on a folder of A while B's folders come in.
    tree.onProgress = [&] { tree.SelectItem(tree.GetFileNode(0)->child(0)); };
    ASSERT_TRUE(OpenTreeFile(tree, b));
    // B still loads completely even though the selection moved to the other file during the load.
    EXPECT_EQ(Paths(tree), (QStringList{"A\\FA\\", "B\\B1\\", "B\\B1\\B1a\\", "B\\B2\\"}));
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), a);
    EXPECT_EQ(tree.GetSelectedFolderId(), idA);
    // OnFolderSelected reports idA, and the current file and connection end on A, so the selection
    // made mid-load takes effect.
    EXPECT_EQ(tree.selected.back(), idA);

    // File commands that would close or move the connection wait for the load.
    const QString c = NewFile(dir, QStringLiteral("c.tx"), QStringLiteral("C"));
    // Closes both open files, so the next open of b.tx starts from an empty tree.
    tree.CloseCurFile();
    tree.CloseCurFile();
    std::vector<bool> refused;
    tree.onProgress = [&] {
        EXPECT_TRUE(tree.IsLoading());
        // Each entry is true when the command returned false. A command that ran would close or
        // move the connection while b.tx is still loading.
        refused = {!tree.CloseCurFile(), !tree.SaveFileAs(dir + QStringLiteral("/elsewhere.tx")), !OpenTreeFile(tree, c),
                   !tree.SendFile()};
        // The read-only request has no return value. The permission check after the load shows it
        // changed nothing on disk.
        tree.SetFileReadOnly(true);
    };
    FakeMessageSeam seam;
    ASSERT_TRUE(OpenTreeFile(tree, b));
    EXPECT_FALSE(tree.IsLoading());
    EXPECT_EQ(refused, (std::vector<bool>{true, true, true, true}));
    // The refusals are silent: no message box is shown.
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(Paths(tree), (QStringList{"B\\B1\\", "B\\B1\\B1a\\", "B\\B2\\"}));
    EXPECT_EQ(tree.GetFileCount(), 1);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/elsewhere.tx")));
    EXPECT_TRUE(QFileInfo(b).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);
}

TEST(FolderTree, SwitchingFilesWhileAnotherConnectionWritesAlwaysEndsConnected) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("stress"));
    const QString a = dir + QStringLiteral("/a.tx"), b = dir + QStringLiteral("/b.tx");
    {
        BookmarkFileBuilder fa(a), fb(b);
        fa.AddFolder(0, QStringLiteral("FA"));
        fb.AddFolder(0, QStringLiteral("FB"));
    }
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, a));
    ASSERT_TRUE(OpenTreeFile(tree, b));
    HTREEITEM folderA = tree.GetFileNode(0)->child(0), folderB = tree.GetFileNode(1)->child(0);

    // Small commits on both files, one after the other, for as long as the tree switches.
    std::atomic<bool> stop{false};
    // Atomics, because these counters are written by the writer thread and read by the test
    // thread.
    std::atomic<int> commits{0}, failedCommits{0};
    // The writer uses its own two connections and alternates short transactions on a.tx and b.tx,
    // so the tree's switches run while another connection is writing.
    std::thread writer([&] {
        CQDDBConnect connA, connB;
        if (!connA.OpenAccess(a, QString(), CQDDBConnect::DatabasePassword()) ||
            !connB.OpenAccess(b, QString(), CQDDBConnect::DatabasePassword())) {
            // An open failure counts as a failed commit, so the wait for the first commits ends
            // instead of spinning forever.
            ++failedCommits;
            return;
        }
        for (int n = 0; !stop; ++n) {
            // Odd n writes b.tx and even n writes a.tx.
            CQDDBConnect& conn = n % 2 ? connB : connA;
            const bool ok = conn.BeginTrans() &&
                            conn.Execute(QStringLiteral("update tx_file set modify_times = %1").arg(n)) &&
                            conn.CommitTrans();
            if (!ok) {
                // A failed step is rolled back, so the writer's connection is not left inside an
                // open transaction that would keep the file locked.
                conn.RollbackTrans();
                ++failedCommits;
            }
            ++commits;
            // The pause gives the tree's connection a chance at the file between the writer's
            // transactions.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    while (commits < 5 && !failedCommits) std::this_thread::yield();

    FakeMessageSeam seam;
    int switches = 0, closed = 0, wrongFile = 0;
    // 400 alternating selections. After each one the tree must have a connection, and it must
    // point at the file of the folder just selected.
    for (int i = 0; i < 400; ++i) {
        const bool toA = i % 2 == 0;
        tree.SelectItem(toA ? folderA : folderB);
        ++switches;
        CQDDBConnect* conn = tree.GetConnection();
        if (!conn) ++closed;
        else if (conn->GetFilePath() != (toA ? a : b)) ++wrongFile;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(switches, 400);
    EXPECT_EQ(closed, 0) << "switches that left the connection closed";
    EXPECT_EQ(wrongFile, 0);
    EXPECT_EQ(failedCommits, 0);
    EXPECT_GT(commits, 5);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST(FolderTree, AFailedRepointIsToldAndTriedAgainOnTheNextUse) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("repoint"));
    const QString a = NewFile(dir, QStringLiteral("a.tx"), QStringLiteral("A"));
    const QString b = NewFile(dir, QStringLiteral("b.tx"), QStringLiteral("B"));
    RecordingTree tree;
    ASSERT_TRUE(OpenTreeFile(tree, a));
    ASSERT_TRUE(OpenTreeFile(tree, b));
    // A busy timeout of 0 makes a locked file fail to open at once instead of waiting.
    tree.SetBusyTimeout(0);

    // Another program keeps A locked, and the user cancels each wait for it.
    FakeFrameServices frame;
    frame.maxSteps = 3;
    CQDDBConnect holder;
    ASSERT_TRUE(holder.OpenAccess(a, QString(), CQDDBConnect::DatabasePassword()));
    // An exclusive transaction on a separate connection keeps a.tx locked until the rollback
    // below.
    ASSERT_TRUE(holder.Execute(QStringLiteral("begin exclusive")));
    FakeMessageSeam seam;
    tree.SelectItem(tree.GetFileNode(0));
    // The current index still moves to file 0 even though its connection could not be opened.
    // GetConnection gives nullptr while a retry is pending.
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    ASSERT_EQ(seam.boxes.size(), 1u);
    // The message names the file by its native path and says it is in use, so the user knows which
    // file to free.
    EXPECT_TRUE(seam.boxes[0].text.contains(QDir::toNativeSeparators(a))) << seam.boxes[0].text.toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains(QStringLiteral("in use"))) << seam.boxes[0].text.toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains(QStringLiteral("try again")));
    EXPECT_TRUE(tree.IsReconnectPending());
    EXPECT_EQ(tree.GetConnection(), nullptr);

    // Still locked on the next try: no second message, still pending.
    QTest::qWait(1100);
    EXPECT_EQ(tree.GetConnection(), nullptr);
    EXPECT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(tree.IsReconnectPending());

    // The lock is gone: the next use of the file opens it.
    ASSERT_TRUE(holder.Execute(QStringLiteral("rollback")));
    QElapsedTimer waited;
    waited.start();
    CQDDBConnect* conn = nullptr;
    while (!(conn = tree.GetConnection()) && waited.elapsed() < 10000) QTest::qWait(50);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetFilePath(), a);
    EXPECT_FALSE(tree.IsReconnectPending());
    EXPECT_EQ(seam.boxes.size(), 1u);

    // A pending retry belongs to its file: once B is current again it is dropped.
    ASSERT_TRUE(holder.Execute(QStringLiteral("begin exclusive")));
    tree.SelectItem(tree.GetFileNode(1));
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);
    // Selecting A again while it is locked sets a new pending retry. Moving back to B drops it
    // even though A is free by then.
    tree.SelectItem(tree.GetFileNode(0));
    EXPECT_TRUE(tree.IsReconnectPending());
    holder.Execute(QStringLiteral("rollback"));
    tree.SelectItem(tree.GetFileNode(1));
    EXPECT_FALSE(tree.IsReconnectPending());
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);
}

TEST(FolderTree, OpeningAFileClearsTheMarksOfChecksThatNeverEndedAndOnlyThose) {
    // As files are made now, and as they were made before the index of claimed rows.
    for (const bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with the index" : "without it");
        const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("marks")) + QStringLiteral("/marks.tx");
        const struct {
            const char* mark;   // nullptr: NULL
            const char* after;
        } rows[] = {{"Y", "N"}, {"y", "N"}, {"N", "N"}, {nullptr, "<null>"}, {"", ""}, {"Yes", "Yes"}};
        std::vector<long> ids;
        {
            BookmarkFileBuilder b(path);
            const long folder = b.AddFolder(0, QStringLiteral("F"));
            for (const auto& r : rows) {
                ids.push_back(b.AddBookmark(folder, QStringLiteral("b"), QStringLiteral("http://b.example/")));
                ASSERT_TRUE(b.Exec(QStringLiteral("update tx_url set url_ischecking = %1 where url_id = %2")
                                       .arg(r.mark ? QStringLiteral("'%1'").arg(r.mark) : QStringLiteral("null"))
                                       .arg(ids.back())));
            }
            if (!withIndex) { ASSERT_TRUE(b.Exec(QStringLiteral("drop index tx_url_checking"))); }
        }
        {
            // The tree is destroyed at the end of this block, so its connection is closed before
            // the cells are read.
            CTabClassView tree;
            ASSERT_TRUE(OpenTreeFile(tree, path));
        }
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(tavlex_test::UrlCell(path, ids[i], QStringLiteral("url_ischecking")),
                      QString::fromLatin1(rows[i].after))
                << (rows[i].mark ? rows[i].mark : "NULL");
        // Opened again with no mark left, the file is read, not written.
        auto header = [&] {
            // SQLite's file header occupies the first 100 bytes and holds the change counter,
            // which moves when a write is committed. Equal headers therefore mean the second open
            // wrote nothing.
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
        };
        const QByteArray before = header();
        CTabClassView tree;
        ASSERT_TRUE(OpenTreeFile(tree, path));
        EXPECT_EQ(header(), before) << "the change counter moved";
    }
}

TEST(FolderTree, OnlyFoldersUnderAWholeNumberParentAreLoaded) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("parents")) + QStringLiteral("/parents.tx");
    long a = 0;
    {
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        a = b.AddFolder(0, QStringLiteral("A"));
        // Text that reads as the number is stored as the number.
        ASSERT_TRUE(b.Exec(QStringLiteral("insert into tx_type (type_id, type_name, parent_id, edit_flag) values "
                                          "(9001, 'under A', '%1', 'A'), (9002, 'null parent', null, 'A'), "
                                          "(9003, 'text parent', '%1x', 'A'), (9004, 'fraction', %1.5, 'A'), "
                                          "(9005, 'zero as text', '0', 'A')")
                               .arg(a)));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    QStringList paths = Paths(tree);
    // Sorted, because these rows are compared for which folders are present, not for their order.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{"T\\A\\", "T\\A\\under A\\", "T\\zero as text\\"}));
}

namespace {
// The rows the view shows, top to bottom, as it has laid them out.
QStringList ShownRows(QTreeWidget& tree) {
    QStringList rows;
    // itemBelow follows the view's own layout, so collapsed subtrees are skipped, exactly as on
    // screen.
    for (QTreeWidgetItem* it = tree.topLevelItem(0); it; it = tree.itemBelow(it)) rows << it->text(0);
    return rows;
}
// The rows the items' expanded states call for.
QStringList ExpectedRows(QTreeWidget& tree) {
    QStringList rows;
    // A depth-first walk with a stack. Children are pushed last to first so the first child is
    // popped next, which gives the same top-to-bottom order.
    std::vector<QTreeWidgetItem*> pending{tree.topLevelItem(0)};
    while (!pending.empty()) {
        QTreeWidgetItem* it = pending.back();
        pending.pop_back();
        rows << it->text(0);
        // A collapsed item is listed, but nothing below it is.
        if (!it->isExpanded()) continue;
        for (int i = it->childCount() - 1; i >= 0; --i) pending.push_back(it->child(i));
    }
    return rows;
}
} // namespace

TEST(FolderTree, ExpandingAndCollapsingASubtreeLeavesTheShownRowsAsTheStatesSay) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("expand")) + QStringLiteral("/expand.tx");
    long a = 0, a1 = 0, b = 0;
    {
        BookmarkFileBuilder f(path);
        ASSERT_TRUE(f.ok());
        f.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        a = f.AddFolder(0, QStringLiteral("A"));
        a1 = f.AddFolder(a, QStringLiteral("A1"));
        f.AddFolder(f.AddFolder(a1, QStringLiteral("A1a")), QStringLiteral("A1a-i"));
        f.AddFolder(a1, QStringLiteral("A1b"));
        f.AddFolder(f.AddFolder(a, QStringLiteral("A2")), QStringLiteral("A2a"));
        b = f.AddFolder(0, QStringLiteral("B"));
        f.AddFolder(f.AddFolder(b, QStringLiteral("B1")), QStringLiteral("B1a"));
        f.AddFolder(0, QStringLiteral("C"));
    }
    CTabClassView tree;
    ASSERT_TRUE(OpenTreeFile(tree, path));
    HTREEITEM file = tree.GetFileNode(0);
    // Searches only under this file's node, so the ids stay unambiguous once a second file is
    // open.
    auto item = [&](long id) { return tree.FindFolderItem(id, true, file); };
    // Each step is checked three ways: the view against the items' expanded states, the view
    // against the literal list, and the view again after a full relayout, which would expose stale
    // cached rows.
    auto expectRows = [&](const char* step, const QStringList& rows) {
        EXPECT_EQ(ShownRows(tree), ExpectedRows(tree)) << step;
        EXPECT_EQ(ShownRows(tree), rows) << step;
        // A layout from scratch shows the same.
        tree.doItemsLayout();
        EXPECT_EQ(ShownRows(tree), rows) << step << ", laid out again";
    };
    file->setExpanded(true);
    // B is opened by hand while B1 stays closed, so B1a stays hidden until the file is expanded as
    // a whole.
    item(b)->setExpanded(true);

    // ExpandAll opens A and every folder below it, and leaves B's subtree as it was.
    tree.ExpandAll(item(a));
    expectRows("A expanded", {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "A2a", "B", "B1", "C"});

    // Again while it is open, with one folder below closed by hand.
    item(a1)->setExpanded(false);
    tree.ExpandAll(item(a));
    expectRows("A expanded again", {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "A2a", "B", "B1", "C"});

    // CollapseAll closes the descendants too: opening A by hand afterwards shows only A1 and A2.
    tree.CollapseAll(item(a));
    expectRows("A collapsed", {"Tavlex", "T", "A", "B", "B1", "C"});
    item(a)->setExpanded(true);
    expectRows("A opened by hand", {"Tavlex", "T", "A", "A1", "A2", "B", "B1", "C"});

    // A subtree whose parent is closed opens once the parent does.
    item(a)->setExpanded(false);
    // A1's subtree is expanded underneath a closed A, so no row changes until A opens. Then A1's
    // subtree appears, while A2 stays closed.
    tree.ExpandAll(item(a1));
    expectRows("A1 expanded below a closed A", {"Tavlex", "T", "A", "B", "B1", "C"});
    item(a)->setExpanded(true);
    expectRows("A opened over an expanded A1", {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "B", "B1", "C"});

    tree.ExpandAll(file);
    expectRows("the file expanded",
               {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "A2a", "B", "B1", "B1a", "C"});

    // A second file's folders come in below the rows shown already.
    const QString second = QFileInfo(path).absolutePath() + QStringLiteral("/second.tx");
    {
        BookmarkFileBuilder f(second);
        f.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("S"));
        f.AddFolder(f.AddFolder(0, QStringLiteral("S1")), QStringLiteral("S1a"));
    }
    ASSERT_TRUE(OpenTreeFile(tree, second));
    tree.ExpandAll(tree.GetFileNode(1));
    expectRows("a second file opened",
               {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "A2a", "B", "B1", "B1a", "C", "S", "S1", "S1a"});
    // Folders put in one by one (a new folder, an import), below an open and a closed folder.
    ASSERT_NE(tree.InsertFolderItem(QStringLiteral("B1b"), 9001, item(b)->child(0)), nullptr);
    ASSERT_NE(tree.InsertFolderItem(QStringLiteral("Under B1a"), 9002, item(b)->child(0)->child(0)), nullptr);
    expectRows("folders put in", {"Tavlex", "T", "A", "A1", "A1a", "A1a-i", "A1b", "A2", "A2a", "B", "B1", "B1a",
                                  "B1b", "C", "S", "S1", "S1a"});
    // Closes second.tx, the current file, leaving only T's node under the root.
    ASSERT_TRUE(tree.CloseCurFile());
    tree.CollapseAll(file);
    expectRows("the file collapsed", {"Tavlex", "T"});

    // Opened with every folder expanded, right after its folders came in.
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "ExpTree", 1);
    ASSERT_TRUE(OpenTreeFile(tree, second));
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "ExpTree", 0);
    // T stays collapsed, while the newly opened S shows all its folders.
    expectRows("a file opened expanded", {"Tavlex", "T", "S", "S1", "S1a"});
}
