/*
 * Checks CCompressFileTask, which writes the rows of the bookmark file open in the fixture's tree
 * into a scratch file beside it (its path from TempPathFor), renames that copy over the original
 * and leaves the tree's connection open on the result. A test builds a file, selects its file
 * node, and runs the task either directly or through a modal CImpExpProgressDlg. It then compares
 * rows, schema, size, permissions and times before and after. Other tests plant names at the
 * scratch path, cap file size, cancel, lock, write from another connection or finish a check
 * mid-copy, expecting the original kept whole or the new file to hold every committed row.
 */
#include "ImpExpFixture.h"

#include "db/CDBTemplate.h"
#include "check/CCheckStore.h"
#include "check/CScheduleThread.h"
#include "impexp/CCompressFileTask.h"
#include "impexp/CImpExpProgressDlg.h"
#include "support/FakeMessageSeam.h"
#include "support/WriteLockHolder.h"
#include "uikit/ControlIds.h"
#include "support/LocalHttpServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>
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
            // 3000 bookmarks with about 400 characters of notes each (hex of 200 random bytes) go
            // into 'gone' and are then deleted with it, leaving free room for the compress to give
            // back and a gap in the folder keys.
            ASSERT_TRUE(b.Exec(QString(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                "insert into tx_url (url_id, url_name, url_address, url_notes, url_type_id, edit_flag) "
                "select 1500000 + i, 'bulk ' || i, 'http://bulk.example/' || i, hex(randomblob(200)), %1, 'A' from n")
                                   .arg(gone)));
            ASSERT_TRUE(b.Exec(QString("delete from tx_url where url_type_id = %1").arg(gone)));
            ASSERT_TRUE(b.Exec(QString("delete from tx_type where type_id = %1").arg(gone)));
            // The monitor folder's key and the change counter live in tx_file; the tests check
            // that both survive the copy unchanged.
            ASSERT_TRUE(b.SetFileProperty("monitor_type_id", QString::number(monitor)));
            ASSERT_TRUE(b.SetFileProperty("modify_times", "7"));
        });
    }
    QString Snapshot() {
        // Every column of the three tables in key order, so any lost row, changed key or changed
        // value shows up as a difference.
        return Query("select * from tx_file") + "\n#\n" + Query("select * from tx_type order by type_id") + "\n#\n" +
               Query("select * from tx_url order by url_id");
    }
    bool RunCompress(CImpExpProgressDlg* dlg = nullptr) {
        // The task is aimed at the file node of the tree's first file, with -1 in place of a
        // folder key.
        tree.SelectItem(tree.GetFileNode(0));
        task.SetTarget(tree.GetSelectedItem(), -1);
        // Without a dialog, Run's result is the answer; with one, DoModal runs the task and
        // returns when it ends, so success is read back as no error and no abort.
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
    // Permissions and a modification time three days back are set first, so the test can tell they
    // were carried over rather than freshly made.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(RunCompress()) << task.GetError().toStdString();
    EXPECT_EQ(Snapshot(), before);   // the tree's connection is open again, on the new file
    // BuildUsed's deleted bulk rows took far more room than the kept rows, so the copy must come
    // out under half the size.
    EXPECT_LT(QFileInfo(path).size(), sizeBefore / 2);
    // 0x7077 keeps the owner, group and others bits and drops Qt's 0x0700 bits for the current
    // user, which depend on who runs the test.
    const int mask = 0x7077;   // owner, group, others
    EXPECT_EQ(int(QFileInfo(path).permissions()) & mask, int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) & mask);
    EXPECT_LE(qAbs(QFileInfo(path).lastModified().secsTo(stamp)), 1);
    EXPECT_FALSE(QFile::exists(CCompressFileTask::TempPathFor(path)));
    EXPECT_EQ(Query(QString("select monitor_type_id from tx_file")), QString::number(monitor));
    EXPECT_EQ(task.GetItemCount(), 4 + 3);   // every folder and bookmark, hidden ones too
}

