/*
 * Reads one bookmark's valid, duplicated and updated flags from its tx_url row.
 */
#include "check/CUrlStatusOps.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

bool CUrlStatusOps::ReadStatusFlags(CQDDBConnect* connection, long urlId, bool& valid, bool& duplicated,
                                    bool& updated) {
    // On any false return the three out-flags keep whatever the caller passed in.
    if (!connection || !connection->IsOpen()) return false;
    CQDDBRecordset rs(connection);
    // An id with no row gives EOF and returns false.
    if (!rs.Open(QStringLiteral("select url_isvalid, url_isduplicated, url_isupdated from tx_url where url_id = %1")
                     .arg(urlId)) ||
        rs.IsEOF())
        return false;
    QString v, d, u;
    rs.GetFieldTextAt(0, v);
    rs.GetFieldTextAt(1, d);
    rs.GetFieldTextAt(2, u);
    // Only the exact text "Y" counts as set; "y", "N" or an empty field all give false.
    valid = v == QLatin1String("Y");
    duplicated = d == QLatin1String("Y");
    updated = u == QLatin1String("Y");
    return true;
}
