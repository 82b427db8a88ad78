// One bookmark file, many writers: a whole file under check against a local
// server while the user's paths edit, move, delete, scan for duplicates and
// compress it. Nothing the user changed may be undone, every finished check
// keeps its result in its own row, and no row stays marked as checking.
#include "ImpExpFixture.h"

#include "check/CCheckSelection.h"
#include "check/CScheduleThread.h"
#include "check/CUrlStatusOps.h"
#include "db/CQDDBRowEditor.h"
#include "impexp/CCompressFileTask.h"
#include "impexp/CImportRowWriter.h"
#include "support/LocalHttpServer.h"
#include "views/UrlPropRecord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <thread>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;
using tavlex_test::LocalHttpServer;

namespace {

constexpr int kBookmarks = 240;

struct ConcurrentWriters : ImpExpFixture {
    void SetUp() override {
        for (int i = 0; i < kBookmarks; ++i) {
            auto page = LocalHttpServer::Page(QByteArray("<title>t") + QByteArray::number(i) + "</title>");
            page.headerDelayMs = 20 + (i % 5) * 10;
            server.setRoute("/p" + QByteArray::number(i), page);
            server.setRoute("/e" + QByteArray::number(i),
                            LocalHttpServer::Page(QByteArray("<title>e") + QByteArray::number(i) + "</title>"));
        }
        Build([this](BookmarkFileBuilder& b) {
            folderA = b.AddFolder(0, "A");
            folderB = b.AddFolder(0, "B");
            for (int i = 0; i < kBookmarks; ++i) {
                // Every tenth bookmark repeats another's address: the scan marks it.
                const QString address = server.url(QStringLiteral("/p%1").arg(i % 10 == 9 ? i - 1 : i));
                const long id = b.AddBookmark(i % 2 ? folderA : folderB, QStringLiteral("b%1").arg(i), address);
                index.insert(id, i);
            }
        });
    }

    void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QList<long> ids(const QString& where) {
        QList<long> out;
        for (const QString& v : Query("select url_id from tx_url where " + where + " order by url_id")
                                    .split('\n', Qt::SkipEmptyParts))
            out << v.toLong();
        return out;
    }

    // The user edits name and address in the bookmark's properties.
    void edit(long id) {
        UrlPropRecord record;
        CQDDBRowEditor row;
        ASSERT_TRUE(row.Open("tx_url", "url_id", id, Conn()));
        ASSERT_TRUE(record.ReadRow(row));
        const int i = index.value(id);
        record.strName = QStringLiteral("edited %1").arg(i);
        record.strAddress = server.url(QStringLiteral("/e%1").arg(i));
        ASSERT_TRUE(record.WriteSheetOverRow(Conn(), id));
        edited.insert(id, record.strName);
    }

    void move(long id, long folder) {
        CQDDBRecordset rs(Conn());
        ASSERT_TRUE(rs.Open(QString("update tx_url set url_type_id = %1 where url_id = %2").arg(folder).arg(id)));
        moved.insert(id, folder);
    }

    void remove(long id) {
        CQDDBRecordset rs(Conn());
        ASSERT_TRUE(rs.Open(QString("delete from tx_url where url_id = %1").arg(id)));
        deleted.insert(id);
    }

    LocalHttpServer server;
    long folderA = 0, folderB = 0;
    QMap<long, int> index;        // url_id -> the bookmark's number
    QMap<long, QString> edited;   // url_id -> the name the user gave it
    QMap<long, long> moved;       // url_id -> the folder the user moved it to
    QSet<long> deleted;
    QSet<long> editedWhileClaimed;
};

} // namespace

