#include "check/CDuplicateScan.h"

#include "db/CQDDBConnect.h"
#include "platform/TimeBudgets.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace {
// The first key of each repeated address, on the scan's connection only. The
// address keeps the file's comparison without case.
const char kCreate[] =
    "create temp table if not exists tx_dup_first (addr text collate nocase primary key, first_id integer)";
const char kFill[] =
    "insert into temp.tx_dup_first select url_address, min(url_id) from main.tx_url "
    "where url_address is not null group by url_address having count(*) > 1";

// The first column of the first row, -1 without a row; param binds ?1 where the statement has it.
long long ScalarInt(sqlite3* db, const QByteArray& sql, long long param, bool& ok) {
    sqlite3_stmt* st = nullptr;
    long long value = 0;
    ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK;
    if (ok) {
        if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_int64(st, 1, param);
        const int rc = sqlite3_step(st);
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
        else value = -1;
    }
    sqlite3_finalize(st);
    return value;
}

int PagesMiss(sqlite3* db) {
    int now = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 0);
    return now;
}

struct Progress {
    sqlite3* db;
    std::atomic<bool>* stop;
    std::atomic<long long>* pagesRead;
};

// Called by the engine every so many steps of the grouping, on its thread.
int OnGroupingProgress(void* p) {
    auto* s = static_cast<Progress*>(p);
    *s->pagesRead = PagesMiss(s->db);
    return s->stop->load() ? 1 : 0;
}
} // namespace

CDuplicateScan::CDuplicateScan(CQDDBConnect* connection) : m_pConn(connection) {}

CDuplicateScan::~CDuplicateScan() { finish(); }

bool CDuplicateScan::fail(const QString& why) {
    m_bFailed = true;
    if (m_strError.isEmpty()) {
        if (!why.isEmpty()) m_strError = why;
        else if (m_pOwn && m_pOwn->GetConnection()) m_strError = QString::fromUtf8(sqlite3_errmsg(m_pOwn->GetConnection()));
        else m_strError = QStringLiteral("the file is not open");
    }
    finish();
    return false;
}

void CDuplicateScan::stopGrouping() {
    if (!m_grouping.IsStarted()) return;
    m_bStop = true;
    if (m_pOwn && m_pOwn->GetConnection()) sqlite3_interrupt(m_pOwn->GetConnection());
    m_grouping = CBesideWork();   // waits for its end
}

void CDuplicateScan::finish() {
    stopGrouping();
    m_bStarted = false;
    // The temp table goes with the connection, at once whatever its size.
    m_pOwn.reset();
}

