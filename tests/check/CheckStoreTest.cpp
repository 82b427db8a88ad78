// The scheduler's database side: claims committed before a check gets its
// row, results of many checks in few commits, claims given back, a busy file
// waited for, and the scheduler using it with real checks.
#include "CheckFileFixture.h"

#include "check/CCheckProgress.h"
#include "check/CCheckStore.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBRecordset.h"
#include "support/LocalHttpServer.h"

#include <thread>

using tavlex_test::CheckFileFixture;
using tavlex_test::LocalHttpServer;
using tavlex_test::UrlCell;
using tavlex_test::WaitFor;

namespace {

long count(const QString& path, const QString& where) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return -1;
    CQDDBRecordset rs(&conn);
    long n = -1;
    if (rs.Open("select count(*) as n from tx_url where " + where)) rs.GetFieldLong("n", n);
    return n;
}

struct StoreFixture : CheckFileFixture {
    QList<long> add(int n, const QString& address = "http://a/") {
        QList<long> ids;
        for (int i = 0; i < n; ++i) ids << file->AddBookmark(folder, QStringLiteral("b%1").arg(i), address);
        return ids;
    }
    QList<QPair<QString, long>> rows(const QList<long>& ids) const {
        QList<QPair<QString, long>> out;
        for (long id : ids) out << qMakePair(path, id);
        return out;
    }
    CCheckStore::ClaimState waitClaim(CCheckStore& store, long id, CUrlCheckItem* r) {
        CCheckStore::ClaimState s = CCheckStore::Pending;
        WaitFor([&] { return (s = store.TakeClaim(path, id, r)) != CCheckStore::Pending; });
        return s;
    }
};

} // namespace

TEST_F(StoreFixture, AClaimIsInTheFileBeforeItIsHandedOutAndResultsEndIt) {
    const QList<long> ids = add(3);
    const long deleted = file->AddBookmark(folder, "deleted", "http://d/", {}, "D");
    CCheckStore store;
    store.RequestClaims(rows(ids + QList<long>{deleted, 4242424}));
    CUrlCheckItem r;
    ASSERT_EQ(waitClaim(store, ids[0], &r), CCheckStore::Ready);
    EXPECT_EQ(r.url_id, ids[0]);
    EXPECT_EQ(r.url_address, "http://a/");
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "Y");
    // Rows deleted or gone are handed out as gone, and nothing is claimed.
    EXPECT_EQ(waitClaim(store, deleted, nullptr), CCheckStore::Gone);
    EXPECT_EQ(waitClaim(store, 4242424, nullptr), CCheckStore::Gone);
    EXPECT_EQ(UrlCell(path, deleted, "url_ischecking"), "<null>");

    r.url_name = "It's new";
    r.url_imp_title = QString(300, 'x');
    r.url_isvalid = 'Y';
    r.url_dologs = "";
    store.SaveResult(path, r, "2026-12-16 10:00:00");
    ASSERT_EQ(waitClaim(store, ids[1], &r), CCheckStore::Ready);
    store.Release(path, ids[1]);   // a stopped check: the claim ends, nothing else
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ids[0], "url_name"), "It's new");
    EXPECT_EQ(UrlCell(path, ids[0], "url_imp_title"), QString(255, 'x'));
    EXPECT_EQ(UrlCell(path, ids[0], "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_lastchktime"), "2026-12-16 10:00:00");
    EXPECT_EQ(UrlCell(path, ids[1], "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ids[1], "url_lastchktime"), "<null>");
    // The claim not taken yet is given back with the rest at shutdown.
    EXPECT_TRUE(store.Shutdown(5000));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
}

TEST_F(StoreFixture, ClaimsNotTakenAreGivenBackAndManyWritesShareACommit) {
    const QList<long> ids = add(12);
    CCheckStore store;
    store.RequestClaims(rows(ids.mid(0, 6)));
    ASSERT_TRUE(WaitFor([&] { return count(path, "url_ischecking = 'Y'") == 6; }));
    ASSERT_TRUE(store.WaitIdle(30000));
    const int commitsBefore = store.GetCommitCount();
    QList<CUrlCheckItem> taken;
    for (long id : ids.mid(0, 6)) {
        CUrlCheckItem r;
        ASSERT_EQ(store.TakeClaim(path, id, &r), CCheckStore::Ready);
        taken << r;
    }
    store.RequestClaims(rows(ids.mid(6)));
    for (CUrlCheckItem& r : taken) {
        r.url_isvalid = 'Y';
        store.SaveResult(path, r, "2026-12-16 10:00:00");
    }
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(count(path, "url_isvalid = 'Y' and url_ischecking = 'N'"), 6);
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 6);
    EXPECT_LE(store.GetCommitCount() - commitsBefore, 3);   // not one per write
    store.DropClaims();
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(store.OutstandingClaims(), 0);
    EXPECT_FALSE(store.HasWork(path));
}

TEST_F(StoreFixture, ABusyFileIsWaitedForAndNothingIsLost) {
    const QList<long> ids = add(2);
    CCheckStore store;
    // Another connection holds the file's write lock for longer than one busy wait step.
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    store.RequestClaims(rows(ids));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CUrlCheckItem r;
    EXPECT_EQ(store.TakeClaim(path, ids[0], &r), CCheckStore::Pending);
    ASSERT_TRUE(other.Execute("commit"));
    ASSERT_EQ(waitClaim(store, ids[0], &r), CCheckStore::Ready);
    r.url_isvalid = 'Y';
    ASSERT_TRUE(other.Execute("begin immediate"));
    store.SaveResult(path, r, "2026-12-16 10:00:00");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other.Execute("commit"));
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(UrlCell(path, ids[0], "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");
}

TEST_F(StoreFixture, TheSchedulerClaimsAheadShowsAddressesAndLeavesNoClaimAtStop) {
    LocalHttpServer server;
    auto slow = LocalHttpServer::Page("<title>slow</title>");
    slow.headerDelayMs = 60000;
    server.setRoute("/slow", slow);
    server.setRoute("/fast", LocalHttpServer::Page("<title>fast</title>"));
    const QList<long> fast = add(8, server.url("/fast"));
    const QList<long> slowIds = add(20, server.url("/slow"));
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(300);
    scheduler.SetProgress(&progress);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, fast + slowIds);
    // The first checks start without waiting for a cycle and show what they check.
    ASSERT_TRUE(WaitFor([&] { return scheduler.IsChecking(); }));
    ASSERT_TRUE(WaitFor([&] { return !progress.Get().rows.isEmpty(); }));
    for (const CheckProgressRow& row : progress.Get().rows) EXPECT_FALSE(row.url.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return count(path, "url_isvalid = 'Y'") == 8; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() >= 14; }, 60000));
    EXPECT_GT(count(path, "url_ischecking = 'Y'"), 0);
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "url_lastchktime is not null"), 8);
}
