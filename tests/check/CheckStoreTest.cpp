// The scheduler's database side: claims committed before a check gets its
// row, results of many checks in few commits, claims given back, a busy file
// waited for, and the scheduler using it with real checks.
#include "CheckFileFixture.h"

#include "check/CCheckLog.h"
#include "check/CCheckProgress.h"
#include "check/CCheckStore.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBRecordset.h"
#include "support/FakeMessageSeam.h"
#include "support/FullDisk.h"
#include "support/LocalHttpServer.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTest>

#include <thread>

using tavlex_test::CheckFileFixture;
using tavlex_test::FakeChecks;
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
    // Takes the row's claim as the scheduler does, keeping its ticket.
    CCheckStore::ClaimState take(CCheckStore& store, long id, CUrlCheckItem* r) {
        return store.TakeClaim(path, id, r, &tickets[id]);
    }
    CCheckStore::ClaimState waitClaim(CCheckStore& store, long id, CUrlCheckItem* r) {
        CCheckStore::ClaimState s = CCheckStore::Pending;
        WaitFor([&] { return (s = take(store, id, r)) != CCheckStore::Pending; });
        return s;
    }
    // What a check that ran to its end, or one that was stopped, hands the store.
    void save(CCheckStore& store, const CUrlCheckItem& loaded, const CUrlCheckItem& result, bool ok) {
        store.SaveResult(tickets.value(loaded.url_id), loaded, result, ok, "2026-12-16 10:00:00");
    }
    void release(CCheckStore& store, long id) { store.Release(tickets.value(id)); }

    QHash<long, quint64> tickets;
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

    CUrlCheckItem result = r;
    result.url_imp_title = QString(300, 'x');
    result.url_isvalid = 'Y';
    result.url_dologs = "";
    save(store, r, result, true);
    ASSERT_TRUE(waitClaim(store, ids[1], &r) == CCheckStore::Ready);
    release(store, ids[1]);   // a stopped check: the claim ends, nothing else
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ids[0], "url_imp_title"), QString(255, 'x'));
    EXPECT_EQ(UrlCell(path, ids[0], "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_lastchktime"), "2026-12-16 10:00:00");
    EXPECT_EQ(UrlCell(path, ids[1], "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ids[1], "url_lastchktime"), "<null>");
    // The claim not taken yet is given back with the rest at shutdown.
    EXPECT_TRUE(store.Shutdown(5000));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
}

// A result writes the check's own columns over the row as it is when the
// result is written: the user's edits made during the check stay, and the
// page's title or address replaces name or address only when the bookmark
// asks for it and the user did not change them meanwhile.
TEST_F(StoreFixture, AResultWritesOnlyTheChecksColumnsOverTheRowAsItIsNow) {
    const long plain = file->AddBookmark(folder, "plain", "http://plain/", {{"url_notes", "n"}});
    const long asks = file->AddBookmark(folder, "asks", "http://asks/", {{"url_updatettl", "Y"}, {"url_updateaddr", "Y"}});
    const long editedMeanwhile =
        file->AddBookmark(folder, "asks too", "http://asks2/", {{"url_updatettl", "Y"}, {"url_updateaddr", "Y"}});
    const long failed = file->AddBookmark(folder, "failed", "http://f/",
                                          {{"url_imp_title", "kept"}, {"url_doctype", "text/html"}});
    const long gone = file->AddBookmark(folder, "gone", "http://g/");
    const QList<long> all = {plain, asks, editedMeanwhile, failed, gone};
    CCheckStore store;
    store.RequestClaims(rows(all));
    QMap<long, CUrlCheckItem> loaded;
    for (long id : all) ASSERT_EQ(waitClaim(store, id, &loaded[id]), CCheckStore::Ready);

    // The user works on the rows while their checks run.
    ASSERT_TRUE(file->Exec(QString("update tx_url set url_name = 'renamed', url_address = 'http://fixed/', "
                                   "url_notes = 'new notes', url_type_id = 77 where url_id = %1").arg(plain)));
    ASSERT_TRUE(file->Exec(QString("update tx_url set url_name = 'mine', url_address = 'http://mine/' "
                                   "where url_id = %1").arg(editedMeanwhile)));
    ASSERT_TRUE(file->Exec(QString("update tx_url set url_imp_title = 'user title' where url_id = %1").arg(failed)));
    ASSERT_TRUE(file->Exec(QString("delete from tx_url where url_id = %1").arg(gone)));

    // A row whose address changed since the claim gets none of the verdict, only the claim's end.
    QMap<long, QStringList> before;
    for (long id : {plain, editedMeanwhile})
        for (const char* c : {"url_imp_title", "url_doctype", "url_dologs", "url_lastchktime"})
            before[id] << UrlCell(path, id, c);
    for (long id : all) {
        CUrlCheckItem result = loaded[id];
        const bool ok = id != failed;
        result.url_isvalid = ok ? 'Y' : 'N';
        result.url_isupdated = ok ? 'Y' : 'N';
        result.url_name = "Page Title";
        result.url_address = "http://answer/";
        result.url_imp_title = ok ? "Page Title" : loaded[id].url_imp_title;
        result.url_doctype = ok ? "text/plain" : loaded[id].url_doctype;
        result.url_dologs = ok ? "" : "Not Found";
        save(store, loaded[id], result, ok);
    }
    ASSERT_TRUE(store.WaitIdle(30000));
    struct Expect { long id; const char* name; const char* address; const char* title; const char* type; const char* logs; };
    const Expect table[] = {
        {asks, "Page Title", "http://answer/", "Page Title", "text/plain", ""},
        {failed, "failed", "http://f/", "user title", "text/html", "Not Found"},
    };
    for (long id : {plain, editedMeanwhile}) {
        QStringList now;
        for (const char* c : {"url_imp_title", "url_doctype", "url_dologs", "url_lastchktime"}) now << UrlCell(path, id, c);
        EXPECT_EQ(now, before[id]);
        EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
    }
    EXPECT_EQ(UrlCell(path, plain, "url_name"), "renamed");
    EXPECT_EQ(UrlCell(path, plain, "url_address"), "http://fixed/");
    EXPECT_EQ(UrlCell(path, editedMeanwhile, "url_name"), "mine");
    EXPECT_EQ(UrlCell(path, editedMeanwhile, "url_address"), "http://mine/");
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(UrlCell(path, e.id, "url_name"), e.name);
        EXPECT_EQ(UrlCell(path, e.id, "url_address"), e.address);
        EXPECT_EQ(UrlCell(path, e.id, "url_imp_title"), e.title);
        EXPECT_EQ(UrlCell(path, e.id, "url_doctype"), e.type);
        EXPECT_EQ(UrlCell(path, e.id, "url_dologs"), e.logs);
        EXPECT_EQ(UrlCell(path, e.id, "url_ischecking"), "N");
        EXPECT_EQ(UrlCell(path, e.id, "url_lastchktime"), "2026-12-16 10:00:00");
    }
    EXPECT_EQ(UrlCell(path, plain, "url_notes"), "new notes");
    EXPECT_EQ(UrlCell(path, plain, "url_type_id"), "77");
    EXPECT_EQ(UrlCell(path, failed, "url_isvalid"), "N");
    EXPECT_EQ(UrlCell(path, gone, "url_id"), "<no row>");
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
        ASSERT_EQ(take(store, id, &r), CCheckStore::Ready);
        taken << r;
    }
    store.RequestClaims(rows(ids.mid(6)));
    for (const CUrlCheckItem& r : taken) {
        CUrlCheckItem result = r;
        result.url_isvalid = 'Y';
        save(store, r, result, true);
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
    EXPECT_EQ(take(store, ids[0], &r), CCheckStore::Pending);
    ASSERT_TRUE(other.Execute("commit"));
    ASSERT_EQ(waitClaim(store, ids[0], &r), CCheckStore::Ready);
    CUrlCheckItem result = r;
    result.url_isvalid = 'Y';
    ASSERT_TRUE(other.Execute("begin immediate"));
    save(store, r, result, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(other.Execute("commit"));
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(UrlCell(path, ids[0], "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");
}

// A write that keeps failing is not given up while the program runs: it
// waits and is tried again until it is written. Only at the end is what still
// fails logged, with the engine's own reason.
TEST_F(StoreFixture, AFailingResultIsRetriedUntilWrittenAndTheLogNamesTheRealError) {
    const QList<long> ids = add(2);
    CCheckStore store;
    store.RequestClaims(rows(ids));
    CUrlCheckItem a, b;
    ASSERT_EQ(waitClaim(store, ids[0], &a), CCheckStore::Ready);
    ASSERT_EQ(waitClaim(store, ids[1], &b), CCheckStore::Ready);
    const QString block = QString("create trigger block%1 before update on tx_url when old.url_id = %1 and "
                                  "new.url_ischecking = 'N' begin select raise(abort, 'blocked for the test'); end");
    ASSERT_TRUE(file->Exec(block.arg(ids[0])));
    CUrlCheckItem result = a;
    result.url_isvalid = 'Y';
    save(store, a, result, true);
    // Many more rounds fail than three.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "Y");
    ASSERT_TRUE(file->Exec(QString("drop trigger block%1").arg(ids[0])));
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(UrlCell(path, ids[0], "url_isvalid"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");

    // At the end a write that still fails is logged with its real reason.
    ASSERT_TRUE(file->Exec(block.arg(ids[1])));
    release(store, ids[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(store.Shutdown(10000));
    QFile log(CCheckLog::DefaultPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("blocked for the test")) << text.toStdString();
    EXPECT_FALSE(text.contains("no transaction is active")) << text.toStdString();
}

// The file refuses the claims' commit for a while: the claims are asked
// again round after round, and once the file takes them every queued
// bookmark is checked and the run ends.
TEST_F(StoreFixture, ClaimsWhoseCommitFailedAreMadeAgainAndEveryCheckRuns) {
    const QList<long> ids = add(8);
    ASSERT_TRUE(file->Exec("create trigger block_claims before update on tx_url when new.url_ischecking = 'Y' "
                           "begin select raise(abort, 'claims blocked for the test'); end"));
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(20);
    scheduler.SetProgress(&progress);
    std::atomic<int> checked{0};
    scheduler.SetCheckFunction([&](CUrlCheckItem& record, const std::atomic<bool>&) {
        ++checked;
        record.url_isvalid = 'Y';
        return true;
    });
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, ids);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(checked, 0) << "a check ran on a row whose claim is not in the file";
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    ASSERT_TRUE(file->Exec("drop trigger block_claims"));
    EXPECT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == int(ids.size()); }, 30000))
        << scheduler.GetCompleted() << " of " << ids.size() << " checked";
    scheduler.Shutdown();
    EXPECT_EQ(checked, int(ids.size()));
    EXPECT_EQ(count(path, "url_isvalid = 'Y' and url_lastchktime is not null"), long(ids.size()));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
}

// A stop during the pause between failing rounds does not wait the pause out:
// the writer ends within the time the program gives it at exit.
TEST_F(StoreFixture, AStopCutsThePauseBetweenFailingRoundsShort) {
    const long id = add(1).first();
    auto store = std::make_unique<CCheckStore>();
    store->RequestClaims(rows({id}));
    CUrlCheckItem r;
    ASSERT_EQ(waitClaim(*store, id, &r), CCheckStore::Ready);
    ASSERT_TRUE(file->Exec(QString("create trigger block before update on tx_url when new.url_ischecking = 'N' "
                                   "begin select raise(abort, 'blocked for the test'); end")));
    release(*store, id);
    // Enough failed rounds that the next pause is longer than a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    const bool ended = store->Shutdown(500);
    EXPECT_TRUE(ended) << "the writer was still pausing";
    if (!ended) (void)store.release();   // still in use by the writer
}

// A claim that Clear Queue or Stop drops while its round is being written is
// ended again once that round has claimed it.
TEST_F(StoreFixture, AClaimDroppedWhileItsRoundIsWrittenIsReleased) {
    const QList<long> ids = add(3);
    CCheckStore store;
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    store.RequestClaims(rows(ids));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the round waits for the lock
    store.DropClaims();
    ASSERT_TRUE(other.Execute("commit"));
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(store.OutstandingClaims(), 0);
}

// The scheduler's own path: checks through the store, six at a time, a row
// claimed only when a slot is free for its check, the address shown.
TEST_F(StoreFixture, TheSchedulerRunsSixChecksClaimsOnlyForFreeSlotsAndLeavesNoClaimAtStop) {
    LocalHttpServer server;
    auto slow = LocalHttpServer::Page("<title>slow</title>");
    slow.headerDelayMs = 60000;
    server.setRoute("/slow", slow);
    server.setRoute("/fast", LocalHttpServer::Page("<title>fast</title>"));
    const QList<long> fast = add(8, server.url("/fast"));
    const QList<long> slowIds = add(20, server.url("/slow"));
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(50);
    scheduler.SetProgress(&progress);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, fast + slowIds);
    ASSERT_TRUE(WaitFor([&] { return count(path, "url_isvalid = 'Y'") == 8; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() == 14; }, 60000));
    // Many cycles later still six checks hang on the slow page, and only their rows are claimed.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(server.requestCount(), 14);
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 6);
    EXPECT_EQ(scheduler.Store()->OutstandingClaims(), 0);
    ASSERT_EQ(progress.Get().rows.size(), 6);
    for (const CheckProgressRow& row : progress.Get().rows) EXPECT_EQ(row.url, server.url("/slow"));
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "url_lastchktime is not null"), 8);
}

