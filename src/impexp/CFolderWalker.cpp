#include "impexp/CFolderWalker.h"

#include "db/CQDDBPieceReader.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"

#include <QHash>
#include <QTreeWidgetItem>

#include <vector>

CFolderWalker::CFolderWalker(CImpExpTask& task, IFolderVisitor& visitor) : m_task(task), m_visitor(visitor) {}

QString CFolderWalker::BookmarkQuery(const QString& columns, long folderId) {
    return QStringLiteral("select %1 from tx_url \t\twhere url_type_id = %2").arg(columns).arg(folderId);
}

namespace {
// Rows of a folder's first piece and the most of any later one.
constexpr int kFirstPieceRows = 500;
constexpr int kMostPieceRows = 5000;
} // namespace

long CFolderWalker::CountBookmarks(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item) {
    if (!item || !connection) return 0;
    QHash<long, long> perFolder;
    CQDDBRecordset rs(connection);
    if (rs.Open(QStringLiteral("select url_type_id, count(*) from tx_url where url_type_id is not null group by url_type_id"))) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long folder = 0, count = 0;
            if (rs.GetFieldLongAt(0, folder) && rs.GetFieldLongAt(1, count)) perFolder.insert(folder, count);
        }
    }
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

long CFolderWalker::CountBookmarks(CImpExpTask& task, QTreeWidgetItem* item) {
    CTabClassView* tree = task.GetTree();
    return tree ? CountBookmarks(*tree, tree->GetConnection(), item) : 0;
}

bool CFolderWalker::Walk(QTreeWidgetItem* item) {
    CTabClassView* tree = m_task.GetTree();
    if (!tree) return false;
    return Walk(*tree, tree->GetConnection(), item);
}

bool CFolderWalker::Walk(CKVDBTreeView& tree, CQDDBConnect* connection, QTreeWidgetItem* item) {
    if (!item) return false;
    m_pTree = &tree;
    m_pConn = connection;
    const QStringList columns = m_visitor.BookmarkColumns();
    m_strColumns = columns.join(QStringLiteral(", "));
    // The pieces of a folder follow its keys: the key goes after the
    // visitor's columns, so their places stay as it asked.
    QString select = m_strColumns;
    if (!columns.contains(QStringLiteral("url_id"), Qt::CaseInsensitive)) select += QStringLiteral(", url_id");
    m_strRowSelect = QStringLiteral("select %1 from tx_url \t\twhere url_type_id = ?").arg(select);
    m_bFailed = false;
    return walkFolders(item);
}

bool CFolderWalker::enterFolder(QTreeWidgetItem* item, int depth, int childIndex, std::vector<FolderVisit>& open) {
    m_task.Step();
    FolderVisit visit;
    visit.item = item;
    visit.label = item->text(0);
    visit.folderId = m_pTree->GetItemFolderId(item);
    visit.depth = depth;
    visit.childIndex = childIndex;
    if (!m_visitor.EnterFolder(visit)) return false;
    open.push_back(visit);
    if (m_visitor.WalkOrder() == IFolderVisitor::BookmarksFirst) walkRows(visit);
    return true;
}

void CFolderWalker::walkRows(const FolderVisit& visit) {
    if (m_task.IsAborted() || m_bFailed) return;
    bool ran = false;
    if (m_pConn) {
        // A folder of any size is read in pieces, each one statement run to
        // its end: between rows the task lets events in with no read open.
        CQDDBPieceReader reader(m_pConn, m_strRowSelect, QStringLiteral("url_id"), {qint64(visit.folderId)});
        reader.SetPieceRows(kFirstPieceRows, kMostPieceRows);
        CQDDBRecordset rs(m_pConn);
        bool stopped = false;
        while (!stopped && reader.ReadPiece(rs)) {
            if (!ran) m_visitor.BeginBookmarks(visit);
            ran = true;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                if (!m_task.Step()) {
                    stopped = true;
                    break;
                }
                const QString text = m_visitor.Bookmark(visit, rs);
                m_task.ItemDone(visit.item, text);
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

bool CFolderWalker::walkFolders(QTreeWidgetItem* top) {
    // Depth first with a stack of the open folders and, beside each, the
    // next of its sub-folders: any depth of nesting is walked without
    // running out of stack.
    std::vector<FolderVisit> open;
    std::vector<int> nextChild;
    if (enterFolder(top, 0, 0, open)) nextChild.push_back(0);
    while (!open.empty()) {
        QTreeWidgetItem* item = open.back().item;
        int& next = nextChild.back();
        if (next < item->childCount() && !m_task.IsAborted() && !m_bFailed) {
            const int i = next++;
            const int depth = open.back().depth + 1;
            if (enterFolder(item->child(i), depth, i, open)) nextChild.push_back(0);
            else m_task.Step();
            continue;
        }
        const FolderVisit visit = open.back();
        if (m_visitor.WalkOrder() == IFolderVisitor::ChildrenFirst) walkRows(visit);
        m_visitor.LeaveFolder(visit);
        open.pop_back();
        nextChild.pop_back();
        if (!open.empty()) m_task.Step();
    }
    return !m_task.IsAborted() && !m_bFailed;
}
