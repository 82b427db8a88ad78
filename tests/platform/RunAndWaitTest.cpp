/*
 * Tests RunAndWait, which starts a program with an argument list and a working folder, waits up to
 * a timeout or until a cancel flag is set, and reports in a RunAndWaitResult. It returns true when
 * the program ran to its end, whatever its exit code. It returns false when the program was not
 * started, timed out or was cancelled. With its last argument true it also captures the output,
 * keeping at most kRunAndWaitOutputTail bytes from the end and cutting only at a character.
 */
#include "platform/RunAndWait.h"

#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

TEST(RunAndWait, ReportsWhetherTheProgramRan) {
    RunAndWaitResult r;
    // A program that cannot be found is not started and leaves an error text.
    EXPECT_FALSE(RunAndWait("/nonexistent/program-that-is-not-there", {}, {}, 5000, nullptr, &r));
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.isEmpty());

    EXPECT_FALSE(RunAndWait(QString(), {}, {}, 5000, nullptr, &r));
    EXPECT_FALSE(r.started);

    EXPECT_TRUE(RunAndWait("true", {}, {}, 10000, nullptr, &r));
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);

    // "false" exits with 1, yet the call returns true because the program ran to its end.
    EXPECT_TRUE(RunAndWait("false", {}, {}, 10000, nullptr, &r)) << "it ran; the exit code tells the rest";
    EXPECT_EQ(r.exitCode, 1);
}

TEST(RunAndWait, RunsInTheWorkingFolderWithArgumentsAsGiven) {
    const QString dir = tavlex_test::MakeTempSubdir("run");
    // One argument with blanks and shell characters stays one file name.
    const QString name = "a b;$(touch x)&.txt";
    // The name reaches touch as one argument with no shell in between, so ";", "$( )" and "&" stay
    // part of the name and no file x appears.
    ASSERT_TRUE(RunAndWait("touch", {name}, dir, 10000));
    EXPECT_TRUE(QFile::exists(dir + "/" + name));
    EXPECT_FALSE(QFile::exists(dir + "/x"));

    RunAndWaitResult r;
    // A working folder that does not exist keeps the program from starting.
    EXPECT_FALSE(RunAndWait("true", {}, dir + "/missing", 10000, nullptr, &r));
    EXPECT_FALSE(r.started);
}

TEST(RunAndWait, TimeOutAndCancelStopTheProgram) {
    RunAndWaitResult r;
    QElapsedTimer t;
    t.start();
    // A 300 ms limit against a 30 s sleep. The 20 s bound shows the program was stopped, not
    // waited out.
    EXPECT_FALSE(RunAndWait("sleep", {"30"}, {}, 300, nullptr, &r));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.finished);
    EXPECT_LT(t.elapsed(), 20000);

    std::atomic<bool> cancel{false};
    bool eventsFlowed = false;
    // This timer fires only if RunAndWait handles events while it waits. When it fires it sets the
    // cancel flag.
    QTimer::singleShot(100, [&]() { eventsFlowed = true; cancel = true; });
    t.restart();
    EXPECT_FALSE(RunAndWait("sleep", {"30"}, {}, 0, &cancel, &r));
    EXPECT_TRUE(eventsFlowed) << "the wait keeps the caller's events flowing";
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(t.elapsed(), 20000);
}

// The address space the test process uses now, from the kernel's account.
rlim_t AddressSpaceInUse() {
    // VmSize from /proc/self/status. Returns 0 when the file cannot be read or has no such line.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// Only the end of a program's output is kept, as it arrives: a program that
// prints without end costs no more, under a memory limit its whole output
// would break, and the end starts at a character.
TEST(RunAndWait, KeepsTheEndOfTheOutputAsItArrives) {
    const struct { const char* script; const char* ends; } cases[] = {
        {"printf 'abc'", "abc"},
        {"seq 1 300000; exit 3", "299999\n300000\n"},
        {"yes \342\202\254 | head -n 40000 | tr -d '\\n'", "\342\202\254"},   // "€", cut inside one
    };
    for (const auto& c : cases) {
        RunAndWaitResult r;
        // The final true asks for the output to be captured.
        RunAndWait("sh", {"-c", c.script}, {}, 60000, nullptr, &r, true);
        EXPECT_TRUE(r.finished) << c.script;
        EXPECT_LE(r.output.size(), kRunAndWaitOutputTail) << c.script;
        EXPECT_TRUE(r.output.endsWith(c.ends)) << c.script;
        // In the "€" case the kept end must not begin partway through a character's bytes.
        EXPECT_FALSE(QString::fromUtf8(r.output).contains(QChar::ReplacementCharacter)) << c.script;
    }
    RunAndWaitResult whole;
    RunAndWait("sh", {"-c", "seq 1 300000"}, {}, 60000, nullptr, &whole, true);
    EXPECT_GT(whole.output.size(), kRunAndWaitOutputTail - 8);
    QList<QByteArray> lines = whole.output.split('\n');
    ASSERT_GT(lines.size(), 3);
    // The first line may be only part of a line, where the cut fell.
    lines.removeFirst();   // where the cut fell
    // The output ends with a newline, so the last piece after splitting is empty.
    lines.removeLast();
    // The last whole line is 300000 and each line is one more than the one before, so the kept
    // text is a run of the output's last lines.
    bool consecutive = lines.last() == "300000";
    for (qsizetype i = 1; i < lines.size(); ++i) consecutive = consecutive && lines[i].toInt() == lines[i - 1].toInt() + 1;
    EXPECT_TRUE(consecutive) << "the end is the output's last lines, in order";

    const rlim_t inUse = AddressSpaceInUse();
    ASSERT_GT(inUse, rlim_t(0));
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit limited = old;
    // The limit is current use plus 256 MiB, so a program that prints without end must not have
    // its output held whole.
    limited.rlim_cur = inUse + rlim_t(256) * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    RunAndWaitResult endless;
    // The program prints the same 1000-character line again and again until the 2.5 s limit stops
    // it.
    const bool ended = RunAndWait("sh", {"-c", "exec yes \"$(printf '%01000d' 7)\""}, {}, 2500, nullptr, &endless, true);
    // The old limit is restored before the checks, so a failed check cannot leave later tests
    // limited.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(endless.timedOut);
    // More than 60000 bytes arrived, and the amount kept still stays within the tail.
    EXPECT_GT(endless.output.size(), 60000);
    EXPECT_LE(endless.output.size(), kRunAndWaitOutputTail);
    // The kept end finishes with a whole line, which ends in "7\n".
    EXPECT_TRUE(endless.output.endsWith("7\n"));
}

} // namespace
