#pragma once
// Deletes every file the walk meets (the walker's pattern, its sub-folders
// when recursive); folders stay. Within one folder the files after one that
// cannot be deleted are left; the sub-folders are still walked.

#include "util/CDirWalker.h"

class CFileDeleter : public CDirWalker {
public:
    using CDirWalker::CDirWalker;
    bool OnFile(const QString& folderPath, const QString& fileName) override;
    long GetDeletedCount() const { return m_deleted; }
    long GetFailedCount() const { return m_failed; }

private:
    long m_deleted = 0;
    long m_failed = 0;
};
