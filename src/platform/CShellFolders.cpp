/*
 * Looks the name up under kKey in the current user's hive first. An empty or missing value falls
 * back to the desktop's folders for "Desktop" and "Start Menu", compared without case, and to an
 * empty string for any other name.
 */
#include "platform/CShellFolders.h"

#include "platform/CRegistryHelper.h"

#include <QStandardPaths>

namespace platform {

QString CShellFolders::Get(const QString& name) {
    QString folder;
    CRegistryHelper(HKEY_CURRENT_USER).ReadString(QString::fromLatin1(kKey), name, folder);
    if (!folder.isEmpty()) return folder;
    if (name.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop's menus list the entries in the applications folder.
    if (name.compare(QLatin1String("Start Menu"), Qt::CaseInsensitive) == 0)
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QString();
}

} // namespace platform
