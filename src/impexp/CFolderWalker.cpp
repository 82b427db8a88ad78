#include "impexp/CFolderWalker.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBPieceReader.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"
#include "views/DBFileDesc.h"

#include <QHash>
#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

CFolderWalker::CFolderWalker(CImpExpTask& task, IFolderVisitor& visitor) : m_task(task), m_visitor(visitor) {}

CFolderWalker::~CFolderWalker() = default;

namespace {
// Rows of a folder's first piece and the most of any later one.
constexpr int kFirstPieceRows = 500;
constexpr int kMostPieceRows = 5000;
// The most folders whose rows one statement reads; the statement always
// has this many parameters (the unused ones null), so it is prepared once.
constexpr int kSharedFolders = 128;
} // namespace

QHash<long, long> CFolderWalker::CountPerFolder(CQDDBConnect* connection) {
    QHash<long, long> perFolder;
    if (!connection) return perFolder;
    CQDDBRecordset rs(connection);
    if (rs.Open(QStringLiteral("select url_type_id, count(*) from tx_url where url_type_id is not null group by url_type_id"))) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long folder = 0, count = 0;
            if (rs.GetFieldLongAt(0, folder) && rs.GetFieldLongAt(1, count)) perFolder.insert(folder, count);
        }
    }
    return perFolder;
}

bool CFolderWalker::CountPerFolder(CQDDBConnect* connection, const std::vector<long>& folderIds,
                                   QHash<long, long>& perFolder) {
    perFolder.clear();
    if (!connection) return false;
    for (long id : folderIds) perFolder.insert(id, 0);
    // A few hundred folders to a statement: its text stays short.
    constexpr size_t kCountFolders = 500;
    for (size_t at = 0; at < folderIds.size(); at += kCountFolders) {
        QString ids;
        for (size_t i = at; i < std::min(folderIds.size(), at + kCountFolders); ++i)
            ids += (i > at ? QStringLiteral(",") : QString()) + QString::number(qint64(folderIds[i]));
        CQDDBRecordset rs(connection);
        if (!rs.Open(QStringLiteral("select url_type_id, count(*) from tx_url where url_type_id in (%1) "
                                    "group by url_type_id")
                         .arg(ids)))
            return false;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long folder = 0, count = 0;
            if (rs.GetFieldLongAt(0, folder) && rs.GetFieldLongAt(1, count)) perFolder.insert(folder, count);
        }
    }
    return true;
}

long CFolderWalker::SumBookmarks(CKVDBTreeView& tree, const QHash<long, long>& perFolder, QTreeWidgetItem* item) {
    if (!item) return 0;
    long total = 0;
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* it = pending.back();
        pending.pop_back();
        total += perFolder.value(tree.GetItemFolderId(it), 0);
        for (int i = 0; i < it->childCount(); ++i) pending.push_back(it->child(i));
    }
    return total;
}

void CFolderWalker::readTable(CQDDBConnect* connection) {
    bool read = false;
    // Many folders take about 0.1 s to read: beside the window's thread, on
    // a connection of its own, unless this one has a write open whose
    // changes only it sees.
    const QString file = connection ? connection->GetFilePath() : QString();
    if (!file.isEmpty() && connection->GetConnection() && sqlite3_get_autocommit(connection->GetConnection())) {
        m_task.RunAside([&] {
            CQDDBConnect own;
            if (own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword())) read = m_table.Read(&own);
        });
    }
    if (!read && !m_table.Read(connection)) m_table = CFolderTable();
}

bool CFolderWalker::Walk(QTreeWidgetItem* item) {
    CTabClassView* tree = m_task.GetTree();
    if (!tree) return false;
    return Walk(*tree, tree->GetConnection(), item);
}

