#include "views/CClipboardMonitor.h"

#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "util/DialogUtil.h"
#include "util/CClipboardHelper.h"
#include "views/CKVDBTreeView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/UrlPropRecord.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>

CClipboardMonitor::CClipboardMonitor(CKVDBTreeView& tree, QObject* parent) : QObject(parent), m_tree(tree) {
    connect(&m_tree, &CKVDBTreeView::ConnectionTasksEnded, this, [this] {
        if (!m_pending.isEmpty()) QTimer::singleShot(0, this, [this] { Drain(); });
    });
}

CClipboardMonitor::~CClipboardMonitor() = default;

bool CClipboardMonitor::AnyFileMonitored() const {
    for (int i = 0; i < m_tree.GetFileCount(); ++i)
        if (const DBFileDesc* d = const_cast<CKVDBTreeView&>(m_tree).GetFileDesc(i); d && d->bMonitorOn) return true;
    return false;
}

void CClipboardMonitor::Update() {
    const bool on = AnyFileMonitored();
    QClipboard* cb = QGuiApplication::clipboard();
    if (on == m_bListening || !cb) return;
    if (on) connect(cb, &QClipboard::dataChanged, this, &CClipboardMonitor::OnDrawClipboard);
    else disconnect(cb, &QClipboard::dataChanged, this, &CClipboardMonitor::OnDrawClipboard);
    m_bListening = on;
}

QString CClipboardMonitor::AddressOf(const QString& text) {
    QString line = text;
    const int end = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0) line.truncate(end);
    return line.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ? line : QString();
}

void CClipboardMonitor::OnDrawClipboard() {
    QString address;
    if (CClipboardHelper::IsFormatAvailable(CClipboardHelper::CF_TEXT)) {
        CClipboardHelper clipboard;
        if (const auto bytes = clipboard.GetData(CClipboardHelper::CF_TEXT))
            address = AddressOf(QString::fromUtf8(bytes->constData()));
    }
    // The program's own copies are never captured.
    if (CClipboardHelper::IsOwnedByThisProcess() || address.isEmpty()) return;
    m_pending << address;
    Drain();
}

void CClipboardMonitor::Drain() {
    // A load, a task (an import's open batch) or a capture in progress owns
    // the connection, a task that holds a file keeps its writes for itself,
    // and a write that waits for another program or commits comes first:
    // try again later.
    if (m_bCapturing) return;
    if (m_tree.IsLoading() || m_tree.IsConnectWaiting() || m_tree.IsConnectionTaskRunning() || m_tree.IsAnyFileHeld() ||
        m_tree.IsAnyFileWriteUnderWay()) {
        QTimer::singleShot(200, this, [this] { Drain(); });
        return;
    }
    while (!m_pending.isEmpty()) Capture(m_pending.takeFirst());
}

bool CClipboardMonitor::TakesCaptures(int fileIndex) {
    DBFileDesc* desc = m_tree.GetFileDesc(fileIndex);
    if (!desc || !desc->bMonitorOn || desc->lMonitorFolderId <= 0) return false;
    if (m_tree.IsFileReadOnly(fileIndex)) return false;
    if (!m_tree.ConnectDBFile(fileIndex)) return false;
    CBookmarkFile* file = m_tree.GetBookmarkFile(fileIndex);
    // Read the way every read of the window waits for another program's hold.
    CBookmarkFile::ReadScope read(file);
    if (!read) return false;
    // The modification password gates every change: a file that wants one
    // this window's user has not given (as the file holds it now) takes
    // nothing unasked.
    if (file->ModifyPasswordWanted(*read.connection(), nullptr)) return false;
    CQDDBRecordset* rs = m_tree.GetRecordset();
    // The monitor folder may have been deleted since it was chosen.
    const bool folderThere =
        rs->Open(QStringLiteral("select type_id from tx_type where type_id = %1 and edit_flag not in ('D', 'X')")
                     .arg(desc->lMonitorFolderId)) &&
        !rs->IsEOF();
    rs->Close();
    return folderThere;
}

int CClipboardMonitor::Capture(const QString& address) {
    if (m_bCapturing || address.isEmpty()) return 0;
    m_bCapturing = true;
    int added = 0;
    const int current = m_tree.GetCurFileIndex();
    for (int i = 0; i < m_tree.GetFileCount(); ++i) {
        if (!TakesCaptures(i)) continue;
        m_tree.SetCurFileIndex(i);
        const long folderId = m_tree.GetFileDesc(i)->lMonitorFolderId;
        if (AddUrl(address, address, folderId)) ++added;
    }
    m_tree.SetCurFileIndex(current);
    if (current >= 0 && current < m_tree.GetFileCount()) m_tree.ConnectDBFile(current);
    m_bCapturing = false;
    Update();
    if (!m_pending.isEmpty()) QTimer::singleShot(0, this, [this] { Drain(); });
    return added;
}

bool CClipboardMonitor::AddUrl(const QString& name, const QString& address, long folderId) {
    // A captured bookmark starts from the bookmark defaults, as every new one.
    if (CTavlexView* list = GetTavlexView()) return list->AddUrlRecord(name, address, folderId, std::nullopt);
    UrlPropRecord rec;
    rec.LoadDefaults();
    rec.strName = name;
    rec.strAddress = address;
    rec.lTypeId = folderId;
    if (!BeginCurrentFileWrite(QStringLiteral("The address %1 from the clipboard").arg(address.left(300)), false))
        return false;
    CQDDBConnect* conn = GetCurrentConnection();
    CQDDBRowEditor row;
    const bool added = conn && row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, conn) &&
                       rec.WriteRow(row, false) && row.Update();
    if (added)
        if (CTabClassView* tree = GetFolderTreeView()) tree->IncModifyTimes();   // in the same write
    return EndCurrentFileWrite(added, QStringLiteral("Failed to add new URL!"));
}
