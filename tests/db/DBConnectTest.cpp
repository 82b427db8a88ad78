/*
 * Checks how a bookmark-file connection opens, refuses, reopens and closes, and the wording of its
 * errors. Files that are missing, not SQLite, empty, carrying another application id, another
 * password digest in user_version, or missing tables must all be refused, and no file may be
 * created or changed on the way. Further tests cover waiting on another connection's write lock,
 * transactions, time-out settings, read-only files, and the defensive settings every connection
 * gets against a schema planted in the file.
 */
#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/DBPasswordDigest.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A plain SQLite file with the given header values.
void MakeSqliteFile(const QString& path, int appId, int userVersion) {
    // Uses SQLite directly, so the file holds only the header values and a single tx_file table;
    // an ASSERT here returns from this helper only, not from the test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql = QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2; "
                                          "CREATE TABLE tx_file (file_id INTEGER);")
                               .arg(appId).arg(userVersion).toUtf8();
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Hidden files count too, so no file written beside the bookmark files escapes the
// before-and-after comparison.
QStringList FilesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

} // namespace

TEST(CQDDBConnect, RefusedFilesFailCleanlyAndCreateNothing) {
    const QString dir = tavlex_test::MakeTempSubdir("refused");
    const QString pwd = CQDDBConnect::DatabasePassword();
    const QString missing = dir + "/missing.tx";
    const QString garbage = dir + "/garbage.tx";
    const QString empty = dir + "/empty.tx";
    const QString otherPwd = dir + "/otherpwd.tx";
    const QString foreign = dir + "/foreign.tx";
    // Its header matches the program's password, so it can only be refused for lacking the other
    // tables.
    const QString noTables = dir + "/notables.tx";   // the right header, only one of the tables
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    // The header's user_version holds the digest of a password other than the one the connection
    // is opened with.
    MakeSqliteFile(otherPwd, tavlex_db::kBookmarkFileAppId, tavlex_db::PasswordDigest("another password 19"));
    MakeSqliteFile(foreign, 12345, tavlex_db::PasswordDigest(tavlex_db::kShippedDatabasePassword));
    MakeSqliteFile(noTables, tavlex_db::kBookmarkFileAppId, tavlex_db::PasswordDigest(pwd.toStdString()));
    // The file list and every file's bytes are captured before any open, to prove afterwards that
    // a refused open wrote nothing.
    const QStringList before = FilesIn(dir);
    QMap<QString, QByteArray> contents;
    for (const QString& f : before) {
        QFile file(dir + "/" + f);
        file.open(QIODevice::ReadOnly);
        contents[f] = file.readAll();
    }

    // The last case has an empty path.
    struct Case { QString path; QString password; } cases[] = {
        {missing, pwd}, {garbage, pwd}, {empty, pwd}, {otherPwd, pwd}, {foreign, pwd},
        {noTables, pwd}, {QString(), pwd},
    };
    for (const Case& c : cases) {
        CQDDBConnect conn;
        EXPECT_FALSE(conn.OpenAccess(c.path, "", c.password)) << c.path.toStdString();
        EXPECT_FALSE(conn.IsOpen());
        EXPECT_TRUE(conn.GetLastError().startsWith("failed to connect to the database"))
            << conn.GetLastError().toStdString();
        // Every refusal text starts with the same prefix and ends with a newline.
        EXPECT_TRUE(conn.GetLastError().endsWith("\n"));
    }
    // A good file with the wrong password is refused as well.
    const QString good = dir + "/good.tx";
    // Written after the snapshot, so it is the one name dropped from the list afterwards.
    ASSERT_TRUE(CDBTemplate::Write(good));
    {
        CQDDBConnect conn;
        // The same object is opened again after the refusal, with the right password.
        EXPECT_FALSE(conn.OpenAccess(good, "", "Not the password!!!"));
        EXPECT_TRUE(conn.OpenAccess(good, "", pwd)) << conn.GetLastError().toStdString();
    }
    QStringList after = FilesIn(dir);
    after.removeAll("good.tx");
    EXPECT_EQ(after, before) << "no file (nor journal) may appear";
    for (const QString& f : before) {
        QFile file(dir + "/" + f);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), contents[f]) << f.toStdString() << " was changed";
    }
}

