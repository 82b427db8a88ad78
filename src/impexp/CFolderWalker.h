#pragma once
// One walk over a folder and the folders below it, in the order the folder
// tree shows them, reporting to an exporter's visitor. The folders come from
// the file's folder table (CFolderTable), not from the tree's items; from the
// tree's root, each file node's folders and rows come from its own file,
// read on a connection to it. Each folder's bookmark rows come in
// the order of their keys: the rows of the next folders the walk meets are
// read together, one statement for as many folders as a piece of rows
// holds, and a folder larger than a piece is read in pieces of its own.
// Between statements no read is open; between folders and rows the walk
// lets events in and stops when the task's abort flag is set; every row
// moves the task's item counter and progress. A read that fails ends the
// walk with the task's error.

#include "db/CFolderTable.h"
#include "db/CQDDBRecordset.h"
#include "impexp/IFolderVisitor.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CImpExpTask;
class CKVDBTreeView;
class CQDDBConnect;
class QTreeWidgetItem;

class CFolderWalker {
public:
    CFolderWalker(CImpExpTask& task, IFolderVisitor& visitor);
    ~CFolderWalker();

    // Walks item of the task's tree (its connection). True when the walk
    // ran to its end; false when it was stopped, a read failed or the tree
    // is missing.
    bool Walk(QTreeWidgetItem* item);
    // The same over an explicit tree and connection.
    bool Walk(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item);
    // Walks the folder folderId of the file connection reads (-1: the
    // file's top, which has no bookmarks of its own), shown as label; the
    // progress names it path and the folders below it after that.
    bool Walk(CQDDBConnect* connection, long folderId, const QString& label, const QString& path);

    // The number of bookmark rows of each folder of the file, by folder id.
    static QHash<long, long> CountPerFolder(CQDDBConnect* connection);
    // The same for the folders given only, each of them there (0 for one
    // without rows); false when a read failed.
    static bool CountPerFolder(CQDDBConnect* connection, const std::vector<long>& folderIds,
                               QHash<long, long>& perFolder);
    // The bookmarks of item and every folder below it (as CountUrls counts
    // them), from those numbers.
    static long SumBookmarks(CKVDBTreeView& tree, const QHash<long, long>& perFolder, QTreeWidgetItem* item);

private:
    // A folder of the walk: a place in the folder table, or (below zero)
    // one of m_nodes, the folders the walk starts at.
    using Node = int;
    struct StartNode {
        QTreeWidgetItem* item = nullptr;
        QString label;
        long folderId = -1;
        QString path;                  // as the progress shows it
        QString filePath;              // a file node's bookmark file
        std::vector<Node> children;
    };
    void readTable(CQDDBConnect* connection);
    bool walkStart(CQDDBConnect* connection, Node top);
    // The root of the tree: each file node with its own file's folders and
    // rows, read on a connection to that file (current: the one given).
    bool walkRoot(CQDDBConnect* current);
    void prepareSelects();
    // The file whose rows the walk below top reads, on connection.
    void useFile(CQDDBConnect* connection, Node top);
    const std::vector<Node>& childrenOf(Node node) const;
    long idOf(Node node) const;
    bool walkFolders(Node top, int depth, int childIndex);
    // Tells the visitor of the folder; when it takes it, the folder goes on
    // open (with its rows first when the visitor wants them first).
    bool enterFolder(Node node, const QString& parentPath, int depth, int childIndex, std::vector<FolderVisit>& open,
                     std::vector<QString>& paths);
    void walkRows(const FolderVisit& visit, const QString& path);
    // Hands the visitor the rows [first, first + count) of cells, as UTF-8
    // rows of columns cells each; false when the task was stopped.
    bool visitUtf8Rows(const FolderVisit& visit, const QString& path, const CQDDBRecordset::Utf8Cells& cells,
                       int columns, long first, long count);
    // Reads, when it is not read already, the rows of the folder together
    // with the folders the walk meets after it; false when the folder is
    // read on its own (too many rows, or the read failed).
    bool readShared(long folderId);
    // The folder ids in the order the walk reads their rows.
    void planRows(Node top);

    CImpExpTask& m_task;
    IFolderVisitor& m_visitor;
    CFolderTable m_table;
    std::vector<StartNode> m_nodes;
    CQDDBConnect* m_pConn = nullptr;
    std::vector<std::unique_ptr<CQDDBConnect>> m_ownConns;   // the other files' of a walk of the root
    QString m_strColumns;
    QString m_strRowSelect;   // a folder's rows, its id the parameter
    QString m_strSharedSelect;   // the rows of several folders, their ids the parameters
    bool m_bFailed = false;
    bool m_bUtf8 = false;                   // the visitor takes its rows in UTF-8
    QHash<long, long> m_rowCounts;          // rows per folder when the walk began
    bool m_bCountsWhole = true;             // every folder of the file counted: one not there has none
    std::vector<long> m_rowOrder;           // folder ids as the walk reads their rows
    QHash<long, size_t> m_placeInOrder;     // folder id: its place in m_rowOrder
    std::unique_ptr<CQDDBRecordset> m_shared;   // the rows read together
    CQDDBRecordset::Utf8Cells m_sharedCells;    // the same in UTF-8, for a visitor that takes them so
    long m_sharedRowLimit = 0;                  // the most rows the next of them holds
    QHash<long, std::pair<long, long>> m_sharedRows;   // folder id: its first row and row count there
};
