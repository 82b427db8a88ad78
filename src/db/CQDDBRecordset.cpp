/*
 * Runs one SQL statement on a CQDDBConnect and holds what it returns in memory. run either takes a
 * kept statement from the connection or prepares a new one, binds the parameters and steps it to
 * its end. It then keeps the rows as QVariant cells for cursor access, or hands them out as
 * QString or UTF-8 texts and leaves the set closed. Read-only statements go back to the
 * connection's cache; any other statement is finalised, and a schema change empties that cache.
 * The cursor moves and the field getters all work on m_rows through m_pos, which runs from -1
 * (before the first row) to the row count (after the last). Failures leave their text through
 * SetLastError.
 */
#include "db/CQDDBRecordset.h"

#include "db/CQDDBConnect.h"
#include "db/TxValueConv.h"
#include "platform/TextEncoding.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>
#include <cstring>

namespace {
const char kMsgOpen[] = "error executing the SQL statement";
const char kMsgCount[] = "error getting the record count";
const char kMsgPosition[] = "error determining the cursor position";
const char kMsgGetMax[] = "error getting the maximum number of records returned";
const char kMsgSetMax[] = "error setting the maximum number of records returned";
const char kMsgCloseRecordset[] = "error closing the record set";
const char kMsgMove[] = "error moving the cursor";
const char kMsgField[] = "error getting the field value";
const char kMsgToLong[] = "field data type conversion error, the value cannot be converted to an integer";
const char kMsgToFloat[] = "field data type conversion error, the value cannot be converted to a floating-point value";

// The code that locate gives when a field name or index is not found.
constexpr int kNoField = 1; // error code reported for an unknown field name or index

} // namespace

CQDDBRecordset::CQDDBRecordset(CQDDBConnect* connection) : m_conn(connection) {}

CQDDBRecordset::~CQDDBRecordset() {
    clearResult();
    m_conn = nullptr;
}

void CQDDBRecordset::SetLastError(const QString& message, int code, const QString& detail) {
    // Example: the message for moving the cursor, with code 3021 and "already at the end", gives
    // the text "error moving the cursor: 3021 already at the end;" and a newline.
    m_lastErrorCode = code;
    if (code != 0)
        m_lastError = QStringLiteral("%1: %2 %3;\n").arg(message).arg(code).arg(detail);
    else
        m_lastError = message + QLatin1Char('\n');
}

// Doubles each single quote for an SQL string literal, e.g. O'Neil becomes O''Neil.
void CQDDBRecordset::EscapeQuotes(QString& text) {
    text.replace(QLatin1Char('\''), QLatin1String("''"));
}

// Every run starts here, so a failed run leaves a closed, empty set with no stale rows or names.
void CQDDBRecordset::clearResult() {
    m_open = false;
    m_names.clear();
    m_declTypes.clear();
    m_rows.clear();
    m_pos = 0;
}

