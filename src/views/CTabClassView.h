#pragma once
// The folder tree pane: the folder tree with the operations on the current
// file, which it hands to CCurrentFileOps. Selecting a folder lists its
// bookmarks; the pane reports loading in the status bar, expands a loaded
// file, cascades expand and collapse as configured and keeps the folder
// history behind the "Go to" menu.

#include "uikit/CommandIds.h"
#include "views/CCurrentFileOps.h"
#include "views/CFolderHistory.h"
#include "views/CKVDBTreeView.h"

#include <functional>
#include <memory>

class CScheduleThread;
class CClipboardMonitor;

class CTabClassView : public CKVDBTreeView {
    Q_OBJECT
public:
    explicit CTabClassView(QWidget* parent = nullptr);
    ~CTabClassView() override;

    bool CloseCurFile();
    // Raises the change counter by count; the status bar's counts follow the change.
    void IncModifyTimes(long count = 1);
    // Takes the change counter as the file holds it (after work that counted there).
    void ReadModifyTimes();
    bool CheckModifyPassword() { return m_fileOps.CheckModifyPassword(); }
    bool IsCurFileReadOnly() { return m_fileOps.IsCurFileReadOnly(); }
    void SetFileReadOnly(bool readOnly) { m_fileOps.SetFileReadOnly(readOnly); }
    bool SendFile() { return m_fileOps.SendFile(); }
    // The current file's properties (command ID_FILE_PROPERTY).
    bool ShowFileProperties();

    CCurrentFileOps& FileOps() { return m_fileOps; }
    // True from a selection until the list shows what is selected.
    bool IsListLoadPending() const { return m_bListLoadQueued || m_bListLoading; }

    // The bookmark rows of the item's folder and of every folder below it
    // (whatever their edit flag); the exports' progress total.
    long CountUrls(HTREEITEM item);
    // ---- folder editing
    // The importers' folder insert: a new folder row under the parent item
    // (a folder, or a file node for the top level) and its item; null when
    // the row could not be written (after a message) or no item was made.
    HTREEITEM AddChildFolder(const QString& name, HTREEITEM parent);
    bool NewFolder();
    bool EditFolderProperties();
    bool DeleteFolder();
    bool MoveFolder();
    // A folder dragged onto target: moved there when allowed, else a beep.
    bool EndFolderDrag(HTREEITEM dragged, HTREEITEM target);
    bool CanDropFolder(HTREEITEM dragged, HTREEITEM target);
    // Bookmarks dropped from the list onto a folder: the drag payload's ids move there.
    bool DropUrls(const QByteArray& payload, HTREEITEM target);
    // Whether a bookmark drop may land on the item.
    bool CanDropUrls(HTREEITEM target) const;
    bool OnEndLabelEdit(HTREEITEM item, const QString& text) override;

    enum : int { IDR_FOLDER_MENU = 195 };

    void OnFolderSelected(long folderId) override;
    void OnLoadStart(int total) override;
    void OnLoadProgress(int loaded, int total) override;
    void OnFileLoaded(HTREEITEM fileItem) override;
    void OnFilePathChanged(int fileIndex) override;

    // Expansion: the item and everything below it.
    void ExpandAll(HTREEITEM item);
    void CollapseAll(HTREEITEM item);
    // As the view's, but for the pending layout an expansion ends unused.
    void doItemsLayout() override;
    void ExpandCurrent() { ExpandAll(GetSelectedItem()); }
    void CollapseCurrent() { CollapseAll(GetSelectedItem()); }

    // Navigation.
    void SelectHistoryFolder(int n);
    void StepHistory(bool forward);
    void SelectParentFolder();
    void SelectFileItem();
    CFolderHistory& History() { return m_history; }
    // Lists the history in the "Go to" menu before its placeholder item.
    void UpdateHistoryMenu(QMenu* menu, QAction* placeholder);

