#pragma once
// Fake outside programs for tests: small shell scripts in a private folder
// that record their arguments (one per line) and standard input, and exit
// with a chosen code. The folder can be put first on the PATH.

#include <QString>
#include <QStringList>

namespace tavlex_test {

class FakePrograms {
public:
    FakePrograms();    // a fresh folder; the PATH is left alone
    ~FakePrograms();   // restores the PATH when it was changed

    QString dir() const { return m_dir; }
    // Writes a program that records its call and exits with exitCode.
    void add(const QString& name, int exitCode = 0);
    void setExitCode(const QString& name, int exitCode);
    // The program stays that long after recording its call (0: it ends at once).
    void setStay(const QString& name, int seconds);
    void prependToPath();

    bool wasRun(const QString& name) const;
    QStringList args(const QString& name) const;   // of the last run
    QByteArray input(const QString& name) const;   // standard input of the last run

private:
    QString m_dir;
    QByteArray m_oldPath;
    bool m_pathChanged = false;
};

} // namespace tavlex_test
