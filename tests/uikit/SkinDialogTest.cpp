/*
 * Tests CSkinDialog, whose frame is made of child bitmap pieces and two CCaptionStatic captions
 * laid out around the client area. SampleSkinDlg is a fixed 320 x 200 dialog with a label, an edit
 * (id 1100) and a button, and it sets its title in OnCreate before the base lays out the skin. The
 * tests check piece positions and sizes, which caption-button images the style bits show, swapping
 * between the active and inactive piece sets, dragging and double-clicking the caption,
 * caption-button commands, and the show, hide and end animations recorded through
 * RecordingRenderer. SendMouse delivers mouse events with global positions straight to a widget.
 */
#include "RecordingRenderer.h"
#include "ScreenDir.h"
#include "platform/MessageSeam.h"
#include "uikit/CCaptionStatic.h"
#include "uikit/CSkinDialog.h"
#include "uikit/CWndAnimEffect.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/ControlIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace uikit;

namespace {

class SampleSkinDlg : public CSkinDialog {
public:
    // The style bits are added before Create, so they are in place when the skin is built. An
    // empty title skips SetTitle.
    explicit SampleSkinDlg(unsigned style = 0, QString title = QStringLiteral("Sample Dialog")) : m_title(title) {
        ModifyStyle(0, style);
        setFixedSize(320, 200);
        auto* label = new QLabel(QStringLiteral("Name:"), this);
        label->setGeometry(20, 64, 60, 22);
        auto* edit = new QLineEdit(QStringLiteral("white edit field"), this);
        SetCtrlId(edit, 1100);
        edit->setGeometry(84, 64, 210, 22);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setGeometry(214, 150, 80, 26);
    }

protected:
    // SetTitle comes before the base OnCreate, so the layout that call performs puts the title on
    // the caption.
    int OnCreate(int cx, int cy) override {
        if (!m_title.isEmpty()) SetTitle(m_title);
        return CSkinDialog::OnCreate(cx, cy);
    }

private:
    QString m_title;
};

// The button argument is the one that changed: none for moves, left for presses and releases.
// buttons is the set held after the event.
void SendMouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent ev(type, QPointF(local), QPointF(global),
                   type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

} // namespace

TEST(SkinDialog, PiecesStandWhereTheLayoutPutsThemAndKeepTheirBitmapSizes) {
    SampleSkinDlg dlg;
    ASSERT_TRUE(dlg.Create());
    struct Row {
        int id;
        QPoint pos;
        QSize size;
    };
    // cx = 320, cy = 200
    const Row rows[] = {
        {CSkinDialog::IDC_CAPTION, {0, 0}, {1024, 49}},         {CSkinDialog::IDC_CAPTION_INACTIVE, {0, 0}, {1025, 49}},
        {CSkinDialog::IDC_TOPLEFT, {0, 0}, {81, 49}},           {CSkinDialog::IDC_TOPLEFT_INACTIVE, {0, 0}, {81, 49}},
        {CSkinDialog::IDC_LEFTBORDER, {0, 0}, {10, 800}},       {CSkinDialog::IDC_TOPRIGHT, {226, 0}, {94, 49}},
        {CSkinDialog::IDC_TOPRIGHT_INACTIVE, {226, 0}, {94, 49}}, {CSkinDialog::IDC_CLOSEBTN, {297, 5}, {17, 19}},
        {CSkinDialog::IDC_MINBTN, {261, 5}, {17, 19}},          {CSkinDialog::IDC_RIGHTBORDER, {307, 0}, {13, 800}},
        {CSkinDialog::IDC_BOTTOMBORDER, {0, 188}, {1024, 12}},  {CSkinDialog::IDC_BOTTOMLEFT, {0, 188}, {10, 12}},
        {CSkinDialog::IDC_BOTTOMRIGHT, {307, 188}, {13, 12}},
    };
    // The right-hand pieces follow cx and cy: top right at 320 - 94 = 226, right border at 320 -
    // 13 = 307, bottom row at 200 - 12 = 188. Close stands 23 pixels from the right, and minimise
    // stands 36 pixels left of close.
    for (const Row& r : rows) {
        QWidget* w = FindCtrl(&dlg, r.id);
        ASSERT_NE(w, nullptr) << r.id;
        EXPECT_EQ(w->pos(), r.pos) << r.id;
        EXPECT_EQ(w->size(), r.size) << r.id;
    }
    // Maximise and restore share one spot, 18 pixels left of close.
    EXPECT_EQ(dlg.MaximizeImage()->pos(), QPoint(279, 5));
    EXPECT_EQ(dlg.RestoreImage()->pos(), QPoint(279, 5));

    // Pieces made later lie over earlier ones (corners over the caption),
    // and all of them under the dialog's own controls.
    const QObjectList kids = dlg.children();
    // children() lists widgets in creation order, so a lower index means made earlier and drawn
    // underneath.
    EXPECT_LT(kids.indexOf(dlg.ActiveCaption()), kids.indexOf(FindCtrl(&dlg, CSkinDialog::IDC_TOPLEFT)));
    EXPECT_LT(kids.indexOf(FindCtrl(&dlg, CSkinDialog::IDC_TOPRIGHT)), kids.indexOf(dlg.CloseImage()));
    EXPECT_LT(kids.indexOf(dlg.MinimizeImage()), kids.indexOf(FindCtrl(&dlg, 1100)));

    CCaptionStatic* cap = dlg.ActiveCaption();
    EXPECT_EQ(cap->m_nTargetMode, 1);
    // The text area spans x 50 to 249 inclusive, so its exclusive right edge is 320 - 70 = 250.
    EXPECT_EQ(cap->m_rcCaption, QRect(QPoint(50, 5), QPoint(249, 42)));
    EXPECT_EQ(cap->m_strText, QStringLiteral("Sample Dialog"));
    EXPECT_EQ(dlg.InactiveCaption()->m_nTargetMode, 2);
    EXPECT_TRUE(dlg.ActiveCaption()->m_rcClose.isEmpty());

    // A later layout at another size (as a host that sizes itself does)
    // moves the pieces and takes the title set since.
    dlg.SetTitle(QStringLiteral("Later Title"));
    dlg.LayoutSkin(500, 300);
    // The right edge is again 70 short: 500 - 70 = 430.
    EXPECT_EQ(cap->m_rcCaption, CCaptionStatic::FromLTRB(50, 5, 430, 43));
    EXPECT_EQ(cap->m_strText, QStringLiteral("Later Title"));
    // Only the active caption takes the new title; the inactive one keeps the text it got when the
    // skin was first made.
    EXPECT_EQ(dlg.InactiveCaption()->m_strText, QStringLiteral("Sample Dialog"));
    // 500 - 13 = 487 and 300 - 12 = 288 for the bottom-right corner; 500 - 94 = 406 for the
    // top-right piece.
    EXPECT_EQ(FindCtrl(&dlg, CSkinDialog::IDC_BOTTOMRIGHT)->pos(), QPoint(487, 288));
    EXPECT_EQ(FindCtrl(&dlg, CSkinDialog::IDC_TOPRIGHT)->pos(), QPoint(406, 0));
}

// Close stays hidden in every case and WS_SYSMENU is removed from the style. Maximise and restore
// follow WS_MAXIMIZEBOX, and minimise follows WS_MINIMIZEBOX.
TEST(SkinDialog, ButtonImagesFollowTheStyleBitsButCloseNeverShows) {
    struct Case {
        unsigned style;
        bool close, max, min;
    };
    const Case cases[] = {
        {0, false, false, false},
        {WS_SYSMENU, false, false, false},
        {WS_MAXIMIZEBOX, false, true, false},
        {WS_MINIMIZEBOX | WS_SYSMENU, false, false, true},
        {WS_MAXIMIZEBOX | WS_MINIMIZEBOX, false, true, true},
    };
    for (const Case& c : cases) {
        SampleSkinDlg dlg(c.style);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.CloseImage()->isVisibleTo(&dlg), c.close) << c.style;
        EXPECT_EQ(dlg.MaximizeImage()->isVisibleTo(&dlg), c.max) << c.style;
        EXPECT_EQ(dlg.RestoreImage()->isVisibleTo(&dlg), c.max) << c.style;
        EXPECT_EQ(dlg.MinimizeImage()->isVisibleTo(&dlg), c.min) << c.style;
        EXPECT_FALSE(dlg.GetStyle() & WS_SYSMENU);
    }
}

