/*
 * Holds the column table and the rules for writing and reading CSV text. Columns, ColumnLabel and
 * IsColumn all scan kColumns, which pairs each column name with its label. Writing goes through
 * QuoteField for each value and JoinFields for each line. Reading goes through Reader: each Next
 * call moves m_pos forward by one record. find and fieldEnd scan in pieces of kPiece characters,
 * calling the breathe callback between pieces. ParseRecords drains a Reader that has no callback.
 */
#include "impexp/CCsvText.h"

#include <cstdlib>

const char* const CCsvText::kTitleLine =
    "/////////////////////URL list-Created by Tavlex 1.0///////////////////////////";

namespace {
struct ColumnDef {
    const char* column;
    const char* label;
};
// This order is what Columns returns and what the field dialog first shows.
const ColumnDef kColumns[] = {{"url_name", "Name"},         {"url_address", "URL"},
                              {"url_level", "Level"},       {"url_notes", "note"},
                              {"url_keywords", "Keywords"}, {"url_lastacctime", "Last access time"}};
} // namespace

QStringList CCsvText::Columns() {
    QStringList out;
    for (const ColumnDef& c : kColumns) out << QString::fromLatin1(c.column);
    return out;
}

QString CCsvText::ColumnLabel(const QString& column) {
    for (const ColumnDef& c : kColumns)
        if (column == QLatin1String(c.column)) return QString::fromLatin1(c.label);
    // An unknown name gives a null string, which IsColumn tests with isNull.
    return QString();
}

bool CCsvText::IsColumn(const QString& column) { return !ColumnLabel(column).isNull(); }

