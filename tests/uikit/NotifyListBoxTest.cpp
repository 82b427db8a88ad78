/*
 * Tests the list box that emits Notify with its control id and a code. Recorder gives it a parent
 * and id 1150, records each code together with the current row at its arrival, and Take drains the
 * queued notifications by processing events. Code 6 comes from a button press, and code 7 from a
 * selection change made by the user or from an item removal. Changes made with setCurrentRow are
 * not reported, and a list without a parent reports nothing.
 */
#include "uikit/CNotifyListBox.h"
#include "uikit/ControlIds.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Recorder {
    QWidget parent;
    CNotifyListBox* list = new CNotifyListBox(&parent);
    std::vector<int> codes;
    std::vector<int> rowsSeen; // the list's current row when each code arrived
    Recorder() {
        uikit::SetCtrlId(list, 1150);
        for (const char* k : {"alpha", "beta", "gamma"}) list->addItem(k);
        QObject::connect(list, &CNotifyListBox::Notify, list, [this](int id, int code) {
            EXPECT_EQ(id, 1150);
            codes.push_back(code);
            rowsSeen.push_back(list->currentRow());
        });
        parent.resize(200, 150);
        list->setGeometry(0, 0, 200, 150);
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    std::vector<int> Take() {
        QCoreApplication::processEvents();
        std::vector<int> out;
        out.swap(codes);
        return out;
    }
    QPoint RowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }
};

using Codes = std::vector<int>;

} // namespace

TEST(NotifyListBox, ClickGivesButtonDownThenChangedAfterTheClickIsProcessed) {
    Recorder r;
    QTest::mouseClick(r.list->viewport(), Qt::LeftButton, {}, r.RowCentre(1));
    // Right after the click nothing has arrived, because notifications are queued rather than sent
    // during the click.
    EXPECT_TRUE(r.codes.empty()) << "queued, not sent during the click";
    EXPECT_EQ(r.Take(), (Codes{6, 7, 7})) << "the selection changed as well";
    // Every notification sees row 1, so they are delivered only after the list has updated its
    // selection.
    for (int row : r.rowsSeen) EXPECT_EQ(row, 1) << "the parent sees the new selection";

    QTest::mouseClick(r.list->viewport(), Qt::LeftButton, {}, r.RowCentre(1));
    EXPECT_EQ(r.Take(), (Codes{6, 7})) << "same selection: still 6 then 7";

    // Pressing on one row and dragging to another moves the selection: reported too.
    QTest::mousePress(r.list->viewport(), Qt::LeftButton, {}, r.RowCentre(0));
    // The press alone, on a row that is not selected, already gives 6 and two 7s.
    EXPECT_EQ(r.Take(), (Codes{6, 7, 7}));
    QMouseEvent move(QEvent::MouseMove, QPointF(r.RowCentre(2)), r.list->viewport()->mapToGlobal(QPointF(r.RowCentre(2))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(r.list->viewport(), &move);
    QTest::mouseRelease(r.list->viewport(), Qt::LeftButton, {}, r.RowCentre(2));
    EXPECT_EQ(r.list->currentRow(), 2);
    // Dragging to row 2 and releasing adds a single 7, with no further 6.
    EXPECT_EQ(r.Take(), (Codes{7}));
}

TEST(NotifyListBox, KeyboardChangeAndRemovalGiveChanged) {
    Recorder r;
    r.list->setCurrentRow(0);
    // setCurrentRow moves the selection without any code arriving.
    EXPECT_EQ(r.Take(), Codes{}) << "a change made by code is not reported";
    r.list->setFocus();
    QTest::keyClick(r.list, Qt::Key_Down);
    EXPECT_EQ(r.Take(), (Codes{7}));

    delete r.list->takeItem(2);
    // Removing one item gives one 7; clearing the two remaining items gives two.
    EXPECT_EQ(r.Take(), (Codes{7}));
    r.list->clear();
    EXPECT_EQ(r.Take(), (Codes{7, 7})) << "one per removed item";
}

TEST(NotifyListBox, WithoutParentNothingIsReported) {
    CNotifyListBox list;
    int n = 0;
    QObject::connect(&list, &CNotifyListBox::Notify, &list, [&](int, int) { ++n; });
    list.addItem("a");
    list.resize(100, 100);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    delete list.takeItem(0);
    QCoreApplication::processEvents();
    // Neither the click nor the removal reaches the connected slot when the list has no parent.
    EXPECT_EQ(n, 0);
}
