#include "check/CCheckUrlThread.h"

#include "check/CCheckResultStatement.h"
#include "check/CCheckStore.h"
#include "check/CProxySettings.h"
#include "check/CUrlRecordCheck.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"
#include "util/TextUtil.h"

#include <QDateTime>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace {
constexpr int kResetTries = 3;

QString text(CQDDBRecordset& rs, const char* column) {
    QString v;
    rs.GetFieldText(QString::fromLatin1(column), v);
    return v;
}

char flag(CQDDBRecordset& rs, const char* column) {
    const QString v = text(rs, column);
    return v.isEmpty() ? 'N' : v.at(0).toLatin1();
}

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
            if (m_idle > 0) {
                --m_idle;
                m_jobs.push_back(std::move(job));
                m_wake.notify_one();
                return true;
            }
        }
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
            job = nullptr;
            std::unique_lock<std::mutex> g(m_lock);
            ++m_idle;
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

struct CCheckUrlThread::RunState {
    std::mutex lock;
    std::condition_variable done;
    bool started = false;
    std::atomic<bool> running{false};
};

std::mutex& CCheckUrlThread::DatabaseLock() {
    static std::mutex lock;
    return lock;
}

CCheckUrlThread::CCheckUrlThread() : m_run(std::make_shared<RunState>()), m_log(std::make_unique<CCheckLog>()) {}

CCheckUrlThread::~CCheckUrlThread() {
    if (m_run->running) {
        Stop();
        Wait(-1);
    }
}

bool CCheckUrlThread::Start() {
    if (m_run->started) return false;
    m_run->started = true;
    m_run->running = true;
    std::shared_ptr<RunState> run = m_run;
    // Past the check the job touches only the shared state: the object may be gone once running is false.
    const bool started = CheckWorkers::Instance().Run([this, run] {
        OnCheckUrl();
        {
            std::lock_guard<std::mutex> g(run->lock);
            run->running = false;
        }
        run->done.notify_all();
    });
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
    if (ms < 0) {
        m_run->done.wait(g, ended);
        return true;
    }
    return m_run->done.wait_for(g, std::chrono::milliseconds(ms), ended);
}

void CCheckUrlThread::Abandon() {}   // its worker thread runs the check out

QString CCheckUrlThread::GetCurrentUrl() const {
    std::lock_guard<std::mutex> g(m_urlLock);
    return m_strCurrentUrl;
}

void CCheckUrlThread::setCurrentUrl(const QString& url) {
    std::lock_guard<std::mutex> g(m_urlLock);
    m_strCurrentUrl = url;
}

