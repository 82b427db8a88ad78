/*
 * Tests for the HTML preview pane and its tabs, and for the helper parts around it: the recent URL
 * list, the URL info pane and the browse toolbar. Each tab's page is a FakePage made through the
 * factory installed with CKVHtmlView::SetPageFactory. A FakePage logs each request it gets in
 * calls, and it lets a test raise browser events through the IHtmlPageEvents pointer it was built
 * with. The fixture installs the factory before it builds the pane, registers the pane with
 * SetHtmlPreView and gives it an address box. Tests outside the fixture set and clear these
 * globals themselves.
 */
#include "uikit/CommandIds.h"
#include "views/CHtmlPreView.h"
#include "views/CKVHtmlView.h"
#include "views/CRecentUrlList.h"
#include "views/CToolBarWnd.h"
#include "views/CUrlInfoFrmView.h"
#include "views/IHtmlPage.h"

#include "FakeFrameServices.h"
#include "support/FakeMessageSeam.h"
#include "uikit/CAddressComboBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page that records what the tab logic asks of it and raises the events a
// browser would.
class FakePage : public IHtmlPage {
public:
    // made and destroyed are static and count across every test, so a test compares a difference
    // taken before and after, never the raw value.
    FakePage(IHtmlPageEvents* events, QWidget* parent) : events(events), widget(new QLabel(parent)) { ++made; }
    ~FakePage() override { ++destroyed; }
    QWidget* Widget() override { return widget; }
    void Navigate(const QString& u) override {
        calls << "navigate " + u;
        url = u;
    }
    void GoBack() override { calls << "back"; }
    void GoForward() override { calls << "forward"; }
    void GoHome(const QString& home) override { calls << "home " + home; }
    void Stop() override { calls << "stop"; }
    void Refresh() override { calls << "refresh"; }
    // The callback is held and not called, so the test decides when the save ends and whether it
    // succeeded.
    void SaveAs(const QString& path, std::function<void(bool)> done) override {
        calls << "save " + path;
        pendingSave = std::move(done);
    }
    QString LocationName() const override { return title; }
    QString LocationUrl() const override { return url; }

    IHtmlPageEvents* events;
    QLabel* widget;
    QStringList calls;
    QString title, url;
    std::function<void(bool)> pendingSave;   // the save's outcome, told when the test says
    static inline int made = 0, destroyed = 0;
};

// The static_cast holds only while the installed factory makes a FakePage for every view; a null
// view gives null.
FakePage* PageOf(CKVHtmlView* view) { return view ? static_cast<FakePage*>(view->Page()) : nullptr; }

struct PreviewFixture : ::testing::Test {
    void SetUp() override {
        // The factory must be in place before the pane exists, because any tab the pane makes asks
        // it for a page.
        CKVHtmlView::SetPageFactory([](IHtmlPageEvents* e, QWidget* parent) { return new FakePage(e, parent); });
        preview = std::make_unique<CHtmlPreView>();
        SetHtmlPreView(preview.get());
        address = new CAddressComboBox(preview.get());
        preview->SetAddressBox(address);
    }
    void TearDown() override {
        // The pane is destroyed while the factory is still set; address is not deleted here
        // because it was made with the pane as its parent.
        preview.reset();
        CKVHtmlView::SetPageFactory(nullptr);
    }
    // The tests set and read its fields: gateOpen and gateAsked for the Add to Tavlex gate, and
    // statusMode, modes and progress for the status bar.
    FakeFrameServices frame;
    std::unique_ptr<CHtmlPreView> preview;
    CAddressComboBox* address = nullptr;
};

} // namespace

