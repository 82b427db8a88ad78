#pragma once
// Folders of a bookmark file loaded into a tree level by level, breadth
// first. One statement reads every folder of the file with its parent; the
// tree is then built from memory, each parent's folders in key order, as an
// indexed query per parent would return them. Each folder comes in once, so
// a row that is its own parent cannot make the load run without end.

#include <QList>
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

// sql: FolderLevelsStatement's. make(name, id, parentItem): the new item, not
// yet in the tree, or nullptr to leave that folder (and its subtree) out;
// attach(parentItem, items): puts a parent's new items below it, in order, at
// once. Closes the record set.
// With besidePath, the folders are read on a connection of their own to
// that file, beside the calling (window) thread, which draws meanwhile; with
// between, it is called about every TimeBudget::kEventsEveryMs while the items are
// made. A wait for another program's hold of the file that the user
// cancelled makes nothing and sets *cancelled to say so, when it is given.
using FolderItemMaker = std::function<QTreeWidgetItem*(const QString&, long, QTreeWidgetItem*)>;
using FolderItemAttacher = std::function<void(QTreeWidgetItem*, const QList<QTreeWidgetItem*>&)>;
void LoadFolderLevels(CQDDBRecordset& recordset, FolderLevel level, const QString& sql, const QString& idColumn,
                      const QString& nameColumn, const QString& parentColumn, const FolderItemMaker& make,
                      const FolderItemAttacher& attach, const QString& besidePath = QString(),
                      const std::function<void()>& between = {}, QString* cancelled = nullptr);
