#pragma once
// Disks that fill, for the tests of the program's writers. DiskFillsAfter
// lets every checked writer of the process write so many bytes more, then
// their writes come short with ENOSPC (works everywhere). SmallFileSystem is
// a real tmpfs of the given size where the test may mount one (as root);
// ok() is false elsewhere and the test skips what needs it. UnwritableFolder
// keeps anything from being created in a folder, for root too (immutable
// where root may set it; mode 0555 for another user).

#include "platform/CCheckedFileWriter.h"

#include <QString>
#include <QTemporaryDir>

namespace tavlex_test {

class DiskFillsAfter {
public:
    explicit DiskFillsAfter(qint64 bytes) { platform::CCheckedFileWriter::SetSpaceLeftForTests(bytes); }
    ~DiskFillsAfter() { platform::CCheckedFileWriter::SetSpaceLeftForTests(-1); }
    DiskFillsAfter(const DiskFillsAfter&) = delete;
    DiskFillsAfter& operator=(const DiskFillsAfter&) = delete;
};

// Every write() of the program's checked writers takes ms longer, as on a slow disk.
class SlowDisk {
public:
    explicit SlowDisk(int ms) { platform::CCheckedFileWriter::SetWriteDelayForTests(ms); }
    ~SlowDisk() { platform::CCheckedFileWriter::SetWriteDelayForTests(0); }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;
};

class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool ok() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Fills what is left with one file, so that the next write meets a full disk.
    void Fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool ok() const { return m_how != None; }

private:
    QString m_folder;
    enum { None, Immutable, Mode } m_how = None;
};

} // namespace tavlex_test
