#include "check/CCheckStore.h"

#include "check/CCheckLog.h"
#include "check/CCheckUrlThread.h"
#include "db/CQDDBConnect.h"
#include "util/TextUtil.h"

#include <QSet>

#include <sqlite3.h>

#include <chrono>

namespace {
constexpr int kResultTries = 3;
constexpr int kRetryPauseMs = 100;

// The columns a check reads, in the order the record takes them.
const char kSelect[] =
    "select url_address, url_authname, url_authpwd, url_chk_ignore, url_doctype, url_downld_path, url_imp_addr, "
    "url_imp_desc, url_imp_keywds, url_imp_others, url_imp_title, url_lastmfytime, url_mailto, url_name, "
    "url_wave_path, url_updatettl, url_updateaddr, url_needauth, url_do_update, url_do_failed, url_show_msgbox, "
    "url_play_wave, url_send_mail, url_mail_whys, url_mail_visited, url_downld_file, url_downld_visited, "
    "url_doclen, url_id from tx_url where (edit_flag not in ('D', 'X')) and (url_id = ?1) limit 1";
const char kClaim[] = "update tx_url set url_ischecking = 'Y' where url_id = ?1";
const char kRelease[] = "update tx_url set url_ischecking = 'N' where url_id = ?1";
// The columns a check writes back, in the order a check has always written them.
const char kResult[] =
    "update tx_url set url_address = ?1, url_doctype = ?2, url_imp_addr = ?3, url_imp_desc = ?4, "
    "url_imp_keywds = ?5, url_imp_others = ?6, url_imp_title = ?7, url_lastmfytime = ?8, url_name = ?9, "
    "url_doclen = ?10, url_dologs = ?11, url_isvalid = ?12, url_isupdated = ?13, url_lastchktime = ?14, "
    "url_ischecking = 'N' where url_id = ?15";

QString columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

char columnFlag(sqlite3_stmt* st, int col) {
    const QString v = columnText(st, col);
    return v.isEmpty() ? 'N' : v.at(0).toLatin1();
}

void bindText(sqlite3_stmt* st, int index, const QString& value) {
    const QByteArray utf8 = CCheckUrlThread::CutText(value).toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindFlag(sqlite3_stmt* st, int index, char value) {
    const char text[1] = {value};
    sqlite3_bind_text(st, index, text, 1, SQLITE_TRANSIENT);
}

void logFailure(const QString& address, const QString& what) {
    CCheckLog log;
    log.Append(QStringLiteral("%1,  ERROR!,  %2\n").arg(address, what));
}
} // namespace

// ---- one file's connection and its statements

class CCheckStore::FileWriter {
public:
    explicit FileWriter(CCheckStore* owner) : m_owner(owner) {}
    ~FileWriter() {
        for (sqlite3_stmt* st : {m_select, m_claim, m_release, m_result}) sqlite3_finalize(st);
        m_conn.Close();
    }

    bool Open(const QString& path) {
        if (!m_conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return false;
        sqlite3* db = m_conn.GetConnection();
        // A busy file is waited for, but not for long once the program is going.
        sqlite3_busy_handler(db, &FileWriter::busy, m_owner);
        return prepare(kSelect, &m_select) && prepare(kClaim, &m_claim) && prepare(kRelease, &m_release) &&
               prepare(kResult, &m_result);
    }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(m_conn.GetConnection())).trimmed(); }

    bool Begin() { return exec("begin immediate"); }
    bool Commit() {
        if (exec("commit")) return true;
        exec("rollback");
        return false;
    }
    void Rollback() { exec("rollback"); }

