/*
 * Tests for three small widgets: CTextLabel's link mode and flashing, CMainStatusBar's indexed
 * panes, and CFlatScrollHelper, which applies scroll-bar calls to a QAbstractScrollArea. Each test
 * builds its widget on the stack, drives it through public calls or simulated mouse clicks, and
 * checks what the widget then holds or shows. The label test installs a static URL opener that
 * only records URLs, so it must put a null opener back before it ends. The status-bar redraw test
 * uses EventCounter to count paint and layout events per widget, which shows that a change redraws
 * only the pane it affects.
 */
#include "uikit/CFlatScrollHelper.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CTextLabel.h"
#include "uikit/CTextProgressCtrl.h"
#include "support/EventCounter.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

// Each row pairs a text with whether it may open. Surrounding spaces and an upper-case scheme are
// accepted. File paths, other schemes and a web scheme with no host are refused.
TEST(TextLabel, LinkModeOpensOnlyWebAndMailAddresses) {
    struct Case { const char* text; bool opens; };
    const Case cases[] = {
        {"http://www.example.org/", true},
        {"https://example.org/a?b=c", true},
        {"mailto:someone@example.org", true},
        {"  HTTP://Example.org  ", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"calc.exe", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"", false},
    };
    std::vector<QUrl> opened;
    // The opener is static and outlives the label. It records each URL and reports success, so a
    // click can be checked through `opened` without starting any browser.
    CTextLabel::SetUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    CTextLabel label;
    label.resize(200, 20);
    label.show();
    // Simulated clicks need an exposed window, so the test stops here if the label never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));

    // This click lands before SetLink(true), so even a valid web address must not reach the
    // opener.
    label.SetText("http://www.example.org/");
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.empty()) << "clicks are taken only once link mode is set";

    label.SetLink(true);
    // Each case checks the static predicate and also a real click, so both must agree. `opened` is
    // cleared every time, so its size is exactly 0 or 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTextLabel::IsOpenableLink(c.text), c.opens);
        opened.clear();
        label.SetText(c.text);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
    // With link mode off again, the same address that opened in the loop must be ignored.
    label.SetLink(false);
    label.SetText("http://www.example.org/");
    opened.clear();
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(opened.empty());
    // A null opener is put back so that later tests do not call into this test's dead lambda and
    // vector.
    CTextLabel::SetUrlOpener(nullptr);
}

// OnFlashTimer is called directly, so no real timer is waited on. Each call flips the phase: the
// first blanks the text, the second restores it, and the third blanks it again. FlashText(false)
// must therefore restore "Alert" from the blank phase.
TEST(TextLabel, FlashingTextAndBackgroundStopCleanly) {
    CTextLabel label;
    label.SetText("Alert");
    label.SetBkColor(QColor(255, 255, 0));
    label.FlashText(true);
    EXPECT_TRUE(label.IsFlashing());
    label.OnFlashTimer();
    EXPECT_EQ(label.text(), "");
    label.OnFlashTimer();
    EXPECT_EQ(label.text(), "Alert");
    label.OnFlashTimer();
    label.FlashText(false);
    EXPECT_EQ(label.text(), "Alert") << "stopping restores the text";
    EXPECT_FALSE(label.IsFlashing());

    // Right after SetBkColor the label's own colour is yellow, so `flash` becomes the palette's
    // Button colour. Background flashing starts in the off phase and shows that colour.
    const QColor flash = label.CurrentBkColor() == QColor(255, 255, 0) ? label.palette().color(QPalette::Button) : QColor();
    label.FlashBackground(true);
    EXPECT_EQ(label.CurrentBkColor(), flash) << "off phase shows the flash colour";
    label.OnFlashTimer();
    EXPECT_EQ(label.CurrentBkColor(), QColor(255, 255, 0));
    // This second tick returns to the off phase, so stopping here checks that the label's own
    // yellow comes back.
    label.OnFlashTimer();
    label.FlashBackground(false);
    EXPECT_EQ(label.CurrentBkColor(), QColor(255, 255, 0)) << "stopped in the off phase: own colour again";

    // One tick blanks the text. Starting background flashing then has to restore the text, not
    // leave it blank.
    label.FlashText(true);
    label.OnFlashTimer(); // text blank
    label.FlashBackground(true);
    EXPECT_EQ(label.text(), "Alert") << "switching the kind restores the text";
}

