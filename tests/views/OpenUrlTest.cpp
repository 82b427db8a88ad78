/*
 * Tests how CTavlexView opens bookmarks from a temporary bookmark file. OpenFixture builds a News
 * folder with two bookmarks, loads it into the list, and replaces CBrowserLauncher's desktop
 * opener with one that only records each address. The tests check several cases: opening without a
 * selection does nothing, and the last-access time is written only when the frame is not
 * read-only. Browser start failures show as message texts, and a check's committed write survives
 * an open that had to wait for its lock. A 50 MB name opens at its full address but is kept cut in
 * the recent list.
 */
#include "FakeFrameServices.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "platform/SettingsStore.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "util/CBrowserLauncher.h"
#include "util/TextUtil.h"
#include "views/CRecentUrlList.h"
#include "views/CTavlexView.h"

#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using tavlex_test::BookmarkFileBuilder;

namespace {

struct OpenFixture : ::testing::Test {
    void SetUp() override {
        file = std::make_unique<BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("open") + "/open.tx");
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "News");
        // This address contains a space, so the tests compare parsed QUrls rather than raw text.
        first = file->AddBookmark(folder, "First", "http://first.example/a b");
        file->AddBookmark(folder, "Second", "http://second.example/");
        ASSERT_TRUE(list.Create());
        frame.connection = &file->connection();
        ASSERT_TRUE(list.LoadFolderUrls(&file->connection(), folder));
        // The opener returns true, so every open counts as launched and the test can count them in
        // opened.
        CBrowserLauncher::SetDesktopOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    // An empty function replaces the lambda, which captures this and must not be called once the
    // fixture is gone.
    void TearDown() override { CBrowserLauncher::SetDesktopOpener({}); }
    QString LastAccess(long id) {
        CQDDBRecordset rs(&file->connection());
        QString v = "<none>";
        if (rs.Open(QStringLiteral("select url_lastacctime from tx_url where url_id = %1").arg(id)) && !rs.IsEOF())
            rs.GetFieldText("url_lastacctime", v);
        return v;
    }
    // Selects exactly the given row and clears every other one; a row outside the list clears the
    // whole selection.
    void SelectRow(int row) {
        for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemSelected(i, i == row);
    }

    FakeFrameServices frame;
    std::unique_ptr<BookmarkFileBuilder> file;
    // Declared after file, so it is destroyed first, while the connection it loaded from still
    // exists.
    CTavlexView list;
    long folder = 0, first = 0;
    QStringList opened;
};

TEST_F(OpenFixture, OpeningTheSelectedBookmarkSetsItsLastAccessUnlessReadOnly) {
    tavlex_test::FakeMessageSeam seam;
    list.OpenSelectedUrl();
    EXPECT_TRUE(opened.isEmpty()) << "no row selected: nothing";

    // Rows are found by their item data, the bookmark id, because the test does not rely on list
    // order.
    int row = -1;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemData(i) == first) row = i;
    ASSERT_GE(row, 0);
    SelectRow(row);
    // While read-only, the open still reaches the opener, but no time is written.
    frame.readOnly = true;
    list.OpenSelectedUrl();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrl(opened[0]), QUrl::fromUserInput("http://first.example/a b"));
    EXPECT_TRUE(LastAccess(first).isEmpty()) << "a read-only file stays as it is";

    frame.readOnly = false;
    list.OpenSelectedUrl();
    EXPECT_EQ(opened.size(), 2);
    // 19 characters is the same length as the time text the concurrency test writes; the actual
    // value is printed on failure.
    EXPECT_EQ(LastAccess(first).size(), 19) << LastAccess(first).toStdString();
    EXPECT_TRUE(seam.boxes.empty());

    // A bookmark that is not a row of the file opens and writes nothing.
    EXPECT_TRUE(list.OpenUrl("Gone", "http://gone.example/", 999999));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(LastAccess(999999), "<none>");
}

