#pragma once
// One connection to one bookmark file (an SQLite database). After
// construction nothing throws: every operation reports failure by its result
// and leaves a last-error text for diagnosis.

#include <QByteArray>
#include <QtGlobal>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class CQDDBConnect {
public:
    CQDDBConnect();   // throws QString when the database engine cannot start
    ~CQDDBConnect();
    CQDDBConnect(const CQDDBConnect&) = delete;
    CQDDBConnect& operator=(const CQDDBConnect&) = delete;

    // Connection string of "key = value" pairs separated by ';'; the keys read
    // are "Data Source" and "Jet OLEDB:Database Password". userId / password unused.
    bool Open(const QString& connect, const QString& userId = QString(), const QString& password = QString());
    // Opens an existing bookmark file: never creates one, and refuses a file
    // that is not SQLite, carries another application id or another password.
    bool OpenAccess(const QString& path, const QString& userId, const QString& dbPassword);
    // No SQL Server here: always false, with a last-error text saying so.
    bool OpenSQLServer(const QString& server, const QString& database, const QString& userId,
                       const QString& password);
    bool Close();
    bool IsOpen() const { return m_db != nullptr; }
    // Tells one opening of a file from every other in this process (0 while
    // closed): a connection made beside this one stays valid while it is the same.
    quint64 GetOpenSerial() const { return m_openSerial; }

    bool Execute(const QString& sql);
    bool SetConnectionTimeout(long seconds);
    bool SetCommandTimeout(long seconds);   // the busy wait on a locked file
    long GetConnectionTimeout();            // -1 on failure
    long GetCommandTimeout();
    // A writing transaction: holds the file's write lock from here to the commit.
    bool BeginTrans();
    // The same without the busy wait: while another connection holds the
    // write lock it fails at once with *busy set, so that the caller can
    // let events in and try again.
    bool TryBeginTrans(bool* busy);
    // A read of the file that waits for no one: a read transaction begins
    // and takes the file's shared lock at once, or fails with *busy set
    // while another program holds the file exclusively (or is about to
    // write it). While it lasts no read of the connection waits; EndRead
    // ends it.
    bool TryBeginRead(bool* busy);
    bool EndRead();
    bool CommitTrans();
    // The same with the engine's commit handed to run, which may run it on
    // another thread (the connection is serialized) and returns when it is
    // done: a commit of megabytes takes a while to reach the disk.
    bool CommitTrans(const std::function<void(const std::function<void()>&)>& run);
    bool RollbackTrans();
    // True while a transaction is open on the connection, however it began.
    bool IsInTrans() const;

    // Another thread uses the engine's handle (a commit reaching the disk)
    // until *ended is set. Meanwhile whatever an event on the window's thread
    // does with the connection waits for that end, the window drawing and
    // taking posted calls, instead of blocking on the handle's mutex.
    void SetBesideUse(std::shared_ptr<const std::atomic<bool>> ended) { m_pBesideEnded = std::move(ended); }

    // The engine's handle, once no other thread uses it (see SetBesideUse).
    sqlite3* GetConnection() const;

    // Prepared read statements kept for reuse between record-set opens. A kept
    // statement is always reset, so it holds no lock; Close finalises them all.
    // The column names and declared types travel with the statement.
    sqlite3_stmt* TakeCachedStatement(const QByteArray& sql, QStringList* names, QStringList* types);
    void KeepStatement(const QByteArray& sql, sqlite3_stmt* statement, const QStringList& names,
                       const QStringList& types);
    // After a change of the schema: kept statements may name old columns.
    void ForgetStatements() { clearStatementCache(); }
    static bool IsSchemaChange(const QString& sql);
    QString GetFilePath() const { return m_path; }
    // The device and inode of the file this connection opened (both 0
    // while closed): the file it reads, whatever the path names by now.
    quint64 GetFileDevice() const { return m_fileDevice; }
    quint64 GetFileInode() const { return m_fileInode; }

    // "%s: %d %s;\n" with an engine error code, "%s\n" without one.
    void SetLastError(const QString& message, int code = 0, const QString& detail = QString());
    QString GetLastError() const { return m_lastError; }
    // The engine's code and text of the last failure (0 and empty without one):
    // the reason a message to the user can give.
    int GetLastErrorCode() const { return m_lastErrorCode; }
    QString GetLastErrorDetail() const { return m_lastErrorDetail; }

    // What every connection to a bookmark file sets before it reads one
    // (a file may come from anyone): the engine's defensive mode, so that no
    // statement can corrupt the file on purpose, and an untrusted schema, so
    // that no view or trigger of the file runs an unsafe function. False
    // when the engine refused either.
    static bool HardenConnection(sqlite3* db);

    // The database password of this installation (a setting; shipped default).
    static QString DatabasePassword();

private:
    bool beginTrans(bool wait, bool* busy);
    bool openFile(const QString& path, const QString& dbPassword);

    void clearStatementCache();
    // On the window's thread: waits, events let in, until the use beside has ended.
    void awaitBesideUse() const;

    sqlite3* m_db = nullptr;
    std::shared_ptr<const std::atomic<bool>> m_pBesideEnded;
    struct KeptStatement {
        sqlite3_stmt* statement;
        QStringList names, types;
        bool inUse = false;
    };
    QHash<QByteArray, KeptStatement> m_statements;
    unsigned char m_inTrans = 0;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QString m_lastErrorDetail;
    QString m_path;
    quint64 m_openSerial = 0;
    quint64 m_fileDevice = 0, m_fileInode = 0;
    long m_connectionTimeout = 15;
    long m_commandTimeout = 5;
};
