#include "impexp/CNetscapeParser.h"

#include "impexp/HtmlText.h"
#include "impexp/IImportSink.h"
#include "platform/TextEncoding.h"
#include "util/TextUtil.h"

#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>
#include <QStringConverter>
#include <QUtf8StringView>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes past ASCII are taken as parts of letters of the text's own encoding.
bool IsNameChar(char c) {
    return IsAsciiLetter(c) || uchar(c) >= 0x80 || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':';
}
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(':'); }

// The note: entities decoded, line ends kept, each line's trailing blanks
// dropped; the leading blanks of a line are its indent (a list in a note
// keeps its shape). Blank lines at the start and the end go.
QString CleanNote(QString text) {
    text = HtmlDecodeEntities(NormaliseLineEnds(std::move(text)));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        qsizetype end = l.size();
        while (end > 0 && l.at(end - 1).isSpace()) --end;
        l.truncate(end);
    }
    while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool IsLineBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// A folder's or bookmark's name: entities decoded, each line break (with the
// blanks around it, the indent of a name written over several lines) one
// blank, the ends trimmed. Other blanks stay as written.
QString CleanName(const QString& raw) {
    const QString text = HtmlDecodeEntities(raw);
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    qsizetype i = 0;
    while (i < n && !IsLineBreak(s[i])) ++i;
    if (i == n) return text.trimmed();
    QString out;
    out.reserve(n);
    qsizetype run = 0;   // the start of the text not copied yet
    for (; i < n; ++i) {
        if (!IsLineBreak(s[i])) continue;
        out.append(s + run, i - run);
        while (!out.isEmpty() && IsBlank(out.back())) out.chop(1);
        while (i + 1 < n && (IsBlank(s[i + 1]) || IsLineBreak(s[i + 1]))) ++i;
        out += QLatin1Char(' ');
        run = i + 1;
    }
    out.append(s + run, n - run);
    return out.trimmed();
}

// Lines: no charset is declared, and each line of a name, address or note is
// UTF-8 when it is valid UTF-8, else Windows-1252.
enum class Encoding { Utf8, Windows1252, Lines };

// The bytes of a UTF-8 sequence that starts with lead; 0 for a byte that starts none.
int SequenceLength(uchar lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return lead <= 0xF4 ? 4 : 0;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC2) return 2;
    return 0;
}


QString DecodePiece(Encoding enc, const char* p, qsizetype n) {
    if (enc == Encoding::Utf8) {
        // The bytes of a character cut off are one U+FFFD, not one per byte.
        const qsizetype tail = platform::Utf8CutTail(QByteArrayView(p, n));
        QString text = platform::Utf8Text(QByteArrayView(p, n - tail));
        if (tail > 0) text += QChar(QChar::ReplacementCharacter);
        return text;
    }
    if (enc == Encoding::Lines) return platform::DecodeLines(QByteArrayView(p, n));
    return DecodeWindows1252(QByteArray::fromRawData(p, n));
}

// The length of the well-formed UTF-8 sequence at p (of at most n bytes); 0 when there is none.
int Utf8SequenceAt(const char* p, qsizetype n) {
    const int len = SequenceLength(uchar(p[0]));
    if (len == 0 || len > n) return 0;
    return QUtf8StringView(p, len).isValidUtf8() ? len : 0;
}

// The bytes being scanned: a whole text, or a window over a device that
// slides forward and grows while a token does not fit.
class Source {
public:
    explicit Source(const QByteArray& whole) : m_data(whole.constData()), m_size(whole.size()), m_eof(true) {}
    // breathe is called after every piece read; its false stops the reading.
    Source(QIODevice& in, qint64 chunk, std::function<bool()> breathe)
        : m_dev(&in), m_chunk(chunk), m_breathe(std::move(breathe)) {}

    const char* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    bool eof() const { return m_eof; }
    bool failed() const { return m_failed; }
    bool stopped() const { return m_stopped; }
    // Bytes read from the device so far.
    qint64 bytesRead() const { return m_read; }
    // Bytes not handed out yet, at most: what is buffered and what the device still holds.
    qint64 unread() const { return m_size + (m_dev && !m_dev->isSequential() ? m_dev->size() - m_dev->pos() : 0); }

