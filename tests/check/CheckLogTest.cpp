/*
 * Tests the check log. It covers how FormatLine builds one line per check and flattens breaks and
 * control characters, and how Append writes lines with \r\n ends. It also covers how only a writer
 * starts a log past kMaxSize anew, and how concurrent writers keep every line whole. The last test
 * shows that a line a full disk has no room for is left out entirely.
 */
#include "check/CCheckLog.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <thread>
#include <vector>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that can't be opened reads as empty, so a missing log compares equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CheckLog, LineFormats) {
    const struct {
        const char* address;
        bool ok;
        const char* reason;
        const char* line;
    } cases[] = {
        {"http://a.example/", true, "", "http://a.example/,  OK!\n"},
        {"http://a.example/x", false, "object not found", "http://a.example/x,  ERROR!,  object not found\n"},
        // A failure without a reason text (600) still ends with the separator.
        {"http://b.example/", false, "", "http://b.example/,  ERROR!,  \n"},
        // Placeholders in an address are text, not arguments.
        {"http://c.example/%1%2", false, "%3", "http://c.example/%1%2,  ERROR!,  %3\n"},
        // A line break in an address (a quoted CSV field carries one) writes no line of its own.
        {"http://d.example/\r\nhttp://forged.example/,  OK!", true, "",
         "http://d.example/  http://forged.example/,  OK!,  OK!\n"},
        {"http://e.example/\nx", false, "line\rbreak", "http://e.example/ x,  ERROR!,  line break\n"},
        // The other line ends a viewer breaks at, and every other control character.
        {"http://g.example/\u2028http://forged.example/,  OK!", true, "",
         "http://g.example/ http://forged.example/,  OK!,  OK!\n"},
        {"http://h.example/\u2029x\u0085y", false, "a\u2028b", "http://h.example/ x y,  ERROR!,  a b\n"},
        {"http://i.example/\tx\x0by\x0cz\x1b\x7f", false, "\x01", "http://i.example/ x y z  ,  ERROR!,   \n"},
        // Letters outside ASCII stay as they are.
        {"http://j.example/\u00e4\u4e2d", true, "", "http://j.example/\u00e4\u4e2d,  OK!\n"},
    };
    // Each line break, separator and control character in these cases becomes one space, so \r\n
    // gives two; letters outside ASCII are kept.
    for (const auto& c : cases)
        EXPECT_EQ(CCheckLog::FormatLine(QString::fromUtf8(c.address), c.ok, QString::fromUtf8(c.reason)),
                  QString::fromUtf8(c.line));

    const QString path = tavlex_test::MakeTempSubdir("log") + "/CheckLog.txt";
    CCheckLog log(path);
    ASSERT_TRUE(log.Append(CCheckLog::FormatLine("http://a.example/", true, "")));
    ASSERT_TRUE(log.Append(CCheckLog::FormatLine("http://ä.example/", false, "object not found")));
    ASSERT_TRUE(log.Append(CCheckLog::FormatLine("http://f.example/\nhttp://forged.example/,  OK!", false, "")));
    // On disk each \n is written as \r\n and the text as UTF-8.
    EXPECT_EQ(readBytes(path), QByteArray("http://a.example/,  OK!\r\nhttp://\xc3\xa4.example/,  ERROR!,  object not "
                                          "found\r\nhttp://f.example/ http://forged.example/,  OK!,  ERROR!,  \r\n"));
    QString shown;
    // ReadAll gives the text back with its \r\n line ends kept.
    ASSERT_TRUE(CCheckLog(path).ReadAll(shown));
    EXPECT_EQ(shown, QString::fromUtf8("http://a.example/,  OK!\r\nhttp://ä.example/,  ERROR!,  object not found\r\n"
                                       "http://f.example/ http://forged.example/,  OK!,  ERROR!,  \r\n"));
}

TEST(CheckLog, DefaultPlaceIsTheDataFolder) {
    // The default path lies under the test environment's root, and the first Append creates the
    // file.
    EXPECT_TRUE(CCheckLog::DefaultPath().endsWith("/CheckLog.txt"));
    EXPECT_TRUE(CCheckLog::DefaultPath().startsWith(tavlex_test::TestEnv::root()));
    QFile::remove(CCheckLog::DefaultPath());
    CCheckLog log;
    EXPECT_TRUE(log.Append("x\n"));
    EXPECT_TRUE(QFile::exists(CCheckLog::DefaultPath()));
    QFile::remove(CCheckLog::DefaultPath());   // other tests read the log of this place
}

