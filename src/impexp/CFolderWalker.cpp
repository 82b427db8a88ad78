#include "impexp/CFolderWalker.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"

#include <QTreeWidgetItem>

CFolderWalker::CFolderWalker(CImpExpTask& task, IFolderVisitor& visitor) : m_task(task), m_visitor(visitor) {}

QString CFolderWalker::BookmarkQuery(const QString& columns, long folderId) {
    return QStringLiteral("select %1 from tx_url \t\twhere url_type_id = %2").arg(columns).arg(folderId);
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
    return walkFolder(item, 0, 0);
}

bool CFolderWalker::walkFolder(QTreeWidgetItem* item, int depth, int childIndex) {
    m_task.Step();
    FolderVisit visit;
    visit.item = item;
    visit.label = item->text(0);
    visit.folderId = m_pTree->GetItemFolderId(item);
    visit.depth = depth;
    visit.childIndex = childIndex;
    if (!m_visitor.EnterFolder(visit)) return !m_task.IsAborted();

    auto children = [&] {
        for (int i = 0; i < item->childCount() && !m_task.IsAborted(); ++i) {
            walkFolder(item->child(i), depth + 1, i);
            m_task.Step();
        }
    };
    auto rows = [&] {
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
                    m_task.ItemDone(item, text);
                }
            }
        }
        m_visitor.EndBookmarks(visit, ran);
    };
    if (m_visitor.WalkOrder() == IFolderVisitor::ChildrenFirst) {
        children();
        rows();
    } else {
        rows();
        children();
    }
    m_visitor.LeaveFolder(visit);
    return !m_task.IsAborted();
}
