#pragma once
// Builds small bookmark files for tests: a new file from the built-in
// template, then folders and bookmarks added through the row editor.

#include "db/CQDDBConnect.h"

#include <QMap>
#include <QString>

namespace tavlex_test {

class BookmarkFileBuilder {
public:
    // Writes the template to path and opens it; ok() tells whether that worked.
    explicit BookmarkFileBuilder(const QString& path);
    ~BookmarkFileBuilder();

    bool ok() const { return m_ok; }
    QString path() const { return m_path; }
    CQDDBConnect& connection() { return m_conn; }

    // New folder under parentId (0: top of the file); returns its type_id, -1 on failure.
    // editFlag: the row's edit_flag after the insert ('A' as the row editor
    // writes it; "D", "X", or a null QString for NULL to make hidden rows).
    long AddFolder(long parentId, const QString& name, const QString& editFlag = QStringLiteral("A"),
                   const QMap<QString, QString>& extra = {});
    // New bookmark in folderId; extra sets further tx_url columns by name.
    long AddBookmark(long folderId, const QString& name, const QString& address,
                     const QMap<QString, QString>& extra = {}, const QString& editFlag = QStringLiteral("A"));
    // Sets tx_file columns of the one file row.
    bool SetFileProperty(const QString& column, const QString& value);
    bool Exec(const QString& sql);
    void Close() { m_conn.Close(); }

private:
    long addRow(const QString& table, const QString& key, const QMap<QString, QString>& values,
                const QString& editFlag);
    QString m_path;
    CQDDBConnect m_conn;
    bool m_ok = false;
};

// A tx_url cell as text: "<null>" for NULL, "<no row>" when the bookmark is missing.
QString UrlCell(CQDDBConnect& conn, long urlId, const QString& column);
// The same through a connection of its own: "<no file>" when the file does not open.
QString UrlCell(const QString& path, long urlId, const QString& column);

// The column v of the first row of sql on the file at path, through a
// connection of its own: "<no file>" when it does not open, "<none>" when
// nothing is read.
QString Scalar(const QString& path, const QString& sql);

// The tx_file column of the file at path, read through a connection of its
// own: "<no file>" when it does not open, "<no value>" when nothing is read.
QString FileColumn(const QString& path, const QString& column);

// Runs sql on the file at path as another program would: a plain SQLite
// handle of its own, without the settings the program's connections make
// (it may rewrite the schema by hand). True when every statement ran.
bool ExecAsAnotherProgram(const QString& path, const QString& sql);

} // namespace tavlex_test
