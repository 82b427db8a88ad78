/*
 * Writes files through a scratch file in the target's folder. Open checks the target with stat and
 * lstat and creates a randomly named scratch with O_EXCL. Write gathers bytes into a buffer and
 * hands each full chunk either to write() or to the queue of a Beside thread. Commit flushes,
 * syncs, closes and renames the scratch onto the target. The first failure's errno is kept in
 * m_errno and Discard removes the scratch. The Beside thread shares its queue, byte count, flags
 * and error with the caller under one mutex.
 */
#include "platform/CCheckedFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/CWorkRunner.h"
#include "platform/TimeBudgets.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Test hooks shared by every writer in the process: a negative space means no limit, a zero delay
// none.
std::atomic<qint64> g_checkedWriterSpaceLeft{-1};
std::atomic<int> g_checkedWriterDelayMs{0};

// Write flushes once its buffer holds this many bytes or more; the last block, at Commit, may be
// smaller.
constexpr qsizetype kCheckedWriterChunk = 256 * 1024;
// The most a writer beside may have queued before its caller waits for it.
constexpr qsizetype kCheckedWriterQueued = 16 * kCheckedWriterChunk;

// Writes every byte to fd (or as far as the test's space allows); 0 or the error.
int CheckedWriteAll(int fd, const char* p, qint64 left) {
    // The delay is taken once per call, not once per write() turn.
    if (const int delay = g_checkedWriterDelayMs.load(); delay > 0 && left > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    while (left > 0) {
        qint64 want = left;
        // With the test limit set, each write() is capped to what is left: with 100 bytes left and
        // 300 to write, one 100-byte write, then ENOSPC on the next turn.
        const qint64 space = g_checkedWriterSpaceLeft.load();
        if (space >= 0) {
            if (space == 0) return ENOSPC;
            want = qMin(want, space);
        }
        const ssize_t n = ::write(fd, p, size_t(want));
        if (n < 0) {
            // A write interrupted by a signal is retried; any other error ends the loop.
            if (errno == EINTR) continue;
            return errno;
        }
        // A zero count with bytes left would loop forever, so it counts as an I/O error.
        if (n == 0) return EIO;
        if (space >= 0) g_checkedWriterSpaceLeft.fetch_sub(n);
        p += n;
        left -= n;
    }
    return 0;
}

// Returns "" for a regular file and a refusal text for anything else; callers take a non-empty
// result as their reason to refuse.
QString CheckedWriterStatRefusal(const QString& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return QString();
    if (S_ISDIR(st.st_mode)) return QStringLiteral("%1 is a folder, not a file.").arg(path);
    return QStringLiteral("%1 is not a regular file (a pipe or a device): it is neither read nor written.").arg(path);
}

} // namespace

void CCheckedFileWriter::SetSpaceLeftForTests(qint64 bytes) { g_checkedWriterSpaceLeft.store(bytes); }
void CCheckedFileWriter::SetWriteDelayForTests(int ms) { g_checkedWriterDelayMs.store(ms); }

// The writer's own thread: takes the queued blocks in order, then, when told
// to finish, syncs and closes the file.
struct CCheckedFileWriter::Beside {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    // Bytes in the queue plus the block being written; it falls only after that write returns.
    qsizetype queued = 0;
    // finish asks for sync and close once the queue drains; stop ends at once and leaves the fd to
    // the caller; ended tells waiters that Run has returned.
    bool finish = false, sync = false, stop = false, ended = false;
    // The first errno from a write, the sync or the close; once set, later blocks are dropped
    // unwritten.
    int error = 0;
    std::thread thread;

