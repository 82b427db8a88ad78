// The folder tree and the bookmark list draw their items from kept text lines
// and their scroll bars from kept drawings; both must give exactly the pixels
// of the plain Qt delegate and scroll bar.
#include "uikit/CCachedScrollBar.h"
#include "uikit/CCachedTextDelegate.h"
#include "uikit/CCoolControlsManager.h"
#include "uikit/CFlatLookStyle.h"
#include "uikit/ScreenDir.h"
#include "util/TextUtil.h"
#include "views/CKVListView.h"
#include "views/CTabClassView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>

#include <memory>

#include <malloc.h>

namespace {

// The tree's drawing before kept lines: the plain delegate, texts cut.
class PlainCutTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only string values are cut with ShownText before the base class formats them. Any other type
    // goes to the plain delegate unchanged and keeps its locale formatting.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (value.userType() == QMetaType::QString)
            return QStyledItemDelegate::displayText(QVariant(ShownText(value.toString())), locale);
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// The list's grid lines over the plain delegate.
class PlainGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base item is drawn first, then a right and a bottom line in light grey along the cell's
    // own rect. save/restore keeps the pen change from reaching later painting by the view.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        p->save();
        p->setPen(QColor(208, 208, 208));
        p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->restore();
    }
};

// Processing events three times lets pending layout, scroll and repaint events settle before the
// grab. grab() renders the widget itself, so other windows on screen do not enter the image.
// Converting to ARGB32 puts both shots into one format, so pixel() compares like with like.
QImage Shot(QWidget& w) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixel for pixel; on a difference both images are kept for a look.
void ExpectSamePixels(const QImage& now, const QImage& plain, const QString& name) {
    // With differing sizes the pixel loop would read outside one image, so this assertion ends the
    // helper before the loop.
    ASSERT_EQ(now.size(), plain.size()) << name.toStdString();
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != plain.pixel(x, y)) {
                // The post-increment tests the old count, so first holds only the first differing
                // pixel, in row-by-row order.
                if (!differing++) first = QPoint(x, y);
            }
    // The kept image is written on every call and the plain one only on a difference, so the
    // screen directory always shows what the kept drawing produced.
    const QString dir = uikit_test::ScreenDir();
    now.save(dir + QStringLiteral("/paint_%1_kept.png").arg(name));
    if (differing) plain.save(dir + QStringLiteral("/paint_%1_plain.png").arg(name));
    EXPECT_EQ(differing, 0) << name.toStdString() << ": first at " << first.x() << "," << first.y();
}

// Swaps the view's delegate and bars for plain ones (values carried over).
void UsePlainDrawing(QAbstractItemView* view, QAbstractItemDelegate* delegate) {
    // Setting new bars makes the scroll area drop the kept-drawing ones, so the second shot shows
    // only plain bars. The delegate's parent, set by the caller, owns it.
    view->setItemDelegate(delegate);
    view->setVerticalScrollBar(new QScrollBar(Qt::Vertical));
    view->setHorizontalScrollBar(new QScrollBar(Qt::Horizontal));
}

// One style a case is drawn with. make returns a new style that the caller owns.
struct StyleCase {
    const char* name;
    std::function<QStyle*()> make;   // null: the application's
};

// There are three cases: the application's own style (no make), Qt's Windows style from
// QStyleFactory, and the flat look.
std::vector<StyleCase> Styles() {
    return {{"app", nullptr},
            {"windows", [] { return QStyleFactory::create(QStringLiteral("Windows")); }},
            {"flat", [] { return new uikit::CFlatLookStyle; }}};
}

// The states a row and a window can be drawn in.
enum class Look { Active, Inactive, Disabled, Focused };
// Lets the tests loop over every Look in declaration order.
const Look kLooks[] = {Look::Active, Look::Inactive, Look::Disabled, Look::Focused};
// The name goes into the image file names and the traces, so each combination gets its own file.
const char* LookName(Look l) {
    return l == Look::Active ? "active" : l == Look::Inactive ? "inactive" : l == Look::Disabled ? "disabled" : "focused";
}

// Returns the window that took the activation away, if any.
std::unique_ptr<QWidget> ApplyLook(QWidget& window, QAbstractItemView* view, Look look) {
    // Disabling the top-level window disables the view inside it too. Focus is set or cleared
    // after activation, so only the Focused case draws with the view holding focus.
    window.setEnabled(look != Look::Disabled);
    window.activateWindow();
    if (look == Look::Focused) view->setFocus();
    else view->clearFocus();
    // Only the Inactive case opens a second window. That window stays shown while the caller holds
    // the returned pointer, which is why the tests keep it in other until both shots are taken.
    if (look != Look::Inactive) return nullptr;
    auto other = std::make_unique<QWidget>();
    other->resize(50, 50);
    other->show();
    // The wait's result is not checked here. The tree test checks isActiveWindow afterwards
    // instead.
    other->activateWindow();
    (void)QTest::qWaitForWindowActive(other.get());
    return other;
}

} // namespace

