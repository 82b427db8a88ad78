#pragma once
// One bookmark's values as the bookmark properties dialog and the bookmark
// commands exchange them: one field per column of tx_url (url_id and
// edit_flag aside) plus the folder's path text. The defaults are those of a
// freshly made record; the settings section DefUrlProperty holds the values
// new bookmarks start from.

#include <QChar>
#include <QString>

class CQDDBConnect;
class CQDDBRowEditor;

struct UrlPropRecord {
    QString strName;                                          // url_name
    QString strAddress;                                       // url_address
    long lTypeId = -1;                                        // url_type_id
    long lLevel = 0;                                          // url_level, 0 to 5
    QString strNotes;                                         // url_notes
    QString strKeywords;                                      // url_keywords, joined with ","
    QChar cUpdateTitle = QLatin1Char('N');                    // url_updatettl
    QChar cUpdateAddress = QLatin1Char('N');                  // url_updateaddr
    QChar cNeedAuth = QLatin1Char('N');                       // url_needauth
    QString strAuthName;                                      // url_authname
    QString strAuthPwd;                                       // url_authpwd: never shown, logged or copied
    QChar cIsValid = QLatin1Char('Y');                        // url_isvalid
    QChar cIsDuplicated = QLatin1Char('N');                   // url_isduplicated
    QChar cIsChecking = QLatin1Char('N');                     // url_ischecking
    QChar cIsUpdated = QLatin1Char('N');                      // url_isupdated
    QString strLastAccTime = QStringLiteral("1971-01-01 00:00:00");   // url_lastacctime
    QString strLastChkTime = QStringLiteral("1971-01-01 00:00:00");   // url_lastchktime
    QString strLastMfyTime = QStringLiteral("1971-01-01 00:00:00");   // url_lastmfytime
    QString strDocType;                                       // url_doctype
    long lDocLen = 0;                                         // url_doclen
    QString strDoLogs;                                        // url_dologs
    QChar cAutoCheck = QLatin1Char('N');                      // url_auto_check
    long lChkInterval = 1;                                    // url_chk_interval
    QChar cIntervalValue = QLatin1Char('D');                  // url_interval_value
    QString strStarDatetime = QStringLiteral("1971-01-01 00:00:00");  // url_star_datetime
    long lChkMethod = 0;                                      // url_chk_method
    QString strChkIgnore;                                     // url_chk_ignore
    QString strImpTitle;                                      // url_imp_title
    QString strImpAddr;                                       // url_imp_addr
    QString strImpDesc;                                       // url_imp_desc
    QString strImpKeywords;                                   // url_imp_keywds
    QString strImpOthers;                                     // url_imp_others
    QChar cDoUpdate = QLatin1Char('N');                       // url_do_update
    QChar cDoFailed = QLatin1Char('N');                       // url_do_failed
    QChar cShowMsgBox = QLatin1Char('N');                     // url_show_msgbox
    QChar cPlayWave = QLatin1Char('N');                       // url_play_wave
    QString strWavePath;                                      // url_wave_path
    QChar cSendMail = QLatin1Char('N');                       // url_send_mail
    QString strMailTo;                                        // url_mailto
    QChar cMailWhys = QLatin1Char('N');                       // url_mail_whys
    QChar cMailVisited = QLatin1Char('N');                    // url_mail_visited
    QChar cDownloadFile = QLatin1Char('N');                   // url_downld_file
    QString strDownloadPath;                                  // url_downld_path
    QChar cDownloadVisited = QLatin1Char('N');                // url_downld_visited
    QString strFolderPath;                                    // no column

    // The columns the bookmark commands write, in the list's column-table
    // order (url_name .. url_downld_visited; url_dologs is never written).
    static constexpr int kFirstColumn = 1, kLastColumn = 43;
    static QString ColumnName(int columnId);

    // Every column from url_name to url_downld_visited into the row editor:
    // texts and times as text, numbers as numbers, flags as one character.
    bool WriteRow(CQDDBRowEditor& row, bool withNotes = true) const;
    // Only the columns that the property sheet edits; the rest of the row
    // (the results of checks above all) stays as it is stored.
    bool WriteSheetColumns(CQDDBRowEditor& row) const;
    // The sheet's columns over the bookmark's row as it is now, read and
    // written in one transaction so that no other writer's change (a check's
    // result) falls in between; rolled back when any step fails. Given the
    // record as the sheet showed it (opened), only the columns the user
    // changed are written. A new address drops the old one's verdict:
    // url_isvalid and url_lastchktime become NULL, so the bookmark is due for
    // the next check and is no longer taken for an invalid one.
    bool WriteSheetOverRow(CQDDBConnect* connection, long urlId, const UrlPropRecord* opened = nullptr) const;
    // The same columns from the row: numbers 0 when empty, a flag the first
    // character of its text (an empty flag keeps the record's value).
    bool ReadRow(const CQDDBRowEditor& row);

    // The 28 values of DefUrlProperty, each with the record's value as its
    // default; "Authpwd" is kept protected.
    void LoadDefaults();
    void SaveDefaults() const;

    static long ClampLevel(long level) { return level < 0 ? 0 : level > 5 ? 5 : level; }

private:
    bool writeSheetChanges(CQDDBRowEditor& row, const UrlPropRecord* opened) const;
};
