/*
 * Tests the flat look in two parts. CCoolControlsManager, once its hook is installed, gives
 * eligible controls its own Style() and keeps them in a map; the tests build real widgets, show
 * them, and check IsManaged against each widget's actual style, then exercise RemoveControl,
 * deletion and UninstallHook. CFlatLookStyle is tested by drawing single elements into a
 * magenta-filled image with a fixed palette. Each sampled pixel is compared with the colour
 * ColorsOf derives for that palette, so a moved edge or a changed colour mapping fails as a single
 * case.
 */
#include "uikit/CCoolControlsManager.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CFlatLookStyle.h"
#include "uikit/COwnerTabCtrl.h"

#include "ScreenDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using uikit::CCoolControlsManager;
using uikit::CFlatLookStyle;

namespace {

// A button that paints itself: the manager leaves it alone.
class OwnerDrawnButton : public QPushButton {
public:
    using QPushButton::QPushButton;
};

// Each role gets a different grey, so a sampled pixel tells exactly which role an edge was drawn
// in.
QPalette TestPalette() {
    QPalette pal;
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    pal.setColor(QPalette::Shadow, QColor(0, 0, 0));
    pal.setColor(QPalette::Midlight, QColor(230, 230, 230));
    pal.setColor(QPalette::Base, QColor(250, 250, 250));
    return pal;
}

// The colour at (x, y) after drawing with the painter function.
template <class Fn> QColor PixelAfter(const QSize& size, QPoint at, Fn draw) {
    // Magenta is no role in the test palette, so a pixel the drawing left untouched never matches
    // an expected colour; RGB32 keeps every pixel opaque.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    draw(p);
    // The painter is ended before reading, so all drawing has reached the image.
    p.end();
    return img.pixelColor(at);
}

} // namespace

// The outside widget and the table below show that with the second argument true, only controls
// inside a dialog are taken over. The next test passes false and gets a plain window's child
// managed.
TEST(CCoolControlsManager, DialogControlsAreManagedByKind) {
    CCoolControlsManager manager;
    manager.InstallHook(-1, true);
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* push = new QPushButton("OK");
    auto* flat = new QPushButton("Flat");
    flat->setFlat(true);
    auto* owner = new OwnerDrawnButton("Owner");
    auto* group = new QGroupBox("Group");
    auto* edit = new QLineEdit;
    auto* frameless = new QLineEdit;
    frameless->setFrame(false);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    auto* list = new QListWidget;
    auto* spin = new QSpinBox;
    auto* check = new QCheckBox("Check");
    auto* radio = new QRadioButton("Radio");
    auto* bar = new QScrollBar(Qt::Horizontal);
    auto* slider = new QSlider(Qt::Horizontal);
    auto* flatList = new CFlatListCtrl;   // a subclass: its own look, but its clickable header is managed
    flatList->setHeaderLabels({"Item", "Value"});
    auto* plainTree = new QTreeWidget;    // a header that is not clickable stays as it is
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, "One");
    auto* ownerTabs = new uikit::COwnerTabCtrl;
    ownerTabs->addTab("Owner");
    auto* tools = new QToolBar;
    auto* toolButton = new QToolButton;
    toolButton->setText("Tool");
    tools->addWidget(toolButton);
    // Every control is in the layout before the dialog is shown, so all of them exist when the
    // dialog first appears.
    for (QWidget* w : std::initializer_list<QWidget*>{push, flat, owner, group, edit, frameless, combo, list, spin,
                                                      check, radio, bar, slider, flatList, plainTree, tabs, ownerTabs,
                                                      tools})
        layout->addWidget(w);
    QWidget outside;   // not a dialog: left alone with dialogs only
    auto* outsideEdit = new QLineEdit(&outside);
    outside.show();
    dlg.show();
    // Assertions wait for the exposed dialog, the point by which its controls are expected to be
    // managed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // Expected results also cover inner parts: the editable combo is managed but its line edit is
    // not; the list's scroll bar is; CFlatListCtrl keeps its own look while its clickable header
    // is managed. A plain QTreeWidget is managed but its non-clickable header is not, and the tab
    // bar inside a QTabWidget is managed.
    const struct { QWidget* w; bool managed; } cases[] = {
        {push, true}, {flat, false}, {owner, false}, {group, false}, {edit, true}, {frameless, false},
        {combo, true}, {combo->lineEdit(), false}, {list, true}, {spin, true}, {check, true}, {radio, true},
        {bar, true}, {list->verticalScrollBar(), true}, {outsideEdit, false}, {slider, true},
        {flatList, false}, {flatList->header(), true}, {plainTree, true}, {plainTree->header(), false},
        {tabs, true}, {tabs->tabBar(), true}, {ownerTabs, true}, {tools, true}, {toolButton, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.IsManaged(c.w), c.managed) << c.w->metaObject()->className() << " " << c.w->objectName().toStdString();
        // Being managed and carrying the manager's style must agree in every case, so the map and
        // the real style cannot drift apart.
        EXPECT_EQ(c.w->style() == manager.Style(), c.managed) << c.w->metaObject()->className();
    }
    EXPECT_TRUE(manager.IsDialogManaged(&dlg));

    // A control added after the dialog started is managed from its creation.
    auto* later = new QLineEdit;
    layout->addWidget(later);
    later->show();
    // Processing events lets the new control's events reach the manager before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.IsManaged(later));
    dlg.grab().save(uikit_test::ScreenDir() + "/flat_look_dialog.png");

    // Removing restores the application's style; a destroyed control leaves the map.
    EXPECT_TRUE(manager.RemoveControl(push));
    EXPECT_EQ(push->style(), QApplication::style());
    EXPECT_FALSE(manager.RemoveControl(push));
    // Deleting a managed control lowers the count by exactly one, without any explicit removal
    // call.
    const int before = manager.ControlCount();
    delete later;
    EXPECT_EQ(manager.ControlCount(), before - 1);
    manager.UninstallHook(-1);
    EXPECT_FALSE(manager.IsHookInstalled());
}

