/*
 * Text helpers for HTML import and export: escaping, line-end rewriting, sniffing a META charset
 * and decoding imported bytes. DecodeImportBytes checks for a byte-order mark first. When
 * honourMeta is set and there is no mark, it tries the META charset: UTF-8 and the Latin family
 * directly, any other name through QStringDecoder. Otherwise it falls back to
 * platform::DecodeMarkedText, which takes each line as UTF-8 or Windows-1252. Every path goes
 * through NormaliseLineEnds.
 */
#include "impexp/HtmlText.h"

#include "platform/TextEncoding.h"

#include <QByteArrayView>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {
// All of bytes through dec, as the end of the text: a character the bytes
// end inside becomes U+FFFD and sets *cutEnd. *invalid tells whether the
// bytes held anything that is no text of that encoding.
QString DecodeWhole(QStringDecoder& dec, QByteArrayView bytes, bool* cutEnd, bool* invalid) {
    QString text = dec.decode(bytes);
    if (invalid) *invalid = dec.hasError();
    // A decoder keeps the bytes of a character that is not finished yet and
    // says nothing of them: a line end decoded after them comes out as
    // something else.
    bool cut = false;
    // The probe runs only when the decode raised no error.
    if (!bytes.isEmpty() && dec.isValid() && !dec.hasError()) {
        QStringEncoder enc(dec.name());
        if (enc.isValid()) {
            // A "\n" in the decoder's own encoding is fed through the same decoder. If bytes of an
            // unfinished character are still pending, they join with it and the output is not
            // "\n"; an odd last byte of UTF-16 is one case.
            const QByteArray probe = enc.encode(u"\n");
            cut = QString(dec.decode(probe)) != QLatin1String("\n");
        }
    }
    if (cut) text += QChar(QChar::ReplacementCharacter);
    if (cutEnd) *cutEnd = cut;
    return text;
}
} // namespace

QString NormaliseLineEnds(QString text) {
    // Text without any CR is returned without being scanned twice more.
    if (text.contains(QLatin1Char('\r'))) {
        // CR LF must go first; otherwise each CR LF would become two LFs.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

QByteArray CrlfUtf8(QString text) {
    // Normalising first keeps a CR LF from turning into CR CR LF.
    return NormaliseLineEnds(std::move(text)).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
}

QString OneLine(QString text) { return NormaliseLineEnds(std::move(text)).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

QString MetaCharset(const QByteArray& bytes) {
    const QString head = QString::fromLatin1(bytes.left(8192));
    // Captures the name after charset=, with or without a quote: "<meta charset="UTF-8">" gives
    // "utf-8", and content="text/html; charset=ISO-8859-1" gives "iso-8859-1".
    thread_local const QRegularExpression meta(QStringLiteral("<meta\\b[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(head);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString HtmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

void AppendHtmlEscapedCrlf(QByteArray& out, QByteArrayView utf8) {
    PutHtmlEscapedCrlf(utf8, [&out](const char* p, qsizetype n) { out.append(p, n); });
}

QString DecodeWindows1252(const QByteArray& bytes) { return platform::DecodeWindows1252(bytes); }

QString CutCharacterText() {
    return QStringLiteral("The file ends inside a character, which was read as \"\uFFFD\".");
}


QString DecodeImportBytes(const QByteArray& bytes, bool honourMeta, QString* charset, bool* cutEnd) {
    auto result = [charset](const QString& name, const QString& text) {
        if (charset) *charset = name;
        return NormaliseLineEnds(text);
    };
    if (cutEnd) *cutEnd = false;
    // Any of these marks means the META tag is not consulted.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    if (honourMeta && !marked) {
        const QString meta = MetaCharset(bytes);
        if (meta == QLatin1String("utf-8") || meta == QLatin1String("utf8")) {
            // tail bytes at the end form no whole character; they are chopped off and one U+FFFD
            // stands for them.
            const qsizetype tail = platform::Utf8CutTail(bytes);
            if (cutEnd) *cutEnd = tail > 0;
            QString text = QString::fromUtf8(QByteArrayView(bytes).chopped(tail));
            if (tail > 0) text += QChar(QChar::ReplacementCharacter);
            return result(QStringLiteral("utf-8"), text);
        }
        // Browsers read Latin-1 as its superset Windows-1252.
        if (meta == QLatin1String("windows-1252") || meta == QLatin1String("iso-8859-1") ||
            meta == QLatin1String("latin1") || meta == QLatin1String("cp1252") || meta == QLatin1String("us-ascii"))
            return result(QStringLiteral("windows-1252"), DecodeWindows1252(bytes));
        // A name the decoder does not know, or bytes invalid in that encoding, fall through to the
        // line-by-line reading below.
        if (!meta.isEmpty()) {
            QStringDecoder dec(meta.toLatin1().constData());
            if (dec.isValid()) {
                bool cut = false, invalid = false;
                const QString text = DecodeWhole(dec, bytes, &cut, &invalid);
                if (!invalid) {
                    if (cutEnd) *cutEnd = cut;
                    return result(meta, text);
                }
            }
        }
    }
    bool any1252 = false;
    const QString text = platform::DecodeMarkedText(bytes, false, nullptr, &any1252, cutEnd);
    // FF FE or FE FF names utf-16; a UTF-8 mark, or no line read as Windows-1252, names utf-8;
    // otherwise windows-1252.
    const QString name = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ? QStringLiteral("utf-16")
                         : bytes.startsWith("\xEF\xBB\xBF") || !any1252                      ? QStringLiteral("utf-8")
                                                                                        : QStringLiteral("windows-1252");
    return result(name, text);
}

QString BookmarkProgressText(QByteArrayView utf8Name) {
    // Bytes below 0x80 are the same characters in Latin-1 and UTF-8, so an all-ASCII name is
    // appended directly without a UTF-8 decode.
    const bool ascii = std::all_of(utf8Name.begin(), utf8Name.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) return QString::fromUtf8(utf8Name) + QStringLiteral(".url");
    QString text;
    text.reserve(utf8Name.size() + 4);
    text.append(QLatin1StringView(utf8Name.data(), utf8Name.size()));
    text.append(QLatin1StringView(".url"));
    return text;
}
