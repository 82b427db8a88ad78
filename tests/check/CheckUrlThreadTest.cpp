// Checks against the local test server, through the program's path: the
// scheduler queues, the store claims and writes, the check thread fetches.
#include "CheckFileFixture.h"

#include "check/CCheckLog.h"
#include "check/CCheckProgress.h"
#include "check/CCheckUrlThread.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBRecordset.h"
#include "support/LocalHttpServer.h"

#include <QFile>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::CheckFileFixture;
using tavlex_test::CheckThreadFixture;
using tavlex_test::LocalHttpServer;
using tavlex_test::UrlCell;
using tavlex_test::WaitFor;

namespace {

QByteArray logBytes() {
    QFile f(CCheckLog::DefaultPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(CheckThreadFixture, ACheckWritesItsResultsAndHoldsTheMarkOnlyWhileItRuns) {
    QByteArray page = "<html><head><title>It's here</title><meta name=\"keywords\" content=\"k1,k2\">"
                      "<meta name=\"description\" content=\"about\"></head><body>hello</body></html>";
    auto r = LocalHttpServer::Page(page);
    r.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
    r.headerDelayMs = 800;   // long enough to see the mark
    server.setRoute("/page", r);
    const long ok = file->AddBookmark(folder, "old name", server.url("/page"),
                                      {{"url_updatettl", "Y"}, {"url_isduplicated", "Y"}, {"url_dologs", "old error"}});
    const long missing = file->AddBookmark(folder, "gone", server.url("/missing"), {{"url_ischecking", "N"}});

    scheduler.Enqueue(path, {ok});
    ASSERT_TRUE(scheduler.StartSchedule());
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, ok, "url_ischecking") == "Y"; }));
    EXPECT_TRUE(WaitFor([&] { return shownUrl() == server.url("/page"); }));
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == 1; }));
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, ok, "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ok, "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ok, "url_isupdated"), "Y");
    EXPECT_EQ(UrlCell(path, ok, "url_name"), "It's here");
    EXPECT_EQ(UrlCell(path, ok, "url_imp_title"), "It's here");
    EXPECT_EQ(UrlCell(path, ok, "url_imp_keywds"), "k1,k2");
    EXPECT_EQ(UrlCell(path, ok, "url_imp_desc"), "about");
    EXPECT_EQ(UrlCell(path, ok, "url_imp_addr"), server.url("/page"));
    EXPECT_EQ(UrlCell(path, ok, "url_doctype"), "text/html");
    EXPECT_EQ(UrlCell(path, ok, "url_doclen"), QString::number(page.size()));
    EXPECT_EQ(UrlCell(path, ok, "url_dologs"), "");
    EXPECT_FALSE(UrlCell(path, ok, "url_lastmfytime").startsWith("1971"));
    EXPECT_FALSE(UrlCell(path, ok, "url_lastchktime").startsWith("<"));
    EXPECT_EQ(UrlCell(path, ok, "url_isduplicated"), "Y");   // not the check's

    ASSERT_TRUE(check(path, {missing}));
    EXPECT_EQ(UrlCell(path, missing, "url_isvalid"), "N");
    EXPECT_EQ(UrlCell(path, missing, "url_isupdated"), "N");
    EXPECT_EQ(UrlCell(path, missing, "url_dologs"), "object not found");
    EXPECT_EQ(UrlCell(path, missing, "url_name"), "gone");
    EXPECT_EQ(UrlCell(path, missing, "url_ischecking"), "N");
    EXPECT_EQ(logBytes(), (server.url("/page") + ",  OK!\r\n" + server.url("/missing") +
                           ",  ERROR!,  object not found\r\n").toUtf8());
}

TEST_F(CheckThreadFixture, ADeletedOrMissingRowIsNotChecked) {
    server.setRoute("/page", LocalHttpServer::Page("<title>t</title>"));
    const long marked = file->AddBookmark(folder, "marked", server.url("/page"), {}, "D");
    const long unflagged = file->AddBookmark(folder, "unflagged", server.url("/page"), {}, QString());
    ASSERT_TRUE(check(path, {marked, unflagged, 4242424L}));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(UrlCell(path, marked, "url_lastchktime"), "<null>");
    EXPECT_EQ(UrlCell(path, marked, "url_ischecking"), "<null>");
    EXPECT_EQ(UrlCell(path, unflagged, "url_isvalid"), "<null>");
    EXPECT_TRUE(logBytes().isEmpty());
    // A file that does not open ends the check too.
    EXPECT_TRUE(check(path + ".none", {marked}));
    EXPECT_EQ(scheduler.Queue().GetCount(), 0);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CheckThreadFixture, AStoppedCheckWritesNothingAndClearsItsMark) {
    auto slow = LocalHttpServer::Page(QByteArray(4000, 'x'));
    slow.dripBytes = 10;
    slow.dripIntervalMs = 100;
    server.setRoute("/slow", slow);
    const long id = file->AddBookmark(folder, "slow", server.url("/slow"), {{"url_isvalid", "Y"}});
    scheduler.Enqueue(path, {id});
    ASSERT_TRUE(scheduler.StartSchedule());
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, id, "url_ischecking") == "Y"; }));
    scheduler.StopAllCheckThreads();
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, id, "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, id, "url_lastchktime"), "<null>");
    EXPECT_EQ(UrlCell(path, id, "url_dologs"), "<null>");
    EXPECT_TRUE(logBytes().isEmpty());
}

