/*
 * Tests CScrollGraphCtrl by reading the pixels of its Picture image, with the graph placed as a 40
 * x 20 child of a plain window. BarHeight counts bar-coloured pixels up from the bottom of a
 * column, and OnlyBackground checks that a column holds only the background and hatch colours. The
 * tests check clamping of values to the range, that each new value scrolls the image four pixels
 * left and adds a two-pixel-wide bar at the right, the empty range, and that SetPos from another
 * thread stores the value at once but draws only when the UI thread processes events.
 */
#include "uikit/CScrollGraphCtrl.h"
#include "uikit/ControlIds.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Height of the bar (solid bright green from the bottom) in a column.
int BarHeight(const QImage& img, int x) {
    int h = 0;
    // Stops at the first non-bar pixel, so only the unbroken bottom run is counted.
    for (int y = img.height() - 1; y >= 0 && img.pixelColor(x, y) == CScrollGraphCtrl::BarColor(); --y) ++h;
    return h;
}

bool OnlyBackground(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y) {
        const QColor c = img.pixelColor(x, y);
        if (c != CScrollGraphCtrl::BackColor() && c != CScrollGraphCtrl::HatchColor()) return false;
    }
    return true;
}

struct Graph {
    QWidget window;
    CScrollGraphCtrl* graph = new CScrollGraphCtrl;
    Graph() {
        window.resize(100, 60);
        // Control id 1207 lets FindCtrl find the graph. The frame is removed so the image has no
        // border pixels.
        EXPECT_TRUE(graph->Create(0, QRect(5, 5, 40, 20), &window, 1207));
        graph->setFrameStyle(QFrame::NoFrame);
    }
};

} // namespace

TEST(ScrollGraphCtrl, ClampsValuesAndScrollsFourPixelsPerValue) {
    Graph g;
    EXPECT_EQ(uikit::FindCtrl(&g.window, 1207), g.graph);
    EXPECT_FALSE(g.graph->HasPicture());
    // With no range set there is no picture yet. SetPos returns the previous value, 0, and stores
    // 7.
    EXPECT_EQ(g.graph->SetPos(7), 0) << "no picture yet: stored and returned, nothing drawn";
    g.graph->SetRange(0, 10);
    ASSERT_TRUE(g.graph->HasPicture());
    QImage img = g.graph->Picture();
    ASSERT_EQ(img.size(), QSize(40, 20));
    for (int x = 0; x < 40; ++x) ASSERT_TRUE(OnlyBackground(img, x));
    int hatchRows = 0;
    for (int y = 0; y < img.height(); ++y) hatchRows += img.pixelColor(0, y) == CScrollGraphCtrl::HatchColor();
    EXPECT_EQ(hatchRows, 3) << "hatched in horizontal lines 8 pixels apart";
    EXPECT_EQ(img.pixelColor(0, 0), CScrollGraphCtrl::BackColor());

    // 15 is clamped to 10 and the previous 7 is returned. With range 0..10 the maximum fills all
    // 20 rows in columns 36 and 37, while 38 and 39 stay empty.
    EXPECT_EQ(g.graph->SetPos(15), 7);
    EXPECT_EQ(g.graph->GetPos(), 10) << "clamped to the maximum";
    img = g.graph->Picture();
    EXPECT_EQ(BarHeight(img, 36), 20) << "the maximum fills the whole height";
    EXPECT_EQ(BarHeight(img, 37), 20);
    EXPECT_TRUE(OnlyBackground(img, 38));
    EXPECT_TRUE(OnlyBackground(img, 39));

    EXPECT_EQ(g.graph->SetPos(-3), 10);
    EXPECT_EQ(g.graph->GetPos(), 0) << "clamped to the minimum";
    // After the values 10, 0 and 5, the 10 bar has moved 8 pixels to columns 28 and 29, the 0
    // leaves 32 and 33 empty, and 5 gives a bar 5 * 20 / 10 = 10 pixels high at 36.
    g.graph->SetPos(5);
    img = g.graph->Picture();
    EXPECT_EQ(BarHeight(img, 28), 20) << "the first bar moved 8 pixels left";
    EXPECT_EQ(BarHeight(img, 29), 20);
    EXPECT_TRUE(OnlyBackground(img, 32)) << "the minimum draws no bar";
    EXPECT_EQ(BarHeight(img, 36), 10);
    EXPECT_TRUE(OnlyBackground(img, 38));
    EXPECT_TRUE(OnlyBackground(img, 35));
}

// With min equal to max, 8 is clamped to 3, the starting 0 is returned and no bar is drawn.
TEST(ScrollGraphCtrl, EmptyRangeDrawsNoBar) {
    Graph g;
    g.graph->SetRange(3, 3);
    EXPECT_EQ(g.graph->SetPos(8), 0);
    EXPECT_EQ(g.graph->GetPos(), 3);
    EXPECT_TRUE(OnlyBackground(g.graph->Picture(), 36));
}

TEST(ScrollGraphCtrl, SetPosFromAnotherThreadDrawsOnTheUiThread) {
    Graph g;
    g.graph->SetRange(0, 10);
    const QImage before = g.graph->Picture();
    QThread* worker = QThread::create([&] {
        for (int v = 1; v <= 10; ++v) g.graph->SetPos(v);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(g.graph->GetPos(), 10) << "the value is stored at once";
    EXPECT_EQ(g.graph->Picture(), before) << "drawing waits for the UI thread";
    QCoreApplication::processEvents();
    const QImage img = g.graph->Picture();
    // Value v ends 4 * (10 - v) pixels left of column 36 with height 2 * v. For example, v = 7
    // stands at column 24 and is 14 pixels high.
    for (int v = 1; v <= 10; ++v) EXPECT_EQ(BarHeight(img, 36 - 4 * (10 - v)), 2 * v) << v;
}
