#include "impexp/CFavoritesReader.h"

#include "impexp/IImportSink.h"
#include "impexp/InternetShortcut.h"
#include "platform/TextEncoding.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// One entry of a favorites directory: the bytes the file system holds as its
// name (an unpacked old archive holds names that are no UTF-8) and the name
// as shown, decoded as the importers decode text.
struct FavoritesEntry {
    QByteArray raw;
    QString name;
    qint64 size = 0;
};

// The directory's regular "*.url" files (a link to one counts) and its real
// sub-directories, each in name order. False when it cannot be listed.
bool ListFavoritesDirectory(const QByteArray& dir, QList<FavoritesEntry>& files, QList<FavoritesEntry>& folders) {
    DIR* d = ::opendir(dir.constData());
    if (!d) return false;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = dir + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            folders.append({name, platform::DecodeLine(name), 0});
            continue;
        }
        if (name.size() < 4 || qstrnicmp(name.constData() + name.size() - 4, ".url", 4) != 0) continue;
        // A pipe or a device would never end; a broken link holds nothing.
        if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files.append({name, platform::DecodeLine(name), qint64(st.st_size)});
    }
    ::closedir(d);
    auto byName = [](const FavoritesEntry& a, const FavoritesEntry& b) { return a.name < b.name; };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    return true;
}

struct Walk {
    IImportSink& sink;
    bool includeSubdirs;
    const CFavoritesReader::Runner& readAside;
    QString failed;

    // False when the read must stop (Cancel or a directory that cannot be listed).
    // dir ends with "/"; shown is its name as the user reads it.
    bool directory(const QByteArray& dir, const QString& shown, bool readSubdirs) {
        QList<FavoritesEntry> files, folders;
        if (!ListFavoritesDirectory(dir, files, folders)) {
            failed = shown;
            return false;
        }
        for (const FavoritesEntry& file : files) {
            if (!sink.KeepGoing()) return false;
            QString name = file.name, address;
            name.chop(4);
            const QByteArray path = dir + file.raw;
            if (readAside && file.size >= CFavoritesReader::kLongFileBytes)
                readAside([&] { ReadInternetShortcutAddress(path, address); });
            else
                ReadInternetShortcutAddress(path, address);
            if (!name.isEmpty() || !address.isEmpty()) sink.AddBookmark(name, address, QString());
        }
        for (const FavoritesEntry& sub : folders) {
            if (!sink.KeepGoing()) return false;
            if (!sink.BeginFolder(sub.name)) {
                sink.EndFolder();
                break;   // no folder for it: the rest of this directory's folders is left out
            }
            const bool goOn = !readSubdirs || directory(dir + sub.raw + '/', shown + sub.name + QLatin1Char('/'),
                                                        includeSubdirs);
            sink.EndFolder();
            if (!goOn) return false;
        }
        return true;
    }
};

} // namespace

bool CFavoritesReader::Read(const QString& root, bool includeSubdirs, IImportSink& sink, QString* error,
                            const Runner& readAside) {
    QString dir = QDir::fromNativeSeparators(root);
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    Walk walk{sink, includeSubdirs, readAside, QString()};
    walk.directory(QFile::encodeName(dir), dir, includeSubdirs);
    if (error) *error = walk.failed;
    return walk.failed.isEmpty();
}