    // -1: the statement failed (the transaction is lost), 0: no such row, 1: claimed.
    int Claim(long urlId, CUrlCheckItem& r) {
        sqlite3_bind_int64(m_select, 1, urlId);
        const int rc = sqlite3_step(m_select);
        if (rc == SQLITE_ROW) {
            QString* texts[] = {&r.url_address,     &r.url_authname,   &r.url_authpwd,    &r.url_chk_ignore,
                                &r.url_doctype,     &r.url_downld_path, &r.url_imp_addr,   &r.url_imp_desc,
                                &r.url_imp_keywds,  &r.url_imp_others, &r.url_imp_title,  &r.url_lastmfytime,
                                &r.url_mailto,      &r.url_name,       &r.url_wave_path};
            int col = 0;
            for (QString* t : texts) *t = columnText(m_select, col++);
            char* flags[] = {&r.url_updatettl,   &r.url_updateaddr,  &r.url_needauth,   &r.url_do_update,
                             &r.url_do_failed,   &r.url_show_msgbox, &r.url_play_wave,  &r.url_send_mail,
                             &r.url_mail_whys,   &r.url_mail_visited, &r.url_downld_file, &r.url_downld_visited};
            for (char* f : flags) *f = columnFlag(m_select, col++);
            r.url_doclen = qint32(sqlite3_column_int64(m_select, col++));
            r.url_id = qint32(sqlite3_column_int64(m_select, col++));
        }
        sqlite3_reset(m_select);
        if (rc == SQLITE_DONE) return 0;
        if (rc != SQLITE_ROW) return -1;
        sqlite3_bind_int64(m_claim, 1, urlId);
        return step(m_claim) ? 1 : -1;
    }

    bool Release(long urlId) {
        sqlite3_bind_int64(m_release, 1, urlId);
        return step(m_release);
    }

    bool WriteResult(const CUrlCheckItem& r, const QString& checkTime) {
        bindText(m_result, 1, r.url_address);
        bindText(m_result, 2, r.url_doctype);
        bindText(m_result, 3, r.url_imp_addr);
        bindText(m_result, 4, r.url_imp_desc);
        bindText(m_result, 5, r.url_imp_keywds);
        bindText(m_result, 6, r.url_imp_others);
        bindText(m_result, 7, r.url_imp_title);
        bindText(m_result, 8, r.url_lastmfytime);
        bindText(m_result, 9, r.url_name);
        sqlite3_bind_int64(m_result, 10, r.url_doclen);
        bindText(m_result, 11, r.url_dologs);
        bindFlag(m_result, 12, r.url_isvalid);
        bindFlag(m_result, 13, r.url_isupdated);
        bindText(m_result, 14, checkTime);
        sqlite3_bind_int64(m_result, 15, r.url_id);
        return step(m_result);
    }

private:
    static int busy(void* owner, int count) {
        auto* store = static_cast<CCheckStore*>(owner);
        constexpr int kStepMs = 5;
        const int limit = store->m_bStopping ? kBusyWaitStoppingMs : kBusyWaitMs;
        if (count * kStepMs >= limit) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        return 1;
    }
    bool prepare(const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v2(m_conn.GetConnection(), sql, -1, st, nullptr) == SQLITE_OK;
    }
    bool step(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }
    bool exec(const char* sql) {
        return sqlite3_exec(m_conn.GetConnection(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    CCheckStore* m_owner;
    CQDDBConnect m_conn;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_claim = nullptr;
    sqlite3_stmt* m_release = nullptr;
    sqlite3_stmt* m_result = nullptr;
};

// ---- what one round writes

struct CCheckStore::Batch {
    QList<Key> claims;
    QList<Result> writes;
    // Filled by writeBatch.
    QHash<Key, CUrlCheckItem> claimed;   // the rows claimed
    QSet<Key> gone;                      // rows to hand out as gone
    QList<Key> claimsToRetry;
    QList<Result> writesToRetry;
};

CCheckStore::CCheckStore() = default;

CCheckStore::~CCheckStore() { Shutdown(1000); }

void CCheckStore::SetReadyCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> g(m_lock);
    m_ready = std::move(callback);
}

void CCheckStore::RequestClaims(const QList<QPair<QString, long>>& rows) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bStop) return;
    for (const Key& k : rows) {
        if (m_claims.contains(k)) continue;
        m_claims.insert(k, Claim());
        m_toClaim.append(k);
    }
    if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
    m_changed.notify_all();
}

