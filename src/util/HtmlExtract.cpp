/*
 * Scans HTML text character by character without building a tree. SplitHtmlTags and
 * GetQuotedAttribute are the building blocks: the link and mail extractors split the text into
 * tags, then read one quoted attribute from each tag. HtmlDecodeEntities replaces named and
 * numeric references, with named ones looked up in a table built once. HtmlPlainText removes the
 * tags first and decodes after that, so an encoded "&lt;b&gt;" survives as visible text "<b>".
 */
#include "util/HtmlExtract.h"

#include "platform/TextEncoding.h"

#include <QHash>

#include <algorithm>

namespace {

// The table is built on the first call; initialising a function-local static is thread-safe in
// C++, and the heap copy is never freed.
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
        // The code is the list position plus 161: "iexcl" is 161 and "copy", the ninth name, is
        // 169. A name added or removed in the middle shifts every name after it.
        char32_t code = 161;
        for (const char* name : latin1) t.insert(QString::fromLatin1(name), code++);
        return new QHash<QString, char32_t>(std::move(t));
    }();
    return table;
}

// From the "&" to the ";" of the longest entity read.
constexpr int kMaxEntityLength = 12;


bool IsNoIndex(const QString& tag) {
    // Only the all-capital and all-lowercase spellings match, and they match anywhere in the tag
    // text, including attribute values.
    return tag.contains(QLatin1String("NOINDEX")) || tag.contains(QLatin1String("noindex"));
}

} // namespace

bool SplitHtmlTags(const QString& html, QStringList& list) {
    QString tag;
    bool inTag = false;
    // A "<" inside a tag starts the tag again and drops what was collected, and a tag with no
    // closing ">" at the end is not added.
    for (QChar c : html) {
        if (c == QLatin1Char('<')) {
            inTag = true;
            tag = c;
        } else if (c == QLatin1Char('>')) {
            // A '>' outside a tag gives an empty entry.
            list << (inTag ? tag + c : QStringLiteral(""));
            tag.clear();
            inTag = false;
        } else if (inTag) {
            tag += c;
        }
    }
    return !list.isEmpty();
}

// Each ">" adds the text collected since the previous ">". Text before the first tag and after the
// last one is never added. Example: "<b>x</b>y" gives ["", "x"].
bool SplitHtmlText(const QString& html, QStringList& list) {
    QString text;
    bool collecting = false;
    for (QChar c : html) {
        if (c == QLatin1Char('>')) {
            list << QString(text);
            text.clear();
            collecting = true;
        } else if (c == QLatin1Char('<')) {
            collecting = false;
        } else if (collecting) {
            text += c;
        }
    }
    return !list.isEmpty();
}

bool GetQuotedAttribute(const QString& tag, const QString& name, QString& value, int tagLength) {
    const int len = tagLength < 0 ? int(tag.size()) : qMin(tagLength, int(tag.size()));
    if (name.isEmpty() || name.size() > len) return false;
    const QStringView within = QStringView(tag).left(len);
    // The name is found case-insensitively anywhere in the window, so "href" also matches inside
    // "data-href".
    const int at = int(within.indexOf(name, 0, Qt::CaseInsensitive));
    if (at < 0 || at + name.size() > len) return false;
    value.clear();
    const int open = int(within.indexOf(QLatin1Char('"'), at + name.size()));
    // When the name is found but no quote follows, the result is true with an empty value.
    if (open < 0) return true;
    const int close = int(within.indexOf(QLatin1Char('"'), open + 1));
    // Example: with the tag <a href="x.html"> and the name "href", the quotes sit at 8 and 15,
    // giving mid(9, 6) = "x.html". Without a closing quote, the value runs to the end of the
    // window.
    value = within.mid(open + 1, close < 0 ? -1 : close - open - 1).toString();
    return true;
}

bool ExtractHtmlLinks(const QString& html, const QString& attribute, QStringList& list) {
    QStringList tags;
    if (!SplitHtmlTags(html, tags)) return false;
    for (const QString& tag : tags) {
        // A NOINDEX tag ends the scan with false, and values already appended stay in the caller's
        // list.
        if (IsNoIndex(tag)) return false;
        QString value;
        if (GetQuotedAttribute(tag, attribute, value)) {
            if (!value.contains(QLatin1String("mailto:"))) list << value;
        } else if (GetQuotedAttribute(tag, QStringLiteral("option"), value) && value.contains(QLatin1String("http"))) {
            list << value;
        }
    }
    return !list.isEmpty();
}

bool ExtractHtmlMailAddresses(const QString& html, const QString& attribute, QStringList& list) {
    QStringList tags;
    if (!SplitHtmlTags(html, tags)) return false;
    static const QString kMailto = QStringLiteral("mailto:");
    for (const QString& tag : tags) {
        if (IsNoIndex(tag)) return false;
        QString value;
        if (!GetQuotedAttribute(tag, attribute, value)) continue;
        const int at = int(value.indexOf(kMailto));
        // Everything after the first "mailto:" is kept as written, including any "?subject=" part.
        if (at >= 0) list << value.mid(at + kMailto.size());
    }
    return !list.isEmpty();
}

QString HtmlDecodeEntities(const QString& text) {
    // Text without "&" is returned unchanged, with no copy made.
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
        // Example: in "&amp;x" with i = 0, j runs from 1 to at most 12 and stops at the ";" at 4.
        for (int j = i + 1, last = std::min(n - 1, i + kMaxEntityLength); j <= last; ++j) {
            if (text.at(j) == QLatin1Char(';')) {
                semi = j;
                break;
            }
        }
        // "&;" and an "&" with no ";" within reach are copied as a plain "&".
        if (semi < 0 || semi == i + 1) {
            out += c;
            continue;
        }
        const QString body = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = false;
        if (body.startsWith(QLatin1Char('#'))) {
            const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
            // "#x27" parses "27" in base 16, giving 39. A bare "#" or "#x" fails the parse and
            // stays as written.
            const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, values above 0x10FFFF and surrogate values are kept as written text.
            ok = ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
            code = value;
            // Numeric references to 0x80-0x9F mean Windows-1252, as browsers read them.
            if (ok && code >= 0x80 && code <= 0x9F) code = platform::Cp1252Char(uchar(code)).unicode();
        } else {
            auto it = NamedEntities().constFind(body);
            // The exact case is tried first, so "&Eacute;" keeps its capital; "&AMP;" has no exact
            // entry and falls back to "amp".
            if (it == NamedEntities().constEnd()) it = NamedEntities().constFind(body.toLower());
            ok = it != NamedEntities().constEnd();
            if (ok) code = *it;
        }
        if (!ok) {
            out += c;
            continue;
        }
        // fromUcs4 gives a surrogate pair above 0xFFFF. Setting i to the ";" lets the loop's ++i
        // continue after the entity.
        out += QString::fromUcs4(&code, 1);
        i = semi;
    }
    return out;
}

QString HtmlPlainText(const QString& html) {
    QString text;
    text.reserve(html.size());
    bool inTag = false;
    for (QChar c : html) {
        if (inTag) {
            if (c == QLatin1Char('>')) inTag = false;
        } else if (c == QLatin1Char('<')) {
            inTag = true;
        } else {
            text += c;
        }
    }
    // simplified also counts U+00A0 as space, so a decoded "&nbsp;" becomes a single blank or is
    // trimmed away.
    return HtmlDecodeEntities(text).simplified();
}
