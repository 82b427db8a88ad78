#pragma once
// Reads a Netscape bookmark file (the HTML of nested definition lists that
// every browser writes) and reports its folders and bookmarks to a sink.
// Tolerant of what real browsers write: tags in either case, attributes in
// any order, headings without FOLDER, extra attributes (ADD_DATE, ICON,
// PERSONAL_TOOLBAR_FOLDER ...), elements over several lines, entities,
// separators. A folder is a heading after <DT> with its own <DL> list, or
// any other heading that its <DL> follows (not the file's title, an <H1>
// outside every list); a bookmark is an <A HREF> after <DT>. Items outside
// every list are read at the top of the import, as some browsers write their
// top folders without a list around them. A <DD> after a bookmark is its
// note, up to the next <DT>, <DL> or </DL>; its lines keep their indent and
// lose their trailing blanks. A name keeps its blanks as written; only line
// breaks (each one blank) and its ends are trimmed. A link without an
// address and a tag the file ends inside are stepped past and reported.
//
// The markup is scanned as bytes; only the names, addresses and notes are
// turned into text. A file is read in pieces through one reused buffer, so
// a large file never sits in memory whole.

#include <QString>

class IImportSink;
class QIODevice;

class CNetscapeParser {
public:
    static constexpr qint64 kChunkSize = 256 * 1024;

    // Parses the whole text; stops early only when the sink says so.
    static void Parse(const QString& text, IImportSink& sink);
    // The number of items (folder headings and links) the text holds, for the progress total.
    static unsigned long CountItems(const QString& text);

    // Reads a file from a seekable device in pieces of chunkSize bytes: a
    // first pass works out its encoding (byte-order mark, META charset, else
    // UTF-8 when the bytes are valid UTF-8, else Windows-1252, as
    // DecodeImportBytes) and counts its items for sink.SetTotal; the second
    // pass parses it. False when the device could not be read.
    // A file that ends inside a link's text or before its lists close is
    // reported once (sink.Error), what was read of it kept; so is a file
    // whose size or time changed while it was read (a browser rewriting it).
    static bool ParseDevice(QIODevice& in, IImportSink& sink, qint64 chunkSize = kChunkSize);
    // The error text of a file that changed while it was read.
    static QString ChangedWhileReadText();
};
