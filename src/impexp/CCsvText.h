#pragma once
// Comma-separated text as the CSV export writes and the import reads it.
// Written as RFC 4180 readers take it: values separated by a comma, a value
// that holds a comma, a double quote or a line break, or starts with a
// blank, in double quotes with its quotes doubled, every other value as it
// stands. Reading also takes the files of earlier versions, whose values
// follow ", ": it takes quoted fields over several lines (their line breaks
// kept as written), drops the one blank after each comma, ends a record at
// CR LF, LF or CR, and leaves out empty lines and the export's title line.
// A quote that is never closed takes its value to the end of its line
// only, so the lines after it are still records of their own.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Reads a text record by record. A long value is scanned in pieces,
    // with breathe (when given) called between them; its false stops the
    // reading.
    class Reader {
    public:
        explicit Reader(const QString& text, std::function<bool()> breathe = {});
        // A long value (of kSharedChars characters and more) comes as a view
        // of the text's own characters rather than a copy: only for a
        // reader whose fields are done with before the text goes.
        static constexpr qsizetype kSharedChars = 64 * 1024;
        void ShareLongValues(bool share) { m_share = share; }
        // The next record; false at the end of the text or when stopped.
        bool Next(QStringList& fields);
        bool Stopped() const { return m_stopped; }
        // The line (from 1) where the first quote that is never closed
        // opens; 0 when every quote is closed.
        long OpenQuoteLine() const { return m_openQuoteLine; }

    private:
        qsizetype find(QChar c, qsizetype from);
        // The first comma or line end from from (the end of the text when none).
        qsizetype fieldEnd(qsizetype from, bool commaEnds);
        bool breathe();
        long lineOf(qsizetype at) const;
        // The characters from..from+n of the text, as a view when long and shared.
        QString slice(qsizetype from, qsizetype n) const;

        const QString& m_text;
        std::function<bool()> m_breathe;
        qsizetype m_pos = 0;
        bool m_first = true;
        bool m_stopped = false;
        bool m_share = false;
        long m_openQuoteLine = 0;
    };
    // The leading integer of a value as the C library reads it; 0 when none.
    static long LeadingInteger(const QString& value);
};
