/*
 * Checks the file template that new bookmark files are made from, the helpers that convert flags
 * and times to and from the text stored in the file, and the database password setting. A new file
 * must be a byte copy of the template, open with the current password, hold the expected tables
 * and a single file row, and compare text without case. A failed write, whether from a full disk,
 * a missing folder or a read-only file, must leave any old file as it was and no stray files. The
 * time tests set the TZ variable to exercise clock changes and restore it before they finish.
 */
#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/DBPasswordDigest.h"
#include "db/TxValueConv.h"
#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <ctime>

#include <gtest/gtest.h>

TEST(BookmarkFileTemplate, NewFileHasTheTablesAndOneFileRow) {
    const QString path = tavlex_test::MakeTempSubdir("tpl") + "/new.tx";
    ASSERT_TRUE(CDBTemplate::Write(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), CDBTemplate::Data()) << "a byte copy of the template";
    f.close();

    CQDDBConnect conn;
    ASSERT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) << conn.GetLastError().toStdString();
    CQDDBRecordset rs(&conn);
    ASSERT_TRUE(rs.Open("PRAGMA application_id"));
    long appId = 0;
    // The application id is read by column position; the expected value is the one stored in the
    // template.
    rs.GetFieldLongAt(0, appId);
    EXPECT_EQ(appId, 1414941784);

    // Each table is checked by its column count and by the names of its first and last columns. A
    // column added or dropped anywhere changes the count. The filter "where 0" returns no rows but
    // still reports the columns.
    struct { const char* table; int columns; const char* first; const char* last; } tables[] = {
        {"tx_file", 21, "file_id", "enable_monitor_cb"},
        {"tx_type", 24, "type_id", "download_visited"},
        {"tx_url", 46, "url_id", "url_dologs"},
    };
    for (auto& t : tables) {
        ASSERT_TRUE(rs.Open(QString("select * from %1 where 0").arg(t.table)));
        EXPECT_EQ(rs.GetFieldCount(), t.columns) << t.table;
        EXPECT_EQ(rs.GetFieldName(0), t.first);
        EXPECT_EQ(rs.GetFieldName(t.columns - 1), t.last);
    }
    ASSERT_TRUE(rs.Open("select * from tx_file"));
    EXPECT_EQ(rs.GetRecordCount(), 1);
    // The starting values "x" and -1 show that each Get call really overwrote its variable,
    // including with an empty title and a zero count.
    QString title = "x", valid, openPwd;
    long id = 0, times = -1;
    rs.GetFieldLong("file_id", id);
    rs.GetFieldText("file_title", title);
    rs.GetFieldText("is_valid", valid);
    rs.GetFieldLong("modify_times", times);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(title, "");
    EXPECT_EQ(valid, "Y");
    EXPECT_EQ(times, 0);
    ASSERT_TRUE(rs.Open("select count(*) as TCount from tx_url where url_name = 'ABC'"));
    // Text compares without case, as the statements of the program expect.
    ASSERT_TRUE(rs.Open("insert into tx_type (type_id, type_name) values (1, 'News')"));
    ASSERT_TRUE(rs.Open("select count(*) as TCount from tx_type where type_name = 'NEWS'"));
    long n = 0;
    rs.GetFieldLong("TCount", n);
    EXPECT_EQ(n, 1);
}

TEST(BookmarkFileTemplate, ANewFileOnADiskThatFillsIsNoSuccessAndLeavesTheOldOne) {
    const QString dir = tavlex_test::MakeTempSubdir("tplfull");
    const QString path = dir + "/old.tx";
    ASSERT_TRUE(tavlex_test::WriteTestFile(path, "old contents"));
    QString error;
    {
        // The filling disk is scoped to this block, so it ends before the old file is read back.
        // The error text checked below is the system's out-of-space message.
        tavlex_test::DiskFillsAfter full(4096);
        EXPECT_EQ(CDBTemplate::WriteFile(path, &error), CDBTemplate::WriteFailed);
    }
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    // Listing hidden files too shows that no temporary file of any kind was left beside old.tx.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"old.tx"});
}