TEST_F(ConcurrentWriters, EveryEditStaysAndEveryFinishedCheckKeepsItsResult) {
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(40);
    ASSERT_TRUE(checks.StartSchedule());
    ASSERT_EQ(CCheckSelection::QueueFile(checks, Conn(), path), kBookmarks);

    QElapsedTimer clock;
    clock.start();
    bool compressed = false, scanned = false;
    int round = 0;
    while (checks.Queue().GetCount() > 0 || checks.IsChecking()) {
        ASSERT_LT(clock.elapsed(), 90000) << "the checks did not end";
        ++round;
        // Rows claimed for their checks right now: edit them under the check.
        for (long id : ids("url_ischecking = 'Y'")) {
            if (edited.contains(id) || deleted.contains(id)) continue;
            edit(id);
            editedWhileClaimed.insert(id);
            break;
        }
        // Rows not checked yet: edited before their check, moved, deleted.
        const QList<long> waiting = ids("url_lastchktime is null and coalesce(url_ischecking, 'N') = 'N'");
        if (waiting.size() > 20) {
            const long a = waiting.at(round % waiting.size());
            if (!edited.contains(a) && !deleted.contains(a)) edit(a);
            const long b = waiting.at((round * 7) % waiting.size());
            if (!deleted.contains(b)) move(b, moved.value(b, folderB) == folderA ? folderB : folderA);
            const long c = waiting.at((round * 13) % waiting.size());
            if (!edited.contains(c) && !moved.contains(c)) remove(c);
        }
        // Rows being checked are moved too.
        for (long id : ids("url_ischecking = 'Y'"))
            if (!deleted.contains(id) && !moved.contains(id)) {
                move(id, folderB);
                break;
            }
        const int done = ids("url_lastchktime is not null").size();
        if (!scanned && done > kBookmarks / 4) {
            ASSERT_TRUE(CUrlStatusOps::MarkDuplicateUrls(Conn()));
            scanned = true;
        }
        if (!compressed && done > kBookmarks / 2) {
            tree.SelectItem(tree.GetFileNode(0));
            CCompressFileTask task;
            task.SetTarget(tree.GetSelectedItem(), -1);
            ASSERT_TRUE(task.Run()) << task.GetError().toStdString();
            compressed = true;
        }
        pump(15);
    }
    ASSERT_TRUE(compressed);
    ASSERT_TRUE(scanned);
    // The run did what it is for.
    EXPECT_GT(editedWhileClaimed.size(), 5);
    EXPECT_GT(moved.size(), 5);
    EXPECT_GT(deleted.size(), 5);
    checks.Shutdown();

    EXPECT_EQ(Query("pragma integrity_check"), "ok");
    EXPECT_EQ(Count("select count(*) from tx_url where url_ischecking = 'Y'"), 0);
    EXPECT_EQ(Count("select count(*) from tx_url"), kBookmarks - deleted.size());
    for (long id : std::as_const(deleted))
        EXPECT_EQ(Count(QString("select count(*) from tx_url where url_id = %1").arg(id)), 0);
    for (auto it = index.constBegin(); it != index.constEnd(); ++it) {
        const long id = it.key();
        if (deleted.contains(id)) continue;
        const QString row = Query(QString("select url_name, url_address, url_type_id, url_isvalid, "
                                          "coalesce(url_lastchktime, '-'), url_imp_title from tx_url where url_id = %1")
                                      .arg(id));
        const QStringList cells = row.split('|');
        ASSERT_EQ(cells.size(), 6) << row.toStdString();
        const int i = it.value();
        SCOPED_TRACE(row.toStdString());
        if (edited.contains(id)) {
            EXPECT_EQ(cells[0], edited.value(id));
            EXPECT_EQ(cells[1], server.url(QStringLiteral("/e%1").arg(i)));
        } else {
            EXPECT_EQ(cells[0], QStringLiteral("b%1").arg(i));
        }
        if (moved.contains(id)) EXPECT_EQ(cells[2].toLong(), moved.value(id));
        // Checked, valid, and with the title of a page its own row named.
        EXPECT_NE(cells[4], "-");
        EXPECT_EQ(cells[3], "Y");
        const int page = i % 10 == 9 ? i - 1 : i;
        const QStringList titles = {QStringLiteral("t%1").arg(page), QStringLiteral("e%1").arg(i)};
        EXPECT_TRUE(titles.contains(cells[5]));
    }
    // The scan's marks survived the checks and the compress.
    EXPECT_GT(Count("select count(*) from tx_url where url_isduplicated = 'Y'"), 0);
}

// An import writes in batches; between two batches another writer adds a
// folder and a bookmark under the very keys the import would have taken
// next. The import takes fresh keys for each batch and loses nothing.
TEST(ConcurrentImport, ABatchAfterAnotherWritersRowsTakesFreshKeys) {
    const QString path = tavlex_test::MakeTempSubdir("import") + "/import.tx";
    long target = 0;
    {
        BookmarkFileBuilder b(path);
        target = b.AddFolder(0, "Target");
        b.AddBookmark(target, "existing", "http://existing/");
    }
    CQDDBConnect conn, other;
    ASSERT_TRUE(conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    CImpExpTask task;
    {
        CImportRowWriter writer(task, &conn, target);
        ASSERT_TRUE(writer.BeginFolder("F1"));
        ASSERT_TRUE(writer.AddBookmark("a", "http://a/", QString()));
        std::this_thread::sleep_for(std::chrono::milliseconds(CImportRowWriter::kCommitIntervalMs + 20));
        writer.KeepGoing();   // the batch ends here
        ASSERT_TRUE(other.Execute("insert into tx_url (url_id, url_name, url_type_id, edit_flag) "
                                  "select max(url_id) + 1, 'other', url_type_id, 'A' from tx_url"));
        ASSERT_TRUE(other.Execute("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                  "select max(type_id) + 1, 'other folder', 0, 'A' from tx_type"));
        EXPECT_TRUE(writer.AddBookmark("b", "http://b/", QString()));
        writer.EndFolder();
        EXPECT_TRUE(writer.BeginFolder("F2"));
        EXPECT_TRUE(writer.AddBookmark("c", "http://c/", QString()));
        writer.EndFolder();
        EXPECT_TRUE(writer.Finish());
        EXPECT_EQ(writer.BookmarksAdded(), 3);
        EXPECT_EQ(writer.FoldersAdded(), 2);
    }
    for (const char* name : {"existing", "a", "b", "c", "other"})
        EXPECT_EQ(tavlex_test::Scalar(path, QString("select count(*) as v from tx_url where url_name = '%1'").arg(name)),
                  "1") << name;
    for (const char* name : {"F1", "F2", "other folder"})
        EXPECT_EQ(tavlex_test::Scalar(path, QString("select count(*) as v from tx_type where type_name = '%1'").arg(name)),
                  "1") << name;
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url u join tx_type t on u.url_type_id = t.type_id "
                                        "where t.type_name = 'F2'"), "1");
}