TEST_F(PreviewFixture, NavigateWithoutATabMakesOneAndKeepsTheAddressList) {
    ASSERT_EQ(preview->GetTabCount(), 0);
    EXPECT_EQ(preview->GetCurrentTabView(), nullptr);
    EXPECT_FALSE(preview->CanGoBack()) << "no tab, no going back";
    // Navigating with no tab makes one; its label stays "about:blank" because the fake page raises
    // no title change.
    preview->Navigate("http://example.org/long/path");
    ASSERT_EQ(preview->GetTabCount(), 1);
    EXPECT_EQ(preview->tabBar()->tabText(0), "about:blank");
    EXPECT_EQ(PageOf(preview->GetCurrentTabView())->calls, QStringList{"navigate http://example.org/long/path"});
    EXPECT_EQ(address->currentText(), "http://example.org/long/path");

    // A beginning of a listed address, in any case, is not added again; a new one is.
    preview->Navigate("HTTP://EXAMPLE.org/long");
    preview->Navigate("http://other.example/");
    QStringList items;
    for (int i = 0; i < address->count(); ++i) items << address->itemText(i);
    EXPECT_EQ(items, (QStringList{"http://example.org/long/path", "http://other.example/"}));
    EXPECT_EQ(preview->GetTabCount(), 1);

    // HasTypedAddress follows the edit text alone, and NavigateTypedAddress sends that text to the
    // current page.
    address->setEditText("http://typed.example/");
    EXPECT_TRUE(preview->HasTypedAddress());
    preview->NavigateTypedAddress();
    EXPECT_EQ(PageOf(preview->GetCurrentTabView())->calls.last(), "navigate http://typed.example/");
    address->setEditText("");
    EXPECT_FALSE(preview->HasTypedAddress());
}

TEST_F(PreviewFixture, TabLabelsAndToolTipsFollowTheTitle) {
    // Labels keep the first 20 characters and add "..." when the title is longer. "Twenty-one
    // characters" has 21 characters, so it becomes "Twenty-one character...". "Nineteen
    // characters" is 19 characters, and the emoji counts as the 20th even though it takes two
    // UTF-16 units.
    const struct { const char* title; const char* label; } cases[] = {
        {"", ""},
        {"Twenty characters ok", "Twenty characters ok"},
        {"Twenty-one characters", "Twenty-one character..."},
        {"A rather long page title of a web site", "A rather long page t..."},
        // A title shows as written: "&" is no mnemonic.
        {"Tom & Jerry", "Tom & Jerry"},
        // The cut counts characters: an emoji at the cut stays whole.
        {"Nineteen characters\U0001F600 and more", "Nineteen characters\U0001F600..."},
        {"Twenty characters ok\U0001F600", "Twenty characters ok..."},
    };
    // A second OnInitialUpdate adds no tab.
    preview->OnInitialUpdate();
    preview->OnInitialUpdate();
    ASSERT_EQ(preview->GetTabCount(), 1) << "one first tab";
    CKVHtmlView* view = preview->GetCurrentTabView();
    for (const auto& c : cases) {
        PageOf(view)->title = c.title;
        view->OnTitleChange(c.title);
        // A tab text shows "&&" as one "&".
        EXPECT_EQ(preview->tabBar()->tabText(0).replace("&&", "&"), QString(c.label)) << c.title;
        EXPECT_FALSE(preview->tabBar()->tabText(0).remove("&&").contains('&')) << c.title;
        // The tool tip always carries the full title, with no cut.
        EXPECT_EQ(preview->tabToolTip(0), QString(c.title));
    }
    // A view that is no tab of the pane changes nothing.
    CKVHtmlView stray(preview.get());
    // The label stays the one set by the last case in the table.
    preview->OnTitleChanged(&stray);
    EXPECT_EQ(preview->tabBar()->tabText(0), "Twenty characters ok...");
}

