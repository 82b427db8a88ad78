#include "db/CUrlBulkEditor.h"

#include "db/CFolderPlace.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "db/TxValueConv.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace {
// Ids per statement of a move or delete.
constexpr int kIdsPerStatement = 250;

QString EngineError(sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "no connection"); }
} // namespace

CUrlBulkEditor::CUrlBulkEditor(CQDDBConnect* connection) : m_pConn(connection) {}

CUrlBulkEditor::~CUrlBulkEditor() = default;

void CUrlBulkEditor::Start(Operation operation, const QVector<long>& urlIds, long folderId) {
    m_op = operation;
    m_ids = urlIds;
    m_lFolderId = folderId;
    m_nNext = 0;
    m_nDone = 0;
    m_nCommits = 0;
    m_nLastCommitMs = -1;
    m_bCounted = false;
    m_bFailed = false;
    m_bTargetGone = false;
    m_busyClock.invalidate();
    m_strError.clear();
    m_newIds.clear();
    if (!m_pConn || !m_pConn->IsOpen()) fail(QStringLiteral("the file is not open"));
}

void CUrlBulkEditor::fail(const QString& where) {
    m_bFailed = true;
    if (m_strError.isEmpty()) m_strError = where;
}

bool CUrlBulkEditor::RunAll() {
    // No one to press Cancel here: another program's lock is waited for as
    // long as the busy time-out allows.
    while (Step()) {
        if (IsWaitingForFile() && m_busyClock.elapsed() >= qint64(m_pConn->GetCommandTimeout()) * 1000) {
            fail(EngineError(m_pConn->GetConnection()));
            break;
        }
    }
    return !m_bFailed;
}

bool CUrlBulkEditor::Step() {
    if (IsFinished()) return false;
    sqlite3* db = m_pConn->GetConnection();
    // Immediate: a busy file is waited for here, before anything is written;
    // while another program holds it, the step ends at once and the next one
    // tries again (the caller lets events in between), until the file is
    // free or the caller stops the work (the user's Cancel).
    bool busy = false;
    if (!m_pConn->TryBeginTrans(&busy)) {
        if (busy) {
            if (!m_busyClock.isValid()) m_busyClock.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(kMinBatchMs));
            return true;
        }
        fail(EngineError(db));
        return false;
    }
    m_busyClock.invalidate();
    // A move or copy files its rows only into a folder that is still there:
    // rows in a folder another program deleted would be in no folder shown.
    if (m_op == Move || m_op == Copy) {
        CFolderPlace place(m_pConn, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                           QStringLiteral("edit_flag"));
        const CFolderPlace::Verdict verdict = place.CheckNewParent(m_lFolderId);
        if (verdict != CFolderPlace::Fits) {
            m_pConn->RollbackTrans();
            if (verdict == CFolderPlace::ReadFailed) fail(place.GetError());
            else m_bTargetGone = true;
            return false;
        }
    }
    long done = 0;
    int next = m_nNext;
    const bool batched = runBatch(done, next);
    if (!batched || !raiseModifyTimes(done)) {
        const QString why = EngineError(db);
        if (batched && m_op == Copy) m_newIds.resize(m_newIds.size() - done);
        m_pConn->RollbackTrans();
        fail(why);
        return false;
    }
    QElapsedTimer committing;
    committing.start();
    const bool committed = m_pConn->CommitTrans();
    m_nLastCommitMs = committing.elapsed();
    if (!committed) {
        const QString why = EngineError(db);
        m_pConn->RollbackTrans();
        if (m_op == Copy) m_newIds.resize(m_newIds.size() - done);
        fail(why);
        return false;
    }
    ++m_nCommits;
    if (done > 0) m_bCounted = true;
    m_nDone += done;
    m_nNext = next;
    return !IsFinished();
}

