-- The bookmark file: file properties (one row), folders, bookmarks.
-- Numbers are INTEGER; every other column is TEXT compared without case.
PRAGMA application_id = 1414941784;
PRAGMA journal_mode = DELETE;

CREATE TABLE tx_file (
    file_id INTEGER PRIMARY KEY,
    file_title TEXT COLLATE NOCASE,
    file_subject TEXT COLLATE NOCASE,
    file_class TEXT COLLATE NOCASE,
    file_keywords TEXT COLLATE NOCASE,
    file_notes TEXT COLLATE NOCASE,
    user_name TEXT COLLATE NOCASE,
    user_address TEXT COLLATE NOCASE,
    user_company TEXT COLLATE NOCASE,
    user_info TEXT COLLATE NOCASE,
    open_pwd TEXT COLLATE NOCASE,
    modify_pwd TEXT COLLATE NOCASE,
    last_modifier TEXT COLLATE NOCASE,
    modify_times INTEGER,
    is_compress TEXT COLLATE NOCASE,
    is_ecrypt TEXT COLLATE NOCASE,
    is_valid TEXT COLLATE NOCASE,
    is_need_openpwd TEXT COLLATE NOCASE,
    is_need_modpwd TEXT COLLATE NOCASE,
    monitor_type_id INTEGER,
    enable_monitor_cb TEXT COLLATE NOCASE
);

CREATE TABLE tx_type (
    type_id INTEGER PRIMARY KEY,
    type_name TEXT COLLATE NOCASE,
    parent_id INTEGER,
    edit_flag TEXT COLLATE NOCASE,
    keywords TEXT COLLATE NOCASE,
    need_pwd TEXT COLLATE NOCASE,
    type_pwd TEXT COLLATE NOCASE,
    notes TEXT COLLATE NOCASE,
    auto_check TEXT COLLATE NOCASE,
    check_interval INTEGER,
    interval_value TEXT COLLATE NOCASE,
    star_datetime TEXT COLLATE NOCASE,
    do_update TEXT COLLATE NOCASE,
    do_failed TEXT COLLATE NOCASE,
    show_msgbox TEXT COLLATE NOCASE,
    play_wave TEXT COLLATE NOCASE,
    wave_path TEXT COLLATE NOCASE,
    send_mail TEXT COLLATE NOCASE,
    mailto TEXT COLLATE NOCASE,
    mail_whys TEXT COLLATE NOCASE,
    mail_visited TEXT COLLATE NOCASE,
    download_file TEXT COLLATE NOCASE,
    download_path TEXT COLLATE NOCASE,
    download_visited TEXT COLLATE NOCASE
);
CREATE INDEX tx_type_parent ON tx_type(parent_id);

CREATE TABLE tx_url (
    url_id INTEGER PRIMARY KEY,
    url_name TEXT COLLATE NOCASE,
    url_address TEXT COLLATE NOCASE,
    url_level INTEGER,
    url_notes TEXT COLLATE NOCASE,
    url_keywords TEXT COLLATE NOCASE,
    url_needauth TEXT COLLATE NOCASE,
    url_authname TEXT COLLATE NOCASE,
    url_isvalid TEXT COLLATE NOCASE,
    url_isduplicated TEXT COLLATE NOCASE,
    url_ischecking TEXT COLLATE NOCASE,
    url_isupdated TEXT COLLATE NOCASE,
    url_lastacctime TEXT COLLATE NOCASE,
    url_lastchktime TEXT COLLATE NOCASE,
    url_lastmfytime TEXT COLLATE NOCASE,
    url_doctype TEXT COLLATE NOCASE,
    url_doclen INTEGER,
    url_auto_check TEXT COLLATE NOCASE,
    url_chk_interval INTEGER,
    url_interval_value TEXT COLLATE NOCASE,
    url_star_datetime TEXT COLLATE NOCASE,
    url_type_id INTEGER,
    url_authpwd TEXT COLLATE NOCASE,
    url_updatettl TEXT COLLATE NOCASE,
    url_updateaddr TEXT COLLATE NOCASE,
    url_chk_method INTEGER,
    url_chk_ignore TEXT COLLATE NOCASE,
    url_imp_title TEXT COLLATE NOCASE,
    url_imp_addr TEXT COLLATE NOCASE,
    url_imp_desc TEXT COLLATE NOCASE,
    url_imp_keywds TEXT COLLATE NOCASE,
    url_imp_others TEXT COLLATE NOCASE,
    url_do_update TEXT COLLATE NOCASE,
    url_do_failed TEXT COLLATE NOCASE,
    url_show_msgbox TEXT COLLATE NOCASE,
    url_play_wave TEXT COLLATE NOCASE,
    url_wave_path TEXT COLLATE NOCASE,
    url_send_mail TEXT COLLATE NOCASE,
    url_mailto TEXT COLLATE NOCASE,
    url_mail_whys TEXT COLLATE NOCASE,
    url_mail_visited TEXT COLLATE NOCASE,
    url_downld_file TEXT COLLATE NOCASE,
    url_downld_path TEXT COLLATE NOCASE,
    url_downld_visited TEXT COLLATE NOCASE,
    edit_flag TEXT COLLATE NOCASE,
    url_dologs TEXT COLLATE NOCASE
);
CREATE INDEX tx_url_type ON tx_url(url_type_id);
-- Only the rows a check has claimed: finding the marks a crash left takes no
-- scan of the whole table. Files made before it open and work without it.
CREATE INDEX tx_url_checking ON tx_url(url_ischecking) WHERE url_ischecking = 'Y';

INSERT INTO tx_file (file_id, file_title, file_subject, file_class, file_keywords, file_notes,
    user_name, user_address, user_company, user_info, open_pwd, modify_pwd, last_modifier,
    modify_times, is_compress, is_ecrypt, is_valid, is_need_openpwd, is_need_modpwd,
    monitor_type_id, enable_monitor_cb)
VALUES (1, '', '', '', '', '', '', '', '', '', '', '', '', 0, 'N', 'N', 'Y', 'N', 'N', 0, 'N');
