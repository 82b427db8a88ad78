#include "db/CBookmarkFile.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/IFileHoldSink.h"
#include "platform/CWorkRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sqlite3.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// The engine's busy wait of a commit that another program's reader keeps
// out: short turns with no time-out, until the wait is cancelled.
struct CommitBusyWait {
    std::atomic<bool> met{false}, cancelled{false};
    static int Turn(void* state, int) {
        auto* self = static_cast<CommitBusyWait*>(state);
        self->met.store(true);
        if (self->cancelled.load()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
        return 1;
    }
};

QString EngineReason(const CQDDBConnect& conn) {
    const QString detail = conn.GetLastErrorDetail();
    return detail.isEmpty() ? conn.GetLastError().trimmed() : detail;
}

// After a first try found the file busy: tryAgain in short turns, the window
// answering in between, until it succeeds, fails, or the user cancels.
CBookmarkFile::WriteResult WaitForLockTurns(const CQDDBConnect& conn, const CBookmarkFile::WaitRunner& runner,
                                            const QString& path, QString* why,
                                            const std::function<bool(bool* busy)>& tryAgain,
                                            const std::function<QString()>& failedWhy) {
    bool got = false, failed = false;
    const std::function<bool()> step = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
        LetWindowDraw();
        bool stillBusy = false;
        if (tryAgain(&stillBusy)) {
            got = true;
            return false;
        }
        if (!stillBusy) {
            failed = true;
            return false;
        }
        return true;
    };
    const QString what = QStringLiteral("Waiting for another program to let go of the file...");
    const bool finished = runner ? runner(what, step) : CBookmarkFile::RunWaitSteps(step);
    if (got) return CBookmarkFile::WriteBegun;
    if (failed) {
        if (why) *why = failedWhy();
        return CBookmarkFile::WriteFailed;
    }
    if (why)
        *why = finished ? EngineReason(conn)
                        : QStringLiteral("Another program is writing to the file %1; the wait for it was cancelled.")
                              .arg(ShownPath(path));
    return finished ? CBookmarkFile::WriteFailed : CBookmarkFile::WaitCancelled;
}

bool StatPath(const QString& path, struct stat& st) { return ::stat(QFile::encodeName(path).constData(), &st) == 0; }

// The file this process still has open with that device and inode (a
// connection's), found among its open descriptors: its link count and the
// path it now lives at. False when no descriptor holds it.
bool FindOpenInode(quint64 device, quint64 inode, nlink_t& links, QString& livesAt) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return false;
    bool found = false;
    while (dirent* e = ::readdir(fds)) {
        if (e->d_name[0] == '.') continue;
        const QByteArray fd = QByteArrayLiteral("/proc/self/fd/") + e->d_name;
        struct stat st {};
        if (::stat(fd.constData(), &st) != 0 || quint64(st.st_dev) != device || quint64(st.st_ino) != inode) continue;
        links = st.st_nlink;
        char target[4096];
        const ssize_t n = ::readlink(fd.constData(), target, sizeof target - 1);
        livesAt = n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
        found = true;
        break;
    }
    ::closedir(fds);
    return found;
}
} // namespace

CBookmarkFile::CBookmarkFile(const QString& path, QObject* parent) : QObject(parent), m_strPath(path) {
    // The file known first: the read-only test compares it with what is at the path.
    NoteReopened();
    m_bReadOnlySeen = IsReadOnly();
}

CBookmarkFile::~CBookmarkFile() {
    // A file closed while a task held it lets the checks go on.
    if (m_nHolds > 0 && m_pHoldSink) m_pHoldSink->EndFileHold(m_strHeldPath);
    if (m_nWriteDepth > 0 && !m_bJoined && m_pWriteConn && m_pWriteConn->IsInTrans()) m_pWriteConn->RollbackTrans();
}

void CBookmarkFile::SetPath(const QString& path) {
    if (path == m_strPath) return;
    m_strPath = path;
    NoteReopened();   // the copy the file now lives in
    m_bReadOnlySeen = IsReadOnly();
    emit fileChanged();
}

