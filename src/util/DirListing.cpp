#include "util/DirListing.h"

#include <QDir>

#include <algorithm>

namespace {
void SortByName(QList<QFileInfo>& list) {
    std::sort(list.begin(), list.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName() < b.fileName();
    });
}
} // namespace

QList<QFileInfo> DirListing::Files(const QString& folder, const QString& pattern) {
    QDir dir(folder);
    QList<QFileInfo> list = dir.entryInfoList(QStringList{pattern.isEmpty() ? QStringLiteral("*") : pattern},
                                              QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    // The system flag also lists pipes, sockets, devices and broken links:
    // only regular files (or links to one) stay.
    list.erase(std::remove_if(list.begin(), list.end(), [](const QFileInfo& i) { return !i.isFile(); }), list.end());
    SortByName(list);
    return list;
}

QList<QFileInfo> DirListing::Folders(const QString& folder) {
    QDir dir(folder);
    QList<QFileInfo> list = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                              QDir::Unsorted);
    // The system flag also lists pipes and devices: only real folders stay.
    list.erase(std::remove_if(list.begin(), list.end(), [](const QFileInfo& i) { return i.isSymLink() || !i.isDir(); }),
               list.end());
    SortByName(list);
    return list;
}
