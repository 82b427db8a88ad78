#pragma once
// The record of one bookmark under check: the tx_url columns a check reads
// and writes, named after them.

#include <QString>

struct CUrlCheckItem {
    qint32 url_id = -1;
    QString url_name;
    QString url_address;
    char url_updatettl = 'N';
    char url_updateaddr = 'N';
    char url_needauth = 'N';
    QString url_authname;
    QString url_authpwd;
    char url_isvalid = 'N';       // written only
    char url_isupdated = 'N';     // written only
    QString url_lastmfytime = QStringLiteral("1971-01-01 00:00:00");
    QString url_doctype;
    qint32 url_doclen = 0;
    QString url_chk_ignore;
    QString url_imp_title;
    QString url_imp_addr;
    QString url_imp_desc;
    QString url_imp_keywds;
    QString url_imp_others;
    char url_do_update = 'N';
    char url_do_failed = 'N';
    char url_show_msgbox = 'N';
    char url_play_wave = 'N';
    QString url_wave_path;
    char url_send_mail = 'N';
    QString url_mailto;
    char url_mail_whys = 'N';
    char url_mail_visited = 'N';
    char url_downld_file = 'N';
    QString url_downld_path;
    char url_downld_visited = 'N';
    QString url_dologs;           // the error text, written only
    // Not a column: the check judged nothing (not a web address, the network
    // down, "try later"), so url_isvalid and url_isupdated stay as they are.
    bool keepVerdict = false;
};
