/*
 * Reads and edits INI-style profile files line by line. Load turns the file into Line records,
 * each keeping its text and, outside UTF-16, its raw bytes; edits replace, insert or remove
 * records, and Save writes the list back through a checked writer, so untouched lines keep their
 * bytes. Each getter and setter reloads the file, so no parsed state lives between calls. Sections
 * and keys are matched case-insensitively after trimming, and the first match wins.
 */
#include "platform/CIniProfile.h"

#include "platform/CCheckedFileWriter.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// A line break inside a key or value would split it into lines of its own.
QString OneLine(QString s) {
    // "\r\n" is replaced first so that a pair becomes one space, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Only a matching pair of double or single quotes is removed: "\"a b\"" gives a b, while "\"ab'"
// stays as it is.
QString StripQuotes(const QString& v) {
    if (v.size() >= 2) {
        const QChar f = v.front(), b = v.back();
        if ((f == QLatin1Char('"') && b == QLatin1Char('"')) || (f == QLatin1Char('\'') && b == QLatin1Char('\'')))
            return v.mid(1, v.size() - 2);
    }
    return v;
}

} // namespace

// Reports only whether the text was taken as UTF-8; UTF-16 or Windows-1252 give false.
QString CIniProfile::DecodeText(const QByteArray& bytes, bool* wasUtf8) {
    Encoding encoding = Encoding::Utf8;
    QString text = DecodeText(bytes, &encoding);
    if (wasUtf8) *wasUtf8 = encoding == Encoding::Utf8;
    return text;
}

QString CIniProfile::DecodeText(const QByteArray& bytes, Encoding* encoding, bool* bom) {
    // A UTF-8 mark declares UTF-8; its bytes go either way, so that the
    // first section keeps its name.
    platform::TextMark mark = platform::TextMark::None;
    bool any1252 = false;
    const QString text = platform::DecodeMarkedText(bytes, false, &mark, &any1252);
    // bom is set for any mark; the encoding follows a UTF-16 mark, else Windows-1252 when the
    // decoder took any byte so, else UTF-8.
    if (bom) *bom = mark != platform::TextMark::None;
    *encoding = mark == platform::TextMark::Utf16LE   ? Encoding::Utf16LE
                : mark == platform::TextMark::Utf16BE ? Encoding::Utf16BE
                : any1252                             ? Encoding::Windows1252
                                                      : Encoding::Utf8;
    return text;
}

// Splits at "\r\n", a lone "\r" or a lone "\n"; a trailing break adds no empty last line:
// "a\r\nb\n" gives a and b, while "a\n\nb" gives a, an empty line and b.
QStringList CIniProfile::SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool CIniProfile::SetFileName(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    m_fileName = fileName;
    return true;
}

bool CIniProfile::IsSameFile(const QString& fileName) const {
    // Names are compared as strings, ignoring case; two different paths to the same file count as
    // different.
    return m_fileName.compare(fileName, Qt::CaseInsensitive) == 0;
}

void CIniProfile::AssignIfDifferent(const QString& fileName) {
    if (!IsSameFile(fileName))
        m_fileName = fileName;
}

