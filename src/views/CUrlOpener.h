#pragma once
// Opening a bookmark in the browser the options choose: the bookmark's
// last-access time is written first when its file is writable, then the
// browser starts; a browser that cannot start is reported in words.

#include <QString>

class CQDDBConnect;
class QWidget;

class CUrlOpener {
public:
    // urlId > 0: the bookmark row whose last-access time is set (skipped for
    // a read-only file, and for a row that does not open). Never inserts a row.
    static bool OpenUrl(QWidget* owner, CQDDBConnect* connection, bool readOnly, const QString& address, long urlId);
    static bool TouchLastAccess(CQDDBConnect* connection, long urlId);
};