TEST(CCoolControlsManager, EveryChildControlWithoutDialogsOnly) {
    CCoolControlsManager manager;
    manager.InstallHook(-1, false);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.IsManaged(edit));
    // Even without the dialogs-only rule, the top-level window itself is not counted as a control.
    EXPECT_FALSE(manager.IsManaged(&window)) << "a window is no control";
}

TEST(CFlatLookStyle, PlainBorderColours) {
    const CFlatLookStyle::Colors c = CFlatLookStyle::ColorsOf(TestPalette());
    // The plain border switches its inner edge by height: 29 pixels gives highlight, 30 gives
    // light. Read-only gives face, and hot gives dkShadow even when read-only. The outer top-left
    // is always shadow, and the bottom-right corner is always highlight.
    const struct { const char* what; int height; bool hot, readOnly; QColor inner, outer; } cases[] = {
        {"29 high", 29, false, false, c.highlight, c.shadow},
        {"30 high", 30, false, false, c.light, c.shadow},
        {"read-only", 22, false, true, c.face, c.shadow},
        {"hot", 22, true, false, c.dkShadow, c.shadow},
        {"hot and read-only", 22, true, true, c.dkShadow, c.shadow},
    };
    for (const auto& k : cases) {
        // The width is 60, so the bottom-right corner sampled below sits at x 59 and y height
        // minus 1.
        const QRect r(0, 0, 60, k.height);
        auto draw = [&](QPainter& p) { CFlatLookStyle::PlainBorder(&p, r, c, k.hot, k.readOnly); };
        EXPECT_EQ(PixelAfter(r.size(), {1, 1}, draw), k.inner) << k.what;
        EXPECT_EQ(PixelAfter(r.size(), {0, 0}, draw), k.outer) << k.what;
        EXPECT_EQ(PixelAfter(r.size(), {59, k.height - 1}, draw), c.highlight) << k.what;
    }
}

