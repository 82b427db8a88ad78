/*
 * Tests the window animation code. CAnimMatrix does fixed-point arithmetic where 65536 stands for
 * 1.0, as Quot(1, 2) = 32768 and the rotation by 90 * 65536 show. CWndAnimEffect sends its figures
 * to a RecordingRenderer. The renderer logs its calls, the phases with their steps (0 prepare, 1
 * draw, 2 erase, 3 finish), the figures drawn in each phase and step, the sleeps, and the figures
 * still on screen. CAnimRandom supplies the series used to pick an effect when the type is -1.
 */
#include "RecordingRenderer.h"
#include "uikit/CAnimMatrix.h"
#include "uikit/CAnimRandom.h"
#include "uikit/CWndAnimEffect.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>

using namespace uikit;
using M = CAnimMatrix;
using uikit_test::RecordingRenderer;

TEST(WndAnimEffect, FixedPointArithmetic) {
    struct Case {
        int a, b, c, expect;
    };
    // MulDiv gives a*b/c rounded half away from zero: 1/2 gives 1, -1/2 gives -1, 6/4 gives 2 and
    // 5/4 gives 1. A zero divisor gives -1. The product 10^10 does not overflow, so 10^10/65536 =
    // 152587.9 gives 152588.
    const Case muldiv[] = {
        {1, 1, 2, 1},    {-1, 1, 2, -1},     {3, 2, 4, 2},   {5, 1, 4, 1},
        {7, 65536, 0, -1}, {100000, 100000, 65536, 152588}, {-3, 2, -4, 2},
    };
    for (const Case& c : muldiv) EXPECT_EQ(M::MulDiv(c.a, c.b, c.c), c.expect) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(M::Quot(0, 5), 0);
    // Quot returns 0 for a zero divisor. Otherwise it truncates a/b to fixed point: -1/3 gives
    // -21845, and 80/60 gives 87381.
    EXPECT_EQ(M::Quot(5, 0), 0);
    EXPECT_EQ(M::Quot(1, 2), 32768);
    EXPECT_EQ(M::Quot(-1, 3), -21845);
    EXPECT_EQ(M::Quot(4 * 20, 3 * 20), 87381);
    EXPECT_EQ(M::Mul(32768, 200), 100);
}

// Points multiply as row vectors (p * m), so in A * B the matrix A acts first. Translating (1,0)
// by 5 and then scaling by 2 gives (12,0). Scaling first gives (7,0). Blend weighs the first
// matrix by its factor: a weight of 16384, a quarter, leaves three quarters of the 100,40
// translation, which is (75,30).
TEST(WndAnimEffect, TransformsApplyLeftFactorFirst) {
    struct Case {
        const char* name;
        M m;
        QPoint in, out;
    };
    const QPoint c(100, 100);
    const Case cases[] = {
        {"identity", M::Identity(), {7, -3}, {7, -3}},
        {"translation", M::Translation(5, -2), {1, 1}, {6, -1}},
        {"rotation 90", M::Rotation(90 * 65536), {10, 0}, {0, 10}},
        {"rotation 90 about c", M::Rotation(90 * 65536, c), {110, 100}, {100, 110}},
        {"rotation 180 about c", M::Rotation(180 * 65536, c), {110, 90}, {90, 110}},
        {"scale about point", M::Scale(32768, 131072, {10, 10}), {20, 20}, {15, 30}},
        {"translate then scale", M::Translation(5, 0) * M::Scale(131072, 131072), {1, 0}, {12, 0}},
        {"scale then translate", M::Scale(131072, 131072) * M::Translation(5, 0), {1, 0}, {7, 0}},
        {"blend identity and translation", M::Blend(M::Identity(), M::Translation(100, 40), 16384), {0, 0}, {75, 30}},
    };
    for (const Case& t : cases) EXPECT_EQ(t.in * t.m, t.out) << t.name;
    // These entries map (x,y) to (-y,x), so +x turns toward +y: (10,0) becomes (0,10).
    const M r = M::Rotation(90 * 65536);
    EXPECT_EQ(r.m[0][0], 0);
    EXPECT_EQ(r.m[0][1], 65536);
    EXPECT_EQ(r.m[1][0], -65536);
    // 49152 is three quarters, and it weighs the first point, so the result lies a quarter of the
    // way toward the second point.
    EXPECT_EQ(M::BlendPoints({0, 0}, {100, 200}, 49152), QPoint(25, 50));
}