TEST(MainStatusBar, IndexedPanesWithIdsWidthsTextsAndControls) {
    CMainStatusBar bar;
    EXPECT_EQ(bar.BkColor(), QColor(207, 207, 207));
    // A list with a repeated id is refused and leaves the four panes that are already there.
    ASSERT_TRUE(bar.SetIndicators({0, 59137, 59138, 59139}));
    EXPECT_FALSE(bar.SetIndicators({0, 5, 5}));
    EXPECT_EQ(bar.GetCount(), 4);
    // AddIndicator inserts before the given index. Adding 59145 at 1 and then 59144 at 0 gives the
    // order 59144, 0, 59145, 59137 and so on. That is why id 0 maps to 1, id 59145 maps to 2, and
    // an unknown id gives -1.
    ASSERT_TRUE(bar.AddIndicator(1, 59145, 300, CMainStatusBar::SBPS_NOBORDERS));
    ASSERT_TRUE(bar.AddIndicator(0, 59144, 60, CMainStatusBar::SBPS_POPOUT));
    EXPECT_FALSE(bar.AddIndicator(0, 59144)) << "ids are unique";
    EXPECT_EQ(bar.CommandToIndex(0), 1);
    EXPECT_EQ(bar.CommandToIndex(59145), 2);
    EXPECT_EQ(bar.CommandToIndex(4711), -1);
    EXPECT_EQ(bar.GetPaneWidth(2), 300);
    EXPECT_EQ(bar.GetItemID(0), 59144);

    // No parent is given. The bar takes the control into the pane with that id, and removing the
    // pane deletes the control, which the QPointer reports as null.
    auto* progress = new CTextProgressCtrl;
    ASSERT_TRUE(bar.AddControl(progress, 59145));
    EXPECT_EQ(bar.GetPaneControl(2), progress);
    QPointer<CTextProgressCtrl> watch(progress);
    EXPECT_TRUE(bar.RemoveIndicator(59145));
    EXPECT_TRUE(watch.isNull()) << "the pane's control goes with it";
    EXPECT_FALSE(bar.RemoveIndicator(59145));
    // Removing a pane shifts the later panes down by one, so 59137 moves from index 3 to index 2.
    EXPECT_EQ(bar.CommandToIndex(59137), 2);

    // GetPaneText returns the stored text, "Ready", even while showMessage covers the pane.
    // Setting new text during the prompt only updates what is stored.
    EXPECT_TRUE(bar.SetPaneText(1, "Ready"));
    bar.showMessage("Open an existing Tavlex file");
    EXPECT_EQ(bar.GetPaneText(1), "Ready");
    bar.SetPaneText(1, "Loading URL...");
    // The list of text widgets is taken once, so the later checks also require that SetPaneText
    // keeps the same text widgets instead of creating new ones.
    auto texts = bar.findChildren<CStatusPaneText*>();
    auto shows = [&](const QString& s) {
        return std::any_of(texts.begin(), texts.end(), [&](CStatusPaneText* t) { return t->text() == s; });
    };
    EXPECT_TRUE(shows("Open an existing Tavlex file"));
    // Another pane takes a text while the prompt shows: the prompt stays in the message pane alone.
    bar.SetPaneText(2, "12 URLs");
    bar.SetPaneText(0, "Checking");
    EXPECT_TRUE(shows("12 URLs"));
    EXPECT_TRUE(shows("Checking"));
    // Exactly one text widget may show the prompt, even after two other panes received new texts.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](CStatusPaneText* t) { return t->text() == "Open an existing Tavlex file"; }),
              1);
    bar.clearMessage();
    // The last stored text returns, "Loading URL...", not the earlier "Ready".
    EXPECT_TRUE(shows("Loading URL...")) << "the pane text returns when the prompt goes";
}

