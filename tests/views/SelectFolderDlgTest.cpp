/*
 * These tests cover the folder chooser dialog. ChooserFixture writes a small bookmark file, opens
 * it in a CTabClassView and registers that view through SetFolderTreeView. Each test then builds a
 * CSelectFolderDlg on the current connection, sets its preset or refusal fields, and only then
 * calls Create, which fills the tree. The fixture has to outlive every dialog built from it,
 * because its destructor withdraws the registered view.
 */
#include "platform/MessageSeam.h"
#include "support/BookmarkFileBuilder.h"
#include "uikit/ControlIds.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CKVDBTreeView.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QDir>

#include <vector>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;

namespace {

// The folder "Gone" gets an extra "X" argument, and the tests expect neither it nor its child
// "Under gone" to appear in the chooser. Only the root, A, A1 and B are listed.
struct ChooserFixture {
    QString path;
    long a = 0, a1 = 0, b = 0, gone = 0;
    CTabClassView tree;

    ChooserFixture() {
        path = tavlex_test::MakeTempSubdir(QStringLiteral("chooser")) + QStringLiteral("/c.tx");
        {
            BookmarkFileBuilder f(path);
            f.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
            a = f.AddFolder(0, QStringLiteral("A"));
            a1 = f.AddFolder(a, QStringLiteral("A1"));
            b = f.AddFolder(0, QStringLiteral("B"));
            gone = f.AddFolder(b, QStringLiteral("Gone"), QStringLiteral("X"));
            f.AddFolder(gone, QStringLiteral("Under gone"));
        }
        tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                       QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
        // The destructor withdraws this registration before the tree member is destroyed, so the
        // view is never left registered after the tree is gone.
        SetFolderTreeView(&tree);
    }
    ~ChooserFixture() { SetFolderTreeView(nullptr); }
};

// This walks every item in pre-order and returns the first one with the given folder id, or null
// if the chooser does not show that folder. The root is skipped because its id reads as 0 (see the
// ids test), so asking for 0 never yields the root.
QTreeWidgetItem* ItemOf(CSelectFolderDlg& dlg, long id) {
    for (QTreeWidgetItemIterator it(dlg.FolderTree()); *it; ++it)
        if (*it != dlg.RootItem() && CFolderTreeCtrl::ItemFolderId(*it) == id) return *it;
    return nullptr;
}

} // namespace

TEST(SelectFolderDlg, OffersTheLiveFoldersAndPreselects) {
    ChooserFixture fx;
    struct Case {
        long preset;
        const char* path;
    } cases[] = {{fx.a1, "T\\A\\A1\\"}, {424242, "T\\"}, {0, "T\\"}};
    for (const Case& c : cases) {
        CSelectFolderDlg dlg(GetCurrentConnection());
        dlg.SetFolderId(c.preset);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.RootItem()->text(0), QStringLiteral("T"));
        EXPECT_EQ(dlg.GetFolderPath(), QString::fromLatin1(c.path));
        EXPECT_EQ(dlg.FolderTree()->GetItemPath(), QString::fromLatin1(c.path));
        EXPECT_EQ(ItemOf(dlg, fx.gone), nullptr);
        int folders = 0;
        for (QTreeWidgetItemIterator it(dlg.FolderTree()); *it; ++it) ++folders;
        // Gone and its child are left out, so four items remain.
        EXPECT_EQ(folders, 4);   // root, A, A1, B
        // Only the A1 case saves a screenshot, under the build directory.
        if (c.preset == fx.a1) {
            const QString dir = tavlex_test::BuildDir() + "/screens";
            QDir().mkpath(dir);
            dlg.show();
            dlg.activateWindow();
            QTest::qWait(700); // the caption draws its title on a timer
            dlg.grab().save(dir + "/select-folder.png");
        }
    }
}

TEST(SelectFolderDlg, ListsEveryFolderInOrderWithItsIconAndShowsThePreselectedOne) {
    ChooserFixture fx;
    CSelectFolderDlg dlg(GetCurrentConnection());
    dlg.SetFolderId(fx.a1);
    ASSERT_TRUE(dlg.Create());
    QStringList listed;
    std::vector<long> ids;
    for (QTreeWidgetItemIterator it(dlg.FolderTree()); *it; ++it) {
        listed << (*it)->text(0);
        ids.push_back(CFolderTreeCtrl::ItemFolderId(*it));
        EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
    }
    EXPECT_EQ(listed, (QStringList{"T", "A", "A1", "B"}));
    EXPECT_EQ(ids, (std::vector<long>{0, fx.a, fx.a1, fx.b}));
    QTreeWidgetItem* chosen = dlg.FolderTree()->currentItem();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(CFolderTreeCtrl::ItemFolderId(chosen), fx.a1);
    // Every ancestor of the preselected item is expanded, so the item can be seen when the dialog
    // opens.
    for (QTreeWidgetItem* up = chosen->parent(); up; up = up->parent()) EXPECT_TRUE(up->isExpanded());
    // A label set later is what the path reads.
    chosen->setText(0, QStringLiteral("Renamed"));
    EXPECT_EQ(dlg.FolderTree()->GetItemPath(), QStringLiteral("T\\A\\Renamed\\"));
}

