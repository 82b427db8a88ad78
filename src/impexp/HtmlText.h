#pragma once
// Text inside HTML that the program reads or writes: escaping what it
// writes, decoding the entities of what it reads, and turning the bytes of
// an imported file into text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "util/HtmlExtract.h"   // HtmlDecodeEntities

// Escapes & < > and " for text and attribute values.
QString HtmlEscape(const QString& text);
// Appends UTF-8 text to out with & < > and " escaped and every line end
// (CR LF, CR or LF) written as CR LF: the bytes HtmlEscape gives for it in a
// file of CR LF lines.
void AppendHtmlEscapedCrlf(QByteArray& out, QByteArrayView utf8);

// The same into any writer: put(const char*, qsizetype) is called with each
// run of bytes in order.
template <class Put> void PutHtmlEscapedCrlf(QByteArrayView utf8, Put&& put) {
    const char* p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype run = 0;   // the start of the bytes not put yet
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '&' && c != '<' && c != '>' && c != '"' && c != '\r' && c != '\n') continue;
        put(p + run, i - run);
        switch (c) {
        case '&': put("&amp;", 5); break;
        case '<': put("&lt;", 4); break;
        case '>': put("&gt;", 4); break;
        case '"': put("&quot;", 6); break;
        case '\r':
            if (i + 1 < n && p[i + 1] == '\n') ++i;
            put("\r\n", 2);
            break;
        default: put("\r\n", 2); break;
        }
        run = i + 1;
    }
    put(p + run, n - run);
}

// A bookmark's UTF-8 name with ".url" after it, as an export's progress
// shows the bookmark: ASCII taken as Latin-1, anything else from UTF-8.
QString BookmarkProgressText(QByteArrayView utf8Name);

// The text of an imported file: a byte-order mark or, when honourMeta, the
// charset of a META tag near the start decides; otherwise each line is
// UTF-8 when it is valid UTF-8, else Windows-1252. CR LF and lone CR become
// LF. charset (when given) receives the name of the encoding used (for
// mixed lines, windows-1252).
// *cutEnd (when given) tells whether the bytes end inside a character of a
// multibyte encoding the file declares (a byte-order mark, a META charset);
// that character is read as U+FFFD.
QString DecodeImportBytes(const QByteArray& bytes, bool honourMeta, QString* charset = nullptr,
                          bool* cutEnd = nullptr);
// The charset a META tag in the first 8 KB of the bytes declares, lower case;
// empty when none.
QString MetaCharset(const QByteArray& bytes);
// CR LF and a lone CR become LF.
[[nodiscard]] QString NormaliseLineEnds(QString text);
// The text as an exported file holds it: UTF-8, every line end CR LF.
[[nodiscard]] QByteArray CrlfUtf8(QString text);
// Every line end a blank: the text on one line.
[[nodiscard]] QString OneLine(QString text);
// Windows-1252, with the five unassigned bytes kept as the C1 controls.
QString DecodeWindows1252(const QByteArray& bytes);
// What an import says of a file that ends inside a character.
QString CutCharacterText();
