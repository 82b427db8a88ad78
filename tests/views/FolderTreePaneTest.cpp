#include "FakeFrameServices.h"

#include "PasswordAnswerer.h"

#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "platform/SettingsStore.h"
#include "util/MakeMD5Text.h"
#include "support/StatementHook.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <gtest/gtest.h>

#include <QTest>

using tavlex_test::BookmarkFileBuilder;

namespace {

// File "pane.tx": folders A (with A1, which has A1a), B and C; two bookmarks
// in A, one in B and a deleted one in C.
struct PaneFixture : ::testing::Test {
    void SetUp() override {
        path = tavlex_test::MakeTempSubdir("pane") + "/pane.tx";
        {
            BookmarkFileBuilder b(path);
            ASSERT_TRUE(b.ok());
            a = b.AddFolder(0, "A");
            a1 = b.AddFolder(a, "A1");
            b.AddFolder(a1, "A1a");
            bId = b.AddFolder(0, "B");
            c = b.AddFolder(0, "C");
            b.AddBookmark(a, "one", "http://1.example/");
            b.AddBookmark(a, "two", "http://2.example/");
            b.AddBookmark(bId, "three", "http://3.example/");
            b.AddBookmark(c, "gone", "http://4.example/", {}, "D");
        }
        ASSERT_TRUE(list.Create());
        ASSERT_EQ(GetTavlexView(), &list);
    }
    bool Open() {
        return tree.AddDBFile(path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0);
    }
    // The list loads from the event loop once the selection has changed.
    void Settle() {
        for (int i = 0; i < 100 && tree.IsListLoadPending(); ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(tree.IsListLoadPending());
    }
    QTreeWidgetItem* Item(long id) { return tree.FindFolderItem(id, true); }

    QString path;
    long a = 0, a1 = 0, bId = 0, c = 0;
    FakeFrameServices frame;
    CTavlexView list;
    CTabClassView tree;
};

} // namespace

TEST_F(PaneFixture, SelectingAFolderListsItsBookmarksAndShowsTheFileCounts) {
    ASSERT_TRUE(Open());
    frame.statusTexts.clear();
    tree.SelectItem(Item(a));
    Settle();
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetCurFolderId(), a);
    EXPECT_EQ(frame.statusTexts, (QStringList{"Loading URL...", "Ready"}));
    EXPECT_EQ(frame.modes.mid(frame.modes.size() - 2), (QList<int>{2, 1}));
    EXPECT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");   // the whole file, deleted rows included
    EXPECT_EQ(frame.panePath, tree.GetCurFilePath());

    // A file node clears the list; caption and counts follow what is shown.
    frame.statusTexts.clear();
    frame.paneCounts.clear();
    frame.folderPath = "Untitled file\\";
    tree.SelectItem(tree.GetFileItem(Item(a)));
    Settle();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetCurFolderId(), -1);
    EXPECT_EQ(frame.caption, "Untitled file\\") << "no total of the folder listed before";
    EXPECT_TRUE(frame.statusTexts.isEmpty());
    EXPECT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
    EXPECT_EQ(frame.panePath, tree.GetCurFilePath());

    tree.SelectItem(Item(c));
    Settle();
    EXPECT_EQ(list.GetItemCount(), 0);   // only a deleted bookmark there
    EXPECT_EQ(list.GetCurFolderId(), c);
}

// The counts are not read again while nothing was written, but follow a
// write of another connection as well as one of the window's own.
TEST_F(PaneFixture, TheFileCountsFollowWritesOfAnyConnection) {
    ASSERT_TRUE(Open());
    tree.SelectItem(Item(a));
    Settle();
    ASSERT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute(QStringLiteral("insert into tx_url (url_id, url_name, url_type_id, edit_flag) "
                                                 "values (9001, 'added', %1, 'A')")
                                      .arg(a)));
        ASSERT_TRUE(other.Execute(QStringLiteral("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                                 "values (9002, 'added', %1, 'A')")
                                      .arg(a)));
    }
    tree.SelectItem(Item(bId));
    Settle();
    EXPECT_EQ(frame.paneCounts, "Folders: 6 ; Bookmarks: 5");
    ASSERT_TRUE(tree.GetConnection()->Execute(QStringLiteral("delete from tx_url where url_id = 9001")));
    ASSERT_TRUE(tree.GetConnection()->Execute(QStringLiteral("delete from tx_type where type_id = 9002")));
    tree.SelectItem(Item(a));
    Settle();
    EXPECT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
}

