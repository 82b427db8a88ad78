#include "views/CTavlexView.h"

#include "db/CFolderPlace.h"

#include "check/CUrlLogDlg.h"
#include "check/CUrlStatusDlg.h"
#include "check/CDuplicateScan.h"
#include "check/CUrlStatusOps.h"
#include "db/CBookmarkFile.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBPieceReader.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "uikit/CSortHeaderCtrl.h"
#include "util/DialogUtil.h"
#include "util/LookupFieldValue.h"
#include "views/CHtmlPreView.h"
#include "views/CKVListModel.h"
#include "views/CListPrintPreviewDlg.h"
#include "db/CQDDBRowEditor.h"
#include "db/CUrlBulkEditor.h"
#include "util/CClipboardHelper.h"
#include "views/CSelectFolderDlg.h"
#include "views/CUrlDataSource.h"
#include "views/CUrlPropSheet.h"
#include "views/CTabClassView.h"
#include "views/CUrlOpener.h"
#include "views/IFrameServices.h"
#include "views/UrlColumnTable.h"
#include "views/ReadBesideWindow.h"
#include "platform/CWorkRunner.h"
#include "views/UrlPropRecord.h"
#include "platform/TimeBudgets.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

CTavlexView* g_view = nullptr;

static_assert(CTavlexView::kColumnCount == kUrlColumnCount);

// The web-page document picture; crossed out with a red X for an invalid bookmark.
QPixmap PagePicture(int size, bool crossed) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    QPainterPath page;
    page.moveTo(3 * s, 1 * s);
    page.lineTo(10 * s, 1 * s);
    page.lineTo(13 * s, 4 * s);
    page.lineTo(13 * s, 15 * s);
    page.lineTo(3 * s, 15 * s);
    page.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), std::max(1.0, s)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(40, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8 * s, 8.5 * s), 3.2 * s, 3.2 * s);
    p.setPen(QPen(QColor(120, 190, 90), std::max(1.0, s)));
    p.drawLine(QPointF(5.5 * s, 7.5 * s), QPointF(10.5 * s, 7.5 * s));
    p.drawLine(QPointF(6 * s, 10 * s), QPointF(10 * s, 10 * s));
    if (crossed) {
        p.setPen(QPen(QColor(220, 0, 0), std::max(1.5, 2 * s), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4 * s, 4 * s), QPointF(13 * s, 13 * s));
        p.drawLine(QPointF(13 * s, 4 * s), QPointF(4 * s, 13 * s));
    }
    return pm;
}

QIcon PageIcon(bool crossed) {
    QIcon icon;
    icon.addPixmap(PagePicture(16, crossed));
    icon.addPixmap(PagePicture(32, crossed));
    return icon;
}

int MmToDevice(int mm, int dpi) { return int(qint64(mm) * 100 * dpi / 2540); }

} // namespace

CTavlexView* GetTavlexView() { return g_view; }

CTavlexView::CTavlexView(QWidget* parent) : CKVDBListView(parent) {
    if (!g_view) g_view = this;
}

CTavlexView::~CTavlexView() {
    if (g_view == this) g_view = nullptr;
}

int CTavlexView::OnCreate() {
    if (CKVDBListView::OnCreate() < 0) return -1;
    SetImageLists({PageIcon(false), PageIcon(true)});
    MakeHeaderOwnerDraw();
    SetContextMenu(IDR_URL_LIST_MENU);
    return 0;
}

QString CTavlexView::GetColumnName(int id) const {
    return id >= 0 && id < kColumnCount ? m_strColNames[id] : QString();
}

QString CTavlexView::GetColumnTitle(int id) const {
    return id >= 0 && id < kColumnCount ? m_strColTitles[id] : QString();
}

void CTavlexView::InitColumnNames() {
    m_strTableName = QStringLiteral("tx_url");
    for (int i = 0; i < kColumnCount; ++i) {
        m_strColNames[i] = QString::fromLatin1(UrlColumnAt(i).name);
        m_strColTitles[i] = QString::fromLatin1(UrlColumnAt(i).title);
    }
}

void CTavlexView::InitColumns() {
    SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
    CColumnDefSet* set = CreateColumnDefSet();
    QList<int> visible, defaults;
    for (int id = 0; id < kColumnCount; ++id) {
        const UrlColumn& c = UrlColumnAt(id);
        if (c.width <= 0) continue;
        set->AddColumnDef(id, m_strColTitles[id], c.format, c.width, 0);
        if (c.shown) visible << id;
        if (c.required) defaults << id;
    }
    set->SetVisible(visible);
    set->SetDefaults(defaults);
    set->Load(QStringLiteral("UrlListCol"));
    ApplyColumns();
}

QString CTavlexView::BuildSelectSql() const { return SelectSql(false); }

QString CTavlexView::FormatCellText(int columnId, const QString& value) const {
    if (columnId < 0 || columnId >= kColumnCount) return value;
    switch (UrlColumnAt(columnId).kind) {
    case UrlCellKind::Stars: {
        // An empty level counts as "0"; the number is read as atoi would (leading digits).
        const QString t = (value.isEmpty() ? QStringLiteral("0") : value).trimmed();
        int i = 0, n = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
        while (i < t.size() && t[i].isDigit() && n < 100) n = n * 10 + t[i++].digitValue();
        return QString(negative ? 0 : std::min(n, 5), QChar(0x2605));
    }
    case UrlCellKind::YesNo:
        return value == QLatin1String("Y") ? QStringLiteral("Yes") : QStringLiteral("No");
    default:
        return value;
    }
}

QString CTavlexView::ReadCell(CQDDBRecordset& rs, int columnId) const {
    QString value;
    if (!rs.GetFieldText(GetColumnName(columnId), value)) return QString();
    return FormatCellText(columnId, value);
}

namespace {
// Rows of a folder load's first piece, and the most of any later one: the
// first rows show at once, and a big folder goes in pieces of a few
// milliseconds each.
constexpr int kLoadFirstRows = 200;
constexpr int kLoadMostRows = 2000;
// A folder whose rest, at the pace of its first piece, comes in about the
// time between two event pumps is read whole after that piece and shown
// once: more pieces would only paint it more often.
constexpr qint64 kLoadRestInOneNs = qint64(TimeBudget::kEventsEveryMs) * 1000 * 1000;
int g_loadFirstRows = kLoadFirstRows;
int g_loadMostRows = kLoadMostRows;
bool g_loadPiecesFixed = false;   // pieces set for a test: every one comes and is reported

// Whether a write is open on conn, whose rows only conn sees: the open
// file's own answer first; else a transaction begun on it elsewhere (an
// import), asked once a commit running beside has ended.
bool ListWriteOpenOn(CQDDBConnect* conn) {
    CTabClassView* tree = GetFolderTreeView();
    CBookmarkFile* file = tree ? tree->FindBookmarkFile(conn->GetFilePath()) : nullptr;
    if (file && file->GetConnection() == conn && file->IsWriting()) return true;
    return conn->IsInTrans();
}
} // namespace

void CTavlexView::SetLoadPieceRows(int first, int most) {
    g_loadFirstRows = first > 0 ? first : kLoadFirstRows;
    g_loadMostRows = most > 0 ? most : kLoadMostRows;
    g_loadPiecesFixed = first > 0 || most > 0;
}

QString CTavlexView::SelectSql(bool withValid) const {
    QString sql = QStringLiteral("select ");
    const CColumnDefSet* set = GetColumnDefSet();
    const int n = set ? set->GetVisibleCount() : 0;
    for (int i = 0; i < n; ++i) {
        if (i == 0) sql += m_strColNames[0] + QStringLiteral(", ");
        else sql += QStringLiteral(", ");
        sql += GetColumnName(set->GetVisibleId(i));
    }
    if (withValid) sql += QStringLiteral(", ") + m_strColNames[COL_ISVALID];
    sql += QStringLiteral(" from %1 where (url_type_id = %2) \t\tand (edit_flag not in ('D', 'X'))")
               .arg(m_strTableName)
               .arg(m_lCurFolderId);
    return sql;
}

void CTavlexView::sayFolderNotRead(const QString& why) {
    platform::TxMessageBox(why + QStringLiteral("\n\nThe folder's bookmarks were not read."), QStringLiteral("Tavlex"),
                           platform::MB_OK | platform::MB_ICONWARNING, this);
}

