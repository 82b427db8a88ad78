/*
 * Checks on the real display that drawing a polyline through CScreenInverter inverts the red and
 * blue of the screen pixels under it and that drawing the same polyline again restores the screen,
 * for a line one pixel wide and one three wide.
 */
#include "uikit/CScreenInverter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

using namespace uikit;

// On the real display of these tests, which no compositing manager draws.
TEST(ScreenInverter, AFigureInvertsTheScreenAndASecondDrawRestoresIt) {
    if (!CScreenInverter::Available()) GTEST_SKIP() << "the screen cannot be drawn on directly here";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Grabs the 200 by 120 area at screen point (40, 40), so image point (80, 60) is screen point
    // (120, 100), on the horizontal run of the polyline, and (80, 20) is screen point (120, 60),
    // off it.
    auto grab = [screen] { return screen->grabWindow(0, 40, 40, 200, 120).toImage(); };
    const QImage before = grab();
    CScreenInverter inverter;
    ASSERT_TRUE(inverter.IsReady());
    // A thin line and a wide one, each drawn and then drawn again.
    for (int width : {1, 3}) {
        const QVector<QPoint> line{{60, 100}, {200, 100}, {200, 140}};
        inverter.Polyline(line, width);
        inverter.Flush();
        const QImage drawn = grab();
        // (160, 85) in the grab is screen point (200, 125), on the vertical run from (200, 100) to
        // (200, 140).
        for (const QPoint at : {QPoint(80, 60), QPoint(160, 85)}) {
            const QRgb under = before.pixel(at), on = drawn.pixel(at);
            EXPECT_EQ(qRed(on), 255 - qRed(under)) << "width " << width;
            EXPECT_EQ(qBlue(on), 255 - qBlue(under)) << "width " << width;
        }
        EXPECT_EQ(drawn.pixel(80, 20), before.pixel(80, 20)) << "off the line nothing changes";
        inverter.Polyline(line, width);
        inverter.Flush();
        EXPECT_EQ(grab(), before) << "width " << width;
    }
}