    void Run(int fd) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // stop is tested before the queue, so a stop request abandons whatever is still
            // queued.
            changed.wait(lock, [this] { return stop || finish || !queue.empty(); });
            if (stop) break;
            // Only reached with finish set and the queue drained, so every block has been written
            // before the sync.
            if (queue.empty()) {   // finishing
                lock.unlock();
                int err = 0;
                if (sync && ::fdatasync(fd) != 0) err = errno;
                if (::close(fd) != 0 && errno != EINTR && !err) err = errno;
                lock.lock();
                if (!error) error = err;
                break;
            }
            QByteArray block = std::move(queue.front());
            queue.pop_front();
            // The error is read under the lock so the write itself runs unlocked; after a failure
            // the blocks are still popped and counted off, so a caller waiting on queued wakes.
            const bool failed = error != 0;
            lock.unlock();
            const int err = failed ? 0 : CheckedWriteAll(fd, block.constData(), block.size());
            lock.lock();
            queued -= block.size();
            if (err && !error) error = err;
            // Wakes a caller in QueueBuffer waiting for queued to fall.
            changed.notify_all();
        }
        ended = true;
        changed.notify_all();
    }
    // Waits until done holds, letting the window draw when this is its thread.
    void WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) {
        // Only the application's main thread polls and lets the window draw; any other thread just
        // blocks on the condition variable.
        const bool window = QCoreApplication::instance() && QThread::currentThread() == qApp->thread();
        while (!done()) {
            if (!window) {
                changed.wait(lock);
                continue;
            }
            // Waits at most kBesideTurnMs at a time, then lets the window draw with the lock
            // released so Run is not held up meanwhile.
            changed.wait_for(lock, std::chrono::milliseconds(TimeBudget::kBesideTurnMs));
            if (done()) break;
            lock.unlock();
            LetWindowDraw();
            lock.lock();
        }
    }
};

CCheckedFileWriter::CCheckedFileWriter(const QString& path, Mode mode) : m_path(path), m_mode(mode) {}

CCheckedFileWriter::~CCheckedFileWriter() {
    // A writer dropped before Commit stops its thread, closes the fd and unlinks the scratch.
    if (!m_committed) Discard();
}

bool CCheckedFileWriter::Fail(int err) {
    // Only the first failure is kept, and an err of 0 is stored as EIO so that Failed() turns
    // true.
    if (m_errno == 0) m_errno = err ? err : EIO;
    return false;
}

// A refusal about the path itself takes precedence over the errno text.
QString CCheckedFileWriter::Reason() const {
    if (!m_refusal.isEmpty()) return m_refusal;
    return m_errno ? qt_error_string(m_errno) : QString();
}

QString CCheckedFileWriter::ErrorText() const {
    if (!m_refusal.isEmpty()) return m_refusal;
    return QStringLiteral("Unable to write the file %1: %2.").arg(m_path, Reason());
}

bool CCheckedFileWriter::Open() {
    if (Failed()) return false;
    // A second Open on an open writer does nothing.
    if (m_fd >= 0) return true;
    if (m_path.isEmpty()) return Fail(ENOENT);
    struct stat st {};
    // stat follows a link and lstat does not, so a link with exists set has a target.
    bool exists = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    struct stat lst {};
    if (::lstat(QFile::encodeName(m_path).constData(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A link is written through: its target is replaced, the link stays.
        if (!exists) {
            m_refusal = QStringLiteral("%1 is a link to nothing: it is not written.").arg(m_path);
            return Fail(ENOENT);
        }
        // From here on m_path is the link's final target, so the scratch goes into the target's
        // folder and the rename replaces the target while the link stays.
        m_path = QFileInfo(m_path).canonicalFilePath();
    }
    if (exists) {
        m_refusal = CheckedWriterStatRefusal(m_path, st);
        if (!m_refusal.isEmpty()) return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // CreateNew fails early when the name exists; Commit checks again at the rename, since the
        // name may be taken meanwhile.
        if (m_mode == CreateNew) return Fail(EEXIST);
        // A file without the owner-write bit, or one we may not write, is read-only: it is not replaced.
        if (!(st.st_mode & S_IWUSR) || ::access(QFile::encodeName(m_path).constData(), W_OK) != 0)
            return Fail(EACCES);
    }
    const QString dir = QFileInfo(m_path).absolutePath();
    // Up to 100 random names are tried; only a name collision moves on to another name, and any
    // other open error fails at once. O_EXCL with O_NOFOLLOW keeps the open from following a link
    // placed at that name.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name =
            QFile::encodeName(dir) + "/.tavlex-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
            ".tmp";
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) m_temp = name;
        else if (errno != EEXIST) return Fail(errno);
    }
    // Every one of the 100 names was taken.
    if (m_fd < 0) return Fail(EEXIST);
    if (exists) {
        // The new file keeps the mode (and, where we may, the owner) of the one it replaces.
        ::fchmod(m_fd, st.st_mode & 07777);
        // Only root may give a file to another owner, so only then is the owner copied; a failed
        // fchown does not fail the open.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int owned = ::fchown(m_fd, st.st_uid, st.st_gid);
        }
    }
    // The thread starts only when SetWriteBeside(true) came before Open. It gets the fd by value
    // and Beside's address, which stays fixed inside the unique_ptr.
    if (m_bBeside) {
        m_beside = std::make_unique<Beside>();
        m_beside->thread = std::thread([b = m_beside.get(), fd = m_fd] { b->Run(fd); });
    }
    return true;
}

