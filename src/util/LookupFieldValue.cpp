#include "util/LookupFieldValue.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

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
