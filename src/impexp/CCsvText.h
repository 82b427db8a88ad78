#pragma once
// Comma-separated text as the CSV export writes and the import reads it.
// Written as RFC 4180 readers take it: values separated by a comma, a value
// that holds a comma, a double quote or a line break, or starts with a
// blank, in double quotes with its quotes doubled, every other value as it
// stands. Reading also takes the files of earlier versions, whose values
// follow ", ": it takes quoted fields over several lines (their line breaks
// kept as written), drops the one blank after each comma, ends a record at
// CR LF, LF or CR, and leaves out empty lines and the export's title line.

#include <QList>
#include <QString>
#include <QStringList>

class CCsvText {
public:
    // The export's first line, without its line end.
    static const char* const kTitleLine;

    // The choosable columns of tx_url and their labels, in their first order.
    static QStringList Columns();
    static QString ColumnLabel(const QString& column);
    static bool IsColumn(const QString& column);

    static QString QuoteField(const QString& value);
    // One line of values, without its line end.
    static QString JoinFields(const QStringList& values);
    // The records of a text.
    static QList<QStringList> ParseRecords(const QString& text);
    // The leading integer of a value as the C library reads it; 0 when none.
    static long LeadingInteger(const QString& value);
};
