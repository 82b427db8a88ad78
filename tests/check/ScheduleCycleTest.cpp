// The scheduler one cycle at a time, with a tick of the test's own, on a real
// bookmark file through the checks' store; the checks end when the test says.
#include "CheckFileFixture.h"

#include "check/CCheckProgress.h"
#include "check/CScheduleThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using tavlex_test::FakeChecks;
using tavlex_test::UrlCell;
using tavlex_test::WaitFor;

namespace {

struct ScheduleFixture : tavlex_test::CheckFileFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CheckFileFixture::SetUp());
        scheduler.SetTickSource([this] { return tick; });
        scheduler.SetProgress(&progress);
        scheduler.SetCheckFunction(fakes.Function());
    }
    QList<long> bookmarks(int count) {
        QList<long> out;
        for (int i = 0; i < count; ++i)
            out << file->AddBookmark(folder, QStringLiteral("b%1").arg(i), QStringLiteral("http://x.example/%1").arg(i));
        return out;
    }
    // A cycle, then the starts that the claims it asked for make once the
    // store has them, as the scheduler's loop runs them.
    void cycle(quint32 ms = 3000) {
        tick += ms;
        scheduler.RunCycle();
        ASSERT_TRUE(scheduler.WaitForStore(10000));
        scheduler.RunStarts();
        // The checks started so far have reached the check function.
        ASSERT_TRUE(WaitFor([&] { return fakes.Count() >= m_started; }, 10000));
    }
    // Ends the index-th check and waits until its thread has ended.
    void finish(size_t index) {
        auto c = fakes.At(index);
        c->end = true;
        for (const CheckThreadEntry& e : scheduler.RunningEntries())
            if (e.url_id == c->urlId && e.thread->GetCurrentUrl() == c->address) { ASSERT_TRUE(e.thread->Wait(10000)); }
    }
    const CCheckUrlThread* runningCheck(long urlId) const {
        for (const CheckThreadEntry& e : scheduler.RunningEntries())
            if (e.url_id == urlId) return e.thread.get();
        return nullptr;
    }

    quint32 tick = 0;
    CCheckProgress progress;
    FakeChecks fakes;
    CScheduleThread scheduler;
    size_t m_started = 0;   // the checks the test expects started by now
};

} // namespace

