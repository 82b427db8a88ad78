#pragma once
// The tx_file row of a bookmark file as the file properties edit it, with
// the five counts they show.

#include <QString>

class CQDDBConnect;
class CQDDBRowEditor;

struct FileInfoRecord {
    long file_id = 0;
    QString file_title;
    QString file_subject;
    QString file_class = QStringLiteral("Tavlex file");
    QString file_keywords;
    QString file_notes;
    QString user_name;
    QString user_address;
    QString user_company;
    QString user_info;
    QString open_pwd;
    QString modify_pwd;
    QString last_modifier;
    long modify_times = 0;
    char is_compress = 'N';
    char is_ecrypt = 'N';
    char is_valid = 'Y';
    char is_need_openpwd = 'N';
    char is_need_modpwd = 'N';
    long lUrlCount = 0;
    long lFolderCount = 0;
    long lValidCount = 0;
    long lUpdatedCount = 0;
    long lDuplicatedCount = 0;

    // The twelve texts, modify_times and the five flags from the row; an
    // empty flag keeps the record's value.
    void ReadRow(const CQDDBRowEditor& row);
    // Those columns whose value differs from opened's (the record as the
    // sheet showed it) over the file's row as it is now, read and written in
    // one transaction: what another program set meanwhile (its monitor
    // setting) stays, and a field left alone keeps its stored value, NULL
    // included. Rolled back when any step fails.
    bool WriteChangesOverRow(CQDDBConnect* connection, const FileInfoRecord& opened) const;
};