bool CUrlBulkEditor::raiseModifyTimes(long done) {
    // Each row moved or copied counts; a delete counts once, with its first batch that deleted anything.
    const bool once = m_op == Delete || m_op == DeleteInvalid || m_op == Status;
    const long by = once ? (done > 0 && !m_bCounted ? 1 : 0) : done;
    if (by <= 0) return true;
    const QByteArray sql =
        QStringLiteral("update tx_file set modify_times = coalesce(modify_times, 0) + %1").arg(by).toUtf8();
    return sqlite3_exec(m_pConn->GetConnection(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CUrlBulkEditor::runBatch(long& done, int& next) {
    QElapsedTimer clock;
    clock.start();
    if (m_op == Copy && !prepareCopy()) return false;
    // At least one statement, then more while the batch is short.
    const int end = m_nBatchRows > 0 ? std::min<int>(next + m_nBatchRows, int(m_ids.size())) : int(m_ids.size());
    do {
        const int count = std::min<int>(kIdsPerStatement, end - next);
        const bool ok = m_op == Copy ? copyRows(next, count, done) : moveOrDelete(next, count, done);
        if (!ok) {
            if (m_op == Copy) m_newIds.resize(m_newIds.size() - done);
            return false;
        }
        next += count;
    } while (next < end && clock.elapsed() < batchBudgetMs());
    return true;
}

int CUrlBulkEditor::batchBudgetMs() const {
    if (m_nLastCommitMs < 0) return kFirstBatchMs;
    const int most = m_nStepMs > kStepMs ? m_nStepMs - 15 : kBatchMs;
    return int(std::clamp<qint64>(m_nStepMs - m_nLastCommitMs, kMinBatchMs, most));
}

bool CUrlBulkEditor::moveOrDelete(int from, int count, long& done) {
    QString sql;
    const auto yn = [](bool on) { return on ? QStringLiteral("'Y'") : QStringLiteral("'N'"); };
    if (m_op == Delete) {
        sql = QStringLiteral("delete from tx_url where url_id in (%1)").arg(IdListText(m_ids, from, count));
    } else if (m_op == DeleteInvalid) {
        // A check may have found one valid again since the ids were read.
        sql = QStringLiteral("delete from tx_url where url_id in (%1) and url_isvalid = 'N'")
                  .arg(IdListText(m_ids, from, count));
    } else if (m_op == Status) {
        sql = QStringLiteral("update tx_url set url_isvalid = %1, url_isduplicated = %2, url_isupdated = %3, "
                             "edit_flag = 'E' where url_id in (%4)")
                  .arg(yn(m_bValid), yn(m_bDuplicated), yn(m_bUpdated), IdListText(m_ids, from, count));
    } else {
        // Only the folder and the edit mark: a check's result written into
        // the row meanwhile stays. A row already in the folder is left as it is.
        sql = QStringLiteral("update tx_url set url_type_id = %1, edit_flag = 'E' where url_id in (%2) "
                             "and url_type_id is not %1 and coalesce(edit_flag, '') <> 'D'")
                  .arg(m_lFolderId)
                  .arg(IdListText(m_ids, from, count));
    }
    sqlite3* db = m_pConn->GetConnection();
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    done += sqlite3_changes(db);
    return true;
}

bool CUrlBulkEditor::prepareCopy() {
    if (!m_strCopySql.isEmpty()) return true;
    CQDDBRecordset rs(m_pConn);
    if (!rs.Open(QStringLiteral("select name from pragma_table_info('tx_url')"))) return false;
    QStringList names, values;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QString name;
        rs.GetFieldTextAt(0, name);
        const QString lower = name.toLower();
        if (lower == QLatin1String("url_id")) continue;
        names << name;
        if (lower == QLatin1String("url_type_id")) values << QStringLiteral("?2");
        else if (lower == QLatin1String("edit_flag")) values << QStringLiteral("'A'");
        else if (lower == QLatin1String("url_ischecking")) values << QStringLiteral("'N'");   // never a claimed copy
        else values << name;
    }
    if (names.isEmpty()) return false;
    m_strCopySql = QStringLiteral("insert into tx_url (url_id, %1) select ?1, %2 from tx_url where url_id = ?3 "
                                  "and coalesce(edit_flag, '') <> 'D'")
                       .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    return true;
}

bool CUrlBulkEditor::copyRows(int from, int count, long& done) {
    // Keys as the row editor gives them, read inside this transaction.
    CQDDBRowEditor keys;
    if (!keys.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, m_pConn)) return false;
    long key = keys.NextKey();
    if (key < 0) return false;
    sqlite3* db = m_pConn->GetConnection();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = m_strCopySql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    for (int i = from; i < from + count && ok; ++i) {
        if (key >= INT_MAX) {
            ok = false;
            break;
        }
        sqlite3_bind_int64(st, 1, key);
        sqlite3_bind_int64(st, 2, m_lFolderId);
        sqlite3_bind_int64(st, 3, m_ids[i]);
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (ok && sqlite3_changes(db) > 0) {
            m_newIds.append(key);
            ++done;
            ++key;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return ok;
}
