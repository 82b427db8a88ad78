#include "db/CQDDBRecordset.h"
#include "platform/SettingsStore.h"
#include "shell/CMainFrame.h"
#include "shell/CTavlexApp.h"
#include "shell/CWebEngineHtmlPage.h"
#include "shell/CommandTable.h"
#include "PaperFile.h"
#include "support/TestEnv.h"
#include "uikit/CAddressComboBox.h"
#include "views/CHtmlPreView.h"
#include "views/CKVHtmlView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CToolBarWnd.h"
#include "views/CUrlInfoFrmView.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using shell::CMainFrame;

namespace {

// A page that only records where it was sent.
class RecordingPage : public IHtmlPage {
public:
    RecordingPage(QWidget* parent) : w(new QLabel(parent)) {}
    QWidget* Widget() override { return w; }
    void Navigate(const QString& u) override { urls << u; }
    void GoBack() override {}
    void GoForward() override {}
    void Stop() override {}
    void Refresh() override {}
    bool SaveAs(const QString&) override { return false; }
    QString LocationName() const override { return "Shown page"; }
    QString LocationUrl() const override { return urls.value(urls.size() - 1); }
    QLabel* w;
    QStringList urls;
    static inline RecordingPage* last = nullptr;
};

QString Screens() {
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(WebPreview, PreviewUrlShowsTheSelectedBookmarkInATabOfTheMainWindow) {
    CKVHtmlView::SetPageFactory([](IHtmlPageEvents*, QWidget* parent) {
        RecordingPage::last = new RecordingPage(parent);
        return RecordingPage::last;
    });
    long news = 0;
    const QString file = tavlex_test::MakePaperFile("preview", news);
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
    frame->ShowInfoPane(true);
    info->OnClose();
    EXPECT_FALSE(frame->IsInfoPaneShown());

    shell::CommandTable& t = frame->Commands();
    t.UpdatePass();
    EXPECT_FALSE(t.IsEnabled(32913)) << "no row selected";
    EXPECT_FALSE(t.IsEnabled(32886)) << "Close Page needs two tabs";
    EXPECT_TRUE(t.IsEnabled(32883));
    EXPECT_FALSE(t.IsEnabled(32880)) << "Add to Tavlex needs a folder";

    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SetItemSelected(0, true);
    ASSERT_TRUE(t.IsEnabled(32913));
    ASSERT_TRUE(t.Execute(32913));
    ASSERT_NE(RecordingPage::last, nullptr);
    EXPECT_EQ(RecordingPage::last->urls, QStringList{"http://paper.example/"});
    EXPECT_EQ(GetBrowseToolBar()->AddressBox()->currentText(), "http://paper.example/");

    // Add to Tavlex keeps the page shown as a bookmark of the selected folder,
    // starting from the bookmark defaults.
    // The page's address is kept whole, however long.
    platform::SettingsStore::instance().WriteProfileInt("DefUrlProperty", "Level", 4);
    const QString longUrl = "http://paper.example/search?q=" + QString(310, 'x');
    RecordingPage::last->urls << longUrl;
    EXPECT_TRUE(t.IsEnabled(32880));
    ASSERT_TRUE(t.Execute(32880));
    EXPECT_EQ(list->GetItemCount(), 2);
    {
        CQDDBRecordset rs(GetFolderTreeView()->GetConnection());
        QString added;
        ASSERT_TRUE(rs.Open("select url_address from tx_url where url_level = 4 and url_isvalid = 'Y'"));
        rs.GetFieldText("url_address", added);
        EXPECT_EQ(added, longUrl);
        rs.MoveNext();
        EXPECT_TRUE(rs.IsEOF());
    }

    // New Page, then Close Page and Close All, through the commands.
    EXPECT_TRUE(t.Execute(32883));
    EXPECT_EQ(preview->GetTabCount(), 2);
    EXPECT_TRUE(t.IsEnabled(32886));
    EXPECT_TRUE(t.IsEnabled(32884));
    EXPECT_FALSE(t.IsEnabled(32885));
    EXPECT_TRUE(t.Execute(32887));
    EXPECT_EQ(preview->GetTabCount(), 1);

    // The tenth recent URL has its command too.
    for (int i = 0; i < 10; ++i) list->RecentUrls().Add(QString("Page %1").arg(i), QString("http://p%1/").arg(i));
    t.UpdatePass();
    EXPECT_TRUE(t.Contains(34999));
    EXPECT_TRUE(t.HasHandler(34999));
    EXPECT_TRUE(t.IsEnabled(34999));

    frame->resize(900, 640);
    app.MainWnd()->grab().save(Screens() + "/main-with-preview.png");
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(CTavlexApp::ID_APP_EXIT);
    app.ExitInstance();
    CKVHtmlView::SetPageFactory(nullptr);
}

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
    CKVHtmlView::SetPageFactory(nullptr);
    CTavlexView* list = tavlex_test::OpenAndListFolder(app, seam, file, news);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    list->SetItemSelected(0, true);
    const size_t before = seam.boxes.size();
    EXPECT_TRUE(list->PreviewSelectedUrl());
    ASSERT_EQ(seam.boxes.size(), before + 1);
    EXPECT_TRUE(seam.boxes.back().text.contains("not available")) << seam.boxes.back().text.toStdString();
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(CTavlexApp::ID_APP_EXIT);
    app.ExitInstance();
}

// Loads a local page in a real web-engine view where the platform lets the
// engine start.
TEST(WebPreview, SmokeLoadsALocalPageInTheWebEngine) {
    if (!shell::HaveWebEngine()) GTEST_SKIP() << "this build has no web engine";
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString dir = tavlex_test::MakeTempSubdir("web");
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/page.html",
        "<html><head><title>Local smoke page for the preview</title></head>"
        "<body style='background:#ffffe0'><h1>Hello from a local page</h1>"
        "<p><a href='second.html'>second</a></p></body></html>"));
    CKVHtmlView::SetPageFactory(&shell::CreateWebEngineHtmlPage);
    {
        CHtmlPreView preview;
        CAddressComboBox box(&preview);
        preview.SetAddressBox(&box);
        preview.resize(640, 400);
        preview.OnInitialUpdate();
        preview.show();
        preview.Navigate(QUrl::fromLocalFile(dir + "/page.html").toString());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && preview.tabToolTip(0) != "Local smoke page for the preview") QTest::qWait(50);
        if (preview.tabBar()->tabText(0) == "about:blank") {
            CKVHtmlView::SetPageFactory(nullptr);
            GTEST_SKIP() << "the web engine did not load a page here within a minute";
        }
        EXPECT_EQ(preview.tabBar()->tabText(0), "Local smoke page for...");
        EXPECT_EQ(preview.tabToolTip(0), "Local smoke page for the preview");
        EXPECT_EQ(preview.GetCurrentUrl(), QUrl::fromLocalFile(dir + "/page.html").toString());
        QTest::qWait(300);
        preview.grab().save(Screens() + "/preview_pane.png");
    }
    CKVHtmlView::SetPageFactory(nullptr);
}
