#include "views/CTabClassView.h"

#include "check/CCheckLog.h"
#include "check/CCheckSelection.h"
#include "check/CScheduleThread.h"
#include "check/CUrlLogDlg.h"
#include "platform/SettingsStore.h"
#include "views/CFilePropSheet.h"
#include "views/CTavlexView.h"
#include "views/IFrameServices.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {
QPointer<CTabClassView> g_folderTree;

CTabClassView::MenuFiller& menuFiller() {
    static CTabClassView::MenuFiller filler;
    return filler;
}

int ProfileInt(const char* section, const char* entry) {
    return platform::SettingsStore::instance().GetProfileInt(QString::fromLatin1(section), QString::fromLatin1(entry), 0);
}
} // namespace

CTabClassView::CTabClassView(QWidget* parent)
    : CKVDBTreeView(QStringLiteral("Tavlex"), parent), m_fileOps(*this),
      m_pScheduler(std::make_unique<CScheduleThread>()) {
    SetContextMenuId(IDR_FOLDER_MENU);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
}

CTabClassView::~CTabClassView() {
    StopCheckScheduler();
    if (g_folderTree == this) g_folderTree = nullptr;
}

void CTabClassView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_fileOps.UpdateLabelEditing();
    CKVDBTreeView::mousePressEvent(event);
}

void CTabClassView::SetMenuFiller(MenuFiller filler) { menuFiller() = std::move(filler); }

void CTabClassView::BuildContextMenu(QMenu& menu, unsigned menuId) {
    if (menuFiller()) menuFiller()(menu, menuId);
}

bool CTabClassView::ShowFileProperties() { return CFilePropSheet::ShowFileProperties(*this); }

// ---- folder selection and loading

void CTabClassView::OnFolderSelected(long) {
    // The list loads from the event loop: a load inside the selection change
    // would run inside the mouse press that made it, which selects its own
    // item again when it resumes, after a click made during the load.
    if (m_bListLoading) {   // the running load stops and the selection loads next
        m_bListLoadAgain = true;
        if (CTavlexView* list = GetTavlexView()) list->CancelLoad();
        return;
    }
    if (m_bListLoadQueued) return;
    m_bListLoadQueued = true;
    QMetaObject::invokeMethod(this, &CTabClassView::RunListLoad, Qt::QueuedConnection);
}

void CTabClassView::RunListLoad() {
    m_bListLoadQueued = false;
    if (m_bListLoading) {   // a load is running: it starts over once it has stopped
        m_bListLoadAgain = true;
        return;
    }
    m_bListLoading = true;
    do {
        m_bListLoadAgain = false;
        LoadSelection();
    } while (m_bListLoadAgain);
    m_bListLoading = false;
}

void CTabClassView::LoadSelection() {
    // A file whose folders are coming in, or one that is being opened while
    // the selection is still in another: shown once the file is there.
    HTREEITEM selected = GetSelectedItem();
    if (IsLoading() || (selected && !IsRootItem(selected) && GetFileIndex(selected) != GetCurFileIndex())) {
        m_bListLoadDeferred = true;
        return;
    }
    CTavlexView* list = GetTavlexView();
    const long folderId = GetSelectedFolderId();
    if (folderId <= 0) {
        // A file node or the root: no bookmarks, and a caption and counts that say so.
        if (list) {
            list->ClearFolder();
            list->ShowUrlCount();
        }
        ShowFileCounts();
        return;
    }
    IFrameServices& frame = FrameServices();
    if (frame.GetStatusMode() != IFrameServices::StatusProgress)
        frame.SetStatusMode(IFrameServices::StatusProgress, frame.GetCheckAnimation());
    frame.SetStatusText(QStringLiteral("Loading URL..."));
    if (list) {
        list->ClearFolder();
        list->ShowUrlCount();   // the folder's name while its bookmarks come in
        list->LoadFolderUrls(GetConnection(), folderId);
    }
    if (m_bListLoadAgain) return;   // the selection moved on: the next round shows it
    frame.SetStatusText(QStringLiteral("Ready"));
    ShowFileCounts();
}

void CTabClassView::ShowFileCounts() {
    if (GetFileCount() == 0 || GetCurFileIndex() < 0) return;
    IFrameServices& frame = FrameServices();
    frame.SetStatusMode(IFrameServices::StatusText, frame.GetCheckAnimation());
    frame.SetStatusTexts(QStringLiteral("Folders: %1 ; Bookmarks: %2").arg(GetFolderCount()).arg(GetUrlCount()),
                         GetCurFilePath());
}

void CTabClassView::OnLoadProgress(int loaded, int total) {
    IFrameServices& frame = FrameServices();
    if (frame.GetStatusMode() != IFrameServices::StatusProgress || total <= 0) return;
    frame.SetProgressText(QStringLiteral("Loading"));
    frame.SetProgressPos(int(qint64(loaded) * 100 / total));
}