// With no pause between cycles every check, seen from a connection of its
// own, finds its row's claim in the file when it starts, and no claim
// outlives the run.
TEST_F(StoreFixture, UnpacedChecksEachFindTheirClaimInTheFile) {
    const QList<long> ids = add(80);
    std::atomic<int> unmarked{0};
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(0);
    scheduler.SetProgress(&progress);
    scheduler.SetCheckFunction([&](CUrlCheckItem& record, const std::atomic<bool>&) {
        if (UrlCell(path, record.url_id, "url_ischecking") != "Y") ++unmarked;
        record.url_isvalid = 'Y';
        return true;
    });
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, ids);
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == int(ids.size()); }, 60000));
    scheduler.Shutdown();
    EXPECT_EQ(unmarked, 0);
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "url_isvalid = 'Y' and url_lastchktime is not null"), long(ids.size()));
}

// Save As while rows are claimed and not yet handed out: the copy carries no
// mark, so each claim is made again in the copy before its check may start,
// and the file left behind keeps no mark.
TEST_F(StoreFixture, ClaimsMovedToACopyAreMadeThereBeforeTheyAreHandedOut) {
    const QList<long> ids = add(2);
    CCheckStore store;
    store.RequestClaims(rows(ids));
    ASSERT_TRUE(WaitFor([&] {
        return store.GetClaimState(path, ids[0]) == CCheckStore::Ready &&
               store.GetClaimState(path, ids[1]) == CCheckStore::Ready;
    }));
    ASSERT_TRUE(store.PauseFile(path, 10000));
    const QString copy = path + ".copy.tx";
    ASSERT_TRUE(QFile::copy(path, copy));
    {
        CQDDBConnect conn;
        ASSERT_TRUE(conn.OpenAccess(copy, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(conn.Execute("update tx_url set url_ischecking = NULL"));
    }
    store.MoveFile(path, copy);
    store.ResumeFile(path);
    for (long id : ids) {
        CUrlCheckItem r;
        quint64 ticket = 0;
        CCheckStore::ClaimState state = CCheckStore::Pending;
        ASSERT_TRUE(WaitFor([&] { return (state = store.TakeClaim(copy, id, &r, &ticket)) != CCheckStore::Pending; }));
        ASSERT_EQ(state, CCheckStore::Ready);
        EXPECT_EQ(r.url_id, id);
        EXPECT_EQ(UrlCell(copy, id, "url_ischecking"), "Y") << "handed out before the copy's row was claimed";
        store.Release(ticket);
    }
    ASSERT_TRUE(store.WaitIdle(30000));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_TRUE(store.Shutdown(5000));
    CQDDBConnect conn;
    ASSERT_TRUE(conn.OpenAccess(copy, QString(), CQDDBConnect::DatabasePassword()));
    CQDDBRecordset rs(&conn);
    long marked = -1;
    ASSERT_TRUE(rs.Open("select count(*) as n from tx_url where url_ischecking = 'Y'"));
    rs.GetFieldLong("n", marked);
    EXPECT_EQ(marked, 0);
}

// While the file is held (Save As, Send, Compress) no check of it starts,
// also for rows already claimed; they start once the hold ends.
TEST_F(StoreFixture, ClaimedRowsOfAHeldFileStartOnlyWhenTheHoldEnds) {
    FakeChecks fakes;
    fakes.EndAtOnce(true);
    const QList<long> ids = add(2);
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetProgress(&progress);
    scheduler.SetCheckFunction(fakes.Function());
    scheduler.Enqueue(path, ids);
    scheduler.RunCycle();   // asks for the claims
    ASSERT_TRUE(WaitFor([&] {
        return scheduler.Store()->GetClaimState(path, ids[0]) == CCheckStore::Ready &&
               scheduler.Store()->GetClaimState(path, ids[1]) == CCheckStore::Ready;
    }));
    QString why;
    ASSERT_TRUE(scheduler.BeginFileHold(path, &why));
    scheduler.RunStarts();
    EXPECT_TRUE(scheduler.RunningEntries().empty()) << "a check of a held file started";
    scheduler.EndFileHold(path);
    scheduler.RunStarts();
    EXPECT_EQ(scheduler.RunningEntries().size(), ids.size());
    EXPECT_TRUE(WaitFor([&] { return count(path, "url_lastchktime is not null") == long(ids.size()); }));
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
}

// A bookmark whose check runs stays in the queue until it is reaped, and is
// neither claimed nor started again meanwhile.
TEST_F(StoreFixture, ARunningBookmarkIsNotClaimedOrStartedAgain) {
    LocalHttpServer server;
    auto slow = LocalHttpServer::Page("<title>slow</title>");
    slow.headerDelayMs = 60000;
    server.setRoute("/slow", slow);
    const long id = add(1, server.url("/slow")).first();
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetProgress(&progress);
    scheduler.Enqueue(path, {id});
    scheduler.RunCycle();   // asks for the claim
    ASSERT_TRUE(WaitFor([&] { return scheduler.Store()->GetClaimState(path, id) == CCheckStore::Ready; }));
    scheduler.RunCycle();   // starts the check
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() == 1; }));
    for (int i = 0; i < 5; ++i) {
        scheduler.RunCycle();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(scheduler.RunningEntries().size(), 1u);
    EXPECT_EQ(scheduler.Store()->GetClaimState(path, id), CCheckStore::NotAsked);
    scheduler.Shutdown();
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
}

