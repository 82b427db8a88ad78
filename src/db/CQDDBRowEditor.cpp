/*
 * Edits one row of a table, picked by a key column and key, or prepares a new row, through a
 * CQDDBRecordset that the first Open creates and later calls reuse. Open loads every column as
 * text, with a kind taken from its declared type. The setters change those texts and move the
 * editor from new to added, or from clean to edited, and Update turns the changed columns into one
 * insert or update statement. New keys come from NextKey, based on the table's largest key. When
 * the table has all six audit columns or an edit_flag column, Update and Delete fill them in, and
 * a row flagged D counts as deleted.
 */
#include "db/CQDDBRowEditor.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/TxValueConv.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <climits>
#include <cstdlib>

namespace {
// These are matched by exact, case-sensitive name in load, and only a table that has all six gets
// its audit columns filled in by Update.
const char* const kAuditColumns[] = {"created_by", "created_time", "created_from",
                                     "modified_by", "modified_time", "modified_from"};
// The engine's own "now" in the time layout; stands where the audit columns take the current time.
const char kNow[] = "datetime('now', 'localtime')";

} // namespace

CQDDBRowEditor::CQDDBRowEditor() = default;

// Closes the recordset if a statement left it open; the unique_ptr then frees it.
CQDDBRowEditor::~CQDDBRowEditor() {
    if (m_rs && !m_rs->IsClosed()) m_rs->Close();
}

// Maps a declared type to 0, 1 or 2, tested in that order on the upper-cased text: "bigint" gives
// 0, "VARCHAR(20)" gives 2, "DECIMAL(10,2)" gives 1, and a column with no declared type gives 2.
// sqlValue quotes only kind 2.
int CQDDBRowEditor::KindOfDeclType(const QString& declType) {
    const QString t = declType.toUpper();
    if (t.contains(QLatin1String("INT")) || t == QLatin1String("BOOLEAN")) return 0;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return 2;
    // REAL, FLOAT, DOUBLE, DECIMAL, NUMERIC, DATE and other numeric affinities
    return 1;
}

// A key above 0 opens that stored row as clean; any other key prepares a new row. The connection
// is used only on the first call, when the recordset is made, and later calls ignore it. The
// result is kept in m_loaded, which the getters, setters, Update and Delete check.
bool CQDDBRowEditor::Open(const QString& table, const QString& keyColumn, long key, CQDDBConnect* connection) {
    if (table.isEmpty() || keyColumn.isEmpty()) return false;
    m_table = table;
    m_keyColumn = keyColumn;
    m_key = key;
    m_state = key > 0 ? StateClean : StateNew;
    if (!m_rs) {
        if (!connection) return false;
        try {
            m_rs = std::make_unique<CQDDBRecordset>(connection);
            m_conn = connection;
        } catch (...) {
            return false;
        }
    }
    m_loaded = load();
    return m_loaded;
}

// For a new row no row needs to match: only the column names and declared types are used, and each
// value starts as the text NULL. For a stored row, a cell that cannot be read empties the column
// list.
bool CQDDBRowEditor::load() {
    const QString sql = QStringLiteral("select * from %1 where %2 = %3").arg(m_table, m_keyColumn).arg(m_key);
    if (!m_rs->Open(sql)) {
        m_columns.clear();
        m_columnCount = 0;
        m_loadedNames.clear();
        m_hasAudit = m_hasEditFlag = false;
        return false;
    }
    const QStringList names = m_rs->GetFieldNames();
    const int n = names.size();
    // A new row of the table loaded last: the column list is the same, only the values reset.
    const bool sameShape = m_state == StateNew && m_table == m_loadedTable && names == m_loadedNames &&
                           int(m_columns.size()) == n;
    // The kinds and the audit and edit_flag findings from the last load stay as they were.
    if (sameShape) {
        for (RowColumn& col : m_columns) {
            col.value = QStringLiteral("NULL");
            col.modified = false;
            col.null = false;
        }
    } else {
        std::vector<RowColumn> columns;
        columns.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            RowColumn col;
            col.name = names.at(i);
            col.kind = KindOfDeclType(m_rs->GetFieldDeclType(i));
            if (m_state == StateNew) {
                col.value = QStringLiteral("NULL");
            } else if (!m_rs->GetFieldText(col.name, col.value)) {
                m_rs->Close();
                m_columns.clear();
                m_columnCount = 0;
                m_loadedNames.clear();
                return false;
            }
            columns.push_back(col);
        }
        m_columns = std::move(columns);
        m_columnCount = n;
        m_loadedNames = names;
        m_loadedTable = m_table;
        int audit = 0;
        for (const char* a : kAuditColumns)
            if (findColumn(QString::fromLatin1(a)) >= 0) ++audit;
        m_hasAudit = audit == 6;
        m_hasEditFlag = findColumn(QStringLiteral("edit_flag")) >= 0;
    }
    if (!m_rs->IsClosed()) m_rs->Close();
    // A row whose edit_flag reads D was deleted by Delete's flagging path. It is refused and Open
    // reports failure, although its columns stay filled.
    if (m_hasEditFlag && m_state != StateNew &&
        TrimCellText(m_columns[size_t(findColumn(QStringLiteral("edit_flag")))].value) == QLatin1String("D"))
        return false;
    return true;
}