bool CFolderWalker::Walk(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item) {
    if (!item) return false;
    // The item the user chose stands for a folder of the file (or the file,
    // or the root); what lies below it comes from the file's folder table.
    if (!tree.IsRootItem(item)) readTable(connection);
    m_nodes.clear();
    auto startOf = [&](QTreeWidgetItem* it) {
        StartNode node;
        node.item = it;
        node.label = it->text(0);
        node.folderId = tree.GetItemFolderId(it);
        node.path = tree.GetFolderPath(it);
        return node;
    };
    StartNode top = startOf(item);
    if (tree.IsFolderItem(item)) {
        if (const int place = m_table.Find(top.folderId); place >= 0) top.children = m_table.SubFolders(place);
    } else if (tree.IsFileItem(item)) {
        top.children = m_table.TopFolders();
    } else {
        // The root: the file nodes, each with the folders and rows of its
        // own file, read when the walk comes to it.
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* file = item->child(i);
            StartNode node = startOf(file);
            if (const DBFileDesc* desc = tree.GetFileDesc(tree.GetFileIndex(file))) node.filePath = desc->strPath;
            top.children.push_back(-1 - Node(m_nodes.size() + 1));
            m_nodes.resize(m_nodes.size() + 1);
            m_nodes.back() = std::move(node);
        }
        m_nodes.insert(m_nodes.begin(), std::move(top));
        return walkRoot(connection);
    }
    m_nodes.insert(m_nodes.begin(), std::move(top));
    return walkStart(connection, -1);
}

bool CFolderWalker::Walk(CQDDBConnect* connection, long folderId, const QString& label, const QString& path) {
    readTable(connection);
    m_nodes.clear();
    StartNode top;
    top.label = label;
    top.folderId = folderId;
    top.path = path;
    if (folderId < 0) top.children = m_table.TopFolders();
    else if (const int place = m_table.Find(folderId); place >= 0) top.children = m_table.SubFolders(place);
    m_nodes.push_back(std::move(top));
    return walkStart(connection, -1);
}

const std::vector<CFolderWalker::Node>& CFolderWalker::childrenOf(Node node) const {
    return node < 0 ? m_nodes[size_t(-1 - node)].children : m_table.SubFolders(node);
}

long CFolderWalker::idOf(Node node) const {
    return node < 0 ? m_nodes[size_t(-1 - node)].folderId : m_table.Folders()[size_t(node)].id;
}

bool CFolderWalker::walkStart(CQDDBConnect* connection, Node top) {
    prepareSelects();
    useFile(connection, top);
    return walkFolders(top, 0, 0);
}

bool CFolderWalker::walkRoot(CQDDBConnect* current) {
    prepareSelects();
    const StartNode root = m_nodes.front();
    m_task.Step();
    FolderVisit visit;
    visit.item = root.item;
    visit.label = root.label;
    visit.folderId = root.folderId;
    if (!m_visitor.EnterFolder(visit)) return !m_task.IsAborted();
    // The root holds no bookmarks of its own.
    auto noRows = [&] {
        if (current) m_visitor.BeginBookmarks(visit);
        m_visitor.EndBookmarks(visit, current != nullptr);
    };
    const bool rowsFirst = m_visitor.WalkOrder() == IFolderVisitor::BookmarksFirst;
    if (rowsFirst) noRows();
    const QString currentPath = current ? current->GetFilePath() : QString();
    for (size_t i = 0; i < root.children.size() && !m_task.IsAborted() && !m_bFailed; ++i) {
        if (i > 0) m_task.Step();
        const Node fileNode = root.children[i];
        StartNode& node = m_nodes[size_t(-1 - fileNode)];
        // Each file is read on a connection of its own, the current one on the window's.
        CQDDBConnect* conn = nullptr;
        if (current && !node.filePath.isEmpty() && node.filePath == currentPath) {
            conn = current;
        } else if (!node.filePath.isEmpty()) {
            auto own = std::make_unique<CQDDBConnect>();
            bool opened = false;
            m_task.RunAside([&] { opened = own->OpenAccess(node.filePath, QString(), CQDDBConnect::DatabasePassword()); });
            if (opened) {
                conn = own.get();
                m_ownConns.push_back(std::move(own));
            }
        }
        if (!conn) {
            m_bFailed = true;
            if (m_task.GetError().isEmpty())
                m_task.SetError(QStringLiteral("Unable to read the bookmark file %1.").arg(node.filePath));
            break;
        }
        m_table = CFolderTable();
        readTable(conn);
        node.children = m_table.TopFolders();
        useFile(conn, fileNode);
        walkFolders(fileNode, 1, int(i));
    }
    if (!rowsFirst) noRows();
    m_visitor.LeaveFolder(visit);
    return !m_task.IsAborted() && !m_bFailed;
}

