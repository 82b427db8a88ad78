#include "views/CUrlSearch.h"

#include <chrono>
#include <thread>

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"
#include "platform/CWorkRunner.h"
#include "platform/TimeBudgets.h"
#include "util/TextUtil.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {
bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// A cell's text as the record set gives it: without blanks at its end.
QString CellText(sqlite3_stmt* st, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return TrimCellText(bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(st, column)) : QString());
}

// Whether the cell is all ASCII, and then whether it holds the ASCII needle
// without regard to case (blanks at its end left out, as CellText does).
bool AsciiCellHolds(sqlite3_stmt* st, int column, const QByteArray& needle, bool& ascii) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(sqlite3_column_text(st, column));
    int n = bytes ? sqlite3_column_bytes(st, column) : 0;
    for (int i = 0; i < n; ++i)
        if (bytes[i] >= 0x80) {
            ascii = false;
            return false;
        }
    ascii = true;
    while (n > 0 && (bytes[n - 1] == ' ' || (bytes[n - 1] >= 0x09 && bytes[n - 1] <= 0x0d))) --n;
    const int m = int(needle.size());
    for (int i = 0; i + m <= n; ++i)
        if (qstrnicmp(reinterpret_cast<const char*>(bytes) + i, needle.constData(), uint(m)) == 0) return true;
    return false;
}
} // namespace

CUrlSearch::CUrlSearch() = default;

CUrlSearch::~CUrlSearch() = default;

void CUrlSearch::SetCriteria(const SearchCriteria& criteria) {
    m_criteria = criteria;
    prepare();
}

void CUrlSearch::SetStart(IHost::Item item, long folderId) {
    m_hStartItem = item;
    m_lStartFolderId = folderId;
}

void CUrlSearch::prepare() {
    const SearchCriteria& c = m_criteria;
    m_bAnyField = c.bInName || c.bInAddress || c.bInNotes || c.bInKeywords || c.bInImpName || c.bInImpAddress ||
                  c.bInImpNotes || c.bInImpKeywords;
    m_strNeedle = c.bCaseSensitive ? c.strText : c.strText.toUpper();
    m_bNeedleAscii = IsAscii(c.strText);
    m_timeLow = QDateTime(c.timeFrom.date(), QTime(0, 0, 0));
    m_timeHigh = QDateTime(c.timeTo.date(), QTime(23, 59, 59));
}

void CUrlSearch::Run() {
    m_nFolders = 0;
    m_nHits = 0;
    m_nStatements = 0;
    m_bFailed = false;
    m_bBrokenOff = false;
    if (!m_pHost || !m_hStartItem) return;
    // The rows are read on a connection of the search's own, beside the
    // window, unless the host's connection has a write open whose rows only
    // it sees.
    m_pOwnConn.reset();
    CQDDBConnect* shared = m_pHost->GetConnection();
    const QString path = shared && shared->IsOpen() ? shared->GetFilePath() : QString();
    if (!path.isEmpty() && sqlite3_get_autocommit(shared->GetConnection())) {
        // Another program's exclusive hold of the file is waited for here,
        // the dialog's Cancel live, not in the engine's busy wait of a read.
        for (;;) {
            bool busy = false;
            if (shared->TryBeginRead(&busy)) {
                shared->EndRead();
                break;
            }
            if (!busy) break;   // the reads below say what is wrong
            if (m_bStop) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
            m_pHost->PumpMessage();
            if (m_bStop || !shared->IsOpen() || shared->GetFilePath() != path) return;
        }
        auto own = std::make_unique<CQDDBConnect>();
        bool opened = false;
        CBesideWork open = CBesideWork::Start(
            [&] { opened = own->OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()); });
        while (!open.WaitFor(TimeBudget::kBesideTurnMs)) m_pHost->PumpMessage();
        if (opened) m_pOwnConn = std::move(own);
    }
    struct OwnConnDrop {   // however the run ends, its connection goes with it
        std::unique_ptr<CQDDBConnect>& conn;
        ~OwnConnDrop() { conn.reset(); }
    } dropOwn{m_pOwnConn};
    // A whole file is read in one pass in the order of its rows: one
    // statement per folder would look up the rows of 2,000 folders one by
    // one, ten times slower. The hits come out in the walk's order all the same.
    if (m_pHost->GetItemFolderId(m_hStartItem) < 0) searchWholeFile(m_hStartItem);
    else SearchFolder(m_hStartItem);
}

