#include "views/CUrlSearch.h"

#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"

namespace {
bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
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
    if (m_pHost && m_hStartItem) SearchFolder(m_hStartItem);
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

bool CUrlSearch::searchFolder(IHost::Item item, bool descend) {
    IHost& host = *m_pHost;
    host.PumpMessage();
    if (m_bStop) return true;
    const long folderId = host.GetItemFolderId(item);
    // A file node has no bookmarks of its own; a search of a whole file
    // always goes through all of its folders.
    const bool isFolder = folderId >= 0;
    if (isFolder) {
        ++m_nFolders;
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
    if (descend || !isFolder) {
        const int n = host.GetChildCount(item);
        for (int i = 0; i < n && !m_bStop; ++i) {
            host.PumpMessage();
            if (m_bStop) break;
            // Children are asked for one by one: the pump may have changed the tree.
            if (i >= host.GetChildCount(item)) break;
            searchFolder(host.GetChild(item, i), descend || !isFolder);
            host.PumpMessage();
        }
        host.PumpMessage();
    }
    return true;
}
