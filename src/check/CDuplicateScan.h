#pragma once
// Scan for Duplicates as a few set-based statements: every bookmark whose
// address equals (as the file compares text: without case) the address of a
// bookmark with a lower url_id is marked duplicated; no mark is taken away.
// The scan walks the keys upwards in ranges. For each range it first records
// the lowest key of every address not seen before, then marks the range's
// rows whose address has a lower key recorded; so the work is spread evenly
// from the first step on, and each step holds the write lock only for the
// marks of its own range while other connections write in between. Knows no
// window.

#include <QString>

class CQDDBConnect;

class CDuplicateScan {
public:
    // Keys of the first step; later steps take as many as fit in about kStepMs.
    static constexpr int kRangeRows = 5000;
    static constexpr int kStepMs = 40;

    explicit CDuplicateScan(CQDDBConnect* connection);
    ~CDuplicateScan();
    CDuplicateScan(const CDuplicateScan&) = delete;
    CDuplicateScan& operator=(const CDuplicateScan&) = delete;

    // False when the file could not be read.
    bool Start();
    // Records and marks the next range; false once nothing is left (finished or failed).
    bool Step();
    bool RunAll();

    bool IsFinished() const { return m_bDone || m_bFailed; }
    bool HasFailed() const { return m_bFailed; }
    QString GetError() const { return m_strError; }
    // Bookmarks found to repeat a lower key's address in the ranges done.
    long GetMarked() const { return m_nMarked; }
    long GetRowsDone() const { return m_nRowsDone; }
    long GetTotal() const { return m_nTotal; }

private:
    bool fail();
    void dropTable();

    CQDDBConnect* m_pConn;
    long long m_lastId = 0;   // the ranges done end here
    int m_nRangeRows = kRangeRows;
    long m_nMarked = 0;
    long m_nRowsDone = 0;
    long m_nTotal = 0;
    bool m_bStarted = false;
    bool m_bDone = false;
    bool m_bFailed = false;
    QString m_strError;
};