// SetMainWnd is global, so the test sets it back to nullptr at the end to keep later tests
// unaffected.
TEST(SkinDialog, ActiveLookSwapsThePieceSetsAndTheUntitledInactiveCaptionShowsTheMainTitle) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("Tavlex - bookmarks.tx"));
    SetMainWnd(&main);
    SampleSkinDlg dlg(0, QString());
    ASSERT_TRUE(dlg.Create());
    dlg.ShowActiveLook(false);
    EXPECT_FALSE(dlg.ActiveCaption()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.InactiveCaption()->isVisibleTo(&dlg));
    EXPECT_FALSE(FindCtrl(&dlg, CSkinDialog::IDC_TOPRIGHT)->isVisibleTo(&dlg));
    EXPECT_TRUE(FindCtrl(&dlg, CSkinDialog::IDC_TOPRIGHT_INACTIVE)->isVisibleTo(&dlg));
    dlg.ShowActiveLook(true);
    EXPECT_TRUE(dlg.ActiveCaption()->isVisibleTo(&dlg));
    EXPECT_FALSE(FindCtrl(&dlg, CSkinDialog::IDC_TOPLEFT_INACTIVE)->isVisibleTo(&dlg));

    // First tick after 50 ms, then every 500 ms.
    EXPECT_EQ(dlg.ActiveCaption()->TimerInterval(), 50);
    QTest::qWait(120);
    EXPECT_EQ(dlg.ActiveCaption()->TimerInterval(), 500);
    // The untitled active caption draws nothing, while the inactive one draws the main window's
    // title.
    EXPECT_EQ(dlg.ActiveCaption()->DrawnText(), QString());
    EXPECT_EQ(dlg.InactiveCaption()->DrawnText(), QStringLiteral("Tavlex - bookmarks.tx"));
    SetMainWnd(nullptr);
}

