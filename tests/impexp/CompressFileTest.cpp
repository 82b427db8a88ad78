#include "ImpExpFixture.h"

#include "check/CCheckStore.h"
#include "check/CScheduleThread.h"
#include "impexp/CCompressFileTask.h"
#include "impexp/CImpExpProgressDlg.h"
#include "support/LocalHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

struct Compress : ImpExpFixture {
    // Folders with gaps in their keys, bookmarks, hidden rows, the monitor folder.
    void BuildUsed() {
        Build([this](BookmarkFileBuilder& b) {
            const long a = b.AddFolder(0, "A");
            const long gone = b.AddFolder(0, "gone");
            const long a1 = b.AddFolder(a, "A1");
            b.AddFolder(a1, "deleted", "D");
            monitor = b.AddFolder(0, "Monitor");
            b.AddBookmark(a, "one", "http://1.example/", {{"url_notes", "n"}, {"url_level", "2"}});
            b.AddBookmark(a1, "two", "http://2.example/");
            b.AddBookmark(monitor, "hidden", "http://3.example/", {}, "X");
            ASSERT_TRUE(b.Exec(QString(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                "insert into tx_url (url_id, url_name, url_address, url_notes, url_type_id, edit_flag) "
                "select 1500000 + i, 'bulk ' || i, 'http://bulk.example/' || i, hex(randomblob(200)), %1, 'A' from n")
                                   .arg(gone)));
            ASSERT_TRUE(b.Exec(QString("delete from tx_url where url_type_id = %1").arg(gone)));
            ASSERT_TRUE(b.Exec(QString("delete from tx_type where type_id = %1").arg(gone)));
            ASSERT_TRUE(b.SetFileProperty("monitor_type_id", QString::number(monitor)));
            ASSERT_TRUE(b.SetFileProperty("modify_times", "7"));
        });
    }
    QString Snapshot() {
        return Query("select * from tx_file") + "\n#\n" + Query("select * from tx_type order by type_id") + "\n#\n" +
               Query("select * from tx_url order by url_id");
    }
    bool RunCompress(CImpExpProgressDlg* dlg = nullptr) {
        tree.SelectItem(tree.GetFileNode(0));
        task.SetTarget(tree.GetSelectedItem(), -1);
        if (!dlg) return task.Run();
        task.SetProgressDlg(dlg);
        dlg->SetTask(&task);
        dlg->DoModal();
        return task.GetError().isEmpty() && !task.IsAborted();
    }
    CCompressFileTask task;
    long monitor = 0;
};

} // namespace

TEST_F(Compress, KeepsEveryRowItsKeysFlagsTimesAndPermissionsAndShrinksTheFile) {
    BuildUsed();
    const QString before = Snapshot();
    const qint64 sizeBefore = QFileInfo(path).size();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(RunCompress()) << task.GetError().toStdString();
    EXPECT_EQ(Snapshot(), before);   // the tree's connection is open again, on the new file
    EXPECT_LT(QFileInfo(path).size(), sizeBefore / 2);
    const int mask = 0x7077;   // owner, group, others
    EXPECT_EQ(int(QFileInfo(path).permissions()) & mask, int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & mask);
    EXPECT_LE(qAbs(QFileInfo(path).lastModified().secsTo(stamp)), 1);
    EXPECT_FALSE(QFile::exists(CCompressFileTask::TempPathFor(path)));
    EXPECT_EQ(Query(QString("select monitor_type_id from tx_file")), QString::number(monitor));
    EXPECT_EQ(task.GetItemCount(), 4 + 3);   // every folder and bookmark, hidden ones too
}

TEST_F(Compress, AnEmptyFileKeepsOnlyItsFileRowAsRowOne) {
    Build([](BookmarkFileBuilder& b) { ASSERT_TRUE(b.Exec("update tx_file set file_id = 5, file_title = 'T'")); });
    ASSERT_TRUE(RunCompress());
    EXPECT_EQ(Query("select file_id, file_title from tx_file"), "1|T");
    EXPECT_EQ(Count("select count(*) from tx_type") + Count("select count(*) from tx_url"), 0);
}

TEST_F(Compress, AStaleScratchFileIsReplaced) {
    BuildUsed();
    tavlex_test::WriteTestFile(CCompressFileTask::TempPathFor(path), "left over from an earlier run");
    const QString before = Snapshot();
    ASSERT_TRUE(RunCompress());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Compress, AFailureLeavesTheOriginalUntouched) {
    BuildUsed();
    const QByteArray bytes = ReadAll(path);
    // The scratch name is taken by a folder: the copy cannot be made.
    ASSERT_TRUE(QDir().mkpath(CCompressFileTask::TempPathFor(path)));
    EXPECT_FALSE(RunCompress());
    EXPECT_FALSE(task.GetError().isEmpty());
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_TRUE(Conn() != nullptr);
    EXPECT_EQ(Count("select count(*) from tx_url"), 3);
}

