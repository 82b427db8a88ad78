// The scheduler one cycle at a time, with a tick of the test's own and
// check threads that end when the test says.
#include "check/CCheckProgress.h"
#include "check/CScheduleThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What the test sees of one fake check; shared with the check object, which
// the scheduler owns and deletes.
struct FakeState {
    long urlId = -1;
    QString path;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> deleted{false};
    bool endsWhenStopped = true;
};

class FakeCheck : public ICheckThread {
public:
    explicit FakeCheck(std::shared_ptr<FakeState> s) : m_s(std::move(s)) {}
    ~FakeCheck() override { m_s->deleted = true; }
    void SetUrlId(long id) override { m_s->urlId = id; }
    void SetFilePath(const QString& p) override { m_s->path = p; }
    bool Start() override { return m_s->running = true; }
    bool IsRunning() const override { return m_s->running; }
    void Stop() override {
        m_s->stopRequested = true;
        if (m_s->endsWhenStopped) m_s->running = false;
    }
    bool Wait(int) override { return !m_s->running; }
    void Abandon() override {}
    QString GetFilePath() const override { return m_s->path; }
    QString GetCurrentUrl() const override { return QStringLiteral("http://x/%1").arg(m_s->urlId); }

private:
    std::shared_ptr<FakeState> m_s;
};

struct ScheduleFixture : ::testing::Test {
    void SetUp() override {
        scheduler.SetTickSource([this] { return tick; });
        scheduler.SetProgress(&progress);
        scheduler.SetThreadFactory([this] {
            auto s = std::make_shared<FakeState>();
            checks.push_back(s);
            return std::make_unique<FakeCheck>(s);
        });
    }
    QList<long> ids(long first, int count) {
        QList<long> out;
        for (int i = 0; i < count; ++i) out << first + i;
        return out;
    }
    int runningNow() const {
        int n = 0;
        for (const auto& c : checks) n += c->running ? 1 : 0;
        return n;
    }
    void finish(size_t index) { checks.at(index)->running = false; }

    quint32 tick = 0;
    CCheckProgress progress;
    CScheduleThread scheduler;
    std::vector<std::shared_ptr<FakeState>> checks;
};

} // namespace

