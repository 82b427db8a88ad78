#include "views/CTabClassView.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "views/CFilePropSheet.h"
#include "platform/SettingsStore.h"
#include "util/DialogUtil.h"
#include "platform/MessageBeep.h"
#include "platform/MessageSeam.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlDataSource.h"
#include "check/CCheckLog.h"
#include "check/CCheckSelection.h"
#include "check/CScheduleThread.h"
#include "check/CUrlLogDlg.h"
#include "views/CClipboardMonitor.h"
#include "views/CImportFromBrowserDlg.h"
#include "views/CMonitorSettingDlg.h"
#include "views/CTavlexView.h"
#include "views/IFrameServices.h"
#include "views/ReadBesideWindow.h"
#include "platform/CWorkRunner.h"

#include <QCoreApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QThread>

#include <sqlite3.h>

#include <vector>

namespace {
QPointer<CTabClassView> g_folderTree;

CTabClassView::MenuFiller& menuFiller() {
    static CTabClassView::MenuFiller filler;
    return filler;
}

// Selected bookmarks handed to the check queue at a time.
constexpr int kSelectedIdsPerEnqueue = 4096;

int ProfileInt(const char* section, const char* entry) {
    return platform::SettingsStore::instance().GetProfileInt(QString::fromLatin1(section), QString::fromLatin1(entry), 0);
}
} // namespace

CTabClassView::CTabClassView(QWidget* parent)
    : CKVDBTreeView(QStringLiteral("Tavlex"), parent), m_fileOps(*this),
      m_pScheduler(std::make_unique<CScheduleThread>()), m_pClipMonitor(std::make_unique<CClipboardMonitor>(*this)) {
    SetContextMenuId(IDR_FOLDER_MENU);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    ModifyTreeStyle(0, 0);   // dragging stays as the selection allows it
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
    // A renamed folder or file: the list's caption names the selection by its path.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (IsLoading() || IsListLoadPending()) return;
        for (HTREEITEM up = GetSelectedItem(); up; up = up->parent()) {
            if (up != item) continue;
            if (CTavlexView* list = GetTavlexView()) list->ShowUrlCount();
            return;
        }
    });
}

CTabClassView::~CTabClassView() {
    // As StopCheckScheduler, telling no one of a pane that is going.
    m_pScheduler->Shutdown();
    m_pScheduler->SetCheckingChanged({});
    // The files outlive the scheduler by a moment: their holds end here.
    for (int i = 0; i < GetFileCount(); ++i)
        if (CBookmarkFile* file = GetBookmarkFile(i)) file->SetHoldSink(nullptr);
    if (g_folderTree == this) g_folderTree = nullptr;
}

void CTabClassView::mousePressEvent(QMouseEvent* event) {
    m_bClickListed = false;
    if (event->button() == Qt::LeftButton) {
        m_fileOps.UpdateLabelEditing();
        // A click on the folder already selected starts a rename, unless the
        // list shows something else (the hits of a search): then the click
        // lists the folder, as a click on any other folder would.
        HTREEITEM hit = itemAt(event->position().toPoint());
        CTavlexView* list = GetTavlexView();
        if (hit && hit == GetSelectedItem() && IsFolderItem(hit) && list && !IsListLoadPending() &&
            list->GetCurFolderId() != GetSelectedFolderId()) {
            m_bClickListed = true;
            OnFolderSelected(GetSelectedFolderId());
        }
    }
    CKVDBTreeView::mousePressEvent(event);
}

void CTabClassView::mouseReleaseEvent(QMouseEvent* event) {
    CKVDBTreeView::mouseReleaseEvent(event);
    m_bClickListed = false;
}

bool CTabClassView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (m_bClickListed && trigger == QAbstractItemView::SelectedClicked) return false;
    return CKVDBTreeView::edit(index, trigger, event);
}

void CTabClassView::SetMenuFiller(MenuFiller filler) { menuFiller() = std::move(filler); }

void CTabClassView::BuildContextMenu(QMenu& menu, unsigned menuId) {
    if (menuFiller()) menuFiller()(menu, menuId);
}

