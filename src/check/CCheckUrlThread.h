#pragma once
// Checks one queued bookmark on a thread of its own (a reused one of a small
// pool of system threads): opens the bookmark file
// with its own connection, claims the row (url_ischecking 'Y'), runs the HTTP
// check, logs a line, writes the results back and clears the claim. The
// database steps of all check threads are serialised by one lock; the network
// part runs outside it. Stop is cooperative: the check ends within about a
// second, writes no results and still clears its claim.

#include "check/CCheckLog.h"
#include "check/CUrlCheckItem.h"
#include "check/CUrlChecker.h"
#include "check/ICheckThread.h"
#include "db/CQDDBConnect.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class CCheckStore;
class CQDDBRecordset;

class CCheckUrlThread : public ICheckThread {
public:
    static constexpr int kMaxTextChars = 255;

    CCheckUrlThread();
    ~CCheckUrlThread() override;   // stops and waits for a check still running
    CCheckUrlThread(const CCheckUrlThread&) = delete;
    CCheckUrlThread& operator=(const CCheckUrlThread&) = delete;

    void SetUrlId(long urlId) override { m_urlId = urlId; }
    void SetFilePath(const QString& path) override { m_strFilePath = path; }
    bool Start() override;
    bool IsRunning() const override;
    void Stop() override;
    bool Wait(int ms) override;
    void Abandon() override;
    QString GetFilePath() const override { return m_strFilePath; }
    QString GetCurrentUrl() const override;

    long GetUrlId() const { return m_urlId; }
    bool IsStopped() const { return m_bAbort; }
    CUrlChecker& Engine() { return m_engine; }
    // A check of the scheduler's: the row was claimed and loaded by the store
    // (record null: the row is gone), which also gets the results or the
    // claim's end. The thread then does no database work of its own.
    void UseStore(CCheckStore* store, const CUrlCheckItem* record, quint64 ticket = 0);
    // The log this check appends to (the default place unless set before Start).
    void SetCheckLogPath(const QString& path) { m_log = std::make_unique<CCheckLog>(path); }

    // The whole check on the calling thread (the thread's body).
    void OnCheckUrl();
    void ReadProxySettings();
    bool CheckUrls();
    bool LoadRecords();
    bool CheckRecords();
    bool SaveRecords();
    bool ResetCheckingFlags();

    bool UpdateTextField(long urlId, const QString& column, const QString& value);
    bool UpdateLongField(long urlId, const QString& column, long value);
    bool UpdateCharField(long urlId, const QString& column, char value);

    // The first maxChars characters; a character is never split.
    static QString CutText(const QString& text, int maxChars = kMaxTextChars);
    // The one lock of every check thread's database steps.
    static std::mutex& DatabaseLock();

private:
    // Takes the database lock, looking every few milliseconds whether the
    // check was stopped meanwhile (then it gives up, unless evenWhenStopped).
    bool lockDatabase(std::unique_lock<std::mutex>& lock, bool evenWhenStopped);
    void setCurrentUrl(const QString& url);
    void finish();
    void checkStoredRecord();

    struct RunState;

    QList<CUrlCheckItem> m_records;
    CUrlCheckItem m_loaded;      // the record as read, before the check changed it
    bool m_bCheckOk = false;     // the verdict of the last check
    std::shared_ptr<RunState> m_run;   // outlives the object while its check ends
    std::atomic<bool> m_bAbort{false};
    long m_urlId = -1;
    CUrlChecker m_engine;
    QString m_strFilePath;
    CQDDBConnect m_conn;
    std::unique_ptr<CQDDBRecordset> m_pRecordset;
    bool m_bUseProxy = false;
    QString m_strProxyServer;
    int m_nProxyPort = 80;
    QString m_strProxyUser;
    QString m_strProxyPassword;
    std::unique_ptr<CCheckLog> m_log;
    bool m_bReleased = false;   // the claim was cleared together with the results
    CCheckStore* m_store = nullptr;
    bool m_bHasRecord = false;
    quint64 m_nTicket = 0;   // the claim's, when the store handed one out

    mutable std::mutex m_urlLock;   // guards the current address
    QString m_strCurrentUrl;
};