// Each combination of 3 styles, 4 looks and 3 bar positions (36 cases) draws the tree first with
// its kept lines and kept-drawing bar. It then draws it with plain ones and compares the two
// shots.
TEST(ItemPaint, FolderTreeDrawsThePixelsOfThePlainDelegateAndBars) {
    // Adding 3000 x's puts the name far past what the 180-pixel tree can show. It is cut by the
    // kept lines on one side and by ShownText in the plain delegate on the other.
    const QString longName = QStringLiteral("A folder name far too long to be shown whole in the narrow tree ") +
                             QString(3000, QLatin1Char('x'));
    for (const StyleCase& sc : Styles()) {
        for (Look look : kLooks) {
            for (int pos : {0, 1, 2}) {   // the vertical bar at the top, in the middle, at the bottom
                const QString name = QStringLiteral("tree_%1_%2_%3").arg(sc.name, LookName(look)).arg(pos);
                SCOPED_TRACE(name.toStdString());
                // Declared before the tree, the style outlives it, since locals are destroyed in
                // reverse order.
                std::unique_ptr<QStyle> style(sc.make ? sc.make() : nullptr);
                auto tree = std::make_unique<CTabClassView>();
                if (style) tree->setStyle(style.get());
                HTREEITEM root = tree->GetRootItem();
                HTREEITEM selected = nullptr;
                for (int i = 0; i < 40; ++i) {
                    // Item 3 holds the long name, 5 becomes the selection, 7 carries explicit
                    // brushes and 9 is disabled. One shot therefore covers each of these row
                    // states.
                    HTREEITEM item = tree->InsertFolderItem(i == 3 ? longName : QStringLiteral("Folder %1").arg(i), i + 1, root);
                    if (i == 5) selected = item;
                    if (i == 7) {   // a drop target's colours
                        item->setData(0, Qt::BackgroundRole, QBrush(QColor(10, 36, 106)));
                        item->setData(0, Qt::ForegroundRole, QBrush(Qt::white));
                    }
                    if (i == 9) item->setDisabled(true);
                }
                root->setExpanded(true);
                tree->resize(180, 300);
                tree->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
                tree->SelectItem(selected);
                const auto other = ApplyLook(*tree, tree.get(), look);
                if (look == Look::Inactive) EXPECT_FALSE(tree->isActiveWindow());
                QScrollBar* bar = tree->verticalScrollBar();
                // Without the kept-drawing bar the comparison would set plain against plain and
                // prove nothing.
                ASSERT_NE(qobject_cast<uikit::CCachedScrollBar*>(bar), nullptr);
                // pos 0, 1 and 2 give minimum, midpoint and maximum. For example, a range of 0..30
                // gives 0, 30*1/2 = 15 and 30.
                bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * pos / 2);
                const QImage kept = Shot(*tree);
                // The delegate is parented to the tree, which deletes it with the tree.
                UsePlainDrawing(tree.get(), new PlainCutTextDelegate(tree.get()));
                ExpectSamePixels(kept, Shot(*tree), name);
            }
        }
    }
}