bool CTavlexView::LoadFolderUrls(CQDDBConnect* connection, long folderId) {
    DeleteAllItems();
    const quint64 load = ++m_nLoadSerial;
    m_lCurFolderId = folderId;
    m_pConnection = connection;
    if (!connection) return false;
    const CColumnDefSet* set = GetColumnDefSet();
    const QVector<int> ids = set ? set->VisibleIds() : QVector<int>();
    if (ids.isEmpty()) return false;
    // The icon follows each row's validity: read with the row when the Valid column is not shown.
    const bool validSelected = ids.contains(COL_ISVALID);
    const QString path = connection->GetFilePath();
    // The progress total: the folder's rows as its index counts them, a cheap
    // count that includes the few deleted ones. Read first, once another
    // program's exclusive hold of the file has ended: waited for with the
    // window answering (and Cancel once long), not in the engine's busy wait.
    long total = 0;
    {
        CBookmarkFile::ReadScope read(connection, WaitRunnerFor(connection));
        if (load != m_nLoadSerial) return false;   // events came in while it waited: another load owns the list
        if (!read) {
            if (read.cancelled()) sayFolderNotRead(read.why());
            return false;
        }
        CQDDBRecordset count(connection);
        if (count.Open(QStringLiteral("select count(*) from %1 where url_type_id = ?").arg(m_strTableName),
                       {qint64(folderId)}))
            count.GetFieldLongAt(0, total);
    }
    // The rows come in pieces in the order of their keys (the order the
    // folder's index gives them), each piece its own statement: between two
    // pieces the window paints the rows so far and handles input, and no
    // lock on the file is held meanwhile.
    // The pieces are read beside the window on a connection of their own,
    // so that a cell of any size (SQLite reads a long value whole, however
    // little of it is shown) never holds up the window. Inside a
    // transaction of the window's connection only that connection sees its
    // rows, so the load reads there.
    // That connection is kept for the next load of the same opening of the
    // file (an open costs more than a small folder's rows); each piece is a
    // statement of its own, so a load sees what was committed before it.
    // A load begun while another holds it reads on one of its own.
    std::unique_ptr<CQDDBConnect> own;
    CQDDBConnect* readOn = connection;
    bool kept = false;
    if (!path.isEmpty() && connection->IsOpen() && !ListWriteOpenOn(connection)) {
        if (!m_bListReaderInUse && m_pListReader &&
            (m_pListReaderOf != connection || m_nListReaderOpening != connection->GetOpenSerial() ||
             m_pListReader->GetFilePath() != path || !m_pListReader->IsOpen()))
            DropListReader();
        if (!m_bListReaderInUse && m_pListReader) {
            readOn = m_pListReader.get();
            kept = true;
        } else {
            own = std::make_unique<CQDDBConnect>();
            // Never in the engine's busy wait beside the window: another
            // program's hold is waited for here, with Cancel once long.
            own->SetCommandTimeout(0);
            const quint64 opening = connection->GetOpenSerial();
            bool opened = false;
            QString why;
            const bool waited = RetryAfterFileHold(path, [&] {
                opened = StepBesideWindow([&] { return own->OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()); });
                return !opened && IsFileHoldCode(own->GetLastErrorCode());
            }, &why);
            if (!waited) {
                if (load == m_nLoadSerial) sayFolderNotRead(why);
                return false;
            }
            if (opened) {
                readOn = own.get();
                // Kept when no other load took the reader's place meanwhile
                // and the file is still the one opened.
                if (!m_bListReaderInUse && !m_pListReader && connection->GetOpenSerial() == opening) {
                    m_pListReader = std::move(own);
                    m_pListReaderOf = connection;
                    m_nListReaderOpening = opening;
                    kept = true;
                }
            }
        }
    }
    struct ReaderUse {   // the kept reader is this load's till it ends, however it ends
        CTavlexView* view;
        ~ReaderUse() {
            if (view) view->releaseListReader();
        }
    } readerUse{kept ? this : nullptr};
    if (kept) m_bListReaderInUse = true;
    // The load is over when another folder was chosen, the list was cleared
    // or the file changed while events came in.
    auto superseded = [&](int rowsBefore) {
        return load != m_nLoadSerial || GetItemCount() != rowsBefore || !connection->IsOpen() ||
               connection->GetFilePath() != path;
    };
    // The open let events in, whether it succeeded or not: a load begun
    // meanwhile owns the list.
    if (superseded(0)) return false;
    CQDDBPieceReader reader(readOn, SelectSql(!validSelected), m_strColNames[COL_URL_ID]);
    reader.SetPieceRows(g_loadFirstRows, g_loadMostRows);
    // A cell shows at most kMaxShownChars characters: one more tells it was cut.
    reader.SetCellChars(CKVListModel::kMaxShownChars + 1);
    CQDDBRecordset rs(readOn);
    QElapsedTimer sinceEvents, firstPiece;
    firstPiece.start();
    std::vector<QString> cells;   // a piece's rows, their cells one after another
    std::vector<int> columnAt;    // the piece's column of each shown id
    int validAt = -1;
    size_t columns = 0;
    int r = 0;
    const QString empty;
    auto cellAt = [&](size_t row, int column) -> const QString& {
        return column >= 0 ? cells[row + size_t(column)] : empty;
    };
    // Beside the window, the next piece is read while this one is listed.
    std::vector<QString> ahead;
    bool aheadGot = false;
    CBesideWork pending;
    auto waitPending = [&] {
        // A piece of a few milliseconds lets no events in; a long cell's lets the window draw as a load does.
        while (!pending.WaitFor(TimeBudget::kEventsEveryMs)) LetWindowDraw();
        pending.Rethrow();
        pending = CBesideWork();
        return aheadGot;
    };
    auto startAhead = [&] { pending = CBesideWork::Start([&] { aheadGot = reader.ReadPieceTexts(rs, ahead); }); };
    struct AheadWait {   // however the load ends, the piece read beside is waited for
        std::function<void()> wait;
        ~AheadWait() { wait(); }
    } aheadWait{[&] {
        try {
            if (pending.IsStarted()) waitPending();
        } catch (...) {
        }
    }};
    auto readPiece = [&] {
        if (readOn == connection) return reader.ReadPieceTexts(rs, cells);
        if (!pending.IsStarted()) startAhead();
        const bool got = waitPending();
        cells.swap(ahead);
        return got;
    };
    const bool beside = readOn != connection;
    // Rows read and not yet handed to the list: each hand-over lays out every
    // row the list holds, so a large folder goes in at growing intervals (a
    // hand-over once the rows waiting are as many as the rows listed), which
    // keeps the layouts' sum a small multiple of the rows, not their square.
    QVector<CKVListModel::Row> waiting;
    int listed = 0;
    auto handOver = [&] {
        if (waiting.isEmpty()) return;
        Model()->InsertRows(listed, std::move(waiting));
        waiting = {};
        listed = GetItemCount();
    };
    for (;;) {
        while (readPiece()) {
            // Nothing is read beside here: the reader is the window thread's till the next piece starts.
            const bool atEnd = reader.AtEnd();
            const int pieces = reader.GetPieceCount();
            if (superseded(listed)) return false;
            if (columnAt.empty()) {
                const QStringList names = rs.GetFieldNames();
                columns = size_t(names.size());
                for (int id : ids) columnAt.push_back(int(names.indexOf(GetColumnName(id))));
                validAt = int(names.indexOf(m_strColNames[COL_ISVALID]));
            }
            // The first piece decides the size of the rest; after it each next one starts at once.
            if (beside && !atEnd && pieces > 1) startAhead();
            QVector<CKVListModel::Row>& rows = waiting;
            // A row whose first shown value cannot be read is left out: every row, when the column is missing.
            if (columnAt[0] >= 0 && rows.isEmpty()) rows.reserve(qsizetype(cells.size() / columns));
            for (size_t at = 0; columnAt[0] >= 0 && at < cells.size(); at += columns) {
                CKVListModel::Row row;
                row.cells.reserve(ids.size());
                row.cells.append(FormatCellText(ids.first(), cells[at + size_t(columnAt[0])]));
                row.data = cells[at].toLong();
                row.image = cellAt(at, validAt) == QLatin1String("Y") ? 0 : 1;
                for (int i = 1; i < ids.size(); ++i) row.cells.append(FormatCellText(ids[i], cellAt(at, columnAt[size_t(i)])));
                rows.append(std::move(row));
            }
            if (atEnd || listed == 0 || waiting.size() >= listed) handOver();
            r = listed + int(waiting.size());
            if (!g_loadPiecesFixed && pieces == 1 && !atEnd && r > 0 &&
                firstPiece.nsecsElapsed() / r * std::max<long>(0, total - r) <= kLoadRestInOneNs) {
                const int rest = int(std::max<long>(total - r, 0)) + 1;   // one short piece: the last
                reader.SetPieceRows(rest, rest);
                continue;
            }
            if (beside && !atEnd && pieces == 1) startAhead();
            ShowLoadProgress(r, atEnd ? r : std::max<int>(int(total), r + 1));
            // Outside the status bar's progress mode (a refresh) nothing lets
            // events in but the load itself: after its first piece, then every
            // few dozen milliseconds, as the progress does.
            if (!atEnd && FrameServices().GetStatusMode() != IFrameServices::StatusProgress &&
                (!sinceEvents.isValid() || sinceEvents.elapsed() >= TimeBudget::kEventsEveryMs)) {
                PumpMessage(this);
                sinceEvents.start();
            }
            // The progress report lets the window handle input: when another
            // folder was chosen, the list was cleared or the file changed
            // meanwhile, this load is over.
            if (superseded(listed)) return false;
        }
        // Another program took the file to itself while the folder was read:
        // once it lets go, the load goes on from the piece it kept out.
        if (!beside || !reader.FailedBusy()) break;
        handOver();   // what is read so far shows meanwhile
        QString why;
        const bool waited = RetryAfterFileHold(path, [&] {
            bool busy = false;
            if (!readOn->TryBeginRead(&busy)) return busy;
            readOn->EndRead();
            return false;
        }, &why);
        if (superseded(listed)) return false;
        if (!waited) {
            // Part of a folder is not listed as if it were the whole of it.
            DeleteAllItems();
            sayFolderNotRead(why);
            return false;
        }
        reader.RetryPiece();
    }
    handOver();
    if (beside && superseded(listed)) return false;
    if (reader.Failed()) {
        // A read that broke off lists nothing rather than a part of the folder.
        DeleteAllItems();
        // The next load opens the file afresh.
        if (kept) m_bDropListReader = true;
        return false;
    }
    ShowUrlCount();
    // Laid out now, the listed folder is drawn once with everything else the
    // selection changed, not once before its layout and again after it.
    ActiveView()->doItemsLayout();
    return true;
}