void CBookmarkFile::NoteReopened() {
    // The file the connection has open when it is open here, else the one at the path.
    if (const CQDDBConnect* conn = GetConnection(); conn && conn->GetFileInode() != 0) {
        m_bKnown = true;
        m_knownDevice = conn->GetFileDevice();
        m_knownInode = conn->GetFileInode();
    } else {
        struct stat st {};
        m_bKnown = StatPath(m_strPath, st);
        m_knownDevice = m_bKnown ? quint64(st.st_dev) : 0;
        m_knownInode = m_bKnown ? quint64(st.st_ino) : 0;
    }
    m_fateSeen = m_fateTold = m_fateRefused = FileSame;
}

CBookmarkFile::FileFate CBookmarkFile::GetFileFate(QString* movedTo) const {
    if (!m_bKnown) return FileSame;   // never seen: nothing to compare with
    struct stat st {};
    const bool there = StatPath(m_strPath, st);
    if (there && quint64(st.st_dev) == m_knownDevice && quint64(st.st_ino) == m_knownInode) return FileSame;
    if (there) return FileReplaced;   // another file has the name now
    // Gone from its path: a connection that still has it tells whether it
    // has a name elsewhere.
    nlink_t links = 0;
    QString livesAt;
    if (!FindOpenInode(m_knownDevice, m_knownInode, links, livesAt) || links == 0) return FileRemoved;
    if (movedTo) *movedTo = livesAt;
    return FileMoved;
}

QString CBookmarkFile::FateText(FileFate fate, const QString& movedTo) const {
    const QString shown = ShownPath(m_strPath);
    switch (fate) {
    case FileReplaced:
        return QStringLiteral("The file %1 was replaced by another program: a new file was put in its place.\n"
                              "Tavlex writes nothing into the file it showed and shows the new one.")
            .arg(shown);
    case FileRemoved:
        return QStringLiteral("The file %1 was removed by another program.\n"
                              "Tavlex writes nothing into it; Save As keeps what the window shows.")
            .arg(shown);
    case FileMoved:
        return (movedTo.isEmpty() ? QStringLiteral("The file %1 was moved by another program.\n")
                                  : QStringLiteral("The file %1 was moved by another program to %2.\n")
                                        .arg(shown, ShownPath(movedTo))) +
               QStringLiteral("Tavlex writes nothing into it; Save As keeps what the window shows.");
    case FileSame:
        break;
    }
    return QString();
}

void CBookmarkFile::MarkFateTold() {
    if (m_fateRefused != FileSame) m_fateTold = m_fateRefused;
}

bool CBookmarkFile::TakeFateNotice() {
    if (m_fateSeen == FileSame || m_fateTold == m_fateSeen) return false;
    m_fateTold = m_fateSeen;
    return true;
}

CQDDBConnect* CBookmarkFile::GetConnection() const {
    if (!m_pConn || !m_pConn->IsOpen()) return nullptr;
    const QString open = m_pConn->GetFilePath();
    if (open == m_strPath) return m_pConn;
    const QString a = QFileInfo(open).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(m_strPath).canonicalFilePath() ? m_pConn : nullptr;
}

bool CBookmarkFile::IsReadOnly() const {
    struct stat st {};
    if (!StatPath(m_strPath, st) || !(st.st_mode & S_IWUSR)) return true;
    // Another file at the path is not the one the window shows.
    return m_bKnown && (quint64(st.st_dev) != m_knownDevice || quint64(st.st_ino) != m_knownInode);
}

bool CBookmarkFile::CheckModeChange() {
    const FileFate fate = GetFileFate();
    const bool fateChanged = fate != m_fateSeen;
    if (fateChanged) m_fateSeen = fate;
    const bool readOnly = IsReadOnly();
    const bool modeChanged = readOnly != m_bReadOnlySeen;
    m_bReadOnlySeen = readOnly;
    if (!modeChanged && !fateChanged) return readOnly;
    // The receivers may have reopened, closed or changed the file: it is looked at again.
    QPointer<CBookmarkFile> self(this);
    if (fateChanged) emit fileFateChanged();
    if (self) emit rulesChanged();
    return !self || IsReadOnly();
}

