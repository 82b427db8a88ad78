#include "impexp/CFolderWalker.h"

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
    m_strColumns = m_visitor.BookmarkColumns().join(QStringLiteral(", "));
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
    if (m_task.IsAborted()) return;
    bool ran = false;
    if (m_pConn) {
        CQDDBRecordset rs(m_pConn);
        ran = rs.Open(BookmarkQuery(m_strColumns, visit.folderId));
        if (ran) {
            m_visitor.BeginBookmarks(visit);
            for (; !rs.IsEOF(); rs.MoveNext()) {
                if (!m_task.Step()) break;
                const QString text = m_visitor.Bookmark(visit, rs);
                m_task.ItemDone(visit.item, text);
            }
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
        if (next < item->childCount() && !m_task.IsAborted()) {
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
    return !m_task.IsAborted();
}
