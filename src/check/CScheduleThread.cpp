#include "check/CScheduleThread.h"

#include "check/CCheckProgress.h"
#include "check/CCheckRun.h"
#include "check/CCheckStore.h"
#include "check/CCheckUrlThread.h"
#include "util/TextUtil.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

quint32 CScheduleThread::SystemTick() {
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CScheduleThread::CScheduleThread()
    : m_tick(&SystemTick),
      m_progress(&CCheckProgress::Instance()), m_store(std::make_unique<CCheckStore>()),
      m_wake(std::make_shared<LoopWake>()) {
    m_checkRun = std::make_shared<CCheckRun>(m_store.get());
    // By the wake, not the scheduler: a writer left running at exit may still call it.
    m_store->SetReadyCallback([wake = m_wake] { wake->Wake(); });
}

void CScheduleThread::SetCycleTime(int ms) {
    m_cycleMs = ms;
    wakeLoop();
}

CScheduleThread::~CScheduleThread() { Shutdown(); }

bool CScheduleThread::StartSchedule() {
    if (m_thread.joinable() || m_bShutDown) return false;
    m_bStop = false;
    try {
        m_thread = std::thread([this] { loop(); });
    } catch (...) {
        return false;
    }
    return true;
}

void CScheduleThread::loop() {
    using clock = std::chrono::steady_clock;
    // Even with no pause asked for, the loop gives the checks the processor a
    // moment when nothing wakes it; every wake then runs a whole cycle.
    const auto pause = [this]() -> clock::duration {
        const int ms = m_cycleMs.load();
        return ms > 0 ? clock::duration(std::chrono::milliseconds(ms)) : std::chrono::microseconds(250);
    };
    const auto cycleDue = [this](clock::time_point last) {
        const int ms = m_cycleMs.load();
        return ms <= 0 || clock::now() >= last + std::chrono::milliseconds(ms);
    };
    auto lastCycle = clock::now();
    bool first = true;
    bool reapNext = false;
    while (!m_bStop) {
        // A wake between cycles (a queue filled while idle, claims ready, a
        // check ended) only starts checks; the reaping stays on the cycle's pace.
        const bool fullCycle = first || reapNext || cycleDue(lastCycle);
        first = false;
        reapNext = false;
        {
            std::lock_guard<std::mutex> gate(m_gate);
            if (m_bStop) break;   // asked to stop while waiting for the gate
            if (!m_bSuspended) {
                if (fullCycle) {
                    cycleLocked();
                    // With no pause asked for, checks found ended are removed on the very next cycle.
                    reapNext = m_cycleMs.load() == 0 && hasEndedLocked();
                } else {
                    startsLocked();
                }
            }
        }
        if (fullCycle) lastCycle = clock::now();
        if (reapNext) continue;
        std::unique_lock<std::mutex> sleep(m_wake->lock);
        m_wake->cv.wait_until(sleep, lastCycle + pause(), [this] { return m_bStop || m_wake->wake; });
        m_wake->wake = false;
    }
}

void CScheduleThread::setRunning(int count) {
    const int was = m_nRunning.exchange(count);
    if ((was > 0) != (count > 0) && m_checkingChanged) m_checkingChanged();
}

bool CScheduleThread::hasEndedLocked() const {
    for (const CheckThreadEntry& e : m_running)
        if (e.passes > 0 && !e.thread->IsRunning()) return true;
    return false;
}

void CScheduleThread::publishLocked() {
    if (m_progress) m_progress->Update(*this);
}

void CScheduleThread::RunCycle() {
    std::lock_guard<std::mutex> gate(m_gate);
    cycleLocked();
}

void CScheduleThread::RunStarts() {
    std::lock_guard<std::mutex> gate(m_gate);
    startsLocked();
}

void CScheduleThread::startsLocked() {
    StartCheckThreads();
    publishLocked();
}

bool CScheduleThread::WaitForStore(int ms) { return !m_store || m_store->WaitIdle(ms); }

void CScheduleThread::cycleLocked() {
    ReapCheckThreads();
    StartCheckThreads();
    publishLocked();
}

void CScheduleThread::ReapCheckThreads() {
    const quint32 now = m_tick();
    for (size_t i = 0; i < m_running.size();) {
        CheckThreadEntry& e = m_running[i];
        const bool running = e.thread->IsRunning();
        if (running && quint32(now - e.startTick) < kOverdueMs) {
            ++i;
            continue;
        }
        if (e.passes == 0) {
            if (running) e.thread->Stop();   // overdue
            e.passes = 1;
            ++i;
            continue;
        }
        if (running) {
            // Stopped but not ended yet: a running thread is never deleted.
            e.thread->Stop();
            ++i;
            continue;
        }
        m_queue.Remove(e.path, e.url_id);
        m_running.erase(m_running.begin() + long(i));
        ++m_nCompleted;
    }
    // Nothing runs or waits: the run is over, and the next check begins a new one.
    if (m_running.empty() && m_queue.GetCount() == 0 && m_checkRun) {
        m_checkRun->End();
        m_checkRun = std::make_shared<CCheckRun>(m_store.get());
    }
    setRunning(int(m_running.size()));
}

bool CScheduleThread::startThread(std::unique_ptr<CCheckUrlThread> thread, const CheckQueueItem& item) {
    thread->SetUrlId(item.url_id);
    thread->SetFilePath(item.path);
    CheckThreadEntry e;
    e.startTick = m_tick();
    e.path = item.path;
    e.url_id = item.url_id;
    if (!thread->Start()) {
        DebugTraceText(QStringLiteral("check thread did not start"));
        return false;
    }
    e.thread = std::move(thread);
    m_running.push_back(std::move(e));
    return true;
}

void CScheduleThread::StartCheckThreads() {
    if (!m_store) return;   // shut down
    // A row is claimed for a free slot; its check starts only once the claim
    // is in the file. Claims beyond the free slots (the slots filled
    // meanwhile) are given back.
    int free = kMaxThreads - int(m_running.size());
    int unmet = m_store->OutstandingClaims();   // asked, not taken, not yet met below
    // Starting a check takes a claim and a slot, so this holds for the whole walk.
    const bool excess = unmet > free;
    int kept = 0;                                // claims met below and left waiting
    QList<QPair<QString, long>> ask;
    QList<QPair<QString, long>> giveBack;
    for (int i = 0; i < m_queue.GetCount(); ++i) {
        const bool wantMore = kept + int(ask.size()) < free;
        if (!wantMore && (!excess || unmet <= 0)) break;
        const CheckQueueItem item = m_queue.GetItem(i);
        if (FindRunningUrl(item.path, item.url_id) >= 0) continue;
        // A held file's checks wait, also those whose rows are claimed; its
        // claims (not among the outstanding) leave the other files' budget
        // alone, and no more are asked.
        if (m_paused.contains(item.path)) continue;
        const bool canStart = free > 0;
        CUrlCheckItem record;
        quint64 ticket = 0;
        const CCheckStore::ClaimState state = canStart
                                                  ? m_store->TakeClaim(item.path, item.url_id, &record, &ticket)
                                                  : m_store->GetClaimState(item.path, item.url_id);
        if (state == CCheckStore::NotAsked) {
            // Claims are asked in queue order.
            if (wantMore) ask.append(qMakePair(item.path, item.url_id));
            continue;
        }
        --unmet;
        if (state == CCheckStore::Pending || !canStart) {
            if (++kept > free) {
                giveBack.append(qMakePair(item.path, item.url_id));
                --kept;
            }
            continue;
        }
        auto thread = std::make_unique<CCheckUrlThread>();
        thread->UseStore(m_store.get(), state == CCheckStore::Ready ? &record : nullptr, ticket);
        if (m_check) thread->SetCheckFunction(m_check);
        thread->UseRun(m_checkRun);
        if (m_starter) thread->SetThreadStarter(m_starter);
        // An ended check is found on the next cycle, not up to a pause later.
        thread->SetEndNotice([wake = m_wake] { wake->Wake(); });
        if (!startThread(std::move(thread), item)) {
            // The row is not left marked; its item stays queued and is tried again next cycle.
            if (state == CCheckStore::Ready) m_store->Release(ticket);
            break;
        }
        --free;
    }
    if (!giveBack.isEmpty()) m_store->GiveBackClaims(giveBack);
    if (!ask.isEmpty()) m_store->RequestClaims(ask);
    setRunning(int(m_running.size()));
}

std::shared_ptr<CCheckRun> CScheduleThread::CurrentRun() {
    std::lock_guard<std::mutex> gate(m_gate);
    return m_checkRun;
}

int CScheduleThread::FindRunningUrl(const QString& path, long urlId) const {
    for (size_t i = 0; i < m_running.size(); ++i)
        if (m_running[i].url_id == urlId && m_running[i].path == path) return int(i);
    return -1;
}

int CScheduleThread::GetWaitingCount() const {
    int runningQueued = 0;
    for (const CheckThreadEntry& e : m_running)
        if (m_queue.FindItem(e.path, e.url_id) >= 0) ++runningQueued;
    return m_queue.GetCount() - runningQueued;
}

int CScheduleThread::Enqueue(const QString& path, const QList<long>& urlIds) {
    std::lock_guard<std::mutex> gate(m_gate);
    int added = 0;
    for (long id : urlIds)
        if (m_queue.AddUnique(id, path)) ++added;
    // An idle scheduler starts at once instead of up to a cycle later; with
    // nothing running the early cycle has nothing to reap.
    if (added > 0 && m_running.empty()) wakeLoop();
    return added;
}

void CScheduleThread::Suspend(bool suspend) {
    std::lock_guard<std::mutex> gate(m_gate);
    m_bSuspended = suspend;
    // Rows claimed and not handed out are free again while suspended; their
    // items stay queued and are claimed again on resume.
    if (suspend && m_store) m_store->DropClaims();
}

void CScheduleThread::ClearQueue() {
    std::lock_guard<std::mutex> gate(m_gate);
    m_queue.RemoveAll();
    if (m_store) m_store->DropClaims();   // rows claimed and not handed out are free again
}

void CScheduleThread::RequestStop() {
    {
        std::lock_guard<std::mutex> sleep(m_wake->lock);
        m_bStop = true;
    }
    m_wake->cv.notify_all();
}

void CScheduleThread::wakeLoop() { m_wake->Wake(); }

void CScheduleThread::StopAllCheckThreads(int waitMs) {
    std::lock_guard<std::mutex> gate(m_gate);
    stopAllLocked(waitMs);
}

void CScheduleThread::stopAllLocked(int waitMs) {
    for (CheckThreadEntry& e : m_running) e.thread->Stop();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (CheckThreadEntry& e : m_running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (!e.thread->Wait(int(std::max<long long>(0, left.count())))) {
            // Left to end on its own; the program is going.
            DebugTraceText(QStringLiteral("check thread abandoned at stop: ") + e.path);
            (void)e.thread.release();   // its worker thread runs the check out
            m_bAbandoned = true;
        }
        m_queue.Remove(e.path, e.url_id);
    }
    m_running.clear();
    // What waited for the run's verdict only ends its claims.
    if (m_checkRun) {
        m_checkRun->Abandon();
        m_checkRun = std::make_shared<CCheckRun>(m_store.get());
    }
    setRunning(0);
}

void CScheduleThread::Shutdown() {
    RequestStop();
    {
        std::lock_guard<std::mutex> gate(m_gate);
        m_bShutDown = true;
        m_bSuspended = false;
        m_queue.RemoveAll();
    }
    if (m_thread.joinable()) m_thread.join();
    StopAllCheckThreads();
    // The stopped checks' claims end and what waits is written.
    // A store that a stuck writer or an abandoned check may still use is left to the exit.
    if (m_store && (!m_store->Shutdown(kStopWaitMs / 2) || m_bAbandoned)) (void)m_store.release();
}

bool CScheduleThread::BeginFileHold(const QString& path, QString* why) {
    {
        std::lock_guard<std::mutex> gate(m_gate);
        ++m_paused[path];
    }
    if (m_store) m_store->BeginPause(path);
    return true;
}

bool CScheduleThread::IsFileHoldSettled(const QString& path) { return !m_store || m_store->IsPauseSettled(path); }

bool CScheduleThread::PauseFile(const QString& path, int waitMs) {
    {
        std::lock_guard<std::mutex> gate(m_gate);
        ++m_paused[path];
    }
    if (!m_store || m_store->PauseFile(path, waitMs)) return true;
    std::lock_guard<std::mutex> gate(m_gate);
    auto it = m_paused.find(path);
    if (it != m_paused.end() && --it.value() <= 0) m_paused.erase(it);
    return false;
}

void CScheduleThread::ResumeFile(const QString& path) {
    {
        std::lock_guard<std::mutex> gate(m_gate);
        auto it = m_paused.find(path);
        if (it == m_paused.end()) return;   // not paused: nothing to resume
        if (--it.value() <= 0) m_paused.erase(it);
    }
    if (m_store) m_store->ResumeFile(path);
    wakeLoop();
}

bool CScheduleThread::IsFilePaused(const QString& path) const {
    std::lock_guard<std::mutex> gate(m_gate);
    if (m_paused.isEmpty()) return false;
    if (m_paused.contains(path)) return true;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty()) return false;
    for (auto it = m_paused.cbegin(); it != m_paused.cend(); ++it)
        if (QFileInfo(it.key()).canonicalFilePath() == wanted) return true;
    return false;
}

