/*
 * Reads the tx_file row of a bookmark file into a FileInfoRecord and writes back only the columns
 * that differ from an earlier snapshot. Column names and member pointers sit in parallel arrays:
 * entry i of each name array belongs to entry i of its member array, so both must change together.
 * Flags are stored as one-character text columns and held as chars.
 */
#include "views/FileInfoRecord.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRowEditor.h"

namespace {

// Index i names the column of kFileTextMembers[i].
const char* const kFileTextColumns[12] = {"file_title", "file_subject", "file_class",   "file_keywords",
                                          "file_notes", "user_name",    "user_address", "user_company",
                                          "user_info",  "open_pwd",     "modify_pwd",   "last_modifier"};
const char* const kFileFlagColumns[5] = {"is_compress", "is_ecrypt", "is_valid", "is_need_openpwd", "is_need_modpwd"};

QString FileInfoRecord::* const kFileTextMembers[12] = {
    &FileInfoRecord::file_title, &FileInfoRecord::file_subject, &FileInfoRecord::file_class,
    &FileInfoRecord::file_keywords, &FileInfoRecord::file_notes, &FileInfoRecord::user_name,
    &FileInfoRecord::user_address, &FileInfoRecord::user_company, &FileInfoRecord::user_info,
    &FileInfoRecord::open_pwd, &FileInfoRecord::modify_pwd, &FileInfoRecord::last_modifier};
char FileInfoRecord::* const kFileFlagMembers[5] = {&FileInfoRecord::is_compress, &FileInfoRecord::is_ecrypt,
                                                    &FileInfoRecord::is_valid, &FileInfoRecord::is_need_openpwd,
                                                    &FileInfoRecord::is_need_modpwd};

} // namespace

void FileInfoRecord::ReadRow(const CQDDBRowEditor& row) {
    for (int i = 0; i < 12; ++i) row.GetText(QString::fromLatin1(kFileTextColumns[i]), this->*kFileTextMembers[i]);
    row.GetLong(QStringLiteral("modify_times"), modify_times);
    for (int i = 0; i < 5; ++i) {
        QString flag;
        // A flag that cannot be read or is empty leaves the member as it was; otherwise only its
        // first character is kept, so "Yes" becomes 'Y'.
        if (row.GetText(QString::fromLatin1(kFileFlagColumns[i]), flag) && !flag.isEmpty())
            this->*kFileFlagMembers[i] = flag.at(0).toLatin1();
    }
}

bool FileInfoRecord::WriteChangesOverRow(CQDDBConnect* conn, const FileInfoRecord& opened) const {
    // Inside the write the caller began, else a transaction of its own.
    const bool own = conn && !conn->IsInTrans();
    // Fails with no connection or when the transaction cannot begin; "begin immediate" takes the
    // write lock before the row is read.
    if (!conn || (own && !conn->Execute(QStringLiteral("begin immediate")))) return false;
    CQDDBRowEditor row;
    // Always the row whose file_id is 1.
    bool ok = row.Open(QStringLiteral("tx_file"), QStringLiteral("file_id"), 1, conn);
    // The ok test ends each loop at the first failed step.
    for (int i = 0; ok && i < 12; ++i)
        if (this->*kFileTextMembers[i] != opened.*kFileTextMembers[i])
            ok = row.SetText(QString::fromLatin1(kFileTextColumns[i]), this->*kFileTextMembers[i]);
    if (ok && modify_times != opened.modify_times) ok = row.SetLong(QStringLiteral("modify_times"), modify_times);
    for (int i = 0; ok && i < 5; ++i)
        if (this->*kFileFlagMembers[i] != opened.*kFileFlagMembers[i])
            ok = row.SetText(QString::fromLatin1(kFileFlagColumns[i]), QString(QLatin1Char(this->*kFileFlagMembers[i])));
    // Nothing changed means no Update, though an own transaction is still committed.
    if (ok && row.IsModified()) ok = row.Update();
    // Inside the caller's transaction, committing or rolling back is left to the caller.
    if (!own) return ok;
    if (ok) ok = conn->CommitTrans();
    // Rolls back after a failed step or a failed commit.
    if (!ok) conn->RollbackTrans();
    return ok;
}
