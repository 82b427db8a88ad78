#include "db/CQDDBPieceReader.h"

#include "db/CQDDBRecordset.h"

#include <QMetaType>

#include <algorithm>
#include <limits>

CQDDBPieceReader::CQDDBPieceReader(CQDDBConnect* connection, const QString& select, const QString& key,
                                   const QVariantList& params)
    : m_conn(connection), m_key(key), m_params(params) {
    // The engine folds the inner query into this one: the key range and the
    // order use the key itself (the rowid), or the index that serves the
    // inner condition, so a piece costs what its own rows cost.
    m_sql = QStringLiteral("select * from (%1) where %2 > ? order by %2 limit ?").arg(select, key);
}

void CQDDBPieceReader::SetPieceRows(int first, int most) {
    m_mostRows = std::max(1, most);
    m_nextRows = std::clamp(first, 1, m_mostRows);
}

void CQDDBPieceReader::fail(const QString& text) {
    m_state = State::Failed;
    m_lastError = text;
}

bool CQDDBPieceReader::ReadPiece(CQDDBRecordset& rs) {
    if (m_state != State::Reading) {
        if (!rs.IsClosed()) rs.Close();
        return false;
    }
    QVariantList params = m_params;
    params << QVariant(m_started ? m_lastKey : std::numeric_limits<qint64>::min()) << QVariant(qint64(m_nextRows));
    if (!rs.Open(m_sql, params)) {
        fail(rs.GetLastError());
        return false;
    }
    const long rows = long(rs.m_rows.size());
    if (rows == 0) {
        m_state = State::Done;
        rs.Close();
        return false;
    }
    int keyAt = -1;
    for (int c = 0; c < rs.m_names.size() && keyAt < 0; ++c)
        if (rs.m_names.at(c).compare(m_key, Qt::CaseInsensitive) == 0) keyAt = c;
    const QVariant& last = keyAt >= 0 ? rs.m_rows.back()[size_t(keyAt)] : QVariant();
    if (last.typeId() != QMetaType::LongLong) {
        // Without an integer key the next range could not start after this one.
        rs.Close();
        fail(QStringLiteral("error executing the SQL statement: the key %1 is not an integer column of the rows").arg(m_key));
        return false;
    }
    m_lastKey = last.toLongLong();
    m_started = true;
    m_rowsRead += rows;
    ++m_pieces;
    if (rows < m_nextRows) m_state = State::Done;   // a short piece is the last one
    m_nextRows = int(std::min<qint64>(qint64(m_nextRows) * 2, m_mostRows));
    rs.MoveFirst();
    return true;
}
