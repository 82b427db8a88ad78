/*
 * Wraps one SQLite connection to a bookmark file behind a connection-string style interface.
 * openFile accepts a file only after it opens, defensive mode takes hold, the application id
 * matches, user_version equals the password's digest and the three bookmark tables exist. On any
 * failure it closes the new handle and keeps nothing. Calls that touch the handle, such as
 * Execute, Close and the transaction calls, first wait on the application's thread for a side use
 * to end. Up to 32 prepared statements, keyed by their text, are lent to one user at a time and
 * finalized when Execute runs or the connection closes.
 */
#include "db/CQDDBConnect.h"

#include "db/DBPasswordDigest.h"
#include "platform/CProtectedString.h"
#include "platform/CWorkRunner.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

#include <atomic>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {
const char kMsgCreate[] = "error creating object";
const char kMsgConnect[] = "failed to connect to the database";
const char kMsgClose[] = "failed to close the database connection";
const char kMsgExecute[] = "failed to execute the SQL statement";
const char kMsgSetTimeout[] = "failed to set the connection time-out";
const char kMsgGetCommandTimeout[] = "failed to get the command time-out";
const char kMsgGetConnectionTimeout[] = "failed to get the connection time-out";
const char kMsgBegin[] = "failed to open a new transaction";
const char kMsgCommit[] = "failed to commit the transaction";
const char kMsgRollback[] = "failed to roll back the transaction";

// Runs a statement that yields one integer (a PRAGMA); false on any error.
bool QueryInt(sqlite3* db, const char* sql, qint64& out, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(st);
    const bool ok = rc == SQLITE_ROW;
    if (ok) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // On success rc becomes SQLITE_OK. A statement that yields no row returns false with rc
    // SQLITE_DONE.
    if (ok) rc = SQLITE_OK;
    return ok;
}
} // namespace

CQDDBConnect::CQDDBConnect() {
    // A failed initialize throws the error text as a QString, so construction itself can fail.
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgCreate), rc, QString::fromUtf8(sqlite3_errstr(rc)));
        throw QString(m_lastError);
    }
}

CQDDBConnect::~CQDDBConnect() {
    Close();
    // sqlite3_close_v2 defers the close until statements still open are finalized.
    if (m_db) sqlite3_close_v2(m_db); // Close failed: let the engine finish it
    m_db = nullptr;
}

void CQDDBConnect::awaitBesideUse() const {
    // A copy: the events may start another use.
    const std::shared_ptr<const std::atomic<bool>> ended = m_pBesideEnded;
    // Waits only on the application's own thread. With no application, on another thread or with
    // no use begun, it returns at once. Otherwise it polls every millisecond while the window
    // keeps drawing.
    if (!ended || ended->load()) return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    while (!ended->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LetWindowDraw();
    }
}

sqlite3* CQDDBConnect::GetConnection() const {
    awaitBesideUse();
    return m_db;
}

void CQDDBConnect::SetLastError(const QString& message, int code, const QString& detail) {
    m_lastErrorCode = code;
    m_lastErrorDetail = detail;
    // Code 0 gives the message and a newline. Otherwise, for example, code 14 with detail "no such
    // file: a" gives "message: 14 no such file: a;" and a newline.
    if (code != 0)
        m_lastError = QStringLiteral("%1: %2 %3;\n").arg(message).arg(code).arg(detail);
    else
        m_lastError = message + QLatin1Char('\n');
}

QString CQDDBConnect::DatabasePassword() {
    // Kept protected like every password of the settings; missing: the shipped value.
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString section = QStringLiteral("Database"), entry = QStringLiteral("Password");
    // A stored value that cannot be read, or reads as empty, falls back to the shipped value as
    // well.
    if (store.HasValue(section, entry)) {
        QString value;
        if (platform::CProtectedString().ReadSetting(store, section, entry, value) && !value.isEmpty()) return value;
    }
    return QString::fromUtf8(tavlex_db::kShippedDatabasePassword.data(),
                             int(tavlex_db::kShippedDatabasePassword.size()));
}

