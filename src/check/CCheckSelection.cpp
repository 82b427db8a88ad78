#include "check/CCheckSelection.h"

#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"
#include "platform/CWorkRunner.h"
#include "platform/TimeBudgets.h"

#include <QVector>

#include <algorithm>

namespace {
const char kCheckable[] = "select url_id from tx_url where \t\t\t(edit_flag not in ('D', 'X')) and "
                          "(coalesce(url_ischecking, 'N') <> 'Y')";
// Never checked first, then the longest unchecked: a run that was cut short
// is taken up where it ended instead of checking the same rows again.
const char kLeastRecentFirst[] = " order by url_lastchktime, url_id";
// Stale marks cleared per statement: each is a short write of its own.
constexpr int kStaleMarksPerStatement = 500;
// Ids handed to the check queue at a time: each is a short hold of its lock.
constexpr int kIdsPerEnqueue = 4096;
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

int CCheckSelection::QueueFile(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                               const std::function<void()>& between) {
    return queueSelected(scheduler, connection, path, FileStatement(), between);
}

int CCheckSelection::QueueFolder(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                                 long folderId, const std::function<void()>& between) {
    if (folderId < 0) return 0;
    return queueSelected(scheduler, connection, path, FolderStatement(folderId), between);
}

namespace {
// Runs work on a connection of its own to the bookmark file at path; false
// when it does not open or work fails.
bool OnOwnConnection(const QString& path, const std::function<bool(CQDDBConnect&)>& work) {
    try {
        CQDDBConnect conn;
        return conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) && work(conn);
    } catch (const QString&) {
        return false;
    }
}
} // namespace

int CCheckSelection::queueSelected(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                                   const QString& sql, const std::function<void()>& between) {
    if (!connection || !connection->IsOpen()) return -1;
    // A whole file's rows are read and sorted, and queued, beside the calling
    // thread; the queue takes them a few thousand at a time, so that nothing
    // waits long on its lock. The statement runs before the gate is taken.
    int queued = -1;
    RunBeside(
        [&, file = connection->GetFilePath()] {
            QList<long> ids;
            if (!OnOwnConnection(file, [&](CQDDBConnect& own) { return SelectIds(&own, sql, ids); })) return;
            queued = 0;
            for (qsizetype from = 0; from < ids.size(); from += kIdsPerEnqueue)
                queued += scheduler.Enqueue(path, ids.mid(from, kIdsPerEnqueue));
        },
        between, TimeBudget::kBesideTurnMs);
    return queued;
}

namespace {
// The marks of these rows cleared through a connection of its own, in
// transactions of a few hundred rows; false at the first failure.
bool ClearMarksOnOwnConnection(const QString& path, const QVector<long>& ids) {
    return OnOwnConnection(path, [&](CQDDBConnect& conn) {
        for (qsizetype from = 0; from < ids.size(); from += kStaleMarksPerStatement) {
            const qsizetype count = std::min<qsizetype>(kStaleMarksPerStatement, ids.size() - from);
            if (!conn.Execute(QStringLiteral("update tx_url set url_ischecking = 'N' where url_ischecking = 'Y' "
                                             "and url_id in (%1)")
                                  .arg(IdListText(ids, from, count))))
                return false;
        }
        return true;
    });
}
} // namespace

bool CCheckSelection::ClearStaleMarks(CScheduleThread& scheduler, CQDDBConnect* connection, const QString& path,
                                      const std::function<void()>& between) {
    if (!connection || !connection->IsOpen()) return false;
    // Which rows carry a mark is read while no check of the file runs (the
    // index of marked rows answers it at once). A row marked then is claimed
    // by nothing, and no check takes a marked row: clearing exactly those
    // rows stays right once the gate is passed.
    QVector<long> ids;
    bool read = false;
    scheduler.RunUnlessChecking(path, [&] {
        CQDDBRecordset rs(connection);
        if (!rs.Open(QStringLiteral("select url_id from tx_url where url_ischecking = 'Y'"))) return;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long id = 0;
            if (rs.GetFieldLongAt(0, id)) ids.append(id);
        }
        read = true;
    });
    if (!read) return false;
    // A file without marks is not written, and needs no write lock.
    if (ids.isEmpty()) return true;
    // The write and its flush to disk run beside this thread, which keeps
    // turning its events (between) until they are done.
    bool cleared = false;
    RunBeside([&, file = connection->GetFilePath()] { cleared = ClearMarksOnOwnConnection(file, ids); }, between,
              TimeBudget::kBesideTurnMs);
    return cleared;
}
