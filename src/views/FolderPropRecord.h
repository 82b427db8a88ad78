#pragma once
// One folder's values as the folder properties dialog and the folder
// commands exchange them: one field per column of tx_type (edit_flag aside)
// plus the parent's path text. The defaults are those of a freshly made
// record; the settings section DefTypeProperty holds the values new folders
// start from.

#include <QChar>
#include <QString>

class CQDDBConnect;
class CQDDBRowEditor;

struct FolderPropRecord {
    long lTypeId = -1;                                   // type_id
    QString strName;                                     // type_name
    long lParentId = 0;                                  // parent_id, 0 for the top level
    QString strKeywords;                                 // keywords, joined with ","
    QChar cNeedPwd = QLatin1Char('N');                   // need_pwd
    QString strTypePwd;                                  // type_pwd (a digest)
    QString strNotes;                                    // notes
    QChar cAutoCheck = QLatin1Char('N');                 // auto_check
    long lCheckInterval = 1;                             // check_interval
    QChar cIntervalValue = QLatin1Char('D');             // interval_value
    QString strStarDatetime = QStringLiteral("1971-01-01 00:00:00");   // star_datetime
    QChar cDoUpdate = QLatin1Char('N');                  // do_update
    QChar cDoFailed = QLatin1Char('N');                  // do_failed
    QChar cShowMsgBox = QLatin1Char('N');                // show_msgbox
    QChar cPlayWave = QLatin1Char('N');                  // play_wave
    QString strWavePath;                                 // wave_path
    QChar cSendMail = QLatin1Char('N');                  // send_mail
    QString strMailTo;                                   // mailto
    QChar cMailWhys = QLatin1Char('N');                  // mail_whys
    QChar cMailVisited = QLatin1Char('N');               // mail_visited
    QChar cDownloadFile = QLatin1Char('N');              // download_file
    QString strDownloadPath;                             // download_path
    QChar cDownloadVisited = QLatin1Char('N');           // download_visited
    QString strParentPath;                               // no column

    // The name, the parent and the twenty property columns into the row
    // editor (texts as text, flags as one character, the interval as a number).
    bool WriteRow(CQDDBRowEditor& row) const;
    // The same columns from the row; an empty flag keeps the record's value.
    bool ReadRow(const CQDDBRowEditor& row);
    // The columns whose value differs from opened's (the record as the sheet
    // showed it) over the folder's row as it is now, read and written in one
    // transaction: what another writer set meanwhile in the others (a parent,
    // the password digest, the check plan) stays, and a column the user left
    // alone keeps its stored value, NULL included. Rolled back when any step fails.
    bool WriteChangesOverRow(CQDDBConnect* connection, const QString& table, const QString& keyColumn, long folderId,
                             const FolderPropRecord& opened) const;

    // The 21 values of DefTypeProperty, each with the record's value as its
    // default; "Pwd" is kept protected.
    void LoadDefaults();
    void SaveDefaults() const;
};
