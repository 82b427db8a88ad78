#include "impexp/CNetscapeParser.h"

#include "impexp/HtmlText.h"
#include "impexp/IImportSink.h"

#include <vector>

namespace {

bool IsSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f'); }
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(':'); }

// Runs of white space become one blank; the ends are trimmed.
QString Simplify(const QString& text) { return text.simplified(); }

// The note: entities decoded, line ends kept, each line's blanks trimmed at the ends.
QString CleanNote(const QString& raw) {
    const QString text = HtmlDecodeEntities(raw);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) l = l.trimmed();
    while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

struct Tag {
    QString name;     // lower case, without the slash
    bool closing = false;
    QString href;
    bool hasHref = false;
};

class Scanner {
public:
    explicit Scanner(const QString& text) : m_text(text), m_n(int(text.size())) {}

    enum Kind { End, Text, TagToken };
    // The next token: text up to the next tag, or one tag. Always moves on.
    Kind Next(QString& text, Tag& tag) {
        if (m_pos >= m_n) return End;
        const QChar* s = m_text.constData();
        if (s[m_pos] == QLatin1Char('<')) {
            const int start = m_pos;
            if (m_pos + 1 < m_n) {
                const QChar c = s[m_pos + 1];
                if (m_text.mid(m_pos, 4) == QLatin1String("<!--")) {
                    const int e = int(m_text.indexOf(QLatin1String("-->"), m_pos + 4));
                    m_pos = e < 0 ? m_n : e + 3;
                    return Next(text, tag);
                }
                if (c == QLatin1Char('!') || c == QLatin1Char('?')) {
                    const int e = int(m_text.indexOf(QLatin1Char('>'), m_pos + 2));
                    m_pos = e < 0 ? m_n : e + 1;
                    return Next(text, tag);
                }
                const bool closing = c == QLatin1Char('/');
                const int nameStart = m_pos + (closing ? 2 : 1);
                if (nameStart < m_n && s[nameStart].isLetter()) {
                    readTag(nameStart, closing, tag);
                    return TagToken;
                }
            }
            m_pos = start + 1;   // a "<" that starts no tag is text
            text = QStringLiteral("<");
            return Text;
        }
        int e = int(m_text.indexOf(QLatin1Char('<'), m_pos));
        if (e < 0) e = m_n;
        text = m_text.mid(m_pos, e - m_pos);
        m_pos = e;
        return Text;
    }

private:
    void readTag(int p, bool closing, Tag& tag) {
        const QChar* s = m_text.constData();
        tag = Tag();
        tag.closing = closing;
        int q = p;
        while (q < m_n && IsNameChar(s[q])) ++q;
        tag.name = m_text.mid(p, q - p).toLower();
        // Attributes: name, optional = and a value in double, single or no quotes.
        while (q < m_n && s[q] != QLatin1Char('>')) {
            if (IsSpace(s[q]) || s[q] == QLatin1Char('/')) {
                ++q;
                continue;
            }
            const int an = q;
            while (q < m_n && !IsSpace(s[q]) && s[q] != QLatin1Char('=') && s[q] != QLatin1Char('>')) ++q;
            const QString attr = m_text.mid(an, q - an);
            while (q < m_n && IsSpace(s[q])) ++q;
            QString value;
            bool hasValue = false;
            if (q < m_n && s[q] == QLatin1Char('=')) {
                ++q;
                while (q < m_n && IsSpace(s[q])) ++q;
                hasValue = true;
                if (q < m_n && (s[q] == QLatin1Char('"') || s[q] == QLatin1Char('\''))) {
                    const QChar quote = s[q];
                    int e = int(m_text.indexOf(quote, q + 1));
                    // A quote left open ends at the tag's end rather than swallowing
                    // the lines after it: values do not run over a line end and a ">".
                    const int gt = int(m_text.indexOf(QLatin1Char('>'), q + 1));
                    const int nl = int(m_text.indexOf(QLatin1Char('\n'), q + 1));
                    if (e < 0 || (nl >= 0 && nl < e && gt >= 0 && gt < nl)) {
                        e = gt < 0 ? m_n : gt;
                        value = m_text.mid(q + 1, e - q - 1);
                        q = e;
                    } else {
                        value = m_text.mid(q + 1, e - q - 1);
                        q = e + 1;
                    }
                } else {
                    const int vs = q;
                    while (q < m_n && !IsSpace(s[q]) && s[q] != QLatin1Char('>')) ++q;
                    value = m_text.mid(vs, q - vs);
                }
            }
            if (q == an) ++q;   // never stand still
            if (hasValue && attr.compare(QLatin1String("href"), Qt::CaseInsensitive) == 0 && !tag.hasHref) {
                tag.hasHref = true;
                tag.href = value;
            }
        }
        m_pos = q < m_n ? q + 1 : m_n;
    }