TEST_F(PreviewFixture, NewPagesStopAtThirtyButPageWindowsAlwaysGetATab) {
    preview->OnInitialUpdate();
    EXPECT_FALSE(preview->CanClosePage()) << "the last tab stays";
    EXPECT_FALSE(preview->CanCloseAll());
    while (preview->CanAddTab()) preview->NewPage();
    ASSERT_EQ(preview->GetTabCount(), CHtmlPreView::kMaxTabs);
    // Each NewPage sends its tab home, and the newest tab is the current one.
    EXPECT_EQ(PageOf(preview->GetCurrentTabView())->calls, QStringList{"home " + CKVHtmlView::HomePage()});
    preview->NewPage();
    EXPECT_EQ(preview->GetTabCount(), 30);

    // A page's window gets a tab of its own, at the limit too: the page
    // being read stays.
    preview->setCurrentIndex(3);
    FakePage* reading = PageOf(preview->GetTabView(3));
    // OnNewWindow2 appends a tab at index 30, past the limit, makes it current and returns that
    // tab's page for the new window, while tab 3 keeps its own page.
    IHtmlPage* target = reading->events->OnNewWindow2();
    ASSERT_EQ(preview->GetTabCount(), 31);
    EXPECT_EQ(target, preview->GetTabView(30)->Page());
    EXPECT_EQ(preview->GetCurTab(), 30);
    EXPECT_NE(target, reading);
    EXPECT_EQ(PageOf(preview->GetTabView(3)), reading);
    EXPECT_FALSE(preview->CanAddTab());
    // Two closes take 31 tabs down to 29, below the limit, so new pages are allowed again.
    preview->CloseCurrentPage();
    preview->CloseCurrentPage();
    EXPECT_EQ(preview->GetTabCount(), 29);
    EXPECT_TRUE(preview->CanAddTab());
    // A window raised from any tab, here tab 0, still goes to the end, at index 29.
    target = PageOf(preview->GetTabView(0))->events->OnNewWindow2();
    EXPECT_EQ(preview->GetTabCount(), 30);
    EXPECT_EQ(target, preview->GetCurrentTabView()->Page());
    EXPECT_EQ(preview->GetCurTab(), 29);

    // Tab stepping and Close All.
    EXPECT_TRUE(preview->HasPrevTab());
    EXPECT_FALSE(preview->HasNextTab());
    preview->SelectPrevTab();
    EXPECT_EQ(preview->GetCurTab(), 28);
    EXPECT_TRUE(preview->HasNextTab());
    // Close All destroys the pages of all 30 tabs and leaves one new tab that has not made a page
    // yet.
    const int before = FakePage::destroyed;
    preview->CloseAllPages();
    EXPECT_EQ(preview->GetTabCount(), 1);
    EXPECT_EQ(FakePage::destroyed - before, 30);
    EXPECT_FALSE(preview->GetCurrentTabView()->HasPage()) << "a fresh tab starts no page";
}

TEST_F(PreviewFixture, BrowseCommandsReachTheCurrentPageAndFollowItsStates) {
    // After NewTab there are two tabs, and index 1 is the current one.
    preview->OnInitialUpdate();
    preview->NewTab();
    CKVHtmlView* view = preview->GetCurrentTabView();
    FakePage* page = PageOf(view);
    EXPECT_FALSE(preview->CanGoBack());
    EXPECT_FALSE(preview->CanGoForward());
    // Back and forward flags are kept per tab from the page's command state events; an unknown
    // command id such as 0xFFFF changes neither.
    view->OnCommandStateChange(IHtmlPageEvents::CSC_NAVIGATEBACK, true);
    EXPECT_TRUE(preview->CanGoBack());
    EXPECT_FALSE(preview->CanGoForward());
    view->OnCommandStateChange(IHtmlPageEvents::CSC_NAVIGATEFORWARD, true);
    view->OnCommandStateChange(IHtmlPageEvents::CSC_NAVIGATEBACK, false);
    view->OnCommandStateChange(0xFFFF, false);
    EXPECT_FALSE(preview->CanGoBack());
    EXPECT_TRUE(preview->CanGoForward());
    preview->setCurrentIndex(0);
    EXPECT_FALSE(preview->CanGoForward()) << "the flags are the current tab's";
    preview->setCurrentIndex(1);

    // Each browse command goes to the current tab's page, in the order it was given, and GoHome
    // passes CKVHtmlView::HomePage().
    preview->GoBack();
    preview->GoForward();
    preview->GoHome();
    preview->StopPage();
    preview->RefreshPage();
    EXPECT_EQ(page->calls, (QStringList{"back", "forward", "home " + CKVHtmlView::HomePage(), "stop", "refresh"}));
    // GetCurrentUrl reads the page's LocationUrl, which is empty until the test sets url.
    EXPECT_EQ(preview->GetCurrentUrl(), "");
    page->url = "http://x.example/";
    EXPECT_EQ(preview->GetCurrentUrl(), "http://x.example/");

    // Add to Tavlex passes the gate first and takes the page's title and address.
    QStringList added;
    // The record callback gets the page's LocationName and LocationUrl.
    preview->SetAddRecord([&](const QString& name, const QString& url) { added << name + "|" + url; });
    page->title = "X page";
    // The gate is asked on every attempt; while it is closed nothing is recorded, so gateAsked
    // ends at 2 with one record.
    frame.gateOpen = false;
    preview->AddPageToBookmarks();
    EXPECT_TRUE(added.isEmpty());
    frame.gateOpen = true;
    preview->AddPageToBookmarks();
    EXPECT_EQ(added, QStringList{"X page|http://x.example/"});
    EXPECT_EQ(frame.gateAsked, 2);
}