CIniProfile::Line CIniProfile::ParseLine(const QString& text) {
    Line line;
    line.text = text;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return line;
    if (t.startsWith(QLatin1Char('['))) {
        // A header without "]" takes the rest of the line as its name, e.g. "[Main" names Main;
        // anything after "]" is ignored.
        int close = int(t.indexOf(QLatin1Char(']')));
        line.kind = Line::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    line.kind = Line::Entry;
    const int eq = int(t.indexOf(QLatin1Char('=')));
    // A line without "=" is an entry whose name and value are both the whole line; with hasEquals
    // false, GetString reads it as having no value.
    if (eq < 0) {
        line.name = t;
        line.value = t;
        return line;
    }
    line.hasEquals = true;
    line.name = t.left(eq).trimmed();
    // Only the first "=" splits, so "a=b=c" gives name a and value b=c.
    line.value = StripQuotes(t.mid(eq + 1).trimmed());
    return line;
}

bool CIniProfile::Load(Parsed& parsed) const {
    m_lastError.clear();
    // parsed is reset first, so a failed load leaves no lines from an earlier one.
    parsed = Parsed();
    if (m_fileName.isEmpty())
        return false;
    QFile file;
    // A missing file loads as empty with exists false, so a writer can create it; a broken link
    // goes on to the open and fails there.
    if (!QFileInfo::exists(m_fileName) && !QFileInfo(m_fileName).isSymLink())
        return true;
    // Never a pipe or a device: reading one may never end.
    if (!platform::OpenRegularFileForRead(file, m_fileName, &m_lastError))
        return false;
    parsed.exists = true;
    const QByteArray bytes = file.readAll();
    // A read error returns false with exists already set.
    if (file.error() != QFileDevice::NoError)
        return false;
    const platform::TextMark mark = platform::MarkOf(bytes);
    // UTF-16 files are decoded whole and keep no raw bytes, so Save encodes every line again.
    if (mark == platform::TextMark::Utf16LE || mark == platform::TextMark::Utf16BE) {
        const QString text = DecodeText(bytes, &parsed.encoding, &parsed.bom);
        for (const QString& l : SplitLines(text))
            parsed.lines.append(ParseLine(l));
        return true;
    }
    // Each line is decoded on its own and keeps its bytes, so that a write
    // leaves the lines it does not change exactly as they were.
    parsed.bom = mark == platform::TextMark::Utf8;
    // The three-byte UTF-8 mark is cut off here; Save writes it back when bom is set.
    QByteArray bodyBytes = bytes.sliced(parsed.bom ? 3 : 0);
    // A marked file that ends inside a character reads it as one U+FFFD, as
    // the whole text does; its line keeps that character, so a key written
    // after it leaves it reading the same.
    if (parsed.bom) {
        const qsizetype cut = platform::Utf8CutTail(bodyBytes);
        if (cut > 0) bodyBytes = bodyBytes.chopped(cut) + "\xEF\xBF\xBD";
    }
    const QByteArrayView body(bodyBytes);
    bool any1252 = false;
    const qsizetype n = body.size();
    // Lines break at the same places as in SplitLines, counted in bytes; a final break adds no
    // empty line.
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start;
        while (end < n && body[end] != '\n' && body[end] != '\r')
            ++end;
        const QByteArrayView raw = body.sliced(start, end - start);
        bool was1252 = false;
        Line line = ParseLine(platform::DecodeLine(raw, parsed.bom, &was1252));
        line.raw = raw.toByteArray();
        line.hasRaw = true;
        parsed.lines.append(line);
        // A single line decoded as Windows-1252 marks the whole file so, and Save then writes new
        // lines the same way.
        any1252 = any1252 || was1252;
        if (end < n && body[end] == '\r' && end + 1 < n && body[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    parsed.encoding = any1252 ? Encoding::Windows1252 : Encoding::Utf8;
    return true;
}

bool CIniProfile::Save(const Parsed& parsed) {
    QByteArray bytes;
    // Every line, the last included, is written with "\r\n", whatever breaks the file had before.
    if (parsed.encoding == Encoding::Utf16LE || parsed.encoding == Encoding::Utf16BE) {
        QString text;
        for (const Line& l : parsed.lines) {
            text += l.text;
            text += QLatin1String("\r\n");
        }
        const bool le = parsed.encoding == Encoding::Utf16LE;
        QStringEncoder utf16(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        // The UTF-16 mark goes back in front of the encoded text.
        bytes = QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(utf16.encode(text));
    } else {
        // New lines of a Windows-1252 file go in Windows-1252 while they can
        // be read back so; the lines already there keep their bytes.
        const bool ansi = parsed.encoding == Encoding::Windows1252 && !parsed.bom;
        if (parsed.bom)
            bytes = "\xEF\xBB\xBF";
        for (const Line& l : parsed.lines) {
            bytes += l.hasRaw ? l.raw : platform::EncodeLine(l.text, ansi);
            bytes += "\r\n";
        }
    }
    platform::CCheckedFileWriter writer(m_fileName);
    // m_bSyncEachSave decides whether each save waits for fdatasync before the rename.
    if (writer.Open() && writer.Write(bytes) && writer.Commit(m_bSyncEachSave)) {
        m_lastError.clear();
        return true;
    }
    m_lastError = writer.ErrorText();
    return false;
}

// Returns the first matching header, so a later section of the same name is never reached through
// it.
int CIniProfile::FindSection(const Parsed& parsed, const QString& section) {
    const QString want = section.trimmed();
    for (int i = 0; i < parsed.lines.size(); ++i) {
        const Line& l = parsed.lines[i];
        if (l.kind == Line::Section && l.name.compare(want, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// One past the section's last line: the next header or the end of the list.
int CIniProfile::SectionEnd(const Parsed& parsed, int header) {
    int i = header + 1;
    while (i < parsed.lines.size() && parsed.lines[i].kind != Line::Section)
        ++i;
    return i;
}

std::optional<QString> CIniProfile::GetString(const QString& section, const QString& key,
                                              const QString& defaultText) const {
    QString result = defaultText.trimmed();
    Parsed parsed;
    if (Load(parsed)) {
        const int header = FindSection(parsed, section);
        if (header >= 0) {
            const int end = SectionEnd(parsed, header);
            const QString want = key.trimmed();
            for (int i = header + 1; i < end; ++i) {
                const Line& l = parsed.lines[i];
                if (l.kind == Line::Entry && l.name.compare(want, Qt::CaseInsensitive) == 0) {
                    // A key without "=" gives an empty value, which falls to nullopt below rather
                    // than to the default.
                    result = l.hasEquals ? l.value : QString();
                    break;
                }
            }
        }
    }
    // An empty default, an empty stored value and a missing key all give nullopt, so a caller
    // cannot tell them apart.
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

bool CIniProfile::WriteString(const QString& sectionIn, const QString& keyIn, const QString& valueIn) {
    // Line breaks become spaces first, so one call only ever touches one line.
    const QString section = OneLine(sectionIn), key = OneLine(keyIn), value = OneLine(valueIn);
    Parsed parsed;
    // A load failure or a blank section or key writes nothing.
    if (!Load(parsed) || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    int header = FindSection(parsed, section);
    if (header < 0) {
        // A missing section is appended at the end of the file.
        parsed.lines.append(ParseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        header = int(parsed.lines.size()) - 1;
    }
    const int end = SectionEnd(parsed, header);
    const QString want = key.trimmed();
    for (int i = header + 1; i < end; ++i) {
        Line& l = parsed.lines[i];
        if (l.kind == Line::Entry && l.name.compare(want, Qt::CaseInsensitive) == 0) {
            // The key keeps its stored spelling and only its value changes; the new Line has no
            // raw bytes, so Save encodes it anew.
            l = ParseLine(l.name + QLatin1Char('=') + value);
            return Save(parsed);
        }
    }
    // A new key goes after the section's last entry, before any blank lines.
    int at = end;
    // For "[A]", "x=1", "", "[B]", end is 3 and at falls to 2, so a new key lands after x=1 and
    // the blank line still separates the sections.
    while (at > header + 1 && parsed.lines[at - 1].kind == Line::Other && parsed.lines[at - 1].text.trimmed().isEmpty())
        --at;
    parsed.lines.insert(at, ParseLine(want + QLatin1Char('=') + value));
    return Save(parsed);
}

bool CIniProfile::DeleteKey(const QString& section, const QString& key) {
    Parsed parsed;
    // A missing file fails, while a missing section or key counts as done without a save.
    if (!Load(parsed) || !parsed.exists)
        return false;
    const int header = FindSection(parsed, section);
    if (header < 0)
        return true;
    const int end = SectionEnd(parsed, header);
    for (int i = header + 1; i < end; ++i) {
        const Line& l = parsed.lines[i];
        if (l.kind == Line::Entry && l.name.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            // Only the first matching key is removed.
            parsed.lines.removeAt(i);
            return Save(parsed);
        }
    }
    return true;
}

bool CIniProfile::DeleteSection(const QString& section) {
    Parsed parsed;
    if (!Load(parsed) || !parsed.exists)
        return false;
    const int header = FindSection(parsed, section);
    if (header < 0)
        return true;
    // Removes the header and every line up to the next header, blank and comment lines included.
    parsed.lines.remove(header, SectionEnd(parsed, header) - header);
    return Save(parsed);
}

bool CIniProfile::GetSectionNames(QStringList& names) const {
    Parsed parsed;
    // names is appended to, not cleared; headers with an empty name are skipped.
    if (!Load(parsed) || parsed.lines.isEmpty())
        return false;
    bool any = false;
    for (const Line& l : parsed.lines) {
        if (l.kind == Line::Section && !l.name.isEmpty()) {
            names.append(l.name);
            any = true;
        }
    }
    return any;
}

bool CIniProfile::GetSection(const QString& section, QList<IniKeyValue>& entries) const {
    Parsed parsed;
    if (!Load(parsed) || parsed.lines.isEmpty())
        return false;
    const int header = FindSection(parsed, section);
    if (header < 0)
        return false;
    const int end = SectionEnd(parsed, header);
    bool any = false;
    for (int i = header + 1; i < end; ++i) {
        const Line& l = parsed.lines[i];
        if (l.kind != Line::Entry)
            continue;
        // A line without "=" comes back with an empty key and the whole line as its value.
        entries.append(l.hasEquals ? IniKeyValue{l.name, l.value} : IniKeyValue{QString(), l.value});
        any = true;
    }
    return any;
}

int CIniProfile::CountKeys() const {
    QStringList names;
    // The file is read once for the names and once more for each section.
    if (!GetSectionNames(names))
        return 0;
    int count = 0;
    for (const QString& name : names) {
        QList<IniKeyValue> entries;
        if (GetSection(name, entries))
            count += int(entries.size());
    }
    return count;
}

// Unlike Load, works on text alone with no raw bytes and keeps sections of the same name apart;
// entries before the first header are dropped.
QList<IniSection> CIniProfile::ParseSections(const QString& text) {
    QList<IniSection> sections;
    for (const QString& l : SplitLines(text)) {
        const Line line = ParseLine(l);
        if (line.kind == Line::Section) {
            sections.append(IniSection{line.name, {}});
        } else if (line.kind == Line::Entry && !sections.isEmpty()) {
            sections.back().entries.append(line.hasEquals ? IniKeyValue{line.name, line.value}
                                                          : IniKeyValue{QString(), line.value});
        }
    }
    return sections;
}

bool CIniProfile::ReadSections(QList<IniSection>& sections) const {
    if (m_fileName.isEmpty())
        return false;
    QFile file;
    if (!platform::OpenRegularFileForRead(file, m_fileName, &m_lastError))
        return false;
    Encoding encoding = Encoding::Utf8;
    sections = ParseSections(DecodeText(file.readAll(), &encoding));
    // False for a file with no header, as well as when it does not open; only an open failure sets
    // m_lastError.
    return !sections.isEmpty();
}

bool CIniProfile::ReplaceSections(const QList<IniSection>& sections) {
    Parsed parsed;
    // Sections not given stay as they are; in a given section, entries with a blank key are
    // skipped.
    if (!Load(parsed))
        return false;
    for (const IniSection& section : sections) {
        const QString name = OneLine(section.name).trimmed();
        // A blank section name stops before any save, so the file stays unchanged even when
        // earlier sections were already edited in memory.
        if (name.isEmpty())
            return false;
        QList<Line> lines;
        for (const IniKeyValue& kv : section.entries) {
            const QString key = OneLine(kv.key).trimmed();
            if (!key.isEmpty())
                lines.append(ParseLine(key + QLatin1Char('=') + OneLine(kv.value)));
        }
        int header = FindSection(parsed, name);
        if (header < 0) {
            parsed.lines.append(ParseLine(QLatin1Char('[') + name + QLatin1Char(']')));
            parsed.lines.append(lines);
            continue;
        }
        // The old lines go, blank lines before the next section stay.
        int end = SectionEnd(parsed, header);
        while (end > header + 1 && parsed.lines[end - 1].kind == Line::Other &&
               parsed.lines[end - 1].text.trimmed().isEmpty())
            --end;
        // Comment lines among the old entries go with them; only the trailing blank lines are
        // kept.
        parsed.lines.remove(header + 1, end - header - 1);
        // The new entries go right after the header, in the order given.
        for (int i = 0; i < lines.size(); ++i)
            parsed.lines.insert(header + 1 + i, lines[i]);
    }
    return Save(parsed);
}
