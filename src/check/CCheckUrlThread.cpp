/*
 * Runs the check of one claimed bookmark on a pooled worker thread and signals its end through
 * shared run state. Start hands a job to an injected starter or to the CheckWorkers pool. The job
 * calls OnCheckUrl, which reads the proxy settings, loads the claimed record, checks it, and then
 * either gives the results to the store or releases the claim. RunState is shared between the
 * object and the job, so the lock and condition variable stay valid until the job has finished.
 * Stop sets the abort flag, which the check loop reads between steps, and cancels the engine.
 */
#include "check/CCheckUrlThread.h"

#include "check/CCheckRun.h"
#include "check/CCheckStore.h"
#include "check/CProxySettings.h"
#include "check/CUrlRecordCheck.h"
#include "db/TxValueConv.h"
#include "util/TextUtil.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace {
// Checks run on reused system threads: making and tearing down a thread for
// every check costs more than a check of a near server. A thread that has
// waited a while with nothing to do ends.
class CheckWorkers {
public:
    static CheckWorkers& Instance() {
        // Never destroyed: a check abandoned at exit may still be running on it.
        static CheckWorkers* workers = new CheckWorkers;
        return *workers;
    }

    bool Run(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            // The idle count is decremented before queuing, so two Run calls cannot both count on
            // the same waiting thread; whichever waiting thread wakes takes the job.
            if (m_idle > 0) {
                --m_idle;
                m_jobs.push_back(std::move(job));
                m_wake.notify_one();
                return true;
            }
        }
        // When no thread is idle, a new detached thread runs this job first and then joins the
        // pool through work's loop.
        try {
            std::thread([this, job = std::move(job)]() mutable { work(std::move(job)); }).detach();
        } catch (...) {
            return false;
        }
        return true;
    }

