#pragma once
// The database-bound folder tree: one root item, one file node per open
// bookmark file below it, and each file's folders below its node. Owns the
// open-file array, the index of the current file and the one connection,
// which always points at the current file.

#include "platform/TimeBudgets.h"
#include "uikit/CFlatScrollHelper.h"
#include "views/DBFileDesc.h"
#include "views/FolderNodeInfo.h"
#include "views/TreeNodeData.h"

#include <QPointer>
#include <QTreeWidget>

class QFileSystemWatcher;

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CQDDBConnect;
class CQDDBRecordset;
class QMenu;

using HTREEITEM = QTreeWidgetItem*;

class CKVDBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Tree style bits the selection switches.
    enum : unsigned { TVS_EDITLABELS = 0x0008, TVS_DISABLEDRAGDROP = 0x0010, TVS_TRACKSELECT = 0x0200 };
    // Item images.
    enum : int { IMG_ROOT = 0, IMG_FILE = 1, IMG_FILE_SEL = 2, IMG_FOLDER = 3, IMG_FOLDER_SEL = 4 };

    explicit CKVDBTreeView(const QString& rootText = QString(), QWidget* parent = nullptr);
    ~CKVDBTreeView() override;

    // Opening files and loading folders.
    bool AddDBFile(const QString& path, const QString& table, const QString& idColumn, const QString& parentColumn,
                   const QString& nameColumn, const QString& flagColumn, long rootParentId);
    HTREEITEM LoadDBFile(int fileIndex);
    bool ConnectDBFile(int fileIndex);
    // Points the connection at the file again after it moved or was closed.
    // A failure is told to the user and tried again on the next use of the
    // connection while that file stays current.
    bool RepointConnection(int fileIndex);
    bool IsReconnectPending() const { return m_nReconnectFile >= 0; }
    // The connection waits for another program's hold of the file it opens.
    bool IsConnectWaiting() const { return m_bConnectWaiting; }
    // How long a statement waits for another connection's lock.
    void SetBusyTimeout(long seconds);
    void GetSubItem(const std::vector<std::pair<long, HTREEITEM>>& pairs);
    HTREEITEM InsertFolderItem(const QString& name, long folderId, HTREEITEM parent);
    // A folder's item for below parent, not yet in the tree.
    HTREEITEM MakeFolderItem(const QString& name, long folderId, HTREEITEM parent);
    bool SaveFileAs(const QString& newPath);
    // Why the last AddDBFile or SaveFileAs failed, in words for a message;
    // empty when the user called it off or was told already.
    QString GetLastFileError() const { return m_strLastFileError; }
    bool UpdateFileProperty(const QString& column, const QString& value, bool quoted);

    // ---- the rules of writing a file live in its file object; these ask it.
    // No such file, a file that is gone, or one without the owner-write bit.
    bool IsFileReadOnly(int fileIndex) const;
    // A task (Save As, Send, Compress) has the file to itself meanwhile:
    // other writes wait or are refused.
    bool IsFileHeld(int fileIndex) const;
    bool IsAnyFileHeld() const;
    // A write of an open file waits for another program's lock or commits.
    bool IsAnyFileWriteUnderWay() const;
    // For a write the user starts now: true when the current file takes it.
    // A read-only file says nothing (its commands are off); a held one says why.
    bool CanWriteCurFile();
    // True, after telling the user, when a task holds the current file.
    bool TellIfCurFileHeld();
    // Keeps every other writer of the file away while a task copies or
    // replaces it (the checks pause); counted, each hold that succeeded takes
    // one release. False, with the reason, when it cannot.
    bool HoldFile(const QString& path, QString* why);
    void ReleaseFile(const QString& path);
    // The object of the open file at index, or of the file at path; null when none.
    CBookmarkFile* GetBookmarkFile(int fileIndex) const;
    CBookmarkFile* FindBookmarkFile(const QString& path) const;
    CBookmarkFile* GetCurBookmarkFile() const { return GetBookmarkFile(m_nCurFile); }
    // The one way a write of the current file begins: the file object's call
    // (read-only, held, the password when asked, then the wait for another
    // program's lock with events let in). False after saying once why
    // notWritten was not written (nothing when the user declined the
    // password). Inside a write already begun the write joins it.
    // A message goes over owner (the tree without one).
    bool BeginCurFileWrite(const QString& notWritten, bool askPassword = true, QWidget* owner = nullptr);
    // The same rules without the lock, for work that takes the lock in
    // batches of its own (bulk edits, imports, Compress): false after saying
    // once why notWritten was not written (nothing when the user declined).
    bool CheckCurFileWriteRules(const QString& notWritten, bool askPassword = true, QWidget* owner = nullptr);
    // Ends it: commits when ok; otherwise, or when the commit fails, rolls
    // back and says failText with the reason, once. True when it landed.
    bool EndCurFileWrite(bool ok, const QString& failText, QWidget* owner = nullptr);
    // Copies the current file to target through the engine, the file held
    // meanwhile, in steps under the window's progress; the copy's rows are
    // not marked as being checked. False with the reason (empty when the
    // user cancelled); target is then as it was. whileHeld runs after a
    // sound copy, before the file is let go.
    bool CopyCurFileTo(const QString& target, QString* error, const std::function<void()>& whileHeld = {});

    // Items and selection.
    TreeNodeData* GetNodeData(HTREEITEM item) const;
    bool IsFileItem(HTREEITEM item) const;
    bool IsFolderItem(HTREEITEM item) const;
    bool IsRootItem(HTREEITEM item) const { return item && item == m_hRootItem; }
    HTREEITEM GetFileItem(HTREEITEM item) const;
    int GetFileIndex(HTREEITEM item) const;
    FolderNodeInfo* GetFolderInfo(HTREEITEM item) const;
    long GetItemFolderId(HTREEITEM item) const;
    bool IsSameFile(HTREEITEM a, HTREEITEM b) const;
    QString GetFolderPath(HTREEITEM item = nullptr) const;
    HTREEITEM FindFolderItem(long folderId, bool forward, HTREEITEM start = nullptr) const;
    HTREEITEM GetNextTreeItem(HTREEITEM item) const;
    HTREEITEM GetPrevTreeItem(HTREEITEM item) const;
    HTREEITEM GetLastTreeItem(HTREEITEM item) const;

    bool HasSelectedItem() const;
    bool IsFolderSelected() const { return IsFolderItem(m_hSelItem); }
    bool IsFileSelected() const { return IsFileItem(m_hSelItem); }
    bool IsRootSelected() const { return IsRootItem(m_hSelItem); }
    HTREEITEM GetSelectedItem() const { return m_hSelItem; }
    long GetSelectedFolderId() const { return m_lSelFolderId; }
    QString GetCurFilePath() const;
    QString GetCurrentFileTitle() const;
    // The connection when it is open, else null. A re-point that failed is
    // tried again here first.
    CQDDBConnect* GetConnection() const;
    CQDDBRecordset* GetRecordset() const { return m_pRecordset.get(); }
    HTREEITEM GetRootItem() const { return m_hRootItem; }

    // Counts on the current file; 0 when the query fails.
    long GetFolderCount();
    long GetUrlCount();
    long GetUpdatedUrlCount();
    long GetValidUrlCount();
    long GetDuplicatedUrlCount();

    void SetContextMenuId(unsigned menuId) { m_nContextMenuId = menuId; }
    unsigned GetContextMenuId() const { return m_nContextMenuId; }
    void ShowContextMenu(const QPoint& screenPos, HTREEITEM item);
    // The item whose icon or label lies under a viewport point; null on the
    // rest of a row (the indent, the space right of the label).
    HTREEITEM HitTestIconOrLabel(const QPoint& pos) const;

    // The open files, for the current-file operations.
    int GetCurFileIndex() const { return m_nCurFile; }
    void SetCurFileIndex(int index) { m_nCurFile = index; }
    int GetFileCount() const { return int(m_arrFiles.size()); }
    DBFileDesc* GetFileDesc(int index);
    const DBFileDesc* GetFileDesc(int index) const;
    // Index of the open file at path (the same file by any name), or -1.
    int FindOpenFile(const QString& path) const;
    DBFileDesc* GetCurFileDesc() { return GetFileDesc(m_nCurFile); }
    // The file node of the file at index, or null.
    HTREEITEM GetFileNode(int index) const;
    // The label of a file's node: its title, or for a file without one
    // "Untitled file" with the file's name, so that two such files differ.
    static QString FileNodeLabel(const QString& title, const QString& path);
    // Shows a new title of the file at index on its node.
    void SetFileNodeTitle(int index, const QString& title);
    // Removes the file's record and lowers the index of every later file node.
    void RemoveFileDesc(int index);
    // Frees the node data of the item and everything below it, then takes it
    // out; its items are deleted a piece per turn of events after it.
    bool DeleteItemAndData(HTREEITEM item);
    // Deletes an item (taken out of its tree first) and everything below it.
    static void DeleteItemTree(QTreeWidgetItem* item);
    // Deletes items no tree shows any more, and everything below them, a
    // piece of at most stepMs per turn of events: tens of thousands of
    // folders are freed without the window waiting for it.
    static void FreeItemTreesInSteps(std::vector<QTreeWidgetItem*> items, int stepMs = TimeBudget::kStepMs);
    // Makes item the tree's current item.
    void SelectItem(HTREEITEM item);

    unsigned GetTreeStyle() const { return m_nTreeStyle; }
    void ModifyTreeStyle(unsigned remove, unsigned add);
    // The view style: colours and hot tracking of the items under the mouse.
    void SetTreeColors(const QColor& text, const QColor& back);
    void SetMouseTrack(bool track);

    int GetLoadedFolderCount() const { return m_nLoadedFolders; }
    // True while a file's folders load. The progress report lets events in;
    // nothing may re-point or close the connection meanwhile.
    bool IsLoading() const { return m_nLoading > 0; }

