/*
 * Reads and writes ".url" shortcut files through the profile class. Writing sets one key in one
 * section of an existing or new file. Reading opens only a regular file, decodes it, splits it
 * into sections and picks the address out. MakeSubDirectory gives a folder path ending in "/" that
 * callers join names onto.
 */
#include "impexp/InternetShortcut.h"

#include "platform/CCheckedFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool WriteInternetShortcut(const QString& directory, const QString& name, const QString& address, QString* error,
                           bool syncEach) {
    // ".url" is appended with no separator, so directory must already end in "/", as
    // MakeSubDirectory's result does.
    CIniProfile profile(directory + name + QStringLiteral(".url"));
    profile.SetSyncEachSave(syncEach);
    if (profile.WriteString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), address)) return true;
    if (error) *error = profile.LastError();
    return false;
}

QString InternetShortcutAddress(const QList<IniSection>& sections) {
    for (const IniSection& s : sections) {
        if (s.name.compare(QLatin1String("InternetShortcut"), Qt::CaseInsensitive) != 0) continue;
        for (const IniKeyValue& kv : s.entries)
            if (kv.key.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0) return kv.value;
        return QString();   // the first section of the name decides
    }
    return QString();
}

bool ReadInternetShortcut(const QString& path, QString& name, QString& address) {
    name = QFileInfo(path).fileName();
    // chop(4) removes the suffix whatever its case, e.g. "News.URL" gives the name "News".
    if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) name.chop(4);
    return ReadInternetShortcutAddress(QFile::encodeName(path), address);
}

bool ReadInternetShortcutAddress(const QByteArray& encodedPath, QString& address) {
    // The address is cleared first, so a file that does not open leaves it empty.
    address.clear();
    QFile file;
    // Only a regular file: reading a pipe or a device may never end.
    if (!platform::OpenRegularFileForRead(file, encodedPath, QFile::decodeName(encodedPath))) return false;
    CIniProfile::Encoding encoding;
    address = InternetShortcutAddress(CIniProfile::ParseSections(CIniProfile::DecodeText(file.readAll(), &encoding)));
    return true;
}

QString MakeSubDirectory(const QString& parent, const QString& name) {
    const QString path = parent + name;
    const QFileInfo info(path);
    if (info.isSymLink()) return QString();   // never written through a link
    if (!info.exists() && !QDir().mkdir(path)) return QString();
    // Checked again after mkdir, so a name already taken by a file gives "".
    if (!QFileInfo(path).isDir()) return QString();
    return path + QLatin1Char('/');
}