// Counting reads a whole table: a file nothing wrote to is not counted again
// when another folder is listed.
TEST_F(PaneFixture, TheFileCountsAreNotReadAgainWhileNothingWasWritten) {
    tavlex_test::StatementHook counts("count(*) as");
    ASSERT_TRUE(Open());
    tree.SelectItem(Item(a));
    Settle();
    ASSERT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
    const size_t counted = counts.OnMainThread().size();
    tree.SelectItem(Item(bId));
    Settle();
    tree.SelectItem(Item(a));
    Settle();
    EXPECT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
    EXPECT_EQ(counts.OnMainThread().size(), counted);
}

// A commit that waits lets events in, so a folder may be listed while the
// window's own write is still open; when that write is rolled back, the counts
// shown next are the file's again, not the ones read from the undone rows.
TEST_F(PaneFixture, CountsReadDuringAWriteThatIsRolledBackAreNotKept) {
    ASSERT_TRUE(Open());
    tree.SelectItem(Item(a));
    Settle();
    ASSERT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
    CQDDBConnect* conn = tree.GetConnection();
    ASSERT_TRUE(conn->BeginTrans());
    ASSERT_TRUE(conn->Execute(QStringLiteral("insert into tx_url (url_id, url_name, url_type_id, edit_flag) "
                                             "values (9001, 'added', %1, 'A')")
                                  .arg(a)));
    ASSERT_TRUE(conn->Execute(QStringLiteral("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                             "values (9002, 'added', %1, 'A')")
                                  .arg(a)));
    tree.SelectItem(Item(bId));
    Settle();
    EXPECT_EQ(frame.paneCounts, "Folders: 6 ; Bookmarks: 5");   // the write's own rows, while it lasts
    conn->RollbackTrans();
    tree.SelectItem(Item(a));
    Settle();
    EXPECT_EQ(frame.paneCounts, "Folders: 5 ; Bookmarks: 4");
}

TEST_F(PaneFixture, SelectionsMadeInARowLoadTheListOnceForTheLast) {
    ASSERT_TRUE(Open());
    Settle();
    frame.modes.clear();
    tree.SelectItem(Item(a));
    tree.SelectItem(Item(bId));
    tree.SelectItem(Item(a));
    EXPECT_TRUE(tree.IsListLoadPending());
    EXPECT_TRUE(frame.modes.isEmpty()) << "nothing loads inside the selection change";
    Settle();
    EXPECT_EQ(list.GetCurFolderId(), a);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(frame.modes, (QList<int>{2, 1})) << "one load";
}

TEST_F(PaneFixture, ExpansionCascadesOnlyWithAutoExpandAndFilesOpenExpandedWithExpTree) {
    ASSERT_TRUE(Open());
    QTreeWidgetItem* itemA = Item(a);
    QTreeWidgetItem* itemA1 = Item(a1);
    itemA->setExpanded(true);
    EXPECT_FALSE(itemA1->isExpanded());
    itemA->setExpanded(false);

    platform::SettingsStore::instance().WriteProfileInt("TXViewStyle", "TWAutoExpCol", 1);
    itemA->setExpanded(true);
    EXPECT_TRUE(itemA1->isExpanded());
    itemA->setExpanded(false);
    EXPECT_FALSE(itemA1->isExpanded());

    platform::SettingsStore::instance().WriteProfileInt("TXViewStyle", "TWAutoExpCol", 0);
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "ExpTree", 1);
    CTabClassView second;
    ASSERT_TRUE(second.AddDBFile(path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    EXPECT_TRUE(second.FindFolderItem(a, true)->isExpanded());
    EXPECT_TRUE(second.FindFolderItem(a1, true)->isExpanded());
}

TEST_F(PaneFixture, HistoryGoesBackAndForwardAndSurvivesADeletedFolder) {
    ASSERT_TRUE(Open());
    tree.SelectItem(Item(a));
    tree.SelectItem(Item(bId));
    tree.SelectItem(Item(c));
    CFolderHistory& h = tree.History();
    ASSERT_EQ(h.GetCount(), 3);
    EXPECT_TRUE(h.IsAtFirst());
    tree.StepHistory(true);   // Forward: B, which becomes the newest entry too
    EXPECT_EQ(tree.GetSelectedFolderId(), bId);
    EXPECT_EQ(h.Entry(0).name, "B");

    // B is deleted: its entries lead nowhere and are dropped when chosen.
    tree.SelectItem(Item(a));
    ASSERT_TRUE(tree.DeleteItemAndData(Item(bId)));
    const int before = h.GetCount();
    int entryOfB = -1;
    for (int i = 0; i < h.GetCount(); ++i)
        if (h.Entry(i).name == "B") entryOfB = i;
    ASSERT_GE(entryOfB, 0);
    tree.SelectHistoryFolder(entryOfB);
    EXPECT_EQ(h.GetCount(), before - 1);
    EXPECT_EQ(tree.GetSelectedFolderId(), a);

    tree.SelectParentFolder();
    EXPECT_TRUE(tree.IsFileSelected());
    tree.SelectItem(Item(a1));
    tree.SelectFileItem();
    EXPECT_TRUE(tree.IsFileSelected());
}

TEST_F(PaneFixture, AClickDuringALoadLeavesHighlightCaptionAndListAgreeing) {
    ASSERT_TRUE(Open());
    Settle();
    tree.resize(300, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.expandAll();
    auto click = [&](long id) {
        QTreeWidgetItem* item = Item(id);
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(item).center());
    };
    // The caption names what the tree has selected when the list asks.
    struct PathFrame : FakeFrameServices {
        CTabClassView* t = nullptr;
        QString GetSelectedFolderPath() const override { return t->GetFolderPath(); }
    } pathFrame;
    pathFrame.t = &tree;
    bool clicked = false;
    // While A's bookmarks come in, the user clicks B.
    pathFrame.onProgress = [&] {
        if (std::exchange(clicked, true)) return;
        click(bId);
    };
    click(a);
    Settle();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(tree.currentItem(), Item(bId));
    ASSERT_EQ(tree.selectedItems().size(), 1);
    EXPECT_EQ(tree.selectedItems().front(), Item(bId)) << "the highlight stays on the folder clicked last";
    EXPECT_EQ(list.GetCurFolderId(), bId);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), "three");
    EXPECT_EQ(pathFrame.caption, "Untitled file (pane.tx)\\B\\             Total 1 URLs");
    EXPECT_EQ(pathFrame.statusMode, 1);
}

