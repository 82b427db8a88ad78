#pragma once
// A real X display with a window manager for one test process: a private
// Xvfb on a free display number, openbox on it, and xdotool to drive the
// mouse and keys as a user does. Started before the application object;
// both programs are stopped when the object goes (and die with the test
// process if it is killed). Without the three programs nothing starts and
// Reason() says why.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QObject;
class QProcess;

#include <sys/types.h>

namespace tavlex_test {

class RealDisplay {
public:
    RealDisplay() = default;
    ~RealDisplay();
    RealDisplay(const RealDisplay&) = delete;
    RealDisplay& operator=(const RealDisplay&) = delete;

    // Starts the display and the window manager, and points DISPLAY and the
    // Qt platform at them. False (with a reason) when it could not.
    bool Start();

    // The one display of this process, for the tests.
    static bool Running();
    static QString Reason();

    // Runs xdotool with these arguments and waits for it while the event
    // loop keeps turning; false when it failed.
    static bool Xdotool(const QStringList& arguments, int timeoutMs = 10000);
    // Starts xdotool and returns at once (nullptr when it could not start),
    // for steps that run inside a modal dialog's own event loop.
    static QProcess* StartXdotool(const QStringList& arguments, QObject* parent);

private:
    bool StartServer(int display);
    bool StartWindowManager();
    void Stop();

    QTemporaryDir m_dir;
    QString m_xvfb, m_openbox, m_xdotool;
    pid_t m_server = -1;
    pid_t m_wm = -1;
};

} // namespace tavlex_test
