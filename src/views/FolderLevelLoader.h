#pragma once
// Folders of a bookmark file loaded into a tree level by level, breadth
// first. One statement reads every folder of the file with its parent; the
// tree is then built from memory, each parent's folders in key order, as an
// indexed query per parent would return them. Each folder comes in once, so
// a row that is its own parent cannot make the load run without end.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CQDDBRecordset;
class QTreeWidgetItem;

using FolderLevel = std::vector<std::pair<long, QTreeWidgetItem*>>;   // (parent folder id, its item)

// The statement reading the id, name and parent columns of every folder that
// is not marked deleted (flag 'D' or 'X'), parents that are whole numbers
// only, in key order.
QString FolderLevelsStatement(const QString& table, const QString& idColumn, const QString& nameColumn,
                              const QString& parentColumn, const QString& flagColumn);

// sql: FolderLevelsStatement's. add(name, id, parentItem): the new item, or
// nullptr to leave that folder (and its subtree) out. Closes the record set.
// With besidePath, the folders are read on a connection of their own to
// that file, beside the calling (window) thread, which draws meanwhile; with
// between, it is called about every TimeBudget::kEventsEveryMs while the items are
// made.
void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn,
                      const std::function<QTreeWidgetItem*(const QString&, long, QTreeWidgetItem*)>& add,
                      const QString& besidePath = QString(), const std::function<void()>& between = {});