// Between cycles a wake only starts checks: ended ones are reaped on the
// cycle's own pace, so a slot is free again two cycles after its check began.
TEST_F(StoreFixture, AWakeBetweenCyclesStartsChecksButReapsNothing) {
    LocalHttpServer server;
    server.setRoute("/fast", LocalHttpServer::Page("<title>fast</title>"));
    const long id = add(1, server.url("/fast")).first();
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetProgress(&progress);
    scheduler.SetCycleTime(60000);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, {id});   // an idle scheduler starts at once
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, id, "url_lastchktime") != "<null>"; }));
    ASSERT_TRUE(WaitFor([&] { return UrlCell(path, id, "url_ischecking") == "N"; }));
    for (int i = 0; i < 3; ++i) {
        scheduler.SetCycleTime(60000);   // wakes the loop
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(scheduler.GetCompleted(), 0);
    EXPECT_TRUE(scheduler.IsChecking());
    scheduler.SetCycleTime(20);
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == 1; }));
    EXPECT_FALSE(scheduler.IsChecking());
}

// Bookmarks deleted while their claims wait for the writer's round (another
// connection holds the file) are passed over: Check File goes on with the
// rest of its queue instead of waiting for them.
TEST_F(StoreFixture, BookmarksDeletedBeforeTheirClaimIsWrittenDoNotHoldUpTheRest) {
    LocalHttpServer server;
    server.setRoute("/fast", LocalHttpServer::Page("<title>fast</title>"));
    const QList<long> doomed = add(CScheduleThread::kMaxThreads + 2, server.url("/fast"));
    const QList<long> kept = add(3, server.url("/fast"));
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.Execute("begin immediate"));
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(50);
    scheduler.SetProgress(&progress);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, doomed + kept);
    ASSERT_TRUE(WaitFor([&] { return scheduler.Store()->GetClaimState(path, doomed[0]) == CCheckStore::Pending; }));
    QStringList list;
    for (long id : doomed) list << QString::number(id);
    ASSERT_TRUE(other.Execute("delete from tx_url where url_id in (" + list.join(',') + ")"));
    ASSERT_TRUE(other.Execute("commit"));

    EXPECT_TRUE(WaitFor([&] { return count(path, "url_lastchktime is not null") == 3; }, 30000))
        << "the checks stalled behind the deleted bookmarks";
    EXPECT_TRUE(WaitFor([&] { return scheduler.Store()->OutstandingClaims() == 0; }));
    EXPECT_EQ(server.requestCount(), 3);
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "1"), 3);
}

