// A folder dragged with the mouse in the folder tree, in a real X window
// under a window manager, onto a folder another program has moved inside
// it: nothing is written, one message says so, and the tree then shows the
// folders as the file holds them.
#include "db/CQDDBConnect.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/RealDisplay.h"
#include "support/TestEnv.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/TreeTestUtil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using tavlex_test::RealDisplay;

// Nothing is written by the drop: B stays at the top level, A stays where the other connection put
// it, and the tree is rebuilt from the file.
TEST(RealWindow, AFolderDraggedOntoOneAnotherProgramMovedInsideItStaysWhereTheFileHasIt) {
    if (!RealDisplay::Running()) GTEST_SKIP() << RealDisplay::Reason().toStdString();
    // Created before the app's views so that every message they show lands in seam.texts(); the
    // test later expects exactly one.
    tavlex_test::FakeMessageSeam seam;
    const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("realdrag")) + QStringLiteral("/drag.tx");
    long a = 0, a1 = 0, b = 0;
    {
        tavlex_test::BookmarkFileBuilder f(path);
        ASSERT_TRUE(f.ok());
        // A at the top with A1 inside it, and B at the top holding one bookmark.
        a = f.AddFolder(0, QStringLiteral("A"));
        a1 = f.AddFolder(a, QStringLiteral("A1"));
        b = f.AddFolder(0, QStringLiteral("B"));
        f.AddBookmark(b, QStringLiteral("b"), QStringLiteral("http://b.example/"));
    }
    auto tree = std::make_unique<CTabClassView>();
    SetFolderTreeView(tree.get());
    auto list = std::make_unique<CTavlexView>();
    ASSERT_TRUE(list->Create());
    ASSERT_TRUE(tavlex_test::OpenInTree(*tree, path));
    tree->setGeometry(60, 60, 360, 420);
    tree->show();
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get(), 10000));
    // Folder items are looked up under the first file's node, so item(id) finds them again after
    // the tree rebuilds its items.
    HTREEITEM node = tree->GetFileNode(0);
    const auto item = [&](long id) { return tree->FindFolderItem(id, true, node); };

    // A second connection moves A into B behind the tree's back, so the tree still shows the old
    // layout and dropping B onto A would put B inside its own child.
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute(QStringLiteral("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a)));
    tree->SelectItem(item(b));
    QTest::qWait(200);

    const auto at = [&](HTREEITEM it) {
        const QPoint p = tree->viewport()->mapTo(tree.get(), tree->visualItemRect(it).center());
        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(tree->winId()),
                           QString::number(p.x()), QString::number(p.y())};
    };
    // Both points are in viewport coordinates; each step of the path is mapped to the tree's own
    // window because xdotool's --window moves are relative to that window.
    const QPoint from = tree->visualItemRect(item(b)).center(), to = tree->visualItemRect(item(a)).center();
    // One xdotool run: the drag's own event loop turns until the button goes up.
    QStringList args = at(item(b));
    // The 0.2 s pause after the press lets the press arrive before the first move starts the drag.
    args << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int step = 1; step <= 4; ++step) {
        // Step k lies k quarters of the way, e.g. step 2 is from + (to - from) * 2 / 4, the
        // midpoint.
        const QPoint p = tree->viewport()->mapTo(tree.get(), from + (to - from) * step / 4);
        args << QStringLiteral("mousemove") << QStringLiteral("--window") << QString::number(tree->winId())
             << QString::number(p.x()) << QString::number(p.y()) << QStringLiteral("sleep") << QStringLiteral("0.15");
    }
    args << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_TRUE(RealDisplay::Xdotool(args, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item(a) && item(a)->parent() == item(b); }, 5000))
        << "the tree shows A inside B, as the file has it";
    QTest::qWait(300);   // the items that went are freed meanwhile
    // One message only: a second one would mean the conflict was reported twice.
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains(QStringLiteral("Another program has moved the folder \"A\" into the folder \"B\"")))
        << seam.texts()[0].toStdString();
    // B's parent is still 0, so the drop wrote nothing.
    EXPECT_EQ(tavlex_test::Scalar(path, QStringLiteral("select parent_id as v from tx_type where type_id = %1").arg(b)), "0");
    EXPECT_EQ(tavlex_test::Scalar(path, QStringLiteral("select parent_id as v from tx_type where type_id = %1").arg(a)),
              QString::number(b));
    EXPECT_EQ(item(a1)->parent(), item(a));
    // The rebuilt tree keeps B selected, as it was before the drag.
    EXPECT_EQ(tree->GetSelectedItem(), item(b));
    // The list is freed and the tree unset as the folder tree view before the tree itself goes.
    other.Close();
    list.reset();
    SetFolderTreeView(nullptr);
    tree.reset();
}