TEST_F(Compress, CancelMidWayKeepsTheOriginalAndRemovesTheScratchFile) {
    Build([](BookmarkFileBuilder& b) {
        const long f = b.AddFolder(0, "F");
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 1000000 + i, 'n' || i, 'http://e.example/' || i, %1, 'A' from n")
                               .arg(f)));
    });
    const QByteArray bytes = ReadAll(path);
    CImpExpProgressDlg dlg;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (task.GetItemCount() > 0 && dlg.CancelButton()->isEnabled()) dlg.CancelButton()->click();
    });
    poll.start(0);
    EXPECT_FALSE(RunCompress(&dlg));
    EXPECT_TRUE(task.IsAborted());
    EXPECT_TRUE(task.GetError().isEmpty());   // Cancel says nothing
    EXPECT_LT(task.GetItemCount(), 60001);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_FALSE(QFile::exists(CCompressFileTask::TempPathFor(path)));
    EXPECT_EQ(Count("select count(*) from tx_url"), 60000);
}

// Another connection writes, in the middle of the copy, rows the copy has
// read already. Its write is either refused or kept in the compressed file:
// never reported as written and then lost when the copy replaces the file.
TEST_F(Compress, AWriteOfAnotherConnectionDuringTheCopyIsRefusedOrKept) {
    long folder = 0;
    Build([&](BookmarkFileBuilder& b) {
        folder = b.AddFolder(0, "F");
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 1000000 + i, 'n' || i, 'http://e.example/' || i, %1, 'A' from n")
                               .arg(folder)));
    });
    std::atomic<bool> go{false};
    std::atomic<int> written{-1};   // -1: not tried, 0: refused, 1: committed
    std::thread writer([&] {
        CQDDBConnect other;   // open from before the compress, as another program's would be
        if (!other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return;
        QElapsedTimer wait;
        wait.start();
        while (!go && wait.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool ok = other.Execute("begin immediate") &&
                        other.Execute(QString("update tx_type set type_name = 'written meanwhile' where type_id = %1")
                                          .arg(folder)) &&
                        other.Execute("update tx_url set url_notes = 'written meanwhile' where url_id = 1000001") &&
                        other.Execute("commit");
        if (!ok) other.Execute("rollback");
        written = ok ? 1 : 0;
    });
    bool duringCopy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (go || task.GetItemCount() < 5000) return;
        duringCopy = QFile::exists(CCompressFileTask::TempPathFor(path));
        go = true;
    });
    poll.start(0);
    const bool compressed = RunCompress();
    poll.stop();
    go = true;
    writer.join();
    ASSERT_TRUE(compressed) << task.GetError().toStdString();
    ASSERT_TRUE(duringCopy) << "the write came too late";
    const int outcome = written;
    ASSERT_NE(outcome, -1);
    EXPECT_EQ(Query(QString("select type_name from tx_type where type_id = %1").arg(folder)),
              outcome == 1 ? QString("written meanwhile") : QString("F"));
    EXPECT_EQ(Query("select url_notes from tx_url where url_id = 1000001"),
              outcome == 1 ? QString("written meanwhile") : QString());
    EXPECT_EQ(Count("select count(*) from tx_url"), 60000);
}

// A check ends while the copy runs: its result waits for the compressed file
// and is written there, and the bookmark is not left marked as checking.
TEST_F(Compress, ACheckResultReadyDuringTheCopyIsWrittenToTheCompressedFile) {
    tavlex_test::LocalHttpServer server;
    server.setRoute("/page", tavlex_test::LocalHttpServer::Page("<title>page title</title>"));
    long checked = 0;
    Build([&](BookmarkFileBuilder& b) {
        const long folder = b.AddFolder(0, "F");
        checked = b.AddBookmark(folder, "checked", server.url("/page"));
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 1000000 + i, 'n' || i, 'http://e.example/' || i, %1, 'A' from n")
                               .arg(folder)));
    });
    const auto waitFor = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    };
    CScheduleThread& checks = tree.Scheduler();
    checks.SetCycleTime(20);
    server.holdAnswers(true);
    ASSERT_TRUE(checks.StartSchedule());
    checks.Enqueue(path, {checked});
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }, 30000));
    // Mid-copy the page answers and the check hands its result over.
    bool handedOver = false, duringCopy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (duringCopy || task.GetItemCount() < 5000) return;
        duringCopy = QFile::exists(CCompressFileTask::TempPathFor(path));
        server.holdAnswers(false);
        handedOver = waitFor([&] { return checks.Store()->HasWork(path); }, 10000);
    });
    poll.start(0);
    const bool compressed = RunCompress();
    poll.stop();
    server.holdAnswers(false);
    ASSERT_TRUE(compressed) << task.GetError().toStdString();
    ASSERT_TRUE(duringCopy);
    ASSERT_TRUE(handedOver);
    const auto row = [&] {
        return tavlex_test::Scalar(path, QString("select url_imp_title || '|' || url_ischecking as v from tx_url "
                                                 "where url_id = %1").arg(checked));
    };
    EXPECT_TRUE(waitFor([&] { return row() == "page title|N"; }, 30000)) << row().toStdString();
    checks.Shutdown();
    EXPECT_EQ(row(), "page title|N");
    EXPECT_EQ(Count("select count(*) from tx_url"), 60001);
}
