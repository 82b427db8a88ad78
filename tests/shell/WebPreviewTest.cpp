/*
 * Drives the bookmark program's web preview, its address box and its browser launching through the
 * whole running application and the command table. Most tests install a factory on CKVHtmlView
 * that builds RecordingPage objects, so each navigation is recorded as a string instead of
 * rendered, and RecordingPage::last points at the newest such page. State shared between tests
 * lives in statics and settings: the page factory, RecordingPage::last, the desktop opener of
 * CBrowserLauncher and profile values such as LBPreviewUrl; tests that change them set most of
 * them back at their end. A run that starts the app ends by queueing a yes answer, sending
 * ID_APP_EXIT and calling ExitInstance, in that order. The two tests that need a real web engine
 * skip themselves where the build or the machine cannot run it.
 */
#include "db/CQDDBRecordset.h"
#include "platform/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CTavlexApp.h"
#include "shell/CWebEngineHtmlPage.h"
#include "shell/CommandTable.h"
#include "PaperFile.h"
#include "support/FakePrograms.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"
#include "uikit/CAddressComboBox.h"
#include "uikit/CommandIds.h"
#include "views/CHtmlPreView.h"
#include "views/CKVHtmlView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CToolBarWnd.h"
#include "views/CRecentUrlList.h"
#include "views/CUrlInfoFrmView.h"
#include "util/CBrowserLauncher.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using shell::CMainFrame;

