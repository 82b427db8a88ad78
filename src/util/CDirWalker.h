#pragma once
// Walks a folder tree: in each folder the files matching the pattern first,
// then the subfolders, each walked completely before the next (when recursive).
// Listings are sorted by name; the pattern is matched without case; links to
// folders are not followed, so a link loop cannot trap the walk. Folder paths
// handed to the callbacks end with "/".

#include <QString>

#include <atomic>

class CDirWalker {
public:
    CDirWalker(const QString& rootFolder, const QString& filePattern);
    virtual ~CDirWalker();

    // Both return true to go on; false skips the rest of the files (or
    // subfolders) of the folder at hand.
    virtual bool OnFolder(const QString& folderPath);
    virtual bool OnFile(const QString& folderPath, const QString& fileName);

    void SetFilePattern(const QString& pattern) { m_filePattern = pattern; }
    void SetRecursive(bool recurse) { m_recurse = recurse; }
    long GetFileCount() const { return m_fileCount; }
    long GetFolderCount() const { return m_folderCount; }
    QString RootFolder() const { return m_rootFolder; }

    // May be set from any thread; the walk stops at the next entry.
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }

    void Walk();
    void WalkFolder(const QString& folder);

    // "*.*" matches every name, as it does on Windows.
    static QString NormalisePattern(const QString& pattern);

protected:
    QString m_rootFolder;
    QString m_filePattern;
    bool m_recurse = false;
    std::atomic<bool> m_cancel{false};
    long m_folderCount = 0;
    long m_fileCount = 0;
};