// A pane added, dropped or restyled is the only one the bar draws again:
// the panes it does not move keep their widgets and are left alone.
TEST(MainStatusBar, OnePaneChangedLeavesTheOthersAlone) {
    using S = CMainStatusBar;
    CMainStatusBar bar;
    // Pane 1 has id 0 and is given width 0. It is the message pane, and the test's own comments
    // have it give or take the room when other panes change.
    ASSERT_TRUE(bar.SetIndicators({10, 0, 5, 6}));
    ASSERT_TRUE(bar.SetPaneStyle(0, S::SBPS_POPOUT));
    const char* texts[] = {"logo", "message", "five", "six"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(bar.SetPaneWidth(i, i == 1 ? 0 : 40));
        ASSERT_TRUE(bar.SetPaneText(i, texts[i]));
    }
    bar.resize(400, 24);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The pane widget is found as the parent of the text widget showing that text. A QPointer is
    // used so that a deleted pane shows up as null later.
    const auto paneOf = [&](const char* text) {
        for (CStatusPaneText* t : bar.findChildren<CStatusPaneText*>())
            if (t->text() == text) return QPointer<QWidget>(t->parentWidget());
        return QPointer<QWidget>();
    };
    QPointer<QWidget> logo = paneOf("logo"), message = paneOf("message"), six = paneOf("six");
    ASSERT_TRUE(logo && message && six);
    tavlex_test::EventCounter paints{QEvent::Paint};
    tavlex_test::EventCounter layouts{QEvent::LayoutRequest};
    paints.Watch(&bar);
    layouts.Watch(&bar);
    // Only the children that exist now are watched. A widget created by a later step is not
    // counted.
    for (QWidget* w : bar.findChildren<QWidget*>()) {
        paints.Watch(w);
        layouts.Watch(w);
    }
    // The paints of each pane since the last settle.
    const auto settle = [&] {
        QTest::qWait(30);
        QHash<QObject*, int> n;
        for (QObject* pane : {static_cast<QObject*>(logo.data()), static_cast<QObject*>(message.data()),
                              static_cast<QObject*>(six.data())})
            if (pane) n[pane] = paints.Count(pane);
        paints.Clear();
        return n;
    };
    // This first settle throws away the paints from showing the window, so each later count starts
    // from zero.
    settle();
    // A new text is drawn where it stands: nothing in the bar, nor the window
    // around it, is laid out for it.
    layouts.Clear();
    ASSERT_TRUE(bar.SetPaneText(1, "another message, longer than the one before"));
    const QHash<QObject*, int> drawn = settle();
    EXPECT_GT(drawn.value(message.data()), 0);
    EXPECT_EQ(drawn.value(six.data()), 0);
    EXPECT_EQ(layouts.Count(QEvent::LayoutRequest), 0);

    // Each step states whether the last pane and the message pane must repaint. The logo pane must
    // never repaint.
    struct Step { const char* what; std::function<void()> change; bool sixDrawn, messageDrawn; };
    const Step steps[] = {
        {"restyle the last", [&] { bar.SetPaneStyle(3, S::SBPS_POPOUT); }, true, false},
        {"the same style again", [&] { bar.SetPaneStyle(3, S::SBPS_POPOUT); }, false, false},
        // The message pane gives or takes the room: the last pane stays where it is.
        {"drop the third", [&] { bar.RemoveIndicator(5); }, false, true},
        {"add it back", [&] { bar.AddIndicator(2, 5, 40); }, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QHash<QObject*, int> n = settle();
        EXPECT_EQ(n.value(logo.data()), 0) << "a pane that did not move";
        EXPECT_EQ(n.value(six.data()) > 0, step.sixDrawn);
        EXPECT_EQ(n.value(message.data()) > 0, step.messageDrawn);
    }
    // QPointers that are still valid show that no step recreated the untouched panes.
    EXPECT_TRUE(logo && message && six) << "the other panes keep their widgets";
    EXPECT_EQ(bar.GetPaneStyle(3), int(S::SBPS_POPOUT));
    // The pane added back with id 5 sits at index 2 again, and the count is back to four.
    EXPECT_EQ(bar.CommandToIndex(5), 2);
    EXPECT_EQ(bar.GetCount(), 4);
}

// Bar, mask and flag constants select which QScrollBar and which property each call changes.
// Initialize refuses a widget that is not a QAbstractScrollArea, and until it succeeds
// SetScrollPos returns 0.
TEST(FlatScrollHelper, CallsReachTheScrollAreaBars) {
    QAbstractScrollArea area;
    area.resize(200, 200);
    CFlatScrollHelper helper;
    QLabel notScrollable;
    EXPECT_FALSE(helper.Initialize(&notScrollable));
    EXPECT_EQ(helper.SetScrollPos(CFlatScrollHelper::SB_VERT, 3), 0);

    ASSERT_TRUE(helper.Initialize(&area));
    CFlatScrollHelper::ScrollInfo in;
    // With range 0..99 and a page of 10, the last page starts at 99 - 10 + 1 = 90, which becomes
    // the bar's maximum. GetScrollInfo still returns the nMax of 99 and the page size that were
    // passed in.
    in.fMask = CFlatScrollHelper::SIF_RANGE | CFlatScrollHelper::SIF_PAGE | CFlatScrollHelper::SIF_POS;
    in.nMin = 0;
    in.nMax = 99;
    in.nPage = 10;
    in.nPos = 30;
    EXPECT_EQ(helper.SetScrollInfo(CFlatScrollHelper::SB_VERT, &in), 30);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), 90) << "the last page starts at 90";
    CFlatScrollHelper::ScrollInfo out;
    out.fMask = CFlatScrollHelper::SIF_ALL;
    ASSERT_TRUE(helper.GetScrollInfo(CFlatScrollHelper::SB_VERT, &out));
    EXPECT_EQ(out.nMin, 0);
    EXPECT_EQ(out.nMax, 99);
    EXPECT_EQ(out.nPage, 10u);
    EXPECT_EQ(out.nPos, 30);
    // SetScrollPos returns the previous position, 30. The new value of 200 is clamped to 90.
    EXPECT_EQ(helper.SetScrollPos(CFlatScrollHelper::SB_VERT, 200), 30);
    EXPECT_EQ(helper.GetScrollPos(CFlatScrollHelper::SB_VERT), 90) << "kept inside the range";

    EXPECT_TRUE(helper.SetScrollRange(CFlatScrollHelper::SB_HORZ, 5, 50));
    int lo = 0, hi = 0;
    ASSERT_TRUE(helper.GetScrollRange(CFlatScrollHelper::SB_HORZ, &lo, &hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 50);

    // SB_BOTH disables both bars. Re-enabling only the horizontal bar is then checked on its own.
    EXPECT_TRUE(helper.EnableScrollBar(CFlatScrollHelper::SB_BOTH, CFlatScrollHelper::ESB_DISABLE_BOTH));
    EXPECT_FALSE(area.horizontalScrollBar()->isEnabled());
    EXPECT_TRUE(helper.EnableScrollBar(CFlatScrollHelper::SB_HORZ, CFlatScrollHelper::ESB_ENABLE_BOTH));
    EXPECT_TRUE(area.horizontalScrollBar()->isEnabled());
    EXPECT_TRUE(helper.ShowScrollBar(CFlatScrollHelper::SB_VERT, false));
    EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The width property is applied to the vertical bar's width. Property 0x40 has no matching bar
    // property, so it is refused.
    EXPECT_TRUE(helper.SetScrollProp(CFlatScrollHelper::WSB_PROP_CXVSCROLL, 9));
    int width = 0;
    EXPECT_TRUE(helper.GetScrollProp(CFlatScrollHelper::WSB_PROP_CXVSCROLL, &width));
    EXPECT_EQ(area.verticalScrollBar()->width(), 9);
    EXPECT_FALSE(helper.SetScrollProp(0x40, 1)) << "no counterpart: refused";

    // After Uninitialize the window pointer stays set but calls fail, and Initialize can attach to
    // the same area again.
    EXPECT_TRUE(helper.Uninitialize());
    EXPECT_EQ(helper.Window(), &area) << "stays attached";
    EXPECT_FALSE(helper.EnableScrollBar(CFlatScrollHelper::SB_HORZ, 0));
    EXPECT_TRUE(helper.Initialize(&area));
}