void CTabClassView::OnFileLoaded(HTREEITEM fileItem) {
    // Marks left by checks that never ended (a crash, a kill) would keep
    // their bookmarks out of every later check.
    CCheckSelection::ClearStaleMarks(*m_pScheduler, GetConnection(), GetCurFilePath());
    if (ProfileInt("SystemOption", "ExpTree") != 0) ExpandAll(fileItem);
    if (m_bListLoadDeferred) {
        m_bListLoadDeferred = false;
        OnFolderSelected(GetSelectedFolderId());
    }
}

// ---- expansion

void CTabClassView::ExpandAll(HTREEITEM item) {
    if (item && item->childCount() > 0) {
        const bool guard = m_bExpanding;
        m_bExpanding = true;
        item->setExpanded(true);
        m_bExpanding = guard;
        for (int i = 0; i < item->childCount(); ++i) ExpandAll(item->child(i));
    }
    if (GetSelectedItem()) scrollToItem(GetSelectedItem());
}

void CTabClassView::CollapseAll(HTREEITEM item) {
    if (!item || item->childCount() == 0) return;
    const bool guard = m_bExpanding;
    m_bExpanding = true;
    item->setExpanded(false);
    m_bExpanding = guard;
    for (int i = 0; i < item->childCount(); ++i) CollapseAll(item->child(i));
}

void CTabClassView::OnItemExpanded(QTreeWidgetItem* item, bool expanded) {
    // By default a folder opens alone; with auto expand and collapse its whole subtree follows.
    if (!item || m_bExpanding || ProfileInt("TXViewStyle", "TWAutoExpCol") == 0) return;
    m_bExpanding = true;
    if (expanded) ExpandAll(item);
    else CollapseAll(item);
    m_bExpanding = false;
}

// ---- navigation

void CTabClassView::AddFolderHistory(HTREEITEM item, const QString& label) {
    m_history.Add(indexFromItem(item), label);
}

void CTabClassView::SelectHistoryFolder(int n) {
    const QModelIndex index = m_history.GetItem(n);
    HTREEITEM item = index.isValid() ? itemFromIndex(index) : nullptr;
    if (!item) {
        m_history.RemoveAt(n);
        return;
    }
    SelectItem(item);
}

void CTabClassView::StepHistory(bool forward) {
    const QModelIndex index = m_history.Step(forward);
    if (HTREEITEM item = index.isValid() ? itemFromIndex(index) : nullptr) SelectItem(item);
}

void CTabClassView::SelectParentFolder() {
    HTREEITEM item = GetSelectedItem();
    if (item && item->parent()) SelectItem(item->parent());
}

void CTabClassView::SelectFileItem() {
    if (HTREEITEM file = GetFileItem(GetSelectedItem())) SelectItem(file);
}

void CTabClassView::UpdateHistoryMenu(QMenu* menu, QAction* placeholder) {
    QPointer<CTabClassView> self(this);
    m_history.UpdateMenu(menu, placeholder, [self](int n) {
        if (self) self->SelectHistoryFolder(n);
    });
}

// ---- background checking

void CTabClassView::OnInitialUpdate() {
    if (!m_pScheduler->IsStarted()) m_pScheduler->StartSchedule();
}

bool CTabClassView::CheckFile() {
    if (!CheckModifyPassword()) return false;
    return CCheckSelection::QueueFile(*m_pScheduler, GetConnection(), GetCurFilePath()) >= 0;
}

bool CTabClassView::CheckFolder() {
    if (!CheckModifyPassword()) return false;
    const long folderId = IsFolderSelected() ? GetSelectedFolderId() : -1;
    return CCheckSelection::QueueFolder(*m_pScheduler, GetConnection(), GetCurFilePath(), folderId) >= 0;
}

bool CTabClassView::CheckSelectedUrls() {
    if (!CheckModifyPassword()) return false;
    QList<long> ids;
    if (CTavlexView* list = GetTavlexView())
        for (int row : list->GetSelectedRows()) ids.append(long(list->GetItemData(row)));
    m_pScheduler->Enqueue(GetCurFilePath(), ids);
    return true;
}

void CTabClassView::ToggleSuspendCheck() {
    m_pScheduler->Suspend(!m_bCheckSuspended);
    m_bCheckSuspended = !m_bCheckSuspended;
}

void CTabClassView::ClearCheckQueue() { m_pScheduler->ClearQueue(); }

bool CTabClassView::IsChecking() const { return m_pScheduler->IsChecking(); }

void CTabClassView::StopCheckScheduler() {
    m_pScheduler->Shutdown();
    m_bCheckSuspended = false;
}

void CTabClassView::ShowCheckLog() {
    CUrlLogDlg dlg;
    CCheckLog log;
    log.ReadAll(dlg.m_strLogText);
    dlg.DoModal();
}

CTabClassView* GetFolderTreeView() { return g_folderTree.data(); }
void SetFolderTreeView(CTabClassView* view) { g_folderTree = view; }

CQDDBConnect* GetCurrentConnection() { return g_folderTree ? g_folderTree->GetConnection() : nullptr; }
