/*
 * Creates a bookmark file from the template and fills it for tests. The builder holds one
 * connection for its whole life. AddFolder and AddBookmark both go through addRow, which inserts
 * with the row editor and then may rewrite edit_flag by SQL. The free functions read or write the
 * file through connections of their own.
 */
#include "support/BookmarkFileBuilder.h"

#include <QFile>

#include <sqlite3.h>

#include "db/CDBTemplate.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"

namespace tavlex_test {

BookmarkFileBuilder::BookmarkFileBuilder(const QString& path) : m_path(path) {
    // The open is tried only when the template was written; m_ok is false if either step fails,
    // and no other method checks it.
    m_ok = CDBTemplate::Write(path) && m_conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword());
}

BookmarkFileBuilder::~BookmarkFileBuilder() { m_conn.Close(); }

bool BookmarkFileBuilder::Exec(const QString& sql) {
    CQDDBRecordset rs(&m_conn);
    return rs.Open(sql);
}

// Any failing step returns -1, and a row already saved by Update stays when the edit_flag rewrite
// fails. Example: tx_url, url_id, id 7 and editFlag "D" give update tx_url set edit_flag = 'D'
// where url_id = 7; a null editFlag writes NULL, and an empty one writes ''.
long BookmarkFileBuilder::addRow(const QString& table, const QString& key, const QMap<QString, QString>& values,
                                 const QString& editFlag) {
    CQDDBRowEditor row;
    if (!row.Open(table, key, -1, &m_conn)) return -1;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!row.SetText(it.key(), it.value())) return -1;
    if (!row.Update()) return -1;
    const long id = row.GetKeyValue();
    if (editFlag != QLatin1String("A")) {
        QString flag = editFlag;
        CQDDBRecordset::EscapeQuotes(flag);
        const QString value = editFlag.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(flag);
        if (!Exec(QStringLiteral("update %1 set edit_flag = %2 where %3 = %4").arg(table, value, key).arg(id)))
            return -1;
    }
    return id;
}

long BookmarkFileBuilder::AddFolder(long parentId, const QString& name, const QString& editFlag,
                                    const QMap<QString, QString>& extra) {
    // Name and parent go in after the copy of extra, so they replace any same-named keys from it.
    QMap<QString, QString> values = extra;
    values.insert(QStringLiteral("type_name"), name);
    values.insert(QStringLiteral("parent_id"), QString::number(parentId));
    return addRow(QStringLiteral("tx_type"), QStringLiteral("type_id"), values, editFlag);
}

long BookmarkFileBuilder::AddBookmark(long folderId, const QString& name, const QString& address,
                                      const QMap<QString, QString>& extra, const QString& editFlag) {
    QMap<QString, QString> values = extra;
    values.insert(QStringLiteral("url_type_id"), QString::number(folderId));
    values.insert(QStringLiteral("url_name"), name);
    values.insert(QStringLiteral("url_address"), address);
    return addRow(QStringLiteral("tx_url"), QStringLiteral("url_id"), values, editFlag);
}

bool BookmarkFileBuilder::SetFileProperty(const QString& column, const QString& value) {
    CQDDBRowEditor row;
    // Opens the tx_file row whose file_id is 1 and saves the one column.
    return row.Open(QStringLiteral("tx_file"), QStringLiteral("file_id"), 1, &m_conn) &&
           row.SetText(column, value) && row.Update();
}

QString UrlCell(CQDDBConnect& conn, long urlId, const QString& column) {
    CQDDBRecordset rs(&conn);
    // NULL comes back as the text <null>, so a cell holding that text reads the same; column and
    // urlId are pasted into the SQL as given.
    if (!rs.Open(QStringLiteral("select ifnull(%1, '<null>') as v from tx_url where url_id = %2").arg(column).arg(urlId)) ||
        rs.IsEOF())
        return QStringLiteral("<no row>");
    QString v;
    rs.GetFieldText(QStringLiteral("v"), v);
    return v;
}

QString UrlCell(const QString& path, long urlId, const QString& column) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return QStringLiteral("<no file>");
    return UrlCell(conn, urlId, column);
}

QString Scalar(const QString& path, const QString& sql) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return QStringLiteral("<no file>");
    CQDDBRecordset rs(&conn);
    QString v;
    if (!rs.Open(sql) || rs.IsEOF() || !rs.GetFieldText(QStringLiteral("v"), v)) return QStringLiteral("<none>");
    return v;
}

bool ExecAsAnotherProgram(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // Read-write without the create flag, so a missing path fails instead of making an empty
    // database.
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        // Waits up to 5000 ms on locks, such as those the builder's open connection may hold,
        // before failing as busy.
        sqlite3_busy_timeout(db, 5000);
        ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

QString FileColumn(const QString& path, const QString& column) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return QStringLiteral("<no file>");
    CQDDBRecordset rs(&conn);
    QString v;
    if (!rs.Open(QStringLiteral("select %1 from tx_file").arg(column)) || !rs.GetFieldText(column, v))
        return QStringLiteral("<no value>");
    return v;
}

} // namespace tavlex_test