namespace {
// The bytes of the first maxChars characters of UTF-8 text p (n bytes): the
// cut falls before the lead byte of character maxChars + 1.
qsizetype RecordsetUtf8Prefix(const char* p, qsizetype n, int maxChars) {
    // Each character takes at least one byte, so n bytes can hold no more than n characters and
    // need no cut.
    if (n <= maxChars) return n;   // never more characters than bytes
    int chars = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them. For "aéb" (61 C3 A9
        // 62) with maxChars 2, the lead byte at index 3 is the third character, so the cut is 3
        // bytes.
        if ((static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) continue;
        if (chars++ == maxChars) return i;
    }
    return n;
}
} // namespace

QString CQDDBRecordset::StatementText(sqlite3_stmt* st, int c, int maxChars) {
    switch (sqlite3_column_type(st, c)) {
    // Integers are written in decimal, reals with 15 significant digits, and text or blob bytes as
    // UTF-8. A cut text skips TrimCellText; a whole one goes through it.
    case SQLITE_INTEGER: return QString::number(qint64(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QString::number(sqlite3_column_double(st, c), 'g', 15);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The blob pointer is taken before the byte count, the order SQLite asks for. A
        // zero-length value can give a null pointer, which counts here as 0 bytes.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
        const qsizetype n = bytes ? sqlite3_column_bytes(st, c) : 0;
        if (maxChars > 0) {
            const qsizetype head = RecordsetUtf8Prefix(bytes, n, maxChars);
            if (head < n) return platform::Utf8Text(QByteArrayView(bytes, head));
        }
        return TrimCellText(platform::Utf8Text(QByteArrayView(bytes, n)));
    }
    default: return QString(); // NULL
    }
}

char* CQDDBRecordset::Utf8Cells::room(qsizetype n) {
    const qsizetype at = used();
    // Growth is at least double and at least 64 KiB, so appending many cells copies the buffer
    // only a few times. Example: the first 10-byte cell on an empty buffer makes it 65536 bytes.
    // The caller writes its n bytes at the returned end and passes the count to add.
    if (bytes.size() - at < n) bytes.resize(std::max({at + n, 2 * bytes.size(), qsizetype(64 * 1024)}));
    return bytes.data() + at;
}

namespace {
bool IsAsciiText(const char* p, qsizetype n) {
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        // memcpy reads 8 bytes at any alignment. OR-ing the words keeps every high bit that was
        // set, so one test at the end covers every byte. With n of 0 (or a null p) the text counts
        // as ASCII.
        std::memcpy(&w, p + i, 8);
        high |= w;
    }
    for (; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}
} // namespace

void CQDDBRecordset::AddStatementUtf8(sqlite3_stmt* st, int c, Utf8Cells& cells) {
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
        qsizetype n = p ? sqlite3_column_bytes(st, c) : 0;
        // Example: "ab \r\n" leaves 2 bytes, which are copied as they are. A cell that is all
        // blanks adds an empty cell.
        if (IsAsciiText(p, n)) {
            // ASCII comes out of the string as it went in, less the trailing
            // blanks TrimCellText drops; other bytes take the string's way.
            while (n > 0 && (p[n - 1] == ' ' || (p[n - 1] >= '\t' && p[n - 1] <= '\r'))) --n;
            if (n > 0) std::memcpy(cells.room(n), p, size_t(n));
            cells.add(n);
            return;
        }
    }
    if (type == SQLITE_INTEGER) {
        // The digits QString::number writes, without a string in between.
        char* at = cells.room(24);
        const auto [end, ec] = std::to_chars(at, at + 24, qint64(sqlite3_column_int64(st, c)));
        cells.add(end - at);
        return;
    }
    // A NULL becomes an empty cell, the same as empty text, as in StatementText.
    if (type == SQLITE_NULL) {
        cells.add(0);
        return;
    }
    // Reals and non-ASCII text go through StatementText, so they match what ReadTexts would give.
    const QByteArray text = StatementText(st, c).toUtf8();
    if (!text.isEmpty()) std::memcpy(cells.room(text.size()), text.constData(), size_t(text.size()));
    cells.add(text.size());
}

bool CQDDBRecordset::Open(const QString& sql) { return Open(sql, QVariantList()); }

bool CQDDBRecordset::Open(const QString& sql, const QVariantList& params) { return run(sql, params, nullptr); }

bool CQDDBRecordset::ReadTexts(const QString& sql, const QVariantList& params, std::vector<QString>& cells) {
    cells.clear();
    return run(sql, params, &cells);
}

bool CQDDBRecordset::ReadTexts(const QString& sql, const QVariantList& params, std::vector<QString>& cells,
                               int maxChars) {
    cells.clear();
    return run(sql, params, &cells, nullptr, maxChars);
}

bool CQDDBRecordset::ReadUtf8Texts(const QString& sql, const QVariantList& params, Utf8Cells& cells) {
    cells.clear();
    // A step failure can leave part of the rows already appended; clearing hands back nothing
    // instead.
    if (run(sql, params, nullptr, &cells)) return true;
    cells.clear();
    return false;
}

bool CQDDBRecordset::run(const QString& sql, const QVariantList& params, std::vector<QString>* cells, Utf8Cells* utf8,
                        int cellChars) {
    clearResult();
    const QString msg = QString::fromLatin1(kMsgOpen);
    if (!m_conn || !m_conn->IsOpen()) {
        SetLastError(msg + QStringLiteral(": the connection is not open"));
        return false;
    }
    sqlite3* db = m_conn->GetConnection();
    const QByteArray text = sql.toUtf8();
    QStringList names, types;
    // A kept statement comes back with its column names and declared types. Null means this text
    // has to be prepared now.
    sqlite3_stmt* st = m_conn->TakeCachedStatement(text, &names, &types);
    if (!st) {
        const char* tail = nullptr;
        // The persistent flag tells the engine that the statement may live long, since a read-only
        // one is kept for reuse.
        const int prc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (prc != SQLITE_OK) {
            SetLastError(msg, prc, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        // The engine gives OK without a statement for text that is empty or only comments.
        if (!st) {
            SetLastError(msg + QStringLiteral(": empty statement"));
            return false;
        }
        // One statement per call: anything after it would otherwise be dropped unseen.
        for (const char* p = tail; p && *p; ++p) {
            // Only semicolons and white space may follow the statement, so "select 1; -- x" is
            // refused.
            if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p))) {
                sqlite3_finalize(st);
                SetLastError(msg + QStringLiteral(": more than one statement"));
                return false;
            }
        }
    }
    int rc = SQLITE_OK;
    // Parameters bind to the ? marks by position, starting at 1, in list order.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int at = i + 1;
        // A null QVariant binds NULL whatever its type. Bool binds as 0 or 1, QByteArray as a
        // blob, and any other type as its toString text.
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(st, at); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Bool: rc = sqlite3_bind_int64(st, at, v.toLongLong()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(st, at, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, because b and t are gone when the
            // case ends.
            rc = sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, at, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            SetLastError(msg, rc, QString::fromUtf8(sqlite3_errmsg(db)));
            // A read-only statement goes back to the cache even after a failed bind, so it is not
            // prepared again next time.
            if (sqlite3_stmt_readonly(st)) m_conn->KeepStatement(text, st, names, types);
            else sqlite3_finalize(st);
            return false;
        }
    }
    const int cols = sqlite3_column_count(st);
    // A kept statement's schema may have changed since; its column count tells.
    if (names.size() != cols) {
        // A newly prepared statement comes with no names, so these are filled on the first run.
        // The declared types are upper case, and empty for an expression column.
        names.clear();
        types.clear();
        for (int c = 0; c < cols; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(st, c));
        const char* decl = sqlite3_column_decltype(st, c);
        types << QString::fromUtf8(decl ? decl : "").toUpper();
        }
    }
    std::vector<std::vector<QVariant>> rows;
    long taken = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Rows beyond the limit are stepped but not stored, so the statement still reaches DONE.
        // Example: a limit of 100 on 150 rows stores 100 and steps 150. A limit of 0 keeps every
        // row.
        if (m_maxRecords > 0 && taken >= m_maxRecords) continue;
        ++taken;
        if (cells) {
            // Each cell as readText makes it, without a value in between.
            for (int c = 0; c < cols; ++c) cells->push_back(StatementText(st, c, cellChars));
            continue;
        }
        if (utf8) {
            for (int c = 0; c < cols; ++c) AddStatementUtf8(st, c, *utf8);
            continue;
        }
        // Integers are stored as qint64, so their type is LongLong, which readNumber and the piece
        // reader test for. A zero-length blob becomes an empty QByteArray instead of a null cell.
        std::vector<QVariant> row(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[size_t(c)] = QVariant(qint64(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: row[size_t(c)] = QVariant(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT:
                row[size_t(c)] = QVariant(platform::Utf8Text(QByteArrayView(
                    reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c))));
                break;
            case SQLITE_BLOB: {
                const void* b = sqlite3_column_blob(st, c);
                row[size_t(c)] = QVariant(b ? QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(st, c))
                                            : QByteArray("", 0));
                break;
            }
            default: break; // NULL
            }
        }
        rows.push_back(std::move(row));
    }
    // Any end other than DONE, such as busy or an error, fails the run. The local rows are
    // dropped, so the set stays closed.
    if (rc != SQLITE_DONE) {
        SetLastError(msg, rc, QString::fromUtf8(sqlite3_errmsg(db)));
        if (sqlite3_stmt_readonly(st)) m_conn->KeepStatement(text, st, names, types); // resets it
        else sqlite3_finalize(st);
        return false;
    }
    // Queries are kept for the next Open of the same text; changes are not
    // (their texts carry their values and rarely repeat).
    if (sqlite3_stmt_readonly(st)) {
        // KeepStatement resets the statement, so no lock outlives this call.
        m_conn->KeepStatement(text, st, names, types);
    } else {
        sqlite3_finalize(st);
        // After a change of the schema, the kept statements may name columns that no longer exist.
        if (CQDDBConnect::IsSchemaChange(sql)) m_conn->ForgetStatements();
    }
    // This is a statement without a result, such as an INSERT: the names stay empty too.
    if (cols == 0) return true; // no result: the set stays closed
    m_names = names;
    m_declTypes = types;
    if (cells || utf8) return true;   // the rows went out as texts: the set stays closed
    m_rows = std::move(rows);
    m_pos = 0;
    m_open = true;
    return true;
}