    // Drops the bytes before keep (keep becomes 0) and reads more; false
    // when nothing more came.
    bool More(qsizetype& keep) {
        if (m_eof) return false;
        const qsizetype rest = m_size - keep;
        if (rest > 0 && keep > 0) std::memmove(m_buf.data(), m_buf.data() + keep, size_t(rest));
        keep = 0;
        // A token longer than a piece doubles what is read next. The buffer
        // grows without being filled first, and in place where it can.
        const qint64 want = rest < m_chunk ? m_chunk : rest;
        if (m_buf.size() < rest + want) m_buf.resize(rest + want);
        const qint64 got = m_dev->read(m_buf.data() + rest, want);
        if (got < 0) m_failed = true;
        if (got <= 0) m_eof = true;
        if (got > 0) m_read += got;
        m_size = rest + (got > 0 ? got : 0);
        m_data = m_buf.constData();
        // A long value is read in pieces, with events let in between.
        if (got > 0 && m_breathe && !m_breathe()) {
            m_stopped = true;
            m_eof = true;
            m_size = 0;
            return false;
        }
        return got > 0;
    }

private:
    QIODevice* m_dev = nullptr;
    qint64 m_chunk = 0;
    std::function<bool()> m_breathe;
    QByteArray m_buf;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_stopped = false;
    qint64 m_read = 0;
};

struct Tag {
    char name[8] = {};   // lower case, without the slash; longer names are cut and marked
    int nameLen = 0;
    bool longName = false;
    bool closing = false;
    bool hasHref = false;
    QByteArray href;

    bool Is(const char* n) const { return !longName && std::strcmp(name, n) == 0; }
    bool IsHeading() const { return !longName && nameLen == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'; }
};

class Scanner {
public:
    Scanner(Source& src, Encoding enc) : m_src(src), m_enc(enc) {}

    enum Kind { End, Text, TagToken, CutTag };
    // The next token: text up to the next tag, or one tag. Always moves on.
    // A text stays valid until the next call. CutTag: the input ends inside
    // a tag, whose bytes are the text; nothing follows it.
    Kind Next(const char*& text, qsizetype& textLen, Tag& tag) {
        for (;;) {
            if (m_src.stopped()) return End;
            if (m_pos >= m_src.size()) {
                if (!m_src.More(m_pos)) return End;
                continue;
            }
            const char* s = m_src.data();
            const qsizetype n = m_src.size();
            if (s[m_pos] != '<') {
                // A text that runs past the bytes at hand is handed out in
                // pieces: a long value never makes the window grow.
                const void* lt = std::memchr(s + m_pos, '<', size_t(n - m_pos));
                const qsizetype e = lt ? static_cast<const char*>(lt) - s : n;
                text = s + m_pos;
                textLen = e - m_pos;
                m_pos = e;
                return Text;
            }
            switch (markup(tag)) {
            case NeedMore: m_src.More(m_pos); continue;   // at the end of the input the next try decides
            case Skipped: continue;
            case TagDone: return TagToken;
            case Cut:
                text = s + m_pos;
                textLen = n - m_pos;
                m_pos = n;
                return CutTag;
            case LoneLt:
                text = "<";
                textLen = 1;
                return Text;
            }
        }
    }

    // The start of the first comment that is never closed, once; empty when none is left to tell.
    QByteArray TakeOpenComment() { return std::exchange(m_openComment, QByteArray()); }

private:
    enum Markup { NeedMore, Skipped, TagDone, LoneLt, Cut };

    qsizetype find(char c, qsizetype from, qsizetype to) const {
        if (from >= to) return -1;
        const char* s = m_src.data();
        const void* hit = std::memchr(s + from, c, size_t(to - from));
        return hit ? static_cast<const char*>(hit) - s : -1;
    }
    qsizetype find(const char* what, qsizetype from) const {
        const qsizetype len = qsizetype(std::strlen(what));
        const char* s = m_src.data();
        for (qsizetype i = find(what[0], from, m_src.size()); i >= 0 && i + len <= m_src.size();
             i = find(what[0], i + 1, m_src.size()))
            if (std::memcmp(s + i, what, size_t(len)) == 0) return i;
        return -1;
    }
    qsizetype findLineEnd(qsizetype from, qsizetype to) const {
        const char* s = m_src.data();
        for (qsizetype i = from; i < to; ++i)
            if (s[i] == '\n' || s[i] == '\r') return i;
        return -1;
    }

