/*
 * Creates real disk conditions on Linux: a size-limited tmpfs mounted on a temporary folder, and a
 * folder in which nothing can be created. Each destructor undoes only what its constructor
 * succeeded in doing.
 */
#include "support/FullDisk.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlex_test {

SmallFileSystem::SmallFileSystem(qint64 bytes) {
    if (!m_dir.isValid()) return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // Mounting needs privilege. When it fails, m_mounted stays false, ok() reports it and the
    // destructor unmounts nothing.
    m_mounted = ::mount("tavlex-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH detaches at once, even if files inside are still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::Fill() {
    const int fd = ::open(QFile::encodeName(m_dir.path() + "/filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block too.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

namespace {
bool SetFolderImmutable(const QString& folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only FS_IMMUTABLE_FL is toggled; the folder's other attribute flags are written back as
        // they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace

UnwritableFolder::UnwritableFolder(const QString& folder) : m_folder(folder) {
    // Root ignores mode bits, so only the immutable flag stops it; another user is stopped by
    // taking away write permission.
    if (::geteuid() == 0) {
        if (SetFolderImmutable(folder, true)) m_how = Immutable;
    } else if (::chmod(QFile::encodeName(folder).constData(), 0555) == 0) {
        m_how = Mode;
    }
}

UnwritableFolder::~UnwritableFolder() {
    if (m_how == Immutable) SetFolderImmutable(m_folder, false);
    else if (m_how == Mode) ::chmod(QFile::encodeName(m_folder).constData(), 0755);
}

} // namespace tavlex_test
