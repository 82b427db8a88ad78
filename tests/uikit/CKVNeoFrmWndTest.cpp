#include "uikit/CKVNeoFrmWnd.h"
#include "uikit/CSkinBar.h"
#include "uikit/CommandDispatcher.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using uikit::CKVNeoFrmWnd;
using uikit::CSkinBar;

namespace {

// Records the system commands the caption band sends instead of acting on them.
class RecordingFrame : public CKVNeoFrmWnd {
public:
    void OnSysCommand(int sc) override { commands.push_back(sc); }
    std::vector<int> commands;
};

QPoint piecePos(CSkinBar* bar, int id) {
    QLabel* l = bar->PieceWidget(id);
    return l ? l->pos() : QPoint(-999, -999);
}

} // namespace

TEST(SkinBarLayout, PiecesOfEveryBarAtOneWidth) {
    CKVNeoFrmWnd frame;
    frame.setGeometry(50, 50, 800, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSkinBar* top = frame.TopBar();
    CSkinBar* left = frame.LeftBar();
    CSkinBar* right = frame.RightBar();
    // The top bar spans the window; the side bars run from below it to the bottom edge.
    ASSERT_EQ(top->geometry(), QRect(0, 0, 800, 48));
    ASSERT_EQ(left->geometry(), QRect(0, 48, 10, 552));
    ASSERT_EQ(right->geometry(), QRect(786, 48, 14, 552));
    ASSERT_EQ(frame.BottomBar()->geometry(), QRect(10, 588, 776, 12));

    struct Row { CSkinBar* bar; int id; QPoint pos; };
    const Row rows[] = {
        {top, CSkinBar::IdClose, {778, 5}},           // W - w - 5 (the images are 17 wide)
        {top, CSkinBar::IdMaximise, {761, 5}},        // W - 2w - 5
        {top, CSkinBar::IdRestore, {761, 5}},
        {top, CSkinBar::IdMinimise, {744, 5}},        // W - 3w - 5
        {top, CSkinBar::IdTopRight, {706, 0}},        // W - w
        {top, CSkinBar::IdTopRightInactive, {706, 0}},
        {top, CSkinBar::IdTopLeft, {0, 0}},
        {left, CSkinBar::IdBottomLeft, {0, 540}},     // H - h
        {left, CSkinBar::IdLeftBorder, {0, 0}},
        {right, CSkinBar::IdBottomRight, {0, 540}},
        {right, CSkinBar::IdRightBorder, {1, 0}},     // W - w: the border is 13 wide in a 14-pixel bar
    };
    for (const Row& r : rows) EXPECT_EQ(piecePos(r.bar, r.id), r.pos) << "piece " << r.id;

    // Caption area (82, 5, W - 95, 43) with right and bottom exclusive.
    EXPECT_EQ(top->CaptionArea(), QRect(QPoint(82, 5), QPoint(704, 42)));
    EXPECT_EQ(top->CloseArea(), QRect(778, 5, 17, 19));
    EXPECT_EQ(top->MaximiseArea(), QRect(761, 5, 17, 19));
    EXPECT_EQ(top->MinimiseArea(), QRect(744, 5, 17, 19));
    // The bars' thickness across their side.
    EXPECT_EQ(top->Thickness(), 48);
    EXPECT_EQ(left->Thickness(), 10);
    EXPECT_EQ(right->Thickness(), 14);
    EXPECT_EQ(frame.BottomBar()->Thickness(), 12);
}

TEST(SkinBarLayout, RestoreAndMaximiseImagesFollowTheWindowState) {
    CKVNeoFrmWnd frame;
    frame.setGeometry(50, 50, 640, 480);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSkinBar* top = frame.TopBar();
    EXPECT_TRUE(top->PieceWidget(CSkinBar::IdMaximise)->isVisible());
    EXPECT_FALSE(top->PieceWidget(CSkinBar::IdRestore)->isVisible());

    frame.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->PieceWidget(CSkinBar::IdRestore)->isVisible(); }));
    EXPECT_FALSE(top->PieceWidget(CSkinBar::IdMaximise)->isVisible());

    frame.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.isMaximized(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return top->PieceWidget(CSkinBar::IdMaximise)->isVisible(); }));
    EXPECT_FALSE(top->PieceWidget(CSkinBar::IdRestore)->isVisible());
}

TEST(SkinBarLayout, ActiveAndInactiveLook) {
    CKVNeoFrmWnd frame;
    frame.show();
    CSkinBar* top = frame.TopBar();
    top->ShowActiveLook(false);
    for (int id : {CSkinBar::IdCaptionInactive, CSkinBar::IdTopRightInactive, CSkinBar::IdTopLeftInactive})
        EXPECT_TRUE(top->PieceWidget(id)->isVisible()) << id;
    for (int id : {CSkinBar::IdCaption, CSkinBar::IdTopRight, CSkinBar::IdTopLeft})
        EXPECT_FALSE(top->PieceWidget(id)->isVisible()) << id;
    top->ShowActiveLook(true);
    EXPECT_TRUE(top->PieceWidget(CSkinBar::IdCaption)->isVisible());
    EXPECT_FALSE(top->PieceWidget(CSkinBar::IdCaptionInactive)->isVisible());
}