namespace {

// A page that only records where it was sent.
class RecordingPage : public IHtmlPage {
public:
    // The label is created as a child of the widget the factory is given, so Qt deletes it with
    // that parent; RecordingPage does not delete it itself.
    RecordingPage(QWidget* parent) : w(new QLabel(parent)) {}
    // A page closed with its window is no page a later test may look at.
    ~RecordingPage() override {
        // Clearing only when this object is the newest page leaves a pointer to a later page
        // untouched.
        if (last == this) last = nullptr;
    }
    QWidget* Widget() override { return w; }
    // Only appends, so urls keeps every navigation in order, duplicates included; tests compare
    // either the whole list or its last entry.
    void Navigate(const QString& u) override { urls << u; }
    void GoBack() override {}
    void GoForward() override {}
    void Stop() override {}
    void Refresh() override {}
    // Reports failure through the callback at once and writes no file.
    void SaveAs(const QString&, std::function<void(bool)> done) override { done(false); }
    QString LocationName() const override { return "Shown page"; }
    // The newest recorded address; on an empty list the index is 0 - 1 = -1, and
    // QStringList::value gives an empty QString for it.
    QString LocationUrl() const override { return urls.value(urls.size() - 1); }
    QLabel* w;
    QStringList urls;
    // Shared by all tests: each factory lambda overwrites it with the page it just built.
    static inline RecordingPage* last = nullptr;
};

// mkpath also succeeds when the folder already exists, so every call returns a usable path for
// screenshots under the build directory.
QString Screens() {
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(WebPreview, PreviewUrlShowsTheSelectedBookmarkInATabOfTheMainWindow) {
    // Installed before InitInstance, so any page the preview makes from start-up on comes from
    // this factory.
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents*, QWidget* parent) {
        RecordingPage::last = new RecordingPage(parent);
        return RecordingPage::last;
    });
    // Filled in by MakePaperFile and later passed on to name the folder to list.
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("preview", news);
    // Records message boxes in seam.boxes and hands out queued answers and file names in place of
    // real dialogs.
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    auto* preview = qobject_cast<CHtmlPreView*>(frame->Pane(CMainFrame::SlotPreview));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview, GetHtmlPreView());
    EXPECT_EQ(preview->GetTabCount(), 1);
    EXPECT_EQ(preview->tabPosition(), QTabWidget::South);
    EXPECT_NE(qobject_cast<CToolBarWnd*>(frame->Pane(CMainFrame::SlotBrowseBar)), nullptr);
    auto* info = qobject_cast<CUrlInfoFrmView*>(frame->Pane(CMainFrame::SlotUrlInfo));
    ASSERT_NE(info, nullptr);
    // Shown first, so the close below is seen as a change from shown to hidden.
    frame->ShowInfoPane(true);
    info->OnClose();
    EXPECT_FALSE(frame->IsInfoPaneShown());

    shell::CommandTable& t = frame->Commands();
    // A pass is run so that the states checked below reflect the window right after start-up.
    t.UpdatePass();
    EXPECT_FALSE(t.IsEnabled(ID_PREVIEW_URL)) << "no row selected";
    EXPECT_FALSE(t.IsEnabled(ID_WEB_CLOSE_PAGE)) << "Close Page needs two tabs";
    EXPECT_TRUE(t.IsEnabled(ID_WEB_NEW_PAGE));
    EXPECT_FALSE(t.IsEnabled(ID_WEB_ADD_TO_TAVLEX)) << "Add to Tavlex needs a folder";

    // Opens the paper file through the seam and lists the given folder in the list view.
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SetItemSelected(0, true);
    ASSERT_TRUE(t.IsEnabled(ID_PREVIEW_URL));
    ASSERT_TRUE(t.Execute(ID_PREVIEW_URL));
    ASSERT_NE(RecordingPage::last, nullptr);
    // Exactly one navigation, to the bookmark's address, and the address box shows the same text.
    EXPECT_EQ(RecordingPage::last->urls, QStringList{"http://paper.example/"});
    EXPECT_EQ(GetBrowseToolBar()->AddressBox()->currentText(), "http://paper.example/");

    // Add to Tavlex keeps the page shown as a bookmark of the selected folder,
    // starting from the bookmark defaults.
    // The page's address is kept whole, however long.
    platform::SettingsStore::instance().WriteProfileInt("DefUrlProperty", "Level", 4);
    // 30 characters of prefix plus 310 of query make a 340-character address, checked below to
    // come back whole from the database.
    const QString longUrl = "http://paper.example/search?q=" + QString(310, 'x');
    // Appended directly so it becomes the page's LocationUrl, as if the page had gone there,
    // without calling Navigate.
    RecordingPage::last->urls << longUrl;
    EXPECT_TRUE(t.IsEnabled(ID_WEB_ADD_TO_TAVLEX));
    ASSERT_TRUE(t.Execute(ID_WEB_ADD_TO_TAVLEX));
    EXPECT_EQ(list->GetItemCount(), 2);
    {
        // Reads the file's database through the tree's connection to see what was actually stored.
        CQDDBRecordset rs(GetFolderTreeView()->GetConnection());
        QString added;
        // The level 4 written as a default just above picks the new row; MoveNext and IsEOF below
        // then prove it is the only one.
        ASSERT_TRUE(rs.Open("select url_address from tx_url where url_level = 4 and url_isvalid = 'Y'"));
        rs.GetFieldText("url_address", added);
        EXPECT_EQ(added, longUrl);
        rs.MoveNext();
        EXPECT_TRUE(rs.IsEOF());
    }

    // New Page, then Close Page and Close All, through the commands.
    EXPECT_TRUE(t.Execute(ID_WEB_NEW_PAGE));
    EXPECT_EQ(preview->GetTabCount(), 2);
    EXPECT_TRUE(t.IsEnabled(ID_WEB_CLOSE_PAGE));
    // The checks expect the new tab to be current: a page exists before it and none after it.
    EXPECT_TRUE(t.IsEnabled(ID_WEB_PREV_PAGE));
    EXPECT_FALSE(t.IsEnabled(ID_WEB_NEXT_PAGE));
    // Close All leaves one tab, not none.
    EXPECT_TRUE(t.Execute(ID_WEB_CLOSE_ALL));
    EXPECT_EQ(preview->GetTabCount(), 1);

    // The tenth recent URL has its command too.
    for (int i = 0; i < 10; ++i) list->RecentUrls().Add(QString("Page %1").arg(i), QString("http://p%1/").arg(i));
    // A pass after the additions, so the recent-URL commands are updated before they are checked.
    t.UpdatePass();
    // These check in turn that the id is registered, has a handler and is on.
    EXPECT_TRUE(t.Contains(ID_RECENT_URL_LAST));
    EXPECT_TRUE(t.HasHandler(ID_RECENT_URL_LAST));
    EXPECT_TRUE(t.IsEnabled(ID_RECENT_URL_LAST));

    frame->resize(900, 640);
    // grab renders the window into an image, saved for inspection.
    app.MainWnd()->grab().save(Screens() + "/main-with-preview.png");
    // Queued so that a question asked on exit is answered yes instead of waiting for the user.
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
    // Cleared so later tests do not get RecordingPage objects.
    CKVHtmlView::SetPageFactory(nullptr);
}