TEST_F(Compress, AnotherProgramsLockIsWaitedForWithTheWindowAnswering) {
    BuildUsed();
    const QString before = Query("select count(*) from tx_url") + Query("select modify_times from tx_file");
    bool ok = false;
    qint64 gap = 0;
    {
        // Another holder keeps the file locked while the compress starts; the longest gap the
        // meter records is held below 100 ms, so the wait may not stall the window's event
        // handling longer than that.
        tavlex_test::LockHolder other(path, 1500);
        ASSERT_TRUE(other.holding());
        tavlex_test::GapMeter meter;
        ok = RunCompress();
        gap = meter.longest();
    }
    EXPECT_TRUE(ok) << task.GetError().toStdString();
    EXPECT_LT(gap, 100);
    // Afterwards the tree holds no lock of its own, and the row count and modify_times read as
    // before, so the wait changed nothing.
    EXPECT_FALSE(tree.IsFileHeld(0));
    EXPECT_EQ(Query("select count(*) from tx_url") + Query("select modify_times from tx_file"), before);
}

TEST_F(Compress, AnEmptyFileKeepsOnlyItsFileRowAsRowOne) {
    // A file with no folders or bookmarks whose file row has key 5; the copy renumbers it to 1 and
    // keeps its title.
    Build([](BookmarkFileBuilder& b) { ASSERT_TRUE(b.Exec("update tx_file set file_id = 5, file_title = 'T'")); });
    ASSERT_TRUE(RunCompress());
    EXPECT_EQ(Query("select file_id, file_title from tx_file"), "1|T");
    EXPECT_EQ(Count("select count(*) from tx_type") + Count("select count(*) from tx_url"), 0);
}

TEST_F(Compress, AStaleScratchFileIsReplaced) {
    BuildUsed();
    // Whatever sits at the scratch path from an earlier run is replaced by the copy, not mixed
    // into it.
    tavlex_test::WriteTestFile(CCompressFileTask::TempPathFor(path), "left over from an earlier run");
    const QString before = Snapshot();
    ASSERT_TRUE(RunCompress());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Compress, AFailureLeavesTheOriginalUntouched) {
    BuildUsed();
    const QByteArray bytes = ReadAll(path);
    // The scratch name is taken by a folder: the copy cannot be made, and the folder is not removed.
    const QString scratch = CCompressFileTask::TempPathFor(path);
    // A non-empty folder at the scratch path cannot be replaced by a file; the task must fail with
    // the exact message and leave the folder and its content in place.
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(tavlex_test::WriteTestFile(scratch + "/inside", "x"));
    EXPECT_FALSE(RunCompress());
    EXPECT_EQ(task.GetError(),
              QString("Unable to create the file %1: a folder of that name is in the way.").arg(scratch));
    EXPECT_TRUE(QFile::exists(scratch + "/inside"));
    // The original keeps every byte, and the tree's connection stays usable with its three
    // bookmarks.
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_TRUE(Conn() != nullptr);
    EXPECT_EQ(Count("select count(*) from tx_url"), 3);
}

// Names another user planted in the file's folder under the scratch names
// (its own and the engine's journal beside it): Compress writes only a file
// of its own, renames only that over the bookmark file, and what the planted
// names point at stays as it was.
TEST_F(Compress, APlantedScratchNameIsNeverFollowed) {
    BuildUsed();
    const QString before = Snapshot();
    const QString scratch = CCompressFileTask::TempPathFor(path);
    const QString elsewhere = tavlex_test::MakeTempSubdir("elsewhere");
    const QString victim = elsewhere + "/victim.txt";
    const QString missing = elsewhere + "/made-through-the-link.tx";
    // Each case plants one kind of name at the scratch path or at its journal beside it; the
    // checks after each run are the same.
    const struct {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to another file", [&] { return QFile::link(victim, scratch); }},
        {"a link to a name not yet there", [&] { return QFile::link(missing, scratch); }},
        {"a second name of another file", [&] { return ::link(QFile::encodeName(victim), QFile::encodeName(scratch)) == 0; }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(scratch).constData(), 0666) == 0; }},
        {"a link as the journal", [&] { return QFile::link(victim, scratch + "-journal"); }},
        {"a stale journal", [&] { return tavlex_test::WriteTestFile(scratch + "-journal", QByteArray(4096, 'j')); }},
    };
    for (const auto& c : cases) {
        // The victim is written afresh each round and removed at its end, so one case's result
        // never carries into the next.
        ASSERT_TRUE(tavlex_test::WriteTestFile(victim, "another user's file"));
        ASSERT_TRUE(c.plant()) << c.what;
        CCompressFileTask one;
        tree.SelectItem(tree.GetFileNode(0));
        one.SetTarget(tree.GetSelectedItem(), -1);
        EXPECT_TRUE(one.Run()) << c.what << ": " << one.GetError().toStdString();
        EXPECT_EQ(ReadAll(victim), QByteArray("another user's file")) << c.what;
        EXPECT_FALSE(QFileInfo::exists(missing)) << c.what;
        // The bookmark file must come out a regular file with a single link: neither the planted
        // symbolic link nor the victim's second hard name was renamed over it.
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.what;
        EXPECT_TRUE(QFileInfo(path).isFile()) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, nlink_t(1)) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        // Both the scratch name and its journal must be gone, dangling links included, which
        // exists alone would miss because it follows the link.
        for (const QString& left : {scratch, scratch + "-journal"})
            EXPECT_FALSE(QFileInfo::exists(left) || QFileInfo(left).isSymLink()) << c.what << " " << left.toStdString();
        QFile::remove(victim);
    }
}

