#include "views/CKVDBTreeView.h"

#include "views/FolderLevelLoader.h"

#include "db/CBookmarkFile.h"
#include "db/CBookmarkFileCopy.h"
#include "db/CFolderPlace.h"
#include "db/CFolderTreeDeleter.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "platform/MessageSeam.h"
#include "uikit/CListColorHelper.h"
#include "uikit/CPasswordDlg.h"
#include "uikit/CCachedScrollBar.h"
#include "uikit/CShownTextDelegate.h"
#include "uikit/CommandDispatcher.h"
#include "util/DialogUtil.h"
#include "views/IFrameServices.h"
#include "views/ReadBesideWindow.h"
#include "platform/CWorkRunner.h"

#include <QApplication>
#include <algorithm>
#include <QTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <chrono>
#include <functional>
#include <thread>

#include <sqlite3.h>

namespace {
constexpr int kDataRole = Qt::UserRole;
// What a closed file's items take of a turn of events as they are freed after it.
constexpr int kTreeFreeStepMs = 10;

QIcon MakeIcon(QStyle::StandardPixmap normal, QStyle::StandardPixmap selected) {
    QStyle* s = QApplication::style();
    QIcon icon;
    icon.addPixmap(s->standardIcon(normal).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(s->standardIcon(selected).pixmap(16, 16), QIcon::Selected);
    return icon;
}

// One folder icon for every folder item of the style at hand: a large file
// or import makes thousands of items, and a style icon costs far more than a copy.
QIcon KvdbFolderIcon() {
    static QPointer<QStyle> style;
    static QIcon* icon = nullptr;   // kept to the end, past the application object
    QStyle* s = QApplication::style();
    if (!icon || style != s) {
        delete icon;
        icon = new QIcon(MakeIcon(QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon));
        style = s;
    }
    return *icon;
}

// A folder's item. Its label, its icon and its node data live in the item
// itself rather than in the item's table of roles: a file of many folders
// makes each of them in a fraction of the time, and freeing the data tells
// the view nothing.
class KvdbFolderItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    KvdbFolderItem(const QString& name, HTREEITEM fileItem, long folderId)
        : QTreeWidgetItem(kType), m_name(name), m_node{TreeNodeData::FolderNode, -1, FolderNodeInfo{fileItem, folderId}} {
        setFlags(flags() | Qt::ItemIsEditable);
    }
    TreeNodeData* NodeData() { return m_hasNode ? &m_node : nullptr; }
    void FreeNodeData() { m_hasNode = false; }

    QVariant data(int column, int role) const override {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) return m_name;
            if (role == Qt::DecorationRole && !m_ownIcon) return KvdbFolderIcon();
            if (role == kDataRole) return QVariant::fromValue(reinterpret_cast<quintptr>(m_hasNode ? &m_node : nullptr));
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QString name = value.toString();
            if (name == m_name) return;
            m_name = name;
            // Stored below as well: that gives the item its column and tells
            // the view (and the tree's itemChanged) of the new label.
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        if (column == 0 && role == kDataRole) {
            // Only ever cleared: the item keeps its own data.
            if (!value.isValid() || value.value<quintptr>() == 0) m_hasNode = false;
            return;
        }
        if (column == 0 && role == Qt::DecorationRole) m_ownIcon = true;
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString m_name;
    TreeNodeData m_node;
    bool m_hasNode = true;
    bool m_ownIcon = false;
};

void SetBold(QTreeWidgetItem* item) {
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
}

// Why a file did not open, in words for a message.
QString ConnectFailureReason(const CQDDBConnect& conn) {
    const QString detail = conn.GetLastErrorDetail();
    switch (conn.GetLastErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("the file is in use by another connection (%1)").arg(detail);
    case SQLITE_NOTADB:
        return QStringLiteral("it is not a Tavlex bookmark file");
    case SQLITE_AUTH:
        return QStringLiteral("it was made for another database password");
    case SQLITE_CANTOPEN:
        return QStringLiteral("the file does not exist or cannot be read");
    default:
        break;
    }
    return detail.isEmpty() ? conn.GetLastError().trimmed() : detail;
}

QString CanonicalPath(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}
} // namespace

CKVDBTreeView::CKVDBTreeView(const QString& rootText, QWidget* parent)
    : QTreeWidget(parent), m_strRootText(rootText), m_pConn(std::make_unique<CQDDBConnect>()),
      m_pRecordset(std::make_unique<CQDDBRecordset>(m_pConn.get())) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    // Every row is one line: the view need not measure each (a file of many
    // folders lays out in time proportional to what it shows).
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_hRootItem = new QTreeWidgetItem(QStringList{m_strRootText});
    m_hRootItem->setIcon(0, MakeIcon(QStyle::SP_ComputerIcon, QStyle::SP_ComputerIcon));
    SetBold(m_hRootItem);
    addTopLevelItem(m_hRootItem);
    applyTreeStyle();
    InstallLabelEditor();
    uikit::CCachedScrollBar::InstallOn(this);
    m_flatScroll.Initialize(this);
    m_flatScroll.EnableScrollBar(CFlatScrollHelper::SB_HORZ, CFlatScrollHelper::ESB_ENABLE_BOTH);
    m_flatScroll.EnableScrollBar(CFlatScrollHelper::SB_VERT, CFlatScrollHelper::ESB_ENABLE_BOTH);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* cur, QTreeWidgetItem* prev) { OnSelChanged(cur, prev); });
    m_pModeWatch = new QFileSystemWatcher(this);
    connect(m_pModeWatch, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        for (const DBFileDesc& desc : m_arrFiles)
            if (desc.pFile && desc.pFile->GetPath() == path) desc.pFile->CheckModeChange();
        syncModeWatch();   // a file taken away and put back is watched again
    });
    // A file opened, closed or moved.
    connect(this, &CKVDBTreeView::fileStateChanged, this, &CKVDBTreeView::syncModeWatch);
    connect(this, &CKVDBTreeView::selectedItemChanged, this, &CKVDBTreeView::syncModeWatch);
}

void CKVDBTreeView::syncModeWatch() {
    QStringList open;
    for (const DBFileDesc& desc : m_arrFiles)
        if (desc.pFile && QFileInfo::exists(desc.pFile->GetPath())) open << desc.pFile->GetPath();
    const QStringList watched = m_pModeWatch->files();
    for (const QString& path : watched)
        if (!open.contains(path)) m_pModeWatch->removePath(path);
    for (const QString& path : open)
        if (!watched.contains(path)) m_pModeWatch->addPath(path);
}

CKVDBTreeView::~CKVDBTreeView() {
    // The items go with the base class; no selection handling on the way.
    disconnect(this, &QTreeWidget::currentItemChanged, this, nullptr);
    ++m_nDeleting;
    if (m_hRootItem) {
        // The derived views and the frame are gone already: nothing may hear of the items going.
        const QSignalBlocker quiet(this);
        const QSignalBlocker quietSelection(selectionModel());
        for (int i = 0; i < m_hRootItem->childCount(); ++i) freeData(m_hRootItem->child(i));
        DeleteItemTree(m_hRootItem);
        m_hRootItem = nullptr;
    }
    m_pRecordset->Close();
    m_pConn->Close();
}

// ---- Opening files ----

bool CKVDBTreeView::AddDBFile(const QString& path, const QString& table, const QString& idColumn,
                              const QString& parentColumn, const QString& nameColumn, const QString& flagColumn,
                              long rootParentId) {
    m_strLastFileError.clear();
    if (IsLoading()) {   // one file loads at a time
        m_strLastFileError = QStringLiteral("another file is still loading");
        return false;
    }
    // A file that is open already is shown once: two nodes of one file would
    // each edit the folder table without seeing the other's changes.
    if (const int open = FindOpenFile(path); open >= 0) {
        SelectItem(GetFileNode(open));
        if (m_nCurFile != open || !m_pConn->IsOpen()) {
            m_nCurFile = open;
            RepointConnection(open);
        }
        return true;
    }
    DBFileDesc desc;
    desc.strPath = path;
    desc.strTable = table;
    desc.strIdColumn = idColumn;
    desc.strNameColumn = nameColumn;
    desc.strParentColumn = parentColumn;
    desc.strFlagColumn = flagColumn;
    desc.lRootParentId = rootParentId;
    desc.pFile = std::make_shared<CBookmarkFile>(path);
    desc.pFile->SetConnection(m_pConn.get());
    for (auto signal : {&CBookmarkFile::fileChanged, &CBookmarkFile::rulesChanged, &CBookmarkFile::rowsChanged})
        connect(desc.pFile.get(), signal, this, &CKVDBTreeView::fileStateChanged);
    // Told after whatever noticed it has returned: a write that found the
    // file gone, an update pass, the mode watch.
    CBookmarkFile* made = desc.pFile.get();
    connect(made, &CBookmarkFile::fileFateChanged, this, [this, made] { OnFileFateChanged(made); },
            Qt::QueuedConnection);
    SetUpBookmarkFile(*desc.pFile);
    m_arrFiles.push_back(desc);

    const int previous = m_nCurFile;
    m_nCurFile = int(m_arrFiles.size()) - 1;
    HTREEITEM fileItem = LoadDBFile(m_nCurFile);
    if (!fileItem) {
        m_arrFiles.pop_back();
        m_nCurFile = previous;
        if (m_nCurFile >= 0) RepointConnection(m_nCurFile);
        return false;
    }
    desc.pFile->NoteReopened();   // the file the connection opened
    SelectItem(fileItem);
    m_nTotalFolders = int(GetFolderCount());
    m_nLoadedFolders = 0;
    // The progress report lets events in: a selection made meanwhile is
    // handled after the load, so the load reads its own file to the end.
    ++m_nLoading;
    m_bSelChangedWhileLoading = false;
    GetSubItem({{rootParentId, fileItem}});
    --m_nLoading;
    if (m_bSelChangedWhileLoading) {
        m_bSelChangedWhileLoading = false;
        OnSelChanged(currentItem(), fileItem);
    }
    OnFileLoaded(fileItem);
    return true;
}