void CFolderWalker::prepareSelects() {
    const QStringList columns = m_visitor.BookmarkColumns();
    m_strColumns = columns.join(QStringLiteral(", "));
    // The pieces of a folder follow its keys: the key goes after the
    // visitor's columns, so their places stay as it asked.
    QString select = m_strColumns;
    if (!columns.contains(QStringLiteral("url_id"), Qt::CaseInsensitive)) select += QStringLiteral(", url_id");
    m_strRowSelect = QStringLiteral("select %1 from tx_url \t\twhere url_type_id = ?").arg(select);
    QString marks = QStringLiteral("?");
    for (int i = 1; i < kSharedFolders; ++i) marks += QStringLiteral(", ?");
    m_bFailed = false;
    m_bUtf8 = m_visitor.TakesUtf8Rows();
    // The folder's id after the visitor's columns (and the key), so their
    // places stay as it asked; rows in UTF-8 are not asked for their key.
    m_strSharedSelect = QStringLiteral("select %1, url_type_id from tx_url where url_type_id in (%2) "
                                       "order by url_type_id, url_id")
                            .arg(m_bUtf8 ? m_strColumns : select, marks);
}

void CFolderWalker::useFile(CQDDBConnect* connection, Node top) {
    m_pConn = connection;
    // The task's own count, when it made one of this file just before; else
    // one made here, beside the window's thread like the folder table's read.
    const QString file = connection ? connection->GetFilePath() : QString();
    m_bCountsWhole = true;
    if (const QHash<long, long>* counted = m_task.CountedFolderRows(file, &m_bCountsWhole)) {
        m_rowCounts = *counted;
    } else {
        bool read = false;
        if (!file.isEmpty() && connection->GetConnection() && sqlite3_get_autocommit(connection->GetConnection())) {
            m_task.RunAside([&] {
                CQDDBConnect own;
                read = own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword());
                if (read) m_rowCounts = CountPerFolder(&own);
            });
        }
        if (!read) m_rowCounts = CountPerFolder(connection);
    }
    planRows(top);
    m_sharedRowLimit = kFirstPieceRows;
    m_shared.reset();
    m_sharedCells.clear();
    m_sharedRows.clear();
}

void CFolderWalker::planRows(Node top) {
    m_rowOrder.clear();
    m_placeInOrder.clear();
    const bool childrenFirst = m_visitor.WalkOrder() == IFolderVisitor::ChildrenFirst;
    // The walk's own order, depth first without recursion: a folder's rows
    // before its sub-folders, or after them.
    std::vector<std::pair<Node, size_t>> stack{{top, 0}};
    if (!childrenFirst) m_rowOrder.push_back(idOf(top));
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const std::vector<Node>& children = childrenOf(node);
        if (next < children.size()) {
            const Node child = children[next++];
            if (!childrenFirst) m_rowOrder.push_back(idOf(child));
            stack.push_back({child, 0});
            continue;
        }
        if (childrenFirst) m_rowOrder.push_back(idOf(node));
        stack.pop_back();
    }
    for (size_t i = m_rowOrder.size(); i-- > 0;) m_placeInOrder.insert(m_rowOrder[i], i);
}