// A disk that fills during the copy: one message, the file as it was, and
// neither the scratch file nor a journal of it beside the file.
TEST_F(Compress, ADiskThatFillsLeavesNothingBesideTheFile) {
    Build([](BookmarkFileBuilder& b) {
        const long f = b.AddFolder(0, "F");
        // 6000 rows with about 400 characters of notes each push the file past the 2 MB asserted
        // below.
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_notes, url_type_id, edit_flag) "
                                   "select 1000000 + i, 'n' || i, 'http://e.example/' || i, hex(randomblob(200)), %1, 'A' "
                                   "from n")
                               .arg(f)));
    });
    const QByteArray bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 2 * 1024 * 1024);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; the old handler and limit come back right after the run, before any check reads or
    // writes files.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024 * 1024;   // no file of this process grows past 1 MB
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = RunCompress();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(task.GetError().isEmpty());
    EXPECT_EQ(ReadAll(path), bytes);
    const QString scratch = CCompressFileTask::TempPathFor(path);
    // The folder must list only the bookmark file: no scratch file and no journal beside it,
    // hidden entries included.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(path).fileName()});
    EXPECT_EQ(Count("select count(*) from tx_url"), 6000);
}

namespace {
// What the progress dialog's item line says while the task runs: every text
// it showed, and the one it ends with.
struct ItemLineWatch {
    // A 0 ms timer reads the label on every turn of the event loop the running task allows, so
    // seen gathers each text the line showed.
    explicit ItemLineWatch(CImpExpProgressDlg& dlg) : label(uikit::FindCtrlAs<QLabel>(&dlg, CImpExpProgressDlg::IDC_ITEM)) {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (const QString t = now(); !t.isEmpty()) seen.insert(t);
        });
        poll.start(0);
    }
    // The tooltip wins when set, else the label's text; with no label found the result is empty,
    // which never goes into seen.
    QString now() const { return !label ? QString() : label->toolTip().isEmpty() ? label->text() : label->toolTip(); }
    QLabel* label;
    QTimer poll;
    QSet<QString> seen;
};
} // namespace

// The progress names the folders and bookmarks being copied (folders first,
// then bookmarks); at the end it names the last one.
TEST_F(Compress, TheProgressNamesTheRowsBeingCopied) {
    Build([](BookmarkFileBuilder& b) {
        // 30 folders with keys 1000001 to 1000030, then 60000 bookmarks spread over them by i %
        // 30; for i = 30, for example, the folder is 1000001 + 0.
        ASSERT_TRUE(b.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30) "
                           "insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                           "select 1000000 + i, 'folder ' || i, 0, 'A' from n"));
        ASSERT_TRUE(b.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                           "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                           "select 1000000 + i, 'bookmark ' || i, 'http://e.example/' || i, 1000001 + i % 30, 'A' "
                           "from n"));
    });
    CImpExpProgressDlg dlg;
    ASSERT_NE(uikit::FindCtrlAs<QLabel>(&dlg, CImpExpProgressDlg::IDC_ITEM), nullptr);
    ItemLineWatch watch(dlg);
    RunCompress(&dlg);   // the task's end closes the dialog as its Cancel does
    ASSERT_TRUE(task.GetError().isEmpty()) << task.GetError().toStdString();
    EXPECT_EQ(Count("select count(*) from tx_url"), 60000);
    // The line's last text is the name of the bookmark with the highest number.
    EXPECT_EQ(watch.now(), "bookmark 60000");
    // Every text seen must be a whole row name, 'folder' with 1 to 99 or 'bookmark' with a
    // positive number; anything else fails.
    const QRegularExpression rowName("^(folder [1-9][0-9]?|bookmark [1-9][0-9]*)$");
    for (const QString& t : watch.seen) EXPECT_TRUE(rowName.match(t).hasMatch()) << t.toStdString();
}