TEST(CQDDBConnect, ReopenCloseAndLastErrorFormat) {
    const QString dir = tavlex_test::MakeTempSubdir("reopen");
    tavlex_test::BookmarkFileBuilder a(dir + "/a.tx"), b(dir + "/b.tx");
    ASSERT_TRUE(a.ok() && b.ok());
    a.SetFileProperty("file_title", "first");
    b.SetFileProperty("file_title", "second");
    // Both builders are closed first, so only this connection has the files open.
    a.Close();
    b.Close();

    CQDDBConnect conn;
    // Closing a connection that was never opened is expected to succeed.
    EXPECT_TRUE(conn.Close()) << "closing a closed connection succeeds";
    ASSERT_TRUE(conn.OpenAccess(dir + "/a.tx", "", CQDDBConnect::DatabasePassword()));
    // Opening an open connection switches it to the new file; the title read back, second, proves
    // which file is in use.
    ASSERT_TRUE(conn.OpenAccess(dir + "/b.tx", "", CQDDBConnect::DatabasePassword()));
    CQDDBRecordset rs(&conn);
    QString title;
    ASSERT_TRUE(rs.Open("select file_title from tx_file"));
    ASSERT_TRUE(rs.GetFieldText("file_title", title));
    EXPECT_EQ(title, "second");
    rs.Close();
    // A failed reopen leaves the connection closed.
    EXPECT_FALSE(conn.OpenAccess(dir + "/none.tx", "", CQDDBConnect::DatabasePassword()));
    EXPECT_FALSE(conn.IsOpen());

    // The generic Open takes the connection-string form.
    ASSERT_TRUE(conn.Open(QStringLiteral("Provider = Microsoft.Jet.OLEDB.4.0; \t\tData Source = %1; "
                                         "Jet OLEDB:Database Password = %2")
                              .arg(dir + "/a.tx", CQDDBConnect::DatabasePassword())));
    EXPECT_FALSE(conn.Execute("update no_such_table set x = 1"));
    // The message carries the engine's result code, 1 here, and the statement, and ends with a
    // semicolon and a newline.
    EXPECT_TRUE(QRegularExpression("^failed to execute the SQL statement: 1 .*;\\n$")
                    .match(conn.GetLastError()).hasMatch())
        << conn.GetLastError().toStdString();
    // SQL Server connections are not offered and fail with text saying so.
    EXPECT_FALSE(conn.OpenSQLServer("srv", "db", "u", "p"));
    EXPECT_TRUE(conn.GetLastError().contains("not available"));
}