bool CTabClassView::ShowFileProperties() {
    const bool shown = CFilePropSheet::ShowFileProperties(*this);
    // Its passwords may have changed: the list reads on a connection opened after them.
    if (CTavlexView* list = GetTavlexView()) list->DropListReader();
    return shown;
}

bool CTabClassView::CloseCurFile() {
    const int before = GetFileCount();
    const QString path = GetCurFilePath();
    const bool closed = m_fileOps.CloseCurFile();
    if (GetFileCount() == before) return closed;
    // The list holds no connection to a closed file.
    if (CTavlexView* list = GetTavlexView()) list->DropListReader();
    // The closed file's checks go; what they claimed is cleared before the
    // close ends, and nothing writes into the file afterwards.
    m_pScheduler->DropFile(path);
    QElapsedTimer waited;
    waited.start();
    while (m_pScheduler->HasFileWork(path) && waited.elapsed() < kCloseWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(2);
    }
    // The "Go to" menu no longer offers folders of the closed file.
    m_history.RemoveGone();
    ShowFileCounts();
    return closed;
}

void CTabClassView::IncModifyTimes(long count) {
    if (count <= 0) return;   // nothing changed: no write, and the counts stand
    m_fileOps.IncModifyTimes(count);
    ShowFileCounts();
}

void CTabClassView::ReadModifyTimes() {
    m_fileOps.ReadModifyTimes();
    ShowFileCounts();
}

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
    IFrameServices& frame = FrameServices();
    if (GetFileCount() == 0 || GetCurFileIndex() < 0) {
        // No file: nothing to count, and no path of a closed file. A load
        // cut short by the close leaves no progress pane behind.
        if (frame.GetStatusMode() == IFrameServices::StatusProgress)
            frame.SetStatusMode(IFrameServices::StatusText, frame.GetCheckAnimation());
        if (GetFileCount() == 0) frame.SetStatusTexts(QString(), QString());
        return;
    }
    frame.SetStatusMode(IFrameServices::StatusText, frame.GetCheckAnimation());
    // Counted beside the window, which draws meanwhile: a call made then
    // leaves the showing to the count under way.
    if (m_bCountingFile) return;
    m_bCountingFile = true;
    const struct CountingEnd {
        bool& on;
        ~CountingEnd() { on = false; }
    } countingEnd{m_bCountingFile};
    long folders = 0, urls = 0;
    {
        // Another program's exclusive hold is waited for with the window
        // answering; a wait the user cancelled leaves the counts shown.
        CBookmarkFile::ReadScope read(GetCurBookmarkFile());
        if (!read && read.cancelled()) return;
        ValidateFileCounts();
    }
    // Counted beside the window with no read of this connection open: a
    // writer's commit waiting for that read would keep the count out.
    folders = CachedCount(true);
    urls = CachedCount(false);
    frame.SetStatusTexts(QStringLiteral("Folders: %1 ; Bookmarks: %2").arg(folders).arg(urls), GetCurFilePath());
}