TEST(SelectFolderDlg, RefusesTheExcludedFolderAndTheRootWhenAsked) {
    ChooserFixture fx;
    const QString self = QStringLiteral("The destination folder can not be self, please select other folder!");
    const QString root = QStringLiteral("The destination folder can no be root folder, please select other folder!");
    struct Case {
        const char* name;
        long exclude;
        bool refuseRoot;
        long pick;   // -1: the root
        QString message;
        long result;
        const char* path;
    } cases[] = {
        {"excluded folder", fx.a, false, fx.a, self, -1, ""},
        {"its subfolder", fx.a, false, fx.a1, QString(), fx.a1, "T\\A\\A1\\"},
        {"refused root", fx.b, true, -1, root, -1, ""},
        {"root allowed", fx.b, false, -1, QString(), 0, "T\\"},
        {"root as self", 0, false, -1, self, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessageSeam seam;
        CSelectFolderDlg dlg(GetCurrentConnection());
        dlg.m_lExcludeFolderId = c.exclude;
        dlg.m_bRefuseRoot = c.refuseRoot;
        dlg.SetFolderId(fx.b);
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        dlg.FolderTree()->setCurrentItem(c.pick < 0 ? dlg.RootItem() : ItemOf(dlg, c.pick));
        // A refused accept leaves the dialog shown and records exactly one warning box, owned by
        // the dialog. An allowed accept hides the dialog with result 1 and shows no box.
        static_cast<QDialog&>(dlg).accept();
        // A null message (QString()) marks the cases the dialog must allow.
        if (c.message.isNull()) {
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), 1);
            EXPECT_TRUE(seam.boxes.empty());
            EXPECT_EQ(dlg.GetFolderId(), c.result);
            EXPECT_EQ(dlg.GetFolderPath(), QString::fromLatin1(c.path));
        } else {
            EXPECT_TRUE(dlg.isVisible());
            ASSERT_EQ(seam.boxes.size(), 1u);
            EXPECT_EQ(seam.boxes[0].text, c.message);
            EXPECT_EQ(seam.boxes[0].caption, QStringLiteral("warning"));
            EXPECT_EQ(seam.boxes[0].owner, &dlg);
        }
    }
}

// The real message boxes: the chooser's refusal, and a box whose caller names
// no owner, stand over the chooser in front, not somewhere on the screen.
TEST(SelectFolderDlg, ItsRefusalAndABoxWithoutOwnerStandOverIt) {
    ChooserFixture fx;
    QWidget frame;
    frame.setGeometry(0, 0, 1000, 760);
    frame.show();
    // The dialog sits well away from the frame's centre. A box centred on the frame or the screen
    // would then fail the containment check below.
    CSelectFolderDlg dlg(GetCurrentConnection(), &frame);
    dlg.m_lExcludeFolderId = fx.a;
    ASSERT_TRUE(dlg.Create());
    dlg.move(560, 330);
    struct Seen {
        QWidget* owner = nullptr;
        QRect where;
    };
    std::vector<Seen> seen;
    // Each message box runs its own nested loop and blocks the caller. This timer fires inside
    // that loop, records the active box's parent and frame, and presses Ok so the caller can go
    // on.
    const auto closeBoxSoon = [&seen] {
        QTimer::singleShot(30, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.push_back({box->parentWidget(), box->frameGeometry()});
            box->button(QMessageBox::Ok)->click();
        });
    };
    // With a zero delay this runs once DoModal's loop is going. Clicking OK on the excluded folder
    // A raises the refusal box, the ownerless box comes second, and reject ends DoModal, so
    // exactly two boxes are seen.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.FolderTree()->setCurrentItem(ItemOf(dlg, fx.a));
        closeBoxSoon();
        uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDOK)->click();
        closeBoxSoon();
        platform::TxMessageBox(QStringLiteral("A box its caller gave no owner"));
        dlg.reject();
    });
    dlg.DoModal();
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        // Even the box shown without an owner takes the dialog as parent, and its centre falls
        // inside the dialog's frame.
        EXPECT_EQ(s.owner, &dlg);
        EXPECT_TRUE(dlg.frameGeometry().contains(s.where.center()))
            << s.where.x() << "," << s.where.y() << " vs " << dlg.x() << "," << dlg.y();
    }
}