TEST_F(Compress, TheProgressOfAFileOfFoldersOnlyEndsWithTheLastFolder) {
    Build([](BookmarkFileBuilder& b) {
        const long a = b.AddFolder(0, "A");
        b.AddFolder(a, "B");
        b.AddFolder(0, "C");
    });
    CImpExpProgressDlg dlg;
    ItemLineWatch watch(dlg);
    RunCompress(&dlg);
    ASSERT_TRUE(task.GetError().isEmpty()) << task.GetError().toStdString();
    // With no bookmarks, the line ends on a folder name instead.
    EXPECT_EQ(watch.now(), "C");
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
    // Cancel is clicked as soon as the task has counted an item and the button is enabled, so the
    // click lands mid-copy.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (task.GetItemCount() > 0 && dlg.CancelButton()->isEnabled()) dlg.CancelButton()->click();
    });
    poll.start(0);
    EXPECT_FALSE(RunCompress(&dlg));
    EXPECT_TRUE(task.IsAborted());
    EXPECT_TRUE(task.GetError().isEmpty());   // Cancel says nothing
    // One folder plus 60000 bookmarks make 60001 items; fewer shows the copy stopped early.
    EXPECT_LT(task.GetItemCount(), 60001);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_FALSE(QFile::exists(CCompressFileTask::TempPathFor(path)));
    EXPECT_EQ(Count("select count(*) from tx_url"), 60000);
}

namespace {

// A file opened in a tree of its own, compressed by a task of its own.
struct OneFile {
    // Opens the file in this object's own tree, naming the folder table and its key, parent, name
    // and flag columns.
    bool Open(const QString& file) {
        return tree.AddDBFile(file, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0);
    }
    bool Compress() {
        tree.SelectItem(tree.GetFileNode(0));
        task.SetTarget(tree.GetSelectedItem(), -1);
        return task.Run();
    }
    // Rows come through the tree's connection, with cells joined by '|' and rows by newlines, so
    // results compare as text.
    QString Query(const QString& sql) {
        CQDDBRecordset rs(tree.GetConnection());
        EXPECT_TRUE(rs.Open(sql)) << sql.toStdString();
        QStringList rows;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i) {
                QString v;
                rs.GetFieldTextAt(i, v);
                cells << v;
            }
            rows << cells.join('|');
        }
        return rows.join('\n');
    }
    CTabClassView tree;
    CCompressFileTask task;
};

// Folders, bookmarks and room left by deleted rows.
void FillUsed(BookmarkFileBuilder& b) {
    const long a = b.AddFolder(0, "A");
    b.AddFolder(a, "A1");
    b.AddBookmark(a, "one", "http://1.example/");
    b.AddBookmark(a, "two", "http://2.example/");
    // 3000 rows with no folder and about 400 characters of notes each, then deleted, leave free
    // room for the compress to reclaim.
    ASSERT_TRUE(b.Exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                       "insert into tx_url (url_id, url_name, url_address, url_notes, edit_flag) "
                       "select 1500000 + i, 'bulk', 'http://bulk.example/', hex(randomblob(200)), 'A' from n"));
    ASSERT_TRUE(b.Exec("delete from tx_url where url_id > 1500000"));
}

// url_ischecking is listed so that a check mark carried across the copy is compared too.
const char kRows[] =
    "select url_id, url_name, url_address, url_ischecking, url_type_id, edit_flag from tx_url order by url_id";

// Schema rows are read through a separate connection and sorted by name; the two marker strings
// make a failed open differ from any real schema instead of matching an empty one.
QString SchemaOf(const QString& file) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword())) return "<no file>";
    CQDDBRecordset rs(&conn);
    if (!rs.Open("select type, name, tbl_name, sql from sqlite_master order by name")) return "<no schema>";
    QStringList rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < 4; ++i) {
            QString v;
            rs.GetFieldTextAt(i, v);
            cells << v;
        }
        rows << cells.join('|');
    }
    return rows.join('\n');
}

} // namespace

