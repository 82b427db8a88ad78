/*
 * Runs a private X server and a window manager as forked children of the test process and drives
 * them with xdotool. Start finds the three programs and tries display numbers until StartServer
 * gets an answering Xvfb. It then waits in StartWindowManager for openbox to answer, and only
 * after that sets the Qt platform and the file-level state. Spawn, Alive, RunToEnd and End are the
 * fork, poll and kill steps behind every start and stop. Running, Reason and both xdotool helpers
 * read only the file-level state, so they need no object at hand.
 */
#include "support/RealDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlex_test {

namespace {
// True only between a successful Start and the next Stop; Running reports it.
bool g_running = false;
// Reason reports this until Start replaces it on failure or clears it on success.
QString g_reason = QStringLiteral("no real display was started for this test program");
// Path of xdotool for the static helpers; set only once both programs are up, so before that they
// return failure.
QString g_xdotool;

// Starts a program with its output in logPath; it is sent SIGTERM when this
// process dies. Called before the application object, with one thread.
pid_t Spawn(const QStringList& argv, const QString& logPath) {
    // The byte arrays must outlive execv, since args points into their buffers; words is complete
    // before args takes the pointers, so no reallocation moves them.
    std::vector<QByteArray> words;
    for (const QString& a : argv) words.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    // Prepared before fork, so the child does no Qt work before exec.
    const QByteArray log = QFile::encodeName(logPath);
    const pid_t parent = ::getpid();
    // A negative pid from a failed fork is returned as is; callers treat pid < 0 as failure.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);   // the parent died before the line above
    // Input comes from /dev/null and output and errors go to the log; if either open fails, the
    // child keeps that stream of the test process.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    ::setsid();   // keys and signals of the terminal running the tests stay out
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Reaps the child if it has exited; waitpid with WNOHANG returns 0 only while the child still
// runs.
bool Alive(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

// Runs a program to its end; its exit code, or -1.
int RunToEnd(const QStringList& argv, const QString& logPath, int timeoutMs) {
    // Polls every 20 ms instead of blocking, so the timeout holds; a program still running at the
    // deadline is killed, reaped and reported as -1, as is death by a signal.
    const pid_t pid = Spawn(argv, logPath);
    if (pid < 0) return -1;
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks with SIGTERM and waits up to 3 s, then sends SIGKILL and waits blocking so the child is
// reaped; pid is reset to -1, so a second call does nothing.
void End(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(3000);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        QThread::msleep(20);
    }
    pid = -1;
}
} // namespace

// End skips pids already reset to -1, so destroying an object whose Start failed or already
// stopped ends nothing twice.
RealDisplay::~RealDisplay() { Stop(); }

bool RealDisplay::Running() { return g_running; }
QString RealDisplay::Reason() { return g_reason; }

bool RealDisplay::Start() {
    // Nothing is spawned unless all three programs are found.
    m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    m_openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QStringList missing;
    if (m_xvfb.isEmpty()) missing << QStringLiteral("Xvfb");
    if (m_openbox.isEmpty()) missing << QStringLiteral("openbox");
    if (m_xdotool.isEmpty()) missing << QStringLiteral("xdotool");
    if (!missing.isEmpty()) {
        g_reason = QStringLiteral("a real display needs Xvfb, openbox and xdotool; missing here: ") +
                   missing.join(QStringLiteral(", "));
        return false;
    }
    // The logs go to the temporary folder, so without it Start stops here.
    if (!m_dir.isValid()) {
        g_reason = QStringLiteral("no folder for the display's logs");
        return false;
    }
    // A display number of our own, away from the low numbers people use.
    const int first = 300 + int(::getpid() % 600);
    // Steps by 7 through the 600 numbers from 300 to 899, starting at an offset taken from the
    // pid; e.g. pid 1234 gives 334, then 341, 348 and so on, for up to 40 tries. Numbers with a
    // lock file or socket are skipped, and the loop ends once StartServer has set m_server.
    for (int i = 0; i < 40 && m_server < 0; ++i) {
        const int n = 300 + (first - 300 + i * 7) % 600;
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        if (!StartServer(n)) continue;
    }
    // A failed StartServer leaves m_server at -1, so -1 here means every try failed.
    if (m_server < 0) {
        g_reason = QStringLiteral("Xvfb did not start on any free display number (see its log in %1)").arg(m_dir.path());
        return false;
    }
    // Stop also ends the server, so no display is left without its manager.
    if (!StartWindowManager()) {
        Stop();
        g_reason = QStringLiteral("openbox did not start on the test display");
        return false;
    }
    // Only after both programs are up does the Qt platform become xcb; TestEnv keeps a platform
    // already set.
    qputenv("QT_QPA_PLATFORM", "xcb");
    g_xdotool = m_xdotool;
    g_running = true;
    g_reason.clear();
    return true;
}

// DISPLAY is set before probing, so xdotool run by RunToEnd talks to this server. Success needs
// both the server's socket and a zero exit from getdisplaygeometry, within 15 s.
bool RealDisplay::StartServer(int display) {
    const QString name = QStringLiteral(":%1").arg(display);
    m_server = Spawn({m_xvfb, name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                     m_dir.filePath(QStringLiteral("xvfb.log")));
    if (m_server < 0) return false;
    qputenv("DISPLAY", name.toLatin1());
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!Alive(m_server)) {   // the number was taken after all
            m_server = -1;
            return false;
        }
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
            RunToEnd({m_xdotool, QStringLiteral("getdisplaygeometry")}, m_dir.filePath(QStringLiteral("probe.log")),
                     5000) == 0)
            return true;
        QThread::msleep(50);
    }
    // A server that stayed up but never answered is ended, leaving m_server at -1 so the next
    // number is tried.
    End(m_server);
    return false;
}

bool RealDisplay::StartWindowManager() {
    // Starts with DISPLAY already naming the new server; get_num_desktops is polled every 50 ms
    // for up to 15 s, and a manager that times out is left for Stop, which Start calls.
    m_wm = Spawn({m_openbox, QStringLiteral("--sm-disable")}, m_dir.filePath(QStringLiteral("openbox.log")));
    if (m_wm < 0) return false;
    // The manager is at work once it announces its desktops on the root window.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!Alive(m_wm)) {
            m_wm = -1;
            return false;
        }
        if (RunToEnd({m_xdotool, QStringLiteral("get_num_desktops")}, m_dir.filePath(QStringLiteral("probe.log")), 5000) == 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void RealDisplay::Stop() {
    // The manager is ended before its server.
    g_running = false;
    End(m_wm);
    End(m_server);
}

QProcess* RealDisplay::StartXdotool(const QStringList& arguments, QObject* parent) {
    // Empty until Start has succeeded in this process.
    if (g_xdotool.isEmpty()) return nullptr;
    // Owned by parent; one that fails to start is deleted here and nullptr is returned instead.
    auto* p = new QProcess(parent);
    p->setProgram(g_xdotool);
    p->setArguments(arguments);
    p->start();
    if (!p->waitForStarted()) {
        delete p;
        return nullptr;
    }
    return p;
}

bool RealDisplay::Xdotool(const QStringList& arguments, int timeoutMs) {
    if (g_xdotool.isEmpty()) return false;
    QProcess p;
    p.setProgram(g_xdotool);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted()) return false;
    // The window keeps answering the events xdotool makes while it runs.
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        // On timeout the process is killed and reaped before the QProcess on the stack goes away.
        p.kill();
        p.waitForFinished();
        return false;
    }
    // A crash or a nonzero exit code counts as failure.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace tavlex_test