bool CFolderWalker::readShared(long folderId) {
    if (m_sharedRows.contains(folderId)) return true;
    auto place = m_placeInOrder.constFind(folderId);
    // A folder the count left out may hold any number of rows: it is read on its own.
    if (place == m_placeInOrder.constEnd() || m_rowCounts.value(folderId, 0) > m_sharedRowLimit ||
        (!m_bCountsWhole && !m_rowCounts.contains(folderId)))
        return false;
    // This folder and the next ones the walk reads, as many as a piece of
    // rows holds; as with a folder's own pieces, the first is small, so the
    // first rows come at once, and each later one is twice as large.
    const long limit = m_sharedRowLimit;
    m_sharedRowLimit = std::min<long>(2 * m_sharedRowLimit, kMostPieceRows);
    std::vector<long> picked;
    long rows = 0;
    for (size_t i = *place; i < m_rowOrder.size() && picked.size() < size_t(kSharedFolders); ++i) {
        const long id = m_rowOrder[i];
        const auto counted = m_rowCounts.constFind(id);
        if (!m_bCountsWhole && counted == m_rowCounts.constEnd()) continue;   // read on its own
        const long count = counted == m_rowCounts.constEnd() ? 0 : *counted;
        if (count > limit) continue;   // read in pieces of its own
        if (!picked.empty() && rows + count > limit) break;
        if (std::find(picked.begin(), picked.end(), id) != picked.end()) continue;
        picked.push_back(id);
        rows += count;
    }
    m_sharedRows.clear();
    QVariantList ids;
    ids.reserve(kSharedFolders);
    for (long id : picked) ids << QVariant(qint64(id));
    while (ids.size() < kSharedFolders) ids << QVariant();
    if (!m_shared) m_shared = std::make_unique<CQDDBRecordset>(m_pConn);
    if (m_bUtf8 ? !m_shared->ReadUtf8Texts(m_strSharedSelect, ids, m_sharedCells)
                : !m_shared->Open(m_strSharedSelect, ids))
        return false;
    for (long id : picked) m_sharedRows.insert(id, {0, 0});
    // The rows come by folder: each folder's run of them.
    const int columns = m_shared->GetFieldCount();
    const int idColumn = columns - 1;
    const long total = m_bUtf8 ? (columns > 0 ? long(m_sharedCells.size() / size_t(columns)) : 0)
                               : long(m_shared->GetRecordCount());
    long runStart = 0, runFolder = 0;
    bool inRun = false;
    if (!m_bUtf8) m_shared->MoveFirst();
    for (long at = 0; at < total; ++at) {
        long id = 0;
        if (m_bUtf8) {
            id = long(m_sharedCells.cell(size_t(at) * size_t(columns) + size_t(idColumn)).toLongLong());
        } else {
            m_shared->GetFieldLongAt(idColumn, id);
            m_shared->MoveNext();
        }
        if (inRun && id == runFolder) continue;
        if (inRun) m_sharedRows[runFolder] = {runStart, at - runStart};
        inRun = true;
        runFolder = id;
        runStart = at;
    }
    if (inRun) m_sharedRows[runFolder] = {runStart, total - runStart};
    return m_sharedRows.contains(folderId);
}

bool CFolderWalker::enterFolder(Node node, const QString& parentPath, int depth, int childIndex,
                                std::vector<FolderVisit>& open, std::vector<QString>& paths) {
    m_task.Step();
    FolderVisit visit;
    QString path;
    if (node < 0) {
        const StartNode& start = m_nodes[size_t(-1 - node)];
        visit.item = start.item;
        visit.label = start.label;
        path = start.path;
    } else {
        visit.label = m_table.Folders()[size_t(node)].name;
        path = parentPath + visit.label + QLatin1Char('\\');
    }
    visit.folderId = idOf(node);
    visit.depth = depth;
    visit.childIndex = childIndex;
    if (!m_visitor.EnterFolder(visit)) return false;
    open.push_back(visit);
    paths.push_back(path);
    if (m_visitor.WalkOrder() == IFolderVisitor::BookmarksFirst) walkRows(visit, path);
    return true;
}

