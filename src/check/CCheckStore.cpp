/*
 * Queues claim requests and check results under m_lock, and one writer thread (loop) works them
 * off in rounds. Each round is split by file, and each file's releases, result writes and claims
 * go into one "begin immediate" transaction on a FileWriter connection cached per path. After the
 * round, every claim is settled to Ready, Gone or back to the queue, and failed writes go back to
 * the front of the queue. The ready callback then runs outside the lock, and files with no work
 * left are closed. Callers take Ready claims by ticket and must end them with SaveResult or
 * Release, while MoveFile, DropFile and the pause calls rewrite or hold the queued work of one
 * path.
 */
#include "check/CCheckStore.h"

#include "check/CCheckLog.h"
#include "check/CCheckResultStatement.h"
#include "check/CCheckUrlThread.h"
#include "check/CUiPost.h"
#include "db/CQDDBConnect.h"
#include "util/TextUtil.h"
#include "platform/TimeBudgets.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace {
// Base pause after a failed round, doubled for each further failed round in a row: 1 failed round
// gives 100 ms, 2 give 200, 5 give 1600, and 6 or more give min(2000, 100<<5 = 3200) = 2000.
constexpr int kRetryPauseMs = 100;
constexpr int kRetryPauseMaxMs = 2000;

// The columns a check reads, in the order the record takes them.
const char kSelect[] =
    "select url_address, url_authname, url_authpwd, url_chk_ignore, url_doctype, url_downld_path, url_imp_addr, "
    "url_imp_desc, url_imp_keywds, url_imp_others, url_imp_title, url_lastmfytime, url_mailto, url_name, "
    "url_wave_path, url_updatettl, url_updateaddr, url_needauth, url_do_update, url_do_failed, url_show_msgbox, "
    "url_play_wave, url_send_mail, url_mail_whys, url_mail_visited, url_downld_file, url_downld_visited, "
    "url_doclen, url_id from tx_url where (edit_flag not in ('D', 'X')) and (url_id = ?1) limit 1";
// Run in the same transaction as kSelect, so a row is read and marked checking together or not at
// all.
const char kClaim[] = "update tx_url set url_ischecking = 'Y' where url_id = ?1";
const char kRelease[] = "update tx_url set url_ischecking = 'N' where url_id = ?1";
// A NULL column gives a null QString. The length comes from sqlite3_column_bytes, not from a
// terminating zero.
QString columnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

// A NULL or empty column reads as 'N'. Otherwise only the first character is kept, as Latin-1.
char columnFlag(sqlite3_stmt* st, int col) {
    const QString v = columnText(st, col);
    return v.isEmpty() ? 'N' : v.at(0).toLatin1();
}

void logFailure(const QString& address, const QString& what) {
    CCheckLog log;
    log.Append(CCheckLog::FormatLine(address, false, what));
}
} // namespace

// ---- one file's connection and its statements

class CCheckStore::FileWriter {
public:
    explicit FileWriter(CCheckStore* owner) : m_owner(owner) {}
    // Statements are finalized before the connection closes. Statements never prepared are still
    // null here, and finalizing null is a no-op in SQLite. The result statement is reset before
    // Close for the same reason.
    ~FileWriter() {
        for (sqlite3_stmt* st : {m_select, m_claim, m_release}) sqlite3_finalize(st);
        m_result.reset();
        m_conn.Close();
    }

    // On any failure m_error holds the reason and the writer is not cached (see writerFor).
    // Statements prepared before the failure are finalized by the destructor.
    bool Open(const QString& path) {
        if (!m_conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
            m_error = m_conn.GetLastError().trimmed();
            return false;
        }
        sqlite3* db = m_conn.GetConnection();
        // A busy file is waited for, but not for long once the program is going.
        sqlite3_busy_handler(db, &FileWriter::busy, m_owner);
        m_result = std::make_unique<CCheckResultStatement>();
        if (!m_result->Prepare(db)) {
            m_error = m_result->Error();
            return false;
        }
        // Short-circuits at the first statement that fails to prepare, and noteError keeps that
        // statement's message.
        return prepare(kSelect, &m_select) && prepare(kClaim, &m_claim) && prepare(kRelease, &m_release);
    }
    // The engine's text of the first failure since the last Begin, and its code.
    QString Error() const { return m_error; }
    int ErrorCode() const { return m_errorCode; }