// With "Preview URL in Tavlex on Mouse Click" a click previews the row
// clicked, not the one selected before; the first click after a load too.
TEST(WebPreview, AClickPreviewsTheRowClicked) {
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents*, QWidget* parent) {
        RecordingPage::last = new RecordingPage(parent);
        return RecordingPage::last;
    });
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("clickpreview", news);
    // Written before the app starts; turned back to 0 at the end of the test.
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "LBPreviewUrl", 1);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 640);
    frame->show();
    // A real mouse click needs an exposed window, so that the view's rows have geometry to aim at.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->ShowPreview(true);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    // A second row lets the clicks below move from one row to another.
    ASSERT_TRUE(list->AddUrlRecord("Second paper", "http://second.example/", news));
    list->RefreshList();
    ASSERT_EQ(list->GetItemCount(), 2);
    QTreeView* view = list->ReportView();
    // Empty while no page has been made yet.
    auto shown = [] { return RecordingPage::last ? RecordingPage::last->urls : QStringList(); };
    // Clicks the middle of the row's first cell, then waits up to 2000 ms for the newest recorded
    // address to equal the row's second column.
    auto click = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        const QString address = list->GetItemText(row, 1);   // the URL column
        return QTest::qWaitFor([&] { return !shown().isEmpty() && shown().last() == address; }, 2000);
    };
    // Nothing is selected yet, which is the case of the first click after a load.
    ASSERT_FALSE(list->HasSelection());
    EXPECT_TRUE(click(0)) << "the first click after the load";
    EXPECT_TRUE(click(1)) << "the row clicked, not the one selected before";
    EXPECT_TRUE(click(0));
    // Three clicks, three navigations: selection changes alone add none.
    EXPECT_EQ(shown().size(), 3);
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "LBPreviewUrl", 0);
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
    CKVHtmlView::SetPageFactory(nullptr);
}

