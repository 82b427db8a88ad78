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

// Writes bytes to a file, replacing it; false when it cannot be written.
bool WriteTestFile(const QString& path, const QByteArray& bytes);

} // namespace tavlex_test
