/*
 * Makes fake outside programs as shell scripts in a fresh temporary subfolder. On each run a
 * script writes its stdin and arguments to files named after itself beside it, then reads its
 * .stay and .rc files, so setStay and setExitCode take effect without rewriting the script.
 * wasRun, args and input read those records back.
 */
#include "support/FakePrograms.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cstdlib>

namespace tavlex_test {

FakePrograms::FakePrograms()
    : m_dir(MakeTempSubdir(QStringLiteral("fakebin-") + QUuid::createUuid().toString(QUuid::Id128).left(8))) {}

FakePrograms::~FakePrograms() {
    if (m_pathChanged)
        qputenv("PATH", m_oldPath);
}

void FakePrograms::add(const QString& name, int exitCode) {
    const QString base = m_dir + QLatin1Char('/') + name;
    QFile script(base);
    script.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // When stdin is a terminal it is recorded as empty, rather than letting cat wait for input.
    script.write("#!/bin/sh\n"
                 "d=\"$(dirname \"$0\")\"; n=\"$(basename \"$0\")\"\n"
                 // What it read, then its arguments, each file whole once it
                 // is there: a test that sees the arguments sees them all.
                 "if [ -t 0 ]; then : > \"$d/$n.stdin.part\"; else cat > \"$d/$n.stdin.part\"; fi\n"
                 "mv \"$d/$n.stdin.part\" \"$d/$n.stdin\"\n"
                 ": > \"$d/$n.args.part\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/$n.args.part\"; done\n"
                 "mv \"$d/$n.args.part\" \"$d/$n.args\"\n"
                 "if [ -f \"$d/$n.stay\" ]; then sleep \"$(cat \"$d/$n.stay\")\"; fi\n"
                 "exit \"$(cat \"$d/$n.rc\")\"\n");
    script.close();
    // The script must be executable to be found and run through PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setExitCode(name, exitCode);
}

void FakePrograms::setExitCode(const QString& name, int exitCode) {
    QFile rc(m_dir + QLatin1Char('/') + name + QStringLiteral(".rc"));
    rc.open(QIODevice::WriteOnly | QIODevice::Truncate);
    rc.write(QByteArray::number(exitCode));
}

void FakePrograms::setStay(const QString& name, int seconds) {
    QFile stay(m_dir + QLatin1Char('/') + name + QStringLiteral(".stay"));
    if (seconds <= 0) {
        stay.remove();
        return;
    }
    stay.open(QIODevice::WriteOnly | QIODevice::Truncate);
    stay.write(QByteArray::number(seconds));
}

void FakePrograms::prependToPath() {
    if (!m_pathChanged)
        m_oldPath = qgetenv("PATH");
    m_pathChanged = true;
    qputenv("PATH", QFile::encodeName(m_dir) + ':' + m_oldPath);
}

bool FakePrograms::wasRun(const QString& name) const {
    return QFile::exists(m_dir + QLatin1Char('/') + name + QStringLiteral(".args"));
}

QStringList FakePrograms::args(const QString& name) const {
    QFile f(m_dir + QLatin1Char('/') + name + QStringLiteral(".args"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Every argument is followed by a newline, and dropping the last one stops split from adding
    // an empty item. Arguments a and b give "a\nb\n", hence [a, b].
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QByteArray FakePrograms::input(const QString& name) const {
    QFile f(m_dir + QLatin1Char('/') + name + QStringLiteral(".stdin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tavlex_test