    // At a "<": a comment or declaration skipped, a tag read, or a "<" that starts no tag.
    Markup markup(Tag& tag) {
        const char* s = m_src.data();
        const qsizetype n = m_src.size();
        const bool eof = m_src.eof();
        const qsizetype p = m_pos;
        if (p + 1 >= n) {
            if (!eof) return NeedMore;
            m_pos = p + 1;
            return LoneLt;
        }
        const char c = s[p + 1];
        if (c == '!') {
            if (n - p < 4 && !eof) return NeedMore;
            if (n - p >= 4 && std::memcmp(s + p, "<!--", 4) == 0) {
                const qsizetype e = m_noCommentEnd ? -1 : find("-->", p + 4);
                if (e < 0 && !eof) return NeedMore;
                if (e < 0) {
                    // A comment never closed would hide the rest of the file:
                    // only its "<!--" is passed over, and what follows is read.
                    if (!m_noCommentEnd) m_openComment = QByteArray(s + p, qMin<qsizetype>(n - p, 240));
                    m_noCommentEnd = true;
                    m_pos = p + 4;
                    return Skipped;
                }
                m_pos = e + 3;
                return Skipped;
            }
        }
        if (c == '!' || c == '?') {
            const qsizetype e = find('>', p + 2, n);
            if (e < 0 && !eof) return NeedMore;
            m_pos = e < 0 ? n : e + 1;
            return Skipped;
        }
        const bool closing = c == '/';
        const qsizetype nameStart = p + (closing ? 2 : 1);
        if (nameStart >= n && !eof) return NeedMore;
        if (nameStart < n) {
            const int letter = letterAt(nameStart);
            if (letter < 0) return NeedMore;
            if (letter > 0) return readTag(nameStart, closing, tag);
        }
        m_pos = p + 1;
        return LoneLt;
    }

    // Whether the character at i is a letter: 1 yes, 0 no, -1 when it runs past the bytes at hand.
    int letterAt(qsizetype i) const {
        const char* s = m_src.data();
        const uchar b = uchar(s[i]);
        if (b < 0x80) return IsAsciiLetter(char(b)) ? 1 : 0;
        Encoding enc = m_enc;
        if (enc == Encoding::Lines) {
            // A byte that starts no whole UTF-8 character here is Windows-1252.
            const qsizetype have = m_src.size() - i;
            const int len = SequenceLength(b);
            if (len > have && !m_src.eof()) return -1;
            enc = Utf8SequenceAt(s + i, have) > 0 ? Encoding::Utf8 : Encoding::Windows1252;
        }
        qsizetype len = enc == Encoding::Utf8 ? SequenceLength(b) : 1;
        if (len == 0) return 0;
        if (i + len > m_src.size()) {
            if (!m_src.eof()) return -1;
            len = m_src.size() - i;
        }
        const QString c = DecodePiece(enc, s + i, len);
        if (c.isEmpty()) return 0;
        const char32_t code = c.size() > 1 && c.at(0).isHighSurrogate() ? QChar::surrogateToUcs4(c.at(0), c.at(1))
                                                                          : char32_t(c.at(0).unicode());
        return QChar::isLetter(code) ? 1 : 0;
    }