    // Errors are cleared here so that noteError records the first failure of this transaction
    // only. "begin immediate" takes the write lock at once, so a busy file is met here, under the
    // busy handler, rather than partway through the round.
    bool Begin() {
        m_error.clear();
        m_errorCode = 0;
        return exec("begin immediate");
    }
    bool Commit() { return exec("commit"); }
    // Only a transaction that is still open is rolled back (a failed commit may have ended it).
    void Rollback() {
        // sqlite3_get_autocommit is nonzero when no transaction is open.
        if (!sqlite3_get_autocommit(m_conn.GetConnection()))
            sqlite3_exec(m_conn.GetConnection(), "rollback", nullptr, nullptr, nullptr);
    }

    // -1: the statement failed (the transaction is lost), 0: no such row, 1: claimed.
    int Claim(long urlId, CUrlCheckItem& r) {
        // The select is bound again on every call, so its bindings need no clearing. The columns
        // are read before the reset below, because their text pointers are no longer valid after
        // it.
        sqlite3_bind_int64(m_select, 1, urlId);
        const int rc = sqlite3_step(m_select);
        if (rc == SQLITE_ROW) {
            QString* texts[] = {&r.url_address,     &r.url_authname,   &r.url_authpwd,    &r.url_chk_ignore,
                                &r.url_doctype,     &r.url_downld_path, &r.url_imp_addr,   &r.url_imp_desc,
                                &r.url_imp_keywds,  &r.url_imp_others, &r.url_imp_title,  &r.url_lastmfytime,
                                &r.url_mailto,      &r.url_name,       &r.url_wave_path};
            int col = 0;
            // Texts take columns 0 to 14, flags 15 to 26, the length 27 and the id 28, which is
            // the order of kSelect.
            for (QString* t : texts) *t = columnText(m_select, col++);
            char* flags[] = {&r.url_updatettl,   &r.url_updateaddr,  &r.url_needauth,   &r.url_do_update,
                             &r.url_do_failed,   &r.url_show_msgbox, &r.url_play_wave,  &r.url_send_mail,
                             &r.url_mail_whys,   &r.url_mail_visited, &r.url_downld_file, &r.url_downld_visited};
            for (char* f : flags) *f = columnFlag(m_select, col++);
            r.url_doclen = qint32(sqlite3_column_int64(m_select, col++));
            r.url_id = qint32(sqlite3_column_int64(m_select, col++));
        } else if (rc != SQLITE_DONE) {
            noteError();
        }
        sqlite3_reset(m_select);
        // No row means the row is missing or its edit_flag is 'D' or 'X'. Nothing is marked, and
        // the transaction stays usable.
        if (rc == SQLITE_DONE) return 0;
        if (rc != SQLITE_ROW) return -1;
        sqlite3_bind_int64(m_claim, 1, urlId);
        return step(m_claim) ? 1 : -1;
    }

    // Sets the mark back to 'N'. A row that no longer exists updates nothing, and this still
    // succeeds.
    bool Release(long urlId) {
        sqlite3_bind_int64(m_release, 1, urlId);
        return step(m_release);
    }

