#pragma once
// The bytes of text files that other programs write: UTF-8 or Windows-1252,
// decided line by line, so that one stray byte does not turn a whole UTF-8
// file into Windows-1252.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// Windows-1252, with the five unassigned bytes kept as the C1 controls of
// the same value.
QString DecodeWindows1252(QByteArrayView bytes);
// One byte of it.
QChar Cp1252Char(uchar b);
// The reverse; *ok false (and no bytes) when a character has no byte.
QByteArray EncodeWindows1252(QStringView text, bool* ok);
// The text of UTF-8 bytes (as QString::fromUtf8), a U+FEFF at their start
// kept: a byte-order mark marks the start of a file, and the caller drops
// it there; at the start of a line, a piece or a value it is a character.
QString Utf8Text(QByteArrayView bytes);
// Whole, well-formed UTF-8: an unfinished sequence at the end is not.
bool IsUtf8(QByteArrayView bytes);
// One line (no line end): UTF-8 when it is UTF-8, else Windows-1252. With
// utf8Declared the line is UTF-8 and only bytes outside a UTF-8 sequence are
// read as Windows-1252. *was1252 (when given) tells whether any byte was.
QString DecodeLine(QByteArrayView line, bool utf8Declared = false, bool* was1252 = nullptr);
// A text decoded line by line as DecodeLine does, its line ends kept.
QString DecodeLines(QByteArrayView bytes, bool utf8Declared = false, bool* any1252 = nullptr);
// The byte-order mark a text begins with.
enum class TextMark { None, Utf8, Utf16LE, Utf16BE };
TextMark MarkOf(QByteArrayView bytes);
// A whole file's text, the mark dropped, its line ends as they stand:
// UTF-16 by its mark; with a UTF-8 mark (or utf8Declared) UTF-8 line by
// line, only the bytes that are no UTF-8 taken as Windows-1252; else as
// DecodeLines reads it. A text in UTF-16, or with a UTF-8 mark or
// utf8Declared, that ends inside a character ends with one U+FFFD for it.
// *mark, *any1252 and *cutEnd (when given) tell what was found.
QString DecodeMarkedText(QByteArrayView bytes, bool utf8Declared = false, TextMark* mark = nullptr,
                         bool* any1252 = nullptr, bool* cutEnd = nullptr);
// The number of bytes at the end of a UTF-8 text that begin a character
// and do not finish it; 0 when the text ends on a whole character.
qsizetype Utf8CutTail(QByteArrayView bytes);
// The bytes of one line that DecodeLine reads back as the same text:
// Windows-1252 when that is wanted and can be read back, else UTF-8.
QByteArray EncodeLine(QStringView text, bool windows1252);

} // namespace platform
