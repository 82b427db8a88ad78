#include "check/CUrlStatusOps.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

namespace {
QString yn(bool on) { return on ? QStringLiteral("'Y'") : QStringLiteral("'N'"); }
} // namespace

bool CUrlStatusOps::DeleteInvalidUrls(CQDDBConnect* connection) {
    if (!connection || !connection->IsOpen()) return false;
    CQDDBRecordset rs(connection);
    return rs.Open(QStringLiteral("delete from tx_url where url_isvalid = 'N'"));
}

bool CUrlStatusOps::MarkDuplicateUrls(CQDDBConnect* connection) {
    if (!connection || !connection->IsOpen()) return false;
    CQDDBRecordset rows(connection);
    if (!rows.Open(QStringLiteral("select url_id, url_address from tx_url \t\torder by url_id asc")) ||
        !rows.MoveFirst())
        return false;
    // One transaction: a large file is marked with one write to the disk.
    const bool inTrans = connection->BeginTrans();
    CQDDBRecordset update(connection);
    for (; !rows.IsEOF(); rows.MoveNext()) {
        QString address;
        long id = 0;
        if (!rows.GetFieldTextAt(1, address) || !rows.GetFieldLongAt(0, id)) continue;
        CQDDBRecordset::EscapeQuotes(address);
        update.Open(QStringLiteral("update tx_url set url_isduplicated = 'Y' \t\t\t\twhere (url_address = '") + address +
                    QStringLiteral("') and (url_id > ") + QString::number(id) + QStringLiteral(")"));
    }
    if (inTrans && !connection->CommitTrans()) connection->RollbackTrans();
    return true;
}

bool CUrlStatusOps::WriteStatusFlags(CQDDBConnect* connection, const QList<long>& urlIds, bool valid,
                                     bool duplicated, bool updated) {
    if (!connection || !connection->IsOpen()) return false;
    for (long id : urlIds) {
        CQDDBRecordset rs(connection);
        if (!rs.Open(QStringLiteral("update tx_url set url_isvalid = %1, url_isduplicated = %2, url_isupdated = %3, "
                                    "edit_flag = 'E' where url_id = %4")
                         .arg(yn(valid), yn(duplicated), yn(updated))
                         .arg(id)))
            return false;
    }
    return true;
}

bool CUrlStatusOps::ReadStatusFlags(CQDDBConnect* connection, long urlId, bool& valid, bool& duplicated,
                                    bool& updated) {
    if (!connection || !connection->IsOpen()) return false;
    CQDDBRecordset rs(connection);
    if (!rs.Open(QStringLiteral("select url_isvalid, url_isduplicated, url_isupdated from tx_url where url_id = %1")
                     .arg(urlId)) ||
        rs.IsEOF())
        return false;
    QString v, d, u;
    rs.GetFieldTextAt(0, v);
    rs.GetFieldTextAt(1, d);
    rs.GetFieldTextAt(2, u);
    valid = v == QLatin1String("Y");
    duplicated = d == QLatin1String("Y");
    updated = u == QLatin1String("Y");
    return true;
}