bool CQDDBConnect::HardenConnection(sqlite3* db) {
    if (!db) return false;
    int defensive = 0;
    // The setting is read back, and the call fails unless it reads 1.
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1) return false;
    return sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CQDDBConnect::Open(const QString& connect, const QString&, const QString&) {
    QString path, password;
    const QStringList parts = connect.split(QLatin1Char(';'));
    // Parts split on ';' without '=' are skipped, and keys match case-insensitively. A later part
    // with the same key wins. The user and password arguments are ignored. A missing Data Source
    // leaves path empty, and openFile then reports no file given.
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0) path = value;
        else if (key.compare(QLatin1String("Jet OLEDB:Database Password"), Qt::CaseInsensitive) == 0) password = value;
    }
    return openFile(path, password);
}

bool CQDDBConnect::OpenAccess(const QString& path, const QString&, const QString& dbPassword) {
    // Straight to the file: a path may hold ';' which a connection string cannot.
    return openFile(path, dbPassword);
}

bool CQDDBConnect::OpenSQLServer(const QString&, const QString&, const QString&, const QString&) {
    // Always fails, with only the error text set.
    SetLastError(QStringLiteral("%1: SQL Server connections are not available in this build")
                     .arg(QString::fromLatin1(kMsgConnect)));
    return false;
}

