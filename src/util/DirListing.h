#pragma once
// One folder's entries for the walker and the file list, sorted by name.

#include <QFileInfo>
#include <QList>
#include <QString>

class DirListing {
public:
    // Entries that are not folders and match the wildcard pattern (without case).
    static QList<QFileInfo> Files(const QString& folder, const QString& pattern);
    // Real subfolders; links to folders, pipes and devices are left out.
    static QList<QFileInfo> Folders(const QString& folder);
};
