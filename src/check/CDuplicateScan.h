#pragma once
// Scan for Duplicates as a few set-based statements: every bookmark whose
// address equals (as the file compares text: without case) the address of a
// bookmark with a lower url_id is marked duplicated; no mark is taken away.
// The scan works through a connection of its own to the file. Start sets off
// the grouping of every address (the first key of each repeated one) on a
// thread of its own; while it runs, each Step waits a moment and tells how
// far the reading has come. Then each Step marks one range of keys in a
// statement of its own, so the write lock is held only briefly and other
// connections write in between; while another program holds the file a
// Step marks nothing and the next one tries again. Knows no window.

#include "platform/CWorkRunner.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <memory>

class CQDDBConnect;

class CDuplicateScan {
public:
    // Keys per marking statement.
    static constexpr int kRangeRows = 5000;

    explicit CDuplicateScan(CQDDBConnect* connection);
    ~CDuplicateScan();
    CDuplicateScan(const CDuplicateScan&) = delete;
    CDuplicateScan& operator=(const CDuplicateScan&) = delete;

    // False when the file could not be read.
    bool Start();
    // Waits for the grouping a moment, or marks the next range; false once
    // nothing is left (finished or failed).
    bool Step();
    // Every step in turn; another program's lock is waited for only as long
    // as the busy time-out allows.
    bool RunAll();
    // The last step found the file held by another program and marked nothing.
    bool IsWaitingForFile() const { return m_busyClock.isValid(); }

    bool IsFinished() const { return m_bDone || m_bFailed; }
    bool HasFailed() const { return m_bFailed; }
    QString GetError() const { return m_strError; }
    // Bookmarks found to repeat a lower key's address in the ranges done.
    long GetMarked() const { return m_nMarked; }
    // The grouping counts as reading every row once, the marking as a second
    // pass: half of the total each. The total is the range of keys until the
    // rows are counted (beside, as the grouping begins).
    long GetRowsDone() const { return m_nRowsDone; }
    long GetTotal() const { return m_nTotal; }

private:
    bool fail(const QString& why = QString());
    void stopGrouping();
    void finish();

    CQDDBConnect* m_pConn;
    std::unique_ptr<CQDDBConnect> m_pOwn;   // holds the scan's temp table
    CBesideWork m_grouping;
    bool m_bGroupedOk = false;   // written by the grouping, read once it ended
    std::atomic<bool> m_bStop{false};
    std::atomic<long long> m_pagesRead{0};
    long long m_pagesBefore = 0;
    double m_tablePages = 1;
    bool m_bGrouped = false;
    long long m_lastId = 0;   // the ranges done end here
    long m_nMarked = 0;
    long m_nRowsDone = 0;
    long m_nMarkedRows = 0;
    long m_nTotal = 0;
    std::atomic<long> m_nCounted{-1};   // the rows, once the grouping's thread has counted them
    bool m_bStarted = false;
    bool m_bDone = false;
    bool m_bFailed = false;
    QElapsedTimer m_busyClock;   // since the file was first found held by another program
    QString m_strError;
};