    bool WriteResult(const Result& w) {
        if (m_result->Write(w.loaded, w.result, w.ok, w.checkTime)) return true;
        // An error already noted in this transaction wins over the statement's own one.
        if (m_error.isEmpty()) m_error = m_result->Error();
        return false;
    }

private:
    // count is how many times the handler has already run for this lock. Returning 0 makes the
    // waiting call fail with SQLITE_BUSY. The wait goes on in kBusyPauseMs steps until kBusyWaitMs
    // is used up, or kBusyWaitStoppingMs once a stop has begun.
    static int busy(void* owner, int count) {
        auto* store = static_cast<CCheckStore*>(owner);
        constexpr int kStepMs = TimeBudget::kBusyPauseMs;
        const int limit = store->m_bStopping ? kBusyWaitStoppingMs : kBusyWaitMs;
        if (count * kStepMs >= limit) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        return 1;
    }
    // Only the first failure is kept; later ones are usually consequences of it.
    void noteError() {
        if (!m_error.isEmpty()) return;
        m_error = QString::fromUtf8(sqlite3_errmsg(m_conn.GetConnection())).trimmed();
        m_errorCode = sqlite3_extended_errcode(m_conn.GetConnection());
    }
    bool prepare(const char* sql, sqlite3_stmt** st) {
        if (sqlite3_prepare_v2(m_conn.GetConnection(), sql, -1, st, nullptr) == SQLITE_OK) return true;
        noteError();
        return false;
    }
    // The statement is reset and its bindings cleared whether or not it worked, so it is ready for
    // the next row.
    bool step(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) noteError();
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }
    bool exec(const char* sql) {
        if (sqlite3_exec(m_conn.GetConnection(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        noteError();
        return false;
    }

    CCheckStore* m_owner;
    CQDDBConnect m_conn;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_claim = nullptr;
    sqlite3_stmt* m_release = nullptr;
    std::unique_ptr<CCheckResultStatement> m_result;
    QString m_error;
    int m_errorCode = 0;
};

// ---- what one round writes

struct CCheckStore::Batch {
    // The round's work for files not paused.
    QList<Key> claims;
    QList<Result> writes;
    // Filled by writeBatch.
    QHash<Key, CUrlCheckItem> claimed;   // the rows claimed
    QSet<Key> gone;                      // rows to hand out as gone
    // Claims and writes of files whose transaction or open failed, put back into the queue after
    // the round.
    QList<Key> claimsToRetry;
    QList<Result> writesToRetry;
    bool failed = false;
    // Work of paused files, left waiting.
    QList<Key> heldClaims;
    QList<Result> heldWrites;
};

CCheckStore::CCheckStore() = default;

// Waits at most one second for the writer to drain and end.
CCheckStore::~CCheckStore() { Shutdown(1000); }

void CCheckStore::SetReadyCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> g(m_lock);
    m_ready = std::move(callback);
}

// A row asked for twice stays one entry. Once Shutdown has set m_bStop, requests are ignored.
void CCheckStore::RequestClaims(const QList<QPair<QString, long>>& rows) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bStop) return;
    for (const Key& k : rows) {
        auto it = m_claims.find(k);
        if (it != m_claims.end()) {
            // Dropped while its round is written and wanted again: kept once made.
            it->dropped = false;
            continue;
        }
        m_claims.insert(k, Claim());
        m_toClaim.append(k);
    }
    // The writer thread starts on first use and ends only in Shutdown.
    if (!m_thread.joinable()) m_thread = std::thread([this] { loop(); });
    m_changed.notify_all();
}

// A Pending claim stays in the store. Ready and Gone entries are removed, and only Ready gets a
// ticket. Tickets count up from 1, so 0 never names a claim. For Gone the record is the entry's
// default record.
CCheckStore::ClaimState CCheckStore::TakeClaim(const QString& path, long urlId, CUrlCheckItem* record,
                                               quint64* ticket) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_claims.find(Key(path, urlId));
    // A dropped entry waits only for its round to end it, so it is reported as never asked for.
    if (it == m_claims.end() || it->dropped) return NotAsked;
    const ClaimState state = it->state;
    if (state == Ready || state == Gone) {
        if (record) *record = it->record;
        m_claims.erase(it);
    }
    if (state == Ready) {
        m_taken.insert(++m_nLastTicket, {path, urlId, false});
        if (ticket) *ticket = m_nLastTicket;
    }
    return state;
}

CCheckStore::ClaimState CCheckStore::GetClaimState(const QString& path, long urlId) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_claims.find(Key(path, urlId));
    return it == m_claims.end() || it->dropped ? NotAsked : it->state;
}