TEST(CompressLinks, TheFileALinkNamesIsCompressedInItsOwnFolderAndTheLinkStays) {
    // The same steps run once through a symbolic link and once through a hard link, each in fresh
    // folders.
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        const QString dir = tavlex_test::MakeTempSubdir("links");
        ASSERT_TRUE(QDir().mkpath(dir + "/real") && QDir().mkpath(dir + "/links"));
        const QString real = dir + "/real/file.tx", link = dir + "/links/link.tx";
        {
            BookmarkFileBuilder b(real);
            ASSERT_TRUE(b.ok());
            FillUsed(b);
        }
        const QByteArray r = QFile::encodeName(real), l = QFile::encodeName(link);
        // The link sits in another folder than the file, so where the scratch file appears shows
        // which folder the task worked in.
        ASSERT_EQ(symbolic ? ::symlink(r.constData(), l.constData()) : ::link(r.constData(), l.constData()), 0);
        const qint64 sizeBefore = QFileInfo(real).size();

        OneFile file;
        ASSERT_TRUE(file.Open(link));
        const QString before = file.Query(kRows);
        const QDateTime stamp = QDateTime::currentDateTime().addDays(-3);
        {
            QFile f(real);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(file.Compress()) << file.task.GetError().toStdString();

        struct stat realStat {}, linkStat {};
        // lstat, so the link itself is examined rather than what it names.
        ASSERT_EQ(::lstat(r.constData(), &realStat), 0);
        ASSERT_EQ(::lstat(l.constData(), &linkStat), 0);
        if (symbolic) {
            EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        } else {
            EXPECT_EQ(linkStat.st_ino, realStat.st_ino) << "both names keep one file";
            EXPECT_EQ(realStat.st_nlink, 2u);
        }
        EXPECT_TRUE(S_ISREG(realStat.st_mode));
        // Size and time are checked on the real file, which is what the compress must have
        // replaced.
        EXPECT_LT(QFileInfo(real).size(), sizeBefore / 2);
        EXPECT_LE(qAbs(QFileInfo(real).lastModified().secsTo(stamp)), 1);
        EXPECT_EQ(file.Query(kRows), before);
        // No scratch file may remain in either folder.
        for (const QString& scratch : {dir + "/real/" + CCompressFileTask::kTempName,
                                       dir + "/links/" + CCompressFileTask::kTempName})
            EXPECT_FALSE(QFile::exists(scratch)) << scratch.toStdString();
        // Later edits through the link reach the file it names.
        ASSERT_TRUE(file.tree.GetConnection()->Execute("update tx_url set url_name = 'renamed' where url_name = 'two'"));
        EXPECT_EQ(tavlex_test::Scalar(real, "select count(*) as v from tx_url where url_name = 'renamed'"), "1");
    }
}

