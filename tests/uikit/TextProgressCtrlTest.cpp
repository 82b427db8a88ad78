/*
 * Tests CTextProgressCtrl: the static DisplayText and BarWidth, which compute the caption and the
 * filled width from position and range, SetPos's repaint rule, and painting in two colour pairs.
 * Shown builds a 200 by 20 bar inside a shown window. It gives the bar four distinct colours so
 * that a grabbed image can be scanned for each one.
 */
#include "uikit/CTextProgressCtrl.h"
#include "support/EventCounter.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both bounds of the rectangle are included in the scan, and the colour must match exactly.
bool HasColor(const QImage& img, const QRect& area, const QColor& c) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

struct Shown {
    QWidget window;
    CTextProgressCtrl* bar;
    Shown() {
        window.resize(240, 40);
        // The window is the parent, so it owns and deletes the bar.
        bar = new CTextProgressCtrl(&window);
        bar->setGeometry(10, 10, 200, 20);
        bar->SetBarColor(QColor(200, 0, 0));
        bar->SetBackColor(QColor(0, 0, 200));
        bar->SetBarTextColor(QColor(255, 255, 255));
        bar->SetBackTextColor(QColor(0, 0, 0));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(TextProgressCtrl, TextAndBarWidthRules) {
    struct Case { QString own; int pos, lower, upper; QString text; int width200; };
    // The width is 200 * (pos - lower) / (upper - lower) in integer arithmetic, truncated toward
    // zero. 999 of 1000 gives 199 and "99%", 29 gives exactly 58, -5 gives -10, and 15 in 10..20
    // gives 5/10, which is 100 px. An empty or inverted range gives no text and 0, even when the
    // bar has its own text.
    const Case cases[] = {
        {"", 999, 0, 1000, "99%", 199},    // truncated, never rounded up
        {"", 50, 0, 100, "50%", 100},
        {"", 29, 0, 100, "29%", 58},       // exact, where a floating fraction gives 28.999...
        {"", 57, 0, 100, "57%", 114},
        {"", -5, 0, 100, "-5%", -10},      // off the range: not clamped, cut toward zero
        {"", 0, 0, 100, "0%", 0},
        {"Loading", 30, 0, 100, "Loading", 60}, // own text wins
        {"", 15, 10, 20, "50%", 100},       // relative to the lower bound
        {"", 5, 5, 5, "", 0},               // empty range: nothing, no division
        {"Loading", 5, 9, 1, "", 0},        // inverted range: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("pos %1 in %2..%3").arg(c.pos).arg(c.lower).arg(c.upper).toStdString());
        EXPECT_EQ(CTextProgressCtrl::DisplayText(c.own, c.pos, c.lower, c.upper), c.text);
        EXPECT_EQ(CTextProgressCtrl::BarWidth(200, c.pos, c.lower, c.upper), c.width200);
    }
}

TEST(TextProgressCtrl, SetPosReturnsPreviousAndRepaintsOnlyWhenTheBarWidthChanges) {
    Shown s;
    tavlex_test::EventCounter counter{QEvent::Paint};
    counter.Watch(s.bar);
    s.bar->SetRange(0, 1000);

    // SetPos returns the previous position, 0 at first. 500 of 1000 fills 100 px. The count is
    // already 1 right after the call, so the repaint is immediate rather than posted.
    EXPECT_EQ(s.bar->SetPos(500), 0);
    EXPECT_EQ(counter.Count(QEvent::Paint), 1) << "a changed bar repaints at once";
    EXPECT_EQ(s.bar->SetPos(500), 500);
    // 200 * 502 / 1000 = 100.4, which truncates to 100. The width is unchanged, so there is no
    // repaint, yet the new position is kept.
    EXPECT_EQ(s.bar->SetPos(502), 500) << "stored even when the pixel width is unchanged";
    EXPECT_EQ(counter.Count(QEvent::Paint), 1) << "same pixel width (100) does not repaint";
    EXPECT_EQ(s.bar->GetPos(), 502);
    // StepIt returns the previous 502 and moves to 602. OffsetPos(-2) returns 602 and leaves 600,
    // which is 120 px, so the paint count rises to 2.
    s.bar->SetStep(100);
    EXPECT_EQ(s.bar->StepIt(), 502);
    EXPECT_EQ(s.bar->OffsetPos(-2), 602);
    EXPECT_EQ(s.bar->GetPos(), 600);
    EXPECT_EQ(counter.Count(QEvent::Paint), 2);

    // At a width of 300, position 600 fills 180 px instead of 120, so setting the same position
    // again must repaint.
    s.bar->resize(300, 20);
    QCoreApplication::processEvents();
    const int afterResize = counter.Count(QEvent::Paint);
    s.bar->SetPos(600);
    EXPECT_EQ(counter.Count(QEvent::Paint), afterResize + 1) << "a resize makes the next SetPos repaint";
}

TEST(TextProgressCtrl, PaintsBarRestAndTextInTwoColours) {
    Shown s;
    // With the range left as constructed, position 50 fills the left 100 px. The pixel checks at x
    // 5 and x 195 rely on this.
    s.bar->SetPos(50);
    s.bar->SetWindowText("MMMMMMMMMMMM");
    QImage img = s.bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(5, 10), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(195, 10), QColor(0, 0, 200));
    // The centred text straddles the bar's edge: white over the bar, black over the rest.
    EXPECT_TRUE(HasColor(img, QRect(0, 0, 100, 20), QColor(255, 255, 255)));
    EXPECT_FALSE(HasColor(img, QRect(100, 0, 100, 20), QColor(255, 255, 255)));
    EXPECT_TRUE(HasColor(img, QRect(100, 0, 100, 20), QColor(0, 0, 0)));
    EXPECT_FALSE(HasColor(img, QRect(0, 0, 100, 20), QColor(0, 0, 0)));

    // With the text hidden, neither text colour may appear anywhere in the image.
    s.bar->SetShowText(false);
    img = s.bar->grab().toImage();
    EXPECT_FALSE(HasColor(img, img.rect(), QColor(255, 255, 255)));
    EXPECT_FALSE(HasColor(img, img.rect(), QColor(0, 0, 0)));

    QString copied;
    // A buffer size of 5 copies only 4 characters, leaving one place for a terminator, and the
    // return value is the number copied.
    EXPECT_EQ(s.bar->GetWindowText(copied, 5), 4) << "room for the terminator";
    EXPECT_EQ(copied, "MMMM");
}

TEST(TextProgressCtrl, EmptyOrInvertedRangePaintsNothing) {
    Shown s;
    // Both an empty range (7..7) and an inverted range (10..0) must paint none of the four
    // colours: no bar, no background and no text.
    for (auto [lower, upper] : {std::pair{7, 7}, std::pair{10, 0}}) {
        s.bar->SetRange(lower, upper);
        s.bar->SetPos(5); // never divides by the empty range
        const QImage img = s.bar->grab().toImage();
        for (const QColor& c : {QColor(200, 0, 0), QColor(0, 0, 200), QColor(255, 255, 255), QColor(0, 0, 0)})
            EXPECT_FALSE(HasColor(img, img.rect(), c)) << lower << ".." << upper << " " << c.name().toStdString();
    }
}
