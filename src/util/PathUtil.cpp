/*
 * Path text is split at the last "/", existence can be tested with a wildcard in the last part,
 * and the program file, its shipped files and its writable data folder are looked up through Qt.
 */
#include "util/PathUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString GetPathFolder(const QString& path) {
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// For "/a/b.txt" the folder "/a/" needs 4; a bufferSize of 3 gets 4 back with nothing copied, and
// a bufferSize of 4 gets the text and 0.
int GetPathFolder(const QString& path, QChar* buffer, int bufferSize) {
    const QString folder = GetPathFolder(path);
    const int needed = int(folder.size()) + 1;
    if (!buffer || needed > bufferSize)
        return needed;
    std::copy(folder.cbegin(), folder.cend(), buffer);
    buffer[folder.size()] = QChar(0);
    return 0;
}

QString GetPathExt(const QString& path) {
    // The dot is sought in the name only, so "v1.2/readme" gives "" here and "readme" from
    // GetPathTitle; "a.tar.gz" gives ".gz" and "a.tar".
    const QString name = path.mid(GetPathFolder(path).size());
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : name.mid(dot);
}

QString GetPathTitle(const QString& path) {
    const QString name = path.mid(GetPathFolder(path).size());
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? name : name.left(dot);
}

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    const QString last = path.mid(slash + 1);
    if (last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?'))) {
        // With no slash the current folder is searched; a slash at 0 searches the root, since
        // path.left(0) would be empty.
        QDir dir(slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash)));
        // QDir's "*.*" wants a dot in the name, so it is widened to "*" so that names without a
        // dot count too.
        QString pattern = last == QLatin1String("*.*") ? QStringLiteral("*") : last;
        return !dir.entryList(QStringList{pattern}, QDir::AllEntries | QDir::Hidden | QDir::System
                                                        | QDir::NoDotAndDotDot).isEmpty();
    }
    return QFileInfo::exists(path);
}

QString GetModulePath() {
    return QCoreApplication::applicationFilePath();
}

QString FindProgramFile(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath();
    // The first candidate that exists wins; cleanPath folds the "/../" of the second.
    for (const QString& candidate : {dir + QLatin1Char('/') + name, dir + QLatin1String("/../share/tavlex/") + name}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return QString();
}

QString GetDataFilePath(const QString& name) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

QString SafeFileName(const QString& name, const QString& fallback) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (QChar c : name) out += (c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c)) ? QLatin1Char('_') : c;
    // A lone "." or ".." would name the folder itself or its parent.
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String("..")) return fallback;
    return out;
}