CCheckStore::ClaimState CCheckStore::TakeClaim(const QString& path, long urlId, CUrlCheckItem* record) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_claims.find(Key(path, urlId));
    if (it == m_claims.end()) return NotAsked;
    const ClaimState state = it->state;
    if (state == Ready || state == Gone) {
        if (record) *record = it->record;
        m_claims.erase(it);
    }
    return state;
}

CCheckStore::ClaimState CCheckStore::GetClaimState(const QString& path, long urlId) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_claims.find(Key(path, urlId));
    return it == m_claims.end() ? NotAsked : it->state;
}

int CCheckStore::OutstandingClaims() const {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_claims.size());
}

void CCheckStore::DropClaims() {
    std::lock_guard<std::mutex> g(m_lock);
    m_toClaim.clear();
    for (auto it = m_claims.begin(); it != m_claims.end();) {
        if (it->inFlight) {   // released when its round ends
            it->dropped = true;
            ++it;
            continue;
        }
        if (it->state == Ready)
            m_results.append({it.key().first, it->record, QString()});
        it = m_claims.erase(it);
    }
    m_changed.notify_all();
}

void CCheckStore::SaveResult(const QString& path, const CUrlCheckItem& record, const QString& checkTime) {
    std::lock_guard<std::mutex> g(m_lock);
    m_results.append({path, record, checkTime});
    if (!m_thread.joinable() && !m_bStop) m_thread = std::thread([this] { loop(); });
    m_changed.notify_all();
}

void CCheckStore::Release(const QString& path, long urlId) {
    CUrlCheckItem r;
    r.url_id = qint32(urlId);
    SaveResult(path, r, QString());
}

bool CCheckStore::hasPendingLocked() const { return !m_toClaim.isEmpty() || !m_results.isEmpty(); }

bool CCheckStore::HasWork(const QString& path) const {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_nWriting > 0) return true;
    for (auto it = m_claims.begin(); it != m_claims.end(); ++it)
        if (it.key().first == path) return true;
    for (const Result& r : m_results)
        if (r.path == path) return true;
    return false;
}

bool CCheckStore::WaitIdle(int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(ms), [this] {
        return m_nWriting == 0 && !hasPendingLocked();
    });
}

bool CCheckStore::Shutdown(int waitMs) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_bStop && !m_thread.joinable()) return true;
        m_bStopping = true;
        m_ready = nullptr;
    }
    DropClaims();
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bStop = true;
        m_changed.notify_all();
    }
    if (!m_thread.joinable()) return true;
    bool ended;
    {
        std::unique_lock<std::mutex> g(m_doneLock);
        ended = m_done.wait_for(g, std::chrono::milliseconds(waitMs), [this] { return m_bEnded; });
    }
    if (ended) {
        m_thread.join();
        return true;
    }
    DebugTraceText(QStringLiteral("check writer abandoned at stop"));
    m_thread.detach();   // the program is going; it ends on its own
    return false;
}

// ---- the writer thread

std::shared_ptr<CCheckStore::FileWriter> CCheckStore::writerFor(const QString& path) {
    auto it = m_files.find(path);
    if (it != m_files.end()) return *it;
    auto w = std::make_shared<FileWriter>(this);
    if (!w->Open(path)) return nullptr;
    m_files.insert(path, w);
    return w;
}