    // NeedMore when the tag runs past the bytes at hand and more may come;
    // Cut when the input ends before its ">".
    Markup readTag(qsizetype p, bool closing, Tag& tag) {
        const char* s = m_src.data();
        const qsizetype n = m_src.size();
        const bool eof = m_src.eof();
        tag.nameLen = 0;
        tag.longName = false;
        tag.closing = closing;
        tag.hasHref = false;
        tag.href.clear();
        qsizetype q = p;
        while (q < n && IsNameChar(s[q])) {
            if (tag.nameLen < int(sizeof(tag.name)) - 1) {
                const char ch = s[q];
                tag.name[tag.nameLen++] = ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
            } else {
                tag.longName = true;
            }
            ++q;
        }
        tag.name[tag.nameLen] = 0;
        // Attributes: name, optional = and a value in double, single or no quotes.
        while (q < n && s[q] != '>') {
            if (IsSpace(s[q]) || s[q] == '/') {
                ++q;
                continue;
            }
            const qsizetype an = q;
            while (q < n && !IsSpace(s[q]) && s[q] != '=' && s[q] != '>') ++q;
            const qsizetype attrEnd = q;
            while (q < n && IsSpace(s[q])) ++q;
            qsizetype vs = -1, ve = -1;
            if (q < n && s[q] == '=') {
                ++q;
                while (q < n && IsSpace(s[q])) ++q;
                if (q < n && (s[q] == '"' || s[q] == '\'')) {
                    const char quote = s[q];
                    qsizetype e = find(quote, q + 1, n);
                    if (e < 0 && !eof) return NeedMore;
                    // A quote left open ends at the tag's end rather than swallowing
                    // the lines after it: values do not run over a line end and a ">".
                    bool open = e < 0;
                    if (!open) {
                        const qsizetype nl = findLineEnd(q + 1, e);
                        open = nl >= 0 && find('>', q + 1, nl) >= 0;
                    }
                    if (open) {
                        const qsizetype gt = find('>', q + 1, n);
                        if (gt < 0 && !eof) return NeedMore;
                        e = gt < 0 ? n : gt;
                        vs = q + 1;
                        ve = e;
                        q = e;
                    } else {
                        vs = q + 1;
                        ve = e;
                        q = e + 1;
                    }
                } else {
                    vs = q;
                    while (q < n && !IsSpace(s[q]) && s[q] != '>') ++q;
                    ve = q;
                }
            }
            if (q == an) ++q;   // never stand still
            if (vs >= 0 && !tag.hasHref && attrEnd - an == 4 && qstrnicmp(s + an, "href", 4) == 0) {
                tag.hasHref = true;
                tag.href = QByteArray(s + vs, ve - vs);
            }
        }
        if (q >= n) return eof ? Cut : NeedMore;
        m_pos = q + 1;
        return TagDone;
    }

    Source& m_src;
    const Encoding m_enc;
    qsizetype m_pos = 0;
    bool m_noCommentEnd = false;   // no "-->" follows: later comments are not looked for again
    QByteArray m_openComment;
};

// A name this long that needs no cleaning goes on as the bytes it was read as.
constexpr qsizetype kLongNameBytes = 64 * 1024;

class NetscapeReader {
public:
    // utf8Valid: the text is known to be valid UTF-8 as a whole.
    NetscapeReader(Source& src, Encoding enc, IImportSink& sink, bool utf8Valid = false)
        : m_src(src), m_scanner(src, enc), m_enc(enc), m_sink(sink), m_utf8Valid(utf8Valid) {}

    // What Run found wrong with the end of the file (cut off inside a link,
    // or before its lists close); empty when it ended well. The caller
    // reports it, or a change of the file that explains it.
    QString EndError() const { return m_endError; }