// Close fails on a set that was never opened, e.g. after a statement without a result or after a
// read as texts. For that reason the piece reader tests IsClosed before it closes.
bool CQDDBRecordset::Close() {
    if (!m_open) {
        SetLastError(QString::fromLatin1(kMsgCloseRecordset) + QStringLiteral(": the record set is not open"));
        return false;
    }
    clearResult();
    return true;
}

// A closed set counts as both at the end and at the start.
bool CQDDBRecordset::IsEOF() {
    if (!m_open) return true;
    return m_rows.empty() || m_pos >= long(m_rows.size());
}

bool CQDDBRecordset::IsBOF() {
    if (!m_open) return true;
    return m_pos < 0 || m_rows.empty();
}

bool CQDDBRecordset::MoveFirst() {
    if (!m_open) {
        SetLastError(QString::fromLatin1(kMsgMove));
        return false;
    }
    // On an empty set, position 0 already counts as the end for IsEOF.
    m_pos = 0;
    return true;
}

bool CQDDBRecordset::MoveLast() {
    if (!m_open) {
        SetLastError(QString::fromLatin1(kMsgMove));
        return false;
    }
    m_pos = m_rows.empty() ? 0 : long(m_rows.size()) - 1;
    return true;
}

bool CQDDBRecordset::MoveNext() {
    // MoveNext may step once past the last row, to the end position. A move from there fails with
    // code 3021, or with no code while the set is closed.
    if (!m_open || m_pos >= long(m_rows.size())) {
        SetLastError(QString::fromLatin1(kMsgMove), m_open ? 3021 : 0, QStringLiteral("already at the end"));
        return false;
    }
    ++m_pos;
    return true;
}