void CFolderWalker::walkRows(const FolderVisit& visit, const QString& path) {
    if (m_task.IsAborted() || m_bFailed) return;
    bool ran = false;
    if (m_pConn && readShared(visit.folderId)) {
        const auto [first, count] = m_sharedRows.value(visit.folderId);
        m_visitor.BeginBookmarks(visit);
        ran = true;
        if (m_bUtf8) {
            visitUtf8Rows(visit, path, m_sharedCells, m_shared->GetFieldCount(), first, count);
            m_visitor.EndBookmarks(visit, ran);
            return;
        }
        CQDDBRecordset& rs = *m_shared;
        rs.MoveFirst();
        rs.Move(first);
        for (long i = 0; i < count; ++i, rs.MoveNext()) {
            if (!m_task.Step()) break;
            const QString text = m_visitor.Bookmark(visit, rs);
            m_task.ItemDone(QString(), path, text);
        }
    } else if (m_pConn) {
        // A folder of any size is read in pieces, each one statement run to
        // its end: between rows the task lets events in with no read open.
        CQDDBPieceReader reader(m_pConn, m_strRowSelect, QStringLiteral("url_id"), {qint64(visit.folderId)});
        reader.SetPieceRows(kFirstPieceRows, kMostPieceRows);
        CQDDBRecordset rs(m_pConn);
        bool stopped = false;
        if (m_bUtf8) {
            CQDDBRecordset::Utf8Cells cells;
            while (!stopped && reader.ReadPieceUtf8(rs, cells)) {
                if (!ran) m_visitor.BeginBookmarks(visit);
                ran = true;
                const int columns = rs.GetFieldCount();
                stopped = !visitUtf8Rows(visit, path, cells, columns, 0, long(cells.size() / size_t(columns)));
            }
        }
        while (!m_bUtf8 && !stopped && reader.ReadPiece(rs)) {
            if (!ran) m_visitor.BeginBookmarks(visit);
            ran = true;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                if (!m_task.Step()) {
                    stopped = true;
                    break;
                }
                const QString text = m_visitor.Bookmark(visit, rs);
                m_task.ItemDone(QString(), path, text);
            }
        }
        if (reader.Failed()) {
            // What was written so far stays, and the walk ends here: one
            // message, not one per folder, and no export reported whole.
            m_bFailed = true;
            if (m_task.GetError().isEmpty())
                m_task.SetError(QStringLiteral("Unable to read the bookmarks of the folder %1.").arg(visit.label));
        } else if (!ran && !stopped) {
            m_visitor.BeginBookmarks(visit);   // an empty folder: its query ran
            ran = true;
        }
    }
    m_visitor.EndBookmarks(visit, ran);
}

bool CFolderWalker::visitUtf8Rows(const FolderVisit& visit, const QString& path,
                                  const CQDDBRecordset::Utf8Cells& cells, int columns, long first, long count) {
    Utf8Row row;
    row.cells = &cells;
    for (long i = first; i < first + count; ++i) {
        if (!m_task.Step()) return false;
        row.first = size_t(i) * size_t(columns);
        const QString text = m_visitor.BookmarkUtf8(visit, row);
        m_task.ItemDone(QString(), path, text);
    }
    return true;
}

bool CFolderWalker::walkFolders(Node top, int depth, int childIndex) {
    // Depth first with a stack of the open folders and, beside each, the
    // next of its sub-folders: any depth of nesting is walked without
    // running out of stack.
    std::vector<FolderVisit> open;
    std::vector<QString> paths;
    std::vector<Node> nodes;
    std::vector<size_t> nextChild;
    if (enterFolder(top, QString(), depth, childIndex, open, paths)) {
        nodes.push_back(top);
        nextChild.push_back(0);
    }
    while (!open.empty()) {
        const std::vector<Node>& children = childrenOf(nodes.back());
        size_t& next = nextChild.back();
        if (next < children.size() && !m_task.IsAborted() && !m_bFailed) {
            const size_t i = next++;
            const Node child = children[i];
            const int depth = open.back().depth + 1;
            const QString parentPath = paths.back();
            if (enterFolder(child, parentPath, depth, int(i), open, paths)) {
                nodes.push_back(child);
                nextChild.push_back(0);
            } else {
                m_task.Step();
            }
            continue;
        }
        const FolderVisit visit = open.back();
        if (m_visitor.WalkOrder() == IFolderVisitor::ChildrenFirst) walkRows(visit, paths.back());
        m_visitor.LeaveFolder(visit);
        open.pop_back();
        paths.pop_back();
        nodes.pop_back();
        nextChild.pop_back();
        if (!open.empty()) m_task.Step();
    }
    return !m_task.IsAborted() && !m_bFailed;
}
