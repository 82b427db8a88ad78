#pragma once
// The program's own main window for the benchmarks that drive it, offscreen.
// Header-only so each benchmark program can use it.

#include "shell/CTavlexApp.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace tavlex_bench {

// Offscreen windows, and settings, data and runtime folders below home: the
// built-in columns and no saved window, whatever the user's settings say; a
// private runtime folder, so a running Tavlex does not count as this one.
// Call before the application object is made.
inline void UsePrivateHome(const QString& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Starts the main window at 1000 x 700 (closing the start-up tip) and opens
// the file in it; false, told on stderr, when either does not work.
inline bool StartMainWindow(CTavlexApp& tavlex, const QString& path) {
    // The tip of the day at start-up is closed as a user would.
    QTimer closeTip;
    closeTip.setInterval(100);
    QObject::connect(&closeTip, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closeTip.start();
    if (!tavlex.InitInstance({})) {
        std::fprintf(stderr, "the main window did not start\n");
        return false;
    }
    tavlex.MainWnd()->resize(1000, 700);
    tavlex.MainWnd()->show();
    if (!tavlex.OpenBookmarkFile(path)) {
        std::fprintf(stderr, "the main window did not open the file\n");
        return false;
    }
    return true;
}

} // namespace tavlex_bench