bool CQDDBRecordset::MovePrevious() {
    if (!m_open || m_pos < 0) {
        SetLastError(QString::fromLatin1(kMsgMove), m_open ? 3021 : 0, QStringLiteral("already at the start"));
        return false;
    }
    --m_pos;
    return true;
}

bool CQDDBRecordset::Move(long count) {
    if (!m_open) {
        SetLastError(QString::fromLatin1(kMsgMove));
        return false;
    }
    const long target = m_pos + count;
    // The target may be -1 or the row count. Example: with 3 rows at position 2, Move(1) reaches 3
    // (the end) and Move(2) fails.
    if (target < -1 || target > long(m_rows.size())) {
        SetLastError(QString::fromLatin1(kMsgMove), 3021, QStringLiteral("beyond the rows of the set"));
        return false;
    }
    m_pos = target;
    return true;
}

int CQDDBRecordset::GetRecordCount() {
    if (!m_open) return 0;
    // Counting also puts the cursor back on the first row, so a caller loses its place in the
    // middle of a walk.
    m_pos = 0;
    return int(m_rows.size());
}

long CQDDBRecordset::GetMaxRecords() { return m_maxRecords; }

bool CQDDBRecordset::SetMaxRecords(long maxRecords) {
    // A limit of 0 means no limit, as run tests for m_maxRecords > 0.
    if (maxRecords < 0) {
        SetLastError(QString::fromLatin1(kMsgSetMax));
        return false;
    }
    m_maxRecords = maxRecords;
    return true;
}