// Explore History lists the bookmarks opened in the browser, and an entry
// chosen opens again.
TEST(WebPreview, ExploreHistoryListsOpenedBookmarksAndOpensThem) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("history", news);
    QList<QUrl> opened;
    // Records each address and reports success, so no real browser starts.
    CBrowserLauncher::SetDesktopOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    shell::CommandTable& t = frame->Commands();
    QMenu* history = nullptr;
    // The menu is found among the objects tied to the first recent-URL action, by its title with
    // the & mnemonic.
    for (QObject* o : t.Action(ID_RECENT_URL_FIRST)->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o); m && m->title() == "Explore &History") history = m;
    ASSERT_NE(history, nullptr);
    // Emitting aboutToShow lets the menu rebuild its entries; disabled entries get " (off)" so the
    // comparisons show their state.
    auto items = [&] {
        emit history->aboutToShow();
        QStringList texts;
        for (QAction* a : history->actions())
            if (a->isVisible()) texts << a->text() + (a->isEnabled() ? "" : " (off)");
        return texts;
    };
    // Before anything was opened, the menu holds one disabled "..." entry.
    EXPECT_EQ(items(), QStringList{"... (off)"});

    list->SetItemSelected(0, true);
    ASSERT_TRUE(t.Execute(ID_OPEN_URL));   // Explore URL
    ASSERT_EQ(opened.size(), 1);
    // "&1" is the first entry's mnemonic prefix, followed by the bookmark's name.
    EXPECT_EQ(items(), QStringList{"&1 Daily paper"});
    opened.clear();
    // Running the first recent-URL command opens its address again through the same opener.
    ASSERT_TRUE(t.Execute(ID_RECENT_URL_FIRST));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://paper.example/")});
    EXPECT_EQ(items(), QStringList{"&1 Daily paper"}) << "the same bookmark is listed once";
    // Neither opening showed a message box.
    EXPECT_TRUE(seam.boxes.empty());
    // An empty function puts back the launcher's own opener.
    CBrowserLauncher::SetDesktopOpener({});
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// The last case shows that leading spaces and a mixed-case scheme are still taken as a javascript
// address.
TEST(WebPreview, JavascriptAddressesAreNotPreviewed) {
    const struct { const char* address; bool shown; } cases[] = {
        {"http://example.org/", true},
        {"file:///tmp/page.html", true},
        {"javascript:alert(1)", false},
        {"  JavaScript:void(0)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::IsPreviewableAddress(c.address), c.shown) << c.address;
}

// As root the engine would end the whole program unless its sandbox was
// switched off on purpose.
TEST(WebPreview, TheEngineRunsForRootOnlyWithItsSandboxSwitchedOff) {
    // Not root is never blocked; as root, only a disable value of "1" or a --no-sandbox word among
    // the flags unblocks. "0" does not count, and "--no-sandboxing" is a different word, so it
    // stays blocked.
    const struct { bool root; const char* disable; const char* flags; bool blocked; } cases[] = {
        {false, "", "", false},
        {true, "", "", true},
        {true, "0", "", true},
        {true, "1", "", false},
        {true, "", "--disable-gpu --no-sandbox", false},
        {true, "", "--no-sandboxing", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::WebEngineBlockedForRoot(c.root, c.disable, c.flags), c.blocked)
            << c.root << " '" << c.disable << "' '" << c.flags << "'";
}

// Without a page to show it in, Preview says so instead of doing nothing.
TEST(WebPreview, PreviewWithoutTheEngineSaysItIsNotAvailable) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("noengine", news);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // Cleared after InitInstance, because start-up may install the engine's factory.
    CKVHtmlView::SetPageFactory(nullptr);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SetItemSelected(0, true);
    // Counted first, so only a box shown by the preview itself is measured.
    const size_t before = seam.boxes.size();
    // Still true: the request is handled, by a message instead of a page.
    EXPECT_TRUE(list->PreviewSelectedUrl());
    ASSERT_EQ(seam.boxes.size(), before + 1);
    EXPECT_TRUE(seam.boxes.back().text.contains("not available")) << seam.boxes.back().text.toStdString();
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// A local page in a real web-engine view, where the platform lets the engine
// start: its title on the tab, Save As and its outcome, no reading of other
// local files.
TEST(WebPreview, TheWebEngineShowsSavesAndConfinesALocalPage) {
    if (!shell::HaveWebEngine()) GTEST_SKIP() << "this build has no web engine";
    // Per the root test above, a value of "1" lets the engine start even when the tests run as
    // root.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString dir = tavlex_test::MakeTempSubdir("web");
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/page.html",
        "<html><head><title>Local smoke page for the preview</title>"
        "<link rel='stylesheet' href='style.css'></head>"
        "<body style='background:#ffffe0'><h1>Hello from a local page</h1>"
        "<p><a href='second.html'>second</a></p></body></html>"));
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/style.css", "h1 { color: #804000; }"));
    // secret.txt is both the file the reader page tries to read and a file in the way of a folder
    // the first save below needs.
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/secret.txt", "secret"));
    // The script sets the title to "read:" plus the file's text if the request succeeds, or to
    // "blocked" on an error or an exception; the title is read back from the tab's tooltip.
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/reader.html",
        "<html><head><title>reading</title><script>"
        "var x = new XMLHttpRequest();"
        "x.onload = function() { document.title = 'read:' + x.responseText; };"
        "x.onerror = function() { document.title = 'blocked'; };"
        "try { x.open('GET', 'secret.txt'); x.send(); } catch (e) { document.title = 'blocked'; }"
        "</script></head><body>reader</body></html>"));
    // Real engine pages for this test, cleared on every way out of it.
    CKVHtmlView::SetPageFactory(&shell::CreateWebEngineHtmlPage);
    {
        CHtmlPreView preview;
        CAddressComboBox box(&preview);
        preview.SetAddressBox(&box);
        preview.resize(640, 400);
        // Called before the first navigation, as the frame's own start-up would.
        preview.OnInitialUpdate();
        preview.show();
        preview.Navigate(QUrl::fromLocalFile(dir + "/page.html").toString());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && preview.tabToolTip(0) != "Local smoke page for the preview") QTest::qWait(50);
        // GTEST_SKIP returns from the test body, so the factory is cleared here first; the reset
        // at the end would not run.
        if (preview.tabBar()->tabText(0) == "about:blank") {
            CKVHtmlView::SetPageFactory(nullptr);
            GTEST_SKIP() << "the web engine did not load a page here within a minute";
        }
        // The 32-character title is cut to its first 20 characters plus "..." on the tab; the
        // tooltip keeps it whole.
        EXPECT_EQ(preview.tabBar()->tabText(0), "Local smoke page for...");
        EXPECT_EQ(preview.tabToolTip(0), "Local smoke page for the preview");
        EXPECT_EQ(preview.GetCurrentUrl(), QUrl::fromLocalFile(dir + "/page.html").toString());
        // Gives the page time to be drawn before the screenshot.
        QTest::qWait(300);
        preview.grab().save(Screens() + "/preview_pane.png");

        // Save As tells the save's real outcome: a folder that cannot be made fails.
        tavlex_test::FakeMessageSeam seam;
        seam.QueueFiles({dir + "/secret.txt/page.html"});   // a file stands where the folder should
        // The save takes its file name from the seam and finishes later, so the test waits for the
        // message box.
        preview.SavePageAs();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 30000));
        EXPECT_EQ(seam.texts(), QStringList{"The page could not be saved."});
        seam.boxes.clear();
        seam.QueueFiles({dir + "/saved.html"});
        preview.SavePageAs();
        // Waits for saved.html to have content, then briefly for any late message box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile(dir + "/saved.html").size() > 0; }, 30000));
        QTest::qWait(200);
        EXPECT_TRUE(seam.boxes.empty());
        // No hidden .tavlex-page-* entry may be left beside the saved page.
        EXPECT_EQ(QDir(dir).entryList(QStringList{".tavlex-page-*"}, QDir::AllEntries | QDir::Hidden), QStringList{})
            << "no scratch folder is left";
        // The stylesheet is saved in the saved_files folder next to the page.
        EXPECT_TRUE(QDir(dir + "/saved_files").entryList(QDir::Files).contains("style.css"))
            << QDir(dir).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();

        // A save onto a disk that fills leaves the earlier page as it was.
        tavlex_test::SmallFileSystem fs(1024 * 1024);
        // Where no small file system can be made, this part is skipped without a failure.
        if (fs.ok()) {
            // A first save into the empty small file system must succeed; its bytes are kept for
            // comparison.
            seam.QueueFiles({fs.path() + "/kept.html"});
            preview.SavePageAs();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile(fs.path() + "/kept.html").size() > 0; }, 30000));
            QTest::qWait(200);
            ASSERT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
            QFile kept(fs.path() + "/kept.html");
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            const QByteArray before = kept.readAll();
            kept.close();
            // Takes up the remaining space; the "filler" entry in the listing below is what it
            // leaves.
            fs.Fill();
            seam.QueueFiles({fs.path() + "/kept.html"});
            preview.SavePageAs();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 30000));
            EXPECT_EQ(seam.texts(), QStringList{"The page could not be saved."});
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            // The failed save left the earlier page byte for byte.
            EXPECT_EQ(kept.readAll(), before);
            // Exactly these three entries: the failed save left no scratch or partial file behind.
            EXPECT_EQ(QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"filler", "kept.html", "kept_files"}));
            EXPECT_TRUE(QFile::exists(fs.path() + "/kept_files/style.css"));
            seam.boxes.clear();
        }

        // A local page cannot read the other files of the disk.
        preview.Navigate(QUrl::fromLocalFile(dir + "/reader.html").toString());
        // Waits up to 30 s for the script to reach either outcome, so a read that succeeds fails
        // the next check rather than timing out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.tabToolTip(0).startsWith("read:") ||
                                                 preview.tabToolTip(0) == "blocked"; }, 30000));
        EXPECT_EQ(preview.tabToolTip(0), "blocked");
    }
    CKVHtmlView::SetPageFactory(nullptr);
}

