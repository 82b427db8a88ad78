/*
 * Maps folder properties to their table columns and to their keys in the DefTypeProperty settings
 * section, then hands those tables to the shared record-field helpers. kFolderColumns drives the
 * row read, the full write and the write of changes only. kFolderDefaults drives loading and
 * saving defaults; it has no parent_id entry, so lParentId has no default key. A column added to
 * the record needs an entry in each table where it should take part.
 */
#include "views/FolderPropRecord.h"

#include "db/CQDDBConnect.h"
#include "views/RecordFields.h"

namespace {

using FolderField = RecordField<FolderPropRecord>;

// The name, the parent, then the twenty property columns in the order the
// folder commands write and read them.
const FolderField kFolderColumns[] = {
    {"type_name", &FolderPropRecord::strName},
    {"parent_id", &FolderPropRecord::lParentId},
    {"keywords", &FolderPropRecord::strKeywords},
    {"need_pwd", &FolderPropRecord::cNeedPwd},
    {"type_pwd", &FolderPropRecord::strTypePwd},
    {"notes", &FolderPropRecord::strNotes},
    {"auto_check", &FolderPropRecord::cAutoCheck},
    {"check_interval", &FolderPropRecord::lCheckInterval},
    {"interval_value", &FolderPropRecord::cIntervalValue},
    {"star_datetime", &FolderPropRecord::strStarDatetime},
    {"do_update", &FolderPropRecord::cDoUpdate},
    {"do_failed", &FolderPropRecord::cDoFailed},
    {"show_msgbox", &FolderPropRecord::cShowMsgBox},
    {"play_wave", &FolderPropRecord::cPlayWave},
    {"wave_path", &FolderPropRecord::strWavePath},
    {"send_mail", &FolderPropRecord::cSendMail},
    {"mailto", &FolderPropRecord::strMailTo},
    {"mail_whys", &FolderPropRecord::cMailWhys},
    {"mail_visited", &FolderPropRecord::cMailVisited},
    {"download_file", &FolderPropRecord::cDownloadFile},
    {"download_path", &FolderPropRecord::strDownloadPath},
    {"download_visited", &FolderPropRecord::cDownloadVisited},
};

// DefTypeProperty, in the order the values are read. The names differ from
// DefUrlProperty's for the same meanings; files and older set-ups use them.
const FolderField kFolderDefaults[] = {
    {"Type_Name", &FolderPropRecord::strName},
    {"Key_Words", &FolderPropRecord::strKeywords},
    {"Need_Pwd", &FolderPropRecord::cNeedPwd},
    {"Pwd", &FolderPropRecord::strTypePwd},
    {"Notes", &FolderPropRecord::strNotes},
    {"Auto_Check", &FolderPropRecord::cAutoCheck},
    {"Check_Interval", &FolderPropRecord::lCheckInterval},
    {"Interval_Type", &FolderPropRecord::cIntervalValue},
    {"Start_Datetime", &FolderPropRecord::strStarDatetime},
    {"Do_Update", &FolderPropRecord::cDoUpdate},
    {"Do_Failed", &FolderPropRecord::cDoFailed},
    {"Show_MsgBox", &FolderPropRecord::cShowMsgBox},
    {"Play_Wave", &FolderPropRecord::cPlayWave},
    {"Wave_Path", &FolderPropRecord::strWavePath},
    {"Send_Mail", &FolderPropRecord::cSendMail},
    {"Mail_To", &FolderPropRecord::strMailTo},
    {"Mail_Whys", &FolderPropRecord::cMailWhys},
    {"Mail_Visited", &FolderPropRecord::cMailVisited},
    {"Download_File", &FolderPropRecord::cDownloadFile},
    {"Down_Path", &FolderPropRecord::strDownloadPath},
    {"Down_Visited", &FolderPropRecord::cDownloadVisited},
};

const QString kFolderSection = QStringLiteral("DefTypeProperty");
// Passed to the defaults helpers apart from the table, even though "Pwd" also appears as a key in
// kFolderDefaults.
const QString kFolderPassword = QStringLiteral("Pwd");

} // namespace

// Writes every column in kFolderColumns, changed or not.
bool FolderPropRecord::WriteRow(CQDDBRowEditor& row) const { return WriteRecordFields(*this, row, kFolderColumns); }

bool FolderPropRecord::ReadRow(const CQDDBRowEditor& row) { return ReadRecordFields(*this, row, kFolderColumns); }

// Opens the row whose keyColumn equals folderId in table, sets only the fields that differ from
// opened and calls Update only when something was set.
bool FolderPropRecord::WriteChangesOverRow(CQDDBConnect* conn, const QString& table, const QString& keyColumn,
                                           long folderId, const FolderPropRecord& opened) const {
    // Inside the write the caller began, else a transaction of its own.
    const bool own = conn && !conn->IsInTrans();
    if (!conn || (own && !conn->Execute(QStringLiteral("begin immediate")))) return false;
    CQDDBRowEditor row;
    // The && chain stops at the first failing step, so a failed open writes nothing.
    bool ok = row.Open(table, keyColumn, folderId, conn) && WriteChangedRecordFields(*this, opened, row, kFolderColumns) &&
              (!row.IsModified() || row.Update());
    // Inside the caller's transaction, committing or rolling back is the caller's job.
    if (!own) return ok;
    if (ok) ok = conn->CommitTrans();
    // Rolls back after a failed step or a failed commit.
    if (!ok) conn->RollbackTrans();
    return ok;
}

void FolderPropRecord::LoadDefaults() {
    LoadRecordDefaults(*this, kFolderSection, kFolderPassword, kFolderDefaults);
}

void FolderPropRecord::SaveDefaults() const { SaveRecordDefaults(*this, kFolderSection, kFolderPassword, kFolderDefaults); }