void CBookmarkFile::SetHoldSink(IFileHoldSink* sink) {
    if (sink == m_pHoldSink) return;
    // Holds taken through the old sink end there; the new one is told of those still kept.
    if (m_nHolds > 0 && m_pHoldSink) m_pHoldSink->EndFileHold(m_strHeldPath);
    m_pHoldSink = sink;
    if (m_nHolds > 0 && m_pHoldSink) {
        m_strHeldPath = m_strPath;
        QString ignored;
        if (!m_pHoldSink->BeginFileHold(m_strHeldPath, &ignored)) m_pHoldSink = nullptr;
    }
}

bool CBookmarkFile::RunWaitSteps(const std::function<bool()>& step) {
    return RunSteps(step, LetWindowDraw, {});
}

bool CBookmarkFile::Hold(QString* why) {
    const bool first = m_nHolds == 0;
    ++m_nHolds;
    if (first) {
        if (m_pHoldSink) {
            m_strHeldPath = m_strPath;
            QString reason;
            if (!m_pHoldSink->BeginFileHold(m_strHeldPath, &reason)) {
                --m_nHolds;
                if (why) *why = reason;
                return false;
            }
        }
        emit rulesChanged();
    }
    IFileHoldSink* sink = m_pHoldSink;
    if (!sink) return true;
    const QString path = m_strHeldPath;
    bool settled = sink->IsFileHoldSettled(path);
    if (!settled) {
        // The checks' writer finishes the batch it writes: the window goes on meanwhile.
        QPointer<CBookmarkFile> self(this);
        QElapsedTimer clock;
        clock.start();
        const std::function<bool()> step = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
            LetWindowDraw();
            if (!self || self->m_pHoldSink != sink) return false;
            settled = sink->IsFileHoldSettled(path);
            return !settled && clock.elapsed() < kHoldWaitMs;
        };
        const WaitRunner runner = m_waitRunner;
        const bool finished = runner ? runner(QStringLiteral("Waiting for the checks to let go of the file..."), step)
                                     : RunWaitSteps(step);
        if (!self) {
            if (why) *why = QStringLiteral("the file was closed meanwhile");
            return false;
        }
        if (!finished) settled = false;   // cancelled
    }
    if (settled) return true;
    if (why) *why = QStringLiteral("checks are writing to it; try again when they have ended");
    Release();
    return false;
}

void CBookmarkFile::Release() {
    if (m_nHolds <= 0) return;
    if (--m_nHolds > 0) return;
    if (m_pHoldSink) m_pHoldSink->EndFileHold(m_strHeldPath);
    emit rulesChanged();
}

CBookmarkFile::WriteResult CBookmarkFile::WaitForWriteLock(CQDDBConnect& conn, const WaitRunner& runner,
                                                           const QString& path, QString* why) {
    bool busy = false;
    if (conn.TryBeginTrans(&busy)) return WriteBegun;
    if (!busy) {
        if (why) *why = EngineReason(conn);
        return WriteFailed;
    }
    // Another program holds the write lock.
    return WaitForLockTurns(
        conn, runner, path, why, [&](bool* stillBusy) { return conn.TryBeginTrans(stillBusy); },
        [&] { return EngineReason(conn); });
}

