#include "util/LookupFieldValue.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"
#include "util/TextUtil.h"

#include <sqlite3.h>

#include <algorithm>

QString LookupFieldValue(CQDDBConnect* connection, const QString& table, const QString& keyColumn,
                         const QString& valueColumn, long key) {
    if (!connection)
        return QString();
    CQDDBRecordset rs(connection);
    const QString sql = QStringLiteral("select %1 from %2 where %3 = %4")
                            .arg(valueColumn, table, keyColumn, QString::number(key));
    if (!rs.Open(sql))
        return QString();
    QString value;
    if (!rs.IsClosed() && !rs.IsEOF() && !rs.GetFieldText(valueColumn, value))
        value.clear();
    if (!rs.IsClosed())
        rs.Close();
    return value;
}

namespace {
bool IsUtf8File(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma encoding", -1, &st, nullptr) != SQLITE_OK) return false;
    const bool utf8 = sqlite3_step(st) == SQLITE_ROW &&
                      qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "UTF-8") == 0;
    sqlite3_finalize(st);
    return utf8;
}
} // namespace

QString LookupFieldValuePrefix(CQDDBConnect* connection, const QString& table, const QString& valueColumn, long key,
                               int maxChars, bool* longer) {
    if (longer) *longer = false;
    if (!connection || !connection->IsOpen() || maxChars <= 0) return QString();
    sqlite3* db = connection->GetConnection();
    // The stored bytes themselves, as far as maxChars characters can reach
    // (four bytes each at most): only those pages are read.
    sqlite3_blob* blob = nullptr;
    const QByteArray t = table.toUtf8(), c = valueColumn.toUtf8();
    if (IsUtf8File(db) && sqlite3_blob_open(db, "main", t.constData(), c.constData(), key, 0, &blob) == SQLITE_OK) {
        const qint64 size = sqlite3_blob_bytes(blob);
        const int want = int(std::min<qint64>(size, qint64(maxChars) * 4));
        QByteArray bytes(want, Qt::Uninitialized);
        const bool read = sqlite3_blob_read(blob, bytes.data(), want, 0) == SQLITE_OK;
        sqlite3_blob_close(blob);
        if (read) {
            // A character cut at the end of the bytes read is left out.
            int end = want;
            if (want < size) {
                int back = end;
                while (back > 0 && (uchar(bytes[back - 1]) & 0xC0) == 0x80) --back;
                if (back > 0 && uchar(bytes[back - 1]) >= 0xC0) end = back - 1;
            }
            const QString text = QString::fromUtf8(bytes.constData(), end);
            const QString shown = LeftChars(text, maxChars);
            const bool more = want < size || shown.size() < text.size();
            if (longer) *longer = more;
            // A value read whole loses its trailing blanks, as every cell read does.
            return more ? shown : TrimCellText(shown);
        }
    } else if (blob) {
        sqlite3_blob_close(blob);
    }
    // Not a text the bytes can be taken from (NULL, a number, another
    // encoding): the engine cuts it.
    CQDDBRecordset rs(connection);
    if (!rs.Open(QStringLiteral("select substr(%1, 1, %2), length(%1) > %2 from %3 where rowid = %4")
                     .arg(valueColumn)
                     .arg(maxChars)
                     .arg(table)
                     .arg(key)) ||
        rs.IsEOF())
        return QString();
    QString value, more;
    rs.GetFieldTextAt(0, value);
    rs.GetFieldTextAt(1, more);
    const bool cut = more == QLatin1String("1");
    if (longer) *longer = cut;
    return cut ? LeftChars(value, maxChars) : value;
}