private:
    static constexpr auto kIdleEnd = std::chrono::seconds(10);

    void work(std::function<void()> job) {
        for (;;) {
            job();
            // The finished job's captures are released before the wait, so they are not kept alive
            // for up to kIdleEnd.
            job = nullptr;
            std::unique_lock<std::mutex> g(m_lock);
            // The thread is counted as idle under the lock before it waits, so Run can hand it a
            // job from this point on.
            ++m_idle;
            // wait_for with a predicate returns false only when the time ran out with the queue
            // still empty. Example: after 10 s with no job, the thread uncounts itself and ends.
            if (!m_wake.wait_for(g, kIdleEnd, [this] { return !m_jobs.empty(); })) {
                --m_idle;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    int m_idle = 0;   // threads waiting for a job and not yet handed one
};
} // namespace

// started blocks a second Start. running is atomic so IsRunning can read it without the lock,
// while Wait reads it under lock paired with done.
struct CCheckUrlThread::RunState {
    std::mutex lock;
    std::condition_variable done;
    bool started = false;
    std::atomic<bool> running{false};
};

CCheckUrlThread::CCheckUrlThread() : m_run(std::make_shared<RunState>()), m_log(std::make_unique<CCheckLog>()) {}

CCheckUrlThread::~CCheckUrlThread() {
    // Only a check that is still running is stopped and waited for; an object that was never
    // started skips both.
    if (m_run->running) {
        Stop();
        Wait(-1);
    }
}

bool CCheckUrlThread::Start() {
    // An object runs at most one check: a second Start returns false even after the first check
    // has ended.
    if (m_run->started) return false;
    m_run->started = true;
    m_run->running = true;
    std::shared_ptr<RunState> run = m_run;
    // Past the check the job touches only the shared state: the object may be gone once running is false.
    auto job = [this, run, notice = m_endNotice] {
        OnCheckUrl();
        {
            // running is cleared under the lock that Wait holds, so the notify cannot fall between
            // Wait's test and its sleep.
            std::lock_guard<std::mutex> g(run->lock);
            run->running = false;
        }
        run->done.notify_all();
        // The notice is a copy taken at Start, so calling it does not touch this object.
        if (notice) notice();
    };
    // A starter set with SetThreadStarter replaces the pool.
    const bool started = m_starter ? m_starter(std::move(job)) : CheckWorkers::Instance().Run(std::move(job));
    // When nothing took the job, running is cleared so that Wait and the destructor do not block;
    // started stays true.
    if (!started) m_run->running = false;
    return started;
}

bool CCheckUrlThread::IsRunning() const { return m_run->running; }

void CCheckUrlThread::Stop() {
    m_bAbort = true;
    m_engine.Cancel();
}

bool CCheckUrlThread::Wait(int ms) {
    std::unique_lock<std::mutex> g(m_run->lock);
    const auto ended = [this] { return !m_run->running; };
    // Any negative ms waits without a limit.
    if (ms < 0) {
        m_run->done.wait(g, ended);
        return true;
    }
    // Returns the predicate's value at the end of the wait: true only when the check ended within
    // ms.
    return m_run->done.wait_for(g, std::chrono::milliseconds(ms), ended);
}

QString CCheckUrlThread::GetCurrentUrl() const {
    std::lock_guard<std::mutex> g(m_urlLock);
    return m_strCurrentUrl;
}

void CCheckUrlThread::setCurrentUrl(const QString& url) {
    std::lock_guard<std::mutex> g(m_urlLock);
    m_strCurrentUrl = url;
}

QString CCheckUrlThread::CutText(const QString& text, int maxChars) { return LeftChars(text, maxChars); }

// ---- the check

void CCheckUrlThread::UseStore(CCheckStore* store, const CUrlCheckItem* record, quint64 ticket) {
    // Without a record, m_claimed and m_urlId keep their earlier values, and m_bHasRecord false
    // makes the load, the save and the release skip.
    m_store = store;
    m_nTicket = ticket;
    m_bHasRecord = record != nullptr;
    if (record) {
        m_claimed = *record;
        m_urlId = record->url_id;
    }
}

void CCheckUrlThread::OnCheckUrl() {
    // The settings are read before the check uses them, and the release runs last, doing something
    // only when neither the save nor the run ended the claim.
    ReadProxySettings();
    CheckUrls();
    ResetCheckingFlags();
}

void CCheckUrlThread::ReadProxySettings() {
    const CProxySettings proxy = CProxySettings::Read();
    m_bUseProxy = proxy.useProxy;
    m_strProxyServer = proxy.server;
    m_nProxyPort = proxy.port;
    m_strProxyUser = proxy.user;
    m_strProxyPassword = proxy.password;
}

bool CCheckUrlThread::CheckUrls() {
    // An abort after loading skips the check; ResetCheckingFlags still releases the claim
    // afterwards.
    if (!LoadRecords() || m_bAbort) return false;
    if (!CheckRecords()) return false;
    return SaveRecords();
}

bool CCheckUrlThread::LoadRecords() {
    m_records.clear();
    // Gone since it was queued: nothing to check, and no claim to end.
    if (!m_store || !m_bHasRecord) return false;
    m_records.append(m_claimed);
    setCurrentUrl(CUrlChecker::MaskLogin(m_claimed.url_address));
    return true;
}

bool CCheckUrlThread::CheckRecords() {
    for (CUrlCheckItem& item : m_records) {
        if (m_bAbort) break;
        // The record is copied before the check changes item, so the store and the run get both
        // the read form and the checked form.
        m_loaded = item;
        bool ok;
        if (m_check) {
            ok = m_check(item, m_bAbort);
        } else {
            m_engine.SetProxy(m_bUseProxy, m_strProxyServer, m_nProxyPort, m_strProxyUser, m_strProxyPassword);
            // Connect failures are deferred only when a run is attached, since only then can
            // parkWithRun below take them.
            m_engine.SetDeferConnectFailures(m_checkRun != nullptr);
            ok = CUrlRecordCheck::Run(m_engine, item);
        }
        m_bCheckOk = ok;
        // A stopped check is not a result: no line, nothing written.
        if (m_bAbort) return false;
        m_log->Append(CCheckLog::FormatLine(CUrlChecker::MaskLogin(item.url_address), ok, item.url_dologs));
        if (!m_check && m_checkRun) {
            const int code = m_engine.GetResultCode();
            // A success, or a result code from 1 up to below kCloseFailed, counts as the site
            // having answered.
            if (ok || (code > 0 && code < CUrlChecker::kCloseFailed)) m_checkRun->NoteAnswer();
            if (m_engine.GetNetFailure() == CUrlChecker::kNetworkDown) m_checkRun->NoteNetworkDown();
            else if (m_engine.IsVerdictKept() && (code == 429 || code == 503)) m_checkRun->NoteTryLater();
            // A failed connect without a kept verdict is offered to the run; only when the run
            // does not take it are the failure actions run here.
            if (!ok && !m_engine.IsVerdictKept() && m_engine.GetNetFailure() == CUrlChecker::kConnectFailed &&
                !parkWithRun(item))
                CUrlChecker::RunFailureActions(m_engine.m_actionSettings, item.url_address, item.url_dologs,
                                               m_engine.ActionSink());
        }
    }
    // False when a stop came during the last step; the results are then not saved.
    return !m_bAbort;
}

bool CCheckUrlThread::parkWithRun(CUrlCheckItem& item) {
    // A claim that has already ended, or a check without a record or store, cannot be handed to
    // the run.
    if (!m_store || !m_bHasRecord || m_bClaimEnded) return false;
    CCheckRun::Parked p;
    p.ticket = m_nTicket;
    p.loaded = m_loaded;
    p.result = item;
    p.actions = m_engine.m_actionSettings;
    p.sink = &m_engine.ActionSink();
    p.checkTime = TimeToStr(QDateTime::currentDateTime());
    if (!m_checkRun->Park(std::move(p))) return false;
    m_bClaimEnded = true;   // the run writes it, or ends the claim
    return true;
}

bool CCheckUrlThread::SaveRecords() {
    // Nothing is handed over for a stopped check, a parked one, or one without a record or store.
    if (m_records.isEmpty() || m_bAbort || m_bClaimEnded || !m_store) return false;
    // Written by the store together with the claim's end.
    m_store->SaveResult(m_nTicket, m_loaded, m_records.first(), m_bCheckOk, TimeToStr(QDateTime::currentDateTime()));
    // Marks the claim as ended, so the ResetCheckingFlags that follows does nothing.
    m_bClaimEnded = true;
    return true;
}

bool CCheckUrlThread::ResetCheckingFlags() {
    // Always returns true; the store's Release is called only for a claim still open, for example
    // after a stop before or during the check.
    if (m_bClaimEnded || !m_bHasRecord || !m_store) return true;
    m_store->Release(m_nTicket);
    m_bClaimEnded = true;
    return true;
}
