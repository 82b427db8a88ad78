#pragma once
// The result of one SQL statement on a CQDDBConnect. Open runs the statement
// to the end and keeps the rows in memory, so no statement outlives Open and
// no lock is held while the caller walks the rows. Field names match without
// case. After construction nothing throws.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class CQDDBConnect;
struct sqlite3_stmt;

class CQDDBRecordset {
public:
    explicit CQDDBRecordset(CQDDBConnect* connection);
    virtual ~CQDDBRecordset();
    CQDDBRecordset(const CQDDBRecordset&) = delete;
    CQDDBRecordset& operator=(const CQDDBRecordset&) = delete;

    // A statement that yields no columns (insert, update, delete) leaves the set closed.
    bool Open(const QString& sql);
    // The same with values for the statement's ? parameters, in order (an
    // integer, a real, a text, bytes or a null QVariant).
    bool Open(const QString& sql, const QVariantList& params);
    // Runs a query as Open does, but hands its rows out as texts, each cell
    // as GetFieldTextAt reads it, row after row in one vector: a long read of
    // texts without a value per cell. The set stays closed; GetFieldNames
    // names the columns.
    bool ReadTexts(const QString& sql, const QVariantList& params, std::vector<QString>& cells);
    // The same with each text cell cut after its first maxChars characters
    // (0: whole): what a view shows of a value of megabytes, decoded no
    // further than that. A cut never splits a character, and a cut cell
    // keeps its trailing blanks (they are inside the value).
    bool ReadTexts(const QString& sql, const QVariantList& params, std::vector<QString>& cells, int maxChars);
    // A cell of a statement's current row as GetFieldTextAt would read it;
    // with maxChars above 0, cut as ReadTexts cuts it.
    static QString StatementText(sqlite3_stmt* statement, int column, int maxChars = 0);

    // Cells as UTF-8, row after row, all in one buffer: cell i ends at
    // ends[i] and starts where cell i - 1 ends (the first at 0). The buffer
    // may hold room beyond the last cell.
    struct Utf8Cells {
        QByteArray bytes;
        std::vector<qsizetype> ends;
        void clear() { ends.clear(); }   // keeps the room for the next rows
        size_t size() const { return ends.size(); }
        QByteArrayView cell(size_t i) const {
            const qsizetype from = i ? ends[i - 1] : 0;
            return QByteArrayView(bytes.constData() + from, ends[i] - from);
        }
        // Where the next cell's n bytes go; add ends it.
        char* room(qsizetype n);
        void add(qsizetype n) { ends.push_back(used() + n); }
        qsizetype used() const { return ends.empty() ? 0 : ends.back(); }
    };
    // As ReadTexts, each cell the UTF-8 of the text GetFieldTextAt reads:
    // a long read of texts for writing out, without a string per cell.
    bool ReadUtf8Texts(const QString& sql, const QVariantList& params, Utf8Cells& cells);
    // A cell of a statement's current row as StatementText makes it, in UTF-8, added to cells.
    static void AddStatementUtf8(sqlite3_stmt* statement, int column, Utf8Cells& cells);
    bool IsClosed() const { return !m_open; }
    bool Close();

    bool IsEOF();   // true on a closed set as well, so reading loops end
    bool IsBOF();
    bool MoveFirst();
    bool MoveNext();
    bool MoveLast();
    bool MovePrevious();
    bool Move(long count);
    int GetRecordCount();
    long GetMaxRecords();
    bool SetMaxRecords(long maxRecords);   // 0: no limit

    bool GetFieldText(const QString& name, QString& value);
    bool GetFieldTextAt(int index, QString& value);
    bool GetFieldLong(const QString& name, long& value);
    bool GetFieldLongAt(int index, long& value);
    bool GetFieldFloat(const QString& name, double& value);
    bool GetFieldFloatAt(int index, double& value);
    // Copies at most size bytes; the count copied, 0 for an empty value, -1 at
    // EOF, for NULL, for a value that is not bytes, or on an error.
    int GetFieldBytes(const QString& name, void* buffer, int size);
    int GetFieldBytesAt(int index, void* buffer, int size);

    int GetFieldCount() const { return int(m_names.size()); }
    QString GetFieldName(int index) const;
    QString GetFieldDeclType(int index) const;   // declared column type, upper case
    QStringList GetFieldNames() const { return m_names; }

    static void EscapeQuotes(QString& text);

    void SetLastError(const QString& message, int code = 0, const QString& detail = QString());
    QString GetLastError() const { return m_lastError; }
    // The engine's code of the last failure (0 without one).
    int GetLastErrorCode() const { return m_lastErrorCode; }

private:
    friend class CQDDBPieceReader;   // reads the key of a piece's last row

    enum class Lookup { Ok, NotOpen, AtEof, NoField };
    Lookup locate(const QString* name, int index, const QVariant*& cell, int& column);
    bool readText(const QString* name, int index, QString& value);
    bool readLong(const QString* name, int index, long& value);
    bool readFloat(const QString* name, int index, double& value);
    // The one conversion behind both: asFloat or asLong is given.
    bool readNumber(const QString* name, int index, double* asFloat, long* asLong);
    int readBytes(const QString* name, int index, void* buffer, int size);
    void clearResult();
    bool run(const QString& sql, const QVariantList& params, std::vector<QString>* cells, Utf8Cells* utf8 = nullptr,
             int cellChars = 0);

    CQDDBConnect* m_conn;
    bool m_open = false;
    QStringList m_names;
    QStringList m_declTypes;
    std::vector<std::vector<QVariant>> m_rows;   // null QVariant for NULL
    long m_pos = 0;                               // -1 before the first row (BOF)
    long m_maxRecords = 0;
    QString m_lastError;
    int m_lastErrorCode = 0;
};
