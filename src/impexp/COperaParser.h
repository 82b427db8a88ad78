#pragma once
// Reads an Opera hotlist: records that start with a line "#FOLDER" or
// "#URL" (any case, after leading blanks) followed by key=value lines up to
// the next record, and a line "-" that closes the folder at hand. NAME and
// URL are taken by key wherever they stand in the record; other records
// (separators, notes) are passed over. A "-" with no folder open ends the
// parse; folders still open at the end of the text are closed.

#include <QByteArray>
#include <QString>

class IImportSink;

class COperaParser {
public:
    // With shareLongValues a long value of a bookmark (of 64 K characters and more) is
    // handed on as a view of the text's own characters, not a copy: only
    // for a sink that is done with what it is given before the text goes.
    static void Parse(const QString& text, IImportSink& sink, bool shareLongValues = false);
    // The number of folder and bookmark records, for the progress total.
    static unsigned long CountItems(const QString& text);
    // Whether the header (an "Options:" line before the first record)
    // declares "encoding = utf8".
    static bool DeclaresUtf8(const QByteArray& bytes);
};
