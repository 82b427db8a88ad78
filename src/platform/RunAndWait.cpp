/*
 * Runs a program through QProcess and blocks the caller in a local event loop until the program
 * ends, a deadline passes or a cancel flag is seen. LaunchProcess only sets up and starts the
 * process. RunAndWait then lets the finished signal, a deadline timer and a cancel poll quit the
 * loop, kills whatever still runs and fills a RunAndWaitResult. When output is captured, an
 * OutputTail gathers it on each readyRead and once more at the end.
 */
#include "platform/RunAndWait.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

bool LaunchProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                   QProcess& process, QProcess::ProcessChannelMode channels) {
    if (program.isEmpty())
        return false;
    if (!workingDir.isEmpty()) {
        if (!QFileInfo(workingDir).isDir())
            return false;
        process.setWorkingDirectory(workingDir);
    }
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(channels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // With forwarded channels nothing is read from the process, so it is opened without a read
    // mode; captured output needs ReadOnly.
    process.start(channels == QProcess::ForwardedChannels ? QIODevice::NotOpen : QIODevice::ReadOnly);
    return process.waitForStarted(-1);
}

namespace {

// Keeps the last kRunAndWaitOutputTail bytes of what arrives.
class OutputTail {
public:
    void Take(QProcess& process) {
        while (process.bytesAvailable() > 0) {
            // Reads come in tail-sized pieces and the cut waits for twice the tail, so with 64 KiB
            // the buffer peaks below 192 KiB.
            m_bytes += process.read(kRunAndWaitOutputTail);
            // Cut now and then, not at every read: the copy stays linear.
            if (m_bytes.size() > 2 * kRunAndWaitOutputTail) Cut();
        }
    }
    QByteArray Finish() {
        Cut();
        // A cut inside a UTF-8 character starts at the next one.
        if (m_cut) {
            qsizetype from = 0;
            while (from < m_bytes.size() && from < 3 && (uchar(m_bytes.at(from)) & 0xC0) == 0x80) ++from;
            m_bytes.remove(0, from);
        }
        return m_bytes;
    }

private:
    void Cut() {
        // Setting m_cut tells Finish that the first byte kept may lie inside a character.
        if (m_bytes.size() <= kRunAndWaitOutputTail) return;
        m_bytes.remove(0, m_bytes.size() - kRunAndWaitOutputTail);
        m_cut = true;
    }
    QByteArray m_bytes;
    bool m_cut = false;
};

} // namespace

bool RunAndWait(const QString& program, const QStringList& arguments, const QString& workingDir, int timeoutMs,
                const std::atomic<bool>* cancel, RunAndWaitResult* resultOut, bool captureOutput) {
    RunAndWaitResult result;
    QProcess process;
    if (!LaunchProcess(program, arguments, workingDir, process,
                       captureOutput ? QProcess::MergedChannels : QProcess::ForwardedChannels)) {
        // The reason is rebuilt by repeating LaunchProcess's own checks in the same order, falling
        // back to QProcess's error text.
        if (program.isEmpty())
            result.errorText = QStringLiteral("No program was given.");
        else if (!workingDir.isEmpty() && !QFileInfo(workingDir).isDir())
            result.errorText = QStringLiteral("The folder \"%1\" does not exist.").arg(workingDir);
        else
            result.errorText = process.errorString();
        if (resultOut) *resultOut = result;
        return false;
    }
    result.started = true;

    OutputTail tail;
    if (captureOutput) QObject::connect(&process, &QProcess::readyRead, [&] { tail.Take(process); });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    if (timeoutMs > 0) {
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&]() {
            result.timedOut = true;
            loop.quit();
        });
        deadline.start(timeoutMs);
    }
    QTimer poll;
    if (cancel) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
            if (cancel->load()) {
                result.cancelled = true;
                loop.quit();
            }
        });
        // The flag is only polled, so a cancel can take up to 50 ms to act.
        poll.start(50);
    }
    // A cancel already set is recorded here without entering the loop, since the poll has not
    // fired yet.
    if (process.state() != QProcess::NotRunning && !(cancel && cancel->load()))
        loop.exec();
    else if (cancel && cancel->load() && process.state() != QProcess::NotRunning)
        result.cancelled = true;

    // Still running after the loop means the deadline or a cancel quit it; the kill gets up to 5
    // seconds to take effect.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        result.errorText = result.timedOut ? QStringLiteral("The program did not end in time and was stopped.")
                                           : QStringLiteral("The program was stopped.");
    } else {
        // The flags are cleared because the program may have ended just as the deadline or cancel
        // fired.
        if (process.exitStatus() == QProcess::NormalExit) {
            result.finished = true;
            result.exitCode = process.exitCode();
            result.timedOut = result.cancelled = false;
        } else {
            result.errorText = QStringLiteral("The program ended abnormally.");
        }
    }
    if (captureOutput) {
        tail.Take(process);
        result.output = tail.Finish();
    }
    if (resultOut) *resultOut = result;
    return result.finished;
}