// Counts Pending, Ready and Gone entries alike.
int CCheckStore::OutstandingClaims() const {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    // A dropped claim only waits for its round to end it.
    for (auto it = m_claims.cbegin(); it != m_claims.cend(); ++it)
        if (!it->dropped && !pausedLocked(it.key().first)) ++n;
    return n;
}

// Returns the next iterator in both branches, so DropClaims can walk the hash with it.
QHash<CCheckStore::Key, CCheckStore::Claim>::iterator CCheckStore::dropClaimLocked(QHash<Key, Claim>::iterator it) {
    if (it->inFlight) {   // released when its round ends
        it->dropped = true;
        return ++it;
    }
    // A Ready claim is marked in the file, so a release is queued to clear the mark. A Pending one
    // only leaves the queue, and a Gone one is simply forgotten.
    if (it->state == Ready) m_results.append(releaseOf(it.key()));
    else if (it->state == Pending) m_toClaim.removeOne(it.key());
    return m_claims.erase(it);
}

void CCheckStore::DropClaims() {
    std::lock_guard<std::mutex> g(m_lock);
    // Cleared first, which makes the removeOne in dropClaimLocked a no-op here.
    m_toClaim.clear();
    for (auto it = m_claims.begin(); it != m_claims.end();) it = dropClaimLocked(it);
    m_changed.notify_all();
}

// Rows never asked for, or already taken, are ignored. Taken claims must be ended by ticket.
void CCheckStore::GiveBackClaims(const QList<QPair<QString, long>>& rows) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const Key& k : rows) {
        auto it = m_claims.find(k);
        if (it != m_claims.end()) dropClaimLocked(it);
    }
    m_changed.notify_all();
}

void CCheckStore::appendLocked(Result r) {
    m_results.append(std::move(r));
    // No thread is started once m_bStop is set, so a result queued after that only stays queued.
    if (!m_thread.joinable() && !m_bStop) m_thread = std::thread([this] { loop(); });
    m_changed.notify_all();
}

void CCheckStore::SaveResult(quint64 ticket, const CUrlCheckItem& loaded, const CUrlCheckItem& result, bool ok,
                             const QString& checkTime) {
    std::lock_guard<std::mutex> g(m_lock);
    const auto it = m_taken.find(ticket);
    // An unknown ticket, for example one already ended, is ignored. Each ticket ends its claim
    // only once.
    if (it == m_taken.end()) return;
    const Taken taken = *it;
    m_taken.erase(it);
    if (taken.dropped) return;   // its file was closed; the mark was cleared then
    // An empty checkTime means a release: only url_ischecking is cleared.
    if (checkTime.isEmpty()) appendLocked(releaseOf(Key(taken.path, taken.urlId)));
    else appendLocked({taken.path, loaded, result, ok, checkTime});
}

void CCheckStore::Release(quint64 ticket) {
    CUrlCheckItem r;
    // An empty checkTime makes SaveResult queue a release instead of a result.
    SaveResult(ticket, r, r, false, QString());
}

