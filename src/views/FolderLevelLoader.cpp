#include "views/FolderLevelLoader.h"

#include "db/CQDDBRecordset.h"

#include <QHash>
#include <QSet>

QString FolderLevelsStatement(const QString& table, const QString& idColumn, const QString& nameColumn,
                              const QString& parentColumn, const QString& flagColumn) {
    // A parent stored as text or a fraction never equals a folder's key.
    return QStringLiteral("select %1, %2, %3 from %4 where (%5 not in ('D', 'X')) and (typeof(%3) = 'integer') "
                          "order by %1")
        .arg(idColumn, nameColumn, parentColumn, table, flagColumn);
}

void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn,
                      const std::function<QTreeWidgetItem*(const QString&, long, QTreeWidgetItem*)>& add) {
    struct Folder {
        long id;
        QString name;
    };
    QHash<long, std::vector<Folder>> children;   // by parent id, in key order
    if (recordset.Open(sql)) {
        for (; !recordset.IsEOF(); recordset.MoveNext()) {
            Folder f{0, QString()};
            long parent = 0;
            if (!recordset.GetFieldLong(idColumn, f.id) || !recordset.GetFieldLong(parentColumn, parent)) continue;
            recordset.GetFieldText(nameColumn, f.name);
            children[parent].push_back(std::move(f));
        }
    }
    recordset.Close();
    QSet<long> loaded;
    while (!level.empty()) {
        FolderLevel next;
        for (const auto& [parentId, parentItem] : level) {
            const auto it = children.constFind(parentId);
            if (it == children.constEnd()) continue;
            for (const Folder& f : *it) {
                if (loaded.contains(f.id)) continue;
                loaded.insert(f.id);
                if (QTreeWidgetItem* item = add(f.name, f.id, parentItem)) next.emplace_back(f.id, item);
            }
        }
        level = std::move(next);
    }
}