// Linear search with exact, case-sensitive names; returns -1 when the name is absent.
int CQDDBRowEditor::findColumn(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name) return int(i);
    return -1;
}

const RowColumn* CQDDBRowEditor::ColumnAt(int index) const {
    return index >= 0 && index < int(m_columns.size()) ? &m_columns[size_t(index)] : nullptr;
}

QString CQDDBRowEditor::GetLastError() const { return m_rs ? m_rs->GetLastError() : QString(); }

// A new row becomes added on its first change and stays added; a clean or edited row becomes
// edited. Update reads this state to choose between insert and update.
void CQDDBRowEditor::markModified(RowColumn& column) {
    column.modified = true;
    if (m_state == StateNew || m_state == StateAdded) m_state = StateAdded;
    else m_state = StateEdited;
}

// Indexes with findColumn unchecked, so it is called only for columns known to exist: the key
// column, or the audit and edit_flag columns once m_hasAudit or m_hasEditFlag is set.
void CQDDBRowEditor::setAutoColumn(const QString& name, const QString& value) {
    RowColumn& column = m_columns[size_t(findColumn(name))];
    column.value = value;
    column.null = false;
    markModified(column);
}

bool CQDDBRowEditor::GetText(const QString& column, QString& value) const {
    if (!m_loaded) return false;
    const int i = findColumn(column);
    if (i < 0) return false;
    value = m_columns[size_t(i)].value;
    return true;
}

// The key column is refused, so the key changes only through Update and NextKey. Every set clears
// the null flag, so a value set after SetNull is written as given.
bool CQDDBRowEditor::setAt(int index, const QString& value) {
    if (!m_loaded || index < 0 || index >= int(m_columns.size())) return false;
    RowColumn& col = m_columns[size_t(index)];
    if (col.name == m_keyColumn) return false;
    col.value = value;
    col.null = false;
    markModified(col);
    return true;
}

// SetText has already found the column, so findColumn cannot return -1 here. The null flag makes
// sqlValue write NULL whatever the text is.
bool CQDDBRowEditor::SetNull(const QString& column) {
    if (!SetText(column, QString())) return false;
    m_columns[size_t(findColumn(column))].null = true;
    return true;
}

bool CQDDBRowEditor::SetText(const QString& column, const QString& value) {
    if (!m_loaded || column == m_keyColumn) return false;
    return setAt(findColumn(column), value);
}

// A missing column gives 0 and still returns true. atol reads only the leading digits: "NULL"
// gives 0 and "12abc" gives 12.
bool CQDDBRowEditor::GetLong(const QString& column, long& value) const {
    if (!m_loaded) return false;
    const int i = findColumn(column);
    value = i < 0 ? 0 : std::atol(m_columns[size_t(i)].value.toLatin1().constData());
    return true;
}

bool CQDDBRowEditor::SetLong(const QString& column, long value) { return SetText(column, QString::number(value)); }

bool CQDDBRowEditor::GetFloat(const QString& column, double& value) const {
    if (!m_loaded) return false;
    const int i = findColumn(column);
    value = i < 0 ? 0.0 : std::strtod(m_columns[size_t(i)].value.toLatin1().constData(), nullptr);
    return true;
}

// %f always writes six decimals: 2.5 is stored as "2.500000" and 0.0000001 as "0.000000".
bool CQDDBRowEditor::SetFloat(const QString& column, double value) {
    return SetText(column, QString::asprintf("%f", value));
}

bool CQDDBRowEditor::GetTextAt(int index, QString& value) const {
    if (!m_loaded || index < 0 || index >= int(m_columns.size())) return false;
    value = m_columns[size_t(index)].value;
    return true;
}

bool CQDDBRowEditor::SetTextAt(int index, const QString& value) { return setAt(index, value); }

bool CQDDBRowEditor::GetLongAt(int index, long& value) const {
    if (!m_loaded || index < 0 || index >= int(m_columns.size())) return false;
    value = std::atol(m_columns[size_t(index)].value.toLatin1().constData());
    return true;
}

bool CQDDBRowEditor::SetLongAt(int index, long value) { return setAt(index, QString::number(value)); }

