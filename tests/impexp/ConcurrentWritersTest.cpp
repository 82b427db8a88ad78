// One bookmark file, many writers: a whole file under check against a local
// server while the user's paths edit, move, delete, scan for duplicates,
// compress, save it as another file, rename in place, capture addresses and
// import into it. Nothing the user changed may be undone, every finished
// check keeps its result in its own row, no row stays marked as checking,
// and every copy is a sound file.
#include "ImpExpFixture.h"

#include "check/CCheckSelection.h"
#include "check/CScheduleThread.h"
#include "check/CDuplicateScan.h"
#include "db/CQDDBRowEditor.h"
#include "impexp/CCompressFileTask.h"
#include "impexp/CImportNetscape.h"
#include "impexp/CImportRowWriter.h"
#include "support/FakeMessageSeam.h"
#include "support/LocalHttpServer.h"
#include "util/CClipboardHelper.h"
#include "views/CClipboardMonitor.h"
#include "views/CTavlexView.h"
#include "views/UrlPropRecord.h"
#include "platform/MessageSeam.h"
#include "platform/TimeBudgets.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <future>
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
        // Rows claimed for their checks right now: edit some of them under
        // the check (such a row ends with no verdict, so most are left to
        // finish theirs).
        for (long id : ids("url_ischecking = 'Y'")) {
            if (editedWhileClaimed.size() >= kBookmarks / 12) break;
            if (edited.contains(id) || deleted.contains(id)) continue;
            edit(id);
            editedWhileClaimed.insert(id);
            break;
        }
        // Rows not checked yet: edited before their check, moved, deleted.
        const QList<long> waiting = ids("url_lastchktime is null and coalesce(url_ischecking, 'N') = 'N'");
        if (waiting.size() > 20) {
            // Rows are claimed in key order: an edit "before its check" takes
            // a row from the far half, which no check can claim meanwhile.
            const long a = waiting.at(waiting.size() / 2 + round % (waiting.size() / 2));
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
        // How far the checks are, by the queue: edited rows end without a
        // check time, so the rows with one do not tell.
        const int done = kBookmarks - checks.Queue().GetCount();
        if (!scanned && done > kBookmarks / 4) {
            CDuplicateScan scan(Conn());
            ASSERT_TRUE(scan.RunAll());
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
        if (moved.contains(id)) { EXPECT_EQ(cells[2].toLong(), moved.value(id)); }
        const bool unchecked = cells[4] == "-" || cells[4].isEmpty() || cells[4] == "1971-01-01 00:00:00";
        if (unchecked && editedWhileClaimed.contains(id)) {
            // Re-addressed while its check ran: that verdict was about the
            // old address and is not written; the row is a new bookmark at
            // its new address, due for a check.
            EXPECT_EQ(cells[3], "Y");
            continue;
        }
        // Checked, valid, and with the title of a page its own row named.
        EXPECT_FALSE(unchecked);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kWriteLockMs + 20));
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

namespace {
QString IntegrityOf(const QString& file) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword())) return "<no file>";
    CQDDBRecordset rs(&conn);
    QString v;
    if (!rs.Open("pragma integrity_check") || rs.IsEOF()) return "<none>";
    rs.GetFieldTextAt(0, v);
    return v;
}
long CountIn(const QString& file, const QString& where) {
    return tavlex_test::Scalar(file, "select count(*) as v from tx_url where " + where).toLong();
}
} // namespace