// Example: with m_toClaim [(A,1),(B,2)], (A,1) Pending and (A,3) Ready, moving A to C gives
// m_toClaim [(C,1),(B,2),(C,3)] and queues a release of (A,3) in A. If the new key is already
// known, that entry is kept and the old one is simply erased.
void CCheckStore::MoveFile(const QString& oldPath, const QString& newPath) {
    std::lock_guard<std::mutex> g(m_lock);
    if (oldPath == newPath) return;
    QList<Result> clearOld;   // rows marked in the old file
    QHash<Key, Claim> moved;
    QList<Key> reclaimed;     // claims made in the old file, to be made again in the new one
    for (auto it = m_claims.begin(); it != m_claims.end();) {
        if (it.key().first != oldPath) {
            ++it;
            continue;
        }
        const Key newKey(newPath, it.key().second);
        // The round may have marked the row in the old file; settle releases it there.
        if (it->inFlight) {
            // Written in a round of its own: ended again when the round settles.
            it->dropped = true;
            ++it;
            continue;
        }
        if (it->state == Ready) clearOld.append(releaseOf(it.key()));
        if (!m_claims.contains(newKey)) {
            Claim c = *it;
            if (c.state == Ready) {
                // The copy carries no mark: the row is claimed there before its check starts.
                c.state = Pending;
                c.record = CUrlCheckItem();
                reclaimed.append(newKey);
            }
            moved.insert(newKey, c);
        }
        it = m_claims.erase(it);
    }
    m_claims.insert(moved);
    QList<Key> toClaim;
    // Pending claims keep their place in the queue under the new path. Each new key enters the
    // queue once.
    for (const Key& k : std::as_const(m_toClaim)) {
        if (k.first != oldPath) toClaim.append(k);
        else if (moved.contains(Key(newPath, k.second)) && !toClaim.contains(Key(newPath, k.second)))
            toClaim.append(Key(newPath, k.second));
    }
    // Claims that were Ready are queued last, to be claimed again in the new file.
    m_toClaim = toClaim + reclaimed;
    // Queued releases keep the old path, since they clear marks in the old file.
    for (Result& r : m_results) {
        // A result goes with the check; the old file's mark is cleared there.
        if (r.path != oldPath || r.checkTime.isEmpty()) continue;
        clearOld.append(releaseOf(Key(oldPath, r.loaded.url_id)));
        r.path = newPath;
    }
    // A check still running will save its result into the new file, and its mark in the old file
    // is cleared now.
    for (Taken& t : m_taken) {
        if (t.path != oldPath || t.dropped) continue;
        clearOld.append(releaseOf(Key(oldPath, t.urlId)));
        t.path = newPath;
    }
    for (Result& r : clearOld) appendLocked(std::move(r));
    m_changed.notify_all();
}

// Work already queued for the file, results and releases, stays and is still written.
void CCheckStore::DropFile(const QString& path) {
    std::lock_guard<std::mutex> g(m_lock);
    QList<Key> toClaim;
    for (const Key& k : std::as_const(m_toClaim))
        if (k.first != path) toClaim.append(k);
    m_toClaim = toClaim;
    QList<Result> clear;
    for (auto it = m_claims.begin(); it != m_claims.end();) {
        if (it.key().first != path) {
            ++it;
            continue;
        }
        if (it->inFlight) {   // released when its round ends
            it->dropped = true;
            ++it;
            continue;
        }
        if (it->state == Ready) clear.append(releaseOf(it.key()));
        it = m_claims.erase(it);
    }
    // The ticket stays valid, but SaveResult now discards its result, because the release queued
    // here has already cleared the mark.
    for (Taken& t : m_taken) {
        if (t.path != path || t.dropped) continue;
        t.dropped = true;
        clear.append(releaseOf(Key(path, t.urlId)));
    }
    for (Result& r : clear) appendLocked(std::move(r));
    m_changed.notify_all();
}

// Only path and url_id are set, and the empty checkTime marks the Result as a release. Because
// url_address is empty, a failure to write it is logged under the id (see writeBatch).
CCheckStore::Result CCheckStore::releaseOf(const Key& k) {
    Result r;
    r.path = k.first;
    r.loaded.url_id = qint32(k.second);
    return r;
}

// Work for a paused file does not wake the writer, but an open connection to one does, so a round
// runs and closeIdleFiles closes it.
bool CCheckStore::hasPendingLocked() const {
    for (const Key& k : m_toClaim)
        if (!pausedLocked(k.first)) return true;
    for (const Result& r : m_results)
        if (!pausedLocked(r.path)) return true;
    // A paused file's connection is still to be closed.
    for (auto it = m_paused.cbegin(); it != m_paused.cend(); ++it)
        if (m_openFiles.contains(it.key())) return true;
    return false;
}

