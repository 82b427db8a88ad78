#pragma once
// One open bookmark file, below the windows that show it: its path, the
// connection the folder tree lends it while it is the current file, the
// rules of writing it (read-only, held by a task, the modification
// password) and the one call every write of it begins with. A write that
// meets another program's lock waits for it with the window's events let in
// (the waiting runs through the runner the window installs, which shows the
// progress with Cancel once the wait is long), until the lock is free or
// the user cancels; the call says why it refused.

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>
#include <memory>

class CQDDBConnect;
class IFileHoldSink;

class CBookmarkFile : public QObject {
    Q_OBJECT
public:
    // How a write began, or why it did not.
    enum WriteResult { WriteBegun = 0, NotOpen, ReadOnly, Held, PasswordRefused, WaitCancelled, WriteFailed, Busy, Gone };
    // What became of the file the window shows: still at its path, or
    // another program put a new file in its place, removed it or moved it.
    enum FileFate { FileSame = 0, FileReplaced, FileRemoved, FileMoved };

    // How long a hold waits for the checks' writer to let go of the file.
    static constexpr int kHoldWaitMs = 10000;

    // Runs step until it returns false, the window's events going on in
    // between; what names the wait for the progress. False when the user
    // cancelled.
    using WaitRunner = std::function<bool(const QString& what, const std::function<bool()>& step)>;

    explicit CBookmarkFile(const QString& path, QObject* parent = nullptr);
    ~CBookmarkFile() override;

    QString GetPath() const { return m_strPath; }
    // The file now lives at path (Save As).
    void SetPath(const QString& path);
    // The connection the tree keeps; this file's while it points here.
    void SetConnection(CQDDBConnect* connection) { m_pConn = connection; }
    // The connection when it is open on this file, else null.
    CQDDBConnect* GetConnection() const;

    // No such file, one without the owner-write bit, or no longer the file
    // that was opened (a file-status check).
    bool IsReadOnly() const;
    // Looks at the file's mode and identity again (another program may have
    // changed them): rulesChanged when read-only changed since the last look,
    // fileFateChanged as well when the file was replaced, removed or moved.
    // Returns whether the file is read-only now (as IsReadOnly), looked at
    // again only when a signal went out.
    bool CheckModeChange();

    // Whether the path still names the file that was opened (its device and
    // inode): one file-status check while it does. movedTo gets where a
    // moved file is now, when that can be told.
    FileFate GetFileFate(QString* movedTo = nullptr) const;
    // The fate said in words for a message; empty for FileSame.
    QString FateText(FileFate fate, const QString& movedTo) const;
    // True once for each fate: whether the fate is still to be told (a
    // refused write whose words were shown counts as told).
    bool TakeFateNotice();
    // The caller showed the words of a write refused as Gone: that fate
    // counts as told. A caller that shows nothing does not call it.
    void MarkFateTold();
    // The file at the path is now the one shown (reopened after a
    // replacement, or written anew by this program in its place).
    void NoteReopened();

    void SetHoldSink(IFileHoldSink* sink);
    void SetWaitRunner(WaitRunner runner) { m_waitRunner = std::move(runner); }
    // Asks the user for the modification password whose digest is given; false refuses.
    void SetPasswordAsk(std::function<bool(const QString& digest)> ask) { m_passwordAsk = std::move(ask); }

    // ---- the modification password. The gate reads the switch and the
    // digest as the file holds them now and asks when the file wants a
    // password whose digest is not the one this window accepted last; the
    // window that writes a digest accepts it, so its user is not asked again.
    // The digest read when the file was opened: the one asked for while the file cannot be read.
    void SetOpenedModifyPassword(const QString& digest) { m_strKnownPwd = digest; }
    void AcceptModifyPassword(const QString& digest) { m_strAcceptedPwd = digest; }
    // Whether a write must ask first, read on conn inside a read or a write
    // already begun; *digest the one to ask for.
    bool ModifyPasswordWanted(CQDDBConnect& conn, QString* digest);
    // The gate before a command's own dialogs: reads as a ReadScope does,
    // then asks when wanted. False when refused (why empty) or when the read
    // was not possible (why says).
    bool CheckModifyPassword(QString* why);

    // ---- bounded reads on the connection from the window's thread. The
    // scope waits the way a write waits for the lock (in steps, events going
    // on, the wait's progress with Cancel once it is long) until another
    // program lets the file be read, and keeps the file's shared lock to its
    // end, so that no read inside it meets the engine's busy wait. Inside a
    // transaction of the connection it waits for nothing. Nothing inside it
    // may let events in.
    class ReadScope {
    public:
        explicit ReadScope(CBookmarkFile* file);
        // The same on any connection to a bookmark file, waiting through runner (none: steps, no Cancel).
        ReadScope(CQDDBConnect* connection, const WaitRunner& runner);
        ~ReadScope() { end(); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        explicit operator bool() const { return m_ok; }
        CQDDBConnect* connection() const { return m_ok ? m_conn : nullptr; }
        // Why it could not begin, in words (the wait cancelled, the file closed).
        QString why() const { return m_why; }
        bool cancelled() const { return m_result == WaitCancelled; }
        void end();

    private:
        void begin(CQDDBConnect* conn, const WaitRunner& runner, const QString& path);
        CQDDBConnect* m_conn = nullptr;
        bool m_ok = false, m_begun = false;
        WriteResult m_result = NotOpen;
        QString m_why;
    };
    // The wait of a ReadScope on any connection: WriteBegun with a read
    // transaction open, WaitCancelled, or WriteFailed.
    static WriteResult WaitForReadLock(CQDDBConnect& connection, const WaitRunner& runner, const QString& path,
                                       QString* why);
    const WaitRunner& GetWaitRunner() const { return m_waitRunner; }

