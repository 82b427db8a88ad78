// The main window's caption as the screen shows it under a window manager:
// grey (the inactive pictures, corners included) while a dialog is active
// over the window, the tip of the day at start-up as well as one opened
// later, and blue again once the window is active.
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "shell/CAboutDlg.h"
#include "shell/CTavlexApp.h"
#include "shell/CTipOfDayDlg.h"
#include "support/FakeMessageSeam.h"
#include "support/RealDisplay.h"
#include "support/TestEnv.h"
#include "uikit/CKVNeoFrmWnd.h"
#include "uikit/CSkinBar.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CommandIds.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using tavlex_test::RealDisplay;
using uikit::CSkinBar;
using uikit::CSkinBitmaps;

namespace {

void SaveShot(const QImage& img, const QString& name) {
    const QString dir = tavlex_test::BuildDir() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    img.save(dir + QLatin1Char('/') + name);
}

// The top bar as the screen shows it.
QImage GrabCaption(CSkinBar* top) {
    const QPoint at = top->mapToGlobal(QPoint(0, 0));
    QScreen* screen = top->screen();
    const QPoint origin = screen->geometry().topLeft();
    return screen->grabWindow(0, at.x() - origin.x(), at.y() - origin.y(), top->width(), top->height()).toImage();
}

bool Near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
}

// Share of the pixels of area (in the grab) equal to the picture's, the
// picture's left edge lying at pictureX of the grab.
double Match(const QImage& grab, const QRect& area, int pictureId, int pictureX) {
    const QImage pic = CSkinBitmaps::Load(pictureId).toImage();
    int same = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int px = x - pictureX;
            if (px < 0 || px >= pic.width() || y >= pic.height()) continue;
            ++all;
            if (Near(grab.pixel(x, y), pic.pixel(px, y))) ++same;
        }
    return all ? double(same) / all : 0.0;
}

// Pixels of the active blue band.
int BluePixels(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qBlue(c) > 120 && qBlue(c) - qRed(c) > 80) ++n;
        }
    return n;
}

// Compares the caption on screen with the inactive (or active) pictures:
// the top-left corner, a stretch of the band right of the title, and the
// right corner left of the caption images.
void ExpectLook(CSkinBar* top, bool active, const QString& shot) {
    SCOPED_TRACE(shot.toStdString());
    const QImage img = GrabCaption(top);
    SaveShot(img, shot);
    const int W = img.width(), H = img.height();
    const int cornerX = W - CSkinBitmaps::Size(CSkinBitmaps::IDB_TOPRIGHT).width();
    const int imagesX = top->PieceWidget(CSkinBar::IdMinimise)->x();
    const QRect topLeft(0, 0, CSkinBitmaps::Size(CSkinBitmaps::IDB_TOPLEFT).width(), H);
    const QRect band(QPoint(cornerX - 60, 0), QPoint(cornerX - 1, H - 1));
    const QRect topRight(QPoint(cornerX, 0), QPoint(imagesX - 1, H - 1));
    const int tl = active ? CSkinBitmaps::IDB_TOPLEFT : CSkinBitmaps::IDB_TOPLEFT_INACTIVE;
    const int bd = active ? CSkinBitmaps::IDB_CAPTION : CSkinBitmaps::IDB_CAPTION_INACTIVE;
    const int tr = active ? CSkinBitmaps::IDB_TOPRIGHT : CSkinBitmaps::IDB_TOPRIGHT_INACTIVE;
    EXPECT_GE(Match(img, topLeft, tl, 0), 0.97) << "top-left corner";
    EXPECT_GE(Match(img, band, bd, 0), 0.97) << "caption band";
    EXPECT_GE(Match(img, topRight, tr, cornerX), 0.97) << "top-right corner";
    if (active) {
        EXPECT_GT(BluePixels(img, topRight), 1000) << "the active right corner is blue";
    } else {
        // Grey from end to end: no blue left of the caption images, nor in the band.
        EXPECT_EQ(BluePixels(img, QRect(QPoint(topLeft.right() + 1, 0), QPoint(imagesX - 1, H - 1))), 0);
    }
}

} // namespace

TEST(RealWindow, TheCaptionIsGreyWhileADialogIsActiveOverTheWindowAlsoTheTipAtStartUp) {
    if (!RealDisplay::Running()) GTEST_SKIP() << RealDisplay::Reason().toStdString();
    platform::SettingsStore& store = platform::SettingsStore::instance();
    store.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 0);   // the tip shows at start-up
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;

    // Each dialog is looked at from a timer that turns inside its own loop.
    int looked = 0;
    auto lookWhileUp = [&](std::function<QDialog*()> find, const QString& shot) {
        auto* poll = new QTimer;
        poll->setInterval(50);
        QObject::connect(poll, &QTimer::timeout, [=, &app, &looked] {
            QDialog* dlg = find();
            auto* frame = qobject_cast<uikit::CKVNeoFrmWnd*>(app.MainWnd());
            if (!dlg || !frame || !dlg->isActiveWindow() || !dlg->windowHandle() || !dlg->windowHandle()->isExposed())
                return;
            poll->stop();
            // Let the window manager and both windows settle, as a user would see them.
            QTest::qWait(400);
            ExpectLook(frame->TopBar(), false, shot);
            SaveShot(frame->screen()->grabWindow(0).toImage(), QStringLiteral("screen-") + shot);
            EXPECT_FALSE(frame->TopBar()->IsActiveLook());
            ++looked;
            dlg->reject();
            poll->deleteLater();
        });
        poll->start();
    };
    lookWhileUp([] { return qobject_cast<shell::CTipOfDayDlg*>(QApplication::activeModalWidget()); },
                QStringLiteral("realwin-caption-under-startup-tip.png"));
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_EQ(looked, 1) << "no tip of the day at start-up";
    store.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);

    auto* frame = qobject_cast<uikit::CKVNeoFrmWnd*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame, 10000));
    QTest::qWait(400);
    ExpectLook(frame->TopBar(), true, QStringLiteral("realwin-caption-active.png"));

    // A dialog opened later from the menu, and the window active again after it.
    lookWhileUp([] { return qobject_cast<shell::CAboutDlg*>(QApplication::activeModalWidget()); },
                QStringLiteral("realwin-caption-under-about-box.png"));
    app.OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(looked, 2) << "no about box";
    ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->isActiveWindow(); }, 10000));
    QTest::qWait(400);
    ExpectLook(frame->TopBar(), true, QStringLiteral("realwin-caption-active-again.png"));

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}