TEST(BookmarkFileTemplate, WriteReplacesAFileAndLeavesNothingOnFailure) {
    const QString dir = tavlex_test::MakeTempSubdir("tplw");
    const QString path = dir + "/old.tx";
    ASSERT_TRUE(tavlex_test::WriteTestFile(path, "old contents that are longer than nothing"));
    ASSERT_TRUE(CDBTemplate::Write(path));
    // The old file was longer than nothing, so an equal size shows no tail of the old contents
    // remains.
    EXPECT_EQ(QFileInfo(path).size(), CDBTemplate::Data().size());
    QString error;
    EXPECT_FALSE(CDBTemplate::Write(dir + "/no/such/folder/x.tx", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir + "/no/such/folder/x.tx"));

    // A read-only file is not replaced.
    const QString ro = dir + "/ro.tx";
    ASSERT_TRUE(tavlex_test::WriteTestFile(ro, "read-only contents"));
    // With no write permission for the owner, WriteFile reports CannotCreate rather than
    // WriteFailed, and it keeps both the contents and the permissions.
    ASSERT_TRUE(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_EQ(CDBTemplate::WriteFile(ro), CDBTemplate::CannotCreate);
    QFile f(ro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "read-only contents");
    EXPECT_FALSE(QFileInfo(ro).permissions() & QFile::WriteOwner);
}

TEST(ValueConventions, FlagsAndTimes) {
    // Any non-zero int counts as true, so 2 gives 'Y'.
    EXPECT_EQ(BoolToYN(2), 'Y');
    EXPECT_EQ(BoolToYN(true), 'Y');
    EXPECT_EQ(BoolToYN(false), 'N');
    // Only an upper-case 'Y' reads as true; 'y', a blank and NUL all read as false.
    struct { char c; bool b; } flags[] = {{'Y', true}, {'y', false}, {'N', false}, {' ', false}, {'\0', false}};
    for (auto& f : flags) EXPECT_EQ(YNToBool(f.c), f.b) << int(f.c);
    // The text form accepts "Yes" and "Y" and is case-sensitive, so "yes" is false, as is the
    // empty string.
    struct { const char* t; bool b; } texts[] = {{"", false}, {"Yes", true}, {"Y", true}, {"yes", false}, {"N", false}};
    for (auto& t : texts) EXPECT_EQ(YNTextToBool(t.t), t.b) << t.t;

    const QDateTime when(QDate(2003, 3, 28), QTime(14, 5, 9), Qt::LocalTime);
    EXPECT_EQ(TimeToStr(when), "2003-03-28 14:05:09");
    // Rejected inputs: a date with no time, slashes, month 13, a day the month lacks, hour 24, and
    // trailing text that is not blank. Trailing blanks alone are accepted.
    struct { const char* text; QDateTime expected; } times[] = {
        {"2003-03-28 14:05:09", when},
        {"1971-01-01 00:00:00", QDateTime(QDate(1971, 1, 1), QTime(0, 0, 0), Qt::LocalTime)},
        {"2003-12-31 23:59:58", QDateTime(QDate(2003, 12, 31), QTime(23, 59, 58), Qt::LocalTime)},
        {"2003-03-28 14:05:09  ", when},   // trailing blanks as a padded column gives them
        {"", {}},
        {"never", {}},
        {"2003-03-28", {}},
        {"2003/03/28 14:05:09", {}},
        {"2003-13-28 14:05:09", {}},
        {"2003-02-30 14:05:09", {}},
        {"2003-03-28 24:05:09", {}},
        {"2003-03-28 14:05:09x", {}},
    };
    for (auto& t : times) {
        const QDateTime got = StrToTime(t.text);
        EXPECT_EQ(got.isValid(), t.expected.isValid()) << t.text;
        if (t.expected.isValid()) {
            EXPECT_EQ(got, t.expected) << t.text;
            // Each accepted text prints back to itself once its trailing blanks are trimmed.
            EXPECT_EQ(TimeToStr(got), QString(t.text).trimmed());
        }
    }
}

// A time the spring change skips reads as mktime normalises it, the clock
// after the change; the hour the autumn change repeats and the times beside
// the skip read as they stand.
TEST(TxValueConv, StrToTimeReadsTheSkippedHourAsTheClockAfterTheChange) {
    // The old TZ is saved and restored at the end so that later tests keep their zone; tzset makes
    // the C library reread it.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 02:00 and 03:00 give the same UTC second, and 01:59:59 is one second earlier. The skipped
    // 02:30 therefore lands 1800 seconds later, at 03:30.
    const struct { const char* text; qint64 utc; const char* reads; } cases[] = {
        {"2025-03-30 02:30:00", 1743298200, "2025-03-30 03:30:00"},   // skipped: 01:30 UTC
        {"2025-03-30 02:00:00", 1743296400, "2025-03-30 03:00:00"},
        {"2025-03-30 01:59:59", 1743296399, "2025-03-30 01:59:59"},
        {"2025-03-30 03:00:00", 1743296400, "2025-03-30 03:00:00"},
        {"2025-01-15 12:00:00", 1736938800, "2025-01-15 12:00:00"},
    };
    for (const auto& c : cases) {
        const QDateTime got = StrToTime(c.text);
        ASSERT_TRUE(got.isValid()) << c.text;
        EXPECT_EQ(got.toSecsSinceEpoch(), c.utc) << c.text;
        EXPECT_EQ(TimeToStr(got), QString(c.reads)) << c.text;
    }
    // A time in the repeated hour has two readings; the test only requires it to be valid.
    EXPECT_TRUE(StrToTime("2025-10-26 02:30:00").isValid()) << "the repeated hour";
    EXPECT_FALSE(StrToTime("2025-02-29 02:30:00").isValid());
    // If TZ was unset before, it is unset again rather than set to an empty value.
    if (oldTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", oldTz);
    tzset();
}

TEST(DatabasePassword, IsAProtectedSettingWithTheShippedDefault) {
    EXPECT_EQ(CQDDBConnect::DatabasePassword().size(), 19);
    EXPECT_EQ(CQDDBConnect::DatabasePassword().toStdString(), std::string(tavlex_db::kShippedDatabasePassword));
    // A clear value set by hand is used, and stored protected from then on.
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // The value is written in clear. The first read returns it and stores it back protected, and
    // the second read returns the same text from the protected form.
    ASSERT_TRUE(store.WriteProfileString("Database", "Password", "Another-password-19"));
    EXPECT_EQ(CQDDBConnect::DatabasePassword(), "Another-password-19");
    EXPECT_TRUE(platform::CProtectedString::IsProtected(store.GetProfileString("Database", "Password")));
    EXPECT_EQ(CQDDBConnect::DatabasePassword(), "Another-password-19");

    // A file made from the template now opens with that password, and only with it.
    const QString path = tavlex_test::MakeTempSubdir("tplpwd") + "/new.tx";
    ASSERT_TRUE(CDBTemplate::Write(path));
    CQDDBConnect conn;
    EXPECT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) << conn.GetLastError().toStdString();
    conn.Close();
    // After the change, the shipped default no longer opens a newly made file.
    EXPECT_FALSE(conn.OpenAccess(path, "", QString::fromUtf8(tavlex_db::kShippedDatabasePassword.data(), 19)));
}
