/*
 * Makes the built-in "tavlex" icon theme the program's theme. Its resources are registered once.
 * The resource index ":/icons" is placed first among Qt's theme search paths, with the system's
 * icon folders after it, and the theme name is set. ThemeIcon repeats this setup before every
 * lookup, so callers need no start-up step.
 */
#include "uikit/IconTheme.h"

#include <QStandardPaths>
#include <QStringList>

static void InitIconResources() {
    // A function-local static is initialised once, so only the first call registers the resources.
    static const bool done = [] {
        Q_INIT_RESOURCE(uikit_icons);
        return true;
    }();
    (void)done;
}

namespace uikit {

void InstallIconTheme() {
    InitIconResources();
    // Our index first, then wherever the system keeps its themes.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted{QStringLiteral(":/icons")};
    wanted += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                        QStandardPaths::LocateDirectory);
    wanted << QStringLiteral("/usr/share/icons");
    bool changed = false;
    for (const QString& p : wanted)
        if (!paths.contains(p)) {
            paths << p;
            changed = true;
        }
    // Entries already present keep their place, so the index is moved to the front explicitly to
    // make its icons win.
    if (paths.first() != QLatin1String(":/icons")) {
        paths.removeAll(QStringLiteral(":/icons"));
        paths.prepend(QStringLiteral(":/icons"));
        changed = true;
    }
    if (changed) QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName() != QLatin1String(kIconThemeName)) QIcon::setThemeName(QString::fromLatin1(kIconThemeName));
}

QIcon ThemeIcon(const QString& name) {
    InstallIconTheme();
    return QIcon::fromTheme(name);
}

} // namespace uikit
