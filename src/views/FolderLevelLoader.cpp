#include "views/FolderLevelLoader.h"

#include "db/CQDDBRecordset.h"

#include <QSet>

void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const std::function<QString(long)>& sqlFor,
                      const QString& idColumn, const QString& nameColumn,
                      const std::function<QTreeWidgetItem*(const QString&, long, QTreeWidgetItem*)>& add) {
    QSet<long> loaded;
    while (!level.empty()) {
        FolderLevel next;   // grows as needed
        for (const auto& [parentId, parentItem] : level) {
            if (!recordset.Open(sqlFor(parentId)) || !recordset.MoveFirst()) continue;
            for (; !recordset.IsEOF(); recordset.MoveNext()) {
                QString name;
                long id = 0;
                recordset.GetFieldText(nameColumn, name);
                if (!recordset.GetFieldLong(idColumn, id) || loaded.contains(id)) continue;
                loaded.insert(id);
                if (QTreeWidgetItem* item = add(name, id, parentItem)) next.emplace_back(id, item);
            }
        }
        level = std::move(next);
    }
    recordset.Close();
}