// While a file is paused (Compress is copying it) the checks leave it alone:
// a check that ends meanwhile has its result wait, no other check of the
// file starts, and the file stays free for another connection's write lock.
// On resume the result is written and the checks go on.
TEST_F(StoreFixture, APausedFileGetsNoCheckWritesUntilItIsResumed) {
    LocalHttpServer server;
    server.setRoute("/page", LocalHttpServer::Page("<title>page</title>"));
    const long running = add(1, server.url("/page")).first();
    const long queued = add(1, server.url("/page")).first();
    const auto checked = [&](long id) { return UrlCell(path, id, "url_lastchktime") != "<null>"; };
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(20);
    scheduler.SetProgress(&progress);
    server.holdAnswers(true);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, {running});
    ASSERT_TRUE(WaitFor([&] { return server.requestCount() == 1; }));
    ASSERT_TRUE(scheduler.PauseFile(path, 10000));
    server.holdAnswers(false);
    // The check ends and hands its result over.
    ASSERT_TRUE(WaitFor([&] { return scheduler.Store()->HasWork(path) || checked(running); }));
    EXPECT_FALSE(WaitFor([&] { return checked(running); }, 500)) << "a result was written while paused";
    scheduler.Enqueue(path, {queued});
    EXPECT_FALSE(WaitFor([&] { return server.requestCount() > 1; }, 300)) << "a check started while paused";
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    other.SetCommandTimeout(0);
    EXPECT_TRUE(other.Execute("begin immediate")) << other.GetLastError().toStdString();
    other.Execute("rollback");
    EXPECT_EQ(UrlCell(path, running, "url_ischecking"), "Y");
    EXPECT_EQ(UrlCell(path, queued, "url_ischecking"), "<null>");

    scheduler.ResumeFile(path);
    EXPECT_TRUE(WaitFor([&] { return checked(running) && checked(queued); }));
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "url_isvalid = 'Y'"), 2);
}