// There are 3 styles × 4 looks × grid on or off × 3 scroll positions, 72 cases. Each compares the
// list's kept drawing with a plain delegate and plain bars.
TEST(ItemPaint, BookmarkListDrawsThePixelsOfThePlainDelegateAndBars) {
    // 1 << 20 adds 1048576 'm's, so this text must be cut before drawing.
    const QString huge = QStringLiteral("A value of megabytes ") + QString(1 << 20, QLatin1Char('m'));
    for (const StyleCase& sc : Styles()) {
        for (Look look : kLooks) {
            for (bool grid : {false, true}) {
                // Both bars at their start; the top rows scrolled to the last columns; both at their end.
                for (int pos : {0, 1, 2}) {
                    const QString name = QStringLiteral("list_%1_%2_%3_%4")
                                             .arg(sc.name, LookName(look), grid ? QStringLiteral("grid") : QStringLiteral("plain"))
                                             .arg(pos);
                    SCOPED_TRACE(name.toStdString());
                    std::unique_ptr<QStyle> style(sc.make ? sc.make() : nullptr);
                    CKVListView list;
                    ASSERT_TRUE(list.Create());
                    QTreeView* report = list.ReportView();
                    if (style) report->setStyle(style.get());
                    // The four columns use left, left, right and centre alignment, so each
                    // alignment is drawn.
                    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 160, 1);
                    list.InsertColumn(1, QStringLiteral("URL"), LVCFMT_LEFT, 220, 2);
                    list.InsertColumn(2, QStringLiteral("Level"), LVCFMT_RIGHT, 70, 3);
                    list.InsertColumn(3, QStringLiteral("Note"), LVCFMT_CENTER, 120, 4);
                    for (int i = 0; i < 60; ++i) {
                        // Row 2's name and row 4's note are huge. Rows 1, 8, 15, … (i % 7 == 1)
                        // get a long URL that overflows its 220-pixel column.
                        list.InsertItem(i, i == 2 ? huge : QStringLiteral("Bookmark %1").arg(i), 0, i);
                        list.SetItemText(i, 1, i % 7 == 1 ? QStringLiteral("http://a-rather-long-host-name.example/and/a/long/path/%1").arg(i)
                                                         : QStringLiteral("http://x%1.example/").arg(i));
                        list.SetItemText(i, 2, QString::number(i * 37));
                        list.SetItemText(i, 3, i == 4 ? huge : QStringLiteral("n%1").arg(i));
                    }
                    if (grid) list.SetExtendedStyle(CKVListView::LVS_EX_GRIDLINES);
                    list.resize(420, 260);
                    list.show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
                    // The selection includes both huge rows. Setting the current index with
                    // NoUpdate moves the current row to 5 without changing the selection.
                    for (int row : {1, 2, 4, 5})
                        report->selectionModel()->select(list.Model()->index(row, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    report->selectionModel()->setCurrentIndex(list.Model()->index(5, 0), QItemSelectionModel::NoUpdate);
                    const auto other = ApplyLook(list, report, look);
                    QScrollBar* vertical = report->verticalScrollBar();
                    QScrollBar* horizontal = report->horizontalScrollBar();
                    ASSERT_NE(qobject_cast<uikit::CCachedScrollBar*>(vertical), nullptr);
                    ASSERT_NE(qobject_cast<uikit::CCachedScrollBar*>(horizontal), nullptr);
                    // pos 0 puts both bars at their start, 1 leaves the vertical one at the top
                    // with the horizontal one at its end, and 2 puts both at their end.
                    vertical->setValue(pos == 2 ? vertical->maximum() : vertical->minimum());
                    horizontal->setValue(pos ? horizontal->maximum() : horizontal->minimum());
                    const QImage kept = Shot(list);
                    UsePlainDrawing(report, new PlainGridDelegate(report));
                    // With grid lines the PlainGridDelegate stays. Without them it is replaced by
                    // the bare Qt delegate, matching a list drawn without the grid.
                    if (!grid) report->setItemDelegate(new QStyledItemDelegate(report));
                    ExpectSamePixels(kept, Shot(list), name);
                }
            }
        }
    }
}

// A kept-drawing bar and a plain bar sit side by side in one window with the same settings. Every
// step compares their pixels and checks whether the last paint reused the kept drawing.
TEST(ItemPaint, ScrollBarShowsItsKeptDrawingOnlyWhileItsLookIsTheSame) {
    QWidget window;
    window.resize(200, 300);
    auto* kept = new uikit::CCachedScrollBar(Qt::Vertical, &window);
    auto* plain = new QScrollBar(Qt::Vertical, &window);
    // The cast gives the initializer list a single element type.
    for (QScrollBar* b : {static_cast<QScrollBar*>(kept), plain}) {
        b->setRange(0, 500);
        b->setPageStep(50);
        b->resize(16, 280);
    }
    kept->move(10, 10);
    plain->move(60, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Each comparison takes fresh shots of both bars.
    auto compare = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectSamePixels(Shot(*kept), Shot(*plain), QStringLiteral("bar_%1").arg(QString::fromLatin1(step)));
    };
    compare("first");
    // repaint() paints at once, so LastPaintReused then describes this paint rather than a queued
    // one.
    kept->repaint();
    // On a scaled screen the bar always draws itself.
    if (kept->devicePixelRatioF() != 1.0) {
        EXPECT_FALSE(kept->LastPaintReused());
        return;
    }
    EXPECT_TRUE(kept->LastPaintReused()) << "an unchanged bar shows its kept drawing";

    // Every change of look is drawn anew.
    const struct {
        const char* step;
        std::function<void(QScrollBar*)> change;
    } changes[] = {
        {"value", [](QScrollBar* b) { b->setValue(230); }},
        {"range", [](QScrollBar* b) { b->setRange(0, 80); }},
        {"page", [](QScrollBar* b) { b->setPageStep(5); }},
        {"size", [](QScrollBar* b) { b->resize(16, 200); }},
        {"disabled", [](QScrollBar* b) { b->setEnabled(false); }},
        {"enabled", [](QScrollBar* b) { b->setEnabled(true); }},
        {"palette", [](QScrollBar* b) { QPalette p = b->palette(); p.setColor(QPalette::Button, Qt::red); b->setPalette(p); }},
        {"flat", [](QScrollBar* b) { static uikit::CFlatLookStyle flat; b->setStyle(&flat); }},
    };
    // Each change goes to both bars so they stay alike for the comparison. The flat style is
    // static so it outlives both bars.
    for (const auto& c : changes) {
        c.change(kept);
        c.change(plain);
        kept->repaint();
        EXPECT_FALSE(kept->LastPaintReused()) << c.step;
        compare(c.step);
    }

    // Pressed on its lower arrow and let go, then left: drawn as a plain bar left so.
    const QPoint arrow(8, kept->height() - 5);
    // A press and release on the lower arrow steps the value once. Moving to the window's middle
    // then takes the hover off the bar.
    for (QScrollBar* b : {static_cast<QScrollBar*>(kept), plain}) {
        QTest::mouseMove(b, arrow);
        QTest::mousePress(b, Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(b, Qt::LeftButton, {}, arrow);
        QTest::mouseMove(&window, QPoint(150, 150));
    }
    // Both bars must have stepped alike, or the following comparison would fail on the value
    // alone.
    EXPECT_EQ(kept->value(), plain->value());
    compare("after_press");
    // KindOf classifies the widget for the flat look's control handling.
    EXPECT_EQ(uikit::CCoolControlsManager::KindOf(kept), uikit::CCoolControlsManager::KindScrollBar)
        << "the flat look takes the kept-drawing bar as a scroll bar";

    // A style it does not know may animate the bar between paints: drawn every time.
    QProxyStyle other(QStyleFactory::create(QStringLiteral("Fusion")));
    // setStyle does not take ownership. other lives to the end of the test, and the two repaints
    // in a row check that even an unchanged bar is drawn anew under this style.
    kept->setStyle(&other);
    kept->repaint();
    kept->repaint();
    EXPECT_FALSE(kept->LastPaintReused());
    // Resetting to the application's style before other is destroyed keeps the bar, which lives in
    // the longer-lived window, off a destroyed style.
    kept->setStyle(nullptr);
}

// The lines the list keeps are bounded by the memory they take: scrolling
// page by page through many rows of distinct texts keeps a few megabytes of
// them, not thousands of lines, however long the window runs.
TEST(ItemPaint, KeptLinesOfTheListStayWithinAFewMegabytes) {
    // This test holds no images. It only measures heap growth while pages of distinct text are
    // drawn.
    CKVListView list;
    ASSERT_TRUE(list.Create());
    QTreeView* report = list.ReportView();
    list.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 200, 1);
    list.InsertColumn(1, QStringLiteral("URL"), LVCFMT_LEFT, 400, 2);
    constexpr int kRows = 8000;
    for (int i = 0; i < kRows; ++i) {
        list.InsertItem(i, QStringLiteral("Bookmark %1 of a folder of many").arg(i), 0, i);
        list.SetItemText(i, 1, QStringLiteral("http://www.example%1.com/a/path/of/some/length/%2.html").arg(i % 997).arg(i));
    }
    list.resize(640, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Rendering once before the baseline puts the first page's lines and one-time allocations into
    // before.
    QImage page(list.size(), QImage::Format_ARGB32);
    list.render(&page);
    // mallinfo2 comes from glibc. uordblks is the number of bytes in allocated chunks.
    auto heap = [] { return qint64(mallinfo2().uordblks); };
    const qint64 before = heap();
    qint64 most = 0;
    // Stepping 20 rows at a time gives 400 scroll positions, each scrolled to the top and
    // rendered.
    for (int row = 0; row < kRows; row += 20) {
        report->scrollTo(list.Model()->index(row, 0), QAbstractItemView::PositionAtTop);
        list.render(&page);
        // Only the peak growth above the baseline is kept.
        most = std::max(most, heap() - before);
    }
    std::printf("[ kept     ] lines kept of %d rows: at most %.1f MB\n", kRows, most / 1048576.0);
    // 4 << 20 is 4 MiB.
    EXPECT_LT(most, 4 << 20);
}