// The pane's check commands: each passes the modification gate first; Check
// Urls queues the list's selected rows, Check Folder the folder's bookmarks
// and Check File the file's, deleted ones never. Opening a file clears the
// checking marks a check that never ended left in it.
TEST_F(PaneFixture, CheckCommandsPassTheGateAndQueueWhatTheyShould) {
    long one = -1;
    {
        CQDDBConnect conn;
        ASSERT_TRUE(conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(conn.Execute(QStringLiteral("update tx_file set is_need_modpwd = 'Y', modify_pwd = '%1'")
                                     .arg(MakePasswordDigest(QStringLiteral("p")))));
        ASSERT_TRUE(conn.Execute(QStringLiteral("update tx_url set url_ischecking = 'Y' where url_name = 'one'")));
        one = tavlex_test::Scalar(path, "select url_id as v from tx_url where url_name = 'one'").toLong();
    }
    ASSERT_TRUE(Open());
    EXPECT_EQ(tavlex_test::UrlCell(path, one, "url_ischecking"), "N");
    tree.SelectItem(Item(a));
    Settle();
    ASSERT_EQ(list.GetItemCount(), 2);
    list.SetItemSelected(1, true);
    CCheckUrlQueue& queue = tree.Scheduler().Queue();
    {
        tavlex_test::PasswordAnswerer refuse({QString(), QString(), QString()});
        EXPECT_FALSE(tree.CheckFile());
        EXPECT_FALSE(tree.CheckFolder());
        EXPECT_FALSE(tree.CheckSelectedUrls());
        EXPECT_EQ(refuse.shown(), 3);
        EXPECT_EQ(queue.GetCount(), 0);
    }
    tavlex_test::PasswordAnswerer pass({QStringLiteral("p")});
    EXPECT_TRUE(tree.CheckSelectedUrls());
    ASSERT_EQ(queue.GetCount(), 1);
    EXPECT_EQ(queue.GetItem(0).url_id, long(list.GetItemData(1)));
    EXPECT_EQ(queue.GetItem(0).path, tree.GetCurFilePath());
    EXPECT_TRUE(tree.CheckFolder());
    EXPECT_EQ(queue.GetCount(), 2);
    EXPECT_TRUE(tree.CheckFile());
    EXPECT_EQ(queue.GetCount(), 3) << "the deleted bookmark is never queued";
    EXPECT_EQ(pass.shown(), 1);

    // Suspending twice runs the checks again.
    tree.ToggleSuspendCheck();
    EXPECT_TRUE(tree.IsCheckSuspended());
    EXPECT_TRUE(tree.Scheduler().IsSuspended());
    tree.ToggleSuspendCheck();
    EXPECT_FALSE(tree.IsCheckSuspended());
    EXPECT_FALSE(tree.Scheduler().IsSuspended());
    tree.ClearCheckQueue();
    EXPECT_EQ(queue.GetCount(), 0);
}