    // ---- the hold: a task has the file to itself. Counted: each Hold that
    // succeeded takes one Release. The first waits (events going on) until
    // the checks' writer has let go of the file; false, with the reason,
    // when it did not within kHoldWaitMs or the user cancelled.
    bool Hold(QString* why);
    void Release();
    bool IsHeld() const { return m_nHolds > 0; }
    int GetHoldCount() const { return m_nHolds; }
    // A hold released when it goes out of scope, whatever way the task ends.
    class HoldGuard {
    public:
        HoldGuard(CBookmarkFile* file, QString* why) : m_file(file), m_held(file && file->Hold(why)) {}
        ~HoldGuard() { release(); }
        HoldGuard(const HoldGuard&) = delete;
        HoldGuard& operator=(const HoldGuard&) = delete;
        explicit operator bool() const { return m_held; }
        void release() {
            if (m_held && m_file) m_file->Release();
            m_held = false;
        }

    private:
        CBookmarkFile* m_file;
        bool m_held;
    };

    // ---- the one call every write begins with: read-only, held, the
    // password (askPassword), then the file's write lock, waited for with
    // events let in. WriteBegun: a transaction is open and CommitWrite or
    // RollbackWrite ends it. Inside a write already open on the connection
    // the write joins it. A write begun from an event while another write
    // of the file waits for the lock is refused (Busy: the caller tries
    // again later), and one begun while a write commits waits for the
    // commit's end. Otherwise why says why (empty when the user declined
    // the password).
    WriteResult BeginWrite(bool askPassword, QString* why);
    // The same rules without the lock, for work that takes the lock in
    // batches of its own (bulk edits, imports).
    WriteResult CheckWriteRules(bool askPassword, QString* why);
    bool CommitWrite(QString* why);
    void RollbackWrite();
    bool IsWriting() const { return m_nWriteDepth > 0; }
    // Runs once the outermost write under way has ended: committed true,
    // rolled back or failed false. Outside a write it runs at once, true.
    void WhenWriteEnds(std::function<void(bool committed)> done);
    // A write waits for the lock or commits: a new one would have to wait for it.
    bool IsWriteUnderWay() const { return m_nWriteDepth > 0 || m_bWaitingForLock || isCommitting(); }

    // The wait for the write lock of any connection (to the file at path):
    // WriteBegun with a transaction open, WaitCancelled, or WriteFailed.
    static WriteResult WaitForWriteLock(CQDDBConnect& connection, const WaitRunner& runner, const QString& path,
                                        QString* why);
    // The same runner as the file's when none is given: steps with events let in, no Cancel.
    static bool RunWaitSteps(const std::function<bool()>& step);

signals:
    // The file moved (Save As) or its connection changed.
    void fileChanged();
    // Read-only or held changed.
    void rulesChanged();
    // Another program replaced, removed or moved the file (GetFileFate).
    void fileFateChanged();
    // A write of it committed.
    void rowsChanged();

private:
    WriteResult rulesRefuse(QString* why) const;
    bool isCommitting() const { return m_pCommitEnded && !m_pCommitEnded->load(); }
    void runWriteEnds(std::vector<std::function<void(bool)>> ends, bool committed);
    // Waits, events going on, until the commit under way has reached its end.
    WriteResult waitForCommit(QString* why);

    QString m_strPath;
    QString m_strHeldPath;   // the path the sink was told of
    CQDDBConnect* m_pConn = nullptr;
    IFileHoldSink* m_pHoldSink = nullptr;
    WaitRunner m_waitRunner;
    std::function<bool(const QString&)> m_passwordAsk;
    QString m_strKnownPwd;      // the digest the file held at the last read
    QString m_strAcceptedPwd;   // the digest this window's user gave last
    int m_nHolds = 0;
    bool m_bReadOnlySeen = false;   // read-only at the last look
    // The file shown: its device and inode when it was opened.
    quint64 m_knownDevice = 0, m_knownInode = 0;
    bool m_bKnown = false;
    FileFate m_fateSeen = FileSame;           // at the last look
    FileFate m_fateTold = FileSame;              // the last fate the user was told of
    mutable FileFate m_fateRefused = FileSame;   // the fate the last write refused as Gone named
    int m_nWriteDepth = 0;
    bool m_bJoined = false;    // the outermost write joined a transaction begun elsewhere
    bool m_bDoomed = false;    // an inner write rolled back: the outer one must not commit
    CQDDBConnect* m_pWriteConn = nullptr;
    std::vector<std::function<void(bool)>> m_writeEnds;   // of the write under way
    bool m_bWaitingForLock = false;   // a write waits for another program's lock
    // Set by the thread that runs the last commit once it is over.
    std::shared_ptr<std::atomic<bool>> m_pCommitEnded;
};