void CCheckStore::writeBatch(Batch& b) {
    QStringList paths;
    for (const Key& k : b.claims)
        if (!paths.contains(k.first)) paths << k.first;
    for (const Result& w : b.writes)
        if (!paths.contains(w.path)) paths << w.path;
    for (const QString& path : paths) {
        QList<Key> claims;
        QList<Result> writes;
        for (const Key& k : b.claims)
            if (k.first == path) claims << k;
        for (const Result& w : b.writes)
            if (w.path == path) writes << w;
        const std::shared_ptr<FileWriter> file = writerFor(path);
        if (!file) {
            // The file does not open: nothing is claimed, nothing can be written.
            for (const Key& k : claims) b.gone.insert(k);
            for (const Result& w : writes)
                if (!w.checkTime.isEmpty()) logFailure(w.record.url_address, QStringLiteral("the file could not be opened"));
            continue;
        }
        bool ok = file->Begin();
        QHash<Key, CUrlCheckItem> claimed;
        QSet<Key> gone;
        int rows = 0;
        // Ends first: a row whose check just ended may be claimed again in the same round.
        for (const Result& w : writes) {
            if (!ok) break;
            ok = w.checkTime.isEmpty() ? file->Release(w.record.url_id) : file->WriteResult(w.record, w.checkTime);
            ++rows;
        }
        for (const Key& k : claims) {
            if (!ok) break;
            CUrlCheckItem r;
            const int claim = file->Claim(k.second, r);
            if (claim < 0) ok = false;
            else if (claim == 0) gone.insert(k);
            else claimed.insert(k, r);
            ++rows;
        }
        if (ok) ok = file->Commit();
        else file->Rollback();
        if (ok) {
            ++m_nCommits;
            m_nRows += rows;
            b.claimed.insert(claimed);
            b.gone.unite(gone);
            continue;
        }
        const QString error = file->Error();
        DebugTraceText(QStringLiteral("check writes failed: ") + error);
        b.claimsToRetry << claims;
        for (Result w : writes) {
            if (++w.tries < kResultTries && !m_bStopping) {
                b.writesToRetry << w;
                continue;
            }
            logFailure(w.record.url_address.isEmpty() ? QString::number(w.record.url_id) : w.record.url_address,
                       QStringLiteral("the checking mark could not be cleared: ") + error);
        }
        // The connection may be what is wrong: open it afresh next time.
        m_files.remove(path);
    }
}

void CCheckStore::closeIdleFiles() {
    QSet<QString> busy;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_claims.begin(); it != m_claims.end(); ++it) busy.insert(it.key().first);
        for (const Result& r : m_results) busy.insert(r.path);
    }
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (busy.contains(it.key())) ++it;
        else it = m_files.erase(it);
    }
}

void CCheckStore::loop() {
    std::unique_lock<std::mutex> lk(m_lock);
    for (;;) {
        m_changed.wait(lk, [this] { return m_bStop || hasPendingLocked(); });
        if (!hasPendingLocked()) break;
        Batch b;
        b.claims = m_toClaim;
        m_toClaim.clear();
        for (const Key& k : std::as_const(b.claims)) m_claims[k].inFlight = true;
        b.writes.swap(m_results);
        ++m_nWriting;
        lk.unlock();

        writeBatch(b);

        lk.lock();
        bool handedOut = false;
        auto settle = [&](const Key& k, ClaimState state, const CUrlCheckItem* record) {
            auto it = m_claims.find(k);
            if (it == m_claims.end()) return;
            if (it->dropped) {
                if (state == Ready) m_results.append({k.first, *record, QString()});
                m_claims.erase(it);
                return;
            }
            it->inFlight = false;
            if (state == Pending) {
                m_toClaim.append(k);
                return;
            }
            it->state = state;
            if (record) it->record = *record;
            handedOut = true;
        };
        for (auto it = b.claimed.constBegin(); it != b.claimed.constEnd(); ++it) settle(it.key(), Ready, &it.value());
        for (const Key& k : std::as_const(b.gone)) settle(k, Gone, nullptr);
        for (const Key& k : std::as_const(b.claimsToRetry)) {
            if (m_bStopping) settle(k, Gone, nullptr);   // nothing was claimed
            else settle(k, Pending, nullptr);
        }
        // Writes to retry go first, before anything that came meanwhile.
        m_results = b.writesToRetry + m_results;
        --m_nWriting;
        std::function<void()> ready = m_ready;
        const bool failed = !b.claimsToRetry.isEmpty() || !b.writesToRetry.isEmpty();
        m_changed.notify_all();
        lk.unlock();
        if (handedOut && ready) ready();
        closeIdleFiles();
        if (failed) std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        lk.lock();
    }
    lk.unlock();
    m_files.clear();
    {
        std::lock_guard<std::mutex> g(m_doneLock);
        m_bEnded = true;
    }
    m_done.notify_all();
}
