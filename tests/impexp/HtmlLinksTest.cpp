#include "ImpExpFixture.h"

#include "../uikit/ScreenDir.h"
#include "impexp/CHtmlLinkParser.h"
#include "impexp/CImportHtmlDlg.h"
#include "support/PaintedTexts.h"
#include "support/WriteLockHolder.h"
#include "platform/MessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/ControlIds.h"
#include "util/TextUtil.h"

#include <QPushButton>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

TEST(HtmlLinkParser, TheLinksOfAPage) {
    const struct {
        const char* html;
        const char* links;   // name|address, one per line
    } cases[] = {
        // A mail link in between is passed over and the listing goes on; https is taken.
        {"<A HREF=\"http://one/\">One</A> <a href=\"http://two/\">Two</a> <a href=\"mailto:x@y\">mail</a>"
         " <a href=\"https://four/\">Four</a>",
         "One|http://one/\nTwo|http://two/\nFour|https://four/"},
        // Single quotes, relative links and anchors without an address are passed over.
        {"<a href='http://single/'>s</a><a href=\"/rel\">r</a><a name=\"x\">n</a><a href=\"http://ok/\">ok</a>",
         "ok|http://ok/"},
        // An image's alt text names the link; a font and other markup leave their text.
        {"<a href=\"http://img/\"><img src=\"a.png\" alt=\"Logo\"></a>"
         "<a  target=\"_blank\" href=\"http://font/\"><font color=red>Red <b>bold</b></font></a>",
         "Logo|http://img/\nRed bold|http://font/"},
        // Entities decoded in both; line breaks in the text become one blank.
        {"<a href=\"http://e/?a=1&amp;b=2\">Caf&eacute; &amp;\n  bar</a>", "Caf\u00e9 & bar|http://e/?a=1&b=2"},
        // The last character of the file counts; a link never closed runs to the end of the page.
        {"<a href=\"http://last/\">last</a>", "last|http://last/"},
        {"<a href=\"http://open/\">open", "open|http://open/"},
        {"<a href=\"http://x/\">x</A><abbr>no</abbr><area href=\"http://area/\">", "x|http://x/"},
        // Elements whose names start with "a" do not close a link.
        {"<a href=\"http://who/\">The <abbr title=\"w\">WHO</abbr> <address>site</address></a >"
         "<a href=\"http://next/\">next</a>",
         "The WHO site|http://who/\nnext|http://next/"},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const auto& l : CHtmlLinkParser::Links(QString::fromUtf8(c.html))) got << l.name + "|" + l.address;
        EXPECT_EQ(got.join('\n'), QString::fromUtf8(c.links)) << c.html;
    }
}

// Anchors that mark places and are never closed, and links left open,
// take no link's text: every <a href> of the page gives its link.
TEST(HtmlLinkParser, AnchorsWithoutTheirEndTakeNoOtherLink) {
    const char page[] =
        "<html><body>\n"
        "<a name=\"top\"><h1>Links</h1>\n"
        "<ul>\n"
        "<li><a href=\"http://one.example/\">One</a>\n"
        "<li><a id=\"x\"/>\n"
        "<li><a href=\"http://two.example/\">Two</a>\n"
        "<li><a href=\"http://three.example/\">Three, never closed\n"
        "<li><A NAME=\"mid\">Middle\n"
        "<li><a href=\"http://four.example/\">Four</a>\n"
        "</ul>\n"
        "<a href=\"#top\">Back to the top</a>\n"
        "</body></html>\n";
    QStringList got;
    for (const auto& l : CHtmlLinkParser::Links(QString::fromUtf8(page))) got << l.name + "|" + l.address;
    EXPECT_EQ(got.join('\n'), "One|http://one.example/\nTwo|http://two.example/\n"
                              "Three, never closed|http://three.example/\nFour|http://four.example/");
}

TEST_F(ImpExpFixture, TheTickedLinksOfAPageBecomeBookmarks) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "Links"); });
    const QString page = dir + "/page.htm";
    tavlex_test::WriteTestFile(page, "<html><meta charset=\"utf-8\"><body><ul>"
                                     "<li><a href=\"http://first.example/\">First</a>"
                                     "<li><a href=\"https://second.example/\">Zweite Seite \xC3\xBC</a>"
                                     "<li><a href=\"http://third.example/\">Third</a></ul></body></html>");
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(Item(into), into);
    dlg.SetFilePath(page);
    ASSERT_TRUE(dlg.LoadLinks());
    QTimer::singleShot(0, [&] {
        CFlatListCtrl* list = dlg.List();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(1)->text(0), QString::fromUtf8("Zweite Seite \xC3\xBC"));
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(list->GetExtendedStyle(), 0x125u) << "check boxes, grid lines, full rows, flat bars";
        dlg.OnSelectAll();
        list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        dlg.grab().save(uikit_test::ScreenDir() + "/html-links.png");
        dlg.accept();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.BookmarksAdded(), 2);
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id").arg(into)),
              QString::fromUtf8("First|http://first.example/\nZweite Seite \xC3\xBC|https://second.example/"));
    CImportHtmlDlg missing;
    missing.SetFilePath(dir + "/none.htm");
    EXPECT_FALSE(missing.LoadLinks());
    EXPECT_TRUE(missing.GetError().contains("none.htm"));
}

