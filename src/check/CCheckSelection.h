#pragma once
// What the check commands queue: the checkable bookmarks of a file or of one
// folder (not its sub-folders), or given rows. Checkable are rows not marked
// deleted whose url_ischecking is not 'Y' (NULL counts as not checking),
// queued the least recently checked first.
// Also clears the checking marks a crash left in a file no check works on.

#include <QList>
#include <QString>

#include <functional>

class CQDDBConnect;
class CScheduleThread;

class CCheckSelection {
public:
    static QString FileStatement();
    static QString FolderStatement(long folderId);
    // The url_ids the statement selects; false when it could not run.
    static bool SelectIds(CQDDBConnect* connection, const QString& sql, QList<long>& ids);
    // Queues the file's or the folder's checkable bookmarks; the number
    // queued, -1 when the statement could not run. They are read on a
    // connection of their own beside the calling thread, which calls
    // between() every few milliseconds until they are queued.
    static int QueueFile(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                         const std::function<void()>& between = {});
    static int QueueFolder(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path, long folderId,
                           const std::function<void()>& between = {});
    // Sets url_ischecking back to 'N' where it is 'Y', unless a check of the
    // file runs; true when the marks were cleared. Many marks are cleared a
    // part at a time on a connection of their own, beside the calling
    // thread, which calls between() every few milliseconds until they are.
    static bool ClearStaleMarks(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                                const std::function<void()>& between = {});

private:
    static int queueSelected(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                             const QString& sql, const std::function<void()>& between);
};
