#include "db/CFolderTreeDeleter.h"

#include "db/CQDDBConnect.h"
#include "db/TxValueConv.h"
#include "platform/TimeBudgets.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
QString FolderDeleterError(sqlite3* db) { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "no connection"); }

// The subtree of the latest read, on the deleter's own connection: the
// statements that delete bookmarks by key keep only those still filed in it.
const char kSubtreeTable[] = "temp.tavlex_subtree_delete";

bool FolderDeleterExec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

CFolderTreeDeleter::CFolderTreeDeleter(CQDDBConnect* connection, const QString& folderTable, const QString& idColumn,
                                       const QString& parentColumn, const QString& urlTable,
                                       const QString& urlFolderColumn)
    : m_pConn(connection), m_strFolderTable(folderTable), m_strIdColumn(idColumn), m_strParentColumn(parentColumn),
      m_strUrlTable(urlTable), m_strUrlFolderColumn(urlFolderColumn) {}

CFolderTreeDeleter::~CFolderTreeDeleter() { dropSubtreeTable(); }

void CFolderTreeDeleter::dropSubtreeTable() {
    if (!m_bTableMade || !m_pConn || !m_pConn->IsOpen()) return;
    FolderDeleterExec(m_pConn->GetConnection(), QStringLiteral("drop table if exists %1").arg(QLatin1String(kSubtreeTable)));
    m_bTableMade = false;
}

void CFolderTreeDeleter::Start(long topFolderId) {
    m_lTop = topFolderId;
    m_phase = m_strUrlTable.isEmpty() ? DeleteFolders : ReadKeys;
    m_nReadFolder = 0;
    m_urlIds.clear();
    m_nNextId = 0;
    m_nUrlsRead = 0;
    m_order.clear();
    m_nNext = 0;
    m_bUrlsLeft = !m_strUrlTable.isEmpty();
    m_bSubtreeRead = false;
    m_nDataVersion = -1;
    m_deleted.clear();
    m_bCounted = false;
    m_nUrls = 0;
    m_nCommits = 0;
    m_nRereads = 0;
    m_busyClock.invalidate();
    m_bFinished = false;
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

bool CFolderTreeDeleter::subtreeChanged(sqlite3* db, bool& changed) {
    // Another connection's commit changes the file's data version; our own do not.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma data_version", -1, &st, nullptr) != SQLITE_OK) return false;
    const bool ok = sqlite3_step(st) == SQLITE_ROW;
    const long long version = ok ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    changed = ok && version != m_nDataVersion;
    return ok;
}

bool CFolderTreeDeleter::readSubtree(sqlite3* db) {
    // Taken before the rows: a commit between the two reads the subtree again next time.
    long long version = -1;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "pragma data_version", -1, &st, nullptr) != SQLITE_OK) return false;
        if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    const QString table = QLatin1String(kSubtreeTable);
    if (!m_bTableMade) {
        if (!FolderDeleterExec(db, QStringLiteral("create temp table if not exists %1 (id integer primary key, parent integer)")
                                       .arg(table)))
            return false;
        m_bTableMade = true;
    }
    // A union, not union all: a parent chain that comes back to itself ends.
    const QString fill =
        QStringLiteral("with recursive sub(id, parent) as (select %1, %2 from %3 where %1 = %4 "
                       "union select t.%1, t.%2 from %3 t join sub on t.%2 = sub.id) "
                       "insert or ignore into %5 (id, parent) select id, parent from sub")
            .arg(m_strIdColumn, m_strParentColumn, m_strFolderTable)
            .arg(m_lTop)
            .arg(table);
    if (!FolderDeleterExec(db, QStringLiteral("delete from %1").arg(table)) || !FolderDeleterExec(db, fill)) return false;
    QHash<long, QVector<long>> children;
    bool topThere = false;
    sqlite3_stmt* st = nullptr;
    const QByteArray read = QStringLiteral("select id, parent from %1 order by id").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, read.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const long id = long(sqlite3_column_int64(st, 0));
        if (id == m_lTop) topThere = true;
        else children[long(sqlite3_column_int64(st, 1))].append(id);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
    // Deepest first: each folder after every folder below it.
    m_order.clear();
    if (topThere) {
        QHash<long, bool> seen;
        std::vector<std::pair<long, int>> stack{{m_lTop, 0}};
        seen.insert(m_lTop, true);
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            const QVector<long>& below = children.value(id);
            if (next < below.size()) {
                const long child = below[next++];
                if (!seen.contains(child)) {
                    seen.insert(child, true);
                    stack.emplace_back(child, 0);
                }
            } else {
                m_order.append(id);
                stack.pop_back();
            }
        }
    }
    m_nNext = 0;
    m_bUrlsLeft = !m_strUrlTable.isEmpty();
    m_nDataVersion = version;
    m_bSubtreeRead = true;
    return true;
}

bool CFolderTreeDeleter::readKeys(sqlite3* db) {
    QElapsedTimer clock;
    clock.start();
    const QByteArray sql =
        QStringLiteral("select rowid from %1 where %2 = ?1").arg(m_strUrlTable, m_strUrlFolderColumn).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    int statements = 0;
    int rc = SQLITE_DONE;
    while (m_nReadFolder < m_order.size()) {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, m_order[m_nReadFolder]);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) m_urlIds.append(long(sqlite3_column_int64(st, 0)));
        if (rc != SQLITE_DONE) break;
        ++m_nReadFolder;
        if (batchFull(clock, ++statements)) break;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;
    if (m_nReadFolder >= m_order.size()) {
        std::sort(m_urlIds.begin(), m_urlIds.end());
        m_urlIds.erase(std::unique(m_urlIds.begin(), m_urlIds.end()), m_urlIds.end());
        m_nUrlsRead = long(m_urlIds.size());
        m_phase = m_urlIds.isEmpty() ? DeleteFolders : DeleteKeys;
    }
    return true;
}