// The press stores its offset from the frame's top left. Each move then puts the frame at the
// cursor minus that offset, so the last move shifts it by exactly (40, 25). Moves after the
// release leave it where it is.
TEST(SkinDialog, DraggingTheCaptionKeepsThePressOffset) {
    SampleSkinDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.move(100, 120);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QPoint start = dlg.frameGeometry().topLeft();
    CCaptionStatic* cap = dlg.ActiveCaption();
    const QPoint press = start + QPoint(70, 20);
    SendMouse(cap, QEvent::MouseButtonPress, press, Qt::LeftButton);
    EXPECT_TRUE(cap->m_bDragging);
    EXPECT_EQ(cap->m_ptDragOffset, QPoint(70, 20));
    SendMouse(cap, QEvent::MouseMove, press + QPoint(3, 2), Qt::LeftButton);
    SendMouse(cap, QEvent::MouseMove, press + QPoint(40, 25), Qt::LeftButton);
    EXPECT_EQ(dlg.frameGeometry().topLeft(), start + QPoint(40, 25));
    SendMouse(cap, QEvent::MouseButtonRelease, press + QPoint(40, 25), Qt::NoButton);
    EXPECT_FALSE(cap->m_bDragging);
    SendMouse(cap, QEvent::MouseMove, press + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(dlg.frameGeometry().topLeft(), start + QPoint(40, 25));

    // Outside the caption area (left of x = 50) nothing drags.
    SendMouse(cap, QEvent::MouseButtonPress, dlg.frameGeometry().topLeft() + QPoint(20, 20), Qt::LeftButton);
    // x = 20 lies left of the caption text area, which starts at 50.
    EXPECT_FALSE(cap->m_bDragging);
    dlg.hide();
}

// A caption placed directly on the maximised main window still starts a drag on a press, but
// moving the mouse leaves the window where it is.
TEST(SkinDialog, ACaptionOfTheMaximisedMainWindowDoesNotMoveIt) {
    QWidget main;
    main.resize(400, 300);
    SetMainWnd(&main);
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.isMaximized());
    auto* cap = new CCaptionStatic(&main);
    cap->resize(400, 49);
    cap->m_rcCaption = CCaptionStatic::FromLTRB(50, 5, 330, 43);
    cap->show();
    const QPoint start = main.pos();
    const QPoint press = cap->mapToGlobal(QPoint(100, 20));
    SendMouse(cap, QEvent::MouseButtonPress, press, Qt::LeftButton);
    ASSERT_TRUE(cap->m_bDragging);
    SendMouse(cap, QEvent::MouseMove, press + QPoint(50, 50), Qt::LeftButton);
    EXPECT_EQ(main.pos(), start);
    SetMainWnd(nullptr);
}