    void Run() {
        bool endTold = false;   // the cut end was reported already
        const char* text = nullptr;
        qsizetype textLen = 0;
        Tag tag;
        for (;;) {
            if (m_stopped) break;
            const Scanner::Kind kind = m_scanner.Next(text, textLen, tag);
            const QByteArray comment = m_scanner.TakeOpenComment();
            if (!comment.isEmpty()) reportOpenComment(comment);
            if (kind == Scanner::End) {
                if (m_src.stopped()) m_stopped = true;
                break;
            }
            if (kind == Scanner::Text) {
                onText(text, textLen);
                continue;
            }
            if (kind == Scanner::CutTag) {
                reportCutTag(text, textLen);
                endTold = true;
                break;
            }
            onTag(tag);
        }
        // A file cut off (a browser rewriting it as it was read) ends inside
        // a link or with its lists open: what it read is kept, and the caller
        // tells that the rest is missing.
        if (!m_stopped && !endTold) {
            if (m_capture == LinkName) {
                constexpr qsizetype kShown = 60;
                QString shown = DecodePiece(m_enc, m_captured.constData(), qMin<qsizetype>(m_captured.size(), kShown * 4))
                                    .simplified();
                if (shown.size() > kShown) shown = LeftChars(shown, kShown) + QStringLiteral("...");
                m_endError = QStringLiteral("The file ends inside the name of a link, \"%1\": the link was added "
                                            "with that much of its name, and the rest of the file is missing.")
                                 .arg(shown);
            } else if (m_capture != None || !m_lists.empty()) {
                m_endError = QStringLiteral("The file ends before its bookmark lists are closed: the rest of it is "
                                            "missing.");
            }
        }
        if (m_stopped) {
            // Cancelled: what was begun is closed, nothing more is added.
            m_capture = None;
            m_bookmarkPending = false;
        }
        endCapture();
        flushBookmark();
        closePendingFolder();
        while (!m_lists.empty()) {
            if (m_lists.back()) m_sink.EndFolder();
            m_lists.pop_back();
        }
    }

private:
    enum Capture { None, FolderName, LooseHeading, LinkName, Note, FolderNote };

    QString decode(const QByteArray& bytes) const { return DecodePiece(m_enc, bytes.constData(), bytes.size()); }

    bool isBlank(const char* p, qsizetype n) const {
        bool wide = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (uchar(p[i]) >= 0x80) wide = true;
            else if (!IsSpace(p[i])) return false;
        }
        return !wide || DecodePiece(m_enc, p, n).trimmed().isEmpty();
    }

    void onText(const char* p, qsizetype n) {
        if (m_capture != None) {
            // A long text gets room for the rest of the file at once, instead
            // of being copied each time it outgrows its buffer.
            if (m_captured.size() >= kLongNameBytes && m_captured.size() + n > m_captured.capacity())
                m_captured.reserve(m_captured.size() + n + qsizetype(m_src.unread()));
            m_captured.append(p, n);
        } else if (!isBlank(p, n)) {
            m_afterDT = false;
            m_headingPending = false;
        }
    }

    // The file ends inside a tag: the tag is left out, and said so.
    void reportCutTag(const char* p, qsizetype n) {
        constexpr qsizetype kShown = 60;
        QString shown = DecodePiece(m_enc, p, qMin<qsizetype>(n, kShown * 4)).simplified();
        if (shown.size() > kShown) shown = LeftChars(shown, kShown) + QStringLiteral("...");
        m_sink.Error(QStringLiteral("The file ends inside a tag, which was left out: %1").arg(shown));
    }

    void reportOpenComment(const QByteArray& start) {
        constexpr qsizetype kShown = 60;
        QString shown = DecodePiece(m_enc, start.constData(), start.size()).simplified();
        if (shown.size() > kShown) shown = LeftChars(shown, kShown) + QStringLiteral("...");
        m_sink.Error(QStringLiteral("A comment is never closed; only its start was left out, and what follows it "
                                    "was read: %1").arg(shown));
    }

