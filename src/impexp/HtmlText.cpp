#include "impexp/HtmlText.h"

#include "platform/TextEncoding.h"

#include <QByteArrayView>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {
const QHash<QString, char32_t>& NamedEntities() {
    // Never destroyed: a reading thread may still use it while the program ends.
    static const QHash<QString, char32_t>& table = *[] {
        QHash<QString, char32_t> t{
            {QStringLiteral("amp"), 38}, {QStringLiteral("lt"), 60}, {QStringLiteral("gt"), 62},
            {QStringLiteral("quot"), 34}, {QStringLiteral("apos"), 39}, {QStringLiteral("nbsp"), 160},
            {QStringLiteral("ndash"), 0x2013}, {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("lsquo"), 0x2018},
            {QStringLiteral("rsquo"), 0x2019}, {QStringLiteral("sbquo"), 0x201A}, {QStringLiteral("ldquo"), 0x201C},
            {QStringLiteral("rdquo"), 0x201D}, {QStringLiteral("bdquo"), 0x201E}, {QStringLiteral("dagger"), 0x2020},
            {QStringLiteral("bull"), 0x2022}, {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("permil"), 0x2030},
            {QStringLiteral("lsaquo"), 0x2039}, {QStringLiteral("rsaquo"), 0x203A}, {QStringLiteral("euro"), 0x20AC},
            {QStringLiteral("trade"), 0x2122}, {QStringLiteral("oelig"), 0x153}, {QStringLiteral("OElig"), 0x152},
            {QStringLiteral("scaron"), 0x161}, {QStringLiteral("Scaron"), 0x160}, {QStringLiteral("Yuml"), 0x178},
            {QStringLiteral("fnof"), 0x192}, {QStringLiteral("circ"), 0x2C6}, {QStringLiteral("tilde"), 0x2DC},
            {QStringLiteral("zwnj"), 0x200C}, {QStringLiteral("zwj"), 0x200D}, {QStringLiteral("lrm"), 0x200E},
            {QStringLiteral("rlm"), 0x200F}, {QStringLiteral("thinsp"), 0x2009}, {QStringLiteral("ensp"), 0x2002},
            {QStringLiteral("emsp"), 0x2003},
        };
        // The Latin-1 names, 161 to 255, in code order.
        static const char* const latin1[] = {
            "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
            "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
            "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
            "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc",
            "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
            "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml",
            "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
            "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
            "ucirc", "uuml", "yacute", "thorn", "yuml"};
        char32_t code = 161;
        for (const char* name : latin1) t.insert(QString::fromLatin1(name), code++);
        return new QHash<QString, char32_t>(std::move(t));
    }();
    return table;
}

// From the "&" to the ";" of the longest entity read.
constexpr int kMaxEntityLength = 12;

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
    if (!bytes.isEmpty() && dec.isValid() && !dec.hasError()) {
        QStringEncoder enc(dec.name());
        if (enc.isValid()) {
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
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

QByteArray CrlfUtf8(QString text) {
    return NormaliseLineEnds(std::move(text)).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
}

QString OneLine(QString text) { return NormaliseLineEnds(std::move(text)).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

QString MetaCharset(const QByteArray& bytes) {
    const QString head = QString::fromLatin1(bytes.left(8192));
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

QString HtmlDecodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // Entities are short: the ";" is looked for only as far as the
        // longest one reaches, so a text of many "&" is read in one pass.
        // A lone "&" in an address stays as it is.
        int semi = -1;
        for (int j = i + 1, last = std::min(n - 1, i + kMaxEntityLength); j <= last; ++j) {
            if (text.at(j) == QLatin1Char(';')) {
                semi = j;
                break;
            }
        }
        if (semi < 0 || semi == i + 1) {
            out += c;
            continue;
        }
        const QString body = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = false;
        if (body.startsWith(QLatin1Char('#'))) {
            const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
            const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            ok = ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            code = value;
            // Numeric references to 0x80-0x9F mean Windows-1252, as browsers read them.
            if (ok && code >= 0x80 && code <= 0x9F) code = platform::Cp1252Char(uchar(code)).unicode();
        } else {
            auto it = NamedEntities().constFind(body);
            if (it == NamedEntities().constEnd()) it = NamedEntities().constFind(body.toLower());
            ok = it != NamedEntities().constEnd();
            if (ok) code = *it;
        }
        if (!ok) {
            out += c;
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semi;
    }
    return out;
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
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
                        bytes.startsWith("\xFE\xFF");
    if (honourMeta && !marked) {
        const QString meta = MetaCharset(bytes);
        if (meta == QLatin1String("utf-8") || meta == QLatin1String("utf8")) {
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
    const QString name = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ? QStringLiteral("utf-16")
                         : bytes.startsWith("\xEF\xBB\xBF") || !any1252                      ? QStringLiteral("utf-8")
                                                                                        : QStringLiteral("windows-1252");
    return result(name, text);
}

QString BookmarkProgressText(QByteArrayView utf8Name) {
    const bool ascii = std::all_of(utf8Name.begin(), utf8Name.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) return QString::fromUtf8(utf8Name) + QStringLiteral(".url");
    QString text;
    text.reserve(utf8Name.size() + 4);
    text.append(QLatin1StringView(utf8Name.data(), utf8Name.size()));
    text.append(QLatin1StringView(".url"));
    return text;
}
