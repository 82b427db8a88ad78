/*
 * Forwards each bookmark-file operation of IBookmarkFileHost to the folder tree view it wraps.
 * Every call first tests the guarded pointer, which becomes null when the view is destroyed. From
 * then on the operations answer false, 0 or an empty string instead of reaching the view.
 */
#include "shell/CTreeFileHost.h"

#include "views/CTabClassView.h"

bool CTreeFileHost::AddDBFile(const QString& path, const QString& table, const QString& idColumn,
                              const QString& parentColumn, const QString& nameColumn, const QString& flagColumn,
                              long rootParentId) {
    // The arguments pass through unchanged and the tree's own result is returned.
    return m_tree && m_tree->AddDBFile(path, table, idColumn, parentColumn, nameColumn, flagColumn, rootParentId);
}

bool CTreeFileHost::SaveFileAs(const QString& newPath) { return m_tree && m_tree->SaveFileAs(newPath); }

bool CTreeFileHost::CloseCurFile() { return m_tree && m_tree->CloseCurFile(); }

bool CTreeFileHost::HasSelectedItem() const { return m_tree && m_tree->HasSelectedItem(); }

// Whatever GetConnection returns is tested for truth; without a view the answer is false.
bool CTreeFileHost::IsConnectionOpen() const { return m_tree && m_tree->GetConnection(); }

// FindOpenFile gives an index, negative when the path is not open, so index 0 still counts as
// open.
bool CTreeFileHost::IsFileOpen(const QString& path) const { return m_tree && m_tree->FindOpenFile(path) >= 0; }

QString CTreeFileHost::LastError() const { return m_tree ? m_tree->GetLastFileError() : QString(); }

// 0 when the view is gone, the same as when no file is open.
int CTreeFileHost::OpenFileCount() const { return m_tree ? m_tree->GetFileCount() : 0; }

QString CTreeFileHost::CurFilePath() const { return m_tree ? m_tree->GetCurFilePath() : QString(); }