// The pause is counted before the wait, so no new round takes work for the file. On timeout the
// count is undone, which leaves the file as it was before the call.
bool CCheckStore::PauseFile(const QString& path, int waitMs) {
    BeginPause(path);
    std::unique_lock<std::mutex> g(m_lock);
    // With no writer thread and no connection, there is nothing to wait for.
    if (!m_thread.joinable() && !m_openFiles.contains(path)) return true;
    // m_openFiles loses the path only in closeFile, which notifies m_changed.
    if (m_changed.wait_for(g, std::chrono::milliseconds(waitMs), [&] { return !m_openFiles.contains(path); }))
        return true;
    g.unlock();
    ResumeFile(path);
    return false;
}

void CCheckStore::BeginPause(const QString& path) {
    std::lock_guard<std::mutex> g(m_lock);
    // The notify wakes the writer, so that hasPendingLocked sees the open paused file.
    ++m_paused[path];
    m_changed.notify_all();
}

bool CCheckStore::IsPauseSettled(const QString& path) const {
    std::lock_guard<std::mutex> g(m_lock);
    return !m_thread.joinable() || !m_openFiles.contains(path);
}

void CCheckStore::ResumeFile(const QString& path) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_paused.find(path);
    // Only the last matching resume removes the entry. Resuming a path that was never paused does
    // nothing.
    if (it != m_paused.end() && --it.value() <= 0) m_paused.erase(it);
    m_changed.notify_all();
}

bool CCheckStore::HasWork(const QString& path) const {
    std::lock_guard<std::mutex> g(m_lock);
    // A round in progress counts as work for every path, because its files are not tracked per
    // path here.
    if (m_nWriting > 0) return true;
    for (auto it = m_claims.begin(); it != m_claims.end(); ++it)
        if (it.key().first == path) return true;
    for (const Result& r : m_results)
        if (r.path == path) return true;
    return false;
}

// Claims waiting to be taken and taken tickets do not count. A paused file's queued work keeps
// this false until the file is resumed.
bool CCheckStore::WaitIdle(int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(ms), [this] {
        return m_nWriting == 0 && m_toClaim.isEmpty() && m_results.isEmpty();
    });
}

// The steps run in order. m_bStopping first shortens busy waits and turns failed writes into log
// lines. Pauses are cleared so that held work is written. Claims are dropped while m_bStop is
// still false. Finally m_bStop ends the loop once nothing is pending.
bool CCheckStore::Shutdown(int waitMs) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        // A second call after the writer has been joined returns at once.
        if (m_bStop && !m_thread.joinable()) return true;
        m_bStopping = true;
        m_ready = nullptr;
        m_paused.clear();
    }
    // Must come before m_bStop is set: appendLocked starts a writer only while m_bStop is false,
    // so the releases this queues still get one.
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
        // Waits on m_bEnded, not on join, so the wait can time out.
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
    // A failed open is not cached, so the next round opens the file again. The reason is kept in
    // m_strOpenError for the caller to report.
    auto it = m_files.find(path);
    if (it != m_files.end()) return *it;
    auto w = std::make_shared<FileWriter>(this);
    if (!w->Open(path)) {
        m_strOpenError = w->Error();
        return nullptr;
    }
    m_files.insert(path, w);
    return w;
}

// m_files is touched only on the writer thread, so it needs no lock. m_openFiles is shared, and
// the notify wakes PauseFile waiters.
void CCheckStore::closeFile(const QString& path) {
    m_files.remove(path);
    std::lock_guard<std::mutex> g(m_lock);
    m_openFiles.remove(path);
    m_changed.notify_all();
}