    void onTag(const Tag& tag) {
        const bool dt = tag.Is("dt"), dl = tag.Is("dl"), a = tag.Is("a");
        // Tags that end whatever was being read.
        const bool structural = dt || dl || tag.Is("hr") || (tag.Is("dd") && !tag.closing) ||
                                (tag.IsHeading() && !tag.closing) || (a && !tag.closing && m_capture != Note);
        if ((m_capture == FolderName || m_capture == LooseHeading) && tag.closing && tag.IsHeading()) {
            endCapture();
            return;
        }
        if (m_capture == LinkName && tag.closing && a) {
            endCapture();
            return;
        }
        if (m_capture != None && !structural) return;   // markup inside a name or note
        if (m_capture == Note && a && !tag.closing) return;
        endCapture();
        // A heading outside <DT> waits for its list; anything else between drops it.
        if (structural && !(dl && !tag.closing) && !(tag.Is("dd") && !tag.closing)) m_headingPending = false;

        if (dt && !tag.closing) {
            flushBookmark();
            closePendingFolder();
            m_afterDT = true;
            return;
        }
        if (dl) {
            flushBookmark();
            if (!tag.closing) {
                if (m_headingPending) {
                    m_headingPending = false;
                    if (!m_sink.KeepGoing()) {
                        m_stopped = true;
                        return;
                    }
                    closePendingFolder();
                    m_sink.BeginFolder(m_headingName);
                    m_folderPending = true;
                }
                m_lists.push_back(m_folderPending);
                m_folderPending = false;
            } else {
                closePendingFolder();
                if (!m_lists.empty()) {
                    if (m_lists.back()) m_sink.EndFolder();
                    m_lists.pop_back();
                }
            }
            m_afterDT = false;
            return;
        }
        if (tag.Is("hr")) {
            flushBookmark();
            closePendingFolder();
            m_afterDT = false;
            return;
        }
        if (tag.Is("dd") && !tag.closing) {
            if (m_bookmarkPending) startCapture(Note);
            else if (m_folderPending || m_headingPending) startCapture(FolderNote);
            m_afterDT = false;
            return;
        }
        // A heading after <DT> is a folder, inside a list or outside every
        // list (at the top of the import). A heading elsewhere is a folder
        // when its list follows it, except the file's title: an <H1>
        // outside every list.
        if (tag.IsHeading() && !tag.closing) {
            if (m_afterDT) {
                flushBookmark();
                closePendingFolder();
                startCapture(FolderName);
            } else if (!(tag.Is("h1") && m_lists.empty())) {
                flushBookmark();
                closePendingFolder();
                startCapture(LooseHeading);
            }
            m_afterDT = false;
            return;
        }
        if (a && !tag.closing) {
            if (m_afterDT) {
                flushBookmark();
                closePendingFolder();
                m_linkHasHref = tag.hasHref;
                m_linkHref = tag.href;
                startCapture(LinkName);
            }
            m_afterDT = false;
            return;
        }
    }

    void startCapture(Capture c) {
        m_capture = c;
        m_captured.clear();
    }

    void endCapture() {
        const Capture c = m_capture;
        m_capture = None;
        switch (c) {
        case FolderName:
            if (!m_sink.KeepGoing()) {
                m_stopped = true;
                return;
            }
            m_sink.BeginFolder(CleanName(decode(m_captured)));
            m_folderPending = true;
            break;
        case LooseHeading:
            m_headingName = CleanName(decode(m_captured));
            m_headingPending = true;
            break;
        case LinkName: {
            m_bookmarkPending = true;
            m_nameBytes = QByteArray();
            if (isCleanLongName(m_captured)) {
                m_nameBytes = std::exchange(m_captured, QByteArray());
                m_nameBytes.squeeze();   // the room kept for the rest of the file goes with the capture
                m_name = QString();
            } else {
                m_name = CleanName(decode(m_captured));
            }
            m_address = HtmlDecodeEntities(NormaliseLineEnds(decode(m_linkHref))).trimmed();
            m_note = QString();
            break;
        }
        case Note: m_note = CleanNote(decode(m_captured)); break;
        case FolderNote:
        case None: break;
        }
        m_captured.clear();
    }

    // A long name that cleaning would leave as it is: valid UTF-8 (so read
    // as it stands), without entities or line breaks, and nothing to trim.
    bool isCleanLongName(const QByteArray& b) const {
        if (b.size() < kLongNameBytes || m_enc == Encoding::Windows1252) return false;
        const char first = b.front(), last = b.back();
        // Trimming also takes a vertical tab, which the markup's blanks leave out.
        auto trimmed = [](char c) { return IsSpace(c) || c == '\v' || uchar(c) >= 0x80; };
        if (trimmed(first) || trimmed(last)) return false;
        if (b.contains('&') || b.contains('\n') || b.contains('\r')) return false;
        return m_utf8Valid || QUtf8StringView(b).isValidUtf8();
    }

    void flushBookmark() {
        if (!m_bookmarkPending) return;
        m_bookmarkPending = false;
        if (!m_sink.KeepGoing()) {
            m_stopped = true;
            return;
        }
        if (!m_linkHasHref || m_address.isEmpty()) {
            const QString name = m_nameBytes.isEmpty() ? m_name : QString::fromUtf8(m_nameBytes.first(60)) + QStringLiteral("...");
            m_sink.Error(QStringLiteral("A link without an address was skipped: %1").arg(name));
            return;
        }
        if (!m_nameBytes.isEmpty()) m_sink.AddBookmarkUtf8(std::exchange(m_nameBytes, QByteArray()), m_address, m_note);
        else m_sink.AddBookmark(m_name, m_address, m_note);
    }

