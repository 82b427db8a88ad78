#pragma once
// Checks one queued bookmark on a thread of its own (a reused one of a small
// pool of system threads). The scheduler's store has claimed the row
// (url_ischecking 'Y') and read it before the thread starts: the thread
// takes that record, runs the HTTP check, logs a line and hands the results
// to the store, which writes them and ends the claim; a check that does not
// run to its end only ends the claim. The thread itself never touches the
// file. Stop is cooperative: the check ends within about a second and
// writes no results.

#include "check/CCheckLog.h"
#include "check/CUrlCheckItem.h"
#include "check/CUrlChecker.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CCheckRun;
class CCheckStore;

class CCheckUrlThread {
public:
    static constexpr int kMaxTextChars = 255;

    // The HTTP check of one record in place of the engine (tests): fills the
    // record's results and says whether the check succeeded; stopped turns
    // true once the check is asked to stop.
    using CheckFunction = std::function<bool(CUrlCheckItem& record, const std::atomic<bool>& stopped)>;
    // Runs a job on a thread beside the caller; false when no thread could take it.
    using ThreadStarter = std::function<bool(std::function<void()> job)>;

    CCheckUrlThread();
    ~CCheckUrlThread();   // stops and waits for a check still running
    CCheckUrlThread(const CCheckUrlThread&) = delete;
    CCheckUrlThread& operator=(const CCheckUrlThread&) = delete;

    void SetUrlId(long urlId) { m_urlId = urlId; }
    void SetFilePath(const QString& path) { m_strFilePath = path; }
    // The claim the store handed over for the check (record null: the row
    // is gone and nothing is checked or ended) and its ticket, which the
    // results and the claim's end are given with.
    void UseStore(CCheckStore* store, const CUrlCheckItem* record, quint64 ticket);
    // The run the check belongs to: a site out of reach is judged with it.
    void UseRun(std::shared_ptr<CCheckRun> run) { m_checkRun = std::move(run); }
    // Before Start.
    void SetCheckFunction(CheckFunction check) { m_check = std::move(check); }
    void SetThreadStarter(ThreadStarter starter) { m_starter = std::move(starter); }
    // Called on the check's thread once the check has ended; it must not
    // need this object, which may be gone by then.
    void SetEndNotice(std::function<void()> notice) { m_endNotice = std::move(notice); }

    // Starts the check on a thread of its own; false when no thread started.
    bool Start();
    bool IsRunning() const;
    // Asks the check to end soon; a stopped check writes no results.
    void Stop();
    // Waits up to ms milliseconds (-1: for ever) for the check to end; true when it ended.
    bool Wait(int ms);
    QString GetFilePath() const { return m_strFilePath; }
    // The address under check; empty until the bookmark is loaded.
    QString GetCurrentUrl() const;

    long GetUrlId() const { return m_urlId; }
    bool IsStopped() const { return m_bAbort; }
    CUrlChecker& Engine() { return m_engine; }

    // The whole check on the calling thread (the thread's body).
    void OnCheckUrl();
    void ReadProxySettings();
    bool CheckUrls();
    // Takes the record the store claimed; false when the row is gone.
    bool LoadRecords();
    bool CheckRecords();
    // Hands the results to the store, which writes them with the claim's end.
    bool SaveRecords();
    // Ends a claim whose results were not handed over.
    bool ResetCheckingFlags();

    // The first maxChars characters; a character is never split.
    static QString CutText(const QString& text, int maxChars = kMaxTextChars);

private:
    void setCurrentUrl(const QString& url);
    // Hands a failure of a site out of reach to the run; true when it took it.
    bool parkWithRun(CUrlCheckItem& item);

    struct RunState;

    QList<CUrlCheckItem> m_records;
    CUrlCheckItem m_claimed;     // the record the store read with its claim
    CUrlCheckItem m_loaded;      // the record as read, before the check changed it
    bool m_bCheckOk = false;     // the verdict of the last check
    std::shared_ptr<RunState> m_run;   // outlives the object while its check ends
    std::shared_ptr<CCheckRun> m_checkRun;
    std::atomic<bool> m_bAbort{false};
    long m_urlId = -1;
    CUrlChecker m_engine;
    QString m_strFilePath;
    bool m_bUseProxy = false;
    QString m_strProxyServer;
    int m_nProxyPort = 80;
    QString m_strProxyUser;
    QString m_strProxyPassword;
    std::unique_ptr<CCheckLog> m_log;
    CCheckStore* m_store = nullptr;
    bool m_bHasRecord = false;
    quint64 m_nTicket = 0;
    bool m_bClaimEnded = false;   // results or the claim's end were handed to the store
    CheckFunction m_check;
    ThreadStarter m_starter;
    std::function<void()> m_endNotice;

    mutable std::mutex m_urlLock;   // guards the current address
    QString m_strCurrentUrl;
};