void CTavlexView::ClearFolder() {
    CancelLoad();
    DeleteAllItems();
    m_lCurFolderId = -1;
}

void CTavlexView::DropListReader() {
    // A load that holds it reads on to its end, its file no longer current; the next opens another.
    if (m_bListReaderInUse) {
        m_bDropListReader = true;
        return;
    }
    m_pListReader.reset();
    m_pListReaderOf = nullptr;
    m_nListReaderOpening = 0;
    m_bDropListReader = false;
}

void CTavlexView::releaseListReader() {
    m_bListReaderInUse = false;
    if (m_bDropListReader) DropListReader();
}

namespace {
// Runs read on a connection of its own beside the window, as a folder's
// list reads (SQLite reads a long value whole, however little of it is
// shown); on conn itself inside a write of it, whose rows only it sees.
bool ReadAsTheListReads(CQDDBConnect* conn, const std::function<bool(CQDDBConnect*)>& read) {
    const QString path = conn->GetFilePath();
    if (!path.isEmpty() && !ListWriteOpenOn(conn) &&
        ReadBesideWindow(path, [&](CQDDBConnect& own) { return read(&own); }))
        return true;
    return read(conn);
}
} // namespace

QStringList CTavlexView::RowTextColumns() const {
    const CColumnDefSet* set = GetColumnDefSet();
    const QVector<int> ids = set ? set->VisibleIds() : QVector<int>();
    if (ids.isEmpty()) return {};
    QStringList names{m_strColNames[COL_URL_ID], m_strColNames[COL_ISVALID]};
    for (int id : ids) names << GetColumnName(id);
    return names;
}

CKVListModel::Row CTavlexView::RowFromTexts(const QVector<int>& ids, const QString* texts) const {
    CKVListModel::Row row;
    row.data = texts[0].toLong();
    row.image = texts[1] == QLatin1String("Y") ? 0 : 1;   // the row's own validity, as in a folder load
    row.cells.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i) row.cells.append(FormatCellText(ids[i], texts[2 + i]));
    return row;
}

bool CTavlexView::AppendUrlRowTexts(const QVector<QStringList>& rows) {
    const CColumnDefSet* set = GetColumnDefSet();
    const QVector<int> ids = set ? set->VisibleIds() : QVector<int>();
    if (ids.isEmpty()) return false;
    QVector<CKVListModel::Row> listed;
    listed.reserve(rows.size());
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (it->size() == ids.size() + 2) listed.append(RowFromTexts(ids, it->constData()));
    Model()->InsertRows(0, std::move(listed));
    return true;
}

bool CTavlexView::RefreshList() {
    CQDDBConnect* conn = ConnectionForUse();
    return LoadFolderUrls(conn, m_lCurFolderId);
}

void CTavlexView::ShowUrlCount() {
    QString text = FrameServices().GetSelectedFolderPath();
    if (m_lCurFolderId > 0)
        text = QStringLiteral("%1             Total %2 URLs").arg(text).arg(GetItemCount());
    SetCaptionText(text);
}

void CTavlexView::ShowLoadProgress(int done, int all) {
    IFrameServices& frame = FrameServices();
    if (frame.GetStatusMode() != IFrameServices::StatusProgress || all <= 0) return;
    frame.SetProgressText(QStringLiteral("Loading"));
    frame.SetProgressPos(int(qint64(done) * 100 / all));
}

void CTavlexView::SetCaptionText(const QString& text) {
    m_strCaption = text;
    FrameServices().SetCaptionText(text);
}

void CTavlexView::SortByColumnId(int id) {
    for (int pos = 0; pos < GetHeaderItemCount(); ++pos) {
        if (GetColumnId(pos) != id) continue;
        GetHeader()->SortByColumn(pos, !IsSortAscending());
        return;
    }
}

void CTavlexView::CustomizeColumns() {
    CKVListView::CustomizeColumns();
    // Only a listed folder is read again; a file node shows no bookmarks.
    if (m_lCurFolderId > 0 && FrameServices().HasSelectedItem()) RefreshList();
}

void CTavlexView::OnLButtonDown(const QPoint& pos) {
    if (FrameServices().IsCurFileReadOnly()) ModifyStyle(LVS_EDITLABELS, 0);
    else ModifyStyle(0, LVS_EDITLABELS);
    if (!platform::SettingsStore::instance().GetProfileInt(QStringLiteral("SystemOption"), QStringLiteral("LBPreviewUrl"), 0) ||
        !FrameServices().IsPreviewShown())
        return;
    // The row clicked, shown once the list has taken the click (and selected it).
    const QModelIndex hit = ActiveView()->indexAt(pos);
    if (!hit.isValid()) return;
    if (!CHtmlPreView::IsAvailable()) {
        // Said once; clicks then only select (and drag) until there is an engine.
        if (m_bToldNoClickPreview) return;
        m_bToldNoClickPreview = true;
        QPointer<CTavlexView> self(this);
        QMetaObject::invokeMethod(this, [self] { if (self) CHtmlPreView::TellNotAvailable(self); }, Qt::QueuedConnection);
        return;
    }
    m_bToldNoClickPreview = false;
    const long urlId = long(GetItemData(hit.row()));
    QMetaObject::invokeMethod(this, [this, urlId] { PreviewUrl(urlId); }, Qt::QueuedConnection);
}

bool CTavlexView::PreviewSelectedUrl() {
    if (!HasSelection()) return false;
    PreviewUrl(long(GetSelectedItemData()));
    return true;
}

void CTavlexView::PreviewUrl(long urlId) {
    const QString address = LookupFieldValue(FrameServices().GetConnection(), m_strTableName,
                                             m_strColNames[COL_URL_ID], m_strColNames[COL_ADDRESS], urlId);
    if (!CHtmlPreView::IsAvailable()) {
        CHtmlPreView::TellNotAvailable(this);
        return;
    }
    if (CHtmlPreView* preview = GetHtmlPreView()) preview->Navigate(address);
}

void CTavlexView::OnLButtonDblClk(const QPoint& pos) {
    if (platform::SettingsStore::instance().GetProfileInt(QStringLiteral("SystemOption"), QStringLiteral("LBOpenUrl"), 0))
        OpenSelectedUrl();
    else if (HasSelection())
        EditUrlProperties();
}

// ---- opening in a browser