TEST_F(ScheduleFixture, CyclesStartSixReapOnTheCycleAfterAndRefill) {
    const QList<long> ids = bookmarks(20);
    ASSERT_EQ(scheduler.Enqueue(path, ids), 20);
    // Each row: checks to finish before the cycle, then what the cycle leaves.
    const struct {
        std::vector<size_t> finishBefore;
        size_t started;    // checks started so far
        int entries;       // running array
        int queue;         // queue items (running ones included)
        int completed;
        int waiting;
    } cycles[] = {
        {{}, 6, 6, 20, 0, 14},
        {{0, 1}, 6, 6, 20, 0, 14},       // seen ended: kept this cycle
        {{}, 8, 6, 18, 2, 12},           // removed with their items; two new ones start
        {{2, 3, 4, 5, 6, 7}, 8, 6, 18, 2, 12},
        {{}, 14, 6, 12, 8, 6},
    };
    int n = 0;
    for (const auto& c : cycles) {
        SCOPED_TRACE(n++);
        for (size_t i : c.finishBefore) finish(i);
        m_started = c.started;
        ASSERT_NO_FATAL_FAILURE(cycle());
        EXPECT_EQ(fakes.Count(), c.started);
        EXPECT_EQ(int(scheduler.RunningEntries().size()), c.entries);
        EXPECT_EQ(scheduler.Queue().GetCount(), c.queue);
        EXPECT_EQ(scheduler.GetCompleted(), c.completed);
        const CCheckProgress::Snapshot s = progress.Get();
        EXPECT_EQ(s.rows.size(), c.entries);
        EXPECT_EQ(s.queueLength, c.queue);
        EXPECT_EQ(s.waiting, c.waiting);
        EXPECT_EQ(s.completed, c.completed);
    }
    // The queue order: the first fourteen ids, each once.
    QList<long> order;
    for (size_t i = 0; i < fakes.Count(); ++i) order << fakes.At(i)->urlId;
    // The checks of one start run side by side.
    std::sort(order.begin(), order.begin() + 6);
    std::sort(order.begin() + 6, order.begin() + 8);
    std::sort(order.begin() + 8, order.end());
    EXPECT_EQ(order, ids.mid(0, 14));
    // A running check's row is marked in the file, an ended one's has its result.
    EXPECT_EQ(UrlCell(path, ids[13], "url_ischecking"), "Y");
    EXPECT_EQ(UrlCell(path, ids[0], "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, ids[0], "url_imp_title"), "checked");
    EXPECT_EQ(UrlCell(path, ids[19], "url_ischecking"), "<null>") << "no row is claimed before its check starts";
    scheduler.Shutdown();
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url where url_ischecking = 'Y'"), "0");
}

TEST_F(ScheduleFixture, AnOverdueCheckIsStoppedOnOneCycleAndRemovedOnTheNext) {
    const long id = bookmarks(1).first();
    tick = 0xFFFFFF00u;   // the tick wraps during the check
    scheduler.Enqueue(path, {id});
    m_started = 1;
    ASSERT_NO_FATAL_FAILURE(cycle(0));
    ASSERT_EQ(fakes.Count(), 1u);
    fakes.At(0)->ignoresStop = true;
    tick += CScheduleThread::kOverdueMs - 1;
    scheduler.RunCycle();
    EXPECT_FALSE(runningCheck(id)->IsStopped());
    EXPECT_EQ(progress.Get().rows.value(0).elapsed, QStringLiteral("299 s"));
    tick += 1;
    scheduler.RunCycle();
    ASSERT_NE(runningCheck(id), nullptr);
    EXPECT_TRUE(runningCheck(id)->IsStopped());
    EXPECT_TRUE(WaitFor([&] { return fakes.At(0)->stopSeen.load(); }));
    // Still running after the stop: never removed while it runs.
    scheduler.RunCycle();
    EXPECT_EQ(scheduler.RunningEntries().size(), 1u);
    finish(0);
    scheduler.RunCycle();
    EXPECT_TRUE(scheduler.RunningEntries().empty());
    EXPECT_EQ(scheduler.GetCompleted(), 1);
    EXPECT_EQ(scheduler.Queue().GetCount(), 0);
    // A stopped check writes nothing but the end of its claim.
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
    EXPECT_EQ(UrlCell(path, id, "url_lastchktime"), "<null>");
    EXPECT_EQ(UrlCell(path, id, "url_imp_title"), "<null>");
}

TEST_F(ScheduleFixture, QueueItemsAreKeyedByFileAndUrlId) {
    const QList<long> ids = bookmarks(2);
    const QString second = tavlex_test::MakeTempSubdir("schedule2") + "/other.tx";
    tavlex_test::BookmarkFileBuilder other(second);
    ASSERT_TRUE(other.ok());
    const long otherFolder = other.AddFolder(0, "F");
    // Every file's keys start alike: both files' bookmarks are queued and checked.
    for (long id : ids) ASSERT_EQ(other.AddBookmark(otherFolder, "o", "http://o.example/"), id);
    EXPECT_EQ(scheduler.Enqueue(path, ids), 2);
    EXPECT_EQ(scheduler.Enqueue(second, ids), 2);
    EXPECT_EQ(scheduler.Enqueue(path, {ids[1]}), 0);
    m_started = 4;
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_EQ(fakes.Count(), 4u);
    const int b = scheduler.FindRunningUrl(second, ids[1]);
    ASSERT_GE(b, 0);
    EXPECT_EQ(scheduler.RunningEntries()[size_t(b)].thread->GetCurrentUrl(), "http://o.example/");
    EXPECT_EQ(UrlCell(second, ids[1], "url_ischecking"), "Y");
    // A finished check keeps its item until it is removed: no second check meanwhile.
    size_t first = 0;
    while (first < 4 && !(fakes.At(first)->urlId == ids[0] && fakes.At(first)->address.startsWith("http://x."))) ++first;
    ASSERT_LT(first, 4u);
    finish(first);
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(scheduler.Enqueue(path, {ids[0]}), 0);
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(scheduler.Queue().FindItem(path, ids[0]), -1);
    EXPECT_GE(scheduler.Queue().FindItem(second, ids[0]), 0);
    EXPECT_EQ(UrlCell(path, ids[0], "url_imp_title"), "checked");
    EXPECT_EQ(UrlCell(second, ids[0], "url_imp_title"), "<null>");
}

TEST_F(ScheduleFixture, ClearQueueLeavesRunningChecksAndWaitingCountsNoneNegative) {
    const QList<long> ids = bookmarks(4);
    scheduler.Enqueue(path, ids.mid(0, 3));
    m_started = 3;
    ASSERT_NO_FATAL_FAILURE(cycle());
    scheduler.ClearQueue();
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(progress.Get().waiting, 0);
    EXPECT_EQ(progress.Get().queueLength, 0);
    EXPECT_EQ(scheduler.RunningEntries().size(), 3u);
    scheduler.Enqueue(path, {ids[3]});
    m_started = 4;
    ASSERT_NO_FATAL_FAILURE(cycle());   // starts it: four checks, nothing waiting
    EXPECT_EQ(progress.Get().waiting, 0);
    for (size_t i = 0; i < 3; ++i) finish(i);
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_NO_FATAL_FAILURE(cycle());
    // Removed without a queue item to remove.
    EXPECT_EQ(scheduler.GetCompleted(), 3);
    EXPECT_EQ(scheduler.Queue().GetCount(), 1);
}

// A check whose thread does not start leaves its row unmarked and its item
// queued: the next cycle claims the row again and checks it.
TEST_F(ScheduleFixture, AFailedThreadStartReleasesTheClaimAndKeepsTheItemQueued) {
    const long id = bookmarks(1).first();
    std::atomic<bool> refuse{true};
    scheduler.SetThreadStarter([&](std::function<void()> job) {
        if (refuse) return false;
        std::thread(std::move(job)).detach();
        return true;
    });
    scheduler.Enqueue(path, {id});
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_TRUE(scheduler.RunningEntries().empty());
    EXPECT_EQ(scheduler.Queue().GetCount(), 1);
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N") << "the claim of a check that never ran";
    refuse = false;
    fakes.EndAtOnce(true);
    m_started = 1;
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_EQ(scheduler.RunningEntries().size(), 1u);
    ASSERT_TRUE(scheduler.RunningEntries().front().thread->Wait(10000));
    ASSERT_TRUE(scheduler.WaitForStore(10000));
    EXPECT_EQ(UrlCell(path, id, "url_imp_title"), "checked");
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "N");
}

TEST_F(ScheduleFixture, ShutdownStopsEveryCheckAndRunsNoMoreCycles) {
    const QList<long> ids = bookmarks(11);
    scheduler.SetCycleTime(10);
    scheduler.Enqueue(path, ids.mid(0, 8));
    ASSERT_TRUE(scheduler.StartSchedule());
    ASSERT_TRUE(WaitFor([&] { return fakes.Count() >= 6; }, 20000));
    scheduler.Suspend(true);   // a suspended scheduler still shuts down
    scheduler.Shutdown();
    EXPECT_FALSE(scheduler.IsChecking());
    EXPECT_EQ(scheduler.Queue().GetCount(), 0);
    const size_t made = fakes.Count();
    for (size_t i = 0; i < made; ++i) EXPECT_TRUE(fakes.At(i)->stopSeen) << i;
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url where url_ischecking = 'Y'"), "0");
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url where url_lastchktime is not null"), "0");
    scheduler.Enqueue(path, ids.mid(8, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fakes.Count(), made);
    EXPECT_FALSE(scheduler.StartSchedule());
}

TEST_F(ScheduleFixture, SuspendedSchedulerRunsNoCycle) {
    const long id = bookmarks(1).first();
    scheduler.SetCycleTime(10);
    scheduler.Suspend(true);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue(path, {id});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(fakes.Count(), 0u);
    EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "<null>");
    scheduler.Suspend(false);
    EXPECT_TRUE(WaitFor([&] { return fakes.Count() == 1; }, 20000));
    EXPECT_TRUE(scheduler.IsChecking());
}

TEST_F(ScheduleFixture, QueueingIntoAnIdleSchedulerStartsWithoutWaitingForTheCycle) {
    const QList<long> ids = bookmarks(2);
    scheduler.SetCycleTime(10 * 60 * 1000);
    ASSERT_TRUE(scheduler.StartSchedule());   // its first cycle finds nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scheduler.Enqueue(path, {ids[0]});
    EXPECT_TRUE(WaitFor([&] { return fakes.Count() == 1; }, 60000));
    EXPECT_TRUE(scheduler.IsChecking());
    // With checks running the pace stays the cycle's: nothing is reaped or started early.
    scheduler.Enqueue(path, {ids[1]});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(scheduler.Queue().GetCount(), 2);
    scheduler.Shutdown();
    EXPECT_EQ(fakes.Count(), 1u);
}

// Whatever the cycle, a row is claimed only for a free slot: after checks
// end quickly the next waiting rows stay unmarked until a slot frees for them.
TEST_F(ScheduleFixture, AShortCycleClaimsRowsOnlyForFreeSlots) {
    const QList<long> ids = bookmarks(10);
    scheduler.SetCycleTime(50);
    scheduler.Enqueue(path, ids);
    m_started = 6;
    ASSERT_NO_FATAL_FAILURE(cycle(50));
    finish(0);
    ASSERT_NO_FATAL_FAILURE(cycle(50));   // seen ended
    m_started = 7;
    ASSERT_NO_FATAL_FAILURE(cycle(50));   // reaped: its slot is claimed and started
    ASSERT_NO_FATAL_FAILURE(cycle(50));
    EXPECT_EQ(fakes.Count(), 7u);
    EXPECT_EQ(UrlCell(path, ids[6], "url_ischecking"), "Y");
    for (long id : ids.mid(7)) EXPECT_EQ(UrlCell(path, id, "url_ischecking"), "<null>") << id;
    scheduler.Shutdown();
}

// A held file's rows at the head of the queue do not keep other files' checks waiting.
TEST_F(ScheduleFixture, AHeldFileAtTheHeadOfTheQueueLeavesOtherFilesChecksRunning) {
    const QList<long> heldIds = bookmarks(8);
    const QString second = tavlex_test::MakeTempSubdir("schedule-held") + "/other.tx";
    tavlex_test::BookmarkFileBuilder other(second);
    ASSERT_TRUE(other.ok());
    const long otherFolder = other.AddFolder(0, "F");
    const QList<long> otherIds = {other.AddBookmark(otherFolder, "o1", "http://o.example/1"),
                                  other.AddBookmark(otherFolder, "o2", "http://o.example/2")};
    QString why;
    ASSERT_TRUE(scheduler.BeginFileHold(path, &why));
    scheduler.Enqueue(path, heldIds);
    scheduler.Enqueue(second, otherIds);
    m_started = 2;
    ASSERT_NO_FATAL_FAILURE(cycle());
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(fakes.Count(), 2u);
    EXPECT_GE(scheduler.FindRunningUrl(second, otherIds[0]), 0);
    EXPECT_GE(scheduler.FindRunningUrl(second, otherIds[1]), 0);
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url where url_ischecking = 'Y'"), "0");
    scheduler.EndFileHold(path);
    m_started = 6;
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(fakes.Count(), 6u);
    scheduler.Shutdown();
}