TEST(CFlatLookStyle, HeaderItemsAndTabsStandOutOnlyUnderTheCursor) {
    CFlatLookStyle style;
    const QPalette pal = TestPalette();
    const CFlatLookStyle::Colors c = CFlatLookStyle::ColorsOf(pal);
    QHeaderView header(Qt::Horizontal);
    auto drawSection = [&](QStyle::State state, QPoint at) {
        return PixelAfter({60, 20}, at, [&](QPainter& p) {
            QStyleOptionHeader o;
            o.rect = QRect(0, 0, 60, 20);
            o.palette = pal;
            o.state = QStyle::State_Enabled | state;
            style.drawControl(QStyle::CE_HeaderSection, &o, &p, &header);
        });
    };
    // A section at rest has a shadow outer corner and face just inside; under the cursor these
    // become dkShadow and shadow, a raised edge.
    EXPECT_EQ(drawSection({}, {59, 19}), c.shadow) << "flat";
    EXPECT_EQ(drawSection({}, {58, 18}), c.face);
    EXPECT_EQ(drawSection(QStyle::State_MouseOver, {59, 19}), c.dkShadow) << "under the cursor";
    EXPECT_EQ(drawSection(QStyle::State_MouseOver, {58, 18}), c.shadow);

    QTabBar tabs;
    auto drawTab = [&](QStyle::State state, QPoint at) {
        return PixelAfter({60, 24}, at, [&](QPainter& p) {
            QStyleOptionTab o;
            // The tab spans x 4 to 53, so x 53 is its right outer edge, x 52 the pixel inside, and
            // x 5 the inner pixel of its left side.
            o.rect = QRect(4, 0, 50, 24);
            o.palette = pal;
            o.shape = QTabBar::RoundedNorth;
            o.state = QStyle::State_Enabled | state;
            style.drawControl(QStyle::CE_TabBarTabShape, &o, &p, &tabs);
        });
    };
    // A tab that is not selected sits 2 pixels lower; its far edge is the right one.
    EXPECT_EQ(drawTab({}, {53, 12}), c.shadow);
    EXPECT_EQ(drawTab({}, {52, 12}), c.face);
    EXPECT_EQ(drawTab({}, {5, 12}), c.face) << "the near inner edge";
    EXPECT_EQ(drawTab(QStyle::State_MouseOver, {53, 12}), c.dkShadow);
    EXPECT_EQ(drawTab(QStyle::State_MouseOver, {5, 12}), c.light);
    // The unselected tab starts 2 pixels down, so its top edge is sampled at y 2.
    EXPECT_EQ(drawTab({}, {20, 2}), c.highlight) << "the top edge";
    // The selected tab stands 2 pixels wider on each side and reaches the top.
    EXPECT_EQ(drawTab(QStyle::State_Selected, {55, 12}), c.shadow);
    EXPECT_EQ(drawTab(QStyle::State_Selected, {20, 0}), c.highlight);
}

TEST(CFlatLookStyle, ButtonsAndCheckBoxesTurnThreeDimensionalWhenHot) {
    CFlatLookStyle style;
    const QPalette pal = TestPalette();
    const CFlatLookStyle::Colors c = CFlatLookStyle::ColorsOf(pal);
    QPushButton button;
    auto drawButton = [&](QStyle::State state, QPoint at) {
        return PixelAfter({40, 20}, at, [&](QPainter& p) {
            QStyleOptionButton o;
            o.rect = QRect(0, 0, 40, 20);
            o.palette = pal;
            o.state = QStyle::State_Enabled | state;
            style.drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &p, &button);
        });
    };
    // The command panel follows the header rule: shadow corner and face inside at rest, dkShadow
    // and shadow when hot.
    EXPECT_EQ(drawButton({}, {39, 19}), c.shadow) << "flat";
    EXPECT_EQ(drawButton({}, {38, 18}), c.face);
    EXPECT_EQ(drawButton(QStyle::State_MouseOver, {39, 19}), c.dkShadow) << "hot";
    EXPECT_EQ(drawButton(QStyle::State_MouseOver, {38, 18}), c.shadow);
    // Focus alone, without the mouse over the button, already gives the hot corner.
    EXPECT_EQ(drawButton(QStyle::State_HasFocus, {39, 19}), c.dkShadow) << "a focused button counts as hot";

    QCheckBox check;
    auto drawCheck = [&](QStyle::State state) {
        // Pixel (1, 1) lies just inside the 13 by 13 indicator, where the box surface is drawn.
        return PixelAfter({13, 13}, {1, 1}, [&](QPainter& p) {
            QStyleOptionButton o;
            o.rect = QRect(0, 0, 13, 13);
            o.palette = pal;
            o.state = QStyle::State_Enabled | QStyle::State_Off | state;
            style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, &check);
        });
    };
    // The unchecked box interior is the window colour at rest and shadow under the cursor; focus
    // leaves it unchanged.
    EXPECT_EQ(drawCheck({}), c.window);
    EXPECT_EQ(drawCheck(QStyle::State_HasFocus), c.window) << "a check box never counts as focused";
    EXPECT_EQ(drawCheck(QStyle::State_MouseOver), c.shadow);
}
