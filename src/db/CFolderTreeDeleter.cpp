#include "db/CFolderTreeDeleter.h"

#include "db/CQDDBConnect.h"
#include "db/TxValueConv.h"
#include "platform/TimeBudgets.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
QString FolderDeleterError(sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "no connection"); }
} // namespace

CFolderTreeDeleter::CFolderTreeDeleter(CQDDBConnect* connection, const QString& folderTable, const QString& idColumn,
                                       const QString& urlTable, const QString& urlFolderColumn)
    : m_pConn(connection), m_strFolderTable(folderTable), m_strIdColumn(idColumn), m_strUrlTable(urlTable),
      m_strUrlFolderColumn(urlFolderColumn) {}

void CFolderTreeDeleter::Start(const QVector<long>& folderIdsDeepestFirst) {
    m_folders = folderIdsDeepestFirst;
    m_nNext = 0;
    m_phase = m_strUrlTable.isEmpty() ? DeleteFolders : ReadKeys;
    m_nReadFolder = 0;
    m_urlIds.clear();
    m_nNextId = 0;
    m_nUrlsRead = 0;
    m_bUrlsLeft = !m_strUrlTable.isEmpty();
    m_nUrls = 0;
    m_nCommits = 0;
    m_busyClock.invalidate();
    m_bFailed = false;
    m_strError.clear();
    if (!m_pConn || !m_pConn->IsOpen()) fail(QStringLiteral("the file is not open"));
}

void CFolderTreeDeleter::fail(const QString& why) {
    m_bFailed = true;
    if (m_strError.isEmpty()) m_strError = why;
}

bool CFolderTreeDeleter::RunAll() {
    while (Step()) {
    }
    return !m_bFailed;
}

bool CFolderTreeDeleter::batchFull(const QElapsedTimer& clock, int statements) const {
    if (m_nBatchStatements > 0) return statements >= m_nBatchStatements;
    return clock.elapsed() >= kBatchMs;
}

bool CFolderTreeDeleter::readBatch() {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = m_pConn->GetConnection();
    const QByteArray sql =
        QStringLiteral("select rowid from %1 where %2 = ?1").arg(m_strUrlTable, m_strUrlFolderColumn).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    int statements = 0;
    int rc = SQLITE_DONE;
    while (m_nReadFolder < m_folders.size()) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, m_folders[m_nReadFolder]);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) m_urlIds.append(long(sqlite3_column_int64(st, 0)));
        if (rc != SQLITE_DONE) break;
        ++m_nReadFolder;
        if (batchFull(clock, ++statements)) break;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
    if (m_nReadFolder >= m_folders.size()) {
        std::sort(m_urlIds.begin(), m_urlIds.end());
        m_nUrlsRead = long(m_urlIds.size());
        m_phase = m_urlIds.isEmpty() ? DeleteFolders : DeleteKeys;
    }
    return true;
}

bool CFolderTreeDeleter::Step() {
    if (IsFinished()) return false;
    sqlite3* db = m_pConn->GetConnection();
    // Reading holds no lock beyond its statement.
    if (m_phase == ReadKeys) {
        if (!readBatch()) {
            fail(FolderDeleterError(db));
            return false;
        }
        return true;
    }
    // A file another program holds is tried again on the next step, until it
    // is free or the caller stops the work (the user's Cancel).
    bool busy = false;
    if (!m_pConn->TryBeginTrans(&busy)) {
        if (busy) {
            if (!m_busyClock.isValid()) m_busyClock.start();
            std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
            return true;
        }
        fail(FolderDeleterError(db));
        return false;
    }
    m_busyClock.invalidate();
    int next = m_nNext;
    bool urlsLeft = m_bUrlsLeft;
    long urls = 0;
    int nextId = m_nNextId;
    const bool batched = m_phase == DeleteKeys ? deleteIds(nextId, urls) : runBatch(next, urlsLeft, urls);
    if (!batched) {
        const QString why = FolderDeleterError(db);
        m_pConn->RollbackTrans();
        fail(why);
        return false;
    }
    if (!m_pConn->CommitTrans()) {
        const QString why = FolderDeleterError(db);
        m_pConn->RollbackTrans();
        fail(why);
        return false;
    }
    ++m_nCommits;
    m_nNext = next;
    m_bUrlsLeft = urlsLeft;
    m_nUrls += urls;
    m_nNextId = nextId;
    if (m_phase == DeleteKeys && m_nNextId >= m_urlIds.size()) {
        m_phase = DeleteFolders;
        m_urlIds = QVector<long>();
    }
    return !IsFinished();
}

bool CFolderTreeDeleter::deleteIds(int& nextId, long& urls) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = m_pConn->GetConnection();
    int statements = 0;
    while (nextId < m_urlIds.size()) {
        const int count = std::min<int>(kIdsPerStatement, int(m_urlIds.size()) - nextId);
        const QByteArray sql =
            QStringLiteral("delete from %1 where rowid in (%2)").arg(m_strUrlTable, IdListText(m_urlIds, nextId, count)).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        urls += sqlite3_changes(db);
        nextId += count;
        if (batchFull(clock, ++statements)) break;
    }
    return true;
}

bool CFolderTreeDeleter::runBatch(int& next, bool& urlsLeft, long& urls) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = m_pConn->GetConnection();
    // Two statements, bound once per folder: a file of many small folders
    // is not parsed again for each.
    const QByteArray urlSql =
        QStringLiteral("delete from %1 where rowid in (select rowid from %1 where %2 = ?1 limit %3)")
            .arg(m_strUrlTable, m_strUrlFolderColumn)
            .arg(kRowsPerStatement)
            .toUtf8();
    const QByteArray folderSql = QStringLiteral("delete from %1 where %2 = ?1").arg(m_strFolderTable, m_strIdColumn).toUtf8();
    sqlite3_stmt* delUrls = nullptr;
    sqlite3_stmt* delFolder = nullptr;
    bool ok = sqlite3_prepare_v2(db, folderSql.constData(), -1, &delFolder, nullptr) == SQLITE_OK &&
              (m_strUrlTable.isEmpty() || sqlite3_prepare_v2(db, urlSql.constData(), -1, &delUrls, nullptr) == SQLITE_OK);
    int statements = 0;
    // At least one statement, then more while the batch is short.
    while (ok && next < m_folders.size()) {
        sqlite3_stmt* st = urlsLeft ? delUrls : delFolder;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, m_folders[next]);
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) break;
        if (urlsLeft) {
            const int changes = sqlite3_changes(db);
            urls += changes;
            // A short piece was the folder's last.
            if (changes < kRowsPerStatement) urlsLeft = false;
        } else {
            ++next;
            urlsLeft = !m_strUrlTable.isEmpty();
        }
        if (batchFull(clock, ++statements)) break;
    }
    sqlite3_finalize(delUrls);
    sqlite3_finalize(delFolder);
    return ok;
}