CBookmarkFile::WriteResult CBookmarkFile::rulesRefuse(QString* why) const {
    auto refuse = [why](WriteResult result, const QString& text) {
        if (why) *why = text;
        return result;
    };
    if (!GetConnection()) return refuse(NotOpen, QStringLiteral("The file %1 is not open.").arg(ShownPath(m_strPath)));
    // Checked before the mode: a file that is gone is not "read-only".
    QString movedTo;
    if (const FileFate fate = GetFileFate(&movedTo); fate != FileSame) {
        m_fateRefused = fate;   // told only where a caller shows the words (MarkFateTold)
        return refuse(Gone, FateText(fate, movedTo));
    }
    if (IsReadOnly()) return refuse(ReadOnly, QStringLiteral("The file %1 is read-only.").arg(ShownPath(m_strPath)));
    // A change is saved through a journal written beside the file: the engine
    // would call a file in a folder that cannot be written "a readonly database".
    const QString folder = QFileInfo(m_strPath).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return refuse(ReadOnly, QStringLiteral("The folder %1 that holds the file %2 cannot be written: Tavlex saves "
                                               "each change through a journal file beside the bookmark file, so the "
                                               "folder must be writable, not only the file.")
                                    .arg(ShownPath(folder), ShownPath(m_strPath)));
    if (IsHeld())
        return refuse(Held, QStringLiteral("The file %1 is busy: Tavlex is copying or compressing it.\n"
                                           "Try again when that has ended.")
                                .arg(ShownPath(m_strPath)));
    return WriteBegun;
}

CBookmarkFile::WriteResult CBookmarkFile::CheckWriteRules(bool askPassword, QString* why) {
    // The file's identity and mode are looked at where every write begins.
    QPointer<CBookmarkFile> self(this);
    CheckModeChange();
    if (!self) {
        if (why) *why = QStringLiteral("The file was closed meanwhile.");
        return NotOpen;
    }
    if (const WriteResult r = rulesRefuse(why); r != WriteBegun) return r;
    if (!askPassword || !m_passwordAsk) return WriteBegun;
    QString reason;
    const bool passed = CheckModifyPassword(&reason);
    if (!self) {
        if (why) *why = QStringLiteral("The file was closed meanwhile.");
        return NotOpen;
    }
    if (!passed) {
        if (why) *why = reason;
        return reason.isEmpty() ? PasswordRefused : WaitCancelled;
    }
    return rulesRefuse(why);   // the question let events in
}

bool CBookmarkFile::ModifyPasswordWanted(CQDDBConnect& conn, QString* digest) {
    QString flag, stored;
    bool known = false;
    {
        CQDDBRecordset rs(&conn);
        if (rs.Open(QStringLiteral("select is_need_modpwd, modify_pwd from tx_file")) && !rs.IsEOF() &&
            rs.GetFieldText(QStringLiteral("is_need_modpwd"), flag) &&
            rs.GetFieldText(QStringLiteral("modify_pwd"), stored)) {
            known = true;
            m_strKnownPwd = stored;
        }
    }
    // When the file cannot be read, the digest it held last still guards it.
    if (!known) stored = m_strKnownPwd;
    if (digest) *digest = stored;
    return !stored.isEmpty() && (flag == QLatin1String("Y") || !known) && stored != m_strAcceptedPwd;
}

bool CBookmarkFile::CheckModifyPassword(QString* why) {
    if (why) why->clear();
    if (!m_passwordAsk) return true;
    QString digest;
    bool wanted = false;
    {
        ReadScope read(this);
        if (!read && read.cancelled()) {
            if (why) *why = read.why();
            return false;
        }
        // Not open or not readable: the digest read last decides.
        if (read) wanted = ModifyPasswordWanted(*read.connection(), &digest);
        else if (!m_strKnownPwd.isEmpty() && m_strKnownPwd != m_strAcceptedPwd) {
            wanted = true;
            digest = m_strKnownPwd;
        }
    }
    if (!wanted) return true;
    QPointer<CBookmarkFile> self(this);
    const std::function<bool(const QString&)> ask = m_passwordAsk;
    if (!ask(digest)) return false;
    if (self) m_strAcceptedPwd = digest;
    return true;
}

