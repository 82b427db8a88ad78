#include "views/FolderLevelLoader.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "views/ReadBesideWindow.h"
#include "platform/TimeBudgets.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <QHash>
#include <QSet>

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
using LevelChildren = QHash<long, std::vector<LevelFolder>>;   // by parent id, in key order

void ReadLevelFolders(CQDDBRecordset& recordset, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn, LevelChildren& children) {
    if (recordset.Open(sql)) {
        for (; !recordset.IsEOF(); recordset.MoveNext()) {
            LevelFolder f{0, QString()};
            long parent = 0;
            if (!recordset.GetFieldLong(idColumn, f.id) || !recordset.GetFieldLong(parentColumn, parent)) continue;
            recordset.GetFieldText(nameColumn, f.name);
            children[parent].push_back(std::move(f));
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
        children[long(sqlite3_column_int64(st, 2))].push_back(std::move(f));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}
} // namespace

void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn, const FolderItemMaker& make,
                      const FolderItemAttacher& attach, const QString& besidePath,
                      const std::function<void()>& between) {
    LevelChildren children;
    const bool readBeside = !besidePath.isEmpty() && ReadBesideWindow(besidePath, [&](CQDDBConnect& own) {
        return ReadLevelFoldersRaw(own, sql, children);
    });
    if (!readBeside) {
        children.clear();
        ReadLevelFolders(recordset, sql, idColumn, nameColumn, parentColumn, children);
    } else {
        recordset.Close();
    }
    QSet<long> loaded;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    // A parent's folders go into the tree together: one insertion for the
    // view to take in rather than one per folder. The tree still fills
    // level by level.
    QList<QTreeWidgetItem*> made;
    while (!level.empty()) {
        FolderLevel next;
        for (const auto& [parentId, parentItem] : level) {
            const auto it = children.constFind(parentId);
            if (it == children.constEnd()) continue;
            made.clear();
            for (const LevelFolder& f : *it) {
                if (loaded.contains(f.id)) continue;
                loaded.insert(f.id);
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
