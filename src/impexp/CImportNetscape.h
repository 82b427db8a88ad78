#pragma once
// Reads a Netscape bookmark file into the target folder: every heading
// becomes a folder below it, every link a bookmark with its note. What the
// parser could not read (a link without an address, a tag the file ends
// inside, a comment never closed, a character the file ends inside) is
// left out and told in the task's one message.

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
