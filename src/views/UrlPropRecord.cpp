/*
 * Maps the bookmark record's fields to the columns of tx_url and to the keys of the DefUrlProperty
 * section, as tables of name and member that generic helpers walk. Whole-row reads and writes
 * follow the column table's order. The property sheet's writes run the same table through the list
 * of columns the sheet edits, and WriteSheetOverRow does that write inside a transaction.
 */
#include "views/UrlPropRecord.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRowEditor.h"
#include "views/RecordFields.h"
#include "views/UrlColumnTable.h"

#include <algorithm>
#include <iterator>

namespace {

using UrlField = RecordField<UrlPropRecord>;

// The columns from url_name on, in the order of the column table.
struct UrlRecordColumns {
    // Sized kLastColumn because kFirstColumn is 1: ids 1 to 43 land at indexes 0 to 42.
    UrlField at[UrlPropRecord::kLastColumn];
};
const UrlRecordColumns& urlRecordColumns() {
    static const UrlRecordColumns columns = [] {
        UrlRecordColumns c;
        // Id 1 goes to at[0], so the fields keep the column table's order.
        for (int id = UrlPropRecord::kFirstColumn; id <= UrlPropRecord::kLastColumn; ++id)
            c.at[id - UrlPropRecord::kFirstColumn] = {UrlColumnAt(id).name, UrlColumnAt(id).field};
        return c;
    }();
    return columns;
}
// A column added to the table without raising kLastColumn stops the build.
static_assert(UrlPropRecord::kLastColumn == kUrlColumnCount - 1);

// DefUrlProperty, in the order the values are read and written.
const UrlField kUrlDefaults[] = {
    {"Name", &UrlPropRecord::strName},
    {"Address", &UrlPropRecord::strAddress},
    {"Level", &UrlPropRecord::lLevel},
    {"Notes", &UrlPropRecord::strNotes},
    {"Keywords", &UrlPropRecord::strKeywords},
    {"Updatettl", &UrlPropRecord::cUpdateTitle},
    {"Updateaddr", &UrlPropRecord::cUpdateAddress},
    {"Needauth", &UrlPropRecord::cNeedAuth},
    {"Authname", &UrlPropRecord::strAuthName},
    {"Authpwd", &UrlPropRecord::strAuthPwd},
    {"Auto_Check", &UrlPropRecord::cAutoCheck},
    {"Chk_Interval", &UrlPropRecord::lChkInterval},
    {"Interval_Value", &UrlPropRecord::cIntervalValue},
    {"Star_Datetime", &UrlPropRecord::strStarDatetime},
    {"Chk_Method", &UrlPropRecord::lChkMethod},
    {"Chk_Ignore", &UrlPropRecord::strChkIgnore},
    {"Do_Update", &UrlPropRecord::cDoUpdate},
    {"Do_Failed", &UrlPropRecord::cDoFailed},
    {"Show_Msgbox", &UrlPropRecord::cShowMsgBox},
    {"Play_Wave", &UrlPropRecord::cPlayWave},
    {"Wave_Path", &UrlPropRecord::strWavePath},
    {"Send_Mail", &UrlPropRecord::cSendMail},
    {"Mailto", &UrlPropRecord::strMailTo},
    {"Mail_Whys", &UrlPropRecord::cMailWhys},
    {"Mail_Visited", &UrlPropRecord::cMailVisited},
    {"Downld_File", &UrlPropRecord::cDownloadFile},
    {"Downld_Path", &UrlPropRecord::strDownloadPath},
    {"Downld_Visited", &UrlPropRecord::cDownloadVisited},
};

// What the property sheet edits.
const char* const kSheetColumns[] = {
    "url_name", "url_address", "url_level", "url_notes", "url_keywords", "url_type_id",
    "url_updatettl", "url_updateaddr", "url_needauth", "url_authname", "url_authpwd",
    "url_do_update", "url_do_failed", "url_show_msgbox", "url_play_wave", "url_wave_path",
    "url_send_mail", "url_mailto", "url_mail_whys", "url_mail_visited", "url_downld_file",
    "url_downld_path", "url_downld_visited",
};

// A column not in that list, such as url_isvalid or url_auto_check, is never written by the
// sheet's filtered writes.
bool IsUrlSheetColumn(const char* column) {
    return std::any_of(std::begin(kSheetColumns), std::end(kSheetColumns),
                       [&](const char* name) { return qstrcmp(name, column) == 0; });
}

const QString kUrlSection = QStringLiteral("DefUrlProperty");
const QString kUrlPassword = QStringLiteral("Authpwd");

} // namespace

