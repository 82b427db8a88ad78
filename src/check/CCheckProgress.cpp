/*
 * Turns the scheduler's running entries and counts into one snapshot, and hands out copies of it
 * under a mutex, so the scheduler's thread can publish while the UI thread reads.
 */
#include "check/CCheckProgress.h"

#include "check/CScheduleThread.h"

#include <QTreeWidget>

CCheckProgress& CCheckProgress::Instance() {
    static CCheckProgress progress;
    return progress;
}

void CCheckProgress::Update(const CScheduleThread& scheduler) {
    Snapshot s;
    const quint32 now = scheduler.GetTick();
    for (const CheckThreadEntry& e : scheduler.RunningEntries()) {
        const quint32 elapsed = now - e.startTick;   // right across the wrap
        // Elapsed milliseconds are cut to whole seconds: 2999 ms shows as "2 s".
        s.rows.append({e.path, e.thread->GetCurrentUrl(),
                       QStringLiteral("%1 s").arg(qint64(elapsed / 1000))});
    }
    s.queueLength = scheduler.Queue().GetCount();
    s.waiting = scheduler.GetWaitingCount();
    s.completed = scheduler.GetCompleted();
    // The snapshot is built unlocked and only copied in under the lock, so a reader waits just for
    // that copy.
    std::lock_guard<std::mutex> g(m_lock);
    m_data = s;
}

CCheckProgress::Snapshot CCheckProgress::Get() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_data;
}

void CCheckProgress::FillListCtrl(QTreeWidget* list) const {
    const Snapshot s = Get();
    list->clear();
    for (const CheckProgressRow& r : s.rows)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{r.path, r.url, r.elapsed}));
}
