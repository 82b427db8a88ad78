// Rows dragged with the mouse within the list, in a real X window under a
// window manager: in the two icon modes a row lands where it is dropped, the
// point where it was grabbed at the drop point; the list mode keeps its flow.
#include "support/RealDisplay.h"
#include "support/TestEnv.h"
#include "views/CColumnDef.h"
#include "views/CKVListModel.h"
#include "views/CKVListView.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

using tavlex_test::RealDisplay;

namespace {

// A list whose rows can be dragged (the base list offers no data).
class DraggableList : public CKVListView {
public:
    QMimeData* CreateDragSource() override {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/x-tavlex-test-rows"), QByteArray("rows"));
        return data;
    }
};

} // namespace

TEST(RealWindow, InTheIconModesADraggedRowLandsWhereItIsDropped) {
    if (!RealDisplay::Running()) GTEST_SKIP() << RealDisplay::Reason().toStdString();
    DraggableList view;
    ASSERT_TRUE(view.Create());
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 120, 1);
    const QIcon page = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    view.SetImageLists({page, page});
    for (int i = 0; i < 6; ++i) view.InsertItem(i, QStringLiteral("Bookmark %1").arg(i), 0, 100 + i);
    view.setGeometry(60, 60, 640, 420);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, 10000));
    QListView* icons = view.IconView();

    const struct { int mode; bool moves; } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view mode " << c.mode);
        view.SetViewMode(c.mode);
        view.ArrangeIcons();
        QApplication::processEvents();
        const QModelIndex row = view.Model()->index(1, 0);
        const QRect before = icons->visualRect(row);
        ASSERT_TRUE(before.isValid());
        const QPoint grab = before.center();
        const QPoint drop = grab + QPoint(150, 220);
        // One xdotool run: the drag's own event loop turns until the button goes up.
        auto at = [&view, icons](const QPoint& p) {
            const QPoint w = icons->viewport()->mapTo(&view, p);
            return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(view.winId()),
                               QString::number(w.x()), QString::number(w.y())};
        };
        QStringList args = at(grab);
        args << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
        for (int step = 1; step <= 4; ++step) {
            args << at(grab + (drop - grab) * step / 4) << QStringLiteral("sleep") << QStringLiteral("0.15");
        }
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        ASSERT_TRUE(RealDisplay::Xdotool(args, 20000));
        QTest::qWait(300);
        const QRect after = icons->visualRect(row);
        if (c.moves) {
            EXPECT_EQ(after.topLeft() - before.topLeft(), drop - grab) << "the grabbed point lies at the drop point";
        } else {
            EXPECT_EQ(after, before) << "the list mode keeps its order";
        }
        EXPECT_EQ(view.GetItemCount(), 6) << "the drop removed no row";
        const QString dir = tavlex_test::BuildDir() + QStringLiteral("/screens");
        QDir().mkpath(dir);
        view.screen()->grabWindow(0).save(dir + QStringLiteral("/realwin-icon-drop-mode%1.png").arg(c.mode));
    }
}
