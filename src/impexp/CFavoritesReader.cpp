#include "impexp/CFavoritesReader.h"

#include "impexp/IImportSink.h"
#include "impexp/InternetShortcut.h"
#include "util/DirListing.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Walk {
    IImportSink& sink;
    bool includeSubdirs;
    const CFavoritesReader::Runner& readAside;
    QString failed;

    // False when the read must stop (Cancel or a directory that cannot be listed).
    bool directory(const QString& dir, bool readSubdirs) {
        const QFileInfo info(dir);
        if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
            failed = dir;
            return false;
        }
        for (const QFileInfo& file : DirListing::Files(dir, QStringLiteral("*.url"))) {
            if (!sink.KeepGoing()) return false;
            if (!file.isFile()) continue;   // a pipe or a device would never end
            QString name, address;
            if (readAside && file.size() >= CFavoritesReader::kLongFileBytes)
                readAside([&] { ReadInternetShortcut(file.filePath(), name, address); });
            else
                ReadInternetShortcut(file.filePath(), name, address);
            if (!name.isEmpty() || !address.isEmpty()) sink.AddBookmark(name, address, QString());
        }
        for (const QFileInfo& sub : DirListing::Folders(dir)) {
            if (!sink.KeepGoing()) return false;
            if (!sink.BeginFolder(sub.fileName())) {
                sink.EndFolder();
                break;   // no folder for it: the rest of this directory's folders is left out
            }
            const bool goOn = !readSubdirs || directory(sub.filePath() + QLatin1Char('/'), includeSubdirs);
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
    walk.directory(dir, includeSubdirs);
    if (error) *error = walk.failed;
    return walk.failed.isEmpty();
}
