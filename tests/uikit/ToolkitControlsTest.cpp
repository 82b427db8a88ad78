/*
 * Tests four toolkit controls. CAddressComboBox posts an Enter event to a window. CFlatListCtrl
 * keeps style flags and a CSortHeaderCtrl, whose ItemClicked signal carries the column and the
 * order. CMailLink turns a left click into a command through the handler set with
 * uikit::SetCommandHandler. CListColorHelper sets a list's text and background colours.
 */
#include "uikit/CAddressComboBox.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CListColorHelper.h"
#include "uikit/CMailLink.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/CommandIds.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts only events of the combo's own event type, as returned by ComboEnterEvent. Every event is
// still passed on to QWidget.
struct EnterCounter : QWidget {
    int enters = 0;
    bool event(QEvent* e) override {
        if (e->type() == CAddressComboBox::ComboEnterEvent()) ++enters;
        return QWidget::event(e);
    }
};

} // namespace

TEST(AddressComboBox, EnterNotifiesOncePerPressKeepsTextAndAddsNoItem) {
    EnterCounter parent;
    auto* combo = new CAddressComboBox(&parent);
    combo->addItem("http://old.example/");
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    combo->setFocus();
    combo->setEditText("http://typed.example/");

    // The event is posted, so nothing is counted until processEvents runs. The typed text stays,
    // and no item is added.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(parent.enters, 0) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.enters, 1);
    EXPECT_EQ(combo->currentText(), "http://typed.example/");
    EXPECT_EQ(combo->count(), 1);

    // Keypad Enter sent straight to the line edit and Return sent to the combo each notify once,
    // bringing the total to three.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Enter); // keypad Enter, straight in the edit
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.enters, 3);
    EXPECT_EQ(combo->count(), 1);

    EnterCounter bar;
    // Once a notify window is set, it receives the events and the parent stops receiving them.
    combo->SetNotifyWnd(&bar);
    QTest::keyClick(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.enters, 1) << "the notify window replaces the parent";
    EXPECT_EQ(parent.enters, 3);
}

TEST(SortHeaderCtrl, SortByColumnSetsTheIndicatorAndReachesTheList) {
    CFlatListCtrl list;
    EXPECT_EQ(list.ListStyle() & CFlatListCtrl::kFlatHeaderStyle, CFlatListCtrl::kFlatHeaderStyle);
    // ModifyListStyle removes the first flags and adds the second, leaving exactly 0x10.
    // SetHeaderOwnerDraw then adds 0x02, which gives 0x12.
    list.ModifyListStyle(CFlatListCtrl::kFlatHeaderStyle, 0x10);
    EXPECT_EQ(list.ListStyle(), 0x10u);
    list.SetHeaderOwnerDraw(); // no columns yet: only the flag
    EXPECT_EQ(list.ListStyle(), 0x12u);
    list.setHeaderLabels({"Name", "Level", "Valid", "URL"});

    std::vector<std::pair<int, bool>> clicks;
    QObject::connect(list.SortHeader(), &CSortHeaderCtrl::ItemClicked, &list,
                     [&](int column, bool ascending) { clicks.emplace_back(column, ascending); });
    // SortByColumn emits ItemClicked with the same column and order, and sets both the header's
    // own sort state and the indicator of the QHeaderView.
    for (auto [column, ascending] : {std::pair{3, false}, std::pair{0, true}}) {
        list.SortHeader()->SortByColumn(column, ascending);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.back(), std::make_pair(column, ascending));
        EXPECT_EQ(list.SortHeader()->SortColumn(), column);
        EXPECT_EQ(list.SortHeader()->IsSortAscending(), ascending);
        EXPECT_EQ(list.header()->sortIndicatorSection(), column);
        EXPECT_EQ(list.header()->sortIndicatorOrder(), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    EXPECT_EQ(clicks.size(), 2u);
}

TEST(MailLink, ClickSendsTheMailCommandToTheMainWindow) {
    std::vector<int> commands;
    // The handler only records command ids and reports them as handled. It is reset to null at the
    // end so later tests do not call into this lambda.
    uikit::SetCommandHandler([&](int id) {
        commands.push_back(id);
        return true;
    });
    CMailLink link("support@example.org");
    link.resize(150, 20);
    link.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(commands, std::vector<int>{ID_SEND_MAIL_TO_US});
    // A right click must not send a second command.
    QTest::mouseClick(&link, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(commands.size(), 1u);
    uikit::SetCommandHandler(nullptr);
}

TEST(ListColorHelper, SetsItemAndBackgroundColours) {
    CFlatListCtrl list;
    CListColorHelper::SetListColors(&list, QColor(10, 20, 30), QColor(250, 240, 200));
    EXPECT_EQ(CListColorHelper::TextColor(&list), QColor(10, 20, 30));
    EXPECT_EQ(CListColorHelper::BackColor(&list), QColor(250, 240, 200));
    list.resize(120, 80);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage img = list.viewport()->grab().toImage();
    // The bottom-right pixel of the viewport lies in the empty part of the list, so it shows the
    // background colour.
    EXPECT_EQ(img.pixelColor(img.width() - 3, img.height() - 3), QColor(250, 240, 200));
}

TEST(SortHeaderCtrl, UserClickReportsTheColumnAndLeavesTheArrowToTheList) {
    CFlatListCtrl list;
    list.setHeaderLabels({"Name", "Level", "Valid", "URL"});
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CSortHeaderCtrl* header = list.SortHeader();
    header->SortByColumn(1, true);

    std::vector<std::pair<int, bool>> clicks;
    QObject::connect(header, &CSortHeaderCtrl::ItemClicked, &list,
                     [&](int column, bool ascending) { clicks.emplace_back(column, ascending); });
    for (int column : {1, 2}) {
        // The centre of the section in viewport coordinates, since clicks go to the header's
        // viewport.
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        // A user click reports the column with ascending set to true, but it leaves the arrow on
        // column 1 and ascending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.back(), std::make_pair(column, true));
        EXPECT_EQ(header->sortIndicatorSection(), 1) << "the arrow moves only when the list sorts";
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    EXPECT_EQ(clicks.size(), 2u);

    // A list that answers a click by sorting through the header is told once.
    QObject::connect(header, &CSortHeaderCtrl::ItemClicked, &list, [&](int column, bool ascending) {
        header->SortByColumn(column, column == header->SortColumn() ? !ascending : true);
    });
    clicks.clear();
    const QPoint level(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, level);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_EQ(header->SortColumn(), 1);
    EXPECT_FALSE(header->IsSortAscending()) << "the same column again: reversed by the list";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}