// A link text of megabytes is listed and stored whole, but the list lays
// out only what a row can show of it, and its address's tool tip too.
TEST_F(ImpExpFixture, AHugeLinkTextIsCutForTheListAndStoredWhole) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "Links"); });
    const QByteArray huge(4 * 1024 * 1024, 'n');
    const QString page = dir + "/huge.htm";
    tavlex_test::WriteTestFile(page, "<a href=\"http://huge.example/" + huge + "\">" + huge + "</a>");
    tavlex_test::PaintedTexts painted;   // outlives the dialog that draws with it
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(Item(into), into);
    dlg.SetFilePath(page);
    ASSERT_TRUE(dlg.LoadLinks());
    dlg.List()->setStyle(&painted);
    QTimer::singleShot(0, [&] {
        QTreeWidgetItem* row = dlg.List()->topLevelItem(0);
        EXPECT_EQ(row->text(0).size(), huge.size());
        EXPECT_LE(row->toolTip(1).size(), kMaxShownChars + 1);
        dlg.List()->grab();
        dlg.OnSelectAll();
        dlg.accept();
    });
    dlg.DoModal();
    EXPECT_EQ(painted.Longest().size(), kMaxShownChars + 1);
    EXPECT_TRUE(painted.Longest().endsWith(QChar(0x2026)));
    EXPECT_EQ(Count(QString("select length(url_name) from tx_url where url_type_id = %1").arg(into)), huge.size());
}

// A page of more links than the list takes at a time lists each link once,
// in the page's order, and OK adds each once.
TEST_F(ImpExpFixture, ALongPageListsAndAddsEachLinkOnce) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "Links"); });
    constexpr int kLinks = 4500;   // more than two takes of the list
    QByteArray page;
    for (int i = 0; i < kLinks; ++i) page += "<li><a href=\"http://l" + QByteArray::number(i) + "/\">L" + QByteArray::number(i) + "</a>\n";
    const QString file = dir + "/long.htm";
    ASSERT_TRUE(tavlex_test::WriteTestFile(file, page));
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(Item(into), into);
    dlg.SetFilePath(file);
    ASSERT_TRUE(dlg.LoadLinks(20000));
    ASSERT_FALSE(dlg.IsLoading());
    CFlatListCtrl* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), kLinks);
    int firstWrong = -1;
    for (int i = 0; i < kLinks && firstWrong < 0; ++i)
        if (list->topLevelItem(i)->text(1) != QString("http://l%1/").arg(i)) firstWrong = i;
    EXPECT_EQ(firstWrong, -1) << "that row lists " << list->topLevelItem(firstWrong)->text(1).toStdString();
    QTimer::singleShot(0, [&] {
        dlg.OnSelectAll();
        dlg.accept();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.BookmarksAdded(), kLinks);
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_type_id = %1").arg(into)), kLinks);
    EXPECT_EQ(Count(QString("select count(distinct url_address) from tx_url where url_type_id = %1").arg(into)), kLinks);
}

// The list of a long page fills while the dialog is up; Cancel then ends
// the reading and the dialog at once, and nothing is added or reported.
TEST_F(ImpExpFixture, CancelEndsTheLinkListWhileItIsRead) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "Links"); });
    QByteArray page;
    for (int i = 0; i < 200000; ++i) page += "<li><a href=\"http://l" + QByteArray::number(i) + "/\">Link</a>\n";
    const QString file = dir + "/long.htm";
    ASSERT_TRUE(tavlex_test::WriteTestFile(file, page));
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(Item(into), into);
    dlg.SetFilePath(file);
    ASSERT_TRUE(dlg.LoadLinks(0));
    bool loadingAtCancel = false, okEnabled = true;
    QTimer::singleShot(0, [&] {
        loadingAtCancel = dlg.IsLoading();
        okEnabled = uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDOK)->isEnabled();
        dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(loadingAtCancel);
    EXPECT_FALSE(okEnabled);   // OK waits for the whole list
    EXPECT_EQ(dlg.BookmarksAdded(), 0);
    EXPECT_TRUE(dlg.GetError().isEmpty()) << dlg.GetError().toStdString();
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_type_id = %1").arg(into)), 0);
}

// A page of tens of thousands of links is listed, all ticked and added
// with the window turning its events all the way.
TEST_F(ImpExpFixture, ALongPageIsListedTickedAndAddedWithoutAFreeze) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "Links"); });
    constexpr int kLinks = 100000;
    QByteArray page;
    for (int i = 0; i < kLinks; ++i) page += "<li><a href=\"http://l" + QByteArray::number(i) + "/\">L" + QByteArray::number(i) + "</a>\n";
    const QString file = dir + "/many.htm";
    ASSERT_TRUE(tavlex_test::WriteTestFile(file, page));
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(Item(into), into);
    dlg.SetFilePath(file);
    qint64 gap = 0, endedAt = 0;
    {
        tavlex_test::GapMeter meter;
        ASSERT_TRUE(dlg.LoadLinks(0));
        // Select All once the list is whole, then OK once every row is ticked.
        QTimer poll;
        bool chosen = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* all = uikit::FindCtrlAs<QPushButton>(&dlg, CImportHtmlDlg::IDC_SELECT_ALL);
            auto* ok = uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDOK);
            if (!dlg.isVisible() || dlg.IsLoading() || !all->isEnabled() || !ok->isEnabled()) return;
            if (!chosen) {
                all->click();
                chosen = true;
                return;
            }
            ok->click();
        });
        poll.start(20);
        EXPECT_EQ(dlg.DoModal(), platform::IDOK);
        gap = meter.longest();
        endedAt = meter.longestEndedAt();
    }
    std::printf("[ gap      ] %d links listed, ticked and added: longest gap %lld ms\n", kLinks, (long long)gap);
    EXPECT_LT(gap, 500) << "the longest ended " << endedAt << " ms in";
    EXPECT_EQ(dlg.BookmarksAdded(), kLinks);
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_type_id = %1").arg(into)), kLinks);
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id desc limit 1").arg(into)),
              QString("L%1|http://l%1/").arg(kLinks - 1));
}