namespace {
// This counts destructor calls, so the test can see how many items have actually been freed.
int g_freedFolderItems = 0;
struct CountedFolderItem : QTreeWidgetItem {
    ~CountedFolderItem() override { ++g_freedFolderItems; }
};
} // namespace

// Items no tree shows any more go a piece per turn of events, however wide or
// deep: a closed chooser of many folders does not hold the window.
TEST(SelectFolderDlg, ItemsOfAClosedTreeAreFreedInPiecesAfterIt) {
    struct Case {
        const char* name;
        int wide, deep;
    } cases[] = {{"wide", 2000, 1}, {"deep", 1, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_freedFolderItems = 0;
        // The count includes the root: "wide" makes 1 + 2000 = 2001 items and "deep" makes 1 +
        // 3000 = 3001.
        auto* root = new CountedFolderItem;
        int made = 1;
        for (int w = 0; w < c.wide; ++w) {
            QTreeWidgetItem* parent = root;
            for (int d = 0; d < c.deep; ++d, ++made) {
                auto* item = new CountedFolderItem;
                parent->addChild(item);
                parent = item;
            }
        }
        // A step of no time frees one item a turn.
        CKVDBTreeView::FreeItemTreesInSteps({root}, 0);
        // Nothing is freed during the call itself; all the work waits for the event loop.
        EXPECT_EQ(g_freedFolderItems, 0);
        QCoreApplication::processEvents();
        EXPECT_GE(g_freedFolderItems, 1);
        // One turn frees at least one item but not all of them, whether the tree is wide or deep.
        EXPECT_LT(g_freedFolderItems, made);
        // The loop is capped at 4 × made turns, so a stall fails the check below instead of
        // hanging the test.
        for (int turns = 0; turns < 4 * made && g_freedFolderItems < made; ++turns) QCoreApplication::processEvents();
        EXPECT_EQ(g_freedFolderItems, made);
    }
}

TEST(SelectFolderDlg, AFolderNameWithMarkupShowsAsWrittenInThePathLine) {
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("chooser-markup")) + QStringLiteral("/m.tx");
    // This folder name is HTML markup. It must appear as literal text, not as a rendered link or
    // heading.
    const QString name = QStringLiteral("<a href=\"file:///tmp/x.desktop\"><h1>CLICK</h1></a>");
    long folder = 0;
    {
        BookmarkFileBuilder f(path);
        f.SetFileProperty(QStringLiteral("file_title"), QStringLiteral("T"));
        folder = f.AddFolder(0, name);
    }
    CTabClassView tree;
    tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                   QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
    SetFolderTreeView(&tree);
    {
        CSelectFolderDlg dlg(GetCurrentConnection());
        dlg.SetFolderId(folder);
        ASSERT_TRUE(dlg.Create());
        auto* line = qobject_cast<QLabel*>(uikit::FindCtrl(&dlg, CSelectFolderDlg::IDC_FOLDER_PATH));
        ASSERT_NE(line, nullptr);
        // The label uses plain-text format, so the markup in the name is never interpreted.
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        EXPECT_TRUE(line->text().contains(name));
    }
    // The tree is declared in this function and lives until its end, so the registration is
    // withdrawn while the tree still exists.
    SetFolderTreeView(nullptr);
}

// A folder's name or icon set on its item is told to the view, which draws it
// again: the chooser never shows a stale name.
TEST(SelectFolderDlg, AFolderItemsNewNameOrIconIsDrawnAgain) {
    ChooserFixture fx;
    CSelectFolderDlg dlg(GetCurrentConnection());
    ASSERT_TRUE(dlg.Create());
    QTreeWidgetItem* item = ItemOf(dlg, fx.a);
    ASSERT_NE(item, nullptr);
    QAbstractItemModel* model = dlg.FolderTree()->model();
    QList<QModelIndex> changed;
    // Every dataChanged signal from the view's model is recorded, to prove that edits made on the
    // item reach the view.
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex&) { changed << from; });
    item->setText(0, QStringLiteral("Renamed"));
    // Each setText raises exactly one change, and that change points at the renamed item.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(model->data(changed[0]).toString(), QStringLiteral("Renamed"));
    const QIcon other = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    item->setIcon(0, other);
    ASSERT_EQ(changed.size(), 2);
    // Matching cache keys show the model returns the very icon that was set, not merely some
    // non-null one.
    EXPECT_EQ(model->data(changed[1], Qt::DecorationRole).value<QIcon>().cacheKey(), other.cacheKey());
}