bool CCheckedFileWriter::QueueBuffer() {
    std::unique_lock<std::mutex> lock(m_beside->mutex);
    // A write error met by the thread surfaces at the next flush that queues a buffer.
    if (m_beside->error) return Fail(m_beside->error);
    m_beside->queued += m_buffer.size();
    // The buffer is moved into the queue, so the caller's next Write starts an empty array.
    m_beside->queue.push_back(std::move(m_buffer));
    m_buffer = QByteArray();
    m_beside->changed.notify_all();
    Beside* b = m_beside.get();
    // Blocks while more than 16 chunks (4 MiB) are queued, which bounds the memory held; an error
    // or an ended thread also ends the wait.
    b->WaitUntil(lock, [b] { return b->queued <= kCheckedWriterQueued || b->error || b->ended; });
    if (m_beside->error) return Fail(m_beside->error);
    return true;
}

int CCheckedFileWriter::EndBeside(bool finish, bool sync) {
    if (!m_beside) return 0;
    Beside* b = m_beside.get();
    int error = 0;
    {
        std::unique_lock<std::mutex> lock(b->mutex);
        if (finish) {
            b->finish = true;
            b->sync = sync;
        } else {
            b->stop = true;
        }
        b->changed.notify_all();
        // Only finish waits for Run to end here; with stop the join alone waits out any write in
        // progress.
        if (finish) b->WaitUntil(lock, [b] { return b->ended; });
        error = b->error;
    }
    b->thread.join();
    // Beside is destroyed only after its thread has joined.
    m_beside.reset();
    return error;
}

bool CCheckedFileWriter::FlushBuffer() {
    if (m_buffer.isEmpty()) return true;
    if (m_beside) return QueueBuffer();
    // Without a thread the chunk is written on the caller's thread; on failure the buffer stays
    // and Discard clears it.
    if (const int err = CheckedWriteAll(m_fd, m_buffer.constData(), m_buffer.size())) return Fail(err);
    m_buffer.clear();
    return true;
}

bool CCheckedFileWriter::Write(QByteArrayView bytes) {
    if (Failed() || m_fd < 0) return Fail(EBADF);
    m_buffer.append(bytes);
    // Bytes stay buffered until 256 KiB gather: three 100 KiB writes flush at the third, as one
    // 300 KiB block.
    return m_buffer.size() < kCheckedWriterChunk || FlushBuffer();
}