TEST_F(CheckThreadFixture, StopWakesACheckWaitingOnASilentServer) {
    // The server reads the request and never answers: the check sits in its
    // wait on the network, far from its receive time-out.
    LocalHttpServer::Response silent;
    silent.silent = true;
    server.setRoute("/silent", silent);
    const long id = file->AddBookmark(folder, "silent", server.url("/silent"), {{"url_isvalid", "Y"}});
    // Cycle by cycle, so that the test may look at the running check.
    scheduler.Enqueue(path, {id});
    scheduler.RunCycle();
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    scheduler.RunStarts();
    ASSERT_EQ(scheduler.RunningEntries().size(), 1u);
    CCheckUrlThread* t = scheduler.RunningEntries().front().thread.get();
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, id, "url_ischecking") == "Y"; }));
    t->Stop();
    ASSERT_TRUE(t->Wait(30000));
    // Stop itself ended the wait, not the next look at the clock.
    EXPECT_TRUE(t->Engine().CancelWokeRequest());
    EXPECT_EQ(t->Engine().GetResultCode(), CUrlChecker::kRequestFailed);
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, id, "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, id, "url_lastchktime"), "<null>");
}

TEST(CheckUrlThread, TextsAreCutByCharacters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");   // two UTF-16 units
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(300, 'a'), QString(255, 'a')},
        {QString(254, 'a') + emoji + "b", QString(254, 'a') + emoji},
        {QString(255, QChar(0xE9)), QString(255, QChar(0xE9))},
        {"short", "short"},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCheckUrlThread::CutText(c.in), c.out);
        EXPECT_TRUE(CCheckUrlThread::CutText(c.in).toUtf8() == c.out.toUtf8());
    }
}

TEST_F(CheckThreadFixture, TheSchedulerChecksTwoFilesWithTheSameKeys) {
    server.setRoute("/p", LocalHttpServer::Page("<title>p</title>"));
    const QString second = tavlex_test::MakeTempSubdir("check2") + "/other.tx";
    BookmarkFileBuilder other(second);
    ASSERT_TRUE(other.ok());
    const long otherFolder = other.AddFolder(0, "F");
    QList<long> ids;
    for (int i = 0; i < 8; ++i) {
        ids << file->AddBookmark(folder, QStringLiteral("a%1").arg(i), server.url("/p"));
        EXPECT_EQ(other.AddBookmark(otherFolder, QStringLiteral("b%1").arg(i), server.url("/p")), ids.last());
    }
    scheduler.Enqueue(path, ids);
    scheduler.Enqueue(second, ids);
    ASSERT_TRUE(scheduler.StartSchedule());
    auto allChecked = [&] {
        for (long id : ids)
            if (UrlCell(path, id, "url_isvalid") != "Y" || UrlCell(second, id, "url_isvalid") != "Y") return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(allChecked, 60000));
    EXPECT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == 16; }, 60000));
    scheduler.Shutdown();
    for (long id : ids) EXPECT_EQ(UrlCell(second, id, "url_ischecking"), "N");
}

TEST_F(CheckThreadFixture, ShutdownWithAStuckCheckEndsPromptly) {
    LocalHttpServer::Response silent;
    silent.silent = true;
    server.setRoute("/silent", silent);
    const long id = file->AddBookmark(folder, "silent", server.url("/silent"));
    scheduler.SetCycleTime(CScheduleThread::kCycleMs);   // the pace of the program
    scheduler.Enqueue(path, {id});
    ASSERT_TRUE(scheduler.StartSchedule());
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, id, "url_ischecking") == "Y"; }));
    QElapsedTimer t;
    t.start();
    scheduler.Shutdown();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(scheduler.IsChecking());
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, id, "url_lastchktime"), "<null>");
}