QString UrlPropRecord::ColumnName(int columnId) {
    // Ids outside 1 to 43, such as 0 or 44, give an empty string.
    return columnId >= kFirstColumn && columnId <= kLastColumn ? QString::fromLatin1(UrlColumnAt(columnId).name)
                                                               : QString();
}

bool UrlPropRecord::WriteRow(CQDDBRowEditor& row, bool withNotes) const {
    return WriteRecordFields(*this, row, urlRecordColumns().at, withNotes ? nullptr : "url_notes");
}

bool UrlPropRecord::WriteSheetColumns(CQDDBRowEditor& row) const {
    // The first failed write returns false, and the values written before it stay set in the
    // editor.
    for (const UrlField& c : urlRecordColumns().at)
        if (IsUrlSheetColumn(c.column) && !WriteRecordField(*this, row, c)) return false;
    return true;
}

bool UrlPropRecord::WriteSheetOverRow(CQDDBConnect* conn, long urlId, const UrlPropRecord* opened) const {
    // Inside the write the caller began, else a transaction of its own.
    const bool own = conn && !conn->IsInTrans();
    // begin immediate takes the write lock at once, so no other writer comes between the row read
    // below and its update. A null connection or a failed begin returns false with nothing to
    // undo.
    if (!conn || (own && !conn->Execute(QStringLiteral("begin immediate")))) return false;
    CQDDBRowEditor row;
    // Update runs only when some value changed, so an unchanged sheet sends no statement.
    bool ok = row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), urlId, conn) &&
              writeSheetChanges(row, opened) && (!row.IsModified() || row.Update());
    // Committing or rolling back the caller's transaction is left to the caller.
    if (!own) return ok;
    if (ok) ok = conn->CommitTrans();
    if (!ok) conn->RollbackTrans();
    return ok;
}

bool UrlPropRecord::writeSheetChanges(CQDDBRowEditor& row, const UrlPropRecord* opened) const {
    const QString address = QStringLiteral("url_address");
    QString stored, written;
    if (!row.GetText(address, stored)) return false;
    if (!(opened ? WriteChangedRecordFields(*this, *opened, row, urlRecordColumns().at, IsUrlSheetColumn)
                 : WriteSheetColumns(row)))
        return false;
    // Equal addresses, as when only the name changed, leave the check columns as they are stored.
    if (!row.GetText(address, written) || written == stored) return true;
    // What a check found was about the old address: the bookmark is a new
    // one at its new address, with a new bookmark's check columns, written
    // with the address in one statement.
    const QString never = QStringLiteral("1971-01-01 00:00:00");
    return row.SetText(QStringLiteral("url_isvalid"), QStringLiteral("Y")) &&
           row.SetText(QStringLiteral("url_isupdated"), QStringLiteral("N")) &&
           row.SetText(QStringLiteral("url_lastchktime"), never) &&
           row.SetText(QStringLiteral("url_lastmfytime"), never) &&
           row.SetText(QStringLiteral("url_doctype"), QString()) && row.SetLong(QStringLiteral("url_doclen"), 0) &&
           row.SetText(QStringLiteral("url_dologs"), QString());
}

bool UrlPropRecord::ReadRow(const CQDDBRowEditor& row) { return ReadRecordFields(*this, row, urlRecordColumns().at); }

void UrlPropRecord::LoadDefaults() {
    LoadRecordDefaults(*this, kUrlSection, kUrlPassword, kUrlDefaults);
    // For example, a stored 9 becomes 5 and a stored -2 becomes 0.
    lLevel = ClampLevel(lLevel);
}

// It uses the same key table as LoadDefaults, so each key is saved under the name it is read by;
// the level is saved unclamped.
void UrlPropRecord::SaveDefaults() const { SaveRecordDefaults(*this, kUrlSection, kUrlPassword, kUrlDefaults); }