TEST(WndAnimEffect, SettersKeepParametersAndLimits) {
    CWndAnimEffect fx(nullptr);
    // The defaults are type -1, which picks an effect per run, 20 steps and a trail of 1.
    EXPECT_EQ(fx.Type(), -1);
    EXPECT_EQ(fx.Steps(), 20);
    EXPECT_EQ(fx.Trail(), 1);
    const int params[5] = {360, 180, 4, 180, 360};
    for (int t = 0; t < 5; ++t) {
        fx.SetType(t);
        EXPECT_EQ(fx.Param(), params[t]);
    }
    fx.SetType(-1);
    EXPECT_EQ(fx.Param(), 360);
    struct Limits {
        int steps, trail, expSteps, expTrail;
    };
    // Steps are clamped to 1..255 and the trail to 0..32. Values already inside those ranges stay
    // as they are.
    for (const Limits& l : {Limits{0, -1, 1, 0}, Limits{256, 33, 255, 32}, Limits{20, 1, 20, 1}, Limits{255, 32, 255, 32}}) {
        fx.SetStepsAndTrail(l.steps, l.trail);
        EXPECT_EQ(fx.Steps(), l.expSteps);
        EXPECT_EQ(fx.Trail(), l.expTrail);
    }
}

TEST(WndAnimEffect, EffectFiguresAtChosenSteps) {
    // Spinning rectangle, half-way: half size, half a turn.
    {
        RecordingRenderer rec;
        CWndAnimEffect fx(&rec);
        fx.SetType(0);
        fx.RunToOpen(QRect(0, 0, 200, 100));
        // At step 10 of 20, the 200 by 100 window shrinks to half size, 100 by 50, around its
        // centre (100,50). A half turn keeps the rectangle axis-aligned.
        const auto figs = rec.Figures(1, 10);
        ASSERT_EQ(figs.size(), 1u);
        EXPECT_EQ(figs[0], (QVector<QPoint>{{50, 25}, {150, 25}, {150, 75}, {50, 75}, {50, 25}}));
    }
    // Gathering grid: sixteen rectangles, the first cell spread to twice its place.
    {
        RecordingRenderer rec;
        CWndAnimEffect fx(&rec);
        fx.SetType(2);
        fx.RunToOpen(QRect(0, 0, 400, 200));
        const auto figs = rec.Figures(1, 10);
        ASSERT_EQ(figs.size(), 16u);
        EXPECT_EQ(figs[0], (QVector<QPoint>{{-125, 262}, {-125, 238}, {-75, 238}, {-75, 262}, {-125, 262}}));
    }
    // Orbiting rectangles and converging rectangles: five and ten figures per step.
    for (auto [type, count] : {std::pair{1, 5u}, std::pair{4, 10u}, std::pair{3, 16u}}) {
        RecordingRenderer rec;
        CWndAnimEffect fx(&rec);
        fx.SetType(type);
        fx.RunToOpen(QRect(10, 20, 300, 180));
        EXPECT_EQ(rec.Figures(1, 15).size(), count) << type;
        EXPECT_EQ(rec.Figures(2, 15), rec.Figures(1, 15)) << type;
    }
    // For a square window the triangles' circle has radius 0: at the
    // half-way step every triangle stands with its centroid on the centre.
    {
        RecordingRenderer rec;
        CWndAnimEffect fx(&rec);
        fx.SetType(3);
        fx.RunToOpen(QRect(0, 0, 200, 200));
        const auto figs = rec.Figures(1, 10);
        ASSERT_EQ(figs.size(), 16u);
        for (const auto& f : figs) {
            // The centroid uses integer division, so it may sit up to 2 away from the exact
            // centre.
            const QPoint g((f[1].x() + f[2].x() + f[3].x()) / 3, (f[1].y() + f[2].y() + f[3].y()) / 3);
            EXPECT_LE((g - QPoint(100, 100)).manhattanLength(), 2);
        }
    }
}

// Each type is run both opening and closing, over an off-origin rectangle and a square one, with
// the default 20 steps.
TEST(WndAnimEffect, FrameLoopDrawsAndErasesEveryStepOnceInOrder) {
    for (bool open : {true, false})
        for (int type = 0; type < 5; ++type)
            for (const QRect& r : {QRect(100, 80, 320, 200), QRect(0, 0, 150, 150)}) {
                RecordingRenderer rec;
                CWndAnimEffect fx(&rec);
                fx.SetType(type);
                if (open) fx.RunToOpen(r);
                else fx.RunToClose(r);
                const int N = 20;
                // Phases: prepare, then draws and erases interleaved, then finish.
                ASSERT_EQ(rec.phases.size(), size_t(2 + 2 * N)) << type;
                EXPECT_EQ(rec.phases.front(), std::make_pair(0, 0));
                EXPECT_EQ(rec.phases.back(), std::make_pair(3, 0));
                std::vector<std::pair<int, int>> expect{{0, 0}};
                if (open) {
                    // Opening draws step 0, then draws each step before erasing the one before it:
                    // (1,0), (1,1), (2,0), ..., (1,19), (2,18), (2,19). Together with prepare and
                    // finish that makes 42 phases. Closing walks the steps from 19 down to 0 in
                    // the same way.
                    for (int i = 0; i < N + 1; ++i) {
                        if (i < N) expect.push_back({1, i});
                        if (i >= 1) expect.push_back({2, i - 1});
                    }
                } else {
                    for (int i = N; i >= 0; --i) {
                        if (i >= 1) expect.push_back({1, i - 1});
                        if (i < N) expect.push_back({2, i});
                    }
                }
                expect.push_back({3, 0});
                EXPECT_EQ(rec.phases, expect) << type << " open " << open;
                // Each erase must repeat its draw exactly, so that nothing remains on screen at
                // the end.
                for (int k = 0; k < N; ++k) EXPECT_EQ(rec.Figures(2, k), rec.Figures(1, k)) << type << " k " << k;
                EXPECT_TRUE(rec.Figures(1, 0).empty()) << "first step shows nothing, type " << type;
                EXPECT_FALSE(rec.Figures(1, N - 1).empty());
                EXPECT_TRUE(rec.onScreen.empty()) << "screen left as found, type " << type;
                // The 20 steps take 21 sleeps of 1.
                EXPECT_EQ(rec.sleeps, std::vector<int>(N + 1, 1));
            }
}

