#pragma once
// Copies every folder and bookmark of another bookmark file into the target
// folder, with all their columns: the source's top-level folders become
// sub-folders of the target, its loose bookmarks bookmarks of the target.
// A source that asks for its open password gets it asked for; the file that
// is open as the target's file itself is refused.

#include "impexp/CImpExpTask.h"

class CImportBookmarkFile : public CImpExpTask {
public:
    bool Run() override;

    long FoldersAdded() const { return m_nFolders; }
    long BookmarksAdded() const { return m_nBookmarks; }

    // Whether two paths name one file (by any name or link).
    static bool IsSameFile(const QString& a, const QString& b);

private:
    long m_nFolders = 0;
    long m_nBookmarks = 0;
};
