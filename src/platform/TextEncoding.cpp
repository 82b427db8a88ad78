#include "platform/TextEncoding.h"

#include <QStringDecoder>
#include <QUtf8StringView>

namespace platform {

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; 0 where the byte is unused.
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// The length of the well-formed UTF-8 sequence at p (n bytes left); 0 when there is none.
int SequenceAt(const char* p, qsizetype n) {
    const uchar lead = uchar(*p);
    const int len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (len == 0 || len > n) return 0;
    return QUtf8StringView(p, len).isValidUtf8() ? len : 0;
}

} // namespace

QChar Cp1252Char(uchar b) {
    return (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80]) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
}

QString DecodeWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char c : bytes) *d++ = Cp1252Char(uchar(c));
    return out;
}

QByteArray EncodeWindows1252(QStringView text, bool* ok) {
    QByteArray out;
    out.reserve(text.size());
    *ok = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // The unused bytes were read as the control characters of the same value.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u < 0xA0 && !kCp1252High[u - 0x80])) {
            out += char(u);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32 && found < 0; ++i)
            if (kCp1252High[i] == u) found = i;
        if (found < 0) {
            *ok = false;
            return QByteArray();
        }
        out += char(0x80 + found);
    }
    return out;
}

QString Utf8Text(QByteArrayView bytes) {
    QString text = QString::fromUtf8(bytes);
    // The converter takes an initial mark for a byte-order mark and drops it.
    if (bytes.startsWith("\xEF\xBB\xBF")) text.prepend(QChar(0xFEFF));
    return text;
}

bool IsUtf8(QByteArrayView bytes) { return QUtf8StringView(bytes.data(), bytes.size()).isValidUtf8(); }

QString DecodeLine(QByteArrayView line, bool utf8Declared, bool* was1252) {
    if (IsUtf8(line)) {
        if (was1252) *was1252 = false;
        return Utf8Text(line);
    }
    if (was1252) *was1252 = true;
    if (!utf8Declared) return DecodeWindows1252(line);
    QString out;
    out.reserve(line.size());
    const char* p = line.data();
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(p[i]);
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        const int len = SequenceAt(p + i, n - i);
        if (len == 0) {
            out += Cp1252Char(b);
            ++i;
        } else {
            out += Utf8Text(QByteArrayView(p + i, len));
            i += len;
        }
    }
    return out;
}

TextMark MarkOf(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE")) return TextMark::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return TextMark::Utf16BE;
    if (bytes.startsWith("\xEF\xBB\xBF")) return TextMark::Utf8;
    return TextMark::None;
}

qsizetype Utf8CutTail(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar b = uchar(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;   // a continuation byte: the lead is further back
        const int need = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

QString DecodeMarkedText(QByteArrayView bytes, bool utf8Declared, TextMark* mark, bool* any1252, bool* cutEnd) {
    const TextMark found = MarkOf(bytes);
    if (mark) *mark = found;
    if (any1252) *any1252 = false;
    if (cutEnd) *cutEnd = false;
    bool cut = false;
    QString text;
    if (found == TextMark::Utf16LE || found == TextMark::Utf16BE) {
        // A byte left over, or a first half of a pair with no second, is a cut character.
        QByteArrayView units = bytes.sliced(2);
        cut = units.size() % 2 != 0;
        units.chop(units.size() % 2);
        if (units.size() >= 2) {
            const qsizetype last = units.size() - 2;
            const char16_t u = found == TextMark::Utf16LE ? char16_t(uchar(units[last]) | uchar(units[last + 1]) << 8)
                                                          : char16_t(uchar(units[last]) << 8 | uchar(units[last + 1]));
            if (QChar::isHighSurrogate(u)) {
                cut = true;
                units.chop(2);
            }
        }
        // The file's own mark is gone; a second one is the text's.
        QStringDecoder utf16(found == TextMark::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf16.decode(units);
    } else {
        if (found == TextMark::Utf8) {
            bytes = bytes.sliced(3);
            utf8Declared = true;
        }
        if (!utf8Declared) return DecodeLines(bytes, false, any1252);
        // Declared UTF-8 that ends inside a character: the bytes of it are one U+FFFD.
        const qsizetype tail = Utf8CutTail(bytes);
        cut = tail > 0;
        text = DecodeLines(bytes.chopped(tail), true, any1252);
    }
    if (cut) text += QChar(QChar::ReplacementCharacter);
    if (cutEnd) *cutEnd = cut;
    return text;
}

QString DecodeLines(QByteArrayView bytes, bool utf8Declared, bool* any1252) {
    // Line ends never fall inside a UTF-8 sequence: a text that is UTF-8 as a
    // whole is UTF-8 line by line.
    if (IsUtf8(bytes)) {
        if (any1252) *any1252 = false;
        return Utf8Text(bytes);
    }
    QString out;
    out.reserve(bytes.size());
    bool some = false;
    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        // A line ends after LF, or after a CR that no LF follows.
        qsizetype end = start;
        while (end < n && p[end] != '\n' && p[end] != '\r') ++end;
        if (end < n) end += (p[end] == '\r' && end + 1 < n && p[end + 1] == '\n') ? 2 : 1;
        bool was = false;
        out += DecodeLine(QByteArrayView(p + start, end - start), utf8Declared, &was);
        some = some || was;
        start = end;
    }
    if (any1252) *any1252 = some;
    return out;
}

QByteArray EncodeLine(QStringView text, bool windows1252) {
    if (windows1252) {
        bool fits = false;
        const QByteArray bytes = EncodeWindows1252(text, &fits);
        // Bytes that happen to form UTF-8 would be read back as other characters.
        if (fits && (!IsUtf8(bytes) || bytes == text.toUtf8())) return bytes;
    }
    return text.toUtf8();
}

} // namespace platform