// The save's outcome comes later; only a failed one is reported.
TEST_F(PreviewFixture, SaveAsReportsAPageThatWasNotSaved) {
    // The seam answers file dialogs from QueueFiles, records each file request, and collects the
    // message boxes that would be shown.
    tavlex_test::FakeMessageSeam seam;
    preview->OnInitialUpdate();
    CKVHtmlView* view = preview->GetCurrentTabView();
    view->Navigate2("http://x.example/");
    FakePage* page = PageOf(view);
    page->title = "A/B: page";
    // Pass one succeeds and pass two fails, so exactly one message is expected.
    for (bool saved : {true, false}) {
        seam.QueueFiles({"/tmp/out/page.html"});
        preview->SavePageAs();
        ASSERT_TRUE(page->pendingSave) << saved;
        EXPECT_EQ(page->calls.last(), "save /tmp/out/page.html");
        EXPECT_TRUE(seam.boxes.empty()) << "nothing is said before the save ends";
        // std::exchange empties pendingSave before the call, so on the next pass the ASSERT sees a
        // newly started save and not this one.
        std::exchange(page->pendingSave, nullptr)(saved);
    }
    EXPECT_EQ(seam.texts(), QStringList{"The page could not be saved."});
    // Each SavePageAs asks for a file once, whatever the outcome.
    ASSERT_EQ(seam.fileRequests.size(), 2u);
}

