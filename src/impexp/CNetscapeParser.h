#pragma once
// Reads a Netscape bookmark file (the HTML of nested definition lists that
// every browser writes) and reports its folders and bookmarks to a sink.
// Tolerant of what real browsers write: tags in either case, attributes in
// any order, headings without FOLDER, extra attributes (ADD_DATE, ICON,
// PERSONAL_TOOLBAR_FOLDER ...), elements over several lines, entities,
// separators. A folder is a heading after <DT> with its own <DL> list; a
// bookmark is an <A HREF> after <DT>; a <DD> after a bookmark is its note,
// up to the next <DT>, <DL> or </DL>, trimmed. Items outside every list are
// not read. A link without an address is stepped past and reported.

#include <QString>

class IImportSink;

class CNetscapeParser {
public:
    // Parses the whole text; stops early only when the sink says so.
    static void Parse(const QString& text, IImportSink& sink);
    // The number of items (folder headings and links) the text holds, for the progress total.
    static unsigned long CountItems(const QString& text);
};