bool CDuplicateScan::Start() {
    finish();
    m_lastId = 0;
    m_nMarked = m_nRowsDone = m_nMarkedRows = m_nTotal = 0;
    m_bDone = m_bFailed = m_bGrouped = false;
    m_busyClock.invalidate();
    m_bStop = false;
    m_strError.clear();
    if (!m_pConn || !m_pConn->IsOpen()) return fail();
    m_pOwn = std::make_unique<CQDDBConnect>();
    if (!m_pOwn->OpenAccess(m_pConn->GetFilePath(), QString(), CQDDBConnect::DatabasePassword()))
        return fail(m_pOwn->GetLastError().trimmed());
    sqlite3* db = m_pOwn->GetConnection();
    m_bStarted = true;
    if (!m_pOwn->Execute(QString::fromLatin1(kCreate))) return fail();
    bool ok = false;
    m_lastId = ScalarInt(db, "select coalesce(min(url_id), 1) - 1 from main.tx_url", 0, ok);
    if (!ok) return fail();
    // The count reads every row: it is made beside, with the grouping. Until
    // it is known the range of keys stands for it (both ends are one look-up).
    m_nTotal = long(std::max(0LL, ScalarInt(db, "select coalesce(max(url_id), 0) from main.tx_url", 0, ok) - m_lastId));
    if (!ok) return fail();
    m_nCounted = -1;
    const long long pages = ScalarInt(db, "PRAGMA main.page_count", 0, ok);
    m_tablePages = double(std::max(1LL, pages));
    m_pagesBefore = PagesMiss(db);
    m_pagesRead = m_pagesBefore;
    // The grouping reads every row in one statement: on another thread, so
    // the caller's steps go on while it runs.
    m_bGroupedOk = false;
    m_grouping = CBesideWork::Start([this, db] {
        Progress progress{db, &m_bStop, &m_pagesRead};
        sqlite3_progress_handler(db, 1000, OnGroupingProgress, &progress);
        bool counted = false;
        const long long rows = ScalarInt(db, "select count(*) from main.tx_url", 0, counted);
        if (counted) m_nCounted = long(rows);
        m_bGroupedOk = counted && sqlite3_exec(db, kFill, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    });
    return true;
}

bool CDuplicateScan::Step() {
    if (!m_bStarted || IsFinished()) return false;
    sqlite3* db = m_pOwn->GetConnection();
    if (const long counted = m_nCounted; counted >= 0) m_nTotal = counted;
    const long half = m_nTotal / 2;
    if (!m_bGrouped) {
        if (!m_grouping.WaitFor(TimeBudget::kEventsEveryMs)) {
            const double read = double(m_pagesRead - m_pagesBefore) / m_tablePages;
            m_nRowsDone = long(std::clamp(read, 0.0, 1.0) * half);
            return true;
        }
        m_grouping.Rethrow();
        m_grouping = CBesideWork();
        if (!m_bGroupedOk) return fail();
        m_bGrouped = true;
        m_nRowsDone = half;
        return true;
    }
    // Another program's lock is not waited for in the engine: the step ends
    // and the next one tries again, the window answering in between, until
    // the file is free or the caller stops the scan (the user's Cancel).
    bool busy = false;
    if (!m_pOwn->TryBeginTrans(&busy)) {
        if (!busy) return fail();
        if (!m_busyClock.isValid()) m_busyClock.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
        return true;
    }
    m_busyClock.invalidate();
    const auto failInTrans = [this, db] {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        m_pOwn->RollbackTrans();
        return fail(why);
    };
    bool ok = false;
    // The range ends at the kRangeRows-th key after the last one done; the last range takes the rest.
    long long high = ScalarInt(db,
                               QByteArray("select url_id from main.tx_url where url_id > ?1 order by url_id "
                                          "limit 1 offset ") + QByteArray::number(kRangeRows - 1),
                               m_lastId, ok);
    if (!ok) return failInTrans();
    const bool last = high < 0;
    if (last) high = std::numeric_limits<long long>::max();
    sqlite3_stmt* st = nullptr;
    const char* mark =
        "update main.tx_url set url_isduplicated = 'Y' where url_id > ?1 and url_id <= ?2 "
        "and url_id > (select first_id from temp.tx_dup_first where addr = tx_url.url_address)";
    if (sqlite3_prepare_v2(db, mark, -1, &st, nullptr) != SQLITE_OK) return failInTrans();
    sqlite3_bind_int64(st, 1, m_lastId);
    sqlite3_bind_int64(st, 2, high);
    const int rc = sqlite3_step(st);
    const int changed = sqlite3_changes(db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE || !m_pOwn->CommitTrans()) return failInTrans();
    m_nMarked += changed;
    if (last) {
        m_nRowsDone = m_nTotal;
        m_bDone = true;
        finish();
        return false;
    }
    m_nMarkedRows += kRangeRows;
    m_nRowsDone = std::min(m_nTotal, half + m_nMarkedRows / 2);
    m_lastId = high;
    return true;
}

bool CDuplicateScan::RunAll() {
    if (!m_bStarted && !Start()) return false;
    // No one to press Cancel here: another program's lock is waited for as
    // long as the busy time-out allows.
    while (Step()) {
        if (IsWaitingForFile() && m_busyClock.elapsed() >= qint64(m_pOwn->GetCommandTimeout()) * 1000) {
            fail(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)));
            break;
        }
    }
    return !m_bFailed;
}