    const QString& m_text;
    const int m_n;
    int m_pos = 0;
};

bool IsHeading(const QString& name) {
    return name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
           name.at(1) <= QLatin1Char('6');
}

class Reader {
public:
    Reader(const QString& text, IImportSink& sink) : m_scanner(text), m_sink(sink) {}

    void Run() {
        QString text;
        Tag tag;
        for (;;) {
            if (m_stopped) break;
            const Scanner::Kind kind = m_scanner.Next(text, tag);
            if (kind == Scanner::End) break;
            if (kind == Scanner::Text) {
                onText(text);
                continue;
            }
            onTag(tag);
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
    enum Capture { None, FolderName, LinkName, Note, FolderNote };

    void onText(const QString& text) {
        if (m_capture != None) m_captured += text;
        else if (!text.trimmed().isEmpty()) m_afterDT = false;
    }

    void onTag(const Tag& tag) {
        const QString& n = tag.name;
        // Tags that end whatever was being read.
        const bool structural = n == QLatin1String("dt") || n == QLatin1String("dl") || n == QLatin1String("hr") ||
                                (n == QLatin1String("dd") && !tag.closing) || (IsHeading(n) && !tag.closing) ||
                                (n == QLatin1String("a") && !tag.closing && m_capture != Note);
        if (m_capture == FolderName && tag.closing && IsHeading(n)) {
            endCapture();
            return;
        }
        if (m_capture == LinkName && tag.closing && n == QLatin1String("a")) {
            endCapture();
            return;
        }
        if (m_capture != None && !structural) return;   // markup inside a name or note
        if (m_capture == Note && n == QLatin1String("a") && !tag.closing) return;
        endCapture();

        if (n == QLatin1String("dt") && !tag.closing) {
            flushBookmark();
            closePendingFolder();
            m_afterDT = true;
            return;
        }
        if (n == QLatin1String("dl")) {
            flushBookmark();
            if (!tag.closing) {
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
        if (n == QLatin1String("hr")) {
            flushBookmark();
            closePendingFolder();
            m_afterDT = false;
            return;
        }
        if (n == QLatin1String("dd") && !tag.closing) {
            if (m_bookmarkPending) startCapture(Note);
            else if (m_folderPending) startCapture(FolderNote);
            m_afterDT = false;
            return;
        }
        if (IsHeading(n) && !tag.closing) {
            if (m_afterDT && !m_lists.empty()) {
                flushBookmark();
                closePendingFolder();
                startCapture(FolderName);
            }
            m_afterDT = false;
            return;
        }
        if (n == QLatin1String("a") && !tag.closing) {
            if (m_afterDT && !m_lists.empty()) {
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
            m_sink.BeginFolder(Simplify(HtmlDecodeEntities(m_captured)));
            m_folderPending = true;
            break;
        case LinkName:
            m_bookmarkPending = true;
            m_name = Simplify(HtmlDecodeEntities(m_captured));
            m_address = HtmlDecodeEntities(m_linkHref).trimmed();
            m_note = QString();
            break;
        case Note:
            m_note = CleanNote(m_captured);
            break;
        case FolderNote:
        case None:
            break;
        }
        m_captured.clear();
    }

    void flushBookmark() {
        if (!m_bookmarkPending) return;
        m_bookmarkPending = false;
        if (!m_sink.KeepGoing()) {
            m_stopped = true;
            return;
        }
        if (!m_linkHasHref || m_address.isEmpty()) {
            m_sink.Error(QStringLiteral("A link without an address was skipped: %1").arg(m_name));
            return;
        }
        m_sink.AddBookmark(m_name, m_address, m_note);
    }

    // A heading whose list never came: an empty folder.
    void closePendingFolder() {
        if (!m_folderPending) return;
        m_folderPending = false;
        m_sink.EndFolder();
    }

    Scanner m_scanner;
    IImportSink& m_sink;
    std::vector<bool> m_lists;   // open lists; true where the list is a folder's
    Capture m_capture = None;
    QString m_captured;
    bool m_afterDT = false;
    bool m_folderPending = false;
    bool m_bookmarkPending = false;
    bool m_linkHasHref = false;
    QString m_linkHref;
    QString m_name, m_address, m_note;
    bool m_stopped = false;
};

} // namespace

void CNetscapeParser::Parse(const QString& text, IImportSink& sink) {
    Reader reader(text, sink);
    reader.Run();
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
