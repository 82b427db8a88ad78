#pragma once
// Starts another program and waits for it to end, keeping the calling
// thread's events flowing (a local event loop). The program gets an argument
// list; no shell is involved.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>


struct RunAndWaitResult {
    bool started = false;     // the program could be started
    bool finished = false;    // it ended by itself (not killed, not crashed)
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;
    QString errorText;        // why it failed, for the caller's message
    QByteArray output;        // the end of what it wrote to its output and error output, when asked for
};

// How much of a program's output RunAndWait keeps: the last part, taken as
// it arrives, so a program that prints without end costs no more than this.
inline constexpr int kRunAndWaitOutputTail = 64 * 1024;

// workingDir: the program's current folder (empty: the caller's).
// timeoutMs: how long to wait (<= 0: no limit); the program is killed then.
// cancel: when given and set (from any thread), the program is killed.
// captureOutput: the program's output and error output go, merged, into
// result->output rather than to the caller's; only their last
// kRunAndWaitOutputTail bytes are kept, from the start of a character.
// True when the program started and ended by itself, whatever its exit code.
bool RunAndWait(const QString& program, const QStringList& arguments, const QString& workingDir = QString(),
                int timeoutMs = 0, const std::atomic<bool>* cancel = nullptr, RunAndWaitResult* result = nullptr,
                bool captureOutput = false);

// Starts the program with the caller's environment; true when it started.
// Its output goes where channels says (by default to the caller's).
bool LaunchProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                   QProcess& process, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
