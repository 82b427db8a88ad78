/*
 * Tests the window that shows a list cell's full text over that cell. ListWithTip builds a shown
 * list, installs a focus query the test can switch, and creates the tip on the list viewport. The
 * tests cover when ShowTip refuses to show, the geometry and hit area of a shown tip, hiding when
 * the pointer leaves the cell or after a delay, and passing clicks and keys on to the list while
 * keys typed elsewhere stay where they were.
 */
#include "uikit/CListTipWnd.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ListWithTip {
    QWidget window;
    QListWidget* list = new QListWidget(&window);
    CListTipWnd tip;
    // The focus query returns this flag, so setting it to false imitates another program holding
    // the focus.
    bool focus = true;
    ListWithTip() {
        // The focus query is set through a static function, so the destructor resets it to nullptr
        // and later tests do not call into a destroyed fixture.
        CListTipWnd::SetFocusQuery([this] { return focus; });
        window.resize(300, 200);
        list->setGeometry(0, 0, 300, 200);
        for (int i = 0; i < 5; ++i) list->addItem(QString("row %1 with a long text").arg(i));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        list->setFocus();
        // Create must succeed before ShowTip has any effect, as the uncreated tip in the first
        // test shows.
        EXPECT_TRUE(tip.Create(list->viewport()));
    }
    ~ListWithTip() { CListTipWnd::SetFocusQuery(nullptr); }
    QRect Cell(int row) const { return list->visualItemRect(list->item(row)); }
    // Builds a mouse event in tip coordinates. A move carries no buttons, and a press carries the
    // button in both fields.
    void Send(QEvent::Type type, const QPoint& tipPos, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF global = tip.mapToGlobal(QPointF(tipPos));
        QMouseEvent e(type, QPointF(tipPos), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tip, &e);
    }
};

} // namespace

TEST(ListTipWnd, ShowRulesAndGeometry) {
    ListWithTip t;
    const QRect cell = t.Cell(1);
    {
        CListTipWnd uncreated;
        uncreated.ShowTip(cell, "text", 5);
        EXPECT_FALSE(uncreated.isVisible()) << "not created";
    }
    t.tip.ShowTip(QRect(), "text", 5);
    EXPECT_FALSE(t.tip.isVisible()) << "empty cell";
    t.tip.ShowTip(cell, "", 5);
    EXPECT_FALSE(t.tip.isVisible()) << "empty text";
    t.focus = false;
    t.tip.ShowTip(cell, "text", 5);
    EXPECT_FALSE(t.tip.isVisible()) << "another program has the focus";
    t.focus = true;

    t.tip.ShowTip(cell, "row 1 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    const QPoint cellTopLeft = t.list->viewport()->mapToGlobal(cell.topLeft());
    const int textWidth = QFontMetrics(t.list->viewport()->font()).horizontalAdvance("row 1 with a long text");
    // The tip is moved right by the offset argument (5), is as wide as the text advance plus 3,
    // and is exactly as tall as the cell.
    EXPECT_EQ(t.tip.geometry(), QRect(cellTopLeft.x() + 5, cellTopLeft.y(), textWidth + 3, cell.height()));
    // With offset 5, the hit area in tip coordinates starts at x -6, one pixel left of the cell's
    // own left edge, and one pixel above it; it ends 6 short of the cell width.
    EXPECT_EQ(t.tip.TipArea(), QRect(QPoint(-6, -1), QPoint(cell.width() - 6, cell.height())));

    t.tip.ShowTip(t.Cell(2), "other", 5);
    EXPECT_EQ(t.tip.TipText(), "row 1 with a long text") << "a shown tip is not moved";
}

TEST(ListTipWnd, LeavingTheCellOrTheHideDelayHidesTheTip) {
    ListWithTip t;
    const QRect cell = t.Cell(0);
    t.tip.ShowTip(cell, "row 0 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    // x -5 lies inside the hit area, whose left edge is -6, so the tip stays.
    t.Send(QEvent::MouseMove, QPoint(-5, cell.height() / 2)); // over the indent, still in the cell
    EXPECT_TRUE(t.tip.isVisible());
    // A point 5 pixels below the cell height is outside the hit area and hides the tip.
    t.Send(QEvent::MouseMove, QPoint(10, cell.height() + 5));
    EXPECT_FALSE(t.tip.isVisible());

    t.tip.SetHideDelay(50);
    t.tip.ShowTip(cell, "row 0 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    // QTRY polls until the 50 ms hide delay has run, allowing up to 2000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!t.tip.isVisible(), 2000);
}

TEST(ListTipWnd, ClickAndKeyGoOnToTheList) {
    ListWithTip t;
    t.list->setCurrentRow(0);
    const QRect cell = t.Cell(3);
    t.tip.ShowTip(cell, "row 3 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    // The press hides the tip, and the press and release together reach the list, which selects
    // row 3 under the tip.
    t.Send(QEvent::MouseButtonPress, QPoint(10, cell.height() / 2));
    EXPECT_FALSE(t.tip.isVisible());
    t.Send(QEvent::MouseButtonRelease, QPoint(10, cell.height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(t.list->currentRow(), 3) << "the click selected the row under the tip";

    t.tip.ShowTip(cell, "row 3 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    QTest::keyClick(t.list, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.tip.isVisible());
    EXPECT_EQ(t.list->currentRow(), 4) << "the key reached the list";

    // Typing in another control while the tip shows: the tip goes, the key stays there.
    auto* edit = new QLineEdit(&t.window);
    edit->show();
    edit->setFocus();
    t.tip.ShowTip(cell, "row 3 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    // Up is typed before A: the edit gets the letter, and the list row must stay at 4.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.tip.isVisible());
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(t.list->currentRow(), 4) << "the list did not get the keys";

    // A key that reaches the tip itself goes on to the list.
    t.list->setFocus();
    t.tip.ShowTip(cell, "row 3 with a long text", 5);
    ASSERT_TRUE(t.tip.isVisible());
    // A key sent straight to the tip hides it and moves the list's selection from row 4 to row 3.
    QTest::keyClick(&t.tip, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.tip.isVisible());
    EXPECT_EQ(t.list->currentRow(), 3);
}