signals:
    // An open file moved, its rules (read-only, held) changed or a write of it committed.
    void fileStateChanged();
    // The selected item changed (a file opened, closed or selected, a folder selected).
    void selectedItemChanged();

public:
    int GetTotalFolderCount() const { return m_nTotalFolders; }

    // Work that keeps statements or a transaction open on the connection
    // while it lets events in (an import, a bulk edit, a task's walk):
    // nothing may re-point or close the connection until the last one ends,
    // which ConnectionTasksEnded tells.
    void BeginConnectionTask() { ++m_nConnectionTasks; }
    void EndConnectionTask();
    bool IsConnectionTaskRunning() const { return m_nConnectionTasks > 0; }

    // Asks for a password whose digest must match; true when it was given.
    virtual bool AskPassword(const QString& storedDigest);

    // ---- folder editing (statements on the current file)
    // A new folder row; its type_id, or -1 after "Failed to Add new item!".
    long AddFolderRecord(const QString& name, long parentId);
    HTREEITEM AddFolder(const QString& name, HTREEITEM parent);
    // Renames the row in place.
    bool UpdateFolderRecord(long folderId, const QString& name);
    bool DeleteFolderRecord(long folderId);
    // Deletes a folder with everything below it, deepest folders first, a
    // short transaction at a time under the frame's progress. A folder's row
    // goes only after its bookmarks and the folders below it; when the user
    // stops or a write fails (told), what was deleted stays deleted and the
    // tree shows what is left. True when the whole subtree went; changed
    // tells whether anything went.
    bool DelDBAllChildItem(HTREEITEM item, bool* changed = nullptr);
    // At most this many statements a batch of that deletion (0: as many as its time allows); for tests.
    static void SetFolderDeleteBatchStatements(int statements);
    // Moves a folder item with its subtree under the new parent (a folder or
    // its file node), in sorted place, after writing the moved folder's
    // parent (its other columns stay as the file holds them). Nothing moves
    // when the row cannot be written, or when the new parent lies inside the
    // source's subtree or in another file.
    bool MoveFolderTree(HTREEITEM source, HTREEITEM newParent);
    // Whether ancestor is the item itself or one of its parents.
    bool IsItemUnder(HTREEITEM item, HTREEITEM ancestor) const;
    // Whether folder id lies at or below ancestorId in the current file's rows.
    bool IsFolderUnder(long folderId, long ancestorId);
    // Inside a write of the current file begun: whether the folder rows it
    // changes stand in the file as the write needs them, another program
    // having perhaps moved or deleted them. folderId -1: a new folder goes
    // into newParentId; newParentId -1: the folder itself is changed; both:
    // the folder moves into newParentId (0: the file's top). When not, the
    // write is rolled back, the user told once why notWritten was not
    // written, and the file's folders shown again as the file holds them
    // (from the event loop: the items the caller holds stay until then).
    bool FolderWriteFits(long folderId, long newParentId, const QString& notWritten);
    // Says once why notWritten was not written (a CFolderPlace verdict on
    // folderId moving into targetId, -1 for none of either) and shows the
    // current file's folders again as the file holds them.
    void TellFolderPlaceRefused(int verdict, long folderId, long targetId, const QString& notWritten,
                                QWidget* owner = nullptr, const QString& error = QString());
    // Shows the folders of the open file at index as the file holds them,
    // keeping what was expanded and the selection where they still are.
    bool ReloadFileFolders(int fileIndex);
    // The in-place edit of a file or folder label ended with this text;
    // false keeps the old label.
    virtual bool OnEndLabelEdit(HTREEITEM item, const QString& text);
    void EditSelectedLabel();

