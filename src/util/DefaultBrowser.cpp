/*
 * Finds the command the desktop runs for a desktop entry id. The id is checked first, then located
 * in the application folders, trying nested forms when the plain name is not found. The file's
 * [Desktop Entry] group is then scanned for its Exec key. GetDefaultHttpHandlerCommand leaves the
 * asking to CDefaultBrowserQuery: it starts the query and returns its command.
 */
#include "util/DefaultBrowser.h"

#include "util/CDefaultBrowserQuery.h"

#include <QFile>
#include <QStandardPaths>

namespace {

// A desktop file id names "a-b.desktop" as a/b.desktop too.
QString LocateDesktopFile(const QString& id) {
    QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // Each try replaces one dash of the original id, going left to right, and the loop stops at
    // the first file found. Example: "org-foo-app.desktop" tries org/foo-app.desktop, then
    // org-foo/app.desktop.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); found.isEmpty() && dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        QString nested = id;
        nested[dash] = QLatin1Char('/');
        found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
    }
    return found;
}

} // namespace

QString ReadDesktopEntryExec(const QString& desktopFile) {
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A group header switches the flag, so keys count only inside [Desktop Entry], and any
            // later group ends it.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The prefix test also passes keys such as "ExecFoo", so the key before "=" must be
            // exactly "Exec"; blanks around "=" are allowed, and the first match wins.
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Exec")) return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

QString GetDefaultHttpHandlerCommand() {
    CDefaultBrowserQuery query;
    query.Start();
    return query.Command();
}

QString DefaultHttpHandlerFromId(const QString& id) {
    // An id with a slash or without the ".desktop" ending yields empty before any lookup.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(QLatin1String(".desktop"))) return QString();
    const QString file = LocateDesktopFile(id);
    return file.isEmpty() ? QString() : ReadDesktopEntryExec(file).left(512);
}