// Suspending unpaced checks frees the rows claimed and not yet handed out at
// once: once the checks that run have ended no row is marked, and on resume
// every queued bookmark is claimed again and checked.
TEST_F(StoreFixture, SuspendFreesTheClaimedRowsAndResumeChecksThem) {
    const QList<long> ids = add(300);
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(0);
    scheduler.SetProgress(&progress);
    scheduler.SetCheckFunction([](CUrlCheckItem& record, const std::atomic<bool>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        record.url_isvalid = 'Y';
        return true;
    });
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, ids);
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetCompleted() >= 40; }, 30000));
    scheduler.Suspend(true);
    EXPECT_TRUE(WaitFor([&] { return count(path, "url_ischecking = 'Y'") == 0; }, 3000))
        << count(path, "url_ischecking = 'Y'") << " rows still marked while suspended";
    const int done = scheduler.GetCompleted();
    EXPECT_LT(done, int(ids.size()));
    scheduler.Suspend(false);
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == int(ids.size()); }, 60000));
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(count(path, "url_isvalid = 'Y' and url_lastchktime is not null"), long(ids.size()));
}

// Another program holds the file locked for longer than the writer waits for
// a busy file, even to open it: the claims and results of that time wait and
// are written once it lets go. Every bookmark is checked, none is passed over.
TEST_F(StoreFixture, AFileLockedLongerThanTheBusyWaitLosesNoClaimOrResult) {
    const QList<long> ids = add(60);
    std::atomic<int> started{0};
    CCheckProgress progress;
    CScheduleThread scheduler;
    scheduler.SetCycleTime(0);
    scheduler.SetProgress(&progress);
    scheduler.SetCheckFunction([&](CUrlCheckItem& record, const std::atomic<bool>&) {
        ++started;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        record.url_isvalid = 'Y';
        return true;
    });
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, ids);
    ASSERT_TRUE(WaitFor([&] { return started >= 10; }, 30000));
    ASSERT_TRUE(other.Execute("begin exclusive"));
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CCheckStore::kBusyWaitMs + 2000));
    ASSERT_TRUE(other.Execute("commit"));
    EXPECT_TRUE(WaitFor([&] { return scheduler.GetCompleted() == int(ids.size()); }, 30000));
    ASSERT_TRUE(scheduler.WaitForStore(30000));
    EXPECT_EQ(count(path, "url_isvalid = 'Y' and url_lastchktime is not null"), long(ids.size()));
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    scheduler.Shutdown();
    EXPECT_EQ(count(path, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(started, int(ids.size())) << "a bookmark was passed over or checked twice";
}

TEST_F(StoreFixture, OnAFullDiskCheckFileSaysOnceWhyNothingIsCheckedAndGoesOnWhenThereIsSpace) {
    tavlex_test::SmallFileSystem fs(512 * 1024);
    if (!fs.ok()) GTEST_SKIP() << "no small file system can be mounted here";
    path = fs.path() + "/check.tx";
    file = std::make_unique<tavlex_test::BookmarkFileBuilder>(path);
    ASSERT_TRUE(file->ok());
    folder = file->AddFolder(0, "Folder");
    const QList<long> ids = add(3);
    fs.Fill();
    tavlex_test::FakeMessageSeam seam;
    CCheckStore store;
    store.RequestClaims(rows(ids));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 15000));
    QTest::qWait(1500);   // rounds go on failing meanwhile
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains(path)) << seam.boxes[0].text.toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains("disk that holds it is full")) << seam.boxes[0].text.toStdString();
    EXPECT_EQ(take(store, ids[0], nullptr), CCheckStore::Pending);
    ASSERT_TRUE(QFile::remove(fs.path() + "/filler"));
    CUrlCheckItem r;
    EXPECT_EQ(waitClaim(store, ids[0], &r), CCheckStore::Ready);
    EXPECT_EQ(seam.boxes.size(), 1u);
    release(store, ids[0]);
    EXPECT_TRUE(store.Shutdown(10000));
}