bool CCheckUrlThread::lockDatabase(std::unique_lock<std::mutex>& lock, bool evenWhenStopped) {
    lock = std::unique_lock<std::mutex>(DatabaseLock(), std::defer_lock);
    while (!lock.try_lock()) {
        if (m_bAbort && !evenWhenStopped) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

QString CCheckUrlThread::CutText(const QString& text, int maxChars) { return LeftChars(text, maxChars); }

// ---- the check

void CCheckUrlThread::UseStore(CCheckStore* store, const CUrlCheckItem* record, quint64 ticket) {
    m_store = store;
    m_nTicket = ticket;
    m_records.clear();
    m_bHasRecord = record != nullptr;
    if (record) {
        m_records.append(*record);
        m_urlId = record->url_id;
        setCurrentUrl(record->url_address);
    }
}

void CCheckUrlThread::checkStoredRecord() {
    if (!m_bHasRecord) return;   // gone since it was queued: nothing to check or end
    ReadProxySettings();
    const bool done = CheckRecords() && !m_bAbort;
    if (m_nTicket != 0) {
        // The store knows the claim's file now: the one saved under another name, or none when it was closed.
        if (done) m_store->SaveResult(m_nTicket, m_loaded, m_records.first(), m_bCheckOk,
                                      TimeToStr(QDateTime::currentDateTime()));
        else m_store->Release(m_nTicket);
    } else if (done) {
        m_store->SaveResult(m_strFilePath, m_loaded, m_records.first(), m_bCheckOk,
                            TimeToStr(QDateTime::currentDateTime()));
    } else {
        m_store->Release(m_strFilePath, m_urlId);
    }
}

void CCheckUrlThread::OnCheckUrl() {
    if (m_store) {
        checkStoredRecord();
        finish();
        return;
    }
    bool opened = false;
    {
        std::unique_lock<std::mutex> lock;
        if (lockDatabase(lock, false))
            opened = m_conn.OpenAccess(m_strFilePath, QString(), CQDDBConnect::DatabasePassword());
    }
    if (opened) {
        m_pRecordset = std::make_unique<CQDDBRecordset>(&m_conn);
        ReadProxySettings();
        CheckUrls();
        ResetCheckingFlags();
    }
    finish();
}

void CCheckUrlThread::finish() {
    if (m_conn.IsOpen() || m_pRecordset) {
        std::unique_lock<std::mutex> lock;
        lockDatabase(lock, true);
        m_pRecordset.reset();
        if (m_conn.IsOpen()) m_conn.Close();
    }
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
    if (!LoadRecords() || m_bAbort) return false;
    if (!CheckRecords()) return false;
    return SaveRecords();
}

bool CCheckUrlThread::LoadRecords() {
    m_records.clear();
    const QString sql = QStringLiteral("select * from tx_url \t\twhere (edit_flag not in ('D', 'X')) and \t\t(url_id = %1) "
                                       "limit %2")
                            .arg(m_urlId)
                            .arg(1);
    std::unique_lock<std::mutex> lock;
    if (!lockDatabase(lock, false)) return false;
    CQDDBRecordset& rs = *m_pRecordset;
    if (!rs.Open(sql) || rs.IsEOF()) return false;
    CUrlCheckItem item;
    item.url_address = text(rs, "url_address");
    item.url_authname = text(rs, "url_authname");
    item.url_authpwd = text(rs, "url_authpwd");
    item.url_chk_ignore = text(rs, "url_chk_ignore");
    item.url_doctype = text(rs, "url_doctype");
    item.url_downld_path = text(rs, "url_downld_path");
    item.url_imp_addr = text(rs, "url_imp_addr");
    item.url_imp_desc = text(rs, "url_imp_desc");
    item.url_imp_keywds = text(rs, "url_imp_keywds");
    item.url_imp_others = text(rs, "url_imp_others");
    item.url_imp_title = text(rs, "url_imp_title");
    item.url_lastmfytime = text(rs, "url_lastmfytime");
    item.url_mailto = text(rs, "url_mailto");
    item.url_name = text(rs, "url_name");
    item.url_wave_path = text(rs, "url_wave_path");
    item.url_updatettl = flag(rs, "url_updatettl");
    item.url_updateaddr = flag(rs, "url_updateaddr");
    item.url_needauth = flag(rs, "url_needauth");
    item.url_do_update = flag(rs, "url_do_update");
    item.url_do_failed = flag(rs, "url_do_failed");
    item.url_show_msgbox = flag(rs, "url_show_msgbox");
    item.url_play_wave = flag(rs, "url_play_wave");
    item.url_send_mail = flag(rs, "url_send_mail");
    item.url_mail_whys = flag(rs, "url_mail_whys");
    item.url_mail_visited = flag(rs, "url_mail_visited");
    item.url_downld_file = flag(rs, "url_downld_file");
    item.url_downld_visited = flag(rs, "url_downld_visited");
    long number = 0;
    if (rs.GetFieldLong(QStringLiteral("url_doclen"), number)) item.url_doclen = qint32(number);
    if (rs.GetFieldLong(QStringLiteral("url_id"), number)) item.url_id = qint32(number);
    rs.Close();
    m_urlId = item.url_id;
    m_records.append(item);
    setCurrentUrl(item.url_address);
    UpdateTextField(m_urlId, QStringLiteral("url_ischecking"), QStringLiteral("Y"));
    return true;
}

bool CCheckUrlThread::CheckRecords() {
    for (CUrlCheckItem& item : m_records) {
        if (m_bAbort) break;
        m_loaded = item;
        m_engine.SetProxy(m_bUseProxy, m_strProxyServer, m_nProxyPort, m_strProxyUser, m_strProxyPassword);
        const bool ok = CUrlRecordCheck::Run(m_engine, item);
        m_bCheckOk = ok;
        // A stopped check is not a result: no line, nothing written.
        if (m_bAbort) return false;
        m_log->Append(CCheckLog::FormatLine(item.url_address, ok, item.url_dologs));
    }
    return !m_bAbort;
}

bool CCheckUrlThread::SaveRecords() {
    if (m_records.isEmpty()) return false;
    std::unique_lock<std::mutex> lock;
    if (!lockDatabase(lock, false) || m_bAbort) return false;
    // One statement writes the result columns and ends the claim.
    CCheckResultStatement write;
    m_bReleased = write.Prepare(m_conn.GetConnection()) &&
                  write.Write(m_loaded, m_records.first(), m_bCheckOk, TimeToStr(QDateTime::currentDateTime()));
    return true;
}

bool CCheckUrlThread::ResetCheckingFlags() {
    if (!m_conn.IsOpen()) return false;
    if (m_bReleased) return true;   // cleared with the results
    bool all = true;
    for (const CUrlCheckItem& r : m_records) {
        bool done = false;
        for (int attempt = 0; attempt < kResetTries && !done; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::unique_lock<std::mutex> lock;
            lockDatabase(lock, true);
            done = UpdateTextField(r.url_id, QStringLiteral("url_ischecking"), QStringLiteral("N"));
        }
        if (!done) {
            all = false;
            m_log->Append(QStringLiteral("%1,  ERROR!,  the checking mark could not be cleared: %2\n")
                              .arg(r.url_address, m_conn.GetLastError().trimmed()));
        }
    }
    return all;
}

// ---- statements

bool CCheckUrlThread::UpdateTextField(long urlId, const QString& column, const QString& value) {
    QString v = CutText(value);
    CQDDBRecordset::EscapeQuotes(v);
    CQDDBRecordset rs(&m_conn);
    // Built by joining: a value may hold "%1" and must not be filled in again.
    return rs.Open(QStringLiteral("update tx_url set ") + column + QStringLiteral(" = '") + v +
                   QStringLiteral("' where url_id = ") + QString::number(urlId));
}

bool CCheckUrlThread::UpdateLongField(long urlId, const QString& column, long value) {
    CQDDBRecordset rs(&m_conn);
    return rs.Open(QStringLiteral("update tx_url set ") + column + QStringLiteral(" = ") + QString::number(value) +
                   QStringLiteral(" where url_id = ") + QString::number(urlId));
}

bool CCheckUrlThread::UpdateCharField(long urlId, const QString& column, char value) {
    CQDDBRecordset rs(&m_conn);
    return rs.Open(QStringLiteral("update tx_url set ") + column + QStringLiteral(" = '") + QLatin1Char(value) +
                   QStringLiteral("' where url_id = ") + QString::number(urlId));
}
