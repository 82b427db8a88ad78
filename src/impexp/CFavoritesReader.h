#pragma once
// Reads a favorites folder: the ".url" files of a directory become its
// bookmarks (named by the file, without ".url"), its sub-directories
// folders of their own, read in the same way when sub-directories are
// included (otherwise they stay empty). Listings go in name order; links
// to directories are not followed, and only regular files are read.

#include <QString>

class IImportSink;

class CFavoritesReader {
public:
    // False when the root, or a directory below it, cannot be listed; the
    // directory's name is then in error, and the read stops there.
    static bool Read(const QString& root, bool includeSubdirs, IImportSink& sink, QString* error = nullptr);
};