QString CQDDBRecordset::GetFieldName(int index) const {
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

QString CQDDBRecordset::GetFieldDeclType(int index) const {
    return index >= 0 && index < m_declTypes.size() ? m_declTypes.at(index) : QString();
}

// The column is resolved before the position is checked. An unknown field at the end therefore
// gives AtEof with no error text; only NoField sets one. Name lookup ignores case, and the first
// match wins.
CQDDBRecordset::Lookup CQDDBRecordset::locate(const QString* name, int index, const QVariant*& cell, int& column) {
    if (!m_open) return Lookup::NotOpen;
    column = -1;
    if (name) {
        for (int c = 0; c < m_names.size(); ++c) {
            if (m_names.at(c).compare(*name, Qt::CaseInsensitive) == 0) { column = c; break; }
        }
    } else if (index >= 0 && index < m_names.size()) {
        column = index;
    }
    if (m_pos < 0 || m_pos >= long(m_rows.size())) return Lookup::AtEof;
    if (column < 0) {
        SetLastError(QString::fromLatin1(kMsgField), kNoField,
                     name ? QStringLiteral("no field named %1").arg(*name)
                          : QStringLiteral("no field at index %1").arg(index));
        return Lookup::NoField;
    }
    cell = &m_rows[size_t(m_pos)][size_t(column)];
    return Lookup::Ok;
}

bool CQDDBRecordset::readText(const QString* name, int index, QString& value) {
    const QVariant* cell = nullptr;
    int column = -1;
    if (locate(name, index, cell, column) != Lookup::Ok) return false;
    QString out;
    // NULL gives empty text. Numbers are written as StatementText writes them, and every result
    // goes through TrimCellText.
    if (cell->isNull()) {
        out.clear();
    } else if (cell->typeId() == QMetaType::LongLong) {
        out = QString::number(cell->toLongLong());
    } else if (cell->typeId() == QMetaType::Double) {
        out = QString::number(cell->toDouble(), 'g', 15);
    } else if (cell->typeId() == QMetaType::QByteArray) {
        out = platform::Utf8Text(cell->toByteArray());
    } else {
        out = cell->toString(); // whole, whatever its length
    }
    value = TrimCellText(out);
    return true;
}

bool CQDDBRecordset::readNumber(const QString* name, int index, double* asFloat, long* asLong) {
    const QVariant* cell = nullptr;
    int column = -1;
    auto setZero = [&] {
        if (asFloat) *asFloat = 0;
        if (asLong) *asLong = 0;
    };
    // On AtEof the outputs are set to zero; on NotOpen or NoField they stay as they were.
    switch (locate(name, index, cell, column)) {
    case Lookup::NotOpen: return false;
    case Lookup::AtEof: setZero(); return false;
    case Lookup::NoField: return false;
    case Lookup::Ok: break;
    }
    // NULL reads as zero and counts as success.
    if (cell->isNull()) {
        setZero();
        return true;
    }
    // A long takes whole numbers of the 32-bit range, rounding a stored real.
    auto fitsLong = [](double d) { return std::isfinite(d) && d > double(INT_MIN) - 0.5 && d < double(INT_MAX) + 0.5; };
    bool ok = false;
    qint64 whole = 0;
    double real = 0;
    if (cell->typeId() == QMetaType::LongLong) {
        whole = cell->toLongLong();
        real = double(whole);
        ok = true;
    } else if (cell->typeId() == QMetaType::Double) {
        real = cell->toDouble();
        // The test rounds at the edges: 2147483647.4 rounds to INT_MAX, and 2147483647.5 is
        // refused.
        ok = !asLong || fitsLong(real);
        if (ok) whole = qint64(std::llround(real));
    } else if (cell->typeId() == QMetaType::QString) {
        const QString s = cell->toString().trimmed();
        if (asLong) {
            // For a long, text is read as an integer first, then as a real that is rounded, e.g. "
            // 12.6 " gives 13. A blob leaves ok false and fails.
            whole = s.toLongLong(&ok);
            if (!ok) {
                real = s.toDouble(&ok);
                ok = ok && fitsLong(real);
                if (ok) whole = qint64(std::llround(real));
            }
        } else {
            real = s.toDouble(&ok);
        }
    }
    // The range is the 32-bit one even where long is wider, so an integer of 3000000000 fails.
    if (asLong) ok = ok && whole >= INT_MIN && whole <= INT_MAX;
    if (!ok) {
        setZero();
        SetLastError(QString::fromLatin1(asLong ? kMsgToLong : kMsgToFloat));
        return false;
    }
    if (asFloat) *asFloat = real;
    if (asLong) *asLong = long(whole);
    return true;
}

bool CQDDBRecordset::readLong(const QString* name, int index, long& value) {
    return readNumber(name, index, nullptr, &value);
}

bool CQDDBRecordset::readFloat(const QString* name, int index, double& value) {
    return readNumber(name, index, &value, nullptr);
}

int CQDDBRecordset::readBytes(const QString* name, int index, void* buffer, int size) {
    const QVariant* cell = nullptr;
    int column = -1;
    if (locate(name, index, cell, column) != Lookup::Ok) return -1;
    // NULL and every cell type other than a blob give -1, text included.
    if (cell->isNull() || cell->typeId() != QMetaType::QByteArray) return -1;
    const QByteArray bytes = cell->toByteArray();
    // Returns 0 for an empty blob, for no room or for no buffer. Otherwise at most size bytes are
    // copied, e.g. 4 of a 10-byte blob when size is 4, and the count copied is returned.
    if (bytes.isEmpty() || size <= 0 || !buffer) return 0;
    const int n = qMin(size, int(bytes.size()));
    std::memcpy(buffer, bytes.constData(), size_t(n));
    return n;
}

// The name forms pass index -1, and the index forms pass a null name, which tells locate to use
// the index.
bool CQDDBRecordset::GetFieldText(const QString& name, QString& value) { return readText(&name, -1, value); }
bool CQDDBRecordset::GetFieldTextAt(int index, QString& value) { return readText(nullptr, index, value); }
bool CQDDBRecordset::GetFieldLong(const QString& name, long& value) { return readLong(&name, -1, value); }
bool CQDDBRecordset::GetFieldLongAt(int index, long& value) { return readLong(nullptr, index, value); }
bool CQDDBRecordset::GetFieldFloat(const QString& name, double& value) { return readFloat(&name, -1, value); }
bool CQDDBRecordset::GetFieldFloatAt(int index, double& value) { return readFloat(nullptr, index, value); }
int CQDDBRecordset::GetFieldBytes(const QString& name, void* buffer, int size) { return readBytes(&name, -1, buffer, size); }
int CQDDBRecordset::GetFieldBytesAt(int index, void* buffer, int size) { return readBytes(nullptr, index, buffer, size); }