TEST(WndAnimEffect, ZeroSizeRectangleDrawsNothing) {
    for (int type = 0; type < 5; ++type)
        for (bool open : {true, false}) {
            RecordingRenderer rec;
            CWndAnimEffect fx(&rec);
            fx.SetType(type);
            if (open) fx.RunToOpen(QRect(50, 60, 0, 0));
            else fx.RunToClose(QRect(50, 60, 0, 0));
            // A zero-size rectangle makes no renderer call at all, not even prepare or finish.
            EXPECT_TRUE(rec.calls.empty()) << type;
        }
}

TEST(WndAnimEffect, RandomPicksFollowTheUnseededSeries) {
    CAnimRandom::Reset();
    const int series[] = {41, 18467, 6334, 26500, 19169};
    // After Reset the series restarts, so each run below takes the next value. The picks 1, 2, 4,
    // 0, 4 match these five values taken modulo 5.
    for (int v : series) EXPECT_EQ(CAnimRandom::Next(), v);

    // Picks 1, 2, 4, 0, 4: five, sixteen, ten, one and ten figures per step.
    CAnimRandom::Reset();
    const size_t figures[] = {5, 16, 10, 1, 10};
    for (size_t n : figures) {
        RecordingRenderer rec;
        CWndAnimEffect fx(&rec);
        fx.RunToOpen(QRect(0, 0, 300, 200));
        // A random pick chooses the effect for one run only, and Type() stays at -1.
        EXPECT_EQ(fx.Type(), -1);
        EXPECT_EQ(rec.Figures(1, 19).size(), n);
    }
}

TEST(WndAnimEffect, ZoomRectangleShrinksInTenStepsAndNeverDrawsTheTarget) {
    RecordingRenderer rec;
    CWndAnimEffect fx(&rec);
    // Step i draws the rectangle moved i/10 of the way toward the target. At i = 5 that is
    // (20,20)-(80,80), and at i = 9 it is (36,36)-(64,64). The loop stops before i = 10, so the
    // target itself is never drawn.
    fx.ZoomRect(QRect(0, 0, 100, 100), QRect(40, 40, 20, 20), 10);
    // Ten steps each draw and then erase with pen 2, which makes twenty calls.
    ASSERT_EQ(rec.calls.size(), 20u);
    for (size_t i = 0; i < 20; i += 2) {
        EXPECT_EQ(rec.calls[i].pts, rec.calls[i + 1].pts);
        EXPECT_EQ(rec.calls[i].pen, 2);
    }
    EXPECT_EQ(rec.calls[0].pts, (QVector<QPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    EXPECT_EQ(rec.calls[10].pts, (QVector<QPoint>{{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}}));
    EXPECT_EQ(rec.calls[18].pts, (QVector<QPoint>{{36, 36}, {64, 36}, {64, 64}, {36, 64}, {36, 36}}));
    EXPECT_TRUE(rec.onScreen.empty());
    // One sleep of 50 comes first, then one sleep of 10 for each of the ten steps.
    std::vector<int> sleeps{50};
    for (int i = 0; i < 10; ++i) sleeps.push_back(10);
    EXPECT_EQ(rec.sleeps, sleeps);
}

TEST(WndAnimEffect, NoScreenOverlayOffscreen) {
    // Offscreen (as on Wayland) nothing can be drawn over the screen; a run
    // still takes its pick and returns at once.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "runs offscreen only";
    EXPECT_FALSE(CWndAnimEffect::CanAnimateScreen());
    CAnimRandom::Reset();
    CWndAnimEffect fx;
    fx.RunToOpen(QRect(0, 0, 300, 200));
    // The run returned at once, yet it still used one value (41), so the next value is the second
    // in the series.
    EXPECT_EQ(CAnimRandom::Next(), 18467);
}
