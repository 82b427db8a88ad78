#pragma once
// One folder's entries for the walker and the file list, sorted by name.

#include <QFileInfo>
#include <QList>
#include <QString>

class DirListing {
public:
    // Regular files (a link to one counts) that match the wildcard pattern
    // (without case); pipes, sockets, devices and broken links are left out.
    static QList<QFileInfo> Files(const QString& folder, const QString& pattern);
    // Real subfolders; links to folders, pipes and devices are left out.
    static QList<QFileInfo> Folders(const QString& folder);
};