TEST(CQDDBConnect, OpeningWaitsForAWriterOnAnotherConnection) {
    const QString path = tavlex_test::MakeTempSubdir("busyopen") + "/busy.tx";
    {
        tavlex_test::BookmarkFileBuilder file(path);
        ASSERT_TRUE(file.ok());
    }
    // Another connection holds the file's write lock for a moment; reading
    // the file's header values must wait for it, not fail at once.
    std::atomic<bool> locked{false};
    // Holds an exclusive lock for 400 ms after signalling, so the main thread's open starts while
    // the lock is held.
    std::thread writer([&] {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(path, "", CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute("begin exclusive"));
        ASSERT_TRUE(other.Execute("update tx_file set modify_times = modify_times + 1"));
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(other.Execute("commit"));
    });
    while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CQDDBConnect conn;
    const bool opened = conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword());
    writer.join();
    EXPECT_TRUE(opened) << conn.GetLastError().toStdString();

    // A lock held past the busy time-out fails with the engine's reason.
    CQDDBConnect holder;
    ASSERT_TRUE(holder.OpenAccess(path, "", CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(holder.Execute("begin exclusive"));
    CQDDBConnect late;
    // With a command time-out of 0 the open below is expected to fail at once with SQLITE_BUSY
    // instead of waiting.
    ASSERT_TRUE(late.SetCommandTimeout(0));
    EXPECT_FALSE(late.OpenAccess(path, "", CQDDBConnect::DatabasePassword()));
    EXPECT_FALSE(late.IsOpen());
    EXPECT_EQ(late.GetLastErrorCode(), SQLITE_BUSY);
    EXPECT_TRUE(late.GetLastErrorDetail().contains("locked")) << late.GetLastErrorDetail().toStdString();
    holder.Execute("rollback");
}

TEST(CQDDBConnect, TransactionsCommitAndRollBack) {
    const QString path = tavlex_test::MakeTempSubdir("trans") + "/t.tx";
    tavlex_test::BookmarkFileBuilder file(path);
    ASSERT_TRUE(file.ok());
    CQDDBConnect& conn = file.connection();
    // The rolled-back row 5 must vanish and the committed row 6 remain, so the count of 1 and the
    // maximum of 6 prove both.
    ASSERT_TRUE(conn.BeginTrans());
    ASSERT_TRUE(conn.Execute("insert into tx_type (type_id, type_name) values (5, 'gone')"));
    ASSERT_TRUE(conn.RollbackTrans());
    ASSERT_TRUE(conn.BeginTrans());
    ASSERT_TRUE(conn.Execute("insert into tx_type (type_id, type_name) values (6, 'kept')"));
    ASSERT_TRUE(conn.CommitTrans());
    // A commit with no open transaction fails with its own prefix.
    EXPECT_FALSE(conn.CommitTrans()) << "no transaction is open";
    EXPECT_TRUE(conn.GetLastError().startsWith("failed to commit the transaction"));

    CQDDBRecordset rs(&conn);
    ASSERT_TRUE(rs.Open("select count(*) as TCount, max(type_id) as M from tx_type"));
    long count = -1, maxId = -1;
    ASSERT_TRUE(rs.GetFieldLong("TCount", count));
    // The query names the column M and the lookup uses m.
    ASSERT_TRUE(rs.GetFieldLong("m", maxId)) << "field names match without case";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(maxId, 6);

    EXPECT_TRUE(conn.SetCommandTimeout(2));
    EXPECT_EQ(conn.GetCommandTimeout(), 2);
    EXPECT_TRUE(conn.SetConnectionTimeout(30));
    EXPECT_EQ(conn.GetConnectionTimeout(), 30);
    // A negative command time-out is refused.
    EXPECT_FALSE(conn.SetCommandTimeout(-1));
}

TEST(CQDDBConnect, ReadOnlyFileStillOpens) {
    const QString path = tavlex_test::MakeTempSubdir("ro") + "/ro.tx";
    ASSERT_TRUE(CDBTemplate::Write(path));
    // Read-only for owner and group, so opening must not need write access or a journal.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    CQDDBConnect conn;
    ASSERT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) << conn.GetLastError().toStdString();
    CQDDBRecordset rs(&conn);
    ASSERT_TRUE(rs.Open("select file_id from tx_file"));
    // The open left the file read-only.
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);
}

// A bookmark file may come from anyone: no statement on any connection the
// program opens may rewrite the schema by hand, and the file's own views and
// triggers run no unsafe function.
TEST(CQDDBConnect, ConnectionsAreDefensiveAndDistrustTheSchema) {
    const QString dir = tavlex_test::MakeTempSubdir("defensive");
    const QString path = dir + "/mailed.tx";
    {
        tavlex_test::BookmarkFileBuilder b(path);
        ASSERT_TRUE(b.ok());
        b.AddBookmark(b.AddFolder(0, "F"), "a", "http://a.example/");
        // A planted view: reading it would call a function no schema may use.
        ASSERT_TRUE(b.Exec("create view tx_planted as select load_extension('x') as v"));
    }
    CQDDBConnect conn;
    ASSERT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) << conn.GetLastError().toStdString();
    sqlite3* db = conn.GetConnection();
    int defensive = -1;
    // Passing -1 only reads the defensive setting without changing it.
    ASSERT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive), SQLITE_OK);
    EXPECT_EQ(defensive, 1);
    CQDDBRecordset rs(&conn);
    ASSERT_TRUE(rs.Open("PRAGMA trusted_schema"));
    long trusted = -1;
    ASSERT_TRUE(rs.GetFieldLongAt(0, trusted));
    EXPECT_EQ(trusted, 0);
    rs.Close();
    // Reading the planted view must fail because trusted_schema is 0.
    EXPECT_FALSE(rs.Open("select v from tx_planted"));
    // Defensive mode keeps writable_schema from allowing sqlite_master to be edited.
    EXPECT_FALSE(conn.Execute("PRAGMA writable_schema = ON; update sqlite_master set sql = 'x' where name = 'tx_url'"));
    conn.Close();
    // Reopening and finding the single bookmark shows the failed rewrite left the schema as it
    // was.
    ASSERT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) << "the schema was left intact";
    ASSERT_TRUE(rs.Open("select count(*) as n from tx_url"));
    long n = 0;
    ASSERT_TRUE(rs.GetFieldLong("n", n));
    EXPECT_EQ(n, 1);
    rs.Close();
}