// Save As while the checks write their results and a second program adds
// rows all the while: each copy is one committed state of the file, sound,
// and holds every row committed before it began.
TEST_F(ConcurrentWriters, SaveAsHandsOverASoundCopyWithEveryCommittedRow) {
    tavlex_test::FakeMessageSeam seam;
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(40);
    ASSERT_TRUE(checks.StartSchedule());
    ASSERT_EQ(CCheckSelection::QueueFile(checks, Conn(), path), kBookmarks);
    // Some megabytes, so that a copy takes long enough to meet the writers' commits.
    ASSERT_TRUE(Conn()->Execute(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                                        "insert into tx_url (url_id, url_name, url_notes, url_type_id, edit_flag) "
                                        "select 60000000 + i, 'filler ' || i, printf('%.400c', 'f'), %1, 'A' from n")
                                    .arg(folderB)));

    constexpr long kFirstOther = 50000000;   // above the builder's keys, below the filler's
    std::atomic<bool> stop{false};
    std::atomic<long> committed{0};   // rows kFirstOther .. kFirstOther + committed - 1 are in the file
    struct Joined : std::thread {
        using std::thread::thread;
        std::atomic<bool>* stop = nullptr;
        ~Joined() {
            if (stop) *stop = true;
            if (joinable()) join();
        }
    };
    Joined other([&] {
        CQDDBConnect conn;
        if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return;
        const QString notes(700, QLatin1Char('n'));
        long next = kFirstOther;
        while (!stop) {
            bool ok = conn.Execute("begin immediate");
            for (int i = 0; ok && i < 8; ++i)
                ok = conn.Execute(QString("insert into tx_url (url_id, url_name, url_notes, url_type_id, edit_flag) "
                                          "values (%1, 'other %1', '%2', %3, 'A')")
                                      .arg(next + i).arg(notes).arg(folderA));
            if (ok && conn.CommitTrans()) {
                next += 8;
                committed = next - kFirstOther;
            } else {
                conn.RollbackTrans();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    other.stop = &stop;

    const QString original = path;
    for (int round = 0; round < 8; ++round) {
        pump(40);
        const long before = committed;
        const long checkedBefore = CountIn(original, "url_lastchktime is not null");
        const QString copy = dir + QStringLiteral("/saved%1.tx").arg(round);
        ASSERT_TRUE(tree.SaveFileAs(copy)) << tree.GetLastFileError().toStdString();
        EXPECT_EQ(tree.GetCurFilePath(), copy);
        EXPECT_EQ(IntegrityOf(copy), "ok") << round;
        EXPECT_EQ(CountIn(copy, QString("url_id >= %1 and url_id < %2").arg(kFirstOther).arg(kFirstOther + before)),
                  before) << round;
        EXPECT_GE(CountIn(copy, "url_lastchktime is not null"), checkedBefore) << round;
        EXPECT_EQ(CountIn(copy, QString("url_id < %1").arg(kFirstOther)), kBookmarks) << round;
        // Back to the file under check for the next round.
        ASSERT_TRUE(tree.CloseCurFile());
        ASSERT_TRUE(tree.AddDBFile(original, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    }
    stop = true;
    other.join();
    checks.Shutdown();
    EXPECT_GT(committed, 0);
    EXPECT_TRUE(seam.boxes.empty());
}

// Save As while Check File runs: the checks go on in the copy, which the
// user now works in. Every result lands there, none in the file left
// behind, and neither file keeps a row marked as being checked.
TEST_F(ConcurrentWriters, SaveAsDuringCheckFileMovesTheChecksToTheCopy) {
    tavlex_test::FakeMessageSeam seam;
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(40);
    ASSERT_TRUE(checks.StartSchedule());
    ASSERT_TRUE(tree.CheckFile());
    ASSERT_EQ(checks.Queue().GetCount(), kBookmarks);
    QElapsedTimer clock;
    clock.start();
    while (CountIn(path, "url_lastchktime is not null") < 20) {
        ASSERT_LT(clock.elapsed(), 10000) << "the checks did not begin";
        pump(5);
    }
    const QString original = path, copy = dir + "/copy.tx";
    ASSERT_TRUE(tree.SaveFileAs(copy)) << tree.GetLastFileError().toStdString();
    const long leftChecked = CountIn(original, "url_lastchktime is not null");
    EXPECT_LT(leftChecked, kBookmarks) << "the checks ended before the copy: nothing to follow";
    EXPECT_EQ(checks.Queue().CountFile(original), 0);
    while (checks.Queue().GetCount() > 0 || checks.IsChecking()) {
        ASSERT_LT(clock.elapsed(), 30000) << "the checks did not end";
        pump(10);
    }
    // Check File in the copy queues every bookmark again, none skipped as being checked.
    checks.Suspend(true);
    EXPECT_TRUE(tree.CheckFile());
    EXPECT_EQ(checks.Queue().CountFile(copy), kBookmarks);
    checks.Shutdown();
    EXPECT_EQ(CountIn(original, "url_lastchktime is not null"), leftChecked) << "results went to the file left behind";
    EXPECT_EQ(CountIn(original, "url_ischecking = 'Y'"), 0);
    EXPECT_EQ(CountIn(copy, "url_lastchktime is not null"), kBookmarks);
    EXPECT_EQ(CountIn(copy, "url_ischecking = 'Y'"), 0);
    EXPECT_TRUE(seam.boxes.empty()) << (seam.boxes.empty() ? "" : seam.boxes.front().text.toStdString());
}

// Close File while Check File runs: the file's queue goes, its rows are no
// longer marked as being checked, and nothing writes into it afterwards.
// The checks of another open file go on.
TEST_F(ConcurrentWriters, CloseFileDuringCheckFileDropsItsChecks) {
    tavlex_test::FakeMessageSeam seam;
    const QString other = dir + "/other.tx";
    QList<long> otherIds;
    {
        BookmarkFileBuilder b(other);
        ASSERT_TRUE(b.ok());
        const long f = b.AddFolder(0, "F");
        for (int i = 0; i < 12; ++i) otherIds << b.AddBookmark(f, QStringLiteral("o%1").arg(i), server.url("/p1"));
    }
    ASSERT_TRUE(tree.AddDBFile(other, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    tree.SelectItem(tree.GetFileNode(0));
    ASSERT_EQ(tree.GetCurFilePath(), path);
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(40);
    ASSERT_TRUE(checks.StartSchedule());
    ASSERT_TRUE(tree.CheckFile());
    checks.Enqueue(other, otherIds);
    QElapsedTimer clock;
    clock.start();
    while (CountIn(path, "url_lastchktime is not null") < 20) {
        ASSERT_LT(clock.elapsed(), 10000) << "the checks did not begin";
        pump(5);
    }
    ASSERT_TRUE(tree.CloseCurFile());
    ASSERT_EQ(tree.GetFileCount(), 1);
    EXPECT_EQ(tree.GetCurFilePath(), other);
    EXPECT_EQ(checks.Queue().CountFile(path), 0);
    const QByteArray closed = ReadAll(path);
    const long checked = CountIn(path, "url_lastchktime is not null");
    EXPECT_LT(checked, kBookmarks);
    EXPECT_EQ(CountIn(path, "url_ischecking = 'Y'"), 0);
    // Whatever ran at the close ends without a trace in the file.
    clock.restart();
    while ((checks.Queue().GetCount() > 0 || checks.IsChecking()) && clock.elapsed() < 20000) pump(10);
    pump(300);
    checks.Shutdown();
    EXPECT_EQ(CountIn(path, "url_lastchktime is not null"), checked);
    EXPECT_TRUE(ReadAll(path) == closed) << "the closed file was written";
    EXPECT_EQ(CountIn(other, "url_lastchktime is not null"), otherIds.size());
    EXPECT_EQ(CountIn(other, "url_ischecking = 'Y'"), 0);
    EXPECT_TRUE(seam.boxes.empty()) << (seam.boxes.empty() ? "" : seam.boxes.front().text.toStdString());
}

// The user fixes the address of a bookmark while its check of the old,
// dead address runs: the verdict is not the new address's, so nothing of
// it is written but the end of the claim, and Delete Invalid URL keeps it.
TEST_F(ConcurrentWriters, AnAddressFixedUnderItsCheckStaysDueAndSurvivesDeleteInvalid) {
    LocalHttpServer::Response dead = LocalHttpServer::Status(404);
    dead.headerDelayMs = 1500;
    server.setRoute("/dead", dead);
    const long id = index.firstKey();
    ASSERT_TRUE(Conn()->Execute(QString("update tx_url set url_address = '%1' where url_id = %2")
                                    .arg(server.url("/dead")).arg(id)));
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(20);
    ASSERT_TRUE(checks.StartSchedule());
    checks.Enqueue(path, {id});
    QElapsedTimer clock;
    clock.start();
    while (Count(QString("select count(*) from tx_url where url_id = %1 and url_ischecking = 'Y'").arg(id)) == 0) {
        ASSERT_LT(clock.elapsed(), 5000) << "the check did not start";
        pump(5);
    }
    edit(id);
    while (checks.Queue().GetCount() > 0 || checks.IsChecking()) {
        ASSERT_LT(clock.elapsed(), 15000) << "the check did not end";
        pump(10);
    }
    checks.Shutdown();
    // The user's address with a new bookmark's check columns, not marked as being checked.
    const QString row = Query(QString("select url_address, url_isvalid, url_lastchktime, url_dologs, "
                                      "url_ischecking from tx_url where url_id = %1").arg(id));
    EXPECT_EQ(row, QString("%1|Y|1971-01-01 00:00:00||N").arg(server.url(QStringLiteral("/e%1").arg(index.value(id)))));
    tavlex_test::FakeMessageSeam seam;
    seam.QueueAnswer(platform::IDYES);
    CTavlexView list;
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.LoadFolderUrls(Conn(), folderA));
    SetFolderTreeView(&tree);   // the file open in the window
    EXPECT_TRUE(list.DeleteInvalidUrls());
    SetFolderTreeView(nullptr);
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_id = %1").arg(id)), 1);
}

// The list's rename starts while a check's result is being committed: the
// name goes in, the result stays.
TEST_F(ConcurrentWriters, TheListsRenameKeepsACheckResultCommittedBesideIt) {
    CTavlexView list;
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.LoadFolderUrls(Conn(), folderA));
    ASSERT_GT(list.GetItemCount(), 0);
    const long id = long(list.GetItemData(0));
    CQDDBConnect checker;
    ASSERT_TRUE(checker.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(checker.Execute("begin immediate"));
    ASSERT_TRUE(checker.Execute(QString("update tx_url set url_isvalid = 'N', url_imp_title = 'checked', "
                                        "url_lastchktime = '2026-12-17 06:00:00', url_ischecking = 'N' "
                                        "where url_id = %1").arg(id)));
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        checker.CommitTrans();
    });
    EXPECT_TRUE(list.OnEndlabeledit(0, "renamed in place"));
    commit.join();
    EXPECT_EQ(Query(QString("select url_name, url_isvalid, url_imp_title, url_lastchktime from tx_url where url_id = %1")
                        .arg(id)),
              "renamed in place|N|checked|2026-12-17 06:00:00");
}

// An address copied to the clipboard while Compress File holds the file
// waits for the end of the compress and is added then; nothing is lost and
// no busy wait fails.
TEST_F(ConcurrentWriters, AnAddressCopiedDuringCompressIsAddedWhenItEnds) {
    tavlex_test::FakeMessageSeam seam;
    // Enough rows for the compress to let events in while it holds the file.
    ASSERT_TRUE(Conn()->Execute(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
                                        "insert into tx_url (url_id, url_name, url_type_id, edit_flag) "
                                        "select 500000 + i, 'filler ' || i, %1, 'A' from n").arg(folderB)));
    DBFileDesc* desc = tree.GetCurFileDesc();
    ASSERT_NE(desc, nullptr);
    ASSERT_TRUE(Conn()->Execute(QString("update tx_file set enable_monitor_cb = 'Y', monitor_type_id = %1").arg(folderA)));
    desc->bMonitorOn = true;
    desc->lMonitorFolderId = folderA;
    tree.ClipboardMonitor().Update();
    ASSERT_TRUE(tree.ClipboardMonitor().IsListening());
    SetFolderTreeView(&tree);   // the captures' connection, as in the window
    CClipboardHelper::SetOwnerTest([] { return false; });   // as if another program copied it
    const QString address = QStringLiteral("http://captured.example/while-compressing");
    bool copied = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (copied || !tree.IsFileHeld(tree.GetCurFileIndex())) return;
        copied = true;
        QGuiApplication::clipboard()->setText(address);
    });
    poll.start();
    tree.SelectItem(tree.GetFileNode(0));
    CCompressFileTask task;
    task.SetTarget(tree.GetSelectedItem(), -1);
    ASSERT_TRUE(task.Run()) << task.GetError().toStdString();
    poll.stop();
    ASSERT_TRUE(copied) << "the compress let no events in while it held the file";
    QElapsedTimer clock;
    clock.start();
    while (Count("select count(*) from tx_url where url_address = '" + address + "'") == 0 && clock.elapsed() < 5000)
        pump(20);
    CClipboardHelper::SetOwnerTest({});
    SetFolderTreeView(nullptr);
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_address = '%1' and url_type_id = %2")
                        .arg(address).arg(folderA)),
              1);
    EXPECT_TRUE(seam.boxes.empty()) << (seam.boxes.empty() ? "" : seam.boxes.front().text.toStdString());
    EXPECT_EQ(Query("pragma integrity_check"), "ok");
}

