#pragma once
// Reads a favorites folder: the ".url" files of a directory become its
// bookmarks (named by the file, without ".url"), its sub-directories
// folders of their own, read in the same way when sub-directories are
// included (otherwise they stay empty). Listings go in name order; links
// to directories are not followed, and only regular files are read.

#include <QString>

#include <functional>

class IImportSink;

class CFavoritesReader {
public:
    // False when the root, or a directory below it, cannot be listed; the
    // directory's name is then in error, and the read stops there.
    // readAside, when given, runs the read of each file of kLongFileBytes or
    // more (a shortcut holding a value of megabytes) and returns when it is
    // done, off the calling thread as CImpExpTask::RunAside does.
    using Runner = std::function<void(const std::function<void()>&)>;
    static bool Read(const QString& root, bool includeSubdirs, IImportSink& sink, QString* error = nullptr,
                     const Runner& readAside = {});
    static constexpr qint64 kLongFileBytes = 256 * 1024;
};
