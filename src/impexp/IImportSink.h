#pragma once
// What an importer's parser reports while it reads a file: folders that
// begin and end (nested), bookmarks inside the folder at hand, and errors.
// A parser knows no database and no window; the import task's sink writes
// the rows, a test's sink records them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Column values of one row to insert (tx_type or tx_url), by column name.
using ImportRowValues = QList<QPair<QString, QString>>;

class IImportSink {
public:
    virtual ~IImportSink() = default;

    // The number of items the parser expects, for the progress bar (may be
    // too small or 0; the import goes on regardless).
    virtual void SetTotal(unsigned long total) {}
    // A folder begins inside the folder at hand. False when it could not be
    // made: what the parser reports until its EndFolder is dropped.
    virtual bool BeginFolder(const QString& name) = 0;
    // A bookmark in the folder at hand; a null notes text means none.
    // False when it was not added.
    virtual bool AddBookmark(const QString& name, const QString& address, const QString& notes) = 0;
    // The same with the name as the UTF-8 bytes of its text, as a parser
    // that reads bytes may hand on a long name without turning it into text
    // and back. By default they become text.
    virtual bool AddBookmarkUtf8(const QByteArray& name, const QString& address, const QString& notes) {
        return AddBookmark(QString::fromUtf8(name), address, notes);
    }
    // For importers that carry whole rows (another bookmark file, CSV
    // columns): a folder or bookmark with these column values; the key and
    // the parent are the sink's. By default only the name, address and notes go on.
    virtual bool BeginFolderRow(const ImportRowValues& row) { return BeginFolder(Value(row, "type_name")); }
    virtual bool AddBookmarkRow(const ImportRowValues& row) {
        return AddBookmark(Value(row, "url_name"), Value(row, "url_address"), Value(row, "url_notes"));
    }
    // The folder of the last BeginFolder ends.
    virtual void EndFolder() = 0;
    // Something in the file could not be read; the parser goes on when it can.
    virtual void Error(const QString& text) {}
    // Asked between items: false stops the parse (Cancel).
    virtual bool KeepGoing() { return true; }
    // Asked between the pieces of one long value: lets waiting events in
    // at once; false stops the parse.
    virtual bool Breathe() { return KeepGoing(); }

    // The value of a column in row; null when the row has none.
    static QString Value(const ImportRowValues& row, const char* column) {
        for (const auto& kv : row)
            if (kv.first.compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return kv.second;
        return QString();
    }
};