signals:
    void ConnectionTasksEnded();

protected:
    // The folder row and item; the pane deletes the folder's bookmarks first.
    virtual bool DeleteFolderItem(HTREEITEM item);
    // Deletes the rows of one folder (no message); the pane adds its bookmarks.
    virtual bool DeleteFolderRows(long folderId);
    // The bookmark table whose rows are filed in the folders, and its folder
    // column; empty when the folders hold no rows of another table.
    virtual QString FolderUrlTable() const { return QString(); }
    virtual QString FolderUrlColumn() const { return QString(); }
    // Moves the item with its subtree under the new parent, in sorted place; no statement.
    void MoveFolderItem(HTREEITEM source, HTREEITEM newParent);
    // A file object was made for a file opened now: the pane gives it what
    // it needs of the window (the hold's sink, the password question).
    virtual void SetUpBookmarkFile(CBookmarkFile& file);
    virtual void OnFolderSelected(long folderId) {}
    // The current file was saved as newPath and is worked on there; called
    // while the file is still held, before the connection follows it.
    virtual void OnFileSavedAs(const QString& oldPath, const QString& newPath) {}
    virtual void EnableClipboardMonitor(bool enable) {}
    virtual void OnLoadProgress(int loaded, int total) {}
    // A file's folders are about to be read (the window may draw meanwhile).
    virtual void OnLoadStart(int total) {}
    virtual void OnFileLoaded(HTREEITEM fileItem) {}
    // The file now lives at another path (Save As); its node's label is set.
    virtual void OnFilePathChanged(int fileIndex) {}
    // The connection could not be pointed at the file; retried: a later try failed too.
    virtual void OnConnectFailed(const QString& path, const QString& reason, bool retried);
    // The folder items of the file at index were read again: items held elsewhere are gone.
    virtual void OnFolderItemsReloaded(int fileIndex) {}
    // A folder was selected: its place in the folder history.
    virtual void AddFolderHistory(HTREEITEM item, const QString& label) {}
    // Fills the pop-up of the context menu with this id.
    virtual void BuildContextMenu(QMenu& menu, unsigned menuId) {}

    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    using QTreeWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // True when the current file cannot be written (or no file is open).
    bool isCurFileReadOnly() const;