CBookmarkFile::ReadScope::ReadScope(CBookmarkFile* file) {
    if (!file) {
        m_why = QStringLiteral("No bookmark file is open.");
        return;
    }
    QPointer<CBookmarkFile> self(file);
    CQDDBConnect* conn = file->GetConnection();
    const QString path = file->GetPath();
    // A copy: the file, its runner with it, may be closed while the runner waits.
    const WaitRunner runner = file->m_waitRunner;
    begin(conn, runner, path);
    // Events ran while it waited: the file must still be open here, on this connection.
    if (m_begun && (!self || self->GetConnection() != conn)) {
        conn->EndRead();
        m_ok = m_begun = false;
        m_result = NotOpen;
        m_why = QStringLiteral("The file %1 was closed meanwhile.").arg(ShownPath(path));
    }
}

CBookmarkFile::ReadScope::ReadScope(CQDDBConnect* connection, const WaitRunner& runner) {
    const QString path = connection ? connection->GetFilePath() : QString();
    begin(connection, runner, path);
    if (m_begun && (!connection->IsOpen() || connection->GetFilePath() != path)) {
        connection->EndRead();
        m_ok = m_begun = false;
        m_result = NotOpen;
        m_why = QStringLiteral("The file %1 was closed meanwhile.").arg(ShownPath(path));
    }
}

void CBookmarkFile::ReadScope::begin(CQDDBConnect* conn, const WaitRunner& runner, const QString& path) {
    if (!conn || !conn->IsOpen()) {
        m_why = QStringLiteral("The file %1 is not open.").arg(ShownPath(path));
        return;
    }
    m_conn = conn;
    if (conn->IsInTrans()) {   // a write (or a read) of its own holds the file already
        m_ok = true;
        m_result = WriteBegun;
        return;
    }
    m_result = WaitForReadLock(*conn, runner, path, &m_why);
    if (m_result != WriteBegun) return;
    m_ok = m_begun = true;
}

void CBookmarkFile::ReadScope::end() {
    if (m_begun && m_conn) m_conn->EndRead();
    m_begun = false;
}

CBookmarkFile::WriteResult CBookmarkFile::WaitForReadLock(CQDDBConnect& conn, const WaitRunner& runner,
                                                          const QString& path, QString* why) {
    bool busy = false;
    if (conn.TryBeginRead(&busy)) return WriteBegun;
    if (!busy) {
        if (why) *why = EngineReason(conn);
        return WriteFailed;
    }
    // Another program has the file to itself.
    return WaitForLockTurns(
        conn, runner, path, why,
        [&](bool* stillBusy) { return conn.IsOpen() && conn.TryBeginRead(stillBusy); },
        [&] {
            return conn.IsOpen() ? EngineReason(conn)
                                 : QStringLiteral("The file %1 was closed meanwhile.").arg(ShownPath(path));
        });
}