    // A heading whose list never came: an empty folder.
    void closePendingFolder() {
        if (!m_folderPending) return;
        m_folderPending = false;
        m_sink.EndFolder();
    }

    Source& m_src;
    Scanner m_scanner;
    const Encoding m_enc;
    IImportSink& m_sink;
    std::vector<bool> m_lists;   // open lists; true where the list is a folder's
    Capture m_capture = None;
    QByteArray m_captured;
    bool m_afterDT = false;
    bool m_folderPending = false;
    bool m_headingPending = false;   // a heading outside <DT> whose list may follow
    QString m_headingName;
    bool m_bookmarkPending = false;
    bool m_linkHasHref = false;
    QByteArray m_linkHref;
    QString m_name, m_address, m_note;
    QByteArray m_nameBytes;   // a long name kept as its bytes; m_name is then null
    const bool m_utf8Valid;
    bool m_stopped = false;
    QString m_endError;
};

// Counts "<dt" followed by a byte that ends the tag name, across pieces.
struct ItemCounter {
    void Feed(const char* p, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) {
            if (state == 0) {   // only a "<" starts a marker
                const void* lt = std::memchr(p + i, '<', size_t(n - i));
                if (!lt) return;
                i = static_cast<const char*>(lt) - p;
            }
            const char c = p[i];
            if (state == 3) {
                state = 0;
                if (!IsNameChar(c)) ++count;
            }
            if (c == '<') state = 1;
            else if (state == 1 && (c == 'd' || c == 'D')) state = 2;
            else if (state == 2 && (c == 't' || c == 'T')) state = 3;
            else state = 0;
        }
    }
    int state = 0;
    unsigned long count = 0;
};

// How many of the n bytes end on a whole character: an incomplete sequence
// at the end waits for the next piece.
qsizetype WholeCharacters(const char* p, qsizetype n) {
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar b = uchar(p[n - back]);
        if (b < 0x80) return n;
        if (b >= 0xC0) return SequenceLength(b) > back ? n - back : n;
    }
    return n;
}

bool IsWindows1252Family(const QString& charset) {
    return charset == QLatin1String("windows-1252") || charset == QLatin1String("iso-8859-1") ||
           charset == QLatin1String("latin1") || charset == QLatin1String("cp1252") ||
           charset == QLatin1String("us-ascii");
}

} // namespace

void CNetscapeParser::Parse(const QString& text, IImportSink& sink) {
    const QByteArray bytes = text.toUtf8();
    Source src(bytes);
    NetscapeReader reader(src, Encoding::Utf8, sink);
    reader.Run();
    if (!reader.EndError().isEmpty()) sink.Error(reader.EndError());
}

QString CNetscapeParser::ChangedWhileReadText() {
    return QStringLiteral("The file changed while it was read, so part of it was not read. Import it again once the "
                          "program that writes it is done.");
}

unsigned long CNetscapeParser::CountItems(const QString& text) {
    unsigned long count = 0;
    const int n = int(text.size());
    const QChar* s = text.constData();
    for (int i = 0; i + 3 < n; ++i) {
        if (s[i] != QLatin1Char('<')) continue;
        const QChar d = s[i + 1], t = s[i + 2];
        if ((d == QLatin1Char('d') || d == QLatin1Char('D')) && (t == QLatin1Char('t') || t == QLatin1Char('T')) &&
            !IsNameChar(s[i + 3]))
            ++count;
    }
    return count;
}

