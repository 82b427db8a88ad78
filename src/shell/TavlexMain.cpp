/*
 * Program entry: it checks for a display, then builds the Qt application and the Tavlex
 * application object. It runs the event loop and returns the loop's exit code.
 */
#include "shell/TavlexMain.h"

#include "shell/CTavlexApp.h"

#include <QApplication>

#include <cstdio>

// An explicitly set platform other than xcb or wayland counts as a display; otherwise DISPLAY or
// WAYLAND_DISPLAY must be set.
static bool HaveDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb" && platform != "wayland") return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int TavlexMain(int argc, char** argv) {
    if (!HaveDisplay()) {
        std::fprintf(stderr, "Tavlex: no display found (set DISPLAY or WAYLAND_DISPLAY); cannot start the window.\n");
        return 2;
    }
    QApplication qapp(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");

    CTavlexApp app;
    // A failed start ends with 0 and no event loop.
    if (!app.InitInstance(QApplication::arguments().mid(1))) return 0;
    const int rc = QApplication::exec();
    app.ExitInstance();
    return rc;
}
