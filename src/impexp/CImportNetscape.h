#pragma once
// Reads a Netscape bookmark file into the target folder: every heading
// becomes a folder below it, every link a bookmark with its note.

#include "impexp/CImpExpTask.h"

class CImportRowWriter;

class CImportNetscape : public CImpExpTask {
public:
    bool Run() override;

    long FoldersAdded() const { return m_nFolders; }
    long BookmarksAdded() const { return m_nBookmarks; }
    long Skipped() const { return m_nSkipped; }

    // Reads and parses the file into the sink; false when it does not open.
    bool ImportInto(CImportRowWriter& sink);

private:
    long m_nFolders = 0;
    long m_nBookmarks = 0;
    long m_nSkipped = 0;
};
