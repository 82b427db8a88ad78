/*
 * Reads each given url_id's row with the list's own shown columns, one query per id, and hands all
 * rows to the list in a single AppendUrlRowTexts call.
 */
#include "support/SearchHits.h"

#include "db/CQDDBRecordset.h"
#include "views/CKVListModel.h"
#include "views/CTavlexView.h"

namespace tavlex_test {

bool ListAsSearchHits(CTavlexView& list, CQDDBConnect& connection, const QVector<long>& urlIds) {
    const QStringList columns = list.RowTextColumns();
    if (columns.isEmpty()) return false;
    const QString sql = QStringLiteral("select %1 from tx_url where url_id = ?").arg(columns.join(QStringLiteral(", ")));
    QVector<QStringList> rows;
    for (long id : urlIds) {
        CQDDBRecordset rs(&connection);
        std::vector<QString> cells;
        // Each cell is read to at most kMaxShownChars + 1 characters, and any failed read returns
        // before the list is touched. A result whose cell count differs from the column count is
        // skipped.
        if (!rs.ReadTexts(sql, {QVariant(qint64(id))}, cells, CKVListModel::kMaxShownChars + 1)) return false;
        if (cells.size() == size_t(columns.size())) rows.append(QStringList(cells.begin(), cells.end()));
    }
    return list.AppendUrlRowTexts(rows);
}

} // namespace tavlex_test