void CTavlexView::OpenSelectedUrl() {
    const int row = GetSelectedIndex();
    if (row < 0) return;
    const long urlId = long(GetItemData(row));
    CQDDBConnect* conn = FrameServices().GetConnection();
    if (!conn) return;
    // The name only names the entry of Explore History: what a menu shows of it.
    QString name;
    ReadAsTheListReads(conn, [&](CQDDBConnect* on) {
        std::vector<QString> cells;
        CQDDBRecordset rs(on);
        if (!rs.ReadTexts(QStringLiteral("select url_name from tx_url where url_id = ?"), {qint64(urlId)}, cells,
                          CKVListModel::kMaxShownChars + 1))
            return false;
        name = cells.empty() ? QString() : cells.front();
        return true;
    });
    OpenUrl(name, LookupFieldValue(conn, QStringLiteral("tx_url"), QStringLiteral("url_id"), QStringLiteral("url_address"),
                                   urlId),
            urlId);
}

void CTavlexView::OpenRecentUrl(int n) {
    if (n < 0 || n >= m_recentUrls.GetCount()) return;
    // An entry is a name and an address, no row: no last-access time to set.
    const RecentUrlEntry entry = m_recentUrls.GetAt(n);
    OpenUrl(entry.name, entry.url);
}

bool CTavlexView::OpenUrl(const QString& name, const QString& address, long urlId) {
    // Explore History lists what did open: an opening refused, or given up
    // by the browser right after it started, leaves no entry behind.
    QPointer<CTavlexView> self(this);
    auto added = std::make_shared<bool>(false);
    const bool started = CUrlOpener::OpenUrl(this, FrameServices().GetConnection(), FrameServices().IsCurFileReadOnly(),
                                             address, urlId, [self, added, name, address] {
                                                 if (self && *added) self->m_recentUrls.Remove(name, address);
                                             });
    if (started) *added = m_recentUrls.Add(name, address);
    return true;   // a failure is told in words, as the opener's callers expect
}

// ---- printing

int CTavlexView::PageCount(int rows, int rowsPerPage) {
    if (rowsPerPage <= 0 || rows <= 0) return 1;
    return std::max(1, (rows + rowsPerPage - 1) / rowsPerPage);
}

QVector<int> CTavlexView::FitColumnWidths(const QVector<int>& needed, const QVector<int>& screen, int total) {
    const int n = int(needed.size());
    QVector<int> out(n, 0);
    if (n == 0 || total <= 0) return out;
    qint64 sum = 0;
    for (int v : needed) sum += std::max(0, v);
    if (sum <= total) {
        // Everything fits: the spare width goes by the on-screen widths.
        qint64 screenSum = 0;
        for (int c = 0; c < n; ++c) screenSum += std::max(0, screen.value(c));
        const qint64 spare = total - sum;
        qint64 given = 0;
        for (int c = 0; c < n; ++c) {
            const qint64 extra = screenSum > 0 ? spare * std::max(0, screen.value(c)) / screenSum : spare / n;
            out[c] = std::max(0, needed[c]) + int(extra);
            given += out[c];
        }
        out[n - 1] += int(total - given);
        return out;
    }
    // Too wide: the columns that need less than an even share keep what they
    // need; the others share the rest evenly (and are elided).
    QVector<int> order(n);
    for (int c = 0; c < n; ++c) order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return needed[a] < needed[b]; });
    qint64 left = total;
    for (int k = 0; k < n; ++k) {
        const int c = order[k];
        const qint64 share = left / (n - k);
        out[c] = int(std::min<qint64>(std::max(0, needed[c]), share));
        left -= out[c];
    }
    out[order[n - 1]] += int(left);
    return out;
}

bool CTavlexView::MeasurePrintRows(PrintMeasure& m, const QPaintDevice* device, int budgetMs) const {
    const int cols = GetHeaderItemCount();
    // No cell can show more than a page width of text: measure no more than that.
    constexpr int kMeasured = 400;
    if (m.widest.size() != cols) {
        const QFontMetrics fb(m_fontBold, device);
        m.widest = QVector<int>(cols, 0);
        for (int c = 0; c < cols; ++c) m.widest[c] = fb.horizontalAdvance(GetColumnText(c).left(kMeasured));
        m.row = 0;
    }
    const QFontMetrics fm(m_fontNormal, device);
    QElapsedTimer clock;
    clock.start();
    const int rows = GetItemCount();
    while (m.row < rows) {
        for (int c = 0; c < cols; ++c)
            m.widest[c] = std::max(m.widest[c], fm.horizontalAdvance(GetItemText(m.row, c).left(kMeasured)));
        ++m.row;
        // The clock is asked every few rows: it costs more than a short text.
        if (budgetMs >= 0 && (m.row & 15) == 0 && clock.elapsed() >= budgetMs) break;
    }
    return m.row >= rows;
}

QVector<int> CTavlexView::FitPrintColumns(const PrintMeasure& m, const QPaintDevice* device, int tableWidth) const {
    const int cols = GetHeaderItemCount();
    const QFontMetrics fm(m_fontNormal, device);
    const int inset = fm.horizontalAdvance(QLatin1Char('X'));
    QVector<int> needed(cols), screen(cols);
    for (int c = 0; c < cols; ++c) {
        screen[c] = GetColumnWidth(c);
        needed[c] = m.widest.value(c) + inset + 1;
    }
    return FitColumnWidths(needed, screen, tableWidth);
}

QVector<int> CTavlexView::PrintColumnWidths(const QPaintDevice* device, int tableWidth) const {
    PrintMeasure m;
    MeasurePrintRows(m, device, -1);
    return FitPrintColumns(m, device, tableWidth);
}

bool CTavlexView::MeasurePrintStep(PrintMeasure& m, const QPaintDevice* device, int tableWidth, int rows,
                                   StepProgress& progress) {
    const bool all = MeasurePrintRows(m, device, TimeBudget::kStepMs);
    progress.path = m_strPrintTitle;
    progress.item = QStringLiteral("Measuring the columns");
    progress.done = (unsigned long)m.row;
    progress.total = (unsigned long)rows;
    if (all) m_printWidths = FitPrintColumns(m, device, tableWidth);
    return all;
}

bool CTavlexView::MeasurePrintColumnsInSteps(const QPaintDevice* device, int tableWidth) {
    PrintMeasure m;
    const int rows = GetItemCount();
    return FrameServices().RunSteps(
        [&](StepProgress& progress) { return !MeasurePrintStep(m, device, tableWidth, rows, progress); });
}

QRect CTavlexView::PageRect(const QRect& deviceRect, const QPrinter& printer) const {
    const int dx = printer.logicalDpiX(), dy = printer.logicalDpiY();
    return deviceRect.adjusted(MmToDevice(m_rcMargins.left(), dx), MmToDevice(m_rcMargins.top(), dy),
                               -MmToDevice(m_rcMargins.right(), dx), -MmToDevice(m_rcMargins.bottom(), dy));
}

void CTavlexView::PreparePrinting(QPrinter& printer, PrintInfo& info) {
    m_nPrintFlags = 0x1F;
    m_strPrintTitle = QStringLiteral("URL hotlist");
    m_rcMargins = QMargins(15, 10, 10, 10);
    OnEndPrinting();

    info.drawRect = QRect(0, 0, printer.width(), printer.height());
    info.pageRect = PageRect(info.drawRect, printer);
    const QRect& page = info.pageRect;

    m_fontNormal = QFont(QStringLiteral("Arial"));
    m_fontNormal.setPointSizeF(9.0);
    m_fontBold = m_fontNormal;
    m_fontBold.setWeight(QFont::Bold);
    m_fontItalic = m_fontNormal;
    m_fontItalic.setItalic(true);
    m_fontUnderline = m_fontNormal;
    m_fontUnderline.setUnderline(true);
    m_bFonts = true;

    const int hn = std::max(1, QFontMetrics(m_fontNormal, &printer).height());
    const int hb = std::max(1, QFontMetrics(m_fontBold, &printer).height());
    if (m_nPrintFlags & (PRINT_TITLE | PRINT_PAGE | PRINT_DATE)) m_nRowsPerPage = (page.height() - 2 * hb) / hn;
    else m_nRowsPerPage = (page.height() - hb) / hn;
    m_nRowsPerPage = std::max(1, m_nRowsPerPage);

    info.minPage = 1;
    info.maxPage = PageCount(GetItemCount(), m_nRowsPerPage);
    info.curPage = 1;
}

void CTavlexView::OnBeginPrinting(QPainter& painter, QPrinter& printer, PrintInfo& info) {
    PreparePrinting(printer, info);
    m_printWidths = PrintColumnWidths(&printer, info.pageRect.width());
}