void CUrlSearch::collectFolders(IHost::Item item, std::vector<long>& order, QHash<long, int>& slot) {
    // Each folder before its children, in the tree's order; an explicit stack, so no depth runs out of stack.
    std::vector<std::pair<IHost::Item, int>> stack;   // (item, next child)
    auto take = [&](IHost::Item it) {
        const long id = m_pHost->GetItemFolderId(it);
        if (id >= 0 && !slot.contains(id)) {
            slot.insert(id, int(order.size()));
            order.push_back(id);
        }
        stack.emplace_back(it, 0);
    };
    take(item);
    while (!stack.empty()) {
        auto& [it, next] = stack.back();
        if (next >= m_pHost->GetChildCount(it)) {
            stack.pop_back();
            continue;
        }
        take(m_pHost->GetChild(it, next++));
    }
}

// Where a statement of the search keeps its cells: the key, the folder
// (-1: not read), the eight texts (-1: not read), the date and the columns
// a hit lists.
struct CUrlSearch::ScanLayout {
    int idAt = 0;
    int folderAt = -1;
    int textAt[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int dateAt = -1;
    int hitAt = -1;
    int hitCount = 0;
};

// A row tested beside the window, handed to the host on the window's thread.
struct CUrlSearch::ScannedRow {
    long urlId = 0;
    int slot = -1;        // the folder's place in the walk (a whole file's pass)
    QString shownName;    // as much of the name as a window shows
    bool matched = false;
    QStringList hitTexts;
};

void CUrlSearch::runScan(const std::function<void()>& scan) {
    if (!m_pOwnConn) {
        scan();
        return;
    }
    CBesideWork work = CBesideWork::Start(scan);
    while (!work.WaitFor(TimeBudget::kBesideTurnMs)) m_pHost->PumpMessage();
    work.Rethrow();
}

sqlite3* CUrlSearch::scanDb() const {
    if (m_pOwnConn) return m_pOwnConn->GetConnection();
    CQDDBConnect* conn = m_pHost ? m_pHost->GetConnection() : nullptr;
    return conn && conn->IsOpen() ? conn->GetConnection() : nullptr;
}

CUrlSearch::ScanResult CUrlSearch::scanRows(sqlite3* db, const QByteArray& sql, const ScanLayout& layout,
                                            const QHash<long, int>* slot, int maxRows, std::vector<ScannedRow>& out,
                                            qint64& lastId, int& rowsRead, QString* lastTested) const {
    rowsRead = 0;
    if (!db) return ScanNotRun;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return ScanNotRun;
    }
    const SearchCriteria& c = m_criteria;
    const bool chosen[8] = {c.bInName,   c.bInAddress,    c.bInNotes,    c.bInKeywords,
                            c.bInImpName, c.bInImpAddress, c.bInImpNotes, c.bInImpKeywords};
    const bool textFilter = !c.strText.isEmpty() && m_bAnyField;
    const bool asciiBlind = !c.bCaseSensitive && m_bNeedleAscii;
    const QByteArray asciiNeedle = c.strText.toLatin1();
    const int nameAt = layout.textAt[0];
    QString texts[8];
    int rc = SQLITE_OK;
    while (!m_bStop && (maxRows <= 0 || rowsRead < maxRows) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rowsRead;
        const long urlId = long(sqlite3_column_int64(st, layout.idAt));
        lastId = urlId;
        int place = -1;
        if (slot) {
            const auto at = slot->constFind(long(sqlite3_column_int64(st, layout.folderAt)));
            if (at == slot->constEnd()) continue;
            place = *at;
        }
        ScannedRow& row = out.emplace_back();
        row.urlId = urlId;
        row.slot = place;
        row.shownName = CQDDBRecordset::StatementText(st, nameAt, kMaxShownChars + 1);
        // Only the hits are kept when asked: the name of the row tested last is enough of the others.
        const auto skip = [&] {
            if (!lastTested) return;
            *lastTested = std::move(row.shownName);
            out.pop_back();
        };
        if (layout.dateAt >= 0 && !MatchDate(CellText(st, layout.dateAt))) {
            skip();
            continue;
        }
        bool matched = !textFilter;
        if (textFilter) {
            // ASCII cells are tested on their bytes; the others as the text filter tests them.
            bool allAscii = asciiBlind;
            if (chosen[0]) matched = asciiBlind && AsciiCellHolds(st, nameAt, asciiNeedle, allAscii);
            for (int i = 1; i < 8 && !matched && allAscii; ++i)
                if (chosen[i] && layout.textAt[i] >= 0) matched = AsciiCellHolds(st, layout.textAt[i], asciiNeedle, allAscii);
            if (!matched && !allAscii) {
                for (int i = 0; i < 8; ++i)
                    texts[i] = chosen[i] && layout.textAt[i] >= 0 ? CellText(st, layout.textAt[i]) : QString();
                matched = MatchText(texts);
            }
        }
        row.matched = matched;
        if (!matched) {
            skip();
            continue;
        }
        // What the list shows of a hit: its first characters, as a folder's list reads them.
        row.hitTexts.reserve(layout.hitCount);
        for (int i = 0; i < layout.hitCount; ++i)
            row.hitTexts << CQDDBRecordset::StatementText(st, layout.hitAt + i, kMaxShownChars + 1);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE ? ScanRan : ScanBrokeOff;
}

void CUrlSearch::searchWholeFile(IHost::Item fileItem) {
    IHost& host = *m_pHost;
    host.PumpMessage();
    if (m_bStop) return;
    std::vector<long> order;
    QHash<long, int> slot;
    collectFolders(fileItem, order, slot);
    m_nFolders = int(order.size());

    // Only the columns the filters read: the id, the folder, the name shown
    // while testing, the date column and the chosen text columns.
    static const char* const kTextNames[8] = {"url_name",      "url_address",  "url_notes",    "url_keywords",
                                              "url_imp_title", "url_imp_addr", "url_imp_desc", "url_imp_keywds"};
    static const char* const kDateNames[4] = {nullptr, "url_lastacctime", "url_lastchktime", "url_lastmfytime"};
    const SearchCriteria& c = m_criteria;
    const bool chosen[8] = {c.bInName,   c.bInAddress,    c.bInNotes,    c.bInKeywords,
                            c.bInImpName, c.bInImpAddress, c.bInImpNotes, c.bInImpKeywords};
    QString columns = QStringLiteral("url_id, url_type_id, url_name");
    ScanLayout layout;
    layout.folderAt = 1;
    layout.textAt[0] = 2;
    int next = 3;
    const bool textFilter = !c.strText.isEmpty() && m_bAnyField;
    for (int i = 1; i < 8 && textFilter; ++i) {
        if (!chosen[i]) continue;
        columns += QStringLiteral(", ") + QLatin1String(kTextNames[i]);
        layout.textAt[i] = next++;
    }
    const bool dated = c.nDateField >= 1 && c.nDateField <= 3;
    if (dated) {
        layout.dateAt = next++;
        columns += QStringLiteral(", ") + QLatin1String(kDateNames[c.nDateField]);
    }
    // What the host lists of each hit comes with the row, so the hits need no second read.
    const QStringList hitColumns = host.HitColumns();
    layout.hitAt = next;
    layout.hitCount = int(hitColumns.size());
    for (const QString& name : hitColumns) columns += QStringLiteral(", ") + name;
    const QString where = QStringLiteral("(url_isvalid = '%1' and url_isduplicated = '%2' and url_isupdated = '%3')")
                              .arg(QLatin1Char(BoolToYN(c.bValid)))
                              .arg(QLatin1Char(BoolToYN(c.bDuplicated)))
                              .arg(QLatin1Char(BoolToYN(c.bUpdated)));
    constexpr int kChunk = 5000;   // rows per statement, so no result grows without bound

    // The rows are stepped through on the engine's own statement: only the
    // cells a filter reads become text.
    sqlite3* db = scanDb();
    std::vector<std::vector<long>> hits(order.size());
    std::vector<std::vector<QStringList>> hitTexts(hitColumns.isEmpty() ? 0 : order.size());
    auto chunkSql = [&](bool firstChunk, qint64 after) {
        return QStringLiteral("select %1 from tx_url where %2%3 order by url_id limit %4")
            .arg(columns, where, firstChunk ? QString() : QStringLiteral(" and url_id > %1").arg(after))
            .arg(kChunk)
            .toUtf8();
    };
    struct Chunk {
        QByteArray sql;
        std::vector<ScannedRow> rows;
        qint64 last = 0;
        int read = 0;
        ScanResult ran = ScanNotRun;
    };
    Chunk current, following;
    auto scanInto = [&](Chunk& chunk) {
        chunk.rows.clear();
        chunk.rows.reserve(kChunk);
        chunk.read = 0;
        chunk.ran = scanRows(db, chunk.sql, layout, &slot, kChunk, chunk.rows, chunk.last, chunk.read);
    };
    const bool beside = m_pOwnConn != nullptr;
    host.PumpMessage();
    if (!m_bStop && db) {
        current.sql = chunkSql(true, 0);
        ++m_nStatements;
        runScan([&] { scanInto(current); });
    }
    while (!m_bStop && db) {
        // A read that failed ends the pass: the search did not see every row.
        if (current.ran != ScanRan) m_bFailed = true;
        const bool more = current.ran == ScanRan && current.read >= kChunk;
        // Beside the window the next rows are read while these are handed over.
        CBesideWork aheadRead;
        if (more) {
            following.sql = chunkSql(false, current.last);
            following.last = current.last;
            ++m_nStatements;
            if (beside) aheadRead = CBesideWork::Start([&] { scanInto(following); });
        }
        for (ScannedRow& row : current.rows) {
            host.PumpMessage();
            if (m_bStop) break;
            host.OnTestRow(row.shownName);
            if (!row.matched) continue;
            hits[size_t(row.slot)].push_back(row.urlId);
            if (!hitColumns.isEmpty()) hitTexts[size_t(row.slot)].push_back(std::move(row.hitTexts));
        }
        if (!more) break;
        if (beside) {
            // A stop ends the read beside at its next row; it is waited for all the same.
            while (!aheadRead.WaitFor(TimeBudget::kBesideTurnMs)) host.PumpMessage();
            aheadRead.Rethrow();
        } else {
            host.PumpMessage();
            if (m_bStop) break;
            scanInto(following);
        }
        std::swap(current, following);
    }
    // What was found before a stop in the pass is still listed.
    const bool stoppedInPass = m_bStop;
    for (size_t f = 0; f < hits.size(); ++f) {
        for (size_t h = 0; h < hits[f].size(); ++h) {
            if (m_bStop && !stoppedInPass) return;
            ++m_nHits;
            if (hitColumns.isEmpty()) host.OnHit(hits[f][h]);
            else host.OnHitRow(hits[f][h], hitTexts[f][h]);
            host.PumpMessage();
        }
    }
}

QString CUrlSearch::BuildFolderSql(long folderId) const { return folderSql(folderId, {}); }

QString CUrlSearch::folderSql(long folderId, const QStringList& extraColumns) const {
    QString extra;
    for (const QString& name : extraColumns) extra += QStringLiteral(", ") + name;
    return QStringLiteral("select url_id, url_name, url_lastacctime, url_lastchktime, url_lastmfytime, \t\turl_address, "
                          "url_notes, url_keywords, url_imp_title, url_imp_addr, url_imp_desc, url_imp_keywds%5 "
                          "\t\tfrom tx_url where (url_type_id = %1) and (url_isvalid = '%2' and "
                          "url_isduplicated = '%3' and \t\turl_isupdated = '%4')")
        .arg(folderId)
        .arg(QLatin1Char(BoolToYN(m_criteria.bValid)))
        .arg(QLatin1Char(BoolToYN(m_criteria.bDuplicated)))
        .arg(QLatin1Char(BoolToYN(m_criteria.bUpdated)))
        .arg(extra);
}

bool CUrlSearch::MatchDate(const QString& dateText) const {
    if (dateText.size() < 19) return false;
    const QDateTime value = StrToTime(dateText);
    if (!value.isValid()) return false;
    return m_timeLow <= value && value <= m_timeHigh;
}

bool CUrlSearch::MatchText(const QString* columns) const {
    const SearchCriteria& c = m_criteria;
    if (c.strText.isEmpty() || !m_bAnyField) return true;
    const bool chosen[8] = {c.bInName,   c.bInAddress,    c.bInNotes,    c.bInKeywords,
                            c.bInImpName, c.bInImpAddress, c.bInImpNotes, c.bInImpKeywords};
    const QString& needle = m_strNeedle;
    for (int i = 0; i < 8; ++i) {
        if (!chosen[i]) continue;
        const QString& text = columns[i];
        if (c.bCaseSensitive) {
            if (text.contains(needle)) return true;
        } else if (m_bNeedleAscii && IsAscii(text)) {
            // Upper-casing both sides compares ASCII letters the way a case-blind search does.
            if (text.contains(c.strText, Qt::CaseInsensitive)) return true;
        } else if (text.toUpper().contains(needle)) {
            return true;
        }
    }
    return false;
}

bool CUrlSearch::SearchFolder(IHost::Item item) {
    return m_pHost && item && searchFolder(item, m_criteria.bIncludeSubfolders);
}

bool CUrlSearch::searchRows(IHost::Item item) {
    IHost& host = *m_pHost;
    const long folderId = host.GetItemFolderId(item);
    // A file node has no bookmarks of its own; a search of a whole file
    // always goes through all of its folders.
    const bool isFolder = folderId >= 0;
    if (isFolder) {
        ++m_nFolders;
        if (!host.GetConnection()) {
            ++m_nStatements;
            return isFolder;
        }
        ScanLayout layout;
        static const int kTextColumns[8] = {COL_NAME,      COL_ADDRESS,   COL_NOTES,    COL_KEYWORDS,
                                            COL_IMP_TITLE, COL_IMP_ADDR, COL_IMP_DESC, COL_IMP_KEYWDS};
        std::copy(std::begin(kTextColumns), std::end(kTextColumns), layout.textAt);
        layout.dateAt = m_criteria.nDateField == SearchCriteria::DateLastAccess   ? COL_LASTACC
                        : m_criteria.nDateField == SearchCriteria::DateLastCheck  ? COL_LASTCHK
                        : m_criteria.nDateField == SearchCriteria::DateLastModify ? COL_LASTMFY
                                                                                  : -1;
        const QStringList hitColumns = host.HitColumns();
        layout.hitAt = COL_IMP_KEYWDS + 1;
        layout.hitCount = int(hitColumns.size());
        // A large folder is read a piece at a time in the order of its keys:
        // its hits are listed as they come, and only they are kept.
        constexpr int kFolderPieceRows = 5000;
        const QString select = folderSql(folderId, hitColumns);
        sqlite3* db = scanDb();
        std::vector<ScannedRow> rows;
        QString lastTested;
        qint64 last = 0;
        for (bool first = true; !ended(); first = false) {
            const QByteArray sql = (select + (first ? QString() : QStringLiteral(" and url_id > %1").arg(last)) +
                                    QStringLiteral(" order by url_id limit %1").arg(kFolderPieceRows))
                                       .toUtf8();
            ++m_nStatements;
            rows.clear();
            lastTested.clear();
            int read = 0;
            ScanResult ran = ScanNotRun;
            runScan([&] { ran = scanRows(db, sql, layout, nullptr, kFolderPieceRows, rows, last, read, &lastTested); });
            if (ran != ScanRan) {
                // A folder whose statement does not run goes without hits and
                // the search goes on; a read that broke off ends the search.
                m_bFailed = true;
                if (ran == ScanBrokeOff || !first) m_bBrokenOff = true;
            }
            for (ScannedRow& row : rows) {
                host.PumpMessage();
                if (m_bStop || !host.ItemsStillThere()) break;
                host.OnTestRow(row.shownName);
                ++m_nHits;
                if (hitColumns.isEmpty()) host.OnHit(row.urlId);
                else host.OnHitRow(row.urlId, row.hitTexts);
                host.PumpMessage();
            }
            if (!lastTested.isEmpty()) host.OnTestRow(lastTested);
            if (ran != ScanRan || read < kFolderPieceRows) break;
        }
    }
    return isFolder;
}

bool CUrlSearch::searchFolder(IHost::Item start, bool descend) {
    // A folder's rows, then its children one by one, each child's own
    // children before the next: the walk keeps its place in an explicit
    // stack, so no depth of folders runs out of stack.
    IHost& host = *m_pHost;
    struct Frame {
        IHost::Item item;
        int count;   // children when the folder's turn came
        int next;
    };
    std::vector<Frame> stack;
    // Visits an item; true when its children are to be walked (it is on the
    // stack). Below the start every folder's children are.
    auto enter = [&](IHost::Item item, bool down) {
        host.PumpMessage();
        if (ended()) return false;
        const bool isFolder = searchRows(item);
        // The rows were read while events came in: the file may be gone.
        if (ended() || (!down && isFolder)) return false;
        stack.push_back({item, host.GetChildCount(item), 0});
        return true;
    };
    enter(start, descend);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.count && !ended()) {
            host.PumpMessage();
            // Children are asked for one by one: the pump may have changed the tree.
            if (!ended() && f.next < host.GetChildCount(f.item)) {
                IHost::Item child = host.GetChild(f.item, f.next++);
                if (!enter(child, true)) host.PumpMessage();
                continue;
            }
        }
        host.PumpMessage();
        stack.pop_back();
        if (!stack.empty()) host.PumpMessage();   // the parent's pause after this child
    }
    return true;
}
