#include "views/FolderLevelLoader.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "views/ReadBesideWindow.h"
#include "platform/TimeBudgets.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <vector>

QString FolderLevelsStatement(const QString& table, const QString& idColumn, const QString& nameColumn,
                              const QString& parentColumn, const QString& flagColumn) {
    // A parent stored as text or a fraction never equals a folder's key.
    return QStringLiteral("select %1, %2, %3 from %4 where (%5 not in ('D', 'X')) and (typeof(%3) = 'integer') "
                          "order by %1")
        .arg(idColumn, nameColumn, parentColumn, table, flagColumn);
}

namespace {
struct LevelFolder {
    long id;
    QString name;
};
// Every folder read, then grouped by parent: one array, not one per parent.
struct LevelChildren {
    std::vector<std::pair<long, LevelFolder>> rows;   // (parent id, folder); by parent, then key, once grouped
    QHash<long, std::pair<size_t, size_t>> ranges;    // a parent's rows [first, second)
    void add(long parent, LevelFolder f) { rows.emplace_back(parent, std::move(f)); }
    void clear() {
        rows.clear();
        ranges.clear();
    }
    void group() {
        // Stable: each parent's folders stay in key order, as read.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ranges.reserve(qsizetype(rows.size() / 2 + 1));
        for (size_t i = 0; i < rows.size();) {
            size_t end = i + 1;
            while (end < rows.size() && rows[end].first == rows[i].first) ++end;
            ranges.insert(rows[i].first, {i, end});
            i = end;
        }
    }
};

void ReadLevelFolders(CQDDBRecordset& recordset, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn, LevelChildren& children) {
    if (recordset.Open(sql)) {
        for (; !recordset.IsEOF(); recordset.MoveNext()) {
            LevelFolder f{0, QString()};
            long parent = 0;
            if (!recordset.GetFieldLong(idColumn, f.id) || !recordset.GetFieldLong(parentColumn, parent)) continue;
            recordset.GetFieldText(nameColumn, f.name);
            children.add(parent, std::move(f));
        }
    }
    recordset.Close();
}
// The statement's id, name and parent columns straight from the engine.
bool ReadLevelFoldersRaw(CQDDBConnect& conn, const QString& sql, LevelChildren& children) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(conn.GetConnection(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 2) != SQLITE_INTEGER) continue;
        // The name as the record set reads it.
        LevelFolder f{long(sqlite3_column_int64(st, 0)), CQDDBRecordset::StatementText(st, 1)};
        children.add(long(sqlite3_column_int64(st, 2)), std::move(f));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}
} // namespace

void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn, const FolderItemMaker& make,
                      const FolderItemAttacher& attach, const QString& besidePath,
                      const std::function<void()>& between, QString* cancelled) {
    LevelChildren children;
    QString waitCancelled;
    const bool readBeside = !besidePath.isEmpty() && ReadBesideWindow(besidePath, [&](CQDDBConnect& own) {
        children.clear();   // tried again from the start after another program's hold
        if (!ReadLevelFoldersRaw(own, sql, children)) return false;
        children.group();
        return true;
    }, &waitCancelled);
    if (!waitCancelled.isEmpty() && cancelled) {
        *cancelled = waitCancelled;
        recordset.Close();
        return;
    }
    if (!readBeside) {
        children.clear();
        ReadLevelFolders(recordset, sql, idColumn, nameColumn, parentColumn, children);
        children.group();
    } else {
        recordset.Close();
    }
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    // A parent's folders go into the tree together: one insertion for the
    // view to take in rather than one per folder. The tree still fills
    // level by level.
    QList<QTreeWidgetItem*> made;
    while (!level.empty()) {
        FolderLevel next;
        for (const auto& [parentId, parentItem] : level) {
            const auto it = children.ranges.find(parentId);
            if (it == children.ranges.end()) continue;
            // Each parent's folders are taken once: keys are unique, so only
            // a folder whose key is the root's parent id could bring them again.
            const auto [first, last] = *it;
            children.ranges.erase(it);
            made.clear();
            for (size_t i = first; i < last; ++i) {
                const LevelFolder& f = children.rows[i].second;
                if (QTreeWidgetItem* item = make(f.name, f.id, parentItem)) {
                    next.emplace_back(f.id, item);
                    made.append(item);
                }
                if (between && sinceTurn.elapsed() >= TimeBudget::kEventsEveryMs) {
                    // What is made so far shows when the window draws.
                    if (!made.isEmpty()) attach(parentItem, made);
                    made.clear();
                    between();
                    sinceTurn.restart();
                }
            }
            if (!made.isEmpty()) attach(parentItem, made);
        }
        level = std::move(next);
    }
}