void CKVDBTreeView::OnFileFateChanged(CBookmarkFile* file) {
    int index = -1;
    for (int i = 0; i < int(m_arrFiles.size()); ++i)
        if (m_arrFiles[size_t(i)].pFile.get() == file) index = i;
    if (index < 0) return;   // closed meanwhile
    // Work that has the file (a load, a task's walk, a write, Compress's
    // hold) ends first: it may be this program's own replacement.
    if (IsLoading() || IsConnectionTaskRunning() || file->IsHeld() || file->IsWriteUnderWay()) {
        QPointer<CBookmarkFile> later(file);
        QTimer::singleShot(TimeBudget::kBusyPauseMs * 10, this, [this, later] {
            if (later) OnFileFateChanged(later);
        });
        return;
    }
    QString movedTo;
    const CBookmarkFile::FileFate fate = file->GetFileFate(&movedTo);
    if (fate == CBookmarkFile::FileSame) return;   // put back, or this program's own new file
    QPointer<CBookmarkFile> alive(file);
    if (file->TakeFateNotice())
        platform::TxMessageBox(file->FateText(fate, movedTo), QStringLiteral("Tavlex"),
                               platform::MB_OK | platform::MB_ICONWARNING, this);
    if (!alive) return;
    if (fate == CBookmarkFile::FileReplaced) ReloadReplacedFile(file);
    emit fileStateChanged();
}

void CKVDBTreeView::ReloadReplacedFile(CBookmarkFile* file) {
    int index = -1;
    for (int i = 0; i < int(m_arrFiles.size()); ++i)
        if (m_arrFiles[size_t(i)].pFile.get() == file) index = i;
    if (index < 0) return;
    HTREEITEM oldNode = GetFileNode(index);
    if (!oldNode || IsLoading()) return;
    // The new file is read as if it were opened now, in the old one's place:
    // its folders, its title, its password and counters.
    const std::shared_ptr<CBookmarkFile> keep = m_arrFiles[size_t(index)].pFile;
    const int pos = m_hRootItem->indexOfChild(oldNode);
    const int previous = m_nCurFile;
    const bool wasCurrent = previous == index;
    m_pRecordset->Close();
    m_pConn->Close();
    m_nCurFile = index;
    DeleteItemAndData(oldNode);
    file->NoteReopened();   // a question while it opens lets events in: not told again
    HTREEITEM item = LoadDBFile(index);
    if (!item) {
        // Not a file that opens (another kind, or its password not given): it is closed.
        const QString path = m_arrFiles[size_t(index)].strPath;
        const QString reason = m_strLastFileError;
        RemoveFileDesc(index);
        m_nCurFile = std::min(wasCurrent ? index : (previous > index ? previous - 1 : previous),
                              int(m_arrFiles.size()) - 1);
        if (m_nCurFile >= 0) {
            if (HTREEITEM node = GetFileNode(m_nCurFile); node && wasCurrent) SelectItem(node);
            RepointConnection(m_nCurFile);
        }
        emit fileStateChanged();
        if (!reason.isEmpty())
            platform::TxMessageBox(QStringLiteral("Tavlex could not open the new file %1:\n%2.\nIt was closed.")
                                       .arg(QDir::toNativeSeparators(path), reason),
                                   QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    file->NoteReopened();   // the file the connection opened now
    if (pos >= 0 && m_hRootItem->indexOfChild(item) != pos) {
        const QSignalBlocker quiet(this);
        m_hRootItem->takeChild(m_hRootItem->indexOfChild(item));
        m_hRootItem->insertChild(pos, item);
    }
    m_nTotalFolders = int(GetFolderCount());
    m_nLoadedFolders = 0;
    ++m_nLoading;
    m_bSelChangedWhileLoading = false;
    GetSubItem({{m_arrFiles[size_t(index)].lRootParentId, item}});
    --m_nLoading;
    m_bSelChangedWhileLoading = false;
    // The mode watch follows the new file.
    m_pModeWatch->removePath(m_arrFiles[size_t(index)].strPath);
    syncModeWatch();
    if (wasCurrent) {
        SelectItem(item);
        OnFileLoaded(item);
        OnFilePathChanged(index);
    } else if (previous >= 0 && previous < int(m_arrFiles.size())) {
        m_nCurFile = previous;
        RepointConnection(previous);
    }
}

bool CKVDBTreeView::ConnectDBFile(int fileIndex) {
    const DBFileDesc* desc = GetFileDesc(fileIndex);
    if (!desc || m_bConnectWaiting) return false;
    const QString path = desc->strPath;
    // The open reads the file: another program's exclusive hold of it is
    // waited for with the window answering (and Cancel once the wait is
    // long), not in the engine's busy wait.
    const long timeout = m_pConn->GetCommandTimeout();
    m_pConn->SetCommandTimeout(0);
    const auto open = [this, &path] { return m_pConn->OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()); };
    const auto busy = [this] {
        const int code = m_pConn->GetLastErrorCode() & 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    };
    bool ok = open();
    if (!ok && busy()) {
        QPointer<CKVDBTreeView> self(this);
        m_bConnectWaiting = true;
        const std::function<bool()> step = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
            LetWindowDraw();
            if (!self) return false;
            ok = open();
            return !ok && busy();
        };
        const CBookmarkFile::WaitRunner runner = desc->pFile ? desc->pFile->GetWaitRunner() : CBookmarkFile::WaitRunner();
        const QString what = QStringLiteral("Waiting for another program to let go of the file...");
        if (runner) runner(what, step);
        else CBookmarkFile::RunWaitSteps(step);
        if (!self) return false;
        m_bConnectWaiting = false;
    }
    m_pConn->SetCommandTimeout(timeout);
    return ok;
}

bool CKVDBTreeView::RepointConnection(int fileIndex) {
    if (!GetFileDesc(fileIndex)) return false;
    if (ConnectDBFile(fileIndex)) {
        m_nReconnectFile = -1;
        return true;
    }
    m_nReconnectFile = fileIndex;
    m_nReconnectTriedAt = QDateTime::currentMSecsSinceEpoch();
    OnConnectFailed(GetFileDesc(fileIndex)->strPath, ConnectFailureReason(*m_pConn), false);
    return false;
}

void CKVDBTreeView::retryConnection() {
    if (m_nReconnectFile < 0 || m_bReconnecting || m_bConnectWaiting || IsLoading() || m_pConn->IsOpen()) return;
    if (m_nReconnectFile != m_nCurFile || !GetFileDesc(m_nReconnectFile)) {
        m_nReconnectFile = -1;   // another file is current: its own re-point decides
        return;
    }
    // Update passes ask for the connection several times a second; a file
    // that stays locked is tried about once a second, not on every ask.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_nReconnectTriedAt < 1000 && now >= m_nReconnectTriedAt) return;
    m_bReconnecting = true;
    m_nReconnectTriedAt = now;
    const bool ok = ConnectDBFile(m_nReconnectFile);
    m_bReconnecting = false;
    if (ok) {
        m_nReconnectFile = -1;
        return;
    }
    OnConnectFailed(GetFileDesc(m_nReconnectFile)->strPath, ConnectFailureReason(*m_pConn), true);
}

void CKVDBTreeView::EndConnectionTask() {
    if (m_nConnectionTasks > 0 && --m_nConnectionTasks == 0) emit ConnectionTasksEnded();
}

void CKVDBTreeView::SetBusyTimeout(long seconds) { m_pConn->SetCommandTimeout(seconds); }