private:
    void OnSelChanged(HTREEITEM newItem, HTREEITEM oldItem);
    long countQuery(const QString& sql, const QString& column);
    bool queryText(const QString& sql, const QString& column, QString& value);
    bool queryLong(const QString& sql, const QString& column, long& value);
    void freeData(HTREEITEM item);
    void forgetExpandedBelow(HTREEITEM item);
    void applyTreeStyle();
    bool execFolderStatement(const QString& sql);
    void InstallLabelEditor();

    QString m_strRootText;
    std::unique_ptr<CQDDBConnect> m_pConn;
    std::unique_ptr<CQDDBRecordset> m_pRecordset;
    int m_nCurFile = -1;
    std::vector<DBFileDesc> m_arrFiles;
    HTREEITEM m_hRootItem = nullptr;
    HTREEITEM m_hSelItem = nullptr;
    long m_lSelFolderId = -1;
    int m_nLoadedFolders = 0;
    int m_nTotalFolders = 0;
    unsigned m_nContextMenuId = 0;
    CFlatScrollHelper m_flatScroll;
    unsigned m_nTreeStyle = TVS_DISABLEDRAGDROP;
    int m_nDeleting = 0;   // > 0 while items are removed: the selection does not re-point
    int m_nLoading = 0;    // > 0 while a file's folders load
    int m_nConnectionTasks = 0;
    bool m_bSelChangedWhileLoading = false;
    QString m_strLastFileError;
    int m_nReconnectFile = -1;          // a re-point that failed and waits for a retry
    qint64 m_nReconnectTriedAt = 0;     // ms since the epoch of the last try
    bool m_bReconnecting = false;
    bool m_bConnectWaiting = false;   // an open waits for another program's hold
    void retryConnection();
    // Why a folder write was refused (a CFolderPlace verdict), in the user's words.
    QString folderPlaceText(int verdict, const QString& folder, const QString& target, const QString& error) const;
    // The folders of file shown again from the event loop, once however often asked.
    void scheduleFolderReload(CBookmarkFile* file);
    std::vector<QPointer<CBookmarkFile>> m_reloadFiles;
    // Another program replaced, removed or moved an open file: said once;
    // a replaced file is read again from the new file.
    void OnFileFateChanged(CBookmarkFile* file);
    void ReloadReplacedFile(CBookmarkFile* file);
    // The open files' modes, watched: another program may make one read-only.
    void syncModeWatch();
    QFileSystemWatcher* m_pModeWatch = nullptr;
};

// Marks the tree's connection as owned by a task for the scope's life.
class CConnectionTaskScope {
public:
    explicit CConnectionTaskScope(CKVDBTreeView* tree) : m_tree(tree) {
        if (m_tree) m_tree->BeginConnectionTask();
    }
    ~CConnectionTaskScope() {
        if (m_tree) m_tree->EndConnectionTask();
    }
    CConnectionTaskScope(const CConnectionTaskScope&) = delete;
    CConnectionTaskScope& operator=(const CConnectionTaskScope&) = delete;

private:
    QPointer<CKVDBTreeView> m_tree;
};
