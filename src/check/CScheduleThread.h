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
// The database work of its checks goes through one CCheckStore: it claims a
// queued bookmark when a slot is free for its check and writes ended checks
// in batches.
// When a claim becomes ready between cycles the scheduler starts its check
// at once; only reaping keeps the cycle's pace.
//
// Tests drive it one cycle at a time (RunCycle, then RunStarts once the
// store has the claims, as the loop does when they are ready), with their
// own tick source and a check function in place of the HTTP check.

#include "check/CCheckUrlQueue.h"
#include "check/CCheckUrlThread.h"
#include "db/IFileHoldSink.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCheckProgress;
class CCheckRun;
class CCheckStore;

struct CheckThreadEntry {
    std::unique_ptr<CCheckUrlThread> thread;
    quint32 startTick = 0;
    QString path;
    long url_id = -1;
    int passes = 0;   // cycles that found the thread ended or overdue
};

class CScheduleThread : public IFileHoldSink {
public:
    static constexpr int kMaxThreads = 6;
    static constexpr int kCycleMs = 3000;
    static constexpr quint32 kOverdueMs = 300000;
    // How long Shutdown waits for the check threads it stopped.
    static constexpr int kStopWaitMs = 1000;

    using TickSource = std::function<quint32()>;

    CScheduleThread();
    ~CScheduleThread();   // Shutdown
    CScheduleThread(const CScheduleThread&) = delete;
    CScheduleThread& operator=(const CScheduleThread&) = delete;

    // Before StartSchedule: the check function of every check (in place of
    // the HTTP check), what starts their threads, the millisecond tick, the
    // pause between cycles and the snapshot to publish to.
    void SetCheckFunction(CCheckUrlThread::CheckFunction check) { m_check = std::move(check); }
    void SetThreadStarter(CCheckUrlThread::ThreadStarter starter) { m_starter = std::move(starter); }
    void SetTickSource(TickSource tick) { m_tick = std::move(tick); }
    // May be changed while the scheduler runs; the loop wakes to take it.
    void SetCycleTime(int ms);
    void SetProgress(CCheckProgress* progress) { m_progress = progress; }
    // Told when checks begin to run and when the last one has gone, on the
    // thread that saw it (the scheduler's, or the caller's of a stop).
    void SetCheckingChanged(std::function<void()> told) { m_checkingChanged = std::move(told); }

    // Starts the scheduler's thread and its loop; false when it runs already
    // or has been shut down.
    bool StartSchedule();
    bool IsStarted() const { return m_thread.joinable(); }

    // One cycle under the gate: reap, start, publish.
    void RunCycle();
    // Starts the checks whose claims are ready, under the gate, and publishes.
    void RunStarts();
    // Waits until the store has nothing to claim or write; true when it came to that.
    bool WaitForStore(int ms);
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

    // Keeps the checks' writes away from the file until ResumeFile (while it
    // is compressed): no check of it starts, and the results of those
    // running wait. False, and nothing paused, when checks of the file write
    // on their own or the writer did not let go of the file within waitMs.
    bool PauseFile(const QString& path, int waitMs);
    // Counted: a file paused twice stays paused until the second ResumeFile.
    void ResumeFile(const QString& path);
    // The hold of an open file (IFileHoldSink): the pause without a wait.
    bool BeginFileHold(const QString& path, QString* why) override;
    bool IsFileHoldSettled(const QString& path) override;
    void EndFileHold(const QString& path) override { ResumeFile(path); }
    // Whether the file (by any name) is paused now.
    bool IsFilePaused(const QString& path) const;

    // The file was saved as newPath while paused and is worked on there: its
    // queued and running checks and their claims go with it, and its rows
    // are no longer marked as being checked in oldPath.
    void MoveFile(const QString& oldPath, const QString& newPath);
    // The file was closed: its queue goes, its running checks stop and
    // write nothing, and its claims end. Nothing writes into it once
    // HasFileWork is false.
    void DropFile(const QString& path);
    bool HasFileWork(const QString& path) const;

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
    // The run of checks going on (tests: how it says the network was down).
    std::shared_ptr<CCheckRun> CurrentRun();
    const CCheckStore* Store() const { return m_store.get(); }

private:
    void loop();
    void cycleLocked();
    void startsLocked();
    void stopAllLocked(int waitMs);
    void wakeLoop();
    // Starts the check of the item and keeps it among the running; false when it did not start.
    bool startThread(std::unique_ptr<CCheckUrlThread> thread, const CheckQueueItem& item);
    void publishLocked();
    void setRunning(int count);
    // Whether a cycle found a check ended that the next cycle removes.
    bool hasEndedLocked() const;

    CCheckUrlQueue m_queue;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bShutDown{false};
    mutable std::mutex m_gate;
    std::vector<CheckThreadEntry> m_running;
    std::atomic<int> m_nCompleted{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<bool> m_bSuspended{false};

    CCheckUrlThread::CheckFunction m_check;
    CCheckUrlThread::ThreadStarter m_starter;
    std::function<void()> m_checkingChanged;
    TickSource m_tick;
    std::atomic<int> m_cycleMs{kCycleMs};
    CCheckProgress* m_progress;
    std::unique_ptr<CCheckStore> m_store;
    std::shared_ptr<CCheckRun> m_checkRun;   // under the gate: the run the checks started now belong to
    bool m_bAbandoned = false;   // a check thread was left running at stop
    QHash<QString, int> m_paused;   // under the gate: path -> pauses not yet resumed

    // What the loop sleeps on; shared with the checks, which wake it when they end.
    struct LoopWake {
        std::mutex lock;
        std::condition_variable cv;
        bool wake = false;   // under lock
        void Wake() {
            {
                std::lock_guard<std::mutex> g(lock);
                wake = true;
            }
            cv.notify_all();
        }
    };
    std::shared_ptr<LoopWake> m_wake;
    std::thread m_thread;
};
