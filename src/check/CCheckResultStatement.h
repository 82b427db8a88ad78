#pragma once
// The one statement that writes a check's outcome into its row. A check owns
// only its result columns: validity, the update flag, the page's facts (type,
// length, last-modified time, title, address, description, keywords), the
// error text, the check time and the checking mark. The name and the address
// are written only when the bookmark asks for the page's title or answer
// address and the user has not changed them since the check read the row.
// A failed check writes its verdict and leaves the page's facts alone.
// When the row's address is no longer the one the check read, the result
// belongs to no address the row has: only the checking mark is cleared.

#include <QString>

struct CUrlCheckItem;
struct sqlite3;
struct sqlite3_stmt;

class CCheckResultStatement {
public:
    CCheckResultStatement() = default;
    ~CCheckResultStatement();
    CCheckResultStatement(const CCheckResultStatement&) = delete;
    CCheckResultStatement& operator=(const CCheckResultStatement&) = delete;

    bool Prepare(sqlite3* db);
    // loaded: the row as the check read it; result: after the check; ok: the check's verdict.
    bool Write(const CUrlCheckItem& loaded, const CUrlCheckItem& result, bool ok, const QString& checkTime);
    // The engine's text of the last failure (prepare or write).
    QString Error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
    sqlite3_stmt* m_clear = nullptr;
    QString m_error;
};
