#pragma once
// One walk over a folder-tree item and the items below it, in tree order,
// reporting to an exporter's visitor. Each folder's bookmark rows are read
// in pieces in the order of their keys; between folders and rows the walk
// lets events in and stops when the task's abort flag is set; every row
// moves the task's item counter and progress. A read that fails ends the
// walk with the task's error.

#include "impexp/IFolderVisitor.h"

#include <QString>

#include <vector>

class CImpExpTask;
class CKVDBTreeView;
class CQDDBConnect;
class QTreeWidgetItem;

class CFolderWalker {
public:
    CFolderWalker(CImpExpTask& task, IFolderVisitor& visitor);

    // Walks item of the task's tree (its connection). True when the walk
    // ran to its end; false when it was stopped, a read failed or the tree
    // is missing.
    bool Walk(QTreeWidgetItem* item);
    // The same over an explicit tree and connection.
    bool Walk(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item);

    // "select <columns> from tx_url \t\twhere url_type_id = <id>".
    static QString BookmarkQuery(const QString& columns, long folderId);

    // The bookmarks of item and every folder below it (as CountUrls counts
    // them), with one query over the file rather than one per folder.
    static long CountBookmarks(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item);
    // The same over the task's tree; 0 without one.
    static long CountBookmarks(CImpExpTask& task, QTreeWidgetItem* item);

private:
    bool walkFolders(QTreeWidgetItem* top);
    // Tells the visitor of the folder; when it takes it, the folder goes on
    // open (with its rows first when the visitor wants them first).
    bool enterFolder(QTreeWidgetItem* item, int depth, int childIndex, std::vector<FolderVisit>& open);
    void walkRows(const FolderVisit& visit);

    CImpExpTask& m_task;
    IFolderVisitor& m_visitor;
    CKVDBTreeView* m_pTree = nullptr;
    CQDDBConnect* m_pConn = nullptr;
    QString m_strColumns;
    QString m_strRowSelect;   // a folder's rows, its id the parameter
    bool m_bFailed = false;
};