namespace {
// Exploring: the recent-URL menu's item texts, as the menu shows them.
QStringList HistoryItems(shell::CommandTable& t) {
    // Like the items lambda of the history test, but only enabled entries count; {"no menu"} makes
    // a missing menu fail any comparison visibly.
    QMenu* history = nullptr;
    for (QObject* o : t.Action(ID_RECENT_URL_FIRST)->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o); m && m->title() == "Explore &History") history = m;
    if (!history) return {"no menu"};
    emit history->aboutToShow();
    QStringList texts;
    for (QAction* a : history->actions())
        if (a->isVisible() && a->isEnabled()) texts << a->text();
    return texts;
}

// The first row whose first column equals the name, or -1 when none does.
int RowNamed(CTavlexView* list, const QString& name) {
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, 0) == name) return r;
    return -1;
}
} // namespace

// Explore History shows a name as written ("&" included) and lists only
// what did open: an opening refused at once, or given up by the desktop's
// opener right after it started, says so and leaves no entry.
TEST(WebPreview, ExploreHistoryShowsNamesAsWrittenAndListsOnlyWhatOpened) {
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("history-failures", news);
    tavlex_test::FakePrograms fake;
    // Exit code 0 at first; the fake is placed ahead on PATH, and the args check below expects the
    // launcher's default opener to run it.
    fake.add("xdg-open", 0);
    fake.prependToPath();
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    // A name with an ampersand, to see how the menu shows it.
    ASSERT_TRUE(list->AddUrlRecord("Tom & Jerry", "http://tom.example/", news));
    list->RefreshList();
    shell::CommandTable& t = frame->Commands();
    // The selection is cleared first, so only the named row is explored.
    auto explore = [&](const QString& name) {
        list->ReportView()->selectionModel()->clear();
        list->SetItemSelected(RowNamed(list, name), true);
        return t.Execute(ID_OPEN_URL);
    };

    ASSERT_TRUE(explore("Tom & Jerry"));
    // The fake opener writes its arguments after it is seen running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.args("xdg-open").isEmpty(); }, 10000));
    EXPECT_EQ(fake.args("xdg-open"), QStringList{"http://tom.example/"});
    // The menu text doubles & to && so Qt draws a literal ampersand rather than a mnemonic.
    EXPECT_EQ(HistoryItems(t), QStringList{"&1 Tom && Jerry"}) << "shows as \"1 Tom & Jerry\"";
    // A short wait in which a late failure would still show a box.
    QTest::qWait(300);
    EXPECT_TRUE(seam.boxes.empty());

    // The opener finds no browser.
    fake.setExitCode("xdg-open", 3);
    // The opener exits with 3; the failure box only comes after the process ends, hence the wait.
    ASSERT_TRUE(explore("Daily paper"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 10000));
    EXPECT_EQ(seam.texts(), QStringList{"The browser could not open the address."});
    // A failed opening adds no entry.
    EXPECT_EQ(HistoryItems(t), QStringList{"&1 Tom && Jerry"});

    // No opener at all.
    seam.boxes.clear();
    // An opener that refuses at once: the box is already there when Execute returns, so no wait is
    // needed.
    CBrowserLauncher::SetDesktopOpener([](const QUrl&) { return false; });
    ASSERT_TRUE(explore("Daily paper"));
    EXPECT_EQ(seam.texts(), QStringList{"The specified file was not found."});
    EXPECT_EQ(HistoryItems(t), QStringList{"&1 Tom && Jerry"});
    CBrowserLauncher::SetDesktopOpener({});
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// Typed into the address box with the keyboard: Enter fetches what was
// typed, not a longer address of the list that it begins (that one is only
// offered in a popup). Without the web engine Enter says the preview is
// not available, as Preview URL does.
TEST(WebPreview, TheAddressBoxFetchesWhatWasTyped) {
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents*, QWidget* parent) {
        RecordingPage::last = new RecordingPage(parent);
        return RecordingPage::last;
    });
    // Cleared so that a page left over from an earlier test cannot satisfy the waits below.
    RecordingPage::last = nullptr;
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 640);
    frame->ShowPreview(true);
    frame->show();
    frame->activateWindow();
    // Key clicks are sent to the window, so it must be the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CAddressComboBox* box = GetBrowseToolBar()->AddressBox();
    // Longer than the text typed below, so the completer has an entry to offer.
    box->addItem("http://example.test/page-two");
    QWindow* window = frame->windowHandle();
    // Clears, focuses and waits for focus, then sends each character to the window as a key click;
    // toLatin1 limits typed text to Latin-1.
    auto type = [&](const QString& text) {
        box->lineEdit()->clear();
        box->lineEdit()->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([box] { return box->lineEdit()->hasFocus(); }));
        for (QChar ch : text) QTest::keyClick(window, ch.toLatin1());
    };
    type("http://example.test/page");
    // The line edit holds only the typed text: the completion was not filled in inline.
    EXPECT_EQ(box->lineEdit()->text(), "http://example.test/page") << "nothing written ahead of the typing";
    EXPECT_TRUE(box->completer()->popup()->isVisible()) << "the longer address is offered";
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return RecordingPage::last && !RecordingPage::last->urls.isEmpty(); }));
    EXPECT_EQ(RecordingPage::last->urls, QStringList{"http://example.test/page"});

    // An address differing only in case is not taken for the typed one.
    type("HTTP://example.test/page-two");
    QTest::keyClick(window, Qt::Key_Return);
    // Waits for a second navigation, then checks that the typed spelling was the one fetched.
    ASSERT_TRUE(QTest::qWaitFor([] { return RecordingPage::last->urls.size() == 2; }));
    EXPECT_EQ(RecordingPage::last->urls.last(), "HTTP://example.test/page-two");
    EXPECT_TRUE(seam.boxes.empty());

    // From here on no page can be made.
    CKVHtmlView::SetPageFactory(nullptr);
    type("http://other.example/");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }));
    EXPECT_TRUE(seam.boxes.back().text.contains("not available")) << seam.boxes.back().text.toStdString();
    EXPECT_EQ(seam.boxes.size(), 1u);
    // The earlier page received no new navigation.
    EXPECT_EQ(RecordingPage::last->urls.size(), 2);
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// With "Preview URL in Tavlex on Mouse Click" on and no web engine, the
// first click says so; the clicks after it only select, until there is an
// engine again.
TEST(WebPreview, WithoutTheEngineAClickSaysSoOnceAndThenOnlySelects) {
    // Cleared so that only a page made in this test counts later.
    RecordingPage::last = nullptr;
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("clicknoengine", news);
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "LBPreviewUrl", 1);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // Start-up installs the engine's pages where the machine has them.
    CKVHtmlView::SetPageFactory(nullptr);
    auto* frame = qobject_cast<CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    frame->resize(900, 640);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->ShowPreview(true);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddUrlRecord("Second paper", "http://second.example/", news));
    list->RefreshList();
    ASSERT_EQ(list->GetItemCount(), 2);
    QTreeView* view = list->ReportView();
    // Waits 50 ms after each click rather than for a result, since no page is expected to record
    // anything.
    auto click = [&](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        QTest::qWait(50);
    };
    // Alternating rows: each click must still select the row clicked.
    for (int row : {0, 1, 0, 1}) {
        click(row);
        EXPECT_EQ(list->GetSelectedIndex(), row);
    }
    // Four clicks, a single box.
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("not available")) << seam.boxes[0].text.toStdString();

    // With a factory back, the next click previews again.
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents*, QWidget* parent) {
        RecordingPage::last = new RecordingPage(parent);
        return RecordingPage::last;
    });
    click(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return RecordingPage::last && !RecordingPage::last->urls.isEmpty(); }));
    // The address is the clicked row's second column.
    EXPECT_EQ(RecordingPage::last->urls.last(), list->GetItemText(0, 1));
    // No further box once pages can be made.
    EXPECT_EQ(seam.boxes.size(), 1u);
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "LBPreviewUrl", 0);
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
    CKVHtmlView::SetPageFactory(nullptr);
}

