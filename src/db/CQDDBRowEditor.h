#pragma once
// One row of one table, addressed by key column and key value: loads it (or
// only the column list for a new row), typed get and set by column name, and
// writes it back with an INSERT or UPDATE built from the values. An UPDATE
// sets only the columns set since the row was loaded (and the edit flag), so
// what another writer changed in the others meanwhile stays. Allocates the
// keys of new rows. Nothing throws.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CQDDBConnect;
class CQDDBRecordset;

struct RowColumn {
    QString name;
    int kind = 2;          // 0 integer, 1 other number or date, 2 text
    QString value;         // always the plain text
    bool modified = false;
    bool null = false;     // set by SetNull: written as NULL, whatever the kind
};

struct RowAuditInfo {
    long createdBy = 0;
    QString createdFrom;
    long modifiedBy = 0;
    QString modifiedFrom;
};

class CQDDBRowEditor {
public:
    enum State { StateNew = 0, StateAdded = 1, StateEdited = 2, StateClean = 3 };

    CQDDBRowEditor();
    virtual ~CQDDBRowEditor();
    CQDDBRowEditor(const CQDDBRowEditor&) = delete;
    CQDDBRowEditor& operator=(const CQDDBRowEditor&) = delete;

    // key <= 0: a new row (only the column list is loaded).
    bool Open(const QString& table, const QString& keyColumn, long key, CQDDBConnect* connection);

    bool GetText(const QString& column, QString& value) const;
    bool SetText(const QString& column, const QString& value);
    // The column becomes NULL (a text column too, where SetText("") gives '').
    bool SetNull(const QString& column);
    bool GetLong(const QString& column, long& value) const;
    bool SetLong(const QString& column, long value);
    bool GetFloat(const QString& column, double& value) const;
    bool SetFloat(const QString& column, double value);
    bool GetTextAt(int index, QString& value) const;
    bool SetTextAt(int index, const QString& value);
    bool GetLongAt(int index, long& value) const;
    bool SetLongAt(int index, long value);
    bool GetFloatAt(int index, double& value) const;
    bool SetFloatAt(int index, double value);

    bool Update();
    bool Delete();
    bool SaveAsNew();
    bool CopyFrom(const CQDDBRowEditor& other);
    long NextKey();

    long GetKeyValue() const { return m_loaded ? m_key : -1; }
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    bool IsNew() const { return m_state == StateNew; }
    bool IsModified() const { return m_state == StateAdded || m_state == StateEdited; }
    QString GetTableName() const { return m_loaded ? m_table : QString(); }
    void SetAuditUser(long createdBy, const QString& createdFrom, long modifiedBy, const QString& modifiedFrom);
    void SetKeyMultiplier(long multiplier) { m_keyMultiplier = multiplier; }

    int GetColumnCount() const { return m_columnCount; }
    const RowColumn* ColumnAt(int index) const;
    // The statement the last Update built (for diagnosis and tests).
    QString GetLastStatement() const { return m_lastStatement; }
    int GetLastOperation() const { return m_lastOperation; }   // 0 insert, 1 update
    QString GetLastError() const;

    static int KindOfDeclType(const QString& declType);

private:
    bool load();
    int findColumn(const QString& name) const;
    void markModified(RowColumn& column);
    // Sets a column the editor fills itself (edit flag, audit columns); it exists.
    void setAutoColumn(const QString& name, const QString& value);
    QString sqlValue(const RowColumn& column) const;   // null: not a value for the column
    bool failValue(const RowColumn& column);
    bool setAt(int index, const QString& value);

    QString m_table;
    QString m_keyColumn;
    long m_key = -1;
    bool m_loaded = false;
    std::unique_ptr<CQDDBRecordset> m_rs;
    CQDDBConnect* m_conn = nullptr;   // the connection of the first Open
    std::vector<RowColumn> m_columns;
    QStringList m_loadedNames;   // the field list the columns were built from
    QString m_loadedTable;
    int m_columnCount = 0;
    int m_state = StateNew;
    RowAuditInfo m_audit;
    long m_keyMultiplier = 1;
    long m_keyBlock = 1000000;
    bool m_hasAudit = false;
    bool m_hasEditFlag = false;
    int m_lastOperation = 0;
    QString m_lastStatement;
};
