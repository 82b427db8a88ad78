#include "impexp/CCsvText.h"

#include <cstdlib>

const char* const CCsvText::kTitleLine =
    "/////////////////////URL list-Created by Tavlex 1.0///////////////////////////";

namespace {
struct ColumnDef {
    const char* column;
    const char* label;
};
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
    return QString();
}

bool CCsvText::IsColumn(const QString& column) { return !ColumnLabel(column).isNull(); }

QString CCsvText::QuoteField(const QString& value) {
    // A leading blank is quoted so that the reader's dropping of the blank
    // after a comma (for older files) cannot take it.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')) && !value.startsWith(QLatin1Char(' ')))
        return value;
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
    const qsizetype n = text.size();
    auto lineEnd = [&text](qsizetype at) { return text.at(at) == QLatin1Char('\n') || text.at(at) == QLatin1Char('\r'); };
    qsizetype i = 0;
    bool first = true;
    while (i < n) {
        // One record: fields up to an unquoted line end.
        QStringList fields;
        const qsizetype start = i;
        bool quotedAny = false;
        for (;;) {
            QString field;
            if (!fields.isEmpty() && i < n && text.at(i) == QLatin1Char(' ')) ++i;   // the blank after ", "
            if (i < n && text.at(i) == QLatin1Char('"')) {
                quotedAny = true;
                ++i;
                while (i < n) {
                    const QChar c = text.at(i++);
                    if (c != QLatin1Char('"')) {
                        field += c;
                    } else if (i < n && text.at(i) == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            while (i < n && text.at(i) != QLatin1Char(',') && !lineEnd(i)) field += text.at(i++);
            fields << field;
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            if (i < n) i += (text.at(i) == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
            break;
        }
        if (!quotedAny && fields.size() == 1 && fields.front().trimmed().isEmpty()) continue;   // an empty line
        const bool wasFirst = first;
        first = false;
        if (wasFirst && !quotedAny && text.mid(start, i - start).trimmed() == QLatin1String(kTitleLine)) continue;
        records << fields;
    }
    return records;
}

long CCsvText::LeadingInteger(const QString& value) {
    const long v = std::strtol(value.toLatin1().constData(), nullptr, 10);
    return v;
}