// An address copied while an import writes into the file waits for the
// import's end and is added then; the import keeps every row it wrote.
TEST_F(ConcurrentWriters, AnAddressCopiedDuringAnImportIsAddedWhenItEnds) {
    tavlex_test::FakeMessageSeam seam;
    QByteArray html = "<DL><p>\n<DT><H3>Imported</H3>\n<DL><p>\n";
    // Enough rows that the import lasts several turns of the window's events.
    constexpr int kImported = 24000;
    for (int i = 0; i < kImported; ++i)
        html += "<DT><A HREF=\"http://imported.example/" + QByteArray::number(i) + "\">n</A>\n";
    html += "</DL><p>\n</DL><p>\n";
    tavlex_test::WriteTestFile(dir + "/import.htm", html);
    DBFileDesc* desc = tree.GetCurFileDesc();
    ASSERT_NE(desc, nullptr);
    ASSERT_TRUE(Conn()->Execute(QString("update tx_file set enable_monitor_cb = 'Y', monitor_type_id = %1").arg(folderA)));
    desc->bMonitorOn = true;
    desc->lMonitorFolderId = folderA;
    tree.ClipboardMonitor().Update();
    ASSERT_TRUE(tree.ClipboardMonitor().IsListening());
    SetFolderTreeView(&tree);
    CClipboardHelper::SetOwnerTest([] { return false; });
    const QString address = QStringLiteral("http://captured.example/while-importing");
    CImportNetscape task;
    task.SetPath(dir + "/import.htm");
    task.SetTarget(Item(folderB), folderB);
    bool copied = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (copied || task.GetItemCount() < 100) return;
        copied = true;
        QGuiApplication::clipboard()->setText(address);
    });
    poll.start();
    const bool imported = task.Run();
    poll.stop();
    EXPECT_TRUE(imported) << task.GetError().toStdString();
    ASSERT_TRUE(copied) << "the import let no events in";
    QElapsedTimer clock;
    clock.start();
    while (Count("select count(*) from tx_url where url_address = '" + address + "'") == 0 && clock.elapsed() < 5000)
        pump(20);
    CClipboardHelper::SetOwnerTest({});
    SetFolderTreeView(nullptr);
    EXPECT_EQ(Count(QString("select count(*) from tx_url where url_address = '%1' and url_type_id = %2")
                        .arg(address).arg(folderA)),
              1);
    EXPECT_EQ(Count("select count(*) from tx_url where url_address like 'http://imported.example/%'"), kImported);
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_TRUE(seam.boxes.empty()) << (seam.boxes.empty() ? "" : seam.boxes.front().text.toStdString());
}

