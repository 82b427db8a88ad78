/*
 * Gives the test process a private temporary root with home, XDG and scratch folders, and points
 * the environment at them. The root path sits in a file-level string, so the static helpers and
 * MakeTempSubdir find it after construction. The other helpers make per-test folders, swap TMPDIR
 * for a scope, backdate file times and write files.
 */
#include "support/TestEnv.h"

#include "platform/MessageSeam.h"
#include "platform/PlatformRegistry.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace tavlex_test {

// Set by the TestEnv constructor; root and tempDir read it.
static QString g_root;

TestEnv::TestEnv() : m_dir(QDir::tempPath() + "/tavlex-test-XXXXXX") {
    g_root = m_dir.path();
    const char* names[] = {"home", "config", "data", "cache", "runtime", "tmp"};
    for (const char* n : names) QDir().mkpath(g_root + "/" + n);
    // Owner-only access, as expected of XDG_RUNTIME_DIR.
    QFile::setPermissions(g_root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", (g_root + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (g_root + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (g_root + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (g_root + "/cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (g_root + "/runtime").toLocal8Bit());
    // A platform chosen earlier, such as xcb from RealDisplay, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

TestEnv::~TestEnv() {
    // Clears any message seam a test left installed.
    platform::SetMessageSeam(nullptr);
}

QString TestEnv::root() { return g_root; }
QString TestEnv::tempDir() { return g_root + "/tmp"; }

// Only this file knows the folders, so that the test programs compile the
// same in every checkout and their objects are shared through the compiler cache.
QString SourceDir() { return QStringLiteral(TAVLEX_SOURCE_DIR); }
QString BuildDir() { return QStringLiteral(TAVLEX_BINARY_DIR); }

QString MakeTempSubdir(const QString& name) {
    // The counter only grows within the process, so names do not repeat: MakeTempSubdir("tmp")
    // gives tmp-1, then tmp-2.
    static int counter = 0;
    const QString p = TestEnv::tempDir() + "/" + name + "-" + QString::number(++counter);
    QDir().mkpath(p);
    return p;
}

// The previous value is kept, null when TMPDIR was unset, so the destructor can restore it or
// unset it again.
ScopedTempFolder::ScopedTempFolder() : m_path(MakeTempSubdir(QStringLiteral("tmp"))), m_old(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(m_path));
}

ScopedTempFolder::~ScopedTempFolder() {
    if (m_old.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", m_old);
}

bool SetPathAge(const QString& path, qint64 ageSecs) {
    // Access and modification times both become now minus ageSecs; with AT_SYMLINK_NOFOLLOW a link
    // itself is changed.
    const time_t when = time(nullptr) - time_t(ageSecs);
    const timespec times[2] = {{when, 0}, {when, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool WriteTestFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace tavlex_test
