#pragma once
// Reads a favorites folder into the target folder: the chosen directory's
// ".url" files become bookmarks of the target, its sub-directories folders
// below it (with their own files and sub-directories when sub-directories
// are included).

#include "impexp/CImpExpTask.h"

class CImportIEFavorites : public CImpExpTask {
public:
    bool Run() override;
    void SetIncludeSubdir(bool include) { m_bIncludeSubdir = include; }

    long FoldersAdded() const { return m_nFolders; }
    long BookmarksAdded() const { return m_nBookmarks; }

private:
    bool m_bIncludeSubdir = false;
    long m_nFolders = 0;
    long m_nBookmarks = 0;
};
