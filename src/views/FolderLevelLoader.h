#pragma once
// Folders of a bookmark file loaded into a tree level by level, breadth
// first, in the order the database returns them. Each folder comes in once,
// so a row that is its own parent cannot make the load run without end.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CQDDBRecordset;
class QTreeWidgetItem;

using FolderLevel = std::vector<std::pair<long, QTreeWidgetItem*>>;   // (parent folder id, its item)

// sqlFor(parentId): the statement selecting the id and name columns of the
// folders under one parent. add(name, id, parentItem): the new item, or
// nullptr to leave that folder (and its subtree) out. Closes the record set.
void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const std::function<QString(long)>& sqlFor,
                      const QString& idColumn, const QString& nameColumn,
                      const std::function<QTreeWidgetItem*(const QString&, long, QTreeWidgetItem*)>& add);