// Begins the step's read or batch; false when not begun: again is then true
// while another program holds the file (tried on the next step), false on failure.
bool CFolderTreeDeleter::beginOrWait(bool (CQDDBConnect::*begin)(bool* busy), bool& again) {
    bool busy = false;
    if ((m_pConn->*begin)(&busy)) {
        m_busyClock.invalidate();
        return true;
    }
    again = busy;
    if (busy) {
        if (!m_busyClock.isValid()) m_busyClock.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
    } else {
        fail(FolderDeleterError(m_pConn->GetConnection()));
    }
    return false;
}

bool CFolderTreeDeleter::Step() {
    if (IsFinished()) return false;
    sqlite3* db = m_pConn->GetConnection();
    // Reading holds no lock beyond its step: a first look at the subtree,
    // then the keys of its bookmarks. Each writing batch checks both against
    // the file as it then is.
    if (!m_bSubtreeRead || m_phase == ReadKeys) {
        // A read waits for no one either: while another program holds the
        // file exclusively it is tried again on the next step.
        const bool own = sqlite3_get_autocommit(db) != 0;
        if (own) {
            bool again = false;
            if (!beginOrWait(&CQDDBConnect::TryBeginRead, again)) return again;
        }
        bool read = m_bSubtreeRead ? readKeys(db) : readSubtree(db);
        QString why = read ? QString() : FolderDeleterError(db);
        // Committed, not rolled back: the subtree's table stays for the batches.
        if (own && !FolderDeleterExec(db, QStringLiteral("commit"))) {
            if (read) {
                read = false;
                why = FolderDeleterError(db);
            }
            if (!sqlite3_get_autocommit(db)) FolderDeleterExec(db, QStringLiteral("rollback"));
        }
        if (!read) {
            fail(why);
            return false;
        }
        if (m_order.isEmpty()) m_bFinished = true;   // another program has deleted the folder
        return !IsFinished();
    }
    // A file another program holds is tried again on the next step, until it
    // is free or the caller stops the work (the user's Cancel).
    bool again = false;
    if (!beginOrWait(&CQDDBConnect::TryBeginTrans, again)) return again;
    const auto failBatch = [&] {
        const QString why = FolderDeleterError(db);
        m_pConn->RollbackTrans();
        fail(why);
        return false;
    };
    // What another connection wrote since the last read: the subtree is read again, in this batch's transaction.
    bool changed = false;
    if (!subtreeChanged(db, changed)) return failBatch();
    if (changed) {
        if (!readSubtree(db)) return failBatch();
        ++m_nRereads;
    }
    if (m_nNext >= m_order.size()) {   // nothing of it is left
        m_pConn->RollbackTrans();
        m_bFinished = true;
        return false;
    }
    int next = m_nNext;
    bool urlsLeft = m_bUrlsLeft;
    long urls = 0;
    int nextId = m_nNextId;
    QVector<long> gone;
    const bool batched = m_phase == DeleteKeys ? deleteIds(nextId, urls) : runBatch(next, urlsLeft, urls, gone);
    if (!batched) return failBatch();
    const bool counting = !m_bCounted && (urls > 0 || !gone.isEmpty());
    if (counting &&
        !FolderDeleterExec(db, QStringLiteral("update tx_file set modify_times = coalesce(modify_times, 0) + 1")))
        return failBatch();
    if (!m_pConn->CommitTrans()) return failBatch();
    ++m_nCommits;
    if (counting) m_bCounted = true;
    m_nNext = next;
    m_bUrlsLeft = urlsLeft;
    m_nUrls += urls;
    m_nNextId = nextId;
    m_deleted += gone;
    if (m_phase == DeleteKeys && m_nNextId >= m_urlIds.size()) {
        m_phase = DeleteFolders;
        m_urlIds = QVector<long>();
    }
    if (m_phase == DeleteFolders && m_nNext >= m_order.size()) m_bFinished = true;
    return !IsFinished();
}

bool CFolderTreeDeleter::deleteIds(int& nextId, long& urls) {
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = m_pConn->GetConnection();
    int statements = 0;
    while (nextId < m_urlIds.size()) {
        const int count = std::min<int>(kIdsPerStatement, int(m_urlIds.size()) - nextId);
        // Only a bookmark still filed in the subtree: one another program
        // moved out stays. The rows are found by key; the folder is only
        // tested (the "+" keeps the engine from walking the folder index).
        const QByteArray sql = QStringLiteral("delete from %1 where rowid in (%2) and +%3 in (select id from %4)")
                                   .arg(m_strUrlTable, IdListText(m_urlIds, nextId, count), m_strUrlFolderColumn,
                                        QLatin1String(kSubtreeTable))
                                   .toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        urls += sqlite3_changes(db);
        nextId += count;
        if (batchFull(clock, ++statements)) break;
    }
    return true;
}

bool CFolderTreeDeleter::runBatch(int& next, bool& urlsLeft, long& urls, QVector<long>& gone) {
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
    while (ok && next < m_order.size()) {
        sqlite3_stmt* st = urlsLeft ? delUrls : delFolder;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, m_order[next]);
        ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) break;
        if (urlsLeft) {
            const int changes = sqlite3_changes(db);
            urls += changes;
            // A short piece was the folder's last.
            if (changes < kRowsPerStatement) urlsLeft = false;
        } else {
            gone.append(m_order[next]);
            ++next;
            urlsLeft = !m_strUrlTable.isEmpty();
        }
        if (batchFull(clock, ++statements)) break;
    }
    sqlite3_finalize(delUrls);
    sqlite3_finalize(delFolder);
    return ok;
}
