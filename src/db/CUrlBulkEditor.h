#pragma once
// Moves, copies or deletes many bookmarks (rows of tx_url) of one file in
// short transactions: each Step writes one batch and commits it, so no batch
// holds the file much longer than kBatchMs and other connections (checks,
// imports) write in between. A move writes only the folder and the edit
// mark, so what another connection wrote into the row stays. A copy is the
// whole row under a new key in the new folder, not marked as being checked.
// The first failure rolls its batch back and ends the work; the batches
// committed before it stay. Each batch raises the file's change counter
// (tx_file.modify_times) in its own transaction, by the rows it moved or
// copied (a delete by one, once), so a run cut short has counted what it
// committed. While another program holds the file a step writes nothing
// and the next one tries again, with no end of its own. Knows no window.
// Two more deletes and writes of given bookmarks: DeleteInvalid takes only
// those still invalid when their batch commits, Status writes the three
// status flags (and the edit mark) and nothing else; both count once.

#include "platform/TimeBudgets.h"

#include <QElapsedTimer>

#include <QString>
#include <QVector>

class CQDDBConnect;

class CUrlBulkEditor {
public:
    enum Operation { Move, Copy, Delete, DeleteInvalid, Status };
    // About how long one batch may hold the write lock: a step of the
    // window's thread; with its commit and the window's turn between two
    // batches, well under a tenth of a second.
    static constexpr int kBatchMs = TimeBudget::kStepMs;
    // A batch and the commit after it together stay within kStepMs: a slow
    // commit (the disk's flush under load) shortens the next batch, down to
    // kMinBatchMs. The first batch, whose commit is not known yet, is short.
    static constexpr int kStepMs = TimeBudget::kStepMs + 15;
    static constexpr int kMinBatchMs = 5;
    static constexpr int kFirstBatchMs = 10;

    explicit CUrlBulkEditor(CQDDBConnect* connection);
    ~CUrlBulkEditor();
    CUrlBulkEditor(const CUrlBulkEditor&) = delete;
    CUrlBulkEditor& operator=(const CUrlBulkEditor&) = delete;

    // The work: these bookmarks in this order; folderId is the target of a move or copy.
    void Start(Operation operation, const QVector<long>& urlIds, long folderId = -1);
    // The flags a Status run writes (set before Start).
    void SetStatusFlags(bool valid, bool duplicated, bool updated) {
        m_bValid = valid;
        m_bDuplicated = duplicated;
        m_bUpdated = updated;
    }
    // Writes and commits the next batch; false once nothing is left to do
    // (finished or failed).
    bool Step();
    // Every batch in turn; true when all went without a failure. Another
    // program's lock is waited for only as long as the busy time-out allows.
    bool RunAll();
    // The last step found the file held by another program and wrote nothing.
    bool IsWaitingForFile() const { return m_busyClock.isValid(); }
    // At most this many bookmarks a batch (0: as many as kBatchMs allows).
    void SetBatchRows(int rows) { m_nBatchRows = rows; }
    // The steps run beside the window's thread (which draws meanwhile): a
    // batch and its commit may then take up to kBesideStepMs, well inside
    // the write lock's budget, so that fewer commits reach the disk.
    static constexpr int kBesideStepMs = TimeBudget::kWriteLockMs * 3 / 5;
    void SetStepsBeside(bool beside) { m_nStepMs = beside ? kBesideStepMs : kStepMs; }

    bool IsFinished() const { return m_nNext >= m_ids.size() || m_bFailed || m_bTargetGone; }
    // The folder of a move or copy was no longer in the file when a batch
    // began (another program deleted it): that batch wrote nothing and the
    // work ended; the batches before it stay.
    bool IsTargetGone() const { return m_bTargetGone; }
    bool HasFailed() const { return m_bFailed; }
    // Why the failed batch failed, in the engine's words.
    QString GetError() const { return m_strError; }
    // Rows changed by the committed batches: moved, copied or deleted. A
    // bookmark already in the target folder, or gone meanwhile, is passed over.
    long GetDone() const { return m_nDone; }
    // Bookmarks worked through by the committed batches.
    long GetHandled() const { return m_nNext; }
    long GetTotal() const { return long(m_ids.size()); }
    long GetCommits() const { return m_nCommits; }
    Operation GetOperation() const { return m_op; }
    // The keys of the copies made, in the order of their sources.
    const QVector<long>& GetNewIds() const { return m_newIds; }

private:
    bool runBatch(long& done, int& next);
    int batchBudgetMs() const;
    bool moveOrDelete(int from, int count, long& done);
    bool copyRows(int from, int count, long& done);
    bool prepareCopy();
    bool raiseModifyTimes(long done);
    void fail(const QString& where);

    CQDDBConnect* m_pConn;
    Operation m_op = Move;
    QVector<long> m_ids;
    long m_lFolderId = -1;
    int m_nNext = 0;
    int m_nBatchRows = 0;
    int m_nStepMs = kStepMs;   // a batch and its commit
    long m_nDone = 0;
    long m_nCommits = 0;
    qint64 m_nLastCommitMs = -1;   // how long the last commit took; -1 before the first
    QElapsedTimer m_busyClock;      // since the file was first found held by another program
    bool m_bFailed = false;
    bool m_bTargetGone = false;
    bool m_bCounted = false;   // a delete has raised the counter
    bool m_bValid = false, m_bDuplicated = false, m_bUpdated = false;
    QString m_strError;
    QVector<long> m_newIds;
    QString m_strCopySql;   // the insert of one copy; made on the first copy batch
};
