#include "views/CUrlSearch.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"

#include <QHash>

#include <sqlite3.h>

#include <cstring>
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
    if (!m_pHost || !m_hStartItem) return;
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
    std::vector<std::pair<int, int>> textAt;   // (text index, column index)
    int next = 3;
    const bool textFilter = !c.strText.isEmpty() && m_bAnyField;
    for (int i = 1; i < 8 && textFilter; ++i) {
        if (!chosen[i]) continue;
        columns += QStringLiteral(", ") + QLatin1String(kTextNames[i]);
        textAt.emplace_back(i, next++);
    }
    const bool dated = c.nDateField >= 1 && c.nDateField <= 3;
    const int dateAt = dated ? next++ : -1;
    if (dated) columns += QStringLiteral(", ") + QLatin1String(kDateNames[c.nDateField]);
    // What the host lists of each hit comes with the row, so the hits need no second read.
    const QStringList hitColumns = host.HitColumns();
    const int hitAt = next;
    for (const QString& name : hitColumns) columns += QStringLiteral(", ") + name;
    const QString where = QStringLiteral("(url_isvalid = '%1' and url_isduplicated = '%2' and url_isupdated = '%3')")
                              .arg(QLatin1Char(BoolToYN(c.bValid)))
                              .arg(QLatin1Char(BoolToYN(c.bDuplicated)))
                              .arg(QLatin1Char(BoolToYN(c.bUpdated)));
    constexpr int kChunk = 5000;   // rows per statement, so no result grows without bound

    // The rows are stepped through on the engine's own statement: only the
    // cells a filter reads become text.
    sqlite3* db = host.GetConnection() ? host.GetConnection()->GetConnection() : nullptr;
    const bool asciiBlind = !c.bCaseSensitive && m_bNeedleAscii;
    const QByteArray asciiNeedle = c.strText.toLatin1();
    std::vector<std::vector<long>> hits(order.size());
    std::vector<std::vector<QStringList>> hitTexts(hitColumns.isEmpty() ? 0 : order.size());
    QString texts[8];
    qint64 last = 0;
    bool first = true;
    while (!m_bStop && db) {
        host.PumpMessage();
        if (m_bStop) break;
        const QByteArray sql = QStringLiteral("select %1 from tx_url where %2%3 order by url_id limit %4")
                                   .arg(columns, where,
                                        first ? QString() : QStringLiteral(" and url_id > %1").arg(last))
                                   .arg(kChunk)
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        ++m_nStatements;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            break;
        }
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            const long urlId = long(sqlite3_column_int64(st, 0));
            last = urlId;
            host.PumpMessage();
            if (m_bStop) break;
            const auto at = slot.constFind(long(sqlite3_column_int64(st, 1)));
            if (at == slot.constEnd()) continue;
            texts[0] = CellText(st, 2);
            host.OnTestRow(texts[0]);
            if (dated && !MatchDate(CellText(st, dateAt))) continue;
            bool matched = !textFilter;
            if (textFilter) {
                // ASCII cells are tested on their bytes; the others as the text filter tests them.
                bool allAscii = asciiBlind;
                if (chosen[0]) matched = asciiBlind && AsciiCellHolds(st, 2, asciiNeedle, allAscii);
                for (const auto& [text, column] : textAt) {
                    if (matched || !allAscii) break;
                    matched = AsciiCellHolds(st, column, asciiNeedle, allAscii);
                }
                if (!matched && !allAscii) {
                    for (const auto& [text, column] : textAt) texts[text] = CellText(st, column);
                    matched = MatchText(texts);
                }
            }
            if (!matched) continue;
            hits[size_t(*at)].push_back(urlId);
            if (hitColumns.isEmpty()) continue;
            QStringList& hitRow = hitTexts[size_t(*at)].emplace_back();
            hitRow.reserve(hitColumns.size());
            for (int i = 0; i < hitColumns.size(); ++i) hitRow << CQDDBRecordset::StatementText(st, hitAt + i);
        }
        sqlite3_finalize(st);
        first = false;
        if (rows < kChunk) break;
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

QString CUrlSearch::BuildFolderSql(long folderId) const {
    return QStringLiteral("select url_id, url_name, url_lastacctime, url_lastchktime, url_lastmfytime, \t\turl_address, "
                          "url_notes, url_keywords, url_imp_title, url_imp_addr, url_imp_desc, url_imp_keywds "
                          "\t\tfrom tx_url where (url_type_id = %1) and (url_isvalid = '%2' and "
                          "url_isduplicated = '%3' and \t\turl_isupdated = '%4')")
        .arg(folderId)
        .arg(QLatin1Char(BoolToYN(m_criteria.bValid)))
        .arg(QLatin1Char(BoolToYN(m_criteria.bDuplicated)))
        .arg(QLatin1Char(BoolToYN(m_criteria.bUpdated)));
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
        ++m_nStatements;
        CQDDBRecordset rs(host.GetConnection());
        if (rs.Open(BuildFolderSql(folderId)) && !rs.IsEOF()) {
            const int dateColumn = m_criteria.nDateField == SearchCriteria::DateLastAccess  ? COL_LASTACC
                                   : m_criteria.nDateField == SearchCriteria::DateLastCheck ? COL_LASTCHK
                                   : m_criteria.nDateField == SearchCriteria::DateLastModify ? COL_LASTMFY
                                                                                             : -1;
            QString texts[8];
            QString date;
            static const int kTextColumns[8] = {COL_NAME,      COL_ADDRESS,   COL_NOTES,    COL_KEYWORDS,
                                                COL_IMP_TITLE, COL_IMP_ADDR, COL_IMP_DESC, COL_IMP_KEYWDS};
            for (; !rs.IsEOF() && !m_bStop; rs.MoveNext()) {
                host.PumpMessage();
                if (m_bStop) break;
                for (int i = 0; i < 8; ++i) rs.GetFieldTextAt(kTextColumns[i], texts[i]);
                host.OnTestRow(texts[0]);
                if (dateColumn >= 0) {
                    rs.GetFieldTextAt(dateColumn, date);
                    if (!MatchDate(date)) continue;
                }
                if (!MatchText(texts)) continue;
                long urlId = 0;
                if (!rs.GetFieldLongAt(COL_ID, urlId)) continue;
                ++m_nHits;
                host.OnHit(urlId);
                host.PumpMessage();
            }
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
        if (m_bStop) return false;
        const bool isFolder = searchRows(item);
        if (!down && isFolder) return false;
        stack.push_back({item, host.GetChildCount(item), 0});
        return true;
    };
    enter(start, descend);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.count && !m_bStop) {
            host.PumpMessage();
            // Children are asked for one by one: the pump may have changed the tree.
            if (!m_bStop && f.next < host.GetChildCount(f.item)) {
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