    // Background checking: the scheduler starts with the first update and
    // stops with the main window.
    void OnInitialUpdate();
    bool CheckFile();
    bool CheckFolder();
    bool CheckSelectedUrls();
    void ToggleSuspendCheck();
    void ClearCheckQueue();
    bool IsChecking() const;
    bool IsCheckSuspended() const { return m_bCheckSuspended; }
    void StopCheckScheduler();
    void ShowCheckLog();
    CScheduleThread& Scheduler() { return *m_pScheduler; }
signals:
    // Checks began to run, the last one ended, or they were suspended or resumed.
    void checkStateChanged();

public:
    // A file's hold pauses the checks' writes to it: the scheduler is its sink.
    void SetUpBookmarkFile(CBookmarkFile& file) override;
    // How long closing a file waits for the checks' writer to finish with it.
    static constexpr int kCloseWaitMs = 10000;
    // Capture from browser windows and the clipboard monitor.
    bool AddFromBrowser();
    bool SetClipboardMonitor();
    // Listens to the clipboard while any open file has its monitor switch on.
    void EnableClipboardMonitor(bool enable) override;
    CClipboardMonitor& ClipboardMonitor() { return *m_pClipMonitor; }

    // Fills the context menu of an id; the main window gives the commands.
    using MenuFiller = std::function<void(QMenu& menu, unsigned menuId)>;
    static void SetMenuFiller(MenuFiller filler);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    using CKVDBTreeView::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool DeleteFolderRows(long folderId) override;
    void OnFileSavedAs(const QString& oldPath, const QString& newPath) override;
    QString FolderUrlTable() const override { return QStringLiteral("tx_url"); }
    QString FolderUrlColumn() const override { return QStringLiteral("url_type_id"); }
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void AddFolderHistory(HTREEITEM item, const QString& label) override;
    void OnFolderItemsReloaded(int fileIndex) override;
    void BuildContextMenu(QMenu& menu, unsigned menuId) override;

private:
    // Every item of the subtree that has children opens or closes.
    void SetSubtreeExpanded(HTREEITEM item, bool expanded);
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);
    // Whether the drag comes from this program's bookmark list, or is a folder of this tree.
    bool IsOwnUrlDrag(const QDropEvent* event) const;
    bool IsOwnFolderDrag(const QDropEvent* event) const;
    void SetDropHilite(HTREEITEM item);
    // Shows the bookmarks of what is selected now: runs from the event loop,
    // never inside the selection change, and again when the selection moved
    // while it ran.
    void RunListLoad();
    void LoadSelection();
    void ShowFileCounts();
    // Forgets the kept counts when anything may have been written since.
    void ValidateFileCounts();
    // The file's folders (true) or bookmarks, as kept since the last
    // ValidateFileCounts, counted when not kept yet.
    long CachedCount(bool folders);
    // The rows of tx_type (folders) or tx_url, counted beside the window; 0 on failure.
    long CountBesideWindow(bool folders);
    bool m_bCountingFile = false;

    CCurrentFileOps m_fileOps;
    CFolderHistory m_history;
    bool m_bExpanding = false;   // the guard against cascading a cascade
    bool m_bSkipItemsLayout = false;   // a pending layout is ended with nothing to lay out
    HTREEITEM m_hDragItem = nullptr;     // the folder being dragged
    HTREEITEM m_hDropHilite = nullptr;   // the item a drop would land on
    std::unique_ptr<CScheduleThread> m_pScheduler;
    bool m_bCheckSuspended = false;
    bool m_bListLoadQueued = false;
    bool m_bListLoading = false;
    bool m_bListLoadAgain = false;
    bool m_bListLoadDeferred = false;   // asked for while a file's folders loaded
    // The last counts of the file's folders and bookmarks (0: not counted):
    // of which file, and the file's state they counted.
    struct FileCountCache {
        QString path, stamp;
        qint64 dataVersion = -1, ownChanges = -1;
        long folders = 0, urls = 0;
    } m_fileCounts;
    bool m_bClickListed = false;   // the click under way listed the selected folder again
    std::unique_ptr<CClipboardMonitor> m_pClipMonitor;
};

// The folder tree pane of the main window (null before it exists).
CTabClassView* GetFolderTreeView();
void SetFolderTreeView(CTabClassView* view);
// The folder tree's connection when it is open, else null.
CQDDBConnect* GetCurrentConnection();
// The begin and end of a write of the current file through the folder
// tree's file object (CKVDBTreeView::BeginCurFileWrite); without a folder
// tree, the frame's rules.
bool BeginCurrentFileWrite(const QString& notWritten, bool askPassword = true, QWidget* owner = nullptr);
bool EndCurrentFileWrite(bool ok, const QString& failText, QWidget* owner = nullptr);
// The rules alone (CKVDBTreeView::CheckCurFileWriteRules), for work that
// takes the lock in batches of its own.
bool CheckCurrentFileWriteRules(const QString& notWritten, bool askPassword = true, QWidget* owner = nullptr);