bool CNetscapeParser::ParseDevice(QIODevice& in, IImportSink& sink, qint64 chunkSize) {
    if (chunkSize < 16) chunkSize = 16;
    if (!in.seek(0)) return false;
    // A browser rewrites its file in place: a file whose size or time
    // changes while it is read was read in part.
    const qint64 sizeAtStart = in.isSequential() ? -1 : in.size();
    auto* file = qobject_cast<QFileDevice*>(&in);
    const QDateTime timeAtStart = file ? file->fileTime(QFileDevice::FileModificationTime) : QDateTime();
    qint64 firstPassBytes = 0;
    auto changed = [&](qint64 secondPassBytes) {
        if (secondPassBytes != firstPassBytes) return true;
        if (sizeAtStart >= 0 && (firstPassBytes != sizeAtStart || in.size() != sizeAtStart)) return true;
        return file && file->fileTime(QFileDevice::FileModificationTime) != timeAtStart;
    };
    // First pass: the head for the encoding, the item count, whether the
    // bytes are UTF-8, and the last bytes (a character the file ends inside).
    QByteArray head, last;
    ItemCounter counter;
    bool valid = true;
    std::vector<char> buf(size_t(chunkSize) + 4);
    qsizetype carry = 0;
    for (;;) {
        const qint64 got = in.read(buf.data() + carry, chunkSize);
        if (got < 0) return false;
        if (got == 0) {
            if (carry > 0) valid = false;   // the file ends inside a character
            break;
        }
        const char* fresh = buf.data() + carry;
        firstPassBytes += got;
        counter.Feed(fresh, got);
        if (head.size() < 8192) head.append(fresh, qMin<qsizetype>(got, 8192 - head.size()));
        last = (last + QByteArray(fresh + got - qMin<qint64>(got, 4), qMin<qint64>(got, 4))).right(4);
        if (valid) {
            const qsizetype n = carry + got;
            const qsizetype whole = WholeCharacters(buf.data(), n);
            valid = QUtf8StringView(buf.data(), whole).isValidUtf8();
            carry = n - whole;
            if (carry > 0) std::memmove(buf.data(), buf.data() + whole, size_t(carry));
        } else {
            carry = 0;
        }
        if (!sink.Breathe()) return true;
    }
    std::vector<char>().swap(buf);

    qint64 start = 0;
    Encoding enc = Encoding::Utf8;
    bool declaredUtf8 = false;
    bool whole = false;   // an encoding the byte scan does not cover: the text is decoded whole
    if (head.startsWith("\xEF\xBB\xBF")) {
        start = 3;
        declaredUtf8 = true;
    } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        whole = true;
    } else {
        const QString meta = MetaCharset(head);
        if (meta == QLatin1String("utf-8") || meta == QLatin1String("utf8")) declaredUtf8 = true;
        else if (IsWindows1252Family(meta)) enc = Encoding::Windows1252;
        else if (!meta.isEmpty() && QStringDecoder(meta.toLatin1().constData()).isValid()) whole = true;
        // Nothing declared: one stray byte must not make every line Windows-1252.
        else if (!valid) enc = Encoding::Lines;
    }

    if (whole) {
        if (!in.seek(0)) return false;
        const QByteArray bytes = in.readAll();
        bool cut = false;
        const QString text = DecodeImportBytes(bytes, true, nullptr, &cut);
        if (!sink.Breathe()) return true;
        const bool changedMeanwhile = changed(bytes.size());
        if (cut && !changedMeanwhile) sink.Error(CutCharacterText());
        sink.SetTotal(CountItems(text));
        const QByteArray utf8 = text.toUtf8();
        Source whole(utf8);
        NetscapeReader reader(whole, Encoding::Utf8, sink);
        reader.Run();
        if (changedMeanwhile) sink.Error(ChangedWhileReadText());
        else if (!whole.stopped() && !reader.EndError().isEmpty()) sink.Error(reader.EndError());
        return true;
    }
    if (declaredUtf8 && platform::Utf8CutTail(last) > 0) sink.Error(CutCharacterText());
    sink.SetTotal(counter.count);
    if (!in.seek(start)) return false;
    Source src(in, chunkSize, [&sink] { return sink.Breathe(); });
    NetscapeReader reader(src, enc, sink, valid);
    reader.Run();
    if (src.failed()) return false;
    if (src.stopped()) return true;
    if (changed(start + src.bytesRead())) sink.Error(ChangedWhileReadText());
    else if (!reader.EndError().isEmpty()) sink.Error(reader.EndError());
    return true;
}