// Files are handled in the order they first appear in the round. Each file gets its own
// transaction, so one failing file does not hold back the others.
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
        // A file that exists but did not open is taken as busy, while a missing one is taken as
        // gone. During a stop the next branch handles both cases.
        if (!file && !m_bStopping && QFileInfo::exists(path)) {
            // Most likely busy: tried again like a failed commit.
            b.failed = true;
            DebugTraceText(QStringLiteral("check file did not open: ") + m_strOpenError);
            b.claimsToRetry << claims;
            b.writesToRetry << writes;
            closeFile(path);
            continue;
        }
        // Releases for a file that cannot be opened are dropped without a log line; only results
        // are logged.
        if (!file) {
            // The file is gone: nothing is claimed, nothing can be written.
            for (const Key& k : claims) b.gone.insert(k);
            for (const Result& w : writes)
                if (!w.checkTime.isEmpty())
                    logFailure(w.loaded.url_address,
                               QStringLiteral("the file could not be opened: ") + m_strOpenError);
            closeFile(path);
            continue;
        }
        // Begin clears the file's previous errors. If it fails, no statement runs and the round
        // for this file is retried.
        bool ok = file->Begin();
        QHash<Key, CUrlCheckItem> claimed;
        QSet<Key> gone;
        int rows = 0;
        // Ends first: a row whose check just ended may be claimed again in the same round.
        for (const Result& w : writes) {
            if (!ok) break;
            ok = w.checkTime.isEmpty() ? file->Release(w.loaded.url_id) : file->WriteResult(w);
            ++rows;
        }
        for (const Key& k : claims) {
            if (!ok) break;
            CUrlCheckItem r;
            const int claim = file->Claim(k.second, r);
            // -1 means the statement failed and the transaction is lost, so nothing more runs in
            // this file. A missing row, 0, does not stop the round.
            if (claim < 0) ok = false;
            else if (claim == 0) gone.insert(k);
            else claimed.insert(k, r);
            ++rows;
        }
        // Commits only when every statement worked; otherwise the whole file's round is rolled
        // back below.
        if (ok) ok = file->Commit();
        if (ok) {
            // Success resets the once-only message, so a later full disk is reported again.
            m_writeProblemSaid.remove(path);
            // rows counts the statements run in the committed transaction, which is the figure
            // GetRowsWritten reports.
            ++m_nCommits;
            m_nRows += rows;
            b.claimed.insert(claimed);
            b.gone.unite(gone);
            continue;
        }
        const QString error = file->Error();
        sayWriteProblem(path, file->ErrorCode());
        file->Rollback();
        b.failed = true;
        DebugTraceText(QStringLiteral("check writes failed: ") + error);
        // Claims are always retried. During a stop, settle in loop turns them into Gone.
        b.claimsToRetry << claims;
        for (const Result& w : writes) {
            if (!m_bStopping) {
                b.writesToRetry << w;   // waits and is tried again until it is written
                continue;
            }
            const QString what = w.checkTime.isEmpty() ? QStringLiteral("the checking mark could not be cleared: ")
                                                       : QStringLiteral("the check's result could not be written: ");
            // A release carries no address, so it is logged under its id.
            logFailure(w.loaded.url_address.isEmpty() ? QString::number(w.loaded.url_id) : w.loaded.url_address,
                       what + error);
        }
        // The connection may be what is wrong: open it afresh next time.
        closeFile(path);
    }
}

void CCheckStore::sayWriteProblem(const QString& path, int code) {
    // The rounds go on being tried (space may be freed); the user is told once.
    const int base = code & 0xff;
    // An extended code keeps its primary code in the low byte: SQLITE_IOERR_WRITE, 778, gives 778
    // & 0xff = 10, which is SQLITE_IOERR. Busy and other failures are not reported to the user.
    if ((base != SQLITE_FULL && base != SQLITE_IOERR) || m_writeProblemSaid.contains(path)) return;
    m_writeProblemSaid.insert(path);
    CUiPost::MessageBox(
        base == SQLITE_FULL
            ? QStringLiteral("Nothing in %1 can be checked: the disk that holds it is full, so no check can be marked "
                             "in the file or its result written. The checks go on once there is space again.")
                  .arg(path)
            : QStringLiteral("Nothing in %1 can be checked: the file cannot be written (%2). The checks go on once "
                             "it can.")
                  .arg(path, QString::fromUtf8(sqlite3_errstr(code))));
}

