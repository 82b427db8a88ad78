#pragma once
// Writes the target folder and everything below it as a Netscape bookmark
// file: the header, the folder as a heading with its list (sub-folders
// before its own bookmarks), the closing line, also after Cancel. Text is
// HTML-escaped UTF-8 with CR LF line ends.

#include "impexp/CFileExportTask.h"

class CExportNetscape : public CFileExportTask {
public:
    bool WriteTo(QIODevice& out) override;

    static const char* const kHeader;
    static const char* const kClosing;
};
