#include "views/CTabClassView.h"

#include "db/CQDDBRecordset.h"
#include "platform/MessageSeam.h"
#include "views/CFilePropSheet.h"
#include "platform/SettingsStore.h"
#include "views/CClipboardMonitor.h"
#include "views/CImportFromBrowserDlg.h"
#include "views/CMonitorSettingDlg.h"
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

CTabClassView::CTabClassView(QWidget* parent) : CKVDBTreeView(QStringLiteral("Tavlex"), parent), m_fileOps(*this), m_pClipMonitor(std::make_unique<CClipboardMonitor>(*this)) {
    SetContextMenuId(IDR_FOLDER_MENU);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
}

CTabClassView::~CTabClassView() {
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

// ---- capture from browsers and the clipboard

bool CTabClassView::AddFromBrowser() {
    // Other programs' windows cannot be read here; say so instead of showing an empty list.
    if (CImportFromBrowserDlg::FindBrowserAddresses().isEmpty()) {
        platform::TxMessageBox(QStringLiteral("No browser window with an address was found. Tavlex cannot read the "
                                              "address bars of browser windows on this system."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONINFORMATION, this);
        return false;
    }
    if (!CheckModifyPassword()) return false;
    CImportFromBrowserDlg dlg(this);
    dlg.SetFolderId(GetSelectedFolderId());
    if (dlg.DoModal() == platform::IDOK) IncModifyTimes();
    if (CTavlexView* list = GetTavlexView()) list->RefreshList();
    return true;
}

bool CTabClassView::SetClipboardMonitor() {
    if (!CheckModifyPassword()) return false;
    DBFileDesc* desc = GetCurFileDesc();
    if (!desc) return false;
    CMonitorSettingDlg dlg(GetConnection(), this);
    dlg.m_bMonitor = desc->bMonitorOn ? 1 : 0;
    if (desc->lMonitorFolderId > 0) {
        dlg.SetFolderId(desc->lMonitorFolderId);
        if (HTREEITEM item = FindFolderItem(desc->lMonitorFolderId, true)) dlg.m_strFolderPath = GetFolderPath(item);
    } else {
        dlg.m_strFolderPath = GetFolderPath(GetSelectedItem());
        dlg.SetFolderId(IsFolderSelected() ? GetSelectedFolderId() : 0);
    }
    if (dlg.DoModal() != platform::IDOK) return false;
    const bool on = dlg.m_bMonitor != 0;
    CQDDBRecordset* rs = GetRecordset();
    const bool stored = GetConnection() &&
                        rs->Open(QStringLiteral("update tx_file set monitor_type_id = %1, \t\tenable_monitor_cb = '%2'")
                                     .arg(dlg.GetFolderId())
                                     .arg(on ? QLatin1Char('Y') : QLatin1Char('N')));
    rs->Close();
    if (!stored) return false;
    desc = GetCurFileDesc();
    if (!desc) return false;
    desc->bMonitorOn = on;
    desc->lMonitorFolderId = dlg.GetFolderId();
    EnableClipboardMonitor(on);
    IncModifyTimes();
    return true;
}

void CTabClassView::EnableClipboardMonitor(bool) {
    // Whatever the last file loaded says, every open file's switch counts.
    m_pClipMonitor->Update();
}

CTabClassView* GetFolderTreeView() { return g_folderTree.data(); }
void SetFolderTreeView(CTabClassView* view) { g_folderTree = view; }

CQDDBConnect* GetCurrentConnection() { return g_folderTree ? g_folderTree->GetConnection() : nullptr; }
