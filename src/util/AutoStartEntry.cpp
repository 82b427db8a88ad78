/*
 * Writes, removes and checks the autostart desktop entry under the user's generic config folder.
 */
#include "util/AutoStartEntry.h"

#include "util/DesktopShortcut.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString AutoStartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/Tavlex.desktop");
}

bool WriteAutoStartEntry(const QString& programPath) {
    const QString path = AutoStartEntryPath();
    // The autostart folder may not exist yet, so it is created before the entry is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AddDesktopShortcut(programPath, path, QStringLiteral("Tavlex bookmark manager")) == S_OK;
}

bool RemoveAutoStartEntry() {
    const QString path = AutoStartEntryPath();
    // True when the file is gone afterwards, including when there was none to begin with.
    return !QFile::exists(path) || QFile::remove(path);
}

bool HasAutoStartEntry() { return QFile::exists(AutoStartEntryPath()); }