QString CCsvText::QuoteField(const QString& value) {
    // A leading blank is quoted so that the reader's dropping of the blank
    // after a comma (for older files) cannot take it.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')) && !value.startsWith(QLatin1Char(' ')))
        return value;
    // For example, a"b is written as "a""b", and a value starting with a blank comes back wrapped
    // in quotes.
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CCsvText::JoinFields(const QStringList& values) {
    // One blank value alone would make an empty line, which readers pass over.
    if (values.size() == 1 && values.front().trimmed().isEmpty())
        return QLatin1Char('"') + values.front() + QLatin1Char('"');
    QStringList fields;
    for (const QString& v : values) fields << QuoteField(v);
    return fields.join(QLatin1Char(','));
}

QList<QStringList> CCsvText::ParseRecords(const QString& text) {
    QList<QStringList> records;
    // Without a callback the reader never stops early, so every record is read.
    Reader reader(text);
    QStringList fields;
    while (reader.Next(fields)) records << fields;
    return records;
}

namespace {
// Characters scanned between two breaths: about a millisecond of work.
constexpr qsizetype kPiece = qsizetype(1) << 20;
} // namespace

CCsvText::Reader::Reader(const QString& text, std::function<bool()> breathe)
    : m_text(text), m_breathe(std::move(breathe)) {}

bool CCsvText::Reader::breathe() {
    // A stop is sticky: once the callback returns false, later calls return false without asking
    // it again.
    if (m_breathe && !m_breathe()) m_stopped = true;
    return !m_stopped;
}

// Searches one slice of at most kPiece characters at a time, calling breathe between slices but
// not after the last. A stop gives -1, the same as not found, so callers check m_stopped to tell
// the two apart.
qsizetype CCsvText::Reader::find(QChar c, qsizetype from) {
    const qsizetype n = m_text.size();
    for (qsizetype at = from; at < n;) {
        const qsizetype end = qMin(n, at + kPiece);
        const qsizetype hit = QStringView(m_text).sliced(at, end - at).indexOf(c);
        if (hit >= 0) return at + hit;
        at = end;
        if (at < n && !breathe()) return -1;
    }
    return -1;
}

// Scans character by character in the same pieces; a stop returns n, the text's end. commaEnds
// false serves an unclosed quote, whose value runs past commas to the line end.
qsizetype CCsvText::Reader::fieldEnd(qsizetype from, bool commaEnds) {
    const qsizetype n = m_text.size();
    const QChar* s = m_text.constData();
    for (qsizetype at = from; at < n;) {
        const qsizetype end = qMin(n, at + kPiece);
        for (qsizetype i = at; i < end; ++i) {
            const char16_t c = s[i].unicode();
            if (c == u'\n' || c == u'\r' || (commaEnds && c == u',')) return i;
        }
        at = end;
        if (at < n && !breathe()) return n;
    }
    return n;
}

QString CCsvText::Reader::slice(qsizetype from, qsizetype n) const {
    // fromRawData copies nothing: the result points into m_text and is valid only while that text
    // lives. Short values, or any value when sharing is off, are copied.
    if (m_share && n >= kSharedChars) return QString::fromRawData(m_text.constData() + from, n);
    return QString(m_text.constData() + from, n);
}

long CCsvText::Reader::lineOf(qsizetype at) const {
    long line = 1;
    const QChar* s = m_text.constData();
    for (qsizetype i = 0; i < at; ++i)
        if (s[i] == QLatin1Char('\n') || (s[i] == QLatin1Char('\r') && !(i + 1 < at && s[i + 1] == QLatin1Char('\n'))))
            ++line;
    return line;
}

bool CCsvText::Reader::Next(QStringList& fields) {
    const QString& text = m_text;
    const qsizetype n = text.size();
    // i aliases m_pos, so every advance carries over to the next call.
    qsizetype& i = m_pos;
    while (i < n && !m_stopped) {
        // One record: fields up to an unquoted line end.
        fields.clear();
        const qsizetype start = i;
        bool quotedAny = false;
        for (;;) {
            QString field;
            // Only fields after the first drop a leading blank; a blank at the start of a record
            // is kept.
            if (!fields.isEmpty() && i < n && text.at(i) == QLatin1Char(' ')) ++i;   // the blank after ", "
            if (i < n && text.at(i) == QLatin1Char('"')) {
                quotedAny = true;
                const qsizetype open = i++;
                bool closed = false;
                for (;;) {
                    const qsizetype q = find(QLatin1Char('"'), i);
                    if (q < 0) break;
                    // The first run up to a closing quote that is not doubled is taken with slice,
                    // so it may be shared. Every later run is appended as a copy.
                    if (field.isNull() && q > i && !(q + 1 < n && text.at(q + 1) == QLatin1Char('"')))
                        field = slice(i, q - i);
                    else
                        field.append(text.constData() + i, q - i);
                    // A doubled quote adds one quote and scanning resumes after the pair: "a""b"
                    // reads as a"b.
                    if (q + 1 < n && text.at(q + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i = q + 2;
                        continue;
                    }
                    i = q + 1;
                    closed = true;
                    break;
                }
                // A stop inside find leaves the record unfinished, and Next returns false.
                if (m_stopped) return false;
                if (!closed) {
                    // A quote never closed would swallow the rest of the file:
                    // its value ends with its line instead.
                    if (m_openQuoteLine == 0) m_openQuoteLine = lineOf(open);
                    // The value restarts after the opening quote and runs to the line end, commas
                    // included, with doubled quotes undone. For example, a line holding "abc,def
                    // gives one field abc,def, and the next line is a new record.
                    const qsizetype e = fieldEnd(open + 1, false);
                    field = text.sliced(open + 1, e - open - 1);
                    field.replace(QLatin1String("\"\""), QLatin1String("\""));
                    i = e;
                }
            }
            // After a closing quote, any text up to the next comma or line end is appended. For an
            // unquoted field this is its whole value.
            const qsizetype e = fieldEnd(i, true);
            if (m_stopped) return false;
            if (field.isNull() && e > i) field = slice(i, e - i);
            else field.append(text.constData() + i, e - i);
            i = e;
            fields << field;
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            // Steps past the line end: two characters for CR LF, one for a lone CR or LF, none at
            // the text's end.
            if (i < n) i += (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
            break;
        }
        // A blank or spaces-only line is skipped. A line holding only "" is kept as a record
        // because it was quoted.
        if (!quotedAny && fields.size() == 1 && fields.front().trimmed().isEmpty()) continue;   // an empty line
        // Only the first record is compared with the title line, on its raw text trimmed; a record
        // with any quoted field is never taken for it. m_first clears even when that record is
        // kept.
        const bool wasFirst = m_first;
        m_first = false;
        if (wasFirst && !quotedAny && QStringView(text).sliced(start, i - start).trimmed() == QLatin1String(kTitleLine))
            continue;
        return true;
    }
    return false;
}

long CCsvText::LeadingInteger(const QString& value) {
    // strtol skips leading blanks, takes a sign and reads digits up to the first non-digit:
    // "42abc" gives 42, "abc" gives 0. toLatin1 turns characters outside Latin-1 into '?'.
    const long v = std::strtol(value.toLatin1().constData(), nullptr, 10);
    return v;
}