TEST_F(PreviewFixture, ProgressGoesToTheStatusBar) {
    // The expected values match whole-number division of progress by max / 100, capped at 100,
    // with -1 when max / 100 is 0 or progress is negative. For example 99/199 gives 99 / 1 = 99,
    // 250/100 gives 250 capped to 100, and 10/50 gives -1.
    const struct { long progress, max; int percent; } cases[] = {
        {5000, 10000, 50}, {0, 0, -1}, {10, 50, -1}, {-1, 100, -1}, {100, 100, 100}, {250, 100, 100},
        {99, 199, 99}, {1, 100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKVHtmlView::ProgressPercent(c.progress, c.max), c.percent) << c.progress << "/" << c.max;

    preview->OnInitialUpdate();
    CKVHtmlView* view = preview->GetCurrentTabView();
    // Only the 5000/10000 update gives a percent; -1 and 30/50 give -1 and report nothing. The
    // loading mode 2 is set once, and completing the navigation puts the mode back to 0.
    frame.statusMode = 0;
    view->OnProgressChange(5000, 10000);
    view->OnProgressChange(-1, 10000);
    view->OnProgressChange(30, 50);
    EXPECT_EQ(frame.modes, QList<int>{2}) << "loading mode once";
    EXPECT_EQ(frame.progress, QList<int>{50});
    view->OnNavigateComplete2("http://x/");
    EXPECT_EQ(frame.statusMode, 0);
}

TEST_F(PreviewFixture, RightClickOnATabMakesItCurrentAndShowsTheMenu) {
    // The pane must be sized, shown and exposed so that tabRect gives a real position for the
    // click.
    preview->resize(500, 300);
    preview->OnInitialUpdate();
    preview->NewTab();
    preview->NewTab();
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    int asked = 0;
    // The provider is static. The menu closes itself on the next turn of the event loop so the
    // popup does not block the test, and it is reset at the end so that later tests do not use it.
    CHtmlPreView::SetMenuProvider([&](QWidget* parent) {
        ++asked;
        auto* m = new QMenu(parent);
        m->addAction("x");
        QTimer::singleShot(0, m, &QMenu::close);
        return m;
    });
    const QRect first = preview->tabBar()->tabRect(0);
    QTest::mouseClick(preview->tabBar(), Qt::RightButton, {}, first.center());
    EXPECT_EQ(preview->GetCurTab(), 0);
    EXPECT_EQ(asked, 1);
    CHtmlPreView::SetMenuProvider(nullptr);
}

TEST(CRecentUrlList, KeepsTenNewestFirstWithoutDuplicates) {
    CRecentUrlList list;
    list.Add("a", "http://a/");
    list.Add("a", "http://a/");
    list.Add("A", "http://a/");
    list.Add("a", "http://A/");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0).name, "a");
    EXPECT_EQ(list.GetAt(0).url, "http://A/");
    // The existing pair stays at index 2, the oldest place.
    list.Add("a", "http://a/");
    EXPECT_EQ(list.GetCount(), 3) << "an existing pair is neither moved nor doubled";
    EXPECT_EQ(list.GetAt(2).url, "http://a/");
    for (int i = 0; i < 8; ++i) list.Add(QString("n%1").arg(i), QString("http://n%1/").arg(i));
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetAt(0).name, "n7");
    EXPECT_EQ(list.GetAt(9).name, "A") << "a full list lost its oldest entry";
    EXPECT_EQ(list.GetAt(9).url, "http://a/");
    list.Add("eleventh", "http://11/");
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetAt(0).name, "eleventh");
    EXPECT_EQ(list.GetAt(9).name, "a") << "the oldest went";
    EXPECT_EQ(list.GetAt(9).url, "http://A/");
    // An index out of range, whether 10 or -1, gives an empty entry.
    EXPECT_EQ(list.GetAt(10).name, "");
    EXPECT_EQ(list.GetAt(-1).url, "");
}

TEST(CRecentUrlList, MenuGetsOneItemPerEntryUpToTheTenth) {
    QMenu menu;
    QList<QAction*> actions;
    for (int i = 0; i < 10; ++i) actions << new QAction("...", &menu);
    // Command ids from ID_RECENT_URL_FIRST up to nine past it map to the ten actions; any other id
    // gives null.
    auto actionFor = [&](int id) -> QAction* {
        const int n = id - ID_RECENT_URL_FIRST;
        return n >= 0 && n < 10 ? actions[n] : nullptr;
    };
    // Only the first recent action is in the menu, in front of "after", which marks where the
    // items are placed.
    menu.addAction(actions[0]);
    QAction* other = menu.addAction("after");
    CRecentUrlList list;
    list.UpdateMenu(&menu, actionFor);
    EXPECT_EQ(menu.actions().size(), 2) << "nothing changes without entries";
    for (int i = 0; i < 10; ++i) list.Add(QString("Page %1").arg(i), QString("http://p%1/").arg(i));
    // Running the update twice checks that it does not add the items a second time: the ten items,
    // newest first and numbered as "&n", take the place before "after".
    for (int pass = 0; pass < 2; ++pass) {
        list.UpdateMenu(&menu, actionFor);
        const QList<QAction*> shown = menu.actions();
        ASSERT_EQ(shown.size(), 11);
        EXPECT_EQ(shown[0]->text(), "&1 Page 9");
        EXPECT_EQ(shown[9], actions[9]) << "the tenth entry has its own command";
        EXPECT_EQ(shown[9]->text(), "&10 Page 0");
        EXPECT_EQ(shown[10], other);
        EXPECT_EQ(list.MenuItemCount(), 10);
    }
}