TEST_F(OpenFixture, ABrowserThatCannotStartIsReportedInWords) {
    tavlex_test::FakeMessageSeam seam;
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // BrowseProg 2 with a BRWPath naming a program that does not exist makes the launch fail. The
    // test expects one box with the error text, and the recording opener stays unused.
    store.WriteProfileInt("SystemOption", "BrowseProg", 2);
    store.WriteProfileString("SystemOption", "BRWPath", "no-such-browser-here \"%1\"");
    EXPECT_TRUE(list.OpenUrl("First", "http://first.example/", first));
    EXPECT_EQ(seam.texts(), QStringList{"The specified file was not found."});
    EXPECT_TRUE(opened.isEmpty());
    // An address starting with "-" is refused with its own message, yet OpenUrl still returns
    // true.
    EXPECT_TRUE(list.OpenUrl("Bad", "-e evil", -1));
    EXPECT_EQ(seam.texts().size(), 2);
    EXPECT_EQ(seam.texts().at(1), "An address that begins with \"-\" is not opened.");
}

// A check commits its result while the bookmark is being opened (the
// last-access write waits for the check's lock): the result stays.
TEST_F(OpenFixture, OpeningABookmarkKeepsACheckResultCommittedMeanwhile) {
    tavlex_test::FakeMessageSeam seam;
    std::atomic<bool> holding{false};
    // The thread takes the file's write lock with begin immediate and changes first's check
    // columns. It then keeps the change uncommitted for 300 ms.
    std::thread checkWriter([&] {
        CQDDBConnect check;
        // A failing ASSERT here only returns from the lambda, so holding stays false and the main
        // thread reports the failure.
        ASSERT_TRUE(check.OpenAccess(file->path(), "", CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(check.Execute("begin immediate"));
        ASSERT_TRUE(check.Execute(QStringLiteral("update tx_url set url_isvalid = 'N', url_imp_title = 'Fetched', "
                                                 "url_lastchktime = '2026-12-17 10:00:00', url_ischecking = 'N' "
                                                 "where url_id = %1").arg(first)));
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(check.CommitTrans());
    });
    // waited counts milliseconds in 2 ms steps, so the main thread gives up after about 10
    // seconds.
    for (int waited = 0; !holding && waited < 10000; waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!holding) {
        checkWriter.join();
        FAIL() << "the check's connection could not take the file";
    }
    // This open runs while the other connection holds the lock. Its last-access write must wait
    // for the commit rather than fail or overwrite the check's columns.
    EXPECT_TRUE(list.OpenUrl("First", "http://first.example/", first));
    checkWriter.join();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(LastAccess(first).size(), 19) << LastAccess(first).toStdString();
    CQDDBRecordset rs(&file->connection());
    // The three columns are joined with | so a single comparison checks all of them.
    ASSERT_TRUE(rs.Open(QStringLiteral("select url_isvalid || '|' || url_imp_title || '|' || url_lastchktime as v "
                                       "from tx_url where url_id = %1").arg(first)));
    QString result;
    rs.GetFieldText("v", result);
    EXPECT_EQ(result, "N|Fetched|2026-12-17 10:00:00");
    EXPECT_TRUE(seam.boxes.empty());
}

} // namespace

// A bookmark named with 50 MB opens at its whole address; Explore History
// keeps and shows of its name what a menu shows.
TEST_F(OpenFixture, AHugeNameOpensAndIsRememberedCut) {
    // hex of 26214400 zero bytes gives 52428800 '0' characters, and replace turns every one into
    // 'n'.
    ASSERT_TRUE(file->Exec(QStringLiteral("update tx_url set url_name = replace(hex(zeroblob(26214400)), '0', 'n') "
                                          "where url_id = %1").arg(first)));
    // Reloading puts the huge name into the list row.
    ASSERT_TRUE(list.LoadFolderUrls(&file->connection(), folder));
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemSelected(i, list.GetItemData(i) == first);
    list.OpenSelectedUrl();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrl(opened[0]), QUrl::fromUserInput("http://first.example/a b"));
    ASSERT_EQ(list.RecentUrls().GetCount(), 1);
    const QString name = list.RecentUrls().GetAt(0).name;
    // The recent list keeps only kMaxShownChars + 1 characters of the name.
    EXPECT_EQ(name, QString(kMaxShownChars + 1, QLatin1Char('n')));
    // The menu text built from that kept name stays within kMaxShownChars + 4 characters.
    EXPECT_LE(CRecentUrlList::MenuText(0, name).size(), kMaxShownChars + 4);
}
