#pragma once
// The notification switches and texts of one bookmark (its action columns).

#include <QString>

struct UrlActionSettings {
    char do_update = 'N';
    char do_failed = 'N';
    char show_msgbox = 'N';
    char play_wave = 'N';
    char send_mail = 'N';
    char mail_whys = 'N';
    char mail_visited = 'N';       // carried; no action uses it
    char downld_file = 'N';
    char downld_visited = 'N';     // carried; no action uses it
    QString wave_path;
    QString mailto;
    QString downld_path;

    static bool IsOn(char flag) { return flag == 'Y'; }
};
