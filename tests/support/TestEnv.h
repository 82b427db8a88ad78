#pragma once
// Private, temporary home folders for one test process.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tavlex_test {

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    static QString root();     // the temporary root of this process
    static QString tempDir();  // a scratch folder under it
private:
    QTemporaryDir m_dir;
};

// The source folder and the build folder the tests were built from.
QString SourceDir();
QString BuildDir();

// A fresh sub-folder of the scratch folder for one test.
QString MakeTempSubdir(const QString& name);

// While it lives, the system's temporary folder (TMPDIR) is a fresh
// sub-folder of the scratch folder, so a test sees only what it put there.
class ScopedTempFolder {
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    QString path() const { return m_path; }
private:
    QString m_path;
    QByteArray m_old;
};

// Sets the times of path (not of what a link names) ageSecs into the past.
bool SetPathAge(const QString& path, qint64 ageSecs);

// Writes bytes to a file, replacing it; false when it cannot be written.
bool WriteTestFile(const QString& path, const QByteArray& bytes);

} // namespace tavlex_test
