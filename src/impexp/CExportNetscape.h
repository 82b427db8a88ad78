#pragma once
// Writes the target folder and everything below it as a Netscape bookmark
// file: the header, the folder as a heading with its list (sub-folders
// before its own bookmarks), the closing line, also after Cancel. Text is
// HTML-escaped UTF-8 with CR LF line ends.

#include "impexp/CImpExpTask.h"

class QIODevice;

class CExportNetscape : public CImpExpTask {
public:
    bool Run() override;
    // Writes the target into an open device (the body of Run).
    bool WriteTo(QIODevice& out);

    static const char* const kHeader;
    static const char* const kClosing;
};