void CTavlexView::OnPrint(QPainter& painter, PrintInfo& info) {
    QPrinter* printer = dynamic_cast<QPrinter*>(painter.device());
    const QRect rc = info.pageRect.isValid() ? info.pageRect : printer ? PageRect(info.drawRect, *printer) : info.drawRect;
    const int first = (info.curPage - 1) * m_nRowsPerPage;
    const int last = std::min(info.curPage * m_nRowsPerPage, GetItemCount());

    const QFont oldFont = painter.font();
    const Qt::BGMode oldMode = painter.backgroundMode();
    painter.setFont(m_fontNormal);
    const QFontMetrics fm(m_fontNormal, painter.device());
    // Half the width of "X" at either end of a cell: a whole inset on each
    // side would leave a narrow column no room for its text.
    const int w = std::max(1, fm.horizontalAdvance(QLatin1Char('X')) / 2);
    // The same line height that counted the rows per page, so a full page stays inside its margins.
    const int h = fm.height();

    // Column widths fitted to their texts (once per print run).
    const int cols = GetHeaderItemCount();
    if (m_printWidths.size() != cols) m_printWidths = PrintColumnWidths(painter.device(), rc.width());
    QVector<int> lefts, rights;
    int x = rc.left();
    for (int c = 0; c < cols; ++c) {
        const int cw = m_printWidths[c];
        lefts.append(x);
        rights.append(x + cw);
        x += cw;
    }
    auto alignOf = [](int fmt) {
        const int j = fmt & LVCFMT_JUSTIFYMASK;
        return (j == LVCFMT_RIGHT ? Qt::AlignRight : j == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
               Qt::AlignVCenter | Qt::TextSingleLine;
    };
    const QPen pen(Qt::black, 0);
    painter.setPen(pen);
    painter.setBackgroundMode(Qt::TransparentMode);

    // Header row.
    painter.setFont(m_fontBold);
    const QFontMetrics fb(m_fontBold, painter.device());
    const int hh = std::max(h, fb.height());
    int y = rc.top();
    for (int c = 0; c < cols; ++c) {
        const QRect cell(lefts[c] + w, y, std::max(0, rights[c] - lefts[c] - 2 * w), hh);
        painter.drawText(cell, alignOf(GetColumnFormat(c)), fb.elidedText(GetColumnText(c).left(255), Qt::ElideRight, cell.width()));
        painter.drawLine(rights[c], y, rights[c], y + hh);
    }
    const int tableRight = cols > 0 ? rights.last() : rc.left();
    painter.drawLine(rc.left(), y, rc.left(), y + hh);
    painter.drawLine(rc.left(), y, tableRight, y);
    painter.drawLine(rc.left(), y + hh, tableRight, y + hh);
    y += hh;

    // Data rows.
    painter.setFont(m_fontNormal);
    for (int row = first; row < last; ++row) {
        for (int c = 0; c < cols; ++c) {
            const QRect cell(lefts[c] + w, y, std::max(0, rights[c] - lefts[c] - 2 * w), h);
            painter.drawText(cell, alignOf(GetColumnFormat(c)), fm.elidedText(GetItemText(row, c).left(400), Qt::ElideRight, cell.width()));
            painter.drawLine(rights[c], y, rights[c], y + h);
        }
        painter.drawLine(rc.left(), y, rc.left(), y + h);
        painter.drawLine(rc.left(), y + h, tableRight, y + h);
        y += h;
    }

    // Footer in the band after the last row.
    const QRect band(rc.left(), y, rc.width(), h);
    if ((m_nPrintFlags & PRINT_TITLE) && !m_strPrintTitle.isEmpty())
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strPrintTitle);
    if (m_nPrintFlags & PRINT_PAGE)
        painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QString::number(info.curPage));
    if (m_nPrintFlags & PRINT_DATE) {
        const QDate d = QDate::currentDate();
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::asprintf("%02d/%02d/%d", d.day(), d.month(), d.year()));
    }
    m_rcLastPage = rc;
    m_nLastPrintedBottom = band.bottom();
    painter.setFont(oldFont);
    painter.setBackgroundMode(oldMode);
}

void CTavlexView::OnEndPrinting() {
    if (!m_bFonts) return;
    m_fontNormal = m_fontBold = m_fontItalic = m_fontUnderline = QFont();
    m_bFonts = false;
    m_printWidths.clear();
}

bool CTavlexView::PrintTo(QPrinter& printer) {
    printer.setDocName(QStringLiteral("URL hotlist"));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    PrintInfo info;
    PreparePrinting(printer, info);
    // The texts are measured, then the pages drawn, a few at a time: a long
    // list prints under the progress dialog, the window answering.
    PrintMeasure measure;
    const int rows = GetItemCount();
    int page = info.minPage;
    bool measured = false, failed = false;
    const bool finished = FrameServices().RunSteps([&](StepProgress& progress) {
        progress.path = m_strPrintTitle;
        if (!measured) {
            // The step that ends the measure draws no page yet.
            measured = MeasurePrintStep(measure, &printer, info.pageRect.width(), rows, progress);
            return true;
        }
        QElapsedTimer clock;
        clock.start();
        do {
            if (page > info.minPage && !printer.newPage()) {
                failed = true;
                return false;
            }
            info.curPage = page++;
            OnPrint(painter, info);
        } while (page <= info.maxPage && clock.elapsed() < TimeBudget::kStepMs);
        progress.item = QStringLiteral("Page %1 of %2").arg(page - 1).arg(info.maxPage);
        progress.done = (unsigned long)(page - info.minPage);
        progress.total = (unsigned long)(info.maxPage - info.minPage + 1);
        return page <= info.maxPage;
    });
    // Cancelled: nothing reaches the printer.
    if (!finished) printer.abort();
    painter.end();
    OnEndPrinting();
    return !failed;
}

void CTavlexView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    if (!PrintTo(printer))
        platform::TxMessageBox(QStringLiteral("Command failed."), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
}

void CTavlexView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer here: the dialog offers printing to a file instead.
        OnFilePrint();
        return;
    }
    if (!PrintTo(printer))
        platform::TxMessageBox(QStringLiteral("Command failed."), QString(), platform::MB_OK | platform::MB_ICONERROR, this);
}

void CTavlexView::OnFilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    PrintInfo info;
    PreparePrinting(printer, info);
    if (!MeasurePrintColumnsInSteps(&printer, info.pageRect.width())) {
        OnEndPrinting();
        return;
    }
    // Only the page shown is drawn.
    CListPrintPreviewDlg preview(printer, info.maxPage, [this, info](QPainter& painter, int page) mutable {
        info.curPage = page;
        OnPrint(painter, info);
    }, this);
    preview.exec();
    OnEndPrinting();
    if (preview.IsPrintRequested()) OnFilePrint();
}

// ---- bookmark records

namespace {
// The modification-password gate and the change counter of the current file.
bool PassModifyGate() {
    if (CTabClassView* tree = GetFolderTreeView()) return tree->CheckModifyPassword();
    return FrameServices().CheckModifyPassword();
}
void RaiseModifyTimes(long count = 1) {
    if (CTabClassView* tree = GetFolderTreeView()) tree->IncModifyTimes(count);
}
// The rules of writing the current file, as the folder tree keeps them.
bool FileIsReadOnly() {
    if (CTabClassView* tree = GetFolderTreeView()) return tree->IsCurFileReadOnly();
    return FrameServices().IsCurFileReadOnly();
}

QVector<long> ToLongs(const QVector<quint32>& ids) {
    QVector<long> out;
    out.reserve(ids.size());
    for (quint32 id : ids) out.append(long(id));
    return out;
}

CClipboardHelper* g_clipboard = nullptr;
CClipboardHelper& Clipboard() {
    static CClipboardHelper own;
    return g_clipboard ? *g_clipboard : own;
}

} // namespace

void CTavlexView::SetClipboard(CClipboardHelper* clipboard) { g_clipboard = clipboard; }

CQDDBConnect* CTavlexView::TreeConnection() {
    if (CQDDBConnect* conn = GetCurrentConnection()) return conn;
    return FrameServices().GetConnection();
}

