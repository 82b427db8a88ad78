/*
 * Splits a long query into keyed-range pieces. The constructor wraps the select in an outer
 * statement that keeps the rows whose key is above a bound, ordered by that key and limited to a
 * count. pieceParams appends that bound and the piece size to the caller's parameters. ReadPiece
 * and readCells each run one piece through a CQDDBRecordset. They then hand the last row's key to
 * took, which moves the bound forward, doubles the next piece's size and ends the reading after a
 * short piece. Every failure goes through fail, which keeps the engine's busy code apart so that
 * RetryPiece can read the same range again.
 */
#include "db/CQDDBPieceReader.h"

#include "db/CQDDBRecordset.h"

#include <QMetaType>

#include <sqlite3.h>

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

// Example: SetPieceRows(0, 0) gives pieces of 1 row each, and SetPieceRows(500, 100) starts at
// 100, since the first piece is never larger than the most.
void CQDDBPieceReader::SetPieceRows(int first, int most) {
    m_mostRows = std::max(1, most);
    m_nextRows = std::clamp(first, 1, m_mostRows);
}

void CQDDBPieceReader::fail(const QString& text, int code) {
    m_state = State::Failed;
    m_lastError = text;
    // The low byte of an extended result code is its primary code, so a busy variant such as a
    // busy snapshot also counts as busy here.
    m_failedBusy = (code & 0xff) == SQLITE_BUSY;
}

// Only a busy failure can be retried. m_lastKey and m_started stay as they were, so the next call
// asks for the same range again.
bool CQDDBPieceReader::RetryPiece() {
    if (!FailedBusy()) return false;
    m_state = State::Reading;
    m_failedBusy = false;
    m_lastError.clear();
    return true;
}

QVariantList CQDDBPieceReader::pieceParams() const {
    QVariantList params = m_params;
    // The caller's parameters come first, then the outer statement's two trailing ? in order: the
    // key bound and the limit. Before the first piece the bound is the lowest qint64, so the first
    // range starts below any other key.
    params << QVariant(m_started ? m_lastKey : std::numeric_limits<qint64>::min()) << QVariant(qint64(m_nextRows));
    return params;
}

// The match ignores case, as SQL column names do. With duplicate names the first one wins.
int CQDDBPieceReader::keyColumn(const CQDDBRecordset& rs) const {
    for (int c = 0; c < rs.m_names.size(); ++c)
        if (rs.m_names.at(c).compare(m_key, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// On a bad key the set is closed before the failure, so the caller is never left positioned in
// rows whose follow-up range could not be formed.
bool CQDDBPieceReader::took(long rows, bool keyOk, qint64 lastKey, CQDDBRecordset& rs) {
    if (!keyOk) {
        // Without an integer key the next range could not start after this one.
        if (!rs.IsClosed()) rs.Close();
        fail(QStringLiteral("error executing the SQL statement: the key %1 is not an integer column of the rows").arg(m_key));
        return false;
    }
    m_lastKey = lastKey;
    m_started = true;
    m_rowsRead += rows;
    ++m_pieces;
    // The limit was not reached, so no row above this piece's last key remained when it ran.
    if (rows < m_nextRows) m_state = State::Done;   // a short piece is the last one
    // With the default sizes the pieces run 200, 400, 800, 1600, 3200, then 5000 from there on.
    m_nextRows = int(std::min<qint64>(qint64(m_nextRows) * 2, m_mostRows));
    return true;
}

bool CQDDBPieceReader::ReadPiece(CQDDBRecordset& rs) {
    // After the end or a failure nothing is run and no error text is set again, so only the call
    // that met the failure reports it. A set left open is closed, so the caller does not walk
    // stale rows.
    if (m_state != State::Reading) {
        if (!rs.IsClosed()) rs.Close();
        return false;
    }
    if (!rs.Open(m_sql, pieceParams())) {
        fail(rs.GetLastError(), rs.GetLastErrorCode());
        return false;
    }
    const long rows = long(rs.m_rows.size());
    if (rows == 0) {
        m_state = State::Done;
        rs.Close();
        return false;
    }
    const int at = keyColumn(rs);
    // Because of the ORDER BY, the last row holds the highest key of the piece. run stores engine
    // integers as qint64, so a text or real key fails the LongLong test below.
    const QVariant& last = at >= 0 ? rs.m_rows.back()[size_t(at)] : QVariant();
    if (!took(rows, last.typeId() == QMetaType::LongLong, last.toLongLong(), rs)) return false;
    rs.MoveFirst();
    return true;
}

namespace {
// These overloads let readCells call either reader. The UTF-8 reader has no cut, so its cell
// length goes unused.
bool PieceReadCells(CQDDBRecordset& rs, const QString& sql, const QVariantList& params, std::vector<QString>& cells,
                    int cellChars) {
    return rs.ReadTexts(sql, params, cells, cellChars);
}
bool PieceReadCells(CQDDBRecordset& rs, const QString& sql, const QVariantList& params, CQDDBRecordset::Utf8Cells& cells,
                    int) {
    return rs.ReadUtf8Texts(sql, params, cells);
}
const QString& PieceCellText(const std::vector<QString>& cells, size_t i) { return cells[i]; }
QByteArrayView PieceCellText(const CQDDBRecordset::Utf8Cells& cells, size_t i) { return cells.cell(i); }
} // namespace

template <class Cells> bool CQDDBPieceReader::readCells(CQDDBRecordset& rs, Cells& cells) {
    cells.clear();
    if (m_state != State::Reading) return false;
    if (!PieceReadCells(rs, m_sql, pieceParams(), cells, m_cellChars)) {
        cells.clear();
        fail(rs.GetLastError(), rs.GetLastErrorCode());
        return false;
    }
    const int columns = rs.GetFieldCount();
    // The cells are flat, one row after another, so the row count is the cell count over the
    // column count. A statement without columns counts as no rows.
    const long rows = columns > 0 ? long(cells.size() / size_t(columns)) : 0;
    if (rows == 0) {
        m_state = State::Done;
        return false;
    }
    const int at = keyColumn(rs);
    bool keyOk = false;
    // This is the key cell of the last row, e.g. 4 rows of 3 columns with the key at column 0 give
    // cell 9. Integer cells are written whole, so a cut set by SetCellChars never shortens a key.
    const qint64 last = at >= 0 ? PieceCellText(cells, size_t(rows - 1) * size_t(columns) + size_t(at)).toLongLong(&keyOk) : 0;
    if (!took(rows, keyOk, last, rs)) {
        cells.clear();
        return false;
    }
    return true;
}

bool CQDDBPieceReader::ReadPieceTexts(CQDDBRecordset& rs, std::vector<QString>& cells) { return readCells(rs, cells); }

bool CQDDBPieceReader::ReadPieceUtf8(CQDDBRecordset& rs, CQDDBRecordset::Utf8Cells& cells) { return readCells(rs, cells); }
