#pragma once
// Reads the rows of a long query in pieces, in the order of an integer key.
// Each piece is a statement of its own (a keyed range: the rows whose key is
// above the last one read, at most so many), run to its end before its rows
// are handed out, so no statement and no lock is held between two pieces:
// the caller may let events in there, and other connections may write.

#include "db/CQDDBRecordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <vector>

class CQDDBConnect;

class CQDDBPieceReader {
public:
    // select: a query without ORDER BY or LIMIT whose columns include key, a
    // column of unique integers (an INTEGER PRIMARY KEY); its ? parameters
    // take params, in order.
    CQDDBPieceReader(CQDDBConnect* connection, const QString& select, const QString& key,
                     const QVariantList& params = {});

    // Rows of the first piece, and the most of any later one: each piece is
    // twice the one before, so the first rows come at once and long results
    // go in few statements.
    void SetPieceRows(int first, int most);
    // ReadPieceTexts cuts each text cell after maxChars characters (0, the
    // default: whole), as CQDDBRecordset::ReadTexts does.
    void SetCellChars(int maxChars) { m_cellChars = maxChars > 0 ? maxChars : 0; }

    // The next piece into rs, positioned on its first row. False when there
    // is none: at the end of the rows, or on a failure, which only the call
    // that met it reports (Failed, GetLastError); later calls read nothing.
    bool ReadPiece(CQDDBRecordset& rs);

    // The same, the piece's rows handed out as texts (CQDDBRecordset::ReadTexts,
    // cut as SetCellChars says):
    // GetFieldCount cells a row, row after row; rs only runs the statement
    // and names the columns.
    bool ReadPieceTexts(CQDDBRecordset& rs, std::vector<QString>& cells);
    // The same in UTF-8 (CQDDBRecordset::ReadUtf8Texts).
    bool ReadPieceUtf8(CQDDBRecordset& rs, CQDDBRecordset::Utf8Cells& cells);

    bool AtEnd() const { return m_state != State::Reading; }
    bool Failed() const { return m_state == State::Failed; }
    // The failure was another program's hold of the file keeping the piece
    // out (the engine's busy code): nothing of the piece was taken, and
    // RetryPiece makes the next call read it again.
    bool FailedBusy() const { return Failed() && m_failedBusy; }
    bool RetryPiece();
    QString GetLastError() const { return m_lastError; }
    long GetRowsRead() const { return m_rowsRead; }
    int GetPieceCount() const { return m_pieces; }   // pieces handed out

private:
    enum class State { Reading, Done, Failed };
    void fail(const QString& text, int code = 0);
    QVariantList pieceParams() const;
    int keyColumn(const CQDDBRecordset& rs) const;   // -1 without one
    // After a piece of rows whose last key is lastKey: true, or false when the key was not an integer.
    bool took(long rows, bool keyOk, qint64 lastKey, CQDDBRecordset& rs);
    // ReadPieceTexts and ReadPieceUtf8, for either kind of cells.
    template <class Cells> bool readCells(CQDDBRecordset& rs, Cells& cells);

    CQDDBConnect* m_conn;
    QString m_sql;
    QString m_key;
    QVariantList m_params;
    int m_nextRows = 200;
    int m_mostRows = 5000;
    int m_cellChars = 0;
    bool m_started = false;
    qint64 m_lastKey = 0;
    State m_state = State::Reading;
    bool m_failedBusy = false;
    long m_rowsRead = 0;
    int m_pieces = 0;
    QString m_lastError;
};