// A page that opens windows by itself (from a timer, again and again) gets
// no tab; a link with a target that the user clicks still opens its tab.
TEST(WebPreview, APageOpensNoTabByItselfButALinkTheUserClicksDoes) {
    if (!shell::HaveWebEngine()) GTEST_SKIP() << "this build has no web engine";
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString dir = tavlex_test::MakeTempSubdir("opener");
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/second.html", "<html><head><title>second</title></head></html>"));
    // window.open is called every 50 ms, five times, after which the title becomes "tried"; the
    // link fills the whole page (display block, height 100vh), so a click at (100, 100) lands on
    // it.
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/opener.html",
        "<html><head><title>opener</title><script>"
        "var tries = 0;"
        "function again() { window.open('second.html'); if (++tries < 5) setTimeout(again, 50);"
        "                   else document.title = 'tried'; }"
        "setTimeout(again, 50);"
        "</script></head><body style='margin:0'>"
        "<a href='second.html' target='_blank' style='display:block;height:100vh;background:#ccf'>a new tab</a>"
        "</body></html>"));
    CKVHtmlView::SetPageFactory(&shell::CreateWebEngineHtmlPage);
    {
        CHtmlPreView preview;
        CAddressComboBox box(&preview);
        preview.SetAddressBox(&box);
        preview.resize(640, 400);
        preview.OnInitialUpdate();
        preview.show();
        preview.Navigate(QUrl::fromLocalFile(dir + "/opener.html").toString());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && preview.tabToolTip(0) != "tried") QTest::qWait(50);
        // The factory is cleared before skipping, because GTEST_SKIP leaves the test body.
        if (preview.tabToolTip(0) != "tried") {
            CKVHtmlView::SetPageFactory(nullptr);
            GTEST_SKIP() << "the web engine did not run the page here within a minute";
        }
        // Leaves time for any late tab from the page's calls to appear.
        QTest::qWait(300);
        EXPECT_EQ(preview.GetTabCount(), 1) << "the page's own window.open calls";

        // The engine's view is found by its object name among the first tab's children.
        QWidget* web = preview.GetTabView(0)->findChild<QWidget*>("webView");
        ASSERT_NE(web, nullptr);
        // The click goes to the view's focus proxy when it has one, otherwise to the view itself.
        QWidget* target = web->focusProxy() ? web->focusProxy() : web;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(100, 100));
        // Waits up to 15 s for the link's new tab.
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.GetTabCount() == 2; }, 15000)) << "the link clicked";
    }
    CKVHtmlView::SetPageFactory(nullptr);
}