// A file is kept open while any claim entry or queued result names it. A paused file is closed
// even when it has work, which is what PauseFile waits for.
void CCheckStore::closeIdleFiles() {
    QSet<QString> keep;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_claims.begin(); it != m_claims.end(); ++it) keep.insert(it.key().first);
        for (const Result& r : m_results) keep.insert(r.path);
        for (auto it = m_paused.cbegin(); it != m_paused.cend(); ++it) keep.remove(it.key());
    }
    const QStringList open = m_files.keys();
    for (const QString& path : open)
        if (!keep.contains(path)) closeFile(path);
}

void CCheckStore::loop() {
    std::unique_lock<std::mutex> lk(m_lock);
    int failedRounds = 0;
    for (;;) {
        // After a stop the loop still runs rounds until nothing is pending, so queued writes are
        // drained before it ends.
        m_changed.wait(lk, [this] { return m_bStop || hasPendingLocked(); });
        if (!hasPendingLocked()) break;
        // A paused file's work stays where it is.
        Batch b;
        // Paused work stays in the queues. The swaps leave m_toClaim and m_results holding only
        // the held entries, and the round's copies go into b.
        for (const Key& k : std::as_const(m_toClaim)) (pausedLocked(k.first) ? b.heldClaims : b.claims) << k;
        m_toClaim.swap(b.heldClaims);
        for (const Result& r : std::as_const(m_results)) (pausedLocked(r.path) ? b.heldWrites : b.writes) << r;
        m_results.swap(b.heldWrites);
        for (const Key& k : std::as_const(b.claims)) {
            // inFlight makes drops, gives-back and moves during the round only mark the entry,
            // leaving settle to end it.
            m_claims[k].inFlight = true;
            // Files are marked open before the lock is released, so PauseFile cannot take them as
            // settled while this round writes them.
            m_openFiles.insert(k.first);
        }
        for (const Result& r : std::as_const(b.writes)) m_openFiles.insert(r.path);
        // Counts the round for HasWork and WaitIdle.
        ++m_nWriting;
        lk.unlock();

        writeBatch(b);

        lk.lock();
        bool handedOut = false;
        // An entry already erased needs nothing. A Pending state means the claim is retried, and
        // it goes back to the queue.
        auto settle = [&](const Key& k, ClaimState state, const CUrlCheckItem* record) {
            auto it = m_claims.find(k);
            if (it == m_claims.end()) return;
            if (it->dropped) {
                // Dropped while its round was written: a claim made is ended again.
                if (state == Ready) m_results.append(releaseOf(k));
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
            // Nothing was committed for these claims, so when stopping they are handed out as Gone
            // rather than tried again.
            if (m_bStopping) settle(k, Gone, nullptr);   // nothing was claimed
            else settle(k, Pending, nullptr);
        }
        // Writes to retry go first, before anything that came meanwhile.
        m_results = b.writesToRetry + m_results;
        --m_nWriting;
        // The callback is copied under the lock and called without it, so it can call TakeClaim
        // without a deadlock on m_lock.
        std::function<void()> ready = m_ready;
        failedRounds = b.failed ? failedRounds + 1 : 0;
        m_changed.notify_all();
        lk.unlock();
        // The callback runs only when some claim became Ready or Gone.
        if (handedOut && ready) ready();
        closeIdleFiles();
        lk.lock();
        // A file that keeps failing is tried less often, up to every two seconds;
        // a stop cuts the pause short.
        if (failedRounds > 0)
            m_changed.wait_for(
                lk, std::chrono::milliseconds(std::min(kRetryPauseMaxMs, kRetryPauseMs << std::min(failedRounds - 1, 5))),
                [this] { return m_bStop || m_bStopping; });
    }
    lk.unlock();
    // Every connection is closed before m_bEnded is set, so a Shutdown that sees it can join the
    // thread with no file still held.
    const QStringList open = m_files.keys();
    for (const QString& path : open) closeFile(path);
    {
        std::lock_guard<std::mutex> g(m_doneLock);
        m_bEnded = true;
    }
    m_done.notify_all();
}
