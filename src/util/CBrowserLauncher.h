#pragma once
// Opens an address in a browser. The system default goes through the
// desktop's opener; a chosen browser is its setting split once into the
// program and its arguments, with the address as one argument in place of
// "%1" (or after the others), started without a shell.

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

class CBrowserLauncher {
public:
    // The browser choice of the options.
    enum : int { BROWSE_DEFAULT = 0, BROWSE_IE = 1, BROWSE_NETSCAPE = 2, BROWSE_OPERA = 3 };
    // Results, with the values of the platform's program starter; RUN_OK and
    // above is success.
    enum : int {
        RUN_OUT_OF_MEMORY = 0, RUN_FILE_NOT_FOUND = 2, RUN_PATH_NOT_FOUND = 3, RUN_BAD_FORMAT = 11,
        RUN_OK = 32, RUN_REFUSED = -1, RUN_LOCAL_PATH = -2, RUN_OPEN_FAILED = -3
    };
    // A browser or opener that started and then gave up at once (an opener
    // that finds no browser, a browser that cannot run) reports
    // RUN_OPEN_FAILED here, later, from the event loop.
    using LateFailure = std::function<void(int result)>;
    // How long after its start an ending in failure counts as a failed opening.
    static constexpr int kWatchMs = 10000;

    struct Plan {
        bool refused = false;      // the address is not opened at all
        bool localPath = false;    // a plain path: not opened by the desktop's opener
        bool useDesktop = false;   // the desktop's opener, with url
        QString url;
        QString program;           // else this program with these arguments
        QStringList arguments;
    };

    // What opening address with this choice and browser setting would run.
    static Plan MakePlan(int browseProg, const QString& browserPath, const QString& address);
    // Carries the plan out; one of the results above.
    static int Open(int browseProg, const QString& browserPath, const QString& address, LateFailure lateFailure = {});
    static int Run(const Plan& plan, LateFailure lateFailure = {});
    // The message for a failed result; empty for success.
    static QString ResultText(int result);

    // Tests: replace the desktop's opener; an empty function restores it.
    using DesktopOpener = std::function<bool(const QUrl&)>;
    static void SetDesktopOpener(DesktopOpener opener);

private:
    // Starts the program so that it outlives this one, and tells lateFailure
    // when it ends in failure within kWatchMs. False when it did not start.
    static bool StartWatched(const QString& program, const QStringList& arguments, LateFailure lateFailure);
};
