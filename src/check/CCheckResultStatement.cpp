#include "check/CCheckResultStatement.h"

#include "check/CCheckUrlThread.h"
#include "check/CUrlCheckItem.h"

#include <sqlite3.h>

namespace {
const char kWrite[] =
    "update tx_url set "
    "url_doctype = case when ?1 then ?2 else url_doctype end, "
    "url_doclen = case when ?1 then ?3 else url_doclen end, "
    "url_lastmfytime = case when ?1 then ?4 else url_lastmfytime end, "
    "url_imp_title = case when ?1 then ?5 else url_imp_title end, "
    "url_imp_addr = case when ?1 then ?6 else url_imp_addr end, "
    "url_imp_desc = case when ?1 then ?7 else url_imp_desc end, "
    "url_imp_keywds = case when ?1 then ?8 else url_imp_keywds end, "
    // ?18: the check judged nothing, and the verdict and the mark stay.
    "url_dologs = ?9, url_isvalid = case when ?18 then url_isvalid else ?10 end, "
    "url_isupdated = case when ?18 then url_isupdated else ?11 end, url_lastchktime = ?12, url_ischecking = 'N', "
    // ?13 / ?15: the new name / address, null when none is to be written;
    // ?14 / ?16: the value the check read, so that an edit made meanwhile stands.
    "url_name = case when ?13 is not null and coalesce(url_name, '') = ?14 collate binary then ?13 "
    "else url_name end, "
    "url_address = case when ?15 is not null and coalesce(url_address, '') = ?16 collate binary then ?15 "
    "else url_address end "
    // A row whose address changed since the check read it gets none of this
    // verdict, which was about another address.
    "where url_id = ?17 and coalesce(url_address, '') = ?16 collate binary";
// Only the end of the claim: the re-addressed row stays due for a check.
const char kClearMark[] = "update tx_url set url_ischecking = 'N' where url_id = ?1";

void bindText(sqlite3_stmt* st, int index, const QString& value) {
    const QByteArray utf8 = CCheckUrlThread::CutText(value).toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindWhole(sqlite3_stmt* st, int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindFlag(sqlite3_stmt* st, int index, char value) {
    const char text[1] = {value};
    sqlite3_bind_text(st, index, text, 1, SQLITE_TRANSIENT);
}

// The new value when the check changed it, else null (the column stays).
void bindChange(sqlite3_stmt* st, int index, bool asked, const QString& loaded, const QString& result,
                bool whole = false) {
    if (asked && result != loaded) whole ? bindWhole(st, index, result) : bindText(st, index, result);
    else sqlite3_bind_null(st, index);
    bindWhole(st, index + 1, loaded);
}
} // namespace

CCheckResultStatement::~CCheckResultStatement() {
    sqlite3_finalize(m_st);
    sqlite3_finalize(m_clear);
}

bool CCheckResultStatement::Prepare(sqlite3* db) {
    sqlite3_finalize(m_st);
    sqlite3_finalize(m_clear);
    m_st = m_clear = nullptr;
    m_db = db;
    if (db && sqlite3_prepare_v2(db, kWrite, -1, &m_st, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, kClearMark, -1, &m_clear, nullptr) == SQLITE_OK)
        return true;
    m_error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("the file is not open");
    return false;
}

bool CCheckResultStatement::Write(const CUrlCheckItem& loaded, const CUrlCheckItem& r, bool ok,
                                  const QString& checkTime) {
    if (!m_st) return false;
    sqlite3_bind_int(m_st, 1, ok ? 1 : 0);
    bindText(m_st, 2, r.url_doctype);
    sqlite3_bind_int64(m_st, 3, r.url_doclen);
    bindText(m_st, 4, r.url_lastmfytime);
    bindText(m_st, 5, r.url_imp_title);
    bindWhole(m_st, 6, r.url_imp_addr);   // an address cut short would judge another page
    bindText(m_st, 7, r.url_imp_desc);
    bindText(m_st, 8, r.url_imp_keywds);
    bindText(m_st, 9, r.url_dologs);
    bindFlag(m_st, 10, r.url_isvalid);
    bindFlag(m_st, 11, r.url_isupdated);
    bindText(m_st, 12, checkTime);
    bindChange(m_st, 13, ok && r.url_updatettl == 'Y', loaded.url_name, r.url_name);
    bindChange(m_st, 15, ok && r.url_updateaddr == 'Y', loaded.url_address, r.url_address, true);
    sqlite3_bind_int64(m_st, 17, loaded.url_id);
    sqlite3_bind_int(m_st, 18, !ok && r.keepVerdict ? 1 : 0);
    int rc = sqlite3_step(m_st);
    const bool written = rc == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    if (rc != SQLITE_DONE) m_error = QString::fromUtf8(sqlite3_errmsg(m_db)).trimmed();
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    if (rc != SQLITE_DONE || written) return rc == SQLITE_DONE;
    // Re-addressed (or gone): the claim ends all the same.
    sqlite3_bind_int64(m_clear, 1, loaded.url_id);
    rc = sqlite3_step(m_clear);
    if (rc != SQLITE_DONE) m_error = QString::fromUtf8(sqlite3_errmsg(m_db)).trimmed();
    sqlite3_reset(m_clear);
    sqlite3_clear_bindings(m_clear);
    return rc == SQLITE_DONE;
}
