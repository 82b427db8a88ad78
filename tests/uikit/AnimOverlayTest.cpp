#include "uikit/CAnimOverlay.h"
#include "uikit/CWndAnimEffect.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace uikit;

// Only where an overlay can be placed (an X11 display); offscreen it skips.
TEST(AnimOverlay, FiguresAppearInvertedAndADoubleDrawErasesThem) {
    if (!CWndAnimEffect::CanAnimateScreen()) GTEST_SKIP() << "no screen overlay on this platform";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area(40, 40, 200, 120);
    const QImage before = screen->grabWindow(0, 40, 40, 200, 120).toImage();
    // The effects draw right after making the overlay, handling no events
    // in between: it must be on screen by then, and each flush must show.
    CAnimOverlay overlay(area);
    const QVector<QPoint> line{{60, 100}, {200, 100}};
    overlay.Polyline(line, 1);
    overlay.Flush();
    const QImage drawn = screen->grabWindow(0, 40, 40, 200, 120).toImage();
    const QRgb under = before.pixel(80, 60), on = drawn.pixel(80, 60);
    EXPECT_EQ(qRed(on), 255 - qRed(under));
    EXPECT_EQ(qGreen(on), 255 - qGreen(under));
    overlay.Polyline(line, 1);
    overlay.Flush();
    EXPECT_EQ(screen->grabWindow(0, 40, 40, 200, 120).toImage().pixel(80, 60), under);
}
