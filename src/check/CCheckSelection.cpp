#include "check/CCheckSelection.h"

#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

namespace {
const char kCheckable[] = "select url_id from tx_url where \t\t\t(edit_flag not in ('D', 'X')) and "
                          "(coalesce(url_ischecking, 'N') <> 'Y')";
// Never checked first, then the longest unchecked: a run that was cut short
// is taken up where it ended instead of checking the same rows again.
const char kLeastRecentFirst[] = " order by url_lastchktime, url_id";
} // namespace

QString CCheckSelection::FileStatement() {
    return QString::fromLatin1(kCheckable) + QString::fromLatin1(kLeastRecentFirst);
}

QString CCheckSelection::FolderStatement(long folderId) {
    return QString::fromLatin1(kCheckable) + QStringLiteral(" \t\t\tand (url_type_id = %1)").arg(folderId) +
           QString::fromLatin1(kLeastRecentFirst);
}

bool CCheckSelection::SelectIds(CQDDBConnect* connection, const QString& sql, QList<long>& ids) {
    if (!connection || !connection->IsOpen()) return false;
    CQDDBRecordset rs(connection);
    if (!rs.Open(sql)) return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        long id = -1;
        if (rs.GetFieldLongAt(0, id)) ids.append(id);
    }
    return true;
}

int CCheckSelection::QueueFile(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path) {
    QList<long> ids;
    // The statement runs before the gate is taken.
    if (!SelectIds(connection, FileStatement(), ids)) return -1;
    return scheduler.Enqueue(path, ids);
}

int CCheckSelection::QueueFolder(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                                 long folderId) {
    if (folderId < 0) return 0;
    QList<long> ids;
    if (!SelectIds(connection, FolderStatement(folderId), ids)) return -1;
    return scheduler.Enqueue(path, ids);
}

bool CCheckSelection::ClearStaleMarks(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path) {
    if (!connection || !connection->IsOpen()) return false;
    bool cleared = false;
    scheduler.RunUnlessChecking(path, [&] {
        CQDDBRecordset rs(connection);
        // A read first (the index of claimed rows answers it at once): a file
        // without marks is not written, and needs no write lock.
        if (!rs.Open(QStringLiteral("select url_id from tx_url where url_ischecking = 'Y' limit 1"))) return;
        cleared = rs.IsEOF() ||
                  rs.Open(QStringLiteral("update tx_url set url_ischecking = 'N' where url_ischecking = 'Y'"));
    });
    return cleared;
}