void CScheduleThread::MoveFile(const QString& oldPath, const QString& newPath) {
    if (oldPath == newPath) return;
    std::lock_guard<std::mutex> gate(m_gate);
    m_queue.MoveFile(oldPath, newPath);
    for (CheckThreadEntry& e : m_running)
        if (e.path == oldPath) e.path = newPath;
    if (m_store) m_store->MoveFile(oldPath, newPath);
    wakeLoop();
}

void CScheduleThread::DropFile(const QString& path) {
    std::lock_guard<std::mutex> gate(m_gate);
    m_queue.RemoveFile(path);
    // Their results are dropped by the store; the entries go at their reaping.
    for (CheckThreadEntry& e : m_running)
        if (e.path == path) e.thread->Stop();
    if (m_store) m_store->DropFile(path);
}

bool CScheduleThread::HasFileWork(const QString& path) const {
    std::lock_guard<std::mutex> gate(m_gate);
    return m_store && m_store->HasWork(path);
}

bool CScheduleThread::RunUnlessChecking(const QString& path, const std::function<void()>& work) {
    std::lock_guard<std::mutex> gate(m_gate);
    for (const CheckThreadEntry& e : m_running)
        if (e.path == path) return false;
    if (m_store && m_store->HasWork(path)) return false;
    work();
    return true;
}