bool CCheckedFileWriter::Commit(bool sync) {
    // Commit on a failed or unopened writer still removes the scratch.
    if (Failed() || m_fd < 0) {
        Fail(EBADF);
        Discard();
        return false;
    }
    bool ok = FlushBuffer();
    // A failed flush stops the thread and the fd is closed here; otherwise the thread syncs and
    // closes, and its first error is taken.
    if (m_beside) {
        // The thread writes what is queued, syncs and closes; the window draws meanwhile.
        const int err = EndBeside(ok, sync);
        if (!ok) ::close(m_fd);
        else if (err) ok = Fail(err);
    } else {
        if (ok && sync && ::fdatasync(m_fd) != 0) ok = Fail(errno);
        // Some file systems report a failed write only here.
        if (::close(m_fd) != 0 && errno != EINTR && ok) ok = Fail(errno);
    }
    // The fd is gone whether the sync and close worked or not.
    m_fd = -1;
    if (ok) {
        const QByteArray target = QFile::encodeName(m_path);
        // Replace renames over the target in one step; CreateNew uses RENAME_NOREPLACE, so a
        // target that exists makes the rename fail with EEXIST.
        if (m_mode == Replace) {
            if (::rename(m_temp.constData(), target.constData()) != 0) ok = Fail(errno);
        } else if (::renameat2(AT_FDCWD, m_temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
            // EINVAL and ENOSYS mean the flag or the call is not supported; any other error,
            // EEXIST included, fails the commit.
            if (errno != EINVAL && errno != ENOSYS) ok = Fail(errno);
            // A file system without the flag: a hard link is made only under a free name too.
            else if (::link(m_temp.constData(), target.constData()) != 0) ok = Fail(errno);
            else ::unlink(m_temp.constData());
        }
    }
    // On failure Discard unlinks the scratch and the target keeps its earlier content.
    if (!ok) {
        Discard();
        return false;
    }
    // With m_temp empty, a later Discard cannot unlink the file now at the target's name.
    m_temp.clear();
    m_committed = true;
    return true;
}

void CCheckedFileWriter::Discard() {
    // The thread is stopped before the fd is closed, since it may still be writing to it.
    EndBeside(false, false);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
    m_buffer.clear();
}

bool CCheckedFileWriter::WriteWhole(const QString& path, QByteArrayView bytes, QString* error, bool sync) {
    // A Replace writer without a thread; the && chain stops at the first failure, and Commit or
    // the destructor then discards the scratch.
    CCheckedFileWriter writer(path);
    const bool ok = writer.Open() && writer.Write(bytes) && writer.Commit(sync);
    if (!ok && error) *error = writer.ErrorText();
    return ok;
}

bool CCheckedFileDevice::open(OpenMode mode) {
    // Only write-only opens are accepted: ReadWrite includes the ReadOnly bits and is refused.
    if (!(mode & WriteOnly) || (mode & ReadOnly) == ReadOnly) return false;
    if (!m_writer.Open()) {
        setErrorString(m_writer.ErrorText());
        return false;
    }
    // Unbuffered sends every write straight to writeData, so the buffering happens only in the
    // checked writer.
    return QIODevice::open(mode | Unbuffered);
}

qint64 CCheckedFileDevice::writeData(const char* data, qint64 len) {
    // A successful write reports every byte, though they may still sit in the writer's buffer or
    // queue.
    if (m_writer.Write(QByteArrayView(data, len))) return len;
    setErrorString(m_writer.ErrorText());
    return -1;
}

bool CCheckedFileDevice::Commit(bool sync) {
    if (isOpen()) close();
    const bool ok = m_writer.Commit(sync);
    if (!ok) setErrorString(m_writer.ErrorText());
    return ok;
}

QString NotRegularFileRefusal(const QString& path) {
    struct stat st {};
    // A path that is empty or does not stat counts as fit and gives "".
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    return CheckedWriterStatRefusal(path, st);
}

QString NotFolderRefusal(const QString& path) {
    struct stat st {};
    // An empty or missing path, or a folder, is fit.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return QString();
    return QStringLiteral("%1 is not a folder.").arg(path);
}

bool OpenRegularFileForRead(QFile& file, const QString& path, QString* error) {
    return OpenRegularFileForRead(file, QFile::encodeName(path), path, error);
}

bool OpenRegularFileForRead(QFile& file, const QByteArray& encodedPath, const QString& shownPath, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    const QString cannot = QStringLiteral("Unable to open the file %1.").arg(shownPath);
    // An empty path fails before any system call.
    if (encodedPath.isEmpty()) return fail(cannot);
    struct stat st {};
    // stat does not open the file, so it gives a clear refusal for a pipe without blocking; the
    // fstat below covers something swapped in between.
    if (::stat(encodedPath.constData(), &st) == 0) {
        const QString refusal = CheckedWriterStatRefusal(shownPath, st);
        if (!refusal.isEmpty()) return fail(refusal);
    }
    // A pipe put there since the check would block a plain open() until a writer comes.
    const int fd = ::open(encodedPath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(cannot);
    // The opened descriptor is checked again, since the path may now name something other than at
    // the stat above.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(CheckedWriterStatRefusal(shownPath, st));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle, file owns the fd once open succeeds; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(cannot);
    }
    return true;
}

CFileSystemSync::CFileSystemSync(const QString& folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

CFileSystemSync::~CFileSystemSync() {
    if (m_fd >= 0) ::close(m_fd);
}

bool CFileSystemSync::Sync(QString* reason) {
    if (m_fd < 0) {
        ::sync();
        return true;
    }
    // syncfs flushes only the file system that holds the folder.
    if (::syncfs(m_fd) == 0) return true;
    if (reason) *reason = qt_error_string(errno);
    return false;
}

} // namespace platform