namespace {
// A new file at path with one folder "Target" (its key returned, 0 on a
// failure), opened by conn, and by other, which holds its write lock.
long HoldNewImportFile(const QString& path, CQDDBConnect& conn, CQDDBConnect& other) {
    long target = 0;
    {
        BookmarkFileBuilder b(path);
        target = b.AddFolder(0, "Target");
    }
    const bool held = conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) &&
                      other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) &&
                      other.Execute("begin immediate");
    return held ? target : 0;
}
} // namespace

// Another program holds the write lock for two seconds while an import
// starts its batches: the import waits for it and completes.
TEST(ConcurrentImport, AnImportWaitsForAnotherWritersLock) {
    const QString path = tavlex_test::MakeTempSubdir("importlock") + "/import.tx";
    CQDDBConnect conn, other;
    const long target = HoldNewImportFile(path, conn, other);
    ASSERT_GT(target, 0);
    ASSERT_TRUE(other.Execute("update tx_file set file_title = 'held'"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        other.CommitTrans();
    });
    CImpExpTask task;
    bool ok = true;
    {
        CImportRowWriter writer(task, &conn, target);
        ok = writer.BeginFolder("Imported");
        for (int i = 0; ok && i < 300; ++i)
            ok = writer.AddBookmark(QString("b%1").arg(i), QString("http://host/%1").arg(i), QString());
        writer.EndFolder();
        ok = writer.Finish() && ok;
        EXPECT_EQ(writer.BookmarksAdded(), 300);
    }
    release.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url u join tx_type t on u.url_type_id = t.type_id "
                                        "where t.type_name = 'Imported'"), "300");
    EXPECT_EQ(tavlex_test::FileColumn(path, "file_title"), "held");
}

