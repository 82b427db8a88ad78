#pragma once
// Writes the target folder and everything below it as an Opera hotlist: the
// header with its UTF-8 declaration, one #FOLDER record per folder (its sub-folders, then its
// bookmarks, then "-"), one #URL record per bookmark with an address.

#include "impexp/CFileExportTask.h"

class CExportOpera : public CFileExportTask {
public:
    bool WriteTo(QIODevice& out) override;

    static const char* const kHeader;
};