void CKVDBTreeView::OnConnectFailed(const QString& path, const QString& reason, bool retried) {
    if (retried) return;   // said once; the command that needed the file fails on its own
    platform::TxMessageBox(QStringLiteral("Tavlex could not open the file %1:\n%2.\n"
                                          "It will try again when you next use the file.")
                               .arg(QDir::toNativeSeparators(path), reason),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
}

bool CKVDBTreeView::queryText(const QString& sql, const QString& column, QString& value) {
    if (!m_pRecordset->Open(sql) || m_pRecordset->IsEOF()) return false;
    QString v;
    if (!m_pRecordset->GetFieldText(column, v)) return false;
    value = v;
    return true;
}

bool CKVDBTreeView::queryLong(const QString& sql, const QString& column, long& value) {
    if (!m_pRecordset->Open(sql) || m_pRecordset->IsEOF()) return false;
    long v = 0;
    if (!m_pRecordset->GetFieldLong(column, v)) return false;
    value = v;
    return true;
}

bool CKVDBTreeView::AskPassword(const QString& storedDigest) {
    uikit::CPasswordDlg dlg(this);
    dlg.m_nMode = 2;
    dlg.m_strStoredPwd = storedDigest;
    return dlg.DoModal() == 1;
}

HTREEITEM CKVDBTreeView::LoadDBFile(int fileIndex) {
    DBFileDesc* desc = GetFileDesc(fileIndex);
    if (!desc) return nullptr;
    if (!ConnectDBFile(fileIndex)) {
        m_strLastFileError = ConnectFailureReason(*m_pConn);
        return nullptr;
    }

    QString needPwd;
    const bool switchRead =
        queryText(QStringLiteral("select is_need_openpwd from tx_file"), QStringLiteral("is_need_openpwd"), needPwd);
    // A switch that cannot be read still leaves a stored digest guarding the file.
    if (needPwd == QLatin1String("Y") || !switchRead) {
        QString digest;
        const bool digestRead =
            queryText(QStringLiteral("select open_pwd from tx_file"), QStringLiteral("open_pwd"), digest);
        // A file that asks for its password but whose digest cannot be read
        // stays shut. Without a stored digest no entry could ever match: the
        // switch alone must not lock the owner out.
        const bool refused = needPwd == QLatin1String("Y") && !digestRead;
        if (refused || (!digest.isEmpty() && !AskPassword(digest))) {
            m_pConn->Close();
            return nullptr;
        }
    }

    desc = GetFileDesc(fileIndex);   // the array may have changed while the dialog was up
    if (!desc) {
        m_pConn->Close();
        return nullptr;
    }
    QString title;
    if (!queryText(QStringLiteral("select file_title from tx_file"), QStringLiteral("file_title"), title)) title.clear();

    auto* item = new QTreeWidgetItem(QStringList{FileNodeLabel(title, desc->strPath)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setIcon(0, MakeIcon(QStyle::SP_DriveHDIcon, QStyle::SP_DialogOpenButton));
    item->setData(0, kDataRole, QVariant::fromValue(quintptr(TreeNodeData::ForFile(fileIndex).release())));
    SetBold(item);
    m_hRootItem->addChild(item);
    m_hRootItem->setExpanded(true);

    QString modifyPwd;
    if (queryText(QStringLiteral("select modify_pwd from tx_file"), QStringLiteral("modify_pwd"), modifyPwd) && desc->pFile)
        desc->pFile->SetOpenedModifyPassword(modifyPwd);
    queryLong(QStringLiteral("select modify_times from tx_file"), QStringLiteral("modify_times"), desc->lModifyTimes);
    QString monitor;
    if (queryText(QStringLiteral("select enable_monitor_cb from tx_file"), QStringLiteral("enable_monitor_cb"),
                  monitor))
        desc->bMonitorOn = monitor == QLatin1String("Y");
    queryLong(QStringLiteral("select monitor_type_id from tx_file"), QStringLiteral("monitor_type_id"),
              desc->lMonitorFolderId);
    desc->bReadOnly = IsFileReadOnly(fileIndex);
    m_pRecordset->Close();

    EnableClipboardMonitor(desc->bMonitorOn);
    return item;
}

void CKVDBTreeView::GetSubItem(const std::vector<std::pair<long, HTREEITEM>>& pairs) {
    if (!GetCurFileDesc()) return;
    const DBFileDesc names = *GetCurFileDesc();   // a copy: the array may grow meanwhile
    const DBFileDesc* desc = &names;
    OnLoadStart(m_nTotalFolders);
    LoadFolderLevels(
        *m_pRecordset, pairs,
        FolderLevelsStatement(desc->strTable, desc->strIdColumn, desc->strNameColumn, desc->strParentColumn,
                              desc->strFlagColumn),
        desc->strIdColumn, desc->strNameColumn, desc->strParentColumn,
        [this](const QString& name, long id, HTREEITEM parentItem) { return MakeFolderItem(name, id, parentItem); },
        [this](HTREEITEM parentItem, const QList<HTREEITEM>& items) {
            // With a layout pending the view lays its rows out once when
            // events next come in, not looking up the parent among every
            // shown row (another file's open folders) on each insertion.
            scheduleDelayedItemsLayout();
            parentItem->addChildren(items);
            for (qsizetype i = 0; i < items.size(); ++i) OnLoadProgress(++m_nLoadedFolders, m_nTotalFolders);
        },
        // Many folders: read beside the window, which draws while they come in.
        desc->strPath, LetWindowDraw);
}

HTREEITEM CKVDBTreeView::InsertFolderItem(const QString& name, long folderId, HTREEITEM parent) {
    HTREEITEM item = MakeFolderItem(name, folderId, parent);
    if (!item) return nullptr;
    // As while a file opens: the rows are laid out again once, rather than
    // the parent sought among every shown row (an import adds many).
    scheduleDelayedItemsLayout();
    parent->addChild(item);
    return item;
}

HTREEITEM CKVDBTreeView::MakeFolderItem(const QString& name, long folderId, HTREEITEM parent) {
    if (!parent) return nullptr;
    HTREEITEM fileItem = IsFolderItem(parent) ? GetFolderInfo(parent)->hFileItem : parent;
    return new KvdbFolderItem(name, fileItem, folderId);
}

bool CKVDBTreeView::SaveFileAs(const QString& newPath) {
    m_strLastFileError.clear();
    DBFileDesc* desc = GetCurFileDesc();
    if (!desc) {
        m_strLastFileError = QStringLiteral("no file is open");
        return false;
    }
    if (IsLoading()) {
        m_strLastFileError = QStringLiteral("a file is still loading");
        return false;
    }
    // Copying over another open file would change it under its own node.
    const int open = FindOpenFile(newPath);
    if (open >= 0 && open != m_nCurFile) {
        platform::TxMessageBox(QStringLiteral("The file %1 is open in Tavlex.\nClose it before saving another "
                                              "file in its place.").arg(newPath),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
        return false;
    }
    const int index = m_nCurFile;
    if (open == index) return RepointConnection(index);   // the file itself: nothing to copy
    const QString source = desc->strPath;
    // The file stays open where it is until its copy is complete and sound.
    QString error;
    bool moved = false;
    // The checks follow the file to its new name while nothing writes it.
    const auto follow = [&] {
        const DBFileDesc* d = GetFileDesc(index);
        if (!d || d->strPath != source) return;
        OnFileSavedAs(source, newPath);
        moved = true;
    };
    if (!CopyCurFileTo(newPath, &error, follow)) {
        m_strLastFileError = error;
        return false;
    }
    desc = GetFileDesc(index);
    if (!moved || !desc || desc->strPath != source) {
        m_strLastFileError = QStringLiteral("the file was closed while it was copied");
        return false;
    }
    // An untitled file's node names the file: it names the new one now.
    HTREEITEM node = GetFileNode(index);
    const bool untitled = node && node->text(0) == FileNodeLabel(QString(), source);
    desc->strPath = newPath;
    if (untitled) node->setText(0, FileNodeLabel(QString(), newPath));
    if (desc->pFile) desc->pFile->SetPath(newPath);
    if (index != m_nCurFile) {   // another file became current meanwhile: it keeps the connection
        OnFilePathChanged(index);
        return true;
    }
    m_pRecordset->Close();
    const bool repointed = RepointConnection(index);
    OnFilePathChanged(index);
    return repointed;
}

bool CKVDBTreeView::CopyCurFileTo(const QString& target, QString* error, const std::function<void()>& whileHeld) {
    const QString source = GetCurFilePath();
    if (source.isEmpty()) {
        if (error) *error = QStringLiteral("no file is open");
        return false;
    }
    QString why;
    // Released however the copy ends.
    CBookmarkFile::HoldGuard hold(GetCurBookmarkFile(), &why);
    if (!hold) {
        if (error) *error = why.isEmpty() ? QStringLiteral("no file is open") : why;
        return false;
    }
    CBookmarkFileCopy copy;
    copy.SetClearCheckingMarks(true);   // no check of this program works on the copy
    // The check of the copy is one long statement: the window repaints meanwhile.
    copy.SetIdle(LetWindowDraw);
    // A file another program removed, moved or replaced is copied from the
    // connection that still has it open: what the window shows is kept.
    const CBookmarkFile* file = GetCurBookmarkFile();
    CQDDBConnect* open = file && file->GetFileFate() != CBookmarkFile::FileSame ? GetConnection() : nullptr;
    bool ok = copy.Begin(source, target, open);
    bool cancelled = false;
    if (ok) {
        cancelled = !FrameServices().RunSteps([&](StepProgress& progress) {
            const bool more = copy.Step();
            progress.path = target;
            progress.done = (unsigned long)copy.GetPagesDone();
            progress.total = (unsigned long)copy.GetPageCount();
            progress.item = QStringLiteral("Save as...");
            return more;
        });
        ok = !cancelled && copy.Finish();
    }
    if (!ok) copy.Abort();
    if (ok && whileHeld) whileHeld();
    hold.release();
    if (!ok && error) *error = cancelled ? QString() : copy.GetError();
    return ok;
}

bool CKVDBTreeView::UpdateFileProperty(const QString& column, const QString& value, bool quoted) {
    QString sql;
    if (quoted) {
        QString v = value;
        CQDDBRecordset::EscapeQuotes(v);
        sql = QStringLiteral("update tx_file set %1 = '%2' where file_id = 1").arg(column, v);
    } else {
        sql = QStringLiteral("update tx_file set %1 = %2 where file_id = 1").arg(column, value);
    }
    const QString failed = QStringLiteral("Failed to update file property!");
    if (!GetConnection()) {
        ShowErrorBox(failed, this);
        return false;
    }
    QString what;
    if (column == QLatin1String("file_title"))
        what = QStringLiteral("The new title \"%1\" of the file").arg(value.left(300));
    else if (column == QLatin1String("last_modifier"))
        what = QStringLiteral("The name of the user who last changed the file (\"%1\")").arg(value.left(300));
    else
        what = QStringLiteral("The file's %1 \"%2\"").arg(column, value.left(300));
    if (!BeginCurFileWrite(what, false)) return false;
    return EndCurFileWrite(m_pRecordset->Open(sql), failed);
}

// ---- Items ----

TreeNodeData* CKVDBTreeView::GetNodeData(HTREEITEM item) const {
    if (!item || item == m_hRootItem) return nullptr;
    if (item->type() == KvdbFolderItem::kType) return static_cast<KvdbFolderItem*>(item)->NodeData();
    return reinterpret_cast<TreeNodeData*>(item->data(0, kDataRole).value<quintptr>());
}

bool CKVDBTreeView::IsFileItem(HTREEITEM item) const {
    const TreeNodeData* d = GetNodeData(item);
    return d && d->nKind == TreeNodeData::FileNode;
}

bool CKVDBTreeView::IsFolderItem(HTREEITEM item) const {
    const TreeNodeData* d = GetNodeData(item);
    return d && d->nKind == TreeNodeData::FolderNode;
}

HTREEITEM CKVDBTreeView::GetFileItem(HTREEITEM item) const {
    const TreeNodeData* d = GetNodeData(item);
    if (!d) return nullptr;
    return d->nKind == TreeNodeData::FileNode ? item : d->folder.hFileItem;
}

int CKVDBTreeView::GetFileIndex(HTREEITEM item) const {
    const TreeNodeData* d = GetNodeData(GetFileItem(item));
    return d ? d->nFileIndex : -1;
}

FolderNodeInfo* CKVDBTreeView::GetFolderInfo(HTREEITEM item) const {
    TreeNodeData* d = GetNodeData(item);
    return d && d->nKind == TreeNodeData::FolderNode ? &d->folder : nullptr;
}

long CKVDBTreeView::GetItemFolderId(HTREEITEM item) const {
    const FolderNodeInfo* f = GetFolderInfo(item);
    return f ? f->lFolderId : -1;
}

bool CKVDBTreeView::IsSameFile(HTREEITEM a, HTREEITEM b) const {
    if (IsRootItem(b)) return true;
    if (!a || IsRootItem(a)) return false;
    return GetFileItem(a) == GetFileItem(b);
}

QString CKVDBTreeView::GetFolderPath(HTREEITEM item) const {
    if (!item) item = m_hSelItem;
    if (!item || IsRootItem(item)) return QStringLiteral("Just enjoy Tavlex!");
    QStringList parts;
    for (HTREEITEM it = item; it && it != m_hRootItem; it = it->parent()) parts.append(it->text(0));
    QString path;
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) path += *part + QLatin1Char('\\');
    return path;
}

HTREEITEM CKVDBTreeView::GetNextTreeItem(HTREEITEM item) const {
    if (!item) return nullptr;
    if (item->childCount() > 0) return item->child(0);
    for (HTREEITEM it = item; it; it = it->parent()) {
        HTREEITEM parent = it->parent();
        if (parent) {
            const int i = parent->indexOfChild(it);
            if (i + 1 < parent->childCount()) return parent->child(i + 1);
        } else {
            const int i = indexOfTopLevelItem(it);
            if (i >= 0 && i + 1 < topLevelItemCount()) return topLevelItem(i + 1);
        }
    }
    return nullptr;
}

HTREEITEM CKVDBTreeView::GetLastTreeItem(HTREEITEM item) const {
    if (!item) {
        if (topLevelItemCount() == 0) return nullptr;
        item = topLevelItem(topLevelItemCount() - 1);
    }
    while (item->childCount() > 0) item = item->child(item->childCount() - 1);
    return item;
}

HTREEITEM CKVDBTreeView::GetPrevTreeItem(HTREEITEM item) const {
    if (!item) return nullptr;
    HTREEITEM parent = item->parent();
    const int i = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    if (i > 0) return GetLastTreeItem(parent ? parent->child(i - 1) : topLevelItem(i - 1));
    return parent;
}

HTREEITEM CKVDBTreeView::FindFolderItem(long folderId, bool forward, HTREEITEM start) const {
    if (!start) start = GetFileItem(m_hSelItem);
    if (!start) start = GetFileNode(m_nCurFile);   // the root is selected: the current file
    HTREEITEM file = GetFileItem(start);
    if (!file) return nullptr;
    // Folder ids repeat across files, so the walk goes round the start's
    // file only: off its end it goes on from the file's other end.
    HTREEITEM item = start;
    for (;;) {
        item = forward ? GetNextTreeItem(item) : GetPrevTreeItem(item);
        if (!item || GetFileItem(item) != file) item = forward ? file : GetLastTreeItem(file);
        if (item == start) return nullptr;
        if (IsFolderItem(item) && GetItemFolderId(item) == folderId) return item;
    }
}

bool CKVDBTreeView::HasSelectedItem() const { return IsFileItem(m_hSelItem) || IsFolderItem(m_hSelItem); }

QString CKVDBTreeView::GetCurFilePath() const {
    return m_nCurFile >= 0 && m_nCurFile < int(m_arrFiles.size()) ? m_arrFiles[m_nCurFile].strPath : QString();
}

QString CKVDBTreeView::GetCurrentFileTitle() const {
    HTREEITEM file = GetFileItem(m_hSelItem);
    // With the root selected the current file is still the one the connection reads.
    if (!file) file = GetFileNode(m_nCurFile);
    return file ? file->text(0) : QString();
}

CQDDBConnect* CKVDBTreeView::GetConnection() const {
    if (!m_pConn->IsOpen() && m_nReconnectFile >= 0) const_cast<CKVDBTreeView*>(this)->retryConnection();
    return m_pConn->IsOpen() ? m_pConn.get() : nullptr;
}

int CKVDBTreeView::FindOpenFile(const QString& path) const {
    const QString wanted = CanonicalPath(path);
    for (int i = 0; i < int(m_arrFiles.size()); ++i)
        if (CanonicalPath(m_arrFiles[i].strPath) == wanted) return i;
    return -1;
}

DBFileDesc* CKVDBTreeView::GetFileDesc(int index) {
    return index >= 0 && index < int(m_arrFiles.size()) ? &m_arrFiles[index] : nullptr;
}

const DBFileDesc* CKVDBTreeView::GetFileDesc(int index) const {
    return index >= 0 && index < int(m_arrFiles.size()) ? &m_arrFiles[index] : nullptr;
}

HTREEITEM CKVDBTreeView::GetFileNode(int index) const {
    for (int i = 0; i < m_hRootItem->childCount(); ++i) {
        HTREEITEM child = m_hRootItem->child(i);
        if (GetNodeData(child) && GetNodeData(child)->nFileIndex == index) return child;
    }
    return nullptr;
}

void CKVDBTreeView::RemoveFileDesc(int index) {
    if (index < 0 || index >= int(m_arrFiles.size())) return;
    m_arrFiles.erase(m_arrFiles.begin() + index);
    for (int i = 0; i < m_hRootItem->childCount(); ++i) {
        TreeNodeData* d = GetNodeData(m_hRootItem->child(i));
        if (d && d->nFileIndex > index) --d->nFileIndex;
    }
}

void CKVDBTreeView::freeData(HTREEITEM item) {
    // Level by level in growing lists: no depth or width bound.
    std::vector<HTREEITEM> level{item};
    while (!level.empty()) {
        std::vector<HTREEITEM> next;
        for (HTREEITEM it : level) {
            if (it->type() == KvdbFolderItem::kType) {
                static_cast<KvdbFolderItem*>(it)->FreeNodeData();
            } else {
                delete GetNodeData(it);
                it->setData(0, kDataRole, QVariant());
            }
            for (int i = 0; i < it->childCount(); ++i) next.push_back(it->child(i));
        }
        level = std::move(next);
    }
}

void CKVDBTreeView::forgetExpandedBelow(HTREEITEM item) {
    // The view checks every expanded item against removed rows, and again as
    // it lays itself out after them. A file's node may hold tens of thousands:
    // every item is collapsed at once, and those of the other files opened
    // again under the relayout that is due anyway. No one is told: the items
    // close only on their way out.
    const QSignalBlocker quiet(this);
    std::vector<HTREEITEM> keep;
    std::vector<HTREEITEM> level{m_hRootItem};
    while (!level.empty()) {
        std::vector<HTREEITEM> next;
        for (HTREEITEM it : level) {
            if (it == item || it->childCount() == 0) continue;
            if (it->isExpanded()) keep.push_back(it);
            for (int i = 0; i < it->childCount(); ++i) next.push_back(it->child(i));
        }
        level = std::move(next);
    }
    collapseAll();
    scheduleDelayedItemsLayout();
    for (HTREEITEM it : keep) it->setExpanded(true);
}

void CKVDBTreeView::DeleteItemTree(QTreeWidgetItem* item) {
    if (!item) return;
    // An item deletes its children from within its own destructor, one call
    // per level; taken apart here first, no depth of folders runs out of stack.
    if (QTreeWidgetItem* parent = item->parent()) parent->removeChild(item);
    else if (QTreeWidget* view = item->treeWidget()) view->takeTopLevelItem(view->indexOfTopLevelItem(item));
    // Taken from the deepest level up: an item's children are leaves by the
    // time they are taken, and taking a child visits all that is below it.
    std::vector<QTreeWidgetItem*> order{item};
    for (size_t i = 0; i < order.size(); ++i)
        for (int c = 0; c < order[i]->childCount(); ++c) order.push_back(order[i]->child(c));
    for (size_t i = order.size(); i-- > 0;)
        if (order[i]->childCount() > 0) qDeleteAll(order[i]->takeChildren());
    delete item;
}

namespace {
// Frees detached item trees a piece per turn of events; what is left when the
// application ends goes with it.
class CItemTreeFreer : public QObject {
public:
    CItemTreeFreer(std::vector<QTreeWidgetItem*> items, int stepMs) : QObject(qApp), m_work(std::move(items)), m_nStepMs(stepMs) {}
    ~CItemTreeFreer() override {
        for (QTreeWidgetItem* item : m_work) CKVDBTreeView::DeleteItemTree(item);
    }
    void Step() {
        QElapsedTimer clock;
        clock.start();
        // At least one item a turn; an item's children wait their turn, so no
        // piece grows with a folder's size or depth.
        do {
            QTreeWidgetItem* item = m_work.back();
            m_work.pop_back();
            const QList<QTreeWidgetItem*> children = item->takeChildren();
            m_work.insert(m_work.end(), children.begin(), children.end());
            delete item;
        } while (!m_work.empty() && clock.elapsed() < m_nStepMs);
        if (m_work.empty()) deleteLater();
        else QTimer::singleShot(0, this, [this] { Step(); });
    }

private:
    std::vector<QTreeWidgetItem*> m_work;
    int m_nStepMs;
};
} // namespace

void CKVDBTreeView::FreeItemTreesInSteps(std::vector<QTreeWidgetItem*> items, int stepMs) {
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    if (items.empty()) return;
    if (!qApp) {
        for (QTreeWidgetItem* item : items) DeleteItemTree(item);
        return;
    }
    auto* freer = new CItemTreeFreer(std::move(items), stepMs);
    QTimer::singleShot(0, freer, [freer] { freer->Step(); });
}

bool CKVDBTreeView::DeleteItemAndData(HTREEITEM item) {
    if (!item || item == m_hRootItem) return false;
    // The view tells of a new current item only when the current one itself
    // goes; a selection further down the deleted branch would be left
    // pointing at a deleted item.
    const HTREEITEM selected = m_hSelItem;
    bool selectionGoes = false;
    for (HTREEITEM up = selected; up && !selectionGoes; up = up->parent()) selectionGoes = up == item;
    ++m_nDeleting;
    freeData(item);
    if (m_hRootItem && item->parent() == m_hRootItem) forgetExpandedBelow(item);
    // Taken out now, freed a piece per turn of events: a file of tens of
    // thousands of folders closes without the window waiting for them.
    if (QTreeWidgetItem* parent = item->parent()) parent->removeChild(item);
    else takeTopLevelItem(indexOfTopLevelItem(item));
    FreeItemTreesInSteps({item}, kTreeFreeStepMs);
    --m_nDeleting;
    if (selectionGoes && m_hSelItem == selected) {
        m_hSelItem = nullptr;
        OnSelChanged(currentItem(), nullptr);
    }
    return true;
}


void CKVDBTreeView::SelectItem(HTREEITEM item) { setCurrentItem(item); }

QString CKVDBTreeView::FileNodeLabel(const QString& title, const QString& path) {
    if (!title.isEmpty()) return title;
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("Untitled file") : QStringLiteral("Untitled file (%1)").arg(name);
}

void CKVDBTreeView::SetFileNodeTitle(int index, const QString& title) {
    const DBFileDesc* desc = GetFileDesc(index);
    if (HTREEITEM node = GetFileNode(index); node && desc) node->setText(0, FileNodeLabel(title, desc->strPath));
}

// ---- Selection ----

void CKVDBTreeView::ModifyTreeStyle(unsigned remove, unsigned add) {
    m_nTreeStyle = (m_nTreeStyle & ~remove) | add;
    applyTreeStyle();
}

void CKVDBTreeView::SetTreeColors(const QColor& text, const QColor& back) {
    CListColorHelper::SetListColors(this, text, back);
}

void CKVDBTreeView::SetMouseTrack(bool track) {
    if (track) ModifyTreeStyle(0, TVS_TRACKSELECT);
    else ModifyTreeStyle(TVS_TRACKSELECT, 0);
}

void CKVDBTreeView::applyTreeStyle() {
    const bool track = (m_nTreeStyle & TVS_TRACKSELECT) != 0;
    setMouseTracking(track);
    viewport()->setAttribute(Qt::WA_Hover, track);
    // Items become editable once in-place renaming writes the file; the
    // style records whether the selection may be renamed or dragged.
    setEditTriggers((m_nTreeStyle & TVS_EDITLABELS) ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                                    : QAbstractItemView::NoEditTriggers);
    setDragEnabled(!(m_nTreeStyle & TVS_DISABLEDRAGDROP));
}

void CKVDBTreeView::OnSelChanged(HTREEITEM newItem, HTREEITEM oldItem) {
    m_hSelItem = newItem;
    emit selectedItemChanged();
    if (m_nLoading > 0) {
        m_bSelChangedWhileLoading = true;
        return;
    }
    if (IsRootItem(newItem) || !newItem) {
        ModifyTreeStyle(TVS_EDITLABELS, TVS_DISABLEDRAGDROP);
    } else if (IsFileItem(newItem)) {
        ModifyTreeStyle(0, TVS_EDITLABELS | TVS_DISABLEDRAGDROP);
    } else {
        ModifyTreeStyle(TVS_DISABLEDRAGDROP, TVS_EDITLABELS);
    }
    if (m_nDeleting == 0 && oldItem && newItem && !IsSameFile(oldItem, newItem)) {
        const int index = GetFileIndex(newItem);
        if (index >= 0 && index != m_nCurFile) {
            m_nCurFile = index;
            RepointConnection(m_nCurFile);
        }
    }
    m_lSelFolderId = -1;
    if (IsFolderItem(newItem)) {
        m_lSelFolderId = GetItemFolderId(newItem);
        AddFolderHistory(newItem, newItem->text(0));
    }
    OnFolderSelected(m_lSelFolderId);
}

// ---- Counts ----

long CKVDBTreeView::countQuery(const QString& sql, const QString& column) {
    long n = 0;
    if (!GetConnection() || !queryLong(sql, column, n)) n = 0;
    m_pRecordset->Close();
    return n;
}

long CKVDBTreeView::GetFolderCount() {
    return countQuery(QStringLiteral("select count(*) as TCount from tx_type"), QStringLiteral("TCount"));
}
long CKVDBTreeView::GetUrlCount() {
    return countQuery(QStringLiteral("select count(*) as UCount from tx_url"), QStringLiteral("UCount"));
}
long CKVDBTreeView::GetUpdatedUrlCount() {
    return countQuery(QStringLiteral("select count(*) as UCount from tx_url \t\twhere url_isupdated = 'Y'"),
                      QStringLiteral("UCount"));
}
long CKVDBTreeView::GetValidUrlCount() {
    return countQuery(QStringLiteral("select count(*) as UCount from tx_url \t\twhere url_isvalid = 'Y'"),
                      QStringLiteral("UCount"));
}
long CKVDBTreeView::GetDuplicatedUrlCount() {
    return countQuery(QStringLiteral("select count(*) as UCount from tx_url \t\twhere url_isduplicated = 'Y'"),
                      QStringLiteral("UCount"));
}

// ---- Context menu ----

void CKVDBTreeView::contextMenuEvent(QContextMenuEvent* event) {
    const bool key = event->reason() == QContextMenuEvent::Keyboard && currentItem();
    const QPoint pos = key ? visualItemRect(currentItem()).topLeft() : event->pos();
    HTREEITEM item = key ? currentItem() : HitTestIconOrLabel(pos);
    if (!item) return;
    SelectItem(item);
    ShowContextMenu(viewport()->mapToGlobal(pos), item);
}

void CKVDBTreeView::mousePressEvent(QMouseEvent* event) {
    // A right press selects nothing: the context menu selects the item it is for.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

HTREEITEM CKVDBTreeView::HitTestIconOrLabel(const QPoint& pos) const {
    HTREEITEM item = itemAt(pos);
    if (!item) return nullptr;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.icon = item->icon(0);
    if (!opt.icon.isNull()) opt.features |= QStyleOptionViewItem::HasDecoration;
    auto* delegate = qobject_cast<QStyledItemDelegate*>(itemDelegateForIndex(indexFromItem(item)));
    opt.text = delegate ? delegate->displayText(item->data(0, Qt::DisplayRole), locale()) : item->text(0);
    if (item->font(0) != font()) opt.font = item->font(0);
    opt.fontMetrics = QFontMetrics(opt.font);
    const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, this);
    QRect label = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    label.setWidth(qMin(label.width(), opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin));
    return icon.contains(pos) || label.contains(pos) ? item : nullptr;
}

void CKVDBTreeView::ShowContextMenu(const QPoint& screenPos, HTREEITEM item) {
    if (m_nContextMenuId == 0 || !item || IsRootItem(item)) return;
    QWidget* owner = uikit::GetMainWnd();
    QMenu menu(owner ? owner : this);
    BuildContextMenu(menu, m_nContextMenuId);
    if (menu.isEmpty()) return;
    if (owner) owner->raise();
    menu.exec(screenPos);
}

// ---- folder editing

namespace {
// The in-place editor hands its text to the tree, which writes it first: the
// label changes only when the file took the new name. Labels are drawn cut.
class LabelEditDelegate : public uikit::CShownTextDelegate {
public:
    using Commit = std::function<bool(const QModelIndex&, const QString&)>;
    LabelEditDelegate(QObject* parent, Commit commit) : CShownTextDelegate(parent), m_commit(std::move(commit)) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit) return;
        const QString text = edit->text();
        const QString label = index.data(Qt::EditRole).toString();
        if (text == label) return;
        // An editor holds at most its maximum length: a longer label the user
        // did not change must not come back cut.
        if (label.size() > edit->maxLength() && text == label.left(edit->maxLength())) return;
        if (m_commit(index, text)) model->setData(index, text, Qt::EditRole);
    }

private:
    Commit m_commit;
};
} // namespace

void CKVDBTreeView::InstallLabelEditor() {
    setItemDelegate(new LabelEditDelegate(this, [this](const QModelIndex& index, const QString& text) {
        HTREEITEM item = itemFromIndex(index);
        return item && OnEndLabelEdit(item, text);
    }));
}

bool CKVDBTreeView::isCurFileReadOnly() const { return IsFileReadOnly(m_nCurFile); }

bool CKVDBTreeView::IsFileReadOnly(int fileIndex) const {
    const CBookmarkFile* file = GetBookmarkFile(fileIndex);
    return !file || file->IsReadOnly();
}

bool CKVDBTreeView::IsFileHeld(int fileIndex) const {
    const CBookmarkFile* file = GetBookmarkFile(fileIndex);
    return file && file->IsHeld();
}

bool CKVDBTreeView::IsAnyFileHeld() const {
    for (int i = 0; i < int(m_arrFiles.size()); ++i)
        if (IsFileHeld(i)) return true;
    return false;
}

bool CKVDBTreeView::IsAnyFileWriteUnderWay() const {
    for (int i = 0; i < int(m_arrFiles.size()); ++i)
        if (const CBookmarkFile* file = GetBookmarkFile(i); file && file->IsWriteUnderWay()) return true;
    return false;
}

CBookmarkFile* CKVDBTreeView::GetBookmarkFile(int fileIndex) const {
    const DBFileDesc* desc = GetFileDesc(fileIndex);
    return desc ? desc->pFile.get() : nullptr;
}

CBookmarkFile* CKVDBTreeView::FindBookmarkFile(const QString& path) const {
    return GetBookmarkFile(FindOpenFile(path));
}

void CKVDBTreeView::SetUpBookmarkFile(CBookmarkFile& file) {
    // Waits for a lock or a hold run under the window's progress, which has Cancel.
    // The runner lives in the file, which may be closed while it waits.
    QPointer<CBookmarkFile> waiting(&file);
    file.SetWaitRunner([waiting](const QString& what, const std::function<bool()>& step) {
        return FrameServices().RunSteps([&](StepProgress& progress) {
            if (waiting) progress.path = QDir::toNativeSeparators(waiting->GetPath());
            progress.item = what;
            return step();
        });
    });
}

bool CKVDBTreeView::HoldFile(const QString& path, QString* why) {
    CBookmarkFile* file = FindBookmarkFile(path);
    if (!file) {
        if (why) *why = QStringLiteral("the file is not open");
        return false;
    }
    return file->Hold(why);
}

void CKVDBTreeView::ReleaseFile(const QString& path) {
    if (CBookmarkFile* file = FindBookmarkFile(path)) file->Release();
}

bool CKVDBTreeView::TellIfCurFileHeld() {
    if (!IsFileHeld(m_nCurFile)) return false;
    // Said, not waited for: a busy wait here would freeze the window the task lets events in.
    platform::TxMessageBox(QStringLiteral("The file %1 is busy: Tavlex is copying or compressing it.\n"
                                          "Try again when that has ended.")
                               .arg(QDir::toNativeSeparators(GetCurFilePath())),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
    return true;
}

bool CKVDBTreeView::CanWriteCurFile() { return !IsFileReadOnly(m_nCurFile) && !TellIfCurFileHeld(); }

bool CKVDBTreeView::BeginCurFileWrite(const QString& notWritten, bool askPassword, QWidget* owner) {
    CBookmarkFile* file = GetCurBookmarkFile();
    QString why;
    const CBookmarkFile::WriteResult begun =
        file ? file->BeginWrite(askPassword, &why) : CBookmarkFile::NotOpen;
    if (begun == CBookmarkFile::WriteBegun) return true;
    if (begun == CBookmarkFile::PasswordRefused) return false;   // the user said no
    if (why.isEmpty()) why = QStringLiteral("No bookmark file is open.");
    if (begun == CBookmarkFile::Gone) file->MarkFateTold();   // said here
    platform::TxMessageBox(why + QStringLiteral("\n\n") + notWritten + QStringLiteral(" was not written."),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, owner ? owner : this);
    return false;
}

bool CKVDBTreeView::CheckCurFileWriteRules(const QString& notWritten, bool askPassword, QWidget* owner) {
    CBookmarkFile* file = GetCurBookmarkFile();
    QString why;
    const CBookmarkFile::WriteResult ok = file ? file->CheckWriteRules(askPassword, &why) : CBookmarkFile::NotOpen;
    if (ok == CBookmarkFile::WriteBegun) return true;
    if (ok == CBookmarkFile::PasswordRefused) return false;
    if (why.isEmpty()) why = QStringLiteral("No bookmark file is open.");
    if (ok == CBookmarkFile::Gone) file->MarkFateTold();   // said here
    platform::TxMessageBox(why + QStringLiteral("\n\n") + notWritten + QStringLiteral(" was not written."),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, owner ? owner : this);
    return false;
}

bool CKVDBTreeView::EndCurFileWrite(bool ok, const QString& failText, QWidget* owner) {
    if (!owner) owner = this;
    CBookmarkFile* file = GetCurBookmarkFile();
    if (!file || !file->IsWriting()) {
        if (!ok) ShowErrorBox(failText, owner);
        return false;
    }
    CQDDBConnect* conn = file->GetConnection();
    QString why;
    if (ok && file->CommitWrite(&why)) return true;
    if (!ok) {
        why = conn && conn->GetConnection() ? QString::fromUtf8(sqlite3_errmsg(conn->GetConnection())) : QString();
        file->RollbackWrite();
    }
    ShowErrorBox(why.isEmpty() || why == QLatin1String("not an error") ? failText
                                                                        : failText + QStringLiteral("\n\n") + why,
                 owner);
    return false;
}

bool CKVDBTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Names of a read-only file are not edited in place, however the edit starts.
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged) {
        HTREEITEM item = itemFromIndex(index);
        if (!item || (!IsFileItem(item) && !IsFolderItem(item)) || isCurFileReadOnly() ||
            GetFileIndex(item) != m_nCurFile)
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void CKVDBTreeView::EditSelectedLabel() {
    HTREEITEM item = m_hSelItem;
    if (!IsFileItem(item) && !IsFolderItem(item)) return;
    scrollToItem(item);
    setFocus();
    edit(indexFromItem(item), QAbstractItemView::EditKeyPressed, nullptr);
}

bool CKVDBTreeView::OnEndLabelEdit(HTREEITEM item, const QString& text) {
    // A file that became read-only or went away while the name was typed:
    // the write refuses and says so, with the name typed.
    if (text.trimmed().isEmpty() || GetFileIndex(item) != m_nCurFile) return false;
    if (IsFolderItem(item)) return UpdateFolderRecord(GetItemFolderId(item), text);
    if (IsFileItem(item)) return UpdateFileProperty(QStringLiteral("file_title"), text, true);
    return false;
}

bool CKVDBTreeView::execFolderStatement(const QString& sql) {
    return GetConnection() && m_pRecordset->Open(sql);
}

long CKVDBTreeView::AddFolderRecord(const QString& name, long parentId) {
    const QString failed = QStringLiteral("Failed to Add new item!");
    if (!GetCurFileDesc() || !GetConnection()) {
        ShowErrorBox(failed, this);
        return -1;
    }
    const QString what = QStringLiteral("The new folder \"%1\"").arg(name);
    if (!BeginCurFileWrite(what, false) || !FolderWriteFits(-1, parentId, what)) return -1;
    const DBFileDesc* desc = GetCurFileDesc();
    CQDDBRowEditor row;
    const bool ok = desc && GetConnection() && row.Open(desc->strTable, desc->strIdColumn, -1, GetConnection()) &&
                    row.SetText(desc->strNameColumn, name) && row.SetLong(desc->strParentColumn, parentId) &&
                    row.Update();
    if (!EndCurFileWrite(ok, failed)) return -1;
    return row.GetKeyValue();
}

HTREEITEM CKVDBTreeView::AddFolder(const QString& name, HTREEITEM parent) {
    if (!IsFolderItem(parent) && !IsFileItem(parent)) return nullptr;
    const long id = AddFolderRecord(name, IsFileItem(parent) ? 0 : GetItemFolderId(parent));
    return id < 0 ? nullptr : InsertFolderItem(name, id, parent);
}

bool CKVDBTreeView::UpdateFolderRecord(long folderId, const QString& name) {
    const DBFileDesc* desc = GetCurFileDesc();
    QString quoted = name;
    CQDDBRecordset::EscapeQuotes(quoted);
    if (desc) {
        // The name goes in last: a "%" in it is never taken for a placeholder.
        const QString sql = QStringLiteral("update ") + desc->strTable + QStringLiteral(" set ") +
                            desc->strNameColumn + QStringLiteral(" = '") + quoted + QLatin1Char('\'') +
                            QStringLiteral(" where %1 = %2").arg(desc->strIdColumn).arg(folderId);
        const QString what = QStringLiteral("The new name \"%1\" of the folder").arg(name);
        if (!BeginCurFileWrite(what, false) || !FolderWriteFits(folderId, -1, what)) return false;
        return EndCurFileWrite(execFolderStatement(sql), QStringLiteral("Failed to update name!"));
    }
    ShowErrorBox(QStringLiteral("Failed to update name!"), this);
    return false;
}

bool CKVDBTreeView::DeleteFolderRows(long folderId) {
    const DBFileDesc* desc = GetCurFileDesc();
    return desc && execFolderStatement(
                       QStringLiteral("delete from %1 where %2 = %3").arg(desc->strTable, desc->strIdColumn).arg(folderId));
}

bool CKVDBTreeView::DeleteFolderRecord(long folderId) {
    if (!BeginCurFileWrite(QStringLiteral("The deletion of the folder"), false)) return false;
    return EndCurFileWrite(CKVDBTreeView::DeleteFolderRows(folderId), QStringLiteral("Failed to delete folder!"));
}

bool CKVDBTreeView::DeleteFolderItem(HTREEITEM item) {
    if (!IsFolderItem(item)) return false;
    // The folder's rows go together or not at all.
    const long folderId = GetItemFolderId(item);
    if (!BeginCurFileWrite(QStringLiteral("The deletion of the folder \"%1\"").arg(item->text(0)), false))
        return false;
    item = FindFolderItem(folderId, true, GetFileNode(m_nCurFile));   // events ran while it waited
    if (!EndCurFileWrite(item && DeleteFolderRows(folderId), QStringLiteral("Failed to delete folder!"))) return false;
    return DeleteItemAndData(item);
}

namespace {
int g_folderDeleteBatchStatements = 0;
} // namespace

void CKVDBTreeView::SetFolderDeleteBatchStatements(int statements) { g_folderDeleteBatchStatements = statements; }

bool CKVDBTreeView::DelDBAllChildItem(HTREEITEM item, bool* changed) {
    if (changed) *changed = false;
    if (!IsFolderItem(item)) return false;
    const DBFileDesc* desc = GetCurFileDesc();
    CQDDBConnect* conn = GetConnection();
    if (!desc || !conn) {
        ShowErrorBox(QStringLiteral("Failed to delete folder!"), this);
        return false;
    }
    const QString topName = item->text(0);
    const long topId = GetItemFolderId(item);
    const QPointer<CBookmarkFile> fileAtStart = GetCurBookmarkFile();
    const auto notWritten = [&](const QString& why) {
        platform::TxMessageBox(why + QStringLiteral("\n\nThe deletion of the folder \"%1\" was not written.").arg(topName),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
    };
    // The file's rules, as every write asks them; the batches take the lock themselves.
    if (fileAtStart) {
        QString why;
        if (const CBookmarkFile::WriteResult r = fileAtStart->CheckWriteRules(false, &why);
            r != CBookmarkFile::WriteBegun) {
            if (r == CBookmarkFile::Gone) fileAtStart->MarkFateTold();
            notWritten(why);
            return false;
        }
        // Another program's exclusive hold of the file is waited for with the
        // window answering (Cancel once long) before the work opens its own
        // connection and reads the subtree: neither waits in the engine's busy wait.
        {
            CBookmarkFile::ReadScope wait(fileAtStart);
            if (!wait && wait.cancelled()) {
                notWritten(wait.why());
                return false;
            }
        }
        // Events ran while it waited.
        if (GetCurBookmarkFile() != fileAtStart || !fileAtStart) return false;
        item = FindFolderItem(topId, true, GetFileNode(m_nCurFile));
        if (!item) {
            notWritten(folderPlaceText(CFolderPlace::FolderGone, topName, QString(), QString()));
            return false;
        }
        conn = GetConnection();
        desc = GetCurFileDesc();
        if (!desc || !conn) {
            ShowErrorBox(QStringLiteral("Failed to delete folder!"), this);
            return false;
        }
    }
    // What the tree shows below the folder, by id: the file may hold another subtree by now.
    QHash<long, HTREEITEM> shown;
    for (std::vector<HTREEITEM> level{item}; !level.empty();) {
        std::vector<HTREEITEM> next;
        for (HTREEITEM it : level) {
            shown.insert(GetItemFolderId(it), it);
            for (int i = 0; i < it->childCount(); ++i) next.push_back(it->child(i));
        }
        level = std::move(next);
    }
    // The batches and their commits run on a connection of their own beside
    // the window, which draws while the disk is written; the tree's
    // connection counts as held by the work meanwhile. Each batch deletes
    // what lies in the folder when it commits and counts the change in the
    // file with its first deletion.
    const CConnectionTaskScope owned(this);
    const QString path = conn->GetFilePath();
    CQDDBConnect own;
    const bool beside =
        StepBesideWindow([&] { return own.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()); });
    CFolderTreeDeleter deleter(beside ? &own : conn, desc->strTable, desc->strIdColumn, desc->strParentColumn,
                               FolderUrlTable(), FolderUrlColumn());
    deleter.SetBatchStatements(g_folderDeleteBatchStatements);
    deleter.Start(topId);
    FrameServices().RunSteps([&](StepProgress& progress) {
        const bool more = beside ? StepBesideWindow([&] { return deleter.Step(); }) : deleter.Step();
        progress.path = path;
        const bool urls = deleter.IsDeletingUrls();
        progress.done = (unsigned long)(urls ? deleter.GetUrlsDeleted() : deleter.GetFoldersDeleted());
        progress.total = (unsigned long)(urls ? deleter.GetUrlsRead() : deleter.GetTotal());
        progress.item = (urls ? QStringLiteral("%1 of %2 URLs") : QStringLiteral("%1 of %2 folders"))
                            .arg(progress.done)
                            .arg(progress.total);
        return more;
    });
    const QVector<long>& gone = deleter.GetDeletedFolders();
    const long urlsGone = deleter.GetUrlsDeleted();
    const bool anything = !gone.isEmpty() || urlsGone > 0;
    if (changed) *changed = anything;
    const bool whole = deleter.IsFinished() && !deleter.HasFailed();
    // The file may have been closed while the work let events in.
    if (GetCurBookmarkFile() != fileAtStart || !fileAtStart) return whole;
    // Did the file hold below the folder what the tree showed?
    QSet<long> held(gone.begin(), gone.end());
    for (long id : deleter.GetFoldersLeft()) held.insert(id);
    bool asShown = held.size() == shown.size();
    for (auto it = shown.cbegin(); asShown && it != shown.cend(); ++it) asShown = held.contains(it.key());
    if (whole && asShown) {
        DeleteItemAndData(item);
    } else {
        // Stopped, failed, or the file held another subtree: the folders gone
        // leave the tree (each after those below it); what another program
        // changed is shown as the file holds it.
        for (long id : gone)
            if (HTREEITEM it = shown.value(id, nullptr)) DeleteItemAndData(it);
        if (!asShown) scheduleFolderReload(fileAtStart);
        if (urlsGone > 0) OnFolderSelected(GetSelectedFolderId());
    }
    if (deleter.HasFailed()) {
        ShowErrorBox(QStringLiteral("Failed to delete folder!"), this);
    } else if (!whole && !anything && deleter.IsWaitingForFile()) {   // cancelled while another program held the file
        notWritten(QStringLiteral("Another program is writing to the file %1; the wait for it was cancelled.")
                       .arg(QDir::toNativeSeparators(path)));
    } else if (!whole) {   // stopped: said once, with what went and what stays
        platform::TxMessageBox(QStringLiteral("The deletion of the folder \"%1\" was stopped: %2 bookmarks and %3 of "
                                              "its %4 folders were deleted; the rest was not written.")
                                   .arg(topName)
                                   .arg(urlsGone)
                                   .arg(long(gone.size()))
                                   .arg(deleter.GetTotal()),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
    } else if (!anything) {   // the folder had gone before the first batch
        platform::TxMessageBox(folderPlaceText(CFolderPlace::FolderGone, topName, QString(), QString()) +
                                   QStringLiteral("\n\nThe folder tree now shows the folders as the file holds them."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
    }
    return whole;
}

QString CKVDBTreeView::folderPlaceText(int verdict, const QString& folder, const QString& target,
                                       const QString& error) const {
    const QString file = QDir::toNativeSeparators(GetCurFilePath());
    switch (verdict) {
    case CFolderPlace::FolderGone:
        return QStringLiteral("The folder \"%1\" is no longer in the file %2: another program has deleted it, or a "
                              "folder above it.")
            .arg(folder.left(300), file);
    case CFolderPlace::TargetGone:
        return QStringLiteral("The folder \"%1\" is no longer in the file %2: another program has deleted it, or a "
                              "folder above it.")
            .arg(target.left(300), file);
    case CFolderPlace::TargetBelow:
        return QStringLiteral("Another program has moved the folder \"%1\" into the folder \"%2\" in the file %3: "
                              "a folder cannot go into a folder inside itself.")
            .arg(target.left(300), folder.left(300), file);
    default:
        break;
    }
    return QStringLiteral("The folders of the file %1 could not be read: %2.").arg(file, error);
}

bool CKVDBTreeView::FolderWriteFits(long folderId, long newParentId, const QString& notWritten) {
    const DBFileDesc* desc = GetCurFileDesc();
    CBookmarkFile* file = GetCurBookmarkFile();
    if (!desc || !file) return false;
    CFolderPlace place(GetConnection(), desc->strTable, desc->strIdColumn, desc->strParentColumn, desc->strFlagColumn,
                       desc->lRootParentId);
    const CFolderPlace::Verdict verdict = folderId < 0      ? place.CheckNewParent(newParentId)
                                          : newParentId < 0 ? place.CheckFolder(folderId)
                                                            : place.CheckMove(folderId, newParentId);
    if (verdict == CFolderPlace::Fits) return true;
    file->RollbackWrite();
    TellFolderPlaceRefused(verdict, folderId, newParentId, notWritten, nullptr, place.GetError());
    return false;
}

void CKVDBTreeView::TellFolderPlaceRefused(int verdict, long folderId, long targetId, const QString& notWritten,
                                           QWidget* owner, const QString& error) {
    const DBFileDesc* desc = GetCurFileDesc();
    // The names the user sees in the tree.
    HTREEITEM node = GetFileNode(m_nCurFile);
    const auto label = [&](long id) {
        if (desc && id == desc->lRootParentId) return node ? node->text(0) : QString();
        HTREEITEM it = FindFolderItem(id, true, node);
        return it ? it->text(0) : QString::number(id);
    };
    const QString text = folderPlaceText(verdict, folderId < 0 ? QString() : label(folderId),
                                         targetId < 0 ? QString() : label(targetId), error);
    const bool shownAgain = verdict != CFolderPlace::ReadFailed;
    if (shownAgain) scheduleFolderReload(GetCurBookmarkFile());
    platform::TxMessageBox(text + QStringLiteral("\n\n") + notWritten +
                               (shownAgain ? QStringLiteral(" was not written. The folder tree now shows the folders "
                                                            "as the file holds them.")
                                           : QStringLiteral(" was not written.")),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, owner ? owner : this);
}

void CKVDBTreeView::scheduleFolderReload(CBookmarkFile* file) {
    if (!file) return;
    for (const QPointer<CBookmarkFile>& queued : m_reloadFiles)
        if (queued == file) return;
    m_reloadFiles.emplace_back(file);
    if (m_reloadFiles.size() > 1) return;
    QTimer::singleShot(0, this, [this] {
        // A load or a task on the connection first: tried again when it has ended.
        if (IsLoading() || IsConnectionTaskRunning()) {
            std::vector<QPointer<CBookmarkFile>> files = std::move(m_reloadFiles);
            m_reloadFiles.clear();
            QTimer::singleShot(50, this, [this, files] {
                for (const QPointer<CBookmarkFile>& f : files) scheduleFolderReload(f);
            });
            return;
        }
        std::vector<QPointer<CBookmarkFile>> files = std::move(m_reloadFiles);
        m_reloadFiles.clear();
        for (const QPointer<CBookmarkFile>& f : files) {
            if (!f) continue;
            for (int i = 0; i < GetFileCount(); ++i)
                if (GetBookmarkFile(i) == f) ReloadFileFolders(i);
        }
    });
}

bool CKVDBTreeView::ReloadFileFolders(int fileIndex) {
    HTREEITEM node = GetFileNode(fileIndex);
    const DBFileDesc* desc = GetFileDesc(fileIndex);
    // Only the current file's folders are read: the connection is its.
    if (!node || !desc || fileIndex != m_nCurFile || IsLoading() || !GetConnection()) return false;
    // What was open, and the selection with the folders above it, by id.
    QSet<long> expanded;
    for (std::vector<HTREEITEM> level{node}; !level.empty();) {
        std::vector<HTREEITEM> next;
        for (HTREEITEM it : level) {
            if (it != node && it->isExpanded()) expanded.insert(GetItemFolderId(it));
            for (int i = 0; i < it->childCount(); ++i) next.push_back(it->child(i));
        }
        level = std::move(next);
    }
    const bool nodeExpanded = node->isExpanded();
    std::vector<long> selChain;
    const bool selHere = m_hSelItem && GetFileItem(m_hSelItem) == node;
    if (selHere)
        for (HTREEITEM up = m_hSelItem; IsFolderItem(up); up = up->parent()) selChain.push_back(GetItemFolderId(up));
    std::vector<QTreeWidgetItem*> old;
    {
        const QSignalBlocker quiet(this);
        ++m_nDeleting;
        if (selHere && m_hSelItem != node) {
            setCurrentItem(node);
            m_hSelItem = node;
        }
        for (int i = 0; i < node->childCount(); ++i) freeData(node->child(i));
        forgetExpandedBelow(node);
        for (QTreeWidgetItem* child : node->takeChildren()) old.push_back(child);
        --m_nDeleting;
    }
    FreeItemTreesInSteps(std::move(old), kTreeFreeStepMs);
    m_nTotalFolders = int(GetFolderCount());
    m_nLoadedFolders = 0;
    ++m_nLoading;
    m_bSelChangedWhileLoading = false;
    GetSubItem({{desc->lRootParentId, node}});
    --m_nLoading;
    QHash<long, HTREEITEM> byId;
    for (std::vector<HTREEITEM> level{node}; !level.empty();) {
        std::vector<HTREEITEM> next;
        for (HTREEITEM it : level) {
            if (it != node) {
                const long id = GetItemFolderId(it);
                byId.insert(id, it);
                if (expanded.contains(id)) it->setExpanded(true);
            }
            for (int i = 0; i < it->childCount(); ++i) next.push_back(it->child(i));
        }
        level = std::move(next);
    }
    node->setExpanded(nodeExpanded);
    if (selHere && !m_bSelChangedWhileLoading) {
        // The folder selected, else the nearest folder above it still there, else the file.
        HTREEITEM select = node;
        for (long id : selChain)
            if (HTREEITEM it = byId.value(id, nullptr)) {
                select = it;
                break;
            }
        if (select == currentItem()) {
            m_hSelItem = nullptr;
            OnSelChanged(select, nullptr);
        } else {
            SelectItem(select);
        }
        scrollToItem(select);
    } else if (m_bSelChangedWhileLoading) {
        m_bSelChangedWhileLoading = false;
        OnSelChanged(currentItem(), node);
    }
    OnFolderItemsReloaded(fileIndex);
    return true;
}

bool CKVDBTreeView::IsItemUnder(HTREEITEM item, HTREEITEM ancestor) const {
    if (!ancestor) return false;
    for (HTREEITEM it = item; it; it = it->parent())
        if (it == ancestor) return true;
    return false;
}

bool CKVDBTreeView::IsFolderUnder(long folderId, long ancestorId) {
    const DBFileDesc* desc = GetCurFileDesc();
    if (!desc || !GetConnection()) return false;
    // The walk up ends at the top level; a chain longer than the table is
    // already a cycle.
    const long limit = GetFolderCount() + 1;
    long id = folderId;
    for (long step = 0; step <= limit && id > 0; ++step) {
        if (id == ancestorId) return true;
        long parent = 0;
        if (!queryLong(QStringLiteral("select %1 from %2 where %3 = %4")
                           .arg(desc->strParentColumn, desc->strTable, desc->strIdColumn)
                           .arg(id),
                       desc->strParentColumn, parent)) {
            m_pRecordset->Close();
            return false;
        }
        id = parent;
    }
    m_pRecordset->Close();
    return id == ancestorId || id > 0;
}

bool CKVDBTreeView::MoveFolderTree(HTREEITEM source, HTREEITEM newParent) {
    if (!IsFolderItem(source) || (!IsFolderItem(newParent) && !IsFileItem(newParent))) return false;
    // Never into its own subtree, never into another file.
    if (IsItemUnder(newParent, source) || GetFileItem(newParent) != GetFileItem(source)) return false;
    if (source->parent() == newParent) return true;
    const long parentId = IsFileItem(newParent) ? 0 : GetItemFolderId(newParent);
    // The parent alone: a name another program gave the folder meanwhile stays.
    const DBFileDesc* desc = GetCurFileDesc();
    const long folderId = GetItemFolderId(source);
    const QString what = QStringLiteral("The move of the folder \"%1\"").arg(source->text(0).left(300));
    if (!desc || !BeginCurFileWrite(what, false) || !FolderWriteFits(folderId, parentId, what)) {
        if (!desc) ShowErrorBox(QStringLiteral("Failed to update name!"), this);
        return false;
    }
    const QString sql = QStringLiteral("update %1 set %2 = %3 where %4 = %5")
                            .arg(desc->strTable, desc->strParentColumn)
                            .arg(parentId)
                            .arg(desc->strIdColumn)
                            .arg(folderId);
    if (!EndCurFileWrite(execFolderStatement(sql), QStringLiteral("Failed to update name!"))) return false;

    MoveFolderItem(source, newParent);
    return true;
}

void CKVDBTreeView::MoveFolderItem(HTREEITEM source, HTREEITEM newParent) {
    // The item moves with its subtree and data; each level stays sorted.
    HTREEITEM current = currentItem();
    const bool reselect = current && IsItemUnder(current, source);
    {
        const QSignalBlocker quiet(this);
        ++m_nDeleting;
        HTREEITEM oldParent = source->parent();
        oldParent->takeChild(oldParent->indexOfChild(source));
        int at = 0;
        while (at < newParent->childCount() &&
               newParent->child(at)->text(0).compare(source->text(0), Qt::CaseInsensitive) <= 0)
            ++at;
        newParent->insertChild(at, source);
        newParent->setExpanded(true);
        --m_nDeleting;
    }
    if (reselect) {
        m_hSelItem = nullptr;   // the selection moved away and comes back
        SelectItem(current);
    }
    scrollToItem(source);
}
