#pragma once
// Opening a bookmark in the browser the options choose: the bookmark's
// last-access time is written first when its file is writable, then the
// browser starts; a browser that cannot start, or that gives up right after
// it started, is reported in words.

#include <QString>

#include <functional>

class CQDDBConnect;
class QWidget;

class CUrlOpener {
public:
    // urlId > 0: the bookmark row whose last-access time is set (skipped for
    // a read-only file, and for a row that does not open). Never inserts a row.
    // True when the browser started; failedLater runs (after the message)
    // when it gave up right after that.
    static bool OpenUrl(QWidget* owner, CQDDBConnect* connection, bool readOnly, const QString& address, long urlId,
                        std::function<void()> failedLater = {});
    static bool TouchLastAccess(CQDDBConnect* connection, long urlId);
};
