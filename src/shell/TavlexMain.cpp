#include "shell/TavlexMain.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>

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
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    QLabel w("Tavlex");
    w.resize(640, 480);
    w.show();
    return app.exec();
}