TEST(SkinFrame, CaptionImagesSendTheirSystemCommands) {
    RecordingFrame frame;
    uikit::SetMainWnd(&frame); // the bands act on the main window
    frame.setGeometry(40, 40, 800, 500);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSkinBar* top = frame.TopBar();
    // The band sits at the bar's origin, so bar and band coordinates agree.
    QWidget* band = top->PieceWidget(CSkinBar::IdCaption);
    ASSERT_EQ(band->pos(), QPoint(0, 0));
    ASSERT_EQ(top->childAt(top->CloseArea().center()), band) << "the images let the mouse through to the band";
    struct Row { QRect area; int sc; };
    const Row rows[] = {
        {top->CloseArea(), CKVNeoFrmWnd::SC_CLOSE},
        {top->MaximiseArea(), CKVNeoFrmWnd::SC_MAXIMIZE},
        {top->MinimiseArea(), CKVNeoFrmWnd::SC_MINIMIZE},
    };
    for (const Row& r : rows) {
        frame.commands.clear();
        QTest::mouseClick(band, Qt::LeftButton, {}, r.area.center());
        ASSERT_EQ(frame.commands.size(), 1u);
        EXPECT_EQ(frame.commands[0], r.sc);
    }
    // A double click on the band maximises; a click on the logo sends nothing.
    frame.commands.clear();
    QTest::mouseDClick(band, Qt::LeftButton, {}, top->CaptionArea().center());
    EXPECT_EQ(frame.commands.back(), int(CKVNeoFrmWnd::SC_MAXIMIZE));
    frame.commands.clear();
    QTest::mouseClick(band, Qt::LeftButton, {}, QPoint(30, 24));
    EXPECT_TRUE(frame.commands.empty());
    uikit::SetMainWnd(nullptr);
}

TEST(SkinFrame, MinimumWidth) {
    CKVNeoFrmWnd frame;
    frame.resize(100, 300);
    EXPECT_EQ(frame.width(), 250);
}

TEST(SkinFrame, TopMostTogglesWithoutMoving) {
    CKVNeoFrmWnd frame;
    frame.setGeometry(60, 70, 500, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_FALSE(frame.IsTopMost());
    frame.SetTopMost(true);
    EXPECT_TRUE(frame.IsTopMost());
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.geometry(), QRect(60, 70, 500, 400));
    frame.SetTopMost(false);
    EXPECT_FALSE(frame.IsTopMost());
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
}

TEST(SkinFrame, ResizeZonesOfTheBars) {
    CKVNeoFrmWnd frame;
    frame.setGeometry(0, 0, 600, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const int h = frame.LeftBar()->height();
    EXPECT_EQ(frame.LeftBar()->ResizeEdges({5, 100}), Qt::Edges(Qt::LeftEdge));
    EXPECT_EQ(frame.LeftBar()->ResizeEdges({5, h - 5}), Qt::LeftEdge | Qt::BottomEdge);
    EXPECT_EQ(frame.RightBar()->ResizeEdges({5, h - 5}), Qt::RightEdge | Qt::BottomEdge);
    EXPECT_EQ(frame.BottomBar()->ResizeEdges({50, 5}), Qt::Edges(Qt::BottomEdge));
    EXPECT_EQ(frame.TopBar()->ResizeEdges({300, 1}), Qt::Edges(Qt::TopEdge));
    EXPECT_EQ(frame.TopBar()->HitTest({300, 20}), CSkinBar::HitCaption);
}

namespace {
// Counts the opening effects instead of drawing them.
class CountingFrame : public CKVNeoFrmWnd {
public:
    int effects = 0;
    void Close() {
        PlayCloseEffect();
        hide();
    }

protected:
    void PlayShowEffect(bool) override { ++effects; }
};
} // namespace

TEST(SkinFrame, OpeningEffectOnlyWhenTheUserSeesTheWindowComeOrGo) {
    CountingFrame frame;
    frame.setGeometry(60, 70, 500, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.effects, 1);
    // Always on top and back: the window stays where it is, with no effect.
    frame.SetTopMost(true);
    frame.SetTopMost(false);
    EXPECT_EQ(frame.effects, 1);
    // Hidden (to the tray) and shown again: one effect each way.
    frame.hide();
    frame.show();
    EXPECT_EQ(frame.effects, 3);
    // Closing: the zoom and nothing after it.
    frame.Close();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.effects, 3);
}
