#pragma once
// The snapshot of background checking that the scheduler publishes once a
// cycle and the "Check progress" dialog shows: the running checks, the queue
// length, the checks not yet running and the count of completed checks.

#include <QList>
#include <QString>

#include <mutex>

class CScheduleThread;
class QTreeWidget;

struct CheckProgressRow {
    QString path;      // the bookmark file
    QString url;       // empty until the bookmark is loaded
    QString elapsed;   // "%ld s"
};

class CCheckProgress {
public:
    struct Snapshot {
        int completed = 0;
        int queueLength = 0;   // running items included
        int waiting = 0;       // queued items without a running check
        QList<CheckProgressRow> rows;
    };

    // The one snapshot of the program.
    static CCheckProgress& Instance();

    // On the scheduler's thread, inside its gate.
    void Update(const CScheduleThread& scheduler);
    Snapshot Get() const;
    // Replaces the list's items with the rows.
    void FillListCtrl(QTreeWidget* list) const;

private:
    mutable std::mutex m_lock;
    Snapshot m_data;
};