bool CTavlexView::AddUrlRecord(const QString& name, const QString& address, long folderId,
                               const std::optional<QString>& notes) {
    const QString failed = QStringLiteral("Failed to add new URL!");
    if (!TreeConnection()) {
        ShowErrorBox(failed, this);
        return false;
    }
    UrlPropRecord rec;
    rec.LoadDefaults();
    rec.strName = name;
    rec.strAddress = address;
    rec.lTypeId = folderId;
    if (notes) rec.strNotes = *notes;
    if (!BeginCurrentFileWrite(QStringLiteral("The new bookmark %1").arg(address.left(300)), false, this)) return false;
    CQDDBConnect* conn = TreeConnection();
    CQDDBRowEditor row;
    const bool written = conn && row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, conn) &&
                         rec.WriteRow(row, notes.has_value()) && row.Update();
    if (written) RaiseModifyTimes();   // in the same write
    return EndCurrentFileWrite(written, failed, this);
}

bool CTavlexView::NewBookmark() {
    CTabClassView* tree = GetFolderTreeView();
    if (!PassModifyGate()) return false;
    CUrlPropSheet sheet;
    sheet.m_nExisting = 0;
    sheet.m_record.strFolderPath = tree ? tree->GetFolderPath() : FrameServices().GetSelectedFolderPath();
    sheet.m_record.lTypeId = tree ? tree->GetSelectedFolderId() : m_lCurFolderId;
    if (sheet.DoModal() != platform::IDOK) return false;
    const QString failed = QStringLiteral("Failed to add new URL!");
    if (!BeginCurrentFileWrite(QStringLiteral("The new bookmark \"%1\"").arg(sheet.m_record.strName.left(300)), true, this))
        return false;
    CQDDBConnect* conn = TreeConnection();
    CQDDBRowEditor row;
    const bool written = conn && row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, conn) &&
                         sheet.m_record.WriteRow(row) && row.Update();
    if (written) RaiseModifyTimes();   // in the same write
    if (!EndCurrentFileWrite(written, failed, this)) return false;
    return RefreshList();
}

bool CTavlexView::EditUrlProperties() {
    // A read-only file's bookmark is shown, never written (a double click comes here past the command rules).
    const bool readOnly = FileIsReadOnly();
    if (!HasSelection() || (!readOnly && !PassModifyGate())) return false;
    CTabClassView* tree = GetFolderTreeView();
    // An existing bookmark is updated, not added.
    const QString failed = QStringLiteral("Failed to update record!");
    CUrlPropSheet sheet;
    sheet.m_nExisting = 1;
    sheet.m_bReadOnly = readOnly;
    sheet.m_record.strFolderPath = tree ? tree->GetFolderPath() : FrameServices().GetSelectedFolderPath();
    sheet.m_record.lTypeId = tree ? tree->GetSelectedFolderId() : m_lCurFolderId;
    CQDDBConnect* conn = TreeConnection();
    CQDDBRowEditor row;
    const long id = long(GetSelectedItemData());
    if (!conn || id <= 0 || !row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), id, conn) ||
        !sheet.m_record.ReadRow(row)) {
        ShowErrorBox(failed, this);
        return false;
    }
    const UrlPropRecord opened = sheet.m_record;
    if (sheet.DoModal() != platform::IDOK || readOnly) return false;
    if (!BeginCurrentFileWrite(QStringLiteral("The changes of the bookmark \"%1\"").arg(sheet.m_record.strName.left(300)), true, this))
        return false;
    // Checks may have written the row while the sheet was open: only what the user changed goes in.
    conn = TreeConnection();
    const bool written = sheet.m_record.WriteSheetOverRow(conn, id, &opened);
    if (written) RaiseModifyTimes();   // in the same write
    if (!EndCurrentFileWrite(written, failed, this)) return false;
    return RefreshList();
}

QVector<quint32> CTavlexView::SelectedUrlIds() const {
    QVector<quint32> ids;
    for (int row : GetSelectedRows()) ids.append(quint32(GetItemData(row)));
    return ids;
}

bool CTavlexView::DeleteFolderUrls(long folderId) {
    CQDDBConnect* conn = TreeConnection();
    if (!conn) return false;
    CQDDBRecordset rs(conn);
    return rs.Open(QStringLiteral("delete from %1 where %2 = %3")
                       .arg(QStringLiteral("tx_url"), QStringLiteral("url_type_id"))
                       .arg(folderId));
}

