#pragma once
// The folder tree pane: the folder tree with the operations on the current
// file, which it hands to CCurrentFileOps. Selecting a folder lists its
// bookmarks; the pane reports loading in the status bar, expands a loaded
// file, cascades expand and collapse as configured and keeps the folder
// history behind the "Go to" menu.

#include "views/CCurrentFileOps.h"
#include "views/CFolderHistory.h"
#include "views/CKVDBTreeView.h"

#include <functional>
#include <memory>

class CClipboardMonitor;

class CTabClassView : public CKVDBTreeView {
    Q_OBJECT
public:
    explicit CTabClassView(QWidget* parent = nullptr);
    ~CTabClassView() override;

    bool CloseCurFile() { return m_fileOps.CloseCurFile(); }
    void IncModifyTimes() { m_fileOps.IncModifyTimes(); }
    bool CheckModifyPassword() { return m_fileOps.CheckModifyPassword(); }
    bool IsCurFileReadOnly() { return m_fileOps.IsCurFileReadOnly(); }
    void SetFileReadOnly(bool readOnly) { m_fileOps.SetFileReadOnly(readOnly); }
    bool SendFile() { return m_fileOps.SendFile(); }
    // The current file's properties (command 32838).
    bool ShowFileProperties();

    CCurrentFileOps& FileOps() { return m_fileOps; }
    // True from a selection until the list shows what is selected.
    bool IsListLoadPending() const { return m_bListLoadQueued || m_bListLoading; }

    enum : int {
        IDR_FOLDER_MENU = 195, ID_EXPAND_FOLDER = 32809, ID_COLLAPSE_FOLDER = 32810, ID_GO_FORWARD = 32820,
        ID_GO_BACK = 32843, ID_GO_PARENT = 32844, ID_GO_FILE = 32845
    };

    void OnFolderSelected(long folderId) override;
    void OnLoadProgress(int loaded, int total) override;
    void OnFileLoaded(HTREEITEM fileItem) override;

    // Expansion: the item and everything below it.
    void ExpandAll(HTREEITEM item);
    void CollapseAll(HTREEITEM item);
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
    void AddFolderHistory(HTREEITEM item, const QString& label) override;
    void BuildContextMenu(QMenu& menu, unsigned menuId) override;

private:
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);
    // Shows the bookmarks of what is selected now: runs from the event loop,
    // never inside the selection change, and again when the selection moved
    // while it ran.
    void RunListLoad();
    void LoadSelection();
    void ShowFileCounts();

    CCurrentFileOps m_fileOps;
    CFolderHistory m_history;
    bool m_bExpanding = false;   // the guard against cascading a cascade
    bool m_bListLoadQueued = false;
    bool m_bListLoading = false;
    bool m_bListLoadAgain = false;
    bool m_bListLoadDeferred = false;   // asked for while a file's folders loaded
    std::unique_ptr<CClipboardMonitor> m_pClipMonitor;
};

// The folder tree pane of the main window (null before it exists).
CTabClassView* GetFolderTreeView();
void SetFolderTreeView(CTabClassView* view);
// The folder tree's connection when it is open, else null.
CQDDBConnect* GetCurrentConnection();