CBookmarkFile::WriteResult CBookmarkFile::waitForCommit(QString* why) {
    const std::shared_ptr<std::atomic<bool>> ended = m_pCommitEnded;
    const QString path = m_strPath;
    const std::function<bool()> step = [&] {
        if (ended->load()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LetWindowDraw();
        return !ended->load();
    };
    // A copy: the file may be closed while the runner waits.
    const WaitRunner runner = m_waitRunner;
    if (runner) runner(QStringLiteral("Waiting for the last change to reach the disk..."), step);
    else RunWaitSteps(step);
    if (ended->load()) return WriteBegun;
    if (why)
        *why = QStringLiteral("The file %1 is busy: Tavlex is writing a change to it; the wait for it was cancelled.")
                   .arg(ShownPath(path));
    return WaitCancelled;
}

CBookmarkFile::WriteResult CBookmarkFile::BeginWrite(bool askPassword, QString* why) {
    if (m_nWriteDepth > 0) {   // a part of a write already under way
        if (const WriteResult r = rulesRefuse(why); r != WriteBegun) return r;
        ++m_nWriteDepth;
        return WriteBegun;
    }
    // An event while another write of this file waits for its turn: that one
    // comes first, and it cannot go on before this call has returned.
    const auto busy = [this, why] {
        if (why)
            *why = QStringLiteral("The file %1 is busy: another change of it waits for another program.\n"
                                  "Try again when that has ended.")
                       .arg(ShownPath(m_strPath));
        return Busy;
    };
    if (m_bWaitingForLock) return busy();
    QPointer<CBookmarkFile> self(this);
    // The file's identity and mode are looked at where every write begins.
    CheckModeChange();
    if (!self) return NotOpen;
    if (const WriteResult r = rulesRefuse(why); r != WriteBegun) return r;
    // The password is read inside the write, as the file holds it then; a
    // question ends the write first (no lock is held while the user types)
    // and the write begins again after it.
    for (;;) {
        // A commit runs beside the window: this write begins after it, in a
        // transaction of its own, not inside the one being committed.
        if (isCommitting()) {
            if (const WriteResult r = waitForCommit(why); r != WriteBegun) return r;
            if (!self) return NotOpen;
            if (const WriteResult r = rulesRefuse(why); r != WriteBegun) return r;
        }
        CQDDBConnect* conn = GetConnection();
        if (conn->IsInTrans()) {   // an import's transaction on the same connection: the write is part of it
            m_nWriteDepth = 1;
            m_bJoined = true;
            m_bDoomed = false;
            m_pWriteConn = conn;
            return WriteBegun;
        }
        const QString path = m_strPath;
        // A copy: the file, its runner with it, may be closed while the runner waits.
        const WaitRunner runner = m_waitRunner;
        m_bWaitingForLock = true;
        const WriteResult waited = WaitForWriteLock(*conn, runner, path, why);
        if (self) m_bWaitingForLock = false;
        // Events ran while it waited: the file must still be open here, and free.
        if (!self || self->GetConnection() != conn) {
            if (waited == WriteBegun) conn->RollbackTrans();
            if (why) *why = QStringLiteral("The file %1 was closed meanwhile.").arg(ShownPath(path));
            return NotOpen;
        }
        if (waited != WriteBegun) return waited;
        if (const WriteResult after = rulesRefuse(why); after != WriteBegun) {
            conn->RollbackTrans();
            return after;
        }
        QString digest;
        if (askPassword && m_passwordAsk && ModifyPasswordWanted(*conn, &digest)) {
            conn->RollbackTrans();
            const std::function<bool(const QString&)> ask = m_passwordAsk;
            if (!ask(digest)) {
                if (why) why->clear();
                return PasswordRefused;
            }
            if (!self) {
                if (why) *why = QStringLiteral("The file %1 was closed meanwhile.").arg(ShownPath(path));
                return NotOpen;
            }
            m_strAcceptedPwd = digest;
            // The question let events in.
            if (m_bWaitingForLock) return busy();
            if (const WriteResult r = rulesRefuse(why); r != WriteBegun) return r;
            continue;
        }
        m_nWriteDepth = 1;
        m_bJoined = false;
        m_bDoomed = false;
        m_pWriteConn = conn;
        return WriteBegun;
    }
}

bool CBookmarkFile::CommitWrite(QString* why) {
    if (m_nWriteDepth <= 0) {
        if (why) *why = QStringLiteral("no write is under way");
        return false;
    }
    if (--m_nWriteDepth > 0) return true;
    CQDDBConnect* conn = m_pWriteConn;
    m_pWriteConn = nullptr;
    // Taken now: the file may be closed while the commit runs.
    std::vector<std::function<void(bool)>> ends = std::move(m_writeEnds);
    m_writeEnds.clear();
    if (m_bJoined) {   // the transaction's owner commits it
        m_bJoined = false;
        runWriteEnds(std::move(ends), true);
        return true;
    }
    if (m_bDoomed) {
        m_bDoomed = false;
        if (conn) conn->RollbackTrans();
        if (why) *why = QStringLiteral("a part of the change could not be written");
        runWriteEnds(std::move(ends), false);
        return false;
    }
    // The commit reaches the disk beside the window's thread, which goes on
    // meanwhile: a flush can take a while on a busy disk, and another
    // program's read makes it wait. Whatever the events do with the
    // connection waits for the commit's end with events let in (the
    // connection knows of the use beside); a write they begin waits until
    // the commit is over, a failed one rolled back, so that it never joins
    // this transaction.
    // A reader of another program keeps the commit out for as long as it
    // reads: the engine's busy wait beside goes on in short turns, with no
    // time-out, until the reader lets go or the user cancels the wait.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    m_pCommitEnded = ended;
    struct CommitEnd {
        std::shared_ptr<std::atomic<bool>> ended;
        ~CommitEnd() { ended->store(true); }
    } commitEnd{ended};
    // The engine's handle alone is used beside: the connection's own fields stay the window thread's.
    sqlite3* db = conn ? conn->GetConnection() : nullptr;
    const int busyMs = conn ? int(conn->GetCommandTimeout() * 1000) : 0;
    CommitBusyWait waitState;
    const WaitRunner runner = m_waitRunner;   // a copy: the file may be closed while it waits
    const QString path = m_strPath;
    bool cancelled = false;
    const auto beside = [conn, db, ended, busyMs, &waitState, &runner, &cancelled](const std::function<void()>& commit) {
        conn->SetBesideUse(ended);
        CBesideWork work = CBesideWork::Start([&] {
            // Held from the commit to its rollback: a close from an event
            // meanwhile waits rather than freeing the handle between them.
            sqlite3_mutex* lock = db ? sqlite3_db_mutex(db) : nullptr;
            if (lock) sqlite3_mutex_enter(lock);
            if (db) sqlite3_busy_handler(db, &CommitBusyWait::Turn, &waitState);
            commit();
            if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (db) sqlite3_busy_timeout(db, busyMs);
            if (lock) sqlite3_mutex_leave(lock);
            ended->store(true);
        });
        // A flush alone: the window draws until it is done. Once another
        // program's reader holds it up, the wait shows, with Cancel.
        bool shown = false;
        while (!work.WaitFor(TimeBudget::kBesideTurnMs)) {
            if (!shown && waitState.met.load()) {
                shown = true;
                const std::function<bool()> step = [&] {
                    if (work.WaitFor(TimeBudget::kBusyPauseMs)) return false;
                    LetWindowDraw();
                    return true;
                };
                const QString what = QStringLiteral("Waiting for another program to finish reading the file...");
                if (!(runner ? runner(what, step) : RunWaitSteps(step))) {
                    cancelled = true;
                    waitState.cancelled.store(true);
                }
                continue;
            }
            LetWindowDraw();
        }
        work.Rethrow();
    };
    QPointer<CBookmarkFile> self(this);
    if (!conn || !conn->CommitTrans(beside)) {
        if (why) {
            if (cancelled)
                *why = QStringLiteral("Another program is reading the file %1; the wait for it was cancelled.")
                           .arg(ShownPath(path));
            else
                *why = conn ? EngineReason(*conn) : QStringLiteral("the file is not open");
        }
        if (conn && conn->IsInTrans()) conn->RollbackTrans();
        runWriteEnds(std::move(ends), false);
        return false;
    }
    runWriteEnds(std::move(ends), true);
    if (self) emit rowsChanged();
    return true;
}

void CBookmarkFile::RollbackWrite() {
    if (m_nWriteDepth <= 0) return;
    if (--m_nWriteDepth > 0) {
        m_bDoomed = true;
        return;
    }
    CQDDBConnect* conn = m_pWriteConn;
    m_pWriteConn = nullptr;
    const bool joined = m_bJoined;
    m_bJoined = false;
    m_bDoomed = false;
    if (!joined && conn && conn->IsInTrans()) conn->RollbackTrans();
    std::vector<std::function<void(bool)>> ends = std::move(m_writeEnds);
    m_writeEnds.clear();
    runWriteEnds(std::move(ends), false);
}

void CBookmarkFile::WhenWriteEnds(std::function<void(bool committed)> done) {
    if (!done) return;
    if (m_nWriteDepth > 0) m_writeEnds.push_back(std::move(done));
    else done(true);
}

void CBookmarkFile::runWriteEnds(std::vector<std::function<void(bool)>> ends, bool committed) {
    for (auto& done : ends) done(committed);
}