// The caption sits on target. A press in the maximise area toggles target between maximised and
// normal, and a press in the close area hides it.
TEST(SkinDialog, CaptionButtonAreasSendTheirSystemCommands) {
    QWidget target;
    target.resize(300, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    auto* cap = new CCaptionStatic(&target);
    cap->m_nTargetMode = 1;
    cap->resize(300, 49);
    cap->m_rcMaximize = CCaptionStatic::FromLTRB(250, 5, 270, 24);
    cap->m_rcMinimize = CCaptionStatic::FromLTRB(230, 5, 250, 24);
    cap->m_rcClose = CCaptionStatic::FromLTRB(270, 5, 290, 24);
    cap->show();
    QTest::mousePress(cap, Qt::LeftButton, {}, QPoint(255, 10));
    EXPECT_TRUE(target.isMaximized());
    QTest::mousePress(cap, Qt::LeftButton, {}, QPoint(255, 10));
    EXPECT_FALSE(target.isMaximized());
    // A double click on the maximise area is one click on it, then the
    // double click (which only the caption area handles): one toggle.
    QTest::mouseDClick(target.windowHandle(), Qt::LeftButton, {}, cap->mapTo(&target, QPoint(255, 10)));
    // Sent through target's window, so the events reach the caption child under that point as a
    // real press followed by a double click.
    EXPECT_TRUE(target.isMaximized());
    EXPECT_FALSE(cap->m_bDragging);
    QTest::mousePress(cap, Qt::LeftButton, {}, QPoint(275, 10));
    EXPECT_FALSE(target.isVisible());
}

TEST(SkinDialog, Screenshot) {
    SampleSkinDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.ShowActiveLook(true);
    QTest::qWait(120);
    ASSERT_TRUE(dlg.grab().save(uikit_test::ScreenDir() + QStringLiteral("/skin_dialog.png")));
    dlg.ShowActiveLook(false);
    QTest::qWait(10);
    ASSERT_TRUE(dlg.grab().save(uikit_test::ScreenDir() + QStringLiteral("/skin_dialog_inactive.png")));
    dlg.hide();
}

TEST(SkinDialog, ShowingAndHidingPlayTheOpeningEffectAndEndingPlaysTheZoom) {
    uikit_test::RecordingRenderer rec;
    CWndAnimEffect::SetScreenRenderer(&rec);
    SampleSkinDlg dlg;
    QRect shown;
    size_t afterShow = 0, afterHide = 0;
    // Each effect records 42 phases. The first show and the explicit hide play the opening effect;
    // reject plays only the zoom. calls is cleared after the second show, so only the zoom's
    // polylines remain.
    QTimer::singleShot(0, &dlg, [&] {
        afterShow = rec.phases.size();
        dlg.hide();  // an explicit hide plays the opening effect too
        afterHide = rec.phases.size();
        dlg.show();
        shown = dlg.frameGeometry();
        rec.calls.clear();
        dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    CWndAnimEffect::SetScreenRenderer(nullptr);
    EXPECT_EQ(afterShow, 42u);  // prepare, 20 draws, 20 erases, finish
    EXPECT_EQ(afterHide, 84u);
    EXPECT_EQ(rec.phases.size(), 126u) << "ending the dialog plays no opening effect";
    // The zoom: ten outlines, each drawn and erased, from the window's
    // rectangle grown by 2 towards the 20 x 20 square at its centre.
    ASSERT_EQ(rec.calls.size(), 20u);
    // The zoom starts from the shown frame grown by 2 on every side; pts[2] is the corner opposite
    // pts[0].
    const QRect from = shown.adjusted(-2, -2, 2, 2);
    EXPECT_EQ(rec.calls[0].pts[0], from.topLeft());
    EXPECT_EQ(rec.calls[0].pts[2], from.topLeft() + QPoint(from.width(), from.height()));
    EXPECT_EQ(rec.calls[0].pen, 2);
    // The last outline, nine tenths of the way to the square from
    // centre - 10 to centre + 10 (right and bottom exclusive).
    const int fl = from.left(), ft = from.top(), fr = fl + from.width(), fb = ft + from.height();
    const QPoint c((fl + fr) / 2, (ft + fb) / 2);
    // Step i of ten moves each edge i / 10 of the way using integer division. Step 9 is call 18
    // because each outline is drawn and then erased.
    EXPECT_EQ(rec.calls[18].pts[0], QPoint(fl + (c.x() - 10 - fl) * 9 / 10, ft + (c.y() - 10 - ft) * 9 / 10));
    EXPECT_EQ(rec.calls[18].pts[2], QPoint(fr + (c.x() + 10 - fr) * 9 / 10, fb + (c.y() + 10 - fb) * 9 / 10));
    // Each outline was drawn twice, so the recorder's set of figures on screen ends empty.
    EXPECT_TRUE(rec.onScreen.empty());
    EXPECT_TRUE(dlg.IsDestroyed());
}

// Only WS_THICKFRAME lets the double click maximise. The second double click either restores the
// dialog or leaves it normal.
TEST(SkinDialog, DoubleClickOnTheCaptionMaximisesOnlyAResizableTarget) {
    for (bool thick : {false, true}) {
        SampleSkinDlg dlg(thick ? WS_THICKFRAME : 0);
        ASSERT_TRUE(dlg.Create());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseDClick(dlg.ActiveCaption(), Qt::LeftButton, {}, QPoint(100, 20));
        EXPECT_EQ(dlg.isMaximized(), thick);
        QTest::mouseDClick(dlg.ActiveCaption(), Qt::LeftButton, {}, QPoint(100, 20));
        EXPECT_FALSE(dlg.isMaximized());
        dlg.hide();
    }
}

// The extra buttons and label are added before Create, like the sample's own controls.
TEST(SkinDialog, DisabledButtonsAndLabelsDrawGreyText) {
    SampleSkinDlg dlg;
    auto* on = new QPushButton(QStringLiteral("Enabled"), &dlg);
    on->setGeometry(20, 110, 90, 26);
    auto* off = new QPushButton(QStringLiteral("Enabled"), &dlg);
    off->setGeometry(120, 110, 90, 26);
    off->setEnabled(false);
    auto* label = new QLabel(QStringLiteral("Off"), &dlg);
    label->setGeometry(20, 150, 60, 22);
    label->setEnabled(false);
    ASSERT_TRUE(dlg.Create());
    dlg.grab().save(uikit_test::ScreenDir() + QStringLiteral("/skin-dialog-disabled-button.png"));

    EXPECT_EQ(on->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(off->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));

    // Same text, same size: only the enabled one draws black letters.
    auto darkPixels = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 40) ++n;
        return n;
    };
    EXPECT_GT(darkPixels(on), 0);
    EXPECT_EQ(darkPixels(off), 0);
}
