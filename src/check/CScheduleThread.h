#pragma once
// The check scheduler: one thread that runs a cycle every few seconds. A
// cycle removes check threads that have ended (on the cycle after the one
// that first found them ended), stops those that ran too long, starts a check
// thread for each waiting bookmark while fewer than six run, and publishes
// the progress snapshot. The gate is held by each cycle and by the commands
// that change the queue, suspend or stop, so none of them meets a cycle half
// done. Stopping is cooperative: Shutdown wakes the loop, joins it, stops
// every check thread and waits for them.
//
// Tests drive it one cycle at a time (RunCycle) with their own tick source
// and check threads.

#include "check/CCheckUrlQueue.h"
#include "check/ICheckThread.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCheckProgress;

struct CheckThreadEntry {
    std::unique_ptr<ICheckThread> thread;
    quint32 startTick = 0;
    QString path;
    long url_id = -1;
    int passes = 0;   // cycles that found the thread ended or overdue
};

class CScheduleThread {
public:
    static constexpr int kMaxThreads = 6;
    static constexpr int kCycleMs = 3000;
    static constexpr quint32 kOverdueMs = 300000;
    // How long Shutdown waits for the check threads it stopped.
    static constexpr int kStopWaitMs = 1500;

    using ThreadFactory = std::function<std::unique_ptr<ICheckThread>()>;
    using TickSource = std::function<quint32()>;

    CScheduleThread();
    ~CScheduleThread();   // Shutdown
    CScheduleThread(const CScheduleThread&) = delete;
    CScheduleThread& operator=(const CScheduleThread&) = delete;

    // Before StartSchedule: what makes a check thread, the millisecond tick,
    // the pause between cycles and the snapshot to publish to.
    void SetThreadFactory(ThreadFactory factory) { m_factory = std::move(factory); }
    void SetTickSource(TickSource tick) { m_tick = std::move(tick); }
    void SetCycleTime(int ms) { m_cycleMs = ms; }
    void SetProgress(CCheckProgress* progress) { m_progress = progress; }

    // Starts the scheduler's thread and its loop; false when it runs already
    // or has been shut down.
    bool StartSchedule();
    bool IsStarted() const { return m_thread.joinable(); }

    // One cycle under the gate: reap, start, publish.
    void RunCycle();
    void ReapCheckThreads();
    void StartCheckThreads();
    int FindRunningUrl(const QString& path, long urlId) const;

    // Queues bookmarks of one file under the gate; returns how many were new.
    int Enqueue(const QString& path, const QList<long>& urlIds);
    // A suspended scheduler runs no cycle; running checks go on.
    void Suspend(bool suspend);
    bool IsSuspended() const { return m_bSuspended; }
    void ClearQueue();
    void RequestStop();
    // Stops every check thread and removes it with its queue item, waiting at
    // most waitMs for them to end; threads that would not end are abandoned.
    void StopAllCheckThreads(int waitMs = kStopWaitMs);
    bool IsChecking() const { return m_nRunning > 0; }
    void Shutdown();

    // Runs work under the gate when no check of the file runs; true when it ran.
    bool RunUnlessChecking(const QString& path, const std::function<void()>& work);

    // For the snapshot, inside the gate.
    CCheckUrlQueue& Queue() { return m_queue; }
    const CCheckUrlQueue& Queue() const { return m_queue; }
    const std::vector<CheckThreadEntry>& RunningEntries() const { return m_running; }
    int GetCompleted() const { return m_nCompleted; }
    int GetWaitingCount() const;
    quint32 GetTick() const { return m_tick(); }

    static quint32 SystemTick();

private:
    void loop();
    void cycleLocked();
    void stopAllLocked(int waitMs);
    void wakeLoop();

    CCheckUrlQueue m_queue;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bShutDown{false};
    std::mutex m_gate;
    std::vector<CheckThreadEntry> m_running;
    std::atomic<int> m_nCompleted{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<bool> m_bSuspended{false};

    ThreadFactory m_factory;
    TickSource m_tick;
    int m_cycleMs = kCycleMs;
    CCheckProgress* m_progress;

    std::mutex m_sleepLock;
    std::condition_variable m_wake;
    bool m_bWake = false;   // under m_sleepLock
    std::thread m_thread;
};