bool CQDDBConnect::openFile(const QString& path, const QString& dbPassword) {
    // An open connection is closed first. If that close fails, the old connection stays and so
    // does the close's error.
    if (IsOpen() && !Close()) return false;
    const QString msg = QString::fromLatin1(kMsgConnect);
    if (path.isEmpty()) {
        SetLastError(msg + QStringLiteral(": no file given"));
        return false;
    }
    // A missing path or a folder is refused with SQLITE_CANTOPEN before the engine is asked.
    if (!QFileInfo(path).isFile()) {
        SetLastError(msg, SQLITE_CANTOPEN, QStringLiteral("no such file: %1").arg(path));
        return false;
    }
    sqlite3* db = nullptr;
    // Serialized: an import may store a long value from a helper thread while
    // the window's thread waits on its events.
    int rc = sqlite3_open_v2(QFileInfo(path).absoluteFilePath().toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine can hand back a handle even when opening fails, and it is closed here.
        SetLastError(msg, rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        if (db) sqlite3_close(db);
        return false;
    }
    // The file just opened: taken at once, before another program can put
    // another file at the path.
    struct stat opened {};
    const bool known = ::stat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &opened) == 0;
    if (!HardenConnection(db)) {
        SetLastError(msg, SQLITE_ERROR, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // Before anything reads the file: a writer on another connection holds
    // its lock only briefly, so every step here waits for it.
    sqlite3_busy_timeout(db, int(m_commandTimeout * 1000));
    // Closes only the new handle; m_db and m_path keep their earlier values.
    auto fail = [&](int code, const QString& detail) {
        SetLastError(msg, code, detail);
        sqlite3_close(db);
        return false;
    };
    qint64 appId = 0, version = 0;
    if (!QueryInt(db, "PRAGMA application_id", appId, rc))
        return fail(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    if (appId != tavlex_db::kBookmarkFileAppId)
        return fail(SQLITE_NOTADB, QStringLiteral("not a bookmark file"));
    if (!QueryInt(db, "PRAGMA user_version", version, rc))
        return fail(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray pwd = dbPassword.toUtf8();
    // The UTF-8 bytes of the password are digested and compared with user_version; a mismatch
    // fails with SQLITE_AUTH.
    if (version != tavlex_db::PasswordDigest(std::string_view(pwd.constData(), size_t(pwd.size()))))
        return fail(SQLITE_AUTH, QStringLiteral("not a valid password"));
    // A bookmark file stays one file; a read-only file keeps whatever it has.
    if (!sqlite3_db_readonly(db, "main"))
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    // The right header on a file without the bookmark tables is no bookmark file either.
    qint64 tables = 0;
    if (!QueryInt(db,
                  "select count(*) from sqlite_master where type = 'table' and name in ('tx_file', 'tx_type', 'tx_url')",
                  tables, rc))
        return fail(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    // Table names are unique in the schema, so only a file with all three tables reaches 3.
    if (tables != 3) return fail(SQLITE_NOTADB, QStringLiteral("not a bookmark file"));
    m_db = db;
    m_path = path;
    // A failed stat leaves both device and inode 0.
    m_fileDevice = known ? quint64(opened.st_dev) : 0;
    m_fileInode = known ? quint64(opened.st_ino) : 0;
    m_inTrans = 0;
    // One counter for every connection object: serials start at 1 and only grow, so Close's 0
    // never names an opening.
    static std::atomic<quint64> openings{0};
    m_openSerial = ++openings;
    return true;
}

sqlite3_stmt* CQDDBConnect::TakeCachedStatement(const QByteArray& sql, QStringList* names, QStringList* types) {
    auto it = m_statements.find(sql);
    // Null both when the text is not kept and when its statement is already lent out.
    if (it == m_statements.end() || it->inUse) return nullptr;
    it->inUse = true;
    *names = it->names;
    *types = it->types;
    return it->statement;
}

void CQDDBConnect::KeepStatement(const QByteArray& sql, sqlite3_stmt* statement, const QStringList& names,
                                 const QStringList& types) {
    if (!statement) return;
    // Reset and unbound before it is kept, so the next taker starts clean.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        if (it->statement == statement) {   // back from use
            it->inUse = false;
            // The column lists are replaced only when their count differs.
            if (it->names.size() != names.size()) {
                it->names = names;
                it->types = types;
            }
            return;
        }
        sqlite3_finalize(statement);         // a second copy of a kept text
        return;
    }
    // Once 32 texts are kept, or with no open connection, a statement is finalized instead of
    // kept.
    if (!m_db || m_statements.size() >= 32) {
        sqlite3_finalize(statement);
        return;
    }
    m_statements.insert(sql, KeptStatement{statement, names, types, false});
}

bool CQDDBConnect::IsSchemaChange(const QString& sql) {
    // Only the first six characters count, lowercased: "  DROP TABLE t" trims to "drop t" and
    // counts.
    const QString head = sql.trimmed().left(6).toLower();
    return head.startsWith(QLatin1String("create")) || head.startsWith(QLatin1String("alter")) ||
           head.startsWith(QLatin1String("drop"));
}

void CQDDBConnect::clearStatementCache() {
    for (const KeptStatement& k : std::as_const(m_statements)) sqlite3_finalize(k.statement);
    m_statements.clear();
}

bool CQDDBConnect::Close() {
    awaitBesideUse();
    if (!m_db) return true;
    // The kept statements are finalized before the close, since the engine refuses to close with
    // statements still open. If the close fails anyway, m_db stays for the destructor's
    // sqlite3_close_v2.
    clearStatementCache();
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgClose), rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    m_db = nullptr;
    m_path.clear();
    m_inTrans = 0;
    m_openSerial = 0;
    m_fileDevice = m_fileInode = 0;
    return true;
}

bool CQDDBConnect::Execute(const QString& sql) {
    awaitBesideUse();
    if (!m_db) return false;
    char* err = nullptr;
    clearStatementCache(); // the text may change the schema
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgExecute), rc, QString::fromUtf8(err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool CQDDBConnect::SetConnectionTimeout(long seconds) {
    if (seconds < 0) {
        SetLastError(QString::fromLatin1(kMsgSetTimeout));
        return false;
    }
    // Only stored; nothing here applies it.
    m_connectionTimeout = seconds;
    return true;
}

bool CQDDBConnect::SetCommandTimeout(long seconds) {
    // The cap keeps seconds × 1000 inside an int: 2,000,000 s gives 2,000,000,000 ms, below
    // 2,147,483,647.
    if (seconds < 0 || seconds > 2000000) {
        SetLastError(QString::fromLatin1(kMsgSetTimeout));
        return false;
    }
    m_commandTimeout = seconds;
    awaitBesideUse();
    if (m_db) sqlite3_busy_timeout(m_db, int(seconds * 1000));
    return true;
}

long CQDDBConnect::GetConnectionTimeout() { return m_connectionTimeout; }
long CQDDBConnect::GetCommandTimeout() { return m_commandTimeout; }

bool CQDDBConnect::BeginTrans() { return beginTrans(true, nullptr); }

bool CQDDBConnect::TryBeginTrans(bool* busy) { return beginTrans(false, busy); }

bool CQDDBConnect::beginTrans(bool wait, bool* busy) {
    awaitBesideUse();
    if (busy) *busy = false;
    if (!m_db) {
        SetLastError(QString::fromLatin1(kMsgBegin));
        return false;
    }
    char* err = nullptr;
    // Immediate: the write lock is taken here, waiting for another writer as
    // long as the busy time-out allows. A deferred transaction that reads
    // first could not wait for the lock when it comes to write.
    // A try does not wait; the busy time-out comes back however the try ends,
    // so the next statement waits for a short writer as before.
    struct BusyTimeoutRestore {
        sqlite3* db;
        long seconds;
        bool active;
        ~BusyTimeoutRestore() {
            if (active) sqlite3_busy_timeout(db, int(seconds * 1000));
        }
    } restore{m_db, m_commandTimeout, !wait};
    if (!wait) sqlite3_busy_timeout(m_db, 0);
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, &err);
    // busy is set only for SQLITE_BUSY. Any other failure leaves it false, so the caller can tell
    // waiting from failing.
    if (busy) *busy = rc == SQLITE_BUSY;
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgBegin), rc, QString::fromUtf8(err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    m_inTrans = 1;
    return true;
}

bool CQDDBConnect::TryBeginRead(bool* busy) {
    awaitBesideUse();
    if (busy) *busy = false;
    if (!m_db) {
        SetLastError(QString::fromLatin1(kMsgBegin));
        return false;
    }
    // Taken before the time-out drops to 0, so it can be put back however the try ends.
    const int restoreMs = int(m_commandTimeout * 1000);
    sqlite3_busy_timeout(m_db, 0);
    int rc = sqlite3_exec(m_db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // A deferred transaction takes the shared lock with its first read.
        sqlite3_stmt* st = nullptr;
        // Reading the schema takes the shared lock now, so a file held exclusively shows up here
        // as busy rather than in the caller's later read.
        rc = sqlite3_prepare_v2(m_db, "select count(*) from sqlite_master", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
            // A begun transaction whose first read failed is rolled back, so a failed try leaves
            // no transaction open.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            SetLastError(QString::fromLatin1(kMsgBegin), rc, detail);
        }
    } else {
        SetLastError(QString::fromLatin1(kMsgBegin), rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3_busy_timeout(m_db, restoreMs);
    // The low byte matches extended codes too: SQLITE_BUSY_RECOVERY, 261, masks to 5, which is
    // SQLITE_BUSY.
    if (busy) *busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    return rc == SQLITE_OK;
}

bool CQDDBConnect::EndRead() {
    awaitBesideUse();
    // With no transaction open there is nothing to end, and the call reports success.
    if (!m_db || sqlite3_get_autocommit(m_db)) return true;
    // A read alone ends without writing anything, so without waiting.
    return sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool CQDDBConnect::CommitTrans() {
    // The default runner commits on the caller's thread, straight away.
    return CommitTrans([](const std::function<void()>& commit) { commit(); });
}

// run decides where and when the commit runs. If it never calls the commit, rc stays SQLITE_MISUSE
// and the call fails.
bool CQDDBConnect::CommitTrans(const std::function<void(const std::function<void()>&)>& run) {
    awaitBesideUse();
    if (!m_db) {
        SetLastError(QString::fromLatin1(kMsgCommit));
        return false;
    }
    sqlite3* db = m_db;
    int rc = SQLITE_MISUSE;
    QString why;
    // Captures the handle and locals, not this, so the commit touches no member while it runs.
    run([db, &rc, &why] {
        char* err = nullptr;
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &err);
        if (rc != SQLITE_OK) why = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
    });
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgCommit), rc, why);
        return false;
    }
    m_inTrans = 0;
    return true;
}

bool CQDDBConnect::IsInTrans() const {
    awaitBesideUse();
    // Asks the engine, not m_inTrans, so it also sees a transaction begun or ended by statements
    // run directly on the handle.
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool CQDDBConnect::RollbackTrans() {
    awaitBesideUse();
    if (!m_db) {
        SetLastError(QString::fromLatin1(kMsgRollback));
        return false;
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        SetLastError(QString::fromLatin1(kMsgRollback), rc, QString::fromUtf8(err ? err : sqlite3_errstr(rc)));
        sqlite3_free(err);
        return false;
    }
    m_inTrans = 0;
    return true;
}
