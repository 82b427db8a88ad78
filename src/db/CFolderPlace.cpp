/*
 * Decides whether a folder stands in the file by walking its chain of parents one row at a time,
 * with one prepared statement, until it reaches the configured top parent id. Each public check
 * runs that walk and maps its verdict, and CheckMove runs it twice. Each walk clears the error
 * text first, so GetError describes only the last walk.
 */
#include "db/CFolderPlace.h"

#include "db/CQDDBConnect.h"

#include <QSet>

#include <sqlite3.h>

CFolderPlace::CFolderPlace(CQDDBConnect* connection, const QString& table, const QString& idColumn,
                           const QString& parentColumn, const QString& flagColumn, long topParentId)
    : m_pConn(connection), m_strTable(table), m_strIdColumn(idColumn), m_strParentColumn(parentColumn),
      m_strFlagColumn(flagColumn), m_lTopParentId(topParentId) {}

CFolderPlace::Verdict CFolderPlace::walkUp(long id, long below) {
    m_strError.clear();
    sqlite3* db = m_pConn && m_pConn->IsOpen() ? m_pConn->GetConnection() : nullptr;
    if (!db) {
        m_strError = QStringLiteral("the file is not open");
        return ReadFailed;
    }
    // As the tree loads: a parent that is not a whole number is no folder's
    // key, and a NULL mark is not shown.
    const QByteArray sql = QStringLiteral("select %1, typeof(%1) = 'integer', coalesce(%2 not in ('D', 'X'), 0) "
                                          "from %3 where %4 = ?1")
                               .arg(m_strParentColumn, m_strFlagColumn, m_strTable, m_strIdColumn)
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        m_strError = QString::fromUtf8(sqlite3_errmsg(db));
        return ReadFailed;
    }
    // Ids already visited: a chain such as 5 → 7 → 5 would otherwise loop forever, and the second
    // visit to 5 ends the walk as FolderGone.
    QSet<long> seen;
    Verdict verdict = Fits;
    while (id != m_lTopParentId) {
        // Tested before the row is read, so the starting id counts too: in CheckMove(4, 4), the
        // walk from 4 meets 4 at once and gives TargetBelow.
        if (id == below) {
            verdict = TargetBelow;
            break;
        }
        if (seen.contains(id)) {   // a cycle: the tree shows none of it
            verdict = FolderGone;
            break;
        }
        seen.insert(id);
        // Reset before each bind, so the one statement serves every level of the walk.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, id);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) {
            verdict = FolderGone;
            break;
        }
        if (rc != SQLITE_ROW) {
            m_strError = QString::fromUtf8(sqlite3_errmsg(db));
            verdict = ReadFailed;
            break;
        }
        // Column 1 is 0 for a parent stored as text or a fraction. Column 2 is 0 for a 'D' or 'X'
        // mark, and coalesce turns the NULL a NULL mark yields into 0 too.
        if (sqlite3_column_int(st, 1) == 0 || sqlite3_column_int(st, 2) == 0) {
            verdict = FolderGone;
            break;
        }
        id = long(sqlite3_column_int64(st, 0));
    }
    // Reached on every path after a successful prepare, including each break.
    sqlite3_finalize(st);
    return verdict;
}

CFolderPlace::Verdict CFolderPlace::CheckFolder(long folderId) {
    // Walking from the top would give Fits without reading a row. Passing the top as below never
    // matches, because the loop stops at the top first.
    if (folderId == m_lTopParentId) return FolderGone;   // the top is no folder
    return walkUp(folderId, m_lTopParentId);
}

CFolderPlace::Verdict CFolderPlace::CheckNewParent(long parentId) {
    const Verdict v = walkUp(parentId, m_lTopParentId);
    // The top itself is a valid parent (Fits without a read). A missing or deleted row on this
    // walk belongs to the parent, so FolderGone becomes TargetGone.
    return v == FolderGone ? TargetGone : v;
}

CFolderPlace::Verdict CFolderPlace::CheckMove(long folderId, long newParentId) {
    // The folder is checked first, so a FolderGone from this step stays the folder's own. The
    // second walk starts at the new parent and gives TargetBelow if its chain passes through
    // folderId.
    if (const Verdict v = CheckFolder(folderId); v != Fits) return v;
    const Verdict v = walkUp(newParentId, folderId);
    return v == FolderGone ? TargetGone : v;
}