TEST_F(ScheduleFixture, CyclesStartSixReapOnTheCycleAfterAndRefill) {
    ASSERT_EQ(scheduler.Enqueue("/a.tx", ids(1000000, 20)), 20);
    // Each row: checks to finish before the cycle, then what the cycle leaves.
    const struct {
        std::vector<size_t> finishBefore;
        size_t started;    // check threads made so far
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
        tick += 3000;
        scheduler.RunCycle();
        EXPECT_EQ(checks.size(), c.started);
        EXPECT_EQ(int(scheduler.RunningEntries().size()), c.entries);
        EXPECT_EQ(scheduler.Queue().GetCount(), c.queue);
        EXPECT_EQ(scheduler.GetCompleted(), c.completed);
        const CCheckProgress::Snapshot s = progress.Get();
        EXPECT_EQ(s.rows.size(), c.entries);
        EXPECT_EQ(s.queueLength, c.queue);
        EXPECT_EQ(s.waiting, c.waiting);
        EXPECT_EQ(s.completed, c.completed);
    }
    // The queue order: the first twenty ids, each once.
    for (size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(checks[i]->urlId, 1000000 + long(i));
    EXPECT_TRUE(checks[0]->deleted);
    EXPECT_FALSE(checks[8]->deleted);
}

TEST_F(ScheduleFixture, AnOverdueCheckIsStoppedOnOneCycleAndRemovedOnTheNext) {
    tick = 0xFFFFFF00u;   // the tick wraps during the check
    scheduler.Enqueue("/a.tx", {7});
    scheduler.RunCycle();
    ASSERT_EQ(checks.size(), 1u);
    checks[0]->endsWhenStopped = false;
    tick += CScheduleThread::kOverdueMs - 1;
    scheduler.RunCycle();
    EXPECT_FALSE(checks[0]->stopRequested);
    EXPECT_EQ(progress.Get().rows.value(0).elapsed, QStringLiteral("299 s"));
    tick += 1;
    scheduler.RunCycle();
    EXPECT_TRUE(checks[0]->stopRequested);
    EXPECT_EQ(scheduler.RunningEntries().size(), 1u);
    // Still running after the stop: never deleted while it runs.
    scheduler.RunCycle();
    EXPECT_FALSE(checks[0]->deleted);
    EXPECT_EQ(scheduler.RunningEntries().size(), 1u);
    checks[0]->running = false;
    scheduler.RunCycle();
    EXPECT_TRUE(checks[0]->deleted);
    EXPECT_EQ(scheduler.GetCompleted(), 1);
    EXPECT_EQ(scheduler.Queue().GetCount(), 0);
}

TEST_F(ScheduleFixture, QueueItemsAreKeyedByFileAndUrlId) {
    // Every file's keys start at 1000000: both files' bookmarks are queued and checked.
    EXPECT_EQ(scheduler.Enqueue("/a.tx", {1000000, 1000001}), 2);
    EXPECT_EQ(scheduler.Enqueue("/b.tx", {1000000, 1000001}), 2);
    EXPECT_EQ(scheduler.Enqueue("/a.tx", {1000001}), 0);
    scheduler.RunCycle();
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(scheduler.FindRunningUrl("/b.tx", 1000001), 3);
    EXPECT_EQ(checks[2]->path, QStringLiteral("/b.tx"));
    // A finished check keeps its item until it is removed: no second check meanwhile.
    finish(0);
    scheduler.RunCycle();
    EXPECT_EQ(scheduler.Enqueue("/a.tx", {1000000}), 0);
    scheduler.RunCycle();
    EXPECT_EQ(scheduler.Queue().FindItem("/a.tx", 1000000), -1);
    EXPECT_GE(scheduler.Queue().FindItem("/b.tx", 1000000), 0);
}

TEST_F(ScheduleFixture, ClearQueueLeavesRunningChecksAndWaitingCountsNoneNegative) {
    scheduler.Enqueue("/a.tx", ids(1, 3));
    scheduler.RunCycle();
    scheduler.ClearQueue();
    scheduler.RunCycle();
    EXPECT_EQ(progress.Get().waiting, 0);
    EXPECT_EQ(progress.Get().queueLength, 0);
    EXPECT_EQ(runningNow(), 3);
    scheduler.Enqueue("/a.tx", {50});
    scheduler.RunCycle();   // starts it: four checks, nothing waiting
    EXPECT_EQ(progress.Get().waiting, 0);
    for (size_t i = 0; i < 3; ++i) finish(i);
    scheduler.RunCycle();
    scheduler.RunCycle();
    // Removed without a queue item to remove.
    EXPECT_EQ(scheduler.GetCompleted(), 3);
    EXPECT_EQ(scheduler.Queue().GetCount(), 1);
}

TEST_F(ScheduleFixture, ShutdownStopsEveryCheckAndRunsNoMoreCycles) {
    scheduler.SetCycleTime(10);
    scheduler.Enqueue("/a.tx", ids(1, 8));
    ASSERT_TRUE(scheduler.StartSchedule());
    QElapsedTimer wait;
    wait.start();
    while (!scheduler.IsChecking() && wait.elapsed() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(scheduler.IsChecking());
    scheduler.Suspend(true);   // a suspended scheduler still shuts down
    scheduler.Shutdown();
    EXPECT_FALSE(scheduler.IsChecking());
    EXPECT_EQ(scheduler.Queue().GetCount(), 0);
    const size_t made = checks.size();
    for (const auto& c : checks) {
        EXPECT_TRUE(c->stopRequested);
        EXPECT_TRUE(c->deleted);
    }
    scheduler.Enqueue("/a.tx", ids(100, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(checks.size(), made);
    EXPECT_FALSE(scheduler.StartSchedule());
}

TEST_F(ScheduleFixture, SuspendedSchedulerRunsNoCycle) {
    scheduler.SetCycleTime(10);
    scheduler.Suspend(true);
    ASSERT_TRUE(scheduler.StartSchedule());
    scheduler.Enqueue("/a.tx", {1});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(checks.empty());
    scheduler.Suspend(false);
    QElapsedTimer wait;
    wait.start();
    while (!scheduler.IsChecking() && wait.elapsed() < 20000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(scheduler.IsChecking());
}

TEST_F(ScheduleFixture, QueueingIntoAnIdleSchedulerStartsWithoutWaitingForTheCycle) {
    scheduler.SetCycleTime(10 * 60 * 1000);
    ASSERT_TRUE(scheduler.StartSchedule());   // its first cycle finds nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scheduler.Enqueue("/a.tx", {1});
    QElapsedTimer wait;
    wait.start();
    while (!scheduler.IsChecking() && wait.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(scheduler.IsChecking());
    // With checks running the pace stays the cycle's: nothing is reaped or started early.
    scheduler.Enqueue("/a.tx", {2});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(scheduler.Queue().GetCount(), 2);
    scheduler.Shutdown();
    EXPECT_EQ(checks.size(), 1u);
}
