#pragma once
// The database side of the scheduler's checks. One writer thread claims the
// bookmarks whose checks are about to start (reads the row and sets
// url_ischecking 'Y' in one transaction) and writes the results of ended
// checks together with the claim's end, everything that waits for one file
// in one transaction on one connection that stays open while the file has
// work. A check thread then needs the disk neither before nor after its HTTP
// part, and a commit (the slow step with the file's rollback journal) serves
// many checks. A result writes only the columns a check owns.
//
// Claims are committed before the scheduler hands the row to a check; the
// results of a stopped check are never given here, only the claim's end.
// A write that fails is retried until it is written; only when the program
// is going is what still cannot be written logged and given up.
//
// A file can be paused (compress): the writer closes its connection to it and
// leaves its work waiting until the file is resumed.

#include "check/CUrlCheckItem.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CCheckStore {
public:
    enum ClaimState {
        NotAsked,   // no claim was asked for the row
        Pending,    // asked, not committed yet
        Ready,      // claimed; the record is loaded
        Gone,       // the row is missing or marked deleted: nothing claimed
    };

    CCheckStore();
    ~CCheckStore();   // Shutdown
    CCheckStore(const CCheckStore&) = delete;
    CCheckStore& operator=(const CCheckStore&) = delete;

    // Called on the writer thread when claims have become ready or gone.
    void SetReadyCallback(std::function<void()> callback);

    // Asks for the rows to be claimed; rows asked already are skipped.
    void RequestClaims(const QList<QPair<QString, long>>& rows);
    // The state of the row's claim. Ready and Gone hand the claim over: the
    // record is filled (Ready) and the store forgets the row; the taker must
    // end a Ready claim with SaveResult or Release, giving its ticket. By the
    // ticket the store knows the claim's file also after the file was saved
    // under another name or closed.
    ClaimState TakeClaim(const QString& path, long urlId, CUrlCheckItem* record, quint64* ticket);
    // The state without taking the claim.
    ClaimState GetClaimState(const QString& path, long urlId) const;
    // Claims asked for and not taken yet, of files not paused.
    int OutstandingClaims() const;
    // Releases every claim that was asked for and not taken.
    void DropClaims();
    // Releases these claims when they were asked for and not taken.
    void GiveBackClaims(const QList<QPair<QString, long>>& rows);

    // The results of a check that ran to its end, written with url_ischecking
    // 'N' in the file the claim now belongs to (nothing when that file was
    // closed meanwhile). loaded: the row as the claim read it; ok: the check's verdict.
    void SaveResult(quint64 ticket, const CUrlCheckItem& loaded, const CUrlCheckItem& result, bool ok,
                    const QString& checkTime);
    // Ends a claim without results.
    void Release(quint64 ticket);

    // The file was saved as newPath and is worked on there (it is paused
    // meanwhile): its claims, asked or taken, and what waits to be written
    // go to newPath; the rows claimed in oldPath are no longer marked there,
    // and are claimed again in newPath before their checks start.
    void MoveFile(const QString& oldPath, const QString& newPath);
    // The file was closed: nothing more is claimed in it, the results of
    // its checks still running are dropped, and every row claimed in it is
    // no longer marked. Once HasWork is false nothing writes into it.
    void DropFile(const QString& path);

    // True while anything of the file is claimed, asked for or waits to be written.
    bool HasWork(const QString& path) const;
    // Keeps the writer away from the file: waits until it has closed its
    // connection to it (at most waitMs; false when it did not come to that,
    // and the file is then not paused). Work for the file waits meanwhile.
    bool PauseFile(const QString& path, int waitMs);
    // Counted: a file paused twice stays paused until the second ResumeFile.
    void ResumeFile(const QString& path);
    // The pause without the wait: BeginPause, then IsPauseSettled until it is true.
    void BeginPause(const QString& path);
    bool IsPauseSettled(const QString& path) const;
    // Waits until nothing waits to be written; true when it came to that.
    bool WaitIdle(int ms);
    // Releases the claims not taken, writes what waits and ends the writer,
    // waiting at most waitMs. False when the writer would not end: it is left
    // to end alone and the object must then not be destroyed (only at exit).
    bool Shutdown(int waitMs);

    // Transactions committed and rows they wrote, for the figures of a benchmark.
    int GetCommitCount() const { return m_nCommits; }
    int GetRowsWritten() const { return m_nRows; }

    static constexpr int kBusyWaitMs = 5000;
    static constexpr int kBusyWaitStoppingMs = 300;

private:
    using Key = QPair<QString, long>;
    struct Claim {
        ClaimState state = Pending;
        bool inFlight = false;
        bool dropped = false;
        CUrlCheckItem record;
    };
    struct Result {
        QString path;
        CUrlCheckItem loaded;   // url_id and url_address only for a release
        CUrlCheckItem result;
        bool ok = false;
        QString checkTime;      // empty: a release
    };
    struct Taken {   // a Ready claim handed to a check by ticket
        QString path;
        long urlId = -1;
        bool dropped = false;   // its file was closed
    };
    struct Batch;
    class FileWriter;

    void loop();
    void writeBatch(Batch& batch);
    std::shared_ptr<FileWriter> writerFor(const QString& path);
    void closeFile(const QString& path);
    static Result releaseOf(const Key& k);
    // Forgets a claim not taken, ending it in the file when it was made.
    QHash<Key, Claim>::iterator dropClaimLocked(QHash<Key, Claim>::iterator it);
    void appendLocked(Result r);
    void closeIdleFiles();
    // Says once per file that a round could not be written for a full disk or an I/O error.
    void sayWriteProblem(const QString& path, int code);
    bool hasPendingLocked() const;
    bool pausedLocked(const QString& path) const { return m_paused.contains(path); }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QHash<Key, Claim> m_claims;
    QList<Key> m_toClaim;
    QList<Result> m_results;
    QHash<quint64, Taken> m_taken;
    quint64 m_nLastTicket = 0;
    int m_nWriting = 0;   // batches taken and not finished
    QHash<QString, int> m_paused;   // path -> pauses not yet resumed
    QSet<QString> m_writeProblemSaid;   // the writer's thread only
    QSet<QString> m_openFiles;   // files the writer has a connection to, or writes in this round
    bool m_bStop = false;
    std::function<void()> m_ready;

    QHash<QString, std::shared_ptr<FileWriter>> m_files;   // writer thread only
    QString m_strOpenError;                                // writer thread only
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_nCommits{0};
    std::atomic<int> m_nRows{0};
    std::mutex m_doneLock;
    std::condition_variable m_done;
    bool m_bEnded = false;
    std::thread m_thread;
};
