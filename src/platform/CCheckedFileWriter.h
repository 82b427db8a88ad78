#pragma once
// Writes a file so that a failure can never pass for success: the bytes go
// into a new scratch file beside the target, every write() is checked for a
// short count, the sync and the close are checked, and only then is the
// scratch renamed over the target. On any failure the scratch is removed and
// the earlier file stays as it was. Only a regular file (or a new name) is
// written: a pipe, a device or a folder in its place is refused before
// anything is opened.

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <memory>

class QFile;

namespace platform {

class CCheckedFileWriter {
public:
    enum Mode {
        Replace,     // the file is created or replaced
        CreateNew,   // fails (EEXIST) when the name is taken when it is committed
    };
    explicit CCheckedFileWriter(const QString& path, Mode mode = Replace);
    ~CCheckedFileWriter();   // a writer not committed discards its scratch
    CCheckedFileWriter(const CCheckedFileWriter&) = delete;
    CCheckedFileWriter& operator=(const CCheckedFileWriter&) = delete;

    // Beside (set before Open): the writes, the sync and the close run on a
    // thread of the writer's own, so the calling thread (the window's) never
    // waits for the disk; while it waits for that thread (too much queued,
    // the end of Commit) it lets the window draw. A failed write is then
    // known at a later Write or at Commit, with the same reason.
    void SetWriteBeside(bool beside) { m_bBeside = beside; }
    bool Open();
    bool Write(QByteArrayView bytes);
    // sync: the data reaches the disk before the rename (fdatasync). A caller
    // that writes many files may skip it and sync once at its end.
    bool Commit(bool sync = true);
    void Discard();

    bool Failed() const { return m_errno != 0; }
    int Errno() const { return m_errno; }
    QString Path() const { return m_path; }
    // The reason of the first failure in the system's words ("No space left on device").
    QString Reason() const;
    // "Unable to write the file <path>: <reason>."
    QString ErrorText() const;

    // Writes bytes as the whole new content of path.
    static bool WriteWhole(const QString& path, QByteArrayView bytes, QString* error = nullptr, bool sync = true);

    // Tests: every writer of the process may write this many bytes more, then
    // writes come short with ENOSPC, as on a disk that fills; negative: off.
    static void SetSpaceLeftForTests(qint64 bytes);
    // Tests: every write() of every writer takes this long more, as on a slow disk; 0: off.
    static void SetWriteDelayForTests(int ms);

private:
    struct Beside;
    bool Fail(int err);
    bool FlushBuffer();
    // Hands the buffer to the writer's thread; waits (drawing) while too much is queued.
    bool QueueBuffer();
    // Ends the writer's thread (after it synced and closed the file when
    // finish is set; at once otherwise); the first error it met.
    int EndBeside(bool finish, bool sync);

    QString m_path;        // the path written (a link's target when the name is a link)
    Mode m_mode;
    QString m_refusal;     // why the path itself is not written
    QByteArray m_temp;     // the scratch file's encoded name
    int m_fd = -1;
    int m_errno = 0;
    bool m_committed = false;
    bool m_bBeside = false;
    QByteArray m_buffer;
    std::unique_ptr<Beside> m_beside;
};

// A QIODevice over a checked writer, for code that writes to a device. close()
// does not commit: call Commit().
class CCheckedFileDevice : public QIODevice {
public:
    explicit CCheckedFileDevice(const QString& path) : m_writer(path) {}
    bool open(OpenMode mode) override;
    bool Commit(bool sync = true);
    bool isSequential() const override { return true; }
    CCheckedFileWriter& Writer() { return m_writer; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    CCheckedFileWriter m_writer;
};

// What makes a path unfit for an import or an export, "" when it is fit:
// something other than a regular file (a pipe, a device, a folder) is there.
// A missing path is fit (a writer creates it; a reader says it cannot open it).
QString NotRegularFileRefusal(const QString& path);
// The same for a folder: something other than a folder is there.
QString NotFolderRefusal(const QString& path);
// Opens a regular file for reading without blocking on a pipe that appears
// in its place meanwhile: O_NONBLOCK open, then the opened file is checked.
// error gets the refusal or "Unable to open the file <path>.".
bool OpenRegularFileForRead(QFile& file, const QString& path, QString* error = nullptr);
// The same for a name given as the bytes the file system holds (a name that
// is no UTF-8); shownPath names it in the error.
bool OpenRegularFileForRead(QFile& file, const QByteArray& encodedPath, const QString& shownPath,
                            QString* error = nullptr);
// One sync for many files written without one: made before the writes on
// the folder they go into, Sync flushes that file system to the disk and
// reports a write the system could not complete there since.
class CFileSystemSync {
public:
    explicit CFileSystemSync(const QString& folder);
    ~CFileSystemSync();
    CFileSystemSync(const CFileSystemSync&) = delete;
    CFileSystemSync& operator=(const CFileSystemSync&) = delete;
    bool Sync(QString* reason = nullptr);

private:
    int m_fd = -1;
};

} // namespace platform