TEST(CheckLog, OnlyAWriterStartsANewLogPastTheLimit) {
    const QString dir = tavlex_test::MakeTempSubdir("limit");
    const struct {
        qint64 size;
        bool emptiedByWriter;
    } cases[] = {{CCheckLog::kMaxSize, false}, {CCheckLog::kMaxSize + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = dir + QStringLiteral("/log%1.txt").arg(c.size);
        // The file is exactly c.size bytes: c.size - 7 letters plus the 7 bytes of \r\nold\r\n.
        // kMaxSize is at the limit and kMaxSize + 1 is past it.
        QByteArray old(c.size - 7, 'a');
        old += "\r\nold\r\n";   // the last line is whole
        ASSERT_TRUE(tavlex_test::WriteTestFile(path, old));

        // Reading leaves the file as it is and shows at most its last part.
        QString shown;
        ASSERT_TRUE(CCheckLog(path).ReadAll(shown));
        EXPECT_EQ(QFile(path).size(), c.size);
        EXPECT_TRUE(shown.endsWith("old\r\n"));
        EXPECT_LE(shown.size(), CCheckLog::kMaxSize);

        CCheckLog writer(path);
        ASSERT_TRUE(writer.Append("new\n"));
        // Past the limit, the writer replaces the file with the new line alone; at the limit it
        // appends the 5 bytes of new\r\n.
        if (c.emptiedByWriter) {
            EXPECT_EQ(readBytes(path), QByteArray("new\r\n"));
        } else {
            EXPECT_EQ(QFile(path).size(), c.size + 5);
            EXPECT_TRUE(readBytes(path).endsWith("old\r\nnew\r\n"));
        }
    }
}

TEST(CheckLog, SixWritersKeepEveryLineWhole) {
    const QString path = tavlex_test::MakeTempSubdir("six") + "/CheckLog.txt";
    constexpr int kWriters = 6, kLines = 300;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            CCheckLog log(path);   // each check thread has its own
            for (int i = 0; i < kLines; ++i)
                log.Append(CCheckLog::FormatLine(QStringLiteral("http://w%1.example/page/%2/%3").arg(w).arg(i).arg(QString(200, 'p')),
                                                 i % 2 == 0, "object not found"));
        });
    }
    for (auto& t : writers) t.join();
    // 6 writers times 300 lines give 1800 lines, which split on \n into 1801 pieces; the last
    // piece is empty after the final line end.
    const QList<QByteArray> lines = readBytes(path).split('\n');
    ASSERT_EQ(lines.size(), kWriters * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    QSet<QByteArray> seen;
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        // Each piece must be one line's start and end: its address at the front and its \r at the
        // back.
        ASSERT_TRUE(l.startsWith("http://w") && l.endsWith('\r')) << l.constData();
        ASSERT_TRUE(l.contains(",  OK!\r") || l.contains(",  ERROR!,  object not found\r")) << l.constData();
        seen.insert(l);
    }
    // 1800 distinct lines mean no line was lost or written twice; each address carries w and i, so
    // all of them differ.
    EXPECT_EQ(seen.size(), kWriters * kLines);
}

TEST(CheckLog, ALineTheDiskHadNoRoomForIsNotLeftCut) {
    tavlex_test::SmallFileSystem fs(256 * 1024);
    // Skipped where no 256 KiB file system can be mounted.
    if (!fs.ok()) GTEST_SKIP() << "no small file system can be mounted here";
    CCheckLog log(fs.path() + "/CheckLog.txt");
    ASSERT_TRUE(log.Append("first line\n"));
    fs.Fill();
    // The log's page has room for part of this line only.
    EXPECT_FALSE(log.Append("http://long.example/" + QString(6000, 'x') + "\n"));
    QFile f(fs.path() + "/CheckLog.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed Append leaves no part of its line behind: the file holds only the first line.
    EXPECT_EQ(f.readAll(), "first line\r\n");
}
