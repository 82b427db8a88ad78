#include "check/CDuplicateScan.h"

#include "db/CQDDBConnect.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {
// The lowest key of each address met so far, on this connection only. The
// address keeps the file's comparison without case.
const char kCreate[] =
    "create temp table if not exists tx_dup_first (addr text collate nocase primary key, first_id integer)";
// The ranges go upwards, so an address already recorded has the lower key.
const char kRecord[] =
    "insert or ignore into temp.tx_dup_first select url_address, min(url_id) from main.tx_url "
    "where url_id > ?1 and url_id <= ?2 and url_address is not null group by url_address";
const char kMark[] =
    "update main.tx_url set url_isduplicated = 'Y' where url_id > ?1 and url_id <= ?2 "
    "and url_id > (select first_id from temp.tx_dup_first where addr = tx_url.url_address)";
const char kDrop[] = "drop table if exists temp.tx_dup_first";

// Runs a statement with the range bound to ?1 and ?2; false on an error.
bool RunRange(sqlite3* db, const char* sql, long long low, long long high, int* changed = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int64(st, 1, low);
    sqlite3_bind_int64(st, 2, high);
    const int rc = sqlite3_step(st);
    if (changed) *changed = sqlite3_changes(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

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
} // namespace

CDuplicateScan::CDuplicateScan(CQDDBConnect* connection) : m_pConn(connection) {}

CDuplicateScan::~CDuplicateScan() {
    if (m_bStarted) dropTable();
}

bool CDuplicateScan::fail() {
    m_bFailed = true;
    if (m_strError.isEmpty())
        m_strError = QString::fromUtf8(m_pConn && m_pConn->GetConnection() ? sqlite3_errmsg(m_pConn->GetConnection())
                                                                             : "the file is not open");
    if (m_bStarted) dropTable();
    return false;
}

void CDuplicateScan::dropTable() {
    m_bStarted = false;
    if (m_pConn && m_pConn->GetConnection()) m_pConn->Execute(QString::fromLatin1(kDrop));
}

bool CDuplicateScan::Start() {
    m_lastId = 0;
    m_nMarked = m_nRowsDone = m_nTotal = 0;
    m_bDone = m_bFailed = false;
    m_strError.clear();
    if (!m_pConn || !m_pConn->IsOpen()) return fail();
    sqlite3* db = m_pConn->GetConnection();
    m_bStarted = true;
    // Execute forgets the connection's kept statements: a temp table changes the schema.
    for (const char* sql : {kDrop, kCreate})
        if (!m_pConn->Execute(QString::fromLatin1(sql))) return fail();
    bool ok = false;
    m_nTotal = long(ScalarInt(db, "select count(*) from main.tx_url", 0, ok));
    if (!ok) return fail();
    m_lastId = ScalarInt(db, "select coalesce(min(url_id), 1) - 1 from main.tx_url", 0, ok);
    if (!ok) return fail();
    m_nRangeRows = kRangeRows;
    return true;
}

bool CDuplicateScan::Step() {
    if (!m_bStarted || IsFinished()) return false;
    sqlite3* db = m_pConn->GetConnection();
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    // The range ends at the m_nRangeRows-th key after the last one done; the last range takes the rest.
    long long high = ScalarInt(db,
                               QByteArray("select url_id from main.tx_url where url_id > ?1 order by url_id "
                                          "limit 1 offset ") + QByteArray::number(m_nRangeRows - 1),
                               m_lastId, ok);
    if (!ok) return fail();
    const bool last = high < 0;
    if (last) high = std::numeric_limits<long long>::max();
    int changed = 0;
    if (!RunRange(db, kRecord, m_lastId, high) || !RunRange(db, kMark, m_lastId, high, &changed)) return fail();
    m_nMarked += changed;
    if (last) {
        m_nRowsDone = m_nTotal;
        m_bDone = true;
        dropTable();
        return false;
    }
    m_nRowsDone = std::min(m_nTotal, m_nRowsDone + m_nRangeRows);
    m_lastId = high;
    // The next range as long as this step's time allows (the recorded
    // addresses grow, and so does the work per key), at most twice this one.
    const double ms = std::max(0.1, double(clock.nsecsElapsed()) / 1e6);
    m_nRangeRows = int(std::clamp(m_nRangeRows * std::min(2.0, kStepMs / ms), 250.0, 50000.0));
    return true;
}

bool CDuplicateScan::RunAll() {
    if (!m_bStarted && !Start()) return false;
    while (Step()) {
    }
    return !m_bFailed;
}