bool CQDDBRowEditor::GetFloatAt(int index, double& value) const {
    if (!m_loaded || index < 0 || index >= int(m_columns.size())) return false;
    value = std::strtod(m_columns[size_t(index)].value.toLatin1().constData(), nullptr);
    return true;
}

bool CQDDBRowEditor::SetFloatAt(int index, double value) { return setAt(index, QString::asprintf("%f", value)); }

void CQDDBRowEditor::SetAuditUser(long createdBy, const QString& createdFrom, long modifiedBy,
                                  const QString& modifiedFrom) {
    m_audit = {createdBy, createdFrom, modifiedBy, modifiedFrom};
}

// Returns the text that stands for the value in the statement, or a null QString, which Update
// takes as failure. For a number column, " -3.5e2 " gives -3.5e2, an empty value or NULL in any
// case gives NULL, and "12abc" is refused. Text is quoted with its quotes escaped, so empty text
// becomes ''.
QString CQDDBRowEditor::sqlValue(const RowColumn& column) const {
    if (column.null) return QStringLiteral("NULL");
    const QString lower = column.name.toLower();
    if (column.kind != 2) {
        // Numbers go into the statement unquoted, so only a number (or NULL)
        // may: any other text would become part of the SQL.
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString v = column.value.trimmed();
        if (v.isEmpty() || v.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QStringLiteral("NULL");
        return number.match(v).hasMatch() ? v : QString();
    }
    // The audit times carry the engine's "now" expression, set by Update itself.
    if (m_hasAudit && (lower == QLatin1String("created_time") || lower == QLatin1String("modified_time")))
        return column.value.isEmpty() ? QStringLiteral("NULL") : column.value;
    QString v = column.value;
    CQDDBRecordset::EscapeQuotes(v);
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A clean row writes nothing and returns false. On success the state turns clean and every
// modified flag clears; when the statement fails, m_key becomes -1.
bool CQDDBRowEditor::Update() {
    if (!m_loaded) return false;
    QString sql;
    if (m_state == StateNew || m_state == StateAdded) {
        // An insert always takes a fresh key, even when the key column was loaded or copied. A
        // NextKey of -1 stops before anything is written.
        const long key = NextKey();
        if (key == -1) return false;
        const int k = findColumn(m_keyColumn);
        if (k < 0) return false;
        m_columns[size_t(k)].value = QString::number(key);
        markModified(m_columns[size_t(k)]);
        m_key = key;
        // These are filled in after the caller's sets, so they override any values the caller gave
        // these columns.
        if (m_hasEditFlag) setAutoColumn(QStringLiteral("edit_flag"), QStringLiteral("A"));
        if (m_hasAudit) {
            // An audit user of 0 becomes the text NULL: sqlValue writes it as NULL for a number
            // column and as 'NULL' for a text column.
            setAutoColumn(QStringLiteral("created_by"),
                          m_audit.createdBy ? QString::number(m_audit.createdBy) : QStringLiteral("NULL"));
            setAutoColumn(QStringLiteral("created_from"), m_audit.createdFrom);
            setAutoColumn(QStringLiteral("created_time"), QString::fromLatin1(kNow));
        }
        QStringList names, values;
        // Only changed columns are listed, so the others take the table's defaults. The modified_
        // audit columns are left out of an insert.
        for (const RowColumn& col : m_columns) {
            if (!col.modified) continue;
            const QString lower = col.name.toLower();
            if (lower == QLatin1String("modified_by") || lower == QLatin1String("modified_time") ||
                lower == QLatin1String("modified_from"))
                continue;
            names << col.name;
            values << sqlValue(col);
            if (values.last().isNull()) return failValue(col);
        }
        sql = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
              QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
        // 0 marks an insert and 1 an update; only an update is checked afterwards for a matched
        // row.
        m_lastOperation = 0;
    } else if (m_state == StateEdited) {
        if (m_hasEditFlag) setAutoColumn(QStringLiteral("edit_flag"), QStringLiteral("E"));
        if (m_hasAudit) {
            setAutoColumn(QStringLiteral("modified_by"), QString::number(m_audit.modifiedBy));
            setAutoColumn(QStringLiteral("modified_from"), m_audit.modifiedFrom);
            setAutoColumn(QStringLiteral("modified_time"), QString::fromLatin1(kNow));
        }
        // Only what was set: a column loaded and left alone may have been
        // changed by another writer since, and keeps that change.
        QStringList pairs;
        for (const RowColumn& col : m_columns) {
            if (!col.modified) continue;
            const QString lower = col.name.toLower();
            // An update never rewrites the created_ audit columns, even if they were set.
            if (lower == QLatin1String("created_by") || lower == QLatin1String("created_time") ||
                lower == QLatin1String("created_from"))
                continue;
            const QString value = sqlValue(col);
            if (value.isNull()) return failValue(col);
            pairs << col.name + QStringLiteral(" = ") + value;
        }
        sql = QStringLiteral("update ") + m_table + QStringLiteral(" set ") + pairs.join(QStringLiteral(", ")) +
              QStringLiteral(" where %1 = %2").arg(m_keyColumn).arg(m_key);
        m_lastOperation = 1;
    } else {
        return false; // clean: nothing to write
    }
    m_lastStatement = sql;
    if (!m_rs->Open(sql)) {
        m_key = -1;
        return false;
    }
    if (!m_rs->IsClosed()) m_rs->Close();
    // An update that met no row (deleted meanwhile, or the key lost by an
    // earlier failure) wrote nothing.
    if (m_lastOperation == 1 && (!m_conn || !m_conn->GetConnection() ||
                                 sqlite3_changes(m_conn->GetConnection()) == 0)) {
        m_rs->SetLastError(QStringLiteral("error executing the SQL statement: no row of %1 has %2 = %3")
                               .arg(m_table, m_keyColumn)
                               .arg(m_key));
        m_key = -1;
        return false;
    }
    m_state = StateClean;
    for (RowColumn& col : m_columns) col.modified = false;
    return true;
}

// A value that cannot stand in the statement: the update fails as a refused statement would.
bool CQDDBRowEditor::failValue(const RowColumn& column) {
    // The error text goes to the recordset, because GetLastError reads it from there.
    m_rs->SetLastError(QStringLiteral("error executing the SQL statement: column %1 holds no number")
                           .arg(column.name));
    m_key = -1;
    return false;
}

// Only a stored row can be deleted. With an edit_flag column the row is kept and flagged D, which
// load then refuses; otherwise the row is removed. Afterwards the editor holds a new row with key
// -1 and empty texts, not the text NULL that load sets, so a following Update inserts under a
// fresh key.
bool CQDDBRowEditor::Delete() {
    if (!m_loaded || (m_state != StateEdited && m_state != StateClean)) return false;
    const QString sql = m_hasEditFlag
        ? QStringLiteral("update %1 set edit_flag = 'D' where %2 = %3").arg(m_table, m_keyColumn).arg(m_key)
        : QStringLiteral("delete from %1 where %2 = %3").arg(m_table, m_keyColumn).arg(m_key);
    m_lastStatement = sql;
    if (!m_rs->Open(sql)) return false;
    m_state = StateNew;
    m_key = -1;
    for (RowColumn& col : m_columns) {
        col.value = col.name == m_keyColumn ? QStringLiteral("-1") : QString();
        col.modified = false;
        col.null = false;
    }
    return true;
}

// Every column is marked changed, so the insert lists them all. Update replaces the key with one
// from NextKey, and the stored original is left as it was.
bool CQDDBRowEditor::SaveAsNew() {
    if (m_state != StateEdited && m_state != StateClean) return false;
    m_state = StateAdded;
    for (RowColumn& col : m_columns) col.modified = true;
    return Update();
}

// Copies by position, column by column, and takes the names from other as well. Table, key and
// state stay this editor's own. A kind mismatch returns false after the earlier columns have
// already been copied.
bool CQDDBRowEditor::CopyFrom(const CQDDBRowEditor& other) {
    if (m_columnCount != other.m_columnCount) return false;
    for (int i = 0; i < m_columnCount; ++i) {
        const RowColumn& src = other.m_columns[size_t(i)];
        RowColumn& dst = m_columns[size_t(i)];
        if (src.kind != dst.kind) return false;
        dst.name = src.name;
        dst.value = src.value;
        dst.modified = src.modified;
        dst.null = src.null;
    }
    return true;
}

// Asks the engine for one more than the largest key, then fits it to the block, which is
// m_keyMultiplier times m_keyBlock. Below two blocks the value is folded into the second block:
// with a block of 1000, 1 gives 1001, 1500 gives 1500 and 1000 gives 1000. A block of 0 or less,
// or a key above INT_MAX, gives -1.
long CQDDBRowEditor::NextKey() {
    if (!m_rs) return -1;
    const QString sql = QStringLiteral("select max(%1) + 1 as fieldcount from %2").arg(m_keyColumn, m_table);
    long value = 0;
    if (!m_rs->Open(sql) || !m_rs->GetFieldLong(QStringLiteral("fieldcount"), value)) {
        if (!m_rs->IsClosed()) m_rs->Close();
        return -1;
    }
    m_rs->Close();
    const long long block = static_cast<long long>(m_keyMultiplier) * m_keyBlock;
    if (block <= 0) return -1;
    long long key;
    if (value < 2 * block)
        key = block + (value % block);
    else
        key = value; // past the first block: keep counting upward, never wrap onto used keys
    if (key > INT_MAX) return -1;
    return long(key);
}
