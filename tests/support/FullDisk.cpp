#include "support/FullDisk.h"

#include <QFile>

#include <sys/mount.h>
#include <fcntl.h>
#include <unistd.h>

namespace tavlex_test {

SmallFileSystem::SmallFileSystem(qint64 bytes) {
    if (!m_dir.isValid()) return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    m_mounted = ::mount("tavlex-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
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

} // namespace tavlex_test