bool CTavlexView::DeleteSelectedUrls() {
    if (!HasSelection() || !PassModifyGate()) return false;
    if (platform::TxMessageBox(QStringLiteral("Are you sure to delete the selected URL?"), QStringLiteral("warning"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return false;
    // The deletion counted itself in the file, once.
    const BulkResult result = RunBulkEdit(CUrlBulkEditor::Delete, ToLongs(SelectedUrlIds()));
    RefreshList();
    return result.done > 0;
}

namespace {
int g_bulkBatchRows = 0;

// The steps of the work under the frame's progress, counted in URLs; false when cancelled.
// With beside, each step runs beside the window's thread (the work then has
// a connection of its own).
template <class Work>
bool RunUrlSteps(Work& work, const QString& path, long (Work::*done)() const, bool beside = false) {
    return FrameServices().RunSteps([&](StepProgress& progress) {
        const bool more = beside ? StepBesideWindow([&] { return work.Step(); }) : work.Step();
        progress.path = path;
        progress.done = (unsigned long)(work.*done)();
        progress.total = (unsigned long)work.GetTotal();
        progress.item = QStringLiteral("%1 of %2 URLs").arg(progress.done).arg(progress.total);
        return more;
    });
}
} // namespace

void CTavlexView::SetBulkBatchRows(int rows) { g_bulkBatchRows = rows; }

CTavlexView::BulkResult CTavlexView::RunBulkEdit(int operation, const QVector<long>& ids, long folderId,
                                                 unsigned statusFlags) {
    const auto op = CUrlBulkEditor::Operation(operation);
    BulkResult result;
    // The file's rules, as every write asks them (the command passed the
    // password already); the batches take the lock themselves.
    const char* what = op == CUrlBulkEditor::Delete          ? "The deletion of the URLs"
                       : op == CUrlBulkEditor::DeleteInvalid ? "The deletion of the invalid URLs"
                       : op == CUrlBulkEditor::Status        ? "The status of the URLs"
                       : op == CUrlBulkEditor::Copy          ? "The copy of the URLs"
                                                             : "The move of the URLs";
    if (!CheckCurrentFileWriteRules(QString::fromLatin1(what), false, this)) {
        result.failed = true;   // said
        return result;
    }
    CQDDBConnect* conn = TreeConnection();
    // The tree's connection is held by the task while events come in (the
    // file stays open); the batches and their commits run on a connection of
    // their own beside the window, which draws while the disk is written.
    const CConnectionTaskScope owned(conn && conn == GetCurrentConnection() ? GetFolderTreeView() : nullptr);
    CQDDBConnect own;
    const bool beside = conn && conn->IsOpen() && own.OpenAccess(conn->GetFilePath(), QString(),
                                                                 CQDDBConnect::DatabasePassword());
    CUrlBulkEditor editor(beside ? &own : conn);
    editor.SetBatchRows(g_bulkBatchRows);
    editor.SetStepsBeside(beside);
    editor.SetStatusFlags(statusFlags & kStatusValid, statusFlags & kStatusDuplicated, statusFlags & kStatusUpdated);
    editor.Start(op, ids, folderId);
    const bool finished =
        RunUrlSteps(editor, conn ? conn->GetFilePath() : QString(), &CUrlBulkEditor::GetHandled, beside);
    result.done = editor.GetDone();
    result.failed = editor.HasFailed();
    result.cancelled = !finished && !editor.IsFinished();
    // Each bookmark moved or copied counts as a change, a delete once, as its
    // command says: each batch added its part to the file's counter.
    if (result.done > 0)
        if (CTabClassView* tree = GetFolderTreeView()) tree->ReadModifyTimes();
    if (editor.IsTargetGone()) {   // said once; the tree shows the file's folders again
        result.failed = true;
        QString notWritten = QString::fromLatin1(what);
        if (editor.GetHandled() > 0)
            notWritten += QStringLiteral(" beyond the first %1 of %2").arg(editor.GetHandled()).arg(editor.GetTotal());
        if (CTabClassView* tree = GetFolderTreeView())
            tree->TellFolderPlaceRefused(CFolderPlace::TargetGone, -1, folderId, notWritten, this);
        else
            ShowErrorBox(QStringLiteral("Failed to move or copy URLs!"), this);
    } else if (result.failed) {
        const bool deleting = op == CUrlBulkEditor::Delete || op == CUrlBulkEditor::DeleteInvalid;
        const QString text = QString::fromLatin1(deleting                      ? "Failed to delete URLs!"
                                                 : op == CUrlBulkEditor::Status ? "Failed to Update URLs status!"
                                                                                : "Failed to move or copy URLs!");
        ShowErrorBox(text + QStringLiteral("\n\n") + editor.GetError() +
                     QStringLiteral("\nDone before the failure: %1 of %2 URLs.")
                         .arg(editor.GetHandled())
                         .arg(editor.GetTotal()), this);
    } else if (result.cancelled) {   // said once, with what stays
        const bool deleting = op == CUrlBulkEditor::Delete || op == CUrlBulkEditor::DeleteInvalid;
        const char* noun = deleting                         ? "deletion"
                           : op == CUrlBulkEditor::Status ? "status change"
                           : op == CUrlBulkEditor::Copy   ? "copy"
                                                          : "move";
        const char* verb = deleting                         ? "deleted"
                           : op == CUrlBulkEditor::Status ? "changed"
                           : op == CUrlBulkEditor::Copy   ? "copied"
                                                          : "moved";
        QString text;
        if (editor.IsWaitingForFile())
            text = QStringLiteral("Another program is writing to the file %1; the wait for it was cancelled.\n")
                       .arg(QDir::toNativeSeparators(conn ? conn->GetFilePath() : QString()));
        text += QStringLiteral("The %1 of the URLs was stopped: %2 of %3 URLs were %4; the other %5 were not written.")
                    .arg(QLatin1String(noun))
                    .arg(editor.GetHandled())
                    .arg(editor.GetTotal())
                    .arg(QLatin1String(verb))
                    .arg(editor.GetTotal() - editor.GetHandled());
        platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
    }
    return result;
}

bool CTavlexView::MoveUrlToFolder(long urlId, long folderId, bool move) {
    if (urlId <= 0) {
        ShowErrorBox(QStringLiteral("Failed to move or copy URLs!"), this);
        return false;
    }
    return !MoveUrlIdsToFolder({urlId}, folderId, move).failed;
}

CTavlexView::BulkResult CTavlexView::MoveUrlIdsToFolder(const QVector<long>& ids, long folderId, bool move) {
    return RunBulkEdit(move ? CUrlBulkEditor::Move : CUrlBulkEditor::Copy, ids, folderId);
}

bool CTavlexView::MoveUrlsToFolder(long folderId, bool move) {
    MoveUrlIdsToFolder(ToLongs(SelectedUrlIds()), folderId, move);
    return true;
}

bool CTavlexView::MoveOrCopySelected(bool move) {
    if (!HasSelection() || !PassModifyGate()) return false;
    CSelectFolderDlg dlg(TreeConnection(), this);
    dlg.SetFolderId(0);
    dlg.m_lExcludeFolderId = m_lCurFolderId;
    dlg.m_bRefuseRoot = true;
    CTabClassView* tree = GetFolderTreeView();
    const long selected = tree ? tree->GetSelectedFolderId() : m_lCurFolderId;
    if (dlg.DoModal() != platform::IDOK || dlg.GetFolderId() == selected) return false;
    const BulkResult result = MoveUrlIdsToFolder(ToLongs(SelectedUrlIds()), dlg.GetFolderId(), move);
    if (result.done == 0) return !result.failed && !result.cancelled;
    RaiseModifyTimes();
    if (move) RefreshList();
    return true;
}

namespace {
// A key's place in cells, or -1 while it has none.
using CellOfKey = std::vector<int>;

// The addresses of the given keys (sorted, unique) that lie in folderId, by
// one walk of the folder's index, as its rows come in key order; the keys
// the folder does not hold keep no cell.
bool ReadFolderAddresses(sqlite3* db, long folderId, const QVector<long>& keys, CQDDBRecordset::Utf8Cells& cells,
                         CellOfKey& cellOf) {
    sqlite3_stmt* st = nullptr;
    static const char sql[] = "select url_id, url_address from tx_url where url_type_id = ? order by url_id";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int64(st, 1, folderId);
    qsizetype at = 0;
    int rc;
    while (at < keys.size() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const long key = long(sqlite3_column_int64(st, 0));
        while (at < keys.size() && keys[at] < key) ++at;
        if (at < keys.size() && keys[at] == key) {
            cellOf[size_t(at)] = int(cells.size());
            CQDDBRecordset::AddStatementUtf8(st, 1, cells);   // as stored and read
            ++at;
        }
    }
    if (at >= keys.size()) rc = SQLITE_DONE;
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// The stored address of each bookmark as UTF-8, in the order given (empty
// for a row gone meanwhile), each a view into bytes; false when a statement
// fails. folderId: the folder the keys are expected in, or -1.
bool ReadAddressesOfIds(CQDDBConnect& conn, const QVector<quint32>& ids, long folderId, long folderRows,
                        QByteArray& bytes, QList<QByteArrayView>& out) {
    sqlite3* db = conn.GetConnection();
    if (!db) return false;
    QVector<long> keys(ids.begin(), ids.end());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    CQDDBRecordset::Utf8Cells cells;
    CellOfKey cellOf(size_t(keys.size()), -1);
    // A large part of the folder: one walk of its index, the way a plain
    // select of the folder reads it, costs less than looking each key up.
    constexpr long kFolderWalkShare = 8;   // at least one row in this many selected
    if (folderId > 0 && keys.size() * kFolderWalkShare >= folderRows &&
        !ReadFolderAddresses(db, folderId, keys, cells, cellOf))
        return false;
    // The rest (a small selection, or rows no longer in that folder): a list
    // of keys per statement, in key order, so the engine walks the table
    // once with one cursor whatever order the list shows them in.
    constexpr qsizetype kAddressKeysPerStatement = 1000;
    QVector<long> rest;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (cellOf[size_t(i)] < 0) rest.append(keys[i]);
    for (qsizetype from = 0; from < rest.size(); from += kAddressKeysPerStatement) {
        const qsizetype count = std::min(kAddressKeysPerStatement, rest.size() - from);
        const QByteArray sql = QStringLiteral("select url_id, url_address from tx_url where url_id in (%1)")
                                   .arg(IdListText(rest, from, count))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const long key = long(sqlite3_column_int64(st, 0));
            const auto it = std::lower_bound(keys.cbegin(), keys.cend(), key);
            if (it == keys.cend() || *it != key) continue;
            cellOf[size_t(it - keys.cbegin())] = int(cells.size());
            CQDDBRecordset::AddStatementUtf8(st, 1, cells);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return false;
    }
    out.clear();
    out.reserve(ids.size());
    for (quint32 id : ids) {
        const auto it = std::lower_bound(keys.cbegin(), keys.cend(), long(id));
        const int c = cellOf[size_t(it - keys.cbegin())];
        out << (c < 0 ? QByteArrayView() : cells.cell(size_t(c)));
    }
    bytes = std::move(cells.bytes);   // the buffer moves with it: the views stay good
    return true;
}

// The addresses one to a line, each line ended by CR LF.
QByteArray AddressLines(const QList<QByteArrayView>& addresses) {
    qsizetype size = 0;
    for (QByteArrayView a : addresses) size += a.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (QByteArrayView a : addresses) text.append(a).append("\r\n", 2);
    return text;
}

// Appends UTF-8 text with & < > and " escaped, as QString::toHtmlEscaped does.
void AppendHtmlEscaped(QByteArray& out, QByteArrayView text) {
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
        if (!entity) continue;
        out.append(text.sliced(run, i - run)).append(entity);
        run = i + 1;
    }
    out.append(text.sliced(run));
}

// Runs work beside the window's thread, which draws meanwhile.
void BuildBesideWindow(const std::function<void()>& work) {
    RunBeside(work, LetWindowDraw);
}
} // namespace

QList<QByteArrayView> CTavlexView::SelectedAddresses(QByteArray& bytes) {
    // The stored address, not the list's text. A large selection is read
    // beside the window, on a connection of its own.
    const QVector<quint32> ids = SelectedUrlIds();
    CQDDBConnect* conn = TreeConnection();
    if (!conn || ids.isEmpty()) return {};
    // The listed rows are the current folder's.
    const long folderId = m_lCurFolderId;
    const long folderRows = GetItemCount();
    QList<QByteArrayView> out;
    if (ReadBesideWindow(conn->GetFilePath(), [&](CQDDBConnect& own) {
            return ReadAddressesOfIds(own, ids, folderId, folderRows, bytes, out);
        }))
        return out;
    if (!ReadAddressesOfIds(*conn, ids, folderId, folderRows, bytes, out)) out.clear();
    return out;
}

void CTavlexView::CopyUrlsAsText() {
    QByteArray bytes;
    const QList<QByteArrayView> addresses = SelectedAddresses(bytes);
    QByteArray text;
    BuildBesideWindow([&] { text = AddressLines(addresses); });
    CClipboardHelper& cb = Clipboard();
    cb.SetOwnerWnd(this);
    cb.SetData(text, CClipboardHelper::CF_TEXT);
}

QByteArray CTavlexView::BuildHtmlClipboard(const QList<QByteArrayView>& addresses) {
    const QByteArray tabs(6, '\t');
    QByteArray body = tabs + "<html>\n" + tabs + "<body>\n" + tabs + "<!--StartFragment-->\n";
    qsizetype size = 0;
    for (QByteArrayView address : addresses) size += 2 * address.size() + 32;
    body.reserve(body.size() + size + 128);
    for (QByteArrayView address : addresses) {
        // Escaped alike as text and as an attribute.
        body.append(tabs).append("<a href=\"");
        AppendHtmlEscaped(body, address);
        body.append("\">");
        AppendHtmlEscaped(body, address);
        body.append("</a>\n");
    }
    body += tabs + "<!--EndFragment-->\n" + tabs + "</body>\n" + tabs + "</html>";
    // The header has a fixed length: every figure is eight characters wide.
    auto header = [&tabs](qsizetype startHtml, qsizetype endHtml, qsizetype startFrag, qsizetype endFrag) {
        return QByteArray("Version:0.9\n") + tabs + QString::asprintf("StartHTML:%08d\n", int(startHtml)).toLatin1() +
               tabs + QString::asprintf("EndHTML:%8d\n", int(endHtml)).toLatin1() + tabs +
               QString::asprintf("StartFragment:%08d\n", int(startFrag)).toLatin1() + tabs +
               QString::asprintf("EndFragment:%8d\n", int(endFrag)).toLatin1();
    };
    const qsizetype head = header(0, 0, 0, 0).size();
    const QByteArray startMark("<!--StartFragment-->");
    const qsizetype startHtml = head + body.indexOf("<html>");
    const qsizetype startFrag = head + body.indexOf(startMark) + startMark.size();
    const qsizetype endFrag = head + body.lastIndexOf("<!--EndFragment-->");
    const qsizetype endHtml = head + body.size();
    return header(startHtml, endHtml, startFrag, endFrag) + body;
}

void CTavlexView::CopyUrlsAsHtml() {
    QByteArray bytes;
    const QList<QByteArrayView> addresses = SelectedAddresses(bytes);
    QByteArray plain, html;
    BuildBesideWindow([&] {
        plain = AddressLines(addresses);
        html = BuildHtmlClipboard(addresses);
    });
    CClipboardHelper& cb = Clipboard();
    cb.SetOwnerWnd(this);
    cb.SetData(html, CClipboardHelper::RegisterFormat(QStringLiteral("HTML Format")), plain);
}

QMimeData* CTavlexView::CreateDragSource() {
    auto* source = new CUrlDataSource(this);
    source->SetIds(SelectedUrlIds());
    return source;
}

// ---- what the checks left

namespace {
QList<long> selectedIds(const CTavlexView& view) {
    QList<long> ids;
    for (int row : view.GetSelectedRows()) ids.append(long(view.GetItemData(row)));
    return ids;
}

void countChange() {
    if (CTabClassView* tree = GetFolderTreeView()) tree->IncModifyTimes();
}

// The keys of the invalid bookmarks, read beside the window (every row of
// the file is looked at); false when the file could not be read.
bool ReadInvalidUrlIds(const QString& path, QVector<long>& ids) {
    return ReadBesideWindow(path, [&ids](CQDDBConnect& own) {
        ids.clear();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(own.GetConnection(), "select url_id from tx_url where url_isvalid = 'N'", -1, &st,
                               nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) ids.append(long(sqlite3_column_int64(st, 0)));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    });
}
} // namespace

bool CTavlexView::DeleteInvalidUrls() {
    if (!FrameServices().CheckModifyPassword()) return false;
    if (platform::TxMessageBox(QStringLiteral("Are you sure to delete URLs?"), QStringLiteral("warning"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION, this) != platform::IDYES)
        return false;
    if (!CheckCurrentFileWriteRules(QStringLiteral("The deletion of the invalid URLs"), false, this)) return false;
    CQDDBConnect* conn = TreeConnection();
    QVector<long> ids;
    if (!conn || !conn->IsOpen() || !ReadInvalidUrlIds(conn->GetFilePath(), ids)) {
        ShowErrorBox(QStringLiteral("Failed to delete URLs!"), this);
        return false;
    }
    // In batches under the progress dialog, each taking only what is still
    // invalid when it commits; the deletion counts once.
    const BulkResult result = RunBulkEdit(CUrlBulkEditor::DeleteInvalid, ids);
    // The deleted rows leave the list too.
    RefreshList();
    return !result.failed && !result.cancelled;
}

bool CTavlexView::MarkDuplicateUrls() {
    // A change of the file like any other: gated and counted.
    if (!FrameServices().CheckModifyPassword()) return false;
    // The file's rules, as every write asks them; the scan's batches take the lock themselves.
    if (!CheckCurrentFileWriteRules(QStringLiteral("The marks of duplicated URLs"), false, this)) return false;
    CQDDBConnect* conn = ConnectionForUse();
    CDuplicateScan scan(conn);
    const QString path = conn ? conn->GetFilePath() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scan has a connection of its own: each step runs beside the window.
    bool finished = true;
    if (scan.Start()) finished = RunUrlSteps(scan, path, &CDuplicateScan::GetRowsDone, true);
    QApplication::restoreOverrideCursor();
    if (scan.HasFailed()) {
        ShowErrorBox(QStringLiteral("Failed to scan for duplicates!\n\n") + scan.GetError(), this);
        if (scan.GetMarked() == 0) return false;
    } else if (!finished && !scan.IsFinished()) {   // cancelled: said once, with what stays
        QString text;
        if (scan.IsWaitingForFile())
            text = QStringLiteral("Another program is writing to the file %1; the wait for it was cancelled.\n")
                       .arg(QDir::toNativeSeparators(path));
        text += QStringLiteral("The marking of duplicated URLs was stopped: %1 duplicated URLs marked; "
                               "the marks of the other URLs were not written.")
                    .arg(scan.GetMarked());
        platform::TxMessageBox(text, QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, this);
        if (scan.GetMarked() > 0) countChange();
        return false;
    }
    countChange();
    platform::TxMessageBox(QStringLiteral("%1 duplicated URLs marked.").arg(scan.GetMarked()),
                           QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONINFORMATION, this);
    return true;
}

bool CTavlexView::SetUrlStatus() {
    if (!FrameServices().CheckModifyPassword()) return false;
    CQDDBConnect* conn = ConnectionForUse();
    const QList<long> ids = selectedIds(*this);
    CUrlStatusDlg dlg;
    if (!ids.isEmpty() &&
        !CUrlStatusOps::ReadStatusFlags(conn, ids.first(), dlg.m_bValid, dlg.m_bDuplicated, dlg.m_bUpdated)) {
        ShowErrorBox(QStringLiteral("Failed to Update URLs status!"), this);
        return false;
    }
    if (dlg.DoModal() != platform::IDOK) return false;
    // Only the three flags, so a check that runs meanwhile keeps its results;
    // in batches under the progress dialog, counted once.
    if (!CheckCurrentFileWriteRules(QStringLiteral("The status of the selected URLs"), false, this)) return false;
    const unsigned flags = (dlg.m_bValid ? kStatusValid : 0u) | (dlg.m_bDuplicated ? kStatusDuplicated : 0u) |
                           (dlg.m_bUpdated ? kStatusUpdated : 0u);
    RunBulkEdit(CUrlBulkEditor::Status, QVector<long>(ids.begin(), ids.end()), -1, flags);
    RefreshList();
    return true;
}

void CTavlexView::ShowUrlLog() {
    const QList<long> ids = selectedIds(*this);
    if (ids.isEmpty()) return;
    // An error text may be megabytes (it comes with an imported file): it is
    // read only as far as the log window shows it, and ends with an ellipsis.
    constexpr int kUrlLogShownChars = 16384;
    CUrlLogDlg dlg;
    bool longer = false;
    dlg.m_strLogText = LookupFieldValuePrefix(ConnectionForUse(), GetTableName(), QStringLiteral("url_dologs"),
                                              ids.first(), kUrlLogShownChars, &longer);
    if (longer) dlg.m_strLogText += QChar(0x2026);
    dlg.DoModal();
}