// While another program holds the write lock, the import waits with the
// window's events let in: here a timer of the window's thread is what ends
// the hold, or cancels the import. A wait that blocked the thread would
// leave the hold to its own limit.
TEST(ConcurrentImport, WaitingForAnotherWritersLockLetsEventsIn) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled while waiting" : "the hold ended by a timer");
        const QString path =
            tavlex_test::MakeTempSubdir(cancel ? "importlockcancel" : "importlocktimer") + "/import.tx";
        CQDDBConnect conn, other;
        const long target = HoldNewImportFile(path, conn, other);
        ASSERT_GT(target, 0);
        std::promise<void> endHold;
        std::future<void> holdEnds = endHold.get_future();
        std::atomic<bool> endedByTimer{false}, holdOver{false};
        std::thread holder([&] {
            endedByTimer = holdEnds.wait_for(std::chrono::seconds(4)) == std::future_status::ready;
            other.CommitTrans();
            holdOver = true;
        });
        CImpExpTask task;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++ticks != 5) return;
            if (cancel) task.SetAbort(true);
            else endHold.set_value();
        });
        timer.start();
        long added = -1, failures = -1;
        {
            CImportRowWriter writer(task, &conn, target);
            if (writer.KeepGoing()) writer.BeginFolder("Imported");
            for (int i = 0; i < 50 && writer.KeepGoing(); ++i)
                writer.AddBookmark(QString("b%1").arg(i), QString("http://host/%1").arg(i), QString());
            writer.EndFolder();
            writer.Finish();
            added = writer.BookmarksAdded();
            failures = writer.Failures();
        }
        timer.stop();
        const bool heldAtTheEnd = !holdOver;
        if (cancel) endHold.set_value();
        holder.join();
        EXPECT_EQ(failures, 0);
        if (cancel) {
            EXPECT_TRUE(heldAtTheEnd) << "the cancelled import waited out the other program's hold";
            EXPECT_EQ(added, 0);
        } else {
            EXPECT_TRUE(endedByTimer) << "no event was let in while the import waited for the lock";
            EXPECT_EQ(added, 50);
        }
        EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_url"), cancel ? "0" : "50");
    }
}