TEST(CUrlInfoFrmView, CaptionAndCloseButton) {
    CUrlInfoFrmView pane;
    int closed = 0;
    pane.SetCloseHandler([&] { ++closed; });
    pane.resize(175, 300);
    pane.show();
    EXPECT_EQ(pane.Caption()->text(), "URL info");
    // The caption spans the full width at a height of 19; the 16 by 15 close button sits 2 pixels
    // in from the right, at 175 - 16 - 2 = 157.
    EXPECT_EQ(pane.Caption()->geometry(), QRect(0, 0, 175, 19));
    EXPECT_EQ(pane.CloseButton()->geometry(), QRect(157, 2, 16, 15));
    pane.CloseButton()->click();
    EXPECT_EQ(closed, 1);
}

TEST(CToolBarWnd, ButtonsFromTheCommandsAndTheAddressBox) {
    QObject owner;
    QHash<int, QAction*> actions;
    // Each action's text is its command id, so the toolbar's actions can be mapped back to ids.
    // Separators map to 0 and the address box widget maps to ID_WEB_ADDRESS.
    auto actionFor = [&](int id) {
        if (!actions.contains(id)) actions[id] = new QAction(QString::number(id), &owner);
        return actions[id];
    };
    CToolBarWnd bar;
    ASSERT_TRUE(bar.CreateToolBar(actionFor));
    EXPECT_EQ(bar.height(), 23);
    QList<int> ids;
    for (QAction* a : bar.ToolBar()->actions())
        ids << (a->isSeparator()                                         ? 0
                : bar.ToolBar()->widgetForAction(a) == bar.AddressBox() ? ID_WEB_ADDRESS
                                                                        : a->text().toInt());
    EXPECT_EQ(ids, (QList<int>{ID_WEB_NEW_PAGE, ID_WEB_SAVE_AS, 0, ID_WEB_HOME, 0, ID_WEB_BACK, ID_WEB_FORWARD, 0,
                               ID_WEB_STOP, 0, ID_WEB_REFRESH, 0, ID_WEB_ADD_TO_TAVLEX, 0, ID_WEB_ADDRESS, 0,
                               ID_WEB_NAVIGATE, 0, ID_WEB_PREV_PAGE, ID_WEB_NEXT_PAGE, 0, ID_WEB_CLOSE_PAGE,
                               ID_WEB_CLOSE_ALL}));
    EXPECT_EQ(bar.AddressBox()->width(), 350);

    CToolBarWnd missing;
    // When no action is returned for the commands, CreateToolBar reports failure.
    EXPECT_FALSE(missing.CreateToolBar([](int) { return nullptr; }));
}

TEST(CToolBarWnd, EnterInTheAddressBoxShowsTheAddressOnce) {
    FakeFrameServices frame;
    // With no fixture here, the test sets and later clears the page factory and the registered
    // pane itself.
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents* e, QWidget* parent) { return new FakePage(e, parent); });
    QObject owner;
    CToolBarWnd bar;
    bar.CreateToolBar([&](int id) { return new QAction(&owner); });
    CHtmlPreView preview;
    SetHtmlPreView(&preview);
    preview.SetAddressBox(bar.AddressBox());
    preview.OnInitialUpdate();
    // The address is already in the list, so Enter must navigate to it exactly once.
    bar.AddressBox()->addItem("http://known.example/");
    bar.show();
    bar.AddressBox()->setEditText("http://known.example/");
    QTest::keyClick(bar.AddressBox()->lineEdit(), Qt::Key_Return);
    // The wait and the event processing let any handling that Enter left queued run before the
    // check.
    QTest::qWait(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(PageOf(preview.GetCurrentTabView())->calls, QStringList{"navigate http://known.example/"});
    SetHtmlPreView(nullptr);
    CKVHtmlView::SetPageFactory(nullptr);
}