TEST(CompressSchema, AFileOfAnotherMakeComesOutWithTheTemplatesTablesAndItsOwnRows) {
    const struct {
        const char* what;
        const char* change;
    } cases[] = {
        {"made before the index of claimed rows", "drop index tx_url_checking"},
        {"with a column, a table and an index of its own",
         "alter table tx_url add column x_extra text; create table x_notes (a); "
         "create index x_names on tx_url(url_name)"},
    };
    const QString templateFile = tavlex_test::MakeTempSubdir("schema") + "/template.tx";
    // The template's own schema is the reference every changed file must come back to.
    ASSERT_TRUE(CDBTemplate::Write(templateFile));
    const QString schema = SchemaOf(templateFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tavlex_test::MakeTempSubdir("schema") + "/file.tx";
        {
            BookmarkFileBuilder b(path);
            ASSERT_TRUE(b.ok());
            FillUsed(b);
            // A case's change is split into statements at '; '.
            for (const QString& sql : QString(c.change).split("; ")) ASSERT_TRUE(b.Exec(sql)) << sql.toStdString();
        }
        // Each changed file must differ from the template before the compress, or the check
        // afterwards would prove nothing.
        ASSERT_NE(SchemaOf(path), schema);
        OneFile file;
        ASSERT_TRUE(file.Open(path));
        // A check under way: its mark travels, and the copy's index finds it.
        ASSERT_TRUE(file.tree.GetConnection()->Execute("update tx_url set url_ischecking = 'Y' where url_name = 'one'"));
        const QString before = file.Query(kRows);
        ASSERT_TRUE(file.Compress()) << file.task.GetError().toStdString();
        // After the compress, the extra column, table and index are gone and a dropped template
        // index is back, while the kRows rows match.
        EXPECT_EQ(SchemaOf(path), schema);
        EXPECT_EQ(file.Query(kRows), before);
        // Exactly the one row marked before the copy is found after it.
        EXPECT_EQ(file.Query("select count(*) from tx_url where url_ischecking = 'Y'"), "1");
    }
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
        // Waits for the poll's signal, or at most 60 seconds, so the thread cannot hang if the
        // signal never comes.
        QElapsedTimer wait;
        wait.start();
        while (!go && wait.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // begin immediate asks for the write lock at once, so a refusal shows on the first step
        // rather than at commit; any failed step rolls back and is recorded as 0.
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
        // Fires once, after 5000 items are copied; duringCopy records that the scratch file
        // existed at that moment, so the write falls inside the copy.
        if (go || task.GetItemCount() < 5000) return;
        duringCopy = QFile::exists(CCompressFileTask::TempPathFor(path));
        go = true;
    });
    poll.start(0);
    const bool compressed = RunCompress();
    poll.stop();
    // Set again after the run so the writer is released even if the poll never fired, before join
    // waits for it.
    go = true;
    writer.join();
    ASSERT_TRUE(compressed) << task.GetError().toStdString();
    ASSERT_TRUE(duringCopy) << "the write came too late";
    const int outcome = written;
    ASSERT_NE(outcome, -1);
    // Refused (0): both rows read as before; committed (1): both changes must be in the compressed
    // file.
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
    // The server's answers are held, so the check stays in flight until the poll releases them
    // mid-copy.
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
    // The single request has reached the server and waits there unanswered.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }, 30000));
    // Mid-copy the page answers and the check hands its result over.
    bool handedOver = false, duringCopy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (duringCopy || task.GetItemCount() < 5000) return;
        // Once 5000 items are copied and the scratch file exists, the answer is released, and
        // handedOver records whether the check store shows work for this path within 10 seconds.
        duringCopy = QFile::exists(CCompressFileTask::TempPathFor(path));
        server.holdAnswers(false);
        handedOver = waitFor([&] { return checks.Store()->HasWork(path); }, 10000);
    });
    poll.start(0);
    const bool compressed = RunCompress();
    poll.stop();
    // Released again in case the poll never fired, so the held request can finish.
    server.holdAnswers(false);
    ASSERT_TRUE(compressed) << task.GetError().toStdString();
    ASSERT_TRUE(duringCopy);
    ASSERT_TRUE(handedOver);
    // Read through a fresh connection to the file on disk: title and checking mark joined by '|'.
    const auto row = [&] {
        return tavlex_test::Scalar(path, QString("select url_imp_title || '|' || url_ischecking as v from tx_url "
                                                 "where url_id = %1").arg(checked));
    };
    // The result must appear in the compressed file with the mark reading N, and shutting the
    // scheduler down must not change that.
    EXPECT_TRUE(waitFor([&] { return row() == "page title|N"; }, 30000)) << row().toStdString();
    checks.Shutdown();
    EXPECT_EQ(row(), "page title|N");
    // 60000 bulk rows plus the checked bookmark: nothing was lost around the result.
    EXPECT_EQ(Count("select count(*) from tx_url"), 60001);
}

// Compress in a second window of the program renames its copy over the file
// this window shows: this window tells that the file was replaced, once,
// shows the compressed file and writes into it.
TEST_F(Compress, ACompressInASecondWindowIsSeenAsAReplacementAndTheNewFileIsWritten) {
    BuildUsed();
    // Captures message boxes instead of showing them, so their count and text can be checked.
    tavlex_test::FakeMessageSeam seam;
    CTabClassView second;
    // A second tree opens the same file, standing for a second window.
    ASSERT_TRUE(second.AddDBFile(path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
    const QString before = Snapshot();
    const QString shown = TreeText(tree.GetFileNode(0));
    second.SelectItem(second.GetFileNode(0));
    CCompressFileTask other;
    other.SetTarget(second.GetSelectedItem(), -1);
    ASSERT_TRUE(other.Run()) << other.GetError().toStdString();
    EXPECT_TRUE(seam.boxes.empty()) << "the window that compressed says nothing";
    // This window's next update pass looks at the file.
    tree.IsCurFileReadOnly();
    // Up to 5 seconds for the box to appear, then a short extra wait so that a second box, had one
    // followed, would be counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join(" | ").toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains("replaced")) << seam.boxes[0].text.toStdString();
    EXPECT_EQ(TreeText(tree.GetFileNode(0)), shown);
    EXPECT_EQ(Snapshot(), before) << "the tree's connection reads the compressed file";
    EXPECT_FALSE(tree.IsCurFileReadOnly());
    // Writing through the first tree after the replacement must reach the compressed file on disk.
    EXPECT_TRUE(tree.UpdateFolderRecord(monitor, "Monitor renamed"));
    EXPECT_EQ(tavlex_test::Scalar(path, QString("select type_name as v from tx_type where type_id = %1").arg(monitor)),
              "Monitor renamed");
}