void CTabClassView::ValidateFileCounts() {
    // Counting a large file's bookmarks or folders reads a whole table, and
    // the counts show after every folder listed. The engine tells whether
    // anything was committed since: another connection's commit changes the
    // file's data version, this connection's own writes its change total.
    CQDDBConnect* conn = GetConnection();
    sqlite3* db = conn && conn->IsOpen() ? conn->GetConnection() : nullptr;
    if (!db) {
        m_fileCounts = FileCountCache();   // nothing kept: counted each time
        return;
    }
    qint64 version = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // Counts read inside an open write see its rows, and a rollback changes
    // neither figure: they are not kept past it. A read alone (the wait for
    // another program's hold keeps one open) sees only what was committed.
    if (sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE) version = -1;
    const qint64 changes = sqlite3_total_changes64(db);
    const QString path = GetCurFilePath();
    // A file put in place of another (a compressed copy, a reopened path) is
    // a new connection whose figures start again: the file's own stamp tells.
    const QFileInfo file(path);
    const QString stamp = QStringLiteral("%1 %2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
    if (version < 0 || m_fileCounts.path != path || m_fileCounts.stamp != stamp ||
        m_fileCounts.dataVersion != version || m_fileCounts.ownChanges != changes) {
        m_fileCounts = FileCountCache();
        m_fileCounts.path = path;
        m_fileCounts.stamp = stamp;
        m_fileCounts.dataVersion = version;
        m_fileCounts.ownChanges = changes;
    }
}

long CTabClassView::CachedCount(bool folders) {
    long& count = folders ? m_fileCounts.folders : m_fileCounts.urls;
    if (count > 0) return count;
    // A count that failed reads as 0: counted again the next time.
    count = CountBesideWindow(folders);
    return count;
}

long CTabClassView::CountBesideWindow(bool folders) {
    // A count reads the whole table: on a connection of its own beside the
    // window, which draws meanwhile. Inside a write of this connection only
    // this connection sees its rows.
    CQDDBConnect* conn = GetConnection();
    sqlite3* db = conn && conn->IsOpen() ? conn->GetConnection() : nullptr;
    const QString path = GetCurFilePath();
    if (!db || sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE || path.isEmpty())
        return folders ? GetFolderCount() : GetUrlCount();
    long n = 0;
    const bool counted = ReadBesideWindow(path, [&n, folders](CQDDBConnect& own) {
        sqlite3_stmt* st = nullptr;
        const char* sql = folders ? "select count(*) from tx_type" : "select count(*) from tx_url";
        if (sqlite3_prepare_v2(own.GetConnection(), sql, -1, &st, nullptr) != SQLITE_OK) return false;
        const bool ok = sqlite3_step(st) == SQLITE_ROW;
        if (ok) n = long(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        return ok;
    });
    return counted ? n : 0;
}

void CTabClassView::OnLoadStart(int total) {
    // The bar says what it shows before the window first draws it.
    CTabClassView::OnLoadProgress(0, total);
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
    CCheckSelection::ClearStaleMarks(*m_pScheduler, GetConnection(), GetCurFilePath(), LetWindowDraw);
    if (ProfileInt("SystemOption", "ExpTree") != 0) ExpandAll(fileItem);
    if (m_bListLoadDeferred) {
        m_bListLoadDeferred = false;
        OnFolderSelected(GetSelectedFolderId());
    }
}

void CTabClassView::OnFilePathChanged(int fileIndex) {
    if (fileIndex != GetCurFileIndex()) return;
    if (CTavlexView* list = GetTavlexView()) list->DropListReader();   // it read the file under its old name
    // The caption and the path pane name the file where it now is, without waiting for a click.
    if (CTavlexView* list = GetTavlexView()) list->ShowUrlCount();
    ShowFileCounts();
}

// ---- counting

long CTabClassView::CountUrls(HTREEITEM item) {
    if (!item) return 0;
    PumpMessage(this);
    long total = 0;
    // Item and every folder below it, in tree order, with a list rather than a call per level.
    std::vector<HTREEITEM> pending{item};
    for (bool first = true; !pending.empty(); first = false) {
        HTREEITEM it = pending.back();
        pending.pop_back();
        if (!first) PumpMessage(this);
        long count = 0;
        if (CQDDBConnect* conn = GetConnection()) {
            CQDDBRecordset rs(conn);
            if (rs.Open(QStringLiteral("select count(*) as UrlCount from tx_url \t\twhere url_type_id = %1")
                            .arg(GetItemFolderId(it))) &&
                !rs.IsEOF())
                rs.GetFieldLong(QStringLiteral("UrlCount"), count);
        }
        total += count;
        for (int i = it->childCount() - 1; i >= 0; --i) pending.push_back(it->child(i));
    }
    return total;
}

// ---- expansion

void CTabClassView::SetSubtreeExpanded(HTREEITEM item, bool expanded) {
    if (!item || item->childCount() == 0) return;
    const bool guard = m_bExpanding;
    m_bExpanding = true;
    // Only the subtree is laid out, not the whole tree: the item closes
    // first (its rows leave the view), every state below it is only noted
    // while a layout is pending, that layout is ended without laying out
    // anything (no shown row changed), and opening the item lays out its
    // subtree alone.
    executeDelayedItemsLayout();   // a layout due already runs as it would
    if (item->isExpanded()) item->setExpanded(false);
    std::vector<HTREEITEM> pending;
    for (int i = item->childCount() - 1; i >= 0; --i) pending.push_back(item->child(i));
    scheduleDelayedItemsLayout();
    while (!pending.empty()) {
        HTREEITEM it = pending.back();
        pending.pop_back();
        if (it->childCount() == 0) continue;
        it->setExpanded(expanded);
        for (int i = it->childCount() - 1; i >= 0; --i) pending.push_back(it->child(i));
    }
    m_bSkipItemsLayout = true;
    executeDelayedItemsLayout();
    m_bSkipItemsLayout = false;
    if (expanded) item->setExpanded(true);
    m_bExpanding = guard;
}

void CTabClassView::doItemsLayout() {
    if (m_bSkipItemsLayout) return;
    CKVDBTreeView::doItemsLayout();
}

void CTabClassView::ExpandAll(HTREEITEM item) {
    SetSubtreeExpanded(item, true);
    if (GetSelectedItem()) scrollToItem(GetSelectedItem());
}

void CTabClassView::CollapseAll(HTREEITEM item) { SetSubtreeExpanded(item, false); }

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

void CTabClassView::OnFolderItemsReloaded(int) {
    // The history's entries of items that went are dropped; the counts are the file's.
    m_history.RemoveGone();
    ShowFileCounts();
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

// ---- folder editing

HTREEITEM CTabClassView::AddChildFolder(const QString& name, HTREEITEM parent) {
    const QString failed = QStringLiteral("Failed to add new fodler!");
    const long parentId = IsFileItem(parent) ? 0 : GetItemFolderId(parent);
    if (!GetCurFileDesc() || !GetConnection() || (!IsFolderItem(parent) && !IsFileItem(parent))) {
        ShowErrorBox(failed, this);
        return nullptr;
    }
    // An import's folder joins the import's transaction.
    const QString what = QStringLiteral("The new folder \"%1\"").arg(name);
    if (!BeginCurFileWrite(what, false) || !FolderWriteFits(-1, parentId, what)) return nullptr;
    const DBFileDesc* desc = GetCurFileDesc();
    CQDDBRowEditor row;
    const bool ok = desc && GetConnection() && row.Open(desc->strTable, desc->strIdColumn, -1, GetConnection()) &&
                    row.SetText(desc->strNameColumn, name) && row.SetLong(desc->strParentColumn, parentId) &&
                    row.Update();
    if (ok) IncModifyTimes();   // in the same write
    if (!EndCurFileWrite(ok, failed)) return nullptr;
    // The row is in the file: the change counts even when no item could be made.
    return InsertFolderItem(name, row.GetKeyValue(), parent);
}

bool CTabClassView::OnEndLabelEdit(HTREEITEM item, const QString& text) {
    // A held or read-only file is refused by the write itself, which names the typed text.
    if (!CheckModifyPassword()) return false;
    // Renaming does not count as a change of the file.
    return CKVDBTreeView::OnEndLabelEdit(item, text);
}

bool CTabClassView::DeleteFolderRows(long folderId) {
    // The folder's bookmarks first, then its row.
    CTavlexView* list = GetTavlexView();
    return list && list->DeleteFolderUrls(folderId) && CKVDBTreeView::DeleteFolderRows(folderId);
}

bool CTabClassView::NewFolder() {
    HTREEITEM selected = GetSelectedItem();
    const DBFileDesc* desc = GetCurFileDesc();
    if ((!IsFolderItem(selected) && !IsFileItem(selected)) || !desc || IsCurFileReadOnly() || !CheckModifyPassword())
        return false;
    const QString table = desc->strTable, idColumn = desc->strIdColumn;
    CTypePropSheet sheet;
    sheet.m_nExisting = 0;
    sheet.m_record.strParentPath = GetFolderPath(selected);
    const long openedWith = IsFolderItem(selected) ? GetItemFolderId(selected) : 0;
    sheet.m_record.lParentId = openedWith;
    if (sheet.DoModal() != platform::IDOK) return false;
    const FolderPropRecord& rec = sheet.m_record;
    QPointer<QTreeWidget> self(this);
    const long selectedId = IsFolderItem(selected) ? GetItemFolderId(selected) : 0;
    const QString what = QStringLiteral("The new folder \"%1\"").arg(rec.strName);
    if (!BeginCurFileWrite(what)) return false;
    // The parent must still be in the file, wherever another program put it.
    if (!FolderWriteFits(-1, rec.lParentId, what)) return false;
    // Events ran while it waited: the selection is found again.
    selected = selectedId == 0 ? GetFileNode(GetCurFileIndex()) : FindFolderItem(selectedId, true, GetFileNode(GetCurFileIndex()));
    CQDDBRowEditor row;
    const bool written =
        selected && GetConnection() && row.Open(table, idColumn, -1, GetConnection()) && rec.WriteRow(row) && row.Update();
    if (written) IncModifyTimes();   // in the same write
    if (!EndCurFileWrite(written, QStringLiteral("Failed to add new fodler!"))) return false;
    HTREEITEM fileItem = GetFileItem(selected);
    HTREEITEM parent = selected;
    if (rec.lParentId != openedWith) {
        parent = rec.lParentId == 0 ? fileItem : FindFolderItem(rec.lParentId, true, fileItem);
        if (!parent) parent = selected;
    }
    HTREEITEM item = InsertFolderItem(rec.strName, row.GetKeyValue(), parent);
    if (!item) return false;
    scrollToItem(item);
    return true;
}

bool CTabClassView::EditFolderProperties() {
    HTREEITEM selected = GetSelectedItem();
    const DBFileDesc* desc = GetCurFileDesc();
    if (!IsFolderItem(selected) || !desc || IsCurFileReadOnly() || !CheckModifyPassword()) return false;
    const QString table = desc->strTable, idColumn = desc->strIdColumn;
    const long folderId = GetItemFolderId(selected);
    const QString failed = QStringLiteral("Failed to update record!");

    CTypePropSheet sheet;
    sheet.m_nExisting = 1;
    sheet.m_record.strParentPath = GetFolderPath(selected->parent());
    sheet.m_record.lTypeId = folderId;
    CQDDBRowEditor row;
    if (!GetConnection() || !row.Open(table, idColumn, folderId, GetConnection()) || !sheet.m_record.ReadRow(row)) {
        ShowErrorBox(failed, this);
        return false;
    }
    sheet.m_record.lTypeId = folderId;
    const FolderPropRecord opened = sheet.m_record;
    const long oldParent = sheet.m_record.lParentId;
    if (sheet.DoModal() != platform::IDOK) return false;
    const FolderPropRecord& rec = sheet.m_record;
    const QString what = QStringLiteral("The changes of the folder \"%1\"").arg(rec.strName);
    if (!BeginCurFileWrite(what)) return false;
    // The folder must still be in the file, and a new parent there and not inside it.
    if (!FolderWriteFits(folderId, rec.lParentId != oldParent ? rec.lParentId : -1, what)) return false;
    // Events ran while it waited: the folder is found again.
    selected = FindFolderItem(folderId, true, GetFileNode(GetCurFileIndex()));
    if (!selected) return EndCurFileWrite(false, failed);

    // A parent inside the folder's own subtree would make the tree a cycle:
    // refused before anything is written.
    HTREEITEM fileItem = GetFileItem(selected);
    HTREEITEM target = nullptr;
    if (rec.lParentId != oldParent) {
        target = rec.lParentId == 0 ? fileItem : FindFolderItem(rec.lParentId, true, fileItem);
        if ((target && IsItemUnder(target, selected)) || (rec.lParentId != 0 && IsFolderUnder(rec.lParentId, folderId))) {
            if (CBookmarkFile* file = GetCurBookmarkFile()) file->RollbackWrite();
            platform::MessageBeep();
            return false;
        }
    }
    // Only what the user changed, over the row as it is by then.
    const bool written = rec.WriteChangesOverRow(GetConnection(), table, idColumn, folderId, opened);
    if (written) IncModifyTimes();   // in the same write
    if (!EndCurFileWrite(written, failed)) return false;
    // The tree shows what the row now holds.
    selected->setText(0, rec.strName);
    if (target) MoveFolderItem(selected, target);
    return true;
}

bool CTabClassView::DeleteFolder() {
    HTREEITEM item = GetSelectedItem();
    if (!IsFolderItem(item) || IsCurFileReadOnly() || !CheckModifyPassword()) return false;
    if (platform::TxMessageBox(QStringLiteral("Are you sure to delete the selected folder?"), QStringLiteral("warning"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return false;
    bool changed = false;
    const bool deleted = DelDBAllChildItem(item, &changed);
    // The change was counted in the file with the first batch that deleted anything.
    if (changed) ReadModifyTimes();
    setFocus();
    return deleted;
}

bool CTabClassView::MoveFolder() {
    HTREEITEM item = GetSelectedItem();
    if (!IsFolderItem(item) || IsCurFileReadOnly() || !CheckModifyPassword()) return false;
    HTREEITEM fileItem = GetFileItem(item);
    CSelectFolderDlg dlg(GetConnection(), this);
    dlg.SetFolderId(IsFolderItem(item->parent()) ? GetItemFolderId(item->parent()) : 0);
    dlg.m_lExcludeFolderId = GetItemFolderId(item);
    // Nothing inside the folder is offered, as the file holds it.
    dlg.m_bLeaveOutBelowExcluded = true;
    if (dlg.DoModal() != platform::IDOK) return true;
    const long chosen = dlg.GetFolderId();
    HTREEITEM target = chosen == 0 ? fileItem : FindFolderItem(chosen, true, fileItem);
    if (!target || target == item->parent() || IsItemUnder(target, item)) {
        platform::MessageBeep();
        return true;
    }
    if (MoveFolderTree(item, target)) IncModifyTimes();
    return true;
}

bool CTabClassView::CanDropFolder(HTREEITEM dragged, HTREEITEM target) {
    return IsFolderItem(dragged) && target && !IsRootItem(target) && target != dragged &&
           !IsItemUnder(target, dragged) && target != dragged->parent() && IsSameFile(dragged, target) &&
           GetFileIndex(dragged) == GetCurFileIndex() && !IsCurFileReadOnly();
}

bool CTabClassView::EndFolderDrag(HTREEITEM dragged, HTREEITEM target) {
    if (!CanDropFolder(dragged, target)) {
        platform::MessageBeep();
        return false;
    }
    if (!CanWriteCurFile() || !CheckModifyPassword()) return false;
    // A drag move does not count as a change of the file.
    return MoveFolderTree(dragged, target);
}

bool CTabClassView::CanDropUrls(HTREEITEM target) const {
    return IsFolderItem(target) && IsSameFile(target, GetSelectedItem()) && GetFileIndex(target) == GetCurFileIndex() &&
           !isCurFileReadOnly();
}

bool CTabClassView::DropUrls(const QByteArray& payload, HTREEITEM target) {
    QVector<quint32> ids;
    // Outside data: nothing is read from a payload whose length does not fit its count.
    if (!CanDropUrls(target) || !CUrlDataSource::ParsePayload(payload, ids)) return false;
    if (!CanWriteCurFile() || !CheckModifyPassword()) return false;
    CTavlexView* list = GetTavlexView();
    if (!list) return false;
    QVector<long> urlIds;
    urlIds.reserve(ids.size());
    for (quint32 id : ids) urlIds.append(long(id));
    // In batches, a row already in the folder left alone; a failure has said so once.
    const CTavlexView::BulkResult result = list->MoveUrlIdsToFolder(urlIds, GetItemFolderId(target), true);
    if (result.done == 0) return false;
    list->RefreshList();
    IncModifyTimes();
    return true;
}

// ---- dragging and dropping

namespace {
const QString kFolderDragType = QStringLiteral("application/x-tavlex-folder");
} // namespace

void CTabClassView::startDrag(Qt::DropActions) {
    HTREEITEM item = currentItem();
    // Folders only, and only in a file that may be changed.
    if (!IsFolderItem(item) || IsCurFileReadOnly()) return;
    m_hDragItem = item;
    auto* data = new QMimeData;
    data->setData(kFolderDragType, QByteArray::number(qint64(GetItemFolderId(item))));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(item->icon(0).pixmap(16, 16));
    drag->exec(Qt::MoveAction);
    m_hDragItem = nullptr;
    SetDropHilite(nullptr);
}

bool CTabClassView::IsOwnUrlDrag(const QDropEvent* event) const {
    CTavlexView* list = GetTavlexView();
    auto* source = qobject_cast<QWidget*>(event->source());
    return list && source && (source == list || list->isAncestorOf(source)) &&
           event->mimeData()->hasFormat(CUrlDataSource::MimeType());
}

bool CTabClassView::IsOwnFolderDrag(const QDropEvent* event) const {
    return event->source() == this && m_hDragItem && event->mimeData()->hasFormat(kFolderDragType);
}

void CTabClassView::SetDropHilite(HTREEITEM item) {
    if (m_hDropHilite == item) return;
    auto paint = [](HTREEITEM it, bool on) {
        if (!it) return;
        it->setData(0, Qt::BackgroundRole, on ? QVariant(QBrush(QColor(10, 36, 106))) : QVariant());
        it->setData(0, Qt::ForegroundRole, on ? QVariant(QBrush(Qt::white)) : QVariant());
    };
    paint(m_hDropHilite, false);
    m_hDropHilite = item;
    paint(m_hDropHilite, true);
}

void CTabClassView::dragEnterEvent(QDragEnterEvent* event) {
    if (IsOwnUrlDrag(event) || IsOwnFolderDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    event->ignore();
}

void CTabClassView::dragMoveEvent(QDragMoveEvent* event) {
    HTREEITEM target = itemAt(event->position().toPoint());
    bool allowed = false;
    if (IsOwnUrlDrag(event)) allowed = CanDropUrls(target);
    else if (IsOwnFolderDrag(event)) allowed = target && !IsRootItem(target);   // the drop decides and beeps
    SetDropHilite(allowed ? target : nullptr);
    if (allowed) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CTabClassView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropHilite(nullptr);
    event->accept();
}

void CTabClassView::dropEvent(QDropEvent* event) {
    SetDropHilite(nullptr);
    HTREEITEM target = itemAt(event->position().toPoint());
    if (IsOwnFolderDrag(event)) {
        EndFolderDrag(m_hDragItem, target);
    } else if (IsOwnUrlDrag(event)) {
        DropUrls(event->mimeData()->data(CUrlDataSource::MimeType()), target);
    }
    // The moving is done here: the source deletes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

// ---- background checking

void CTabClassView::OnInitialUpdate() {
    if (m_pScheduler->IsStarted()) return;
    // Posted: the scheduler tells from its own thread.
    m_pScheduler->SetCheckingChanged([this] {
        QMetaObject::invokeMethod(this, &CTabClassView::checkStateChanged, Qt::QueuedConnection);
    });
    m_pScheduler->StartSchedule();
}

bool CTabClassView::CheckFile() {
    if (!CheckModifyPassword()) return false;
    // A million rows take a second or two to read and queue: events go on meanwhile.
    return CCheckSelection::QueueFile(*m_pScheduler, GetConnection(), GetCurFilePath(),
                                      [] { QCoreApplication::processEvents(); }) >= 0;
}

bool CTabClassView::CheckFolder() {
    if (!CheckModifyPassword()) return false;
    const long folderId = IsFolderSelected() ? GetSelectedFolderId() : -1;
    return CCheckSelection::QueueFolder(*m_pScheduler, GetConnection(), GetCurFilePath(), folderId,
                                        [] { QCoreApplication::processEvents(); }) >= 0;
}

bool CTabClassView::CheckSelectedUrls() {
    if (!CheckModifyPassword()) return false;
    QList<long> ids;
    if (CTavlexView* list = GetTavlexView())
        for (int row : list->GetSelectedRows()) ids.append(long(list->GetItemData(row)));
    // Handed to the queue beside the window, a few thousand at a time: each
    // is a short hold of the scheduler's gate.
    const QString path = GetCurFilePath();
    RunBeside(
        [&] {
            for (qsizetype from = 0; from < ids.size(); from += kSelectedIdsPerEnqueue)
                m_pScheduler->Enqueue(path, ids.mid(from, kSelectedIdsPerEnqueue));
        },
        LetWindowDraw);
    return true;
}

void CTabClassView::ToggleSuspendCheck() {
    m_pScheduler->Suspend(!m_bCheckSuspended);
    m_bCheckSuspended = !m_bCheckSuspended;
    emit checkStateChanged();
}

void CTabClassView::ClearCheckQueue() { m_pScheduler->ClearQueue(); }

bool CTabClassView::IsChecking() const { return m_pScheduler->IsChecking(); }

void CTabClassView::SetUpBookmarkFile(CBookmarkFile& file) {
    CKVDBTreeView::SetUpBookmarkFile(file);
    file.SetHoldSink(m_pScheduler.get());
    // Asked of the current file, which is the one every write begins on.
    QPointer<CTabClassView> self(this);
    file.SetPasswordAsk([self](const QString& digest) { return !self || self->AskPassword(digest); });
}

void CTabClassView::OnFileSavedAs(const QString& oldPath, const QString& newPath) {
    m_pScheduler->MoveFile(oldPath, newPath);
}

void CTabClassView::StopCheckScheduler() {
    const bool wasSuspended = m_bCheckSuspended;
    m_pScheduler->Shutdown();
    m_pScheduler->SetCheckingChanged({});   // its thread has ended
    m_bCheckSuspended = false;
    if (wasSuspended) emit checkStateChanged();
}

void CTabClassView::ShowCheckLog() {
    CUrlLogDlg dlg;
    CCheckLog log;
    log.ReadAll(dlg.m_strLogText);
    dlg.DoModal();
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
    if (!BeginCurFileWrite(QStringLiteral("The monitor setting"))) return false;
    CQDDBRecordset* rs = GetRecordset();
    bool stored = GetConnection() &&
                  rs->Open(QStringLiteral("update tx_file set monitor_type_id = %1, \t\tenable_monitor_cb = '%2'")
                               .arg(dlg.GetFolderId())
                               .arg(on ? QLatin1Char('Y') : QLatin1Char('N')));
    rs->Close();
    if (!EndCurFileWrite(stored, QStringLiteral("Failed to update file property!"))) return false;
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

bool BeginCurrentFileWrite(const QString& notWritten, bool askPassword, QWidget* owner) {
    if (g_folderTree) return g_folderTree->BeginCurFileWrite(notWritten, askPassword, owner);
    return FrameServices().CanWriteCurFile() && (!askPassword || FrameServices().CheckModifyPassword());
}

bool CheckCurrentFileWriteRules(const QString& notWritten, bool askPassword, QWidget* owner) {
    if (g_folderTree) return g_folderTree->CheckCurFileWriteRules(notWritten, askPassword, owner);
    return FrameServices().CanWriteCurFile() && (!askPassword || FrameServices().CheckModifyPassword());
}

bool EndCurrentFileWrite(bool ok, const QString& failText, QWidget* owner) {
    if (g_folderTree) return g_folderTree->EndCurFileWrite(ok, failText, owner);
    if (!ok) ShowErrorBox(failText, owner);
    return ok;
}
