/*
 * Tests what a CTabClassView does to its current bookmark file: closing and renumbering files,
 * stamping the last modifier, deriving read-only from the write bit, the modification password
 * gate, the modify_times counter, mailing a copy and Save As. Files are built with
 * BookmarkFileBuilder in temporary subfolders, and their results are read back with FileColumn and
 * Scalar on separate connections. Message boxes are collected by FakeMessageSeam, and password
 * prompts are answered in order by PasswordAnswerer. Mail sending is replaced through
 * FileOps().SetMailSender, whose callback receives the copy's path and whose result says whether a
 * mail window opened.
 */
#include "db/CBookmarkFile.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/StatementHook.h"
#include "support/TestEnv.h"
#include "util/MakeMD5Text.h"
#include "views/CTabClassView.h"
#include "views/PasswordAnswerer.h"
#include "views/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <vector>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FileColumn;
using tavlex_test::FakeMessageSeam;
using tavlex_test::PasswordAnswerer;

namespace {

bool Open(CKVDBTreeView& tree, const QString& path) { return tavlex_test::OpenInTree(tree, path); }

// file_title is set to the file name first, so a file_title in props replaces it. Props are
// applied in QMap key order.
QString MakeFile(const QString& dir, const QString& name, const QMap<QString, QString>& props = {}) {
    const QString path = dir + QLatin1Char('/') + name;
    BookmarkFileBuilder b(path);
    EXPECT_TRUE(b.ok());
    b.SetFileProperty(QStringLiteral("file_title"), name);
    for (auto it = props.begin(); it != props.end(); ++it) b.SetFileProperty(it.key(), it.value());
    return path;
}

// Changes only the owner and user write bits and keeps every other bit as it was.
void MakeReadOnly(const QString& path, bool readOnly) {
    QFile::Permissions p = QFile::permissions(path);
    p = readOnly ? (p & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser))
                 : (p | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::setPermissions(path, p);
}

} // namespace

TEST(CurrentFileOps, ClosingRenumbersTheRestAndRepointsTheConnection) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("close"));
    const QString a = MakeFile(dir, "a.tx"), b = MakeFile(dir, "b.tx"), c = MakeFile(dir, "c.tx");
    CTabClassView tree;
    // Each file becomes the current file when it is opened, so c is current afterwards.
    ASSERT_TRUE(Open(tree, a) && Open(tree, b) && Open(tree, c));

    // The first of three: the second moves into its place and becomes current.
    tree.SelectItem(tree.GetFileNode(0));
    ASSERT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_TRUE(tree.CloseCurFile());
    ASSERT_EQ(tree.GetRootItem()->childCount(), 2);
    EXPECT_EQ(tree.GetFileIndex(tree.GetRootItem()->child(0)), 0);
    EXPECT_EQ(tree.GetFileIndex(tree.GetRootItem()->child(1)), 1);
    EXPECT_EQ(tree.GetRootItem()->child(0)->text(0), QStringLiteral("b.tx"));
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_EQ(tree.currentItem(), tree.GetRootItem()->child(0));
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);

    // The last: the one before it becomes current.
    tree.SelectItem(tree.GetFileNode(1));
    EXPECT_TRUE(tree.CloseCurFile());
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), b);

    // The only one: no file, no connection.
    EXPECT_TRUE(tree.CloseCurFile());
    EXPECT_EQ(tree.GetCurFileIndex(), -1);
    EXPECT_EQ(tree.GetRootItem()->childCount(), 0);
    EXPECT_EQ(tree.GetConnection(), nullptr);
    EXPECT_FALSE(tree.CloseCurFile());
    EXPECT_TRUE(tree.IsCurFileReadOnly());   // nothing open: every change disabled
}

TEST(CurrentFileOps, ClosingWithTheRootSelectedClosesTheCurrentFile) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("closeroot"));
    const QString a = MakeFile(dir, "a.tx"), b = MakeFile(dir, "b.tx");
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, a) && Open(tree, b));
    // b was opened last and is current, so closing with the root selected closes b and leaves a.
    tree.SelectItem(tree.GetRootItem());
    EXPECT_TRUE(tree.CloseCurFile());
    ASSERT_EQ(tree.GetRootItem()->childCount(), 1);
    EXPECT_EQ(tree.GetRootItem()->child(0)->text(0), QStringLiteral("a.tx"));
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), a);
}

TEST(CurrentFileOps, ClosingAnExpandedFileKeepsTheOtherFilesFoldersAsTheyWere) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("closeexpanded"));
    // Each file: two top folders with a folder and a folder below that.
    auto make = [&](const QString& name, std::vector<long>& ids) {
        const QString path = dir + QLatin1Char('/') + name;
        BookmarkFileBuilder b(path);
        b.SetFileProperty(QStringLiteral("file_title"), name);
        for (const char* top : {"One", "Two"}) {
            const long t = b.AddFolder(0, QString::fromLatin1(top));
            const long mid = b.AddFolder(t, QStringLiteral("Mid"));
            ids.insert(ids.end(), {t, mid, b.AddFolder(mid, QStringLiteral("Low"))});
        }
        return path;
    };
    std::vector<long> aIds, bIds, cIds;
    const QString a = make("a.tx", aIds), b = make("b.tx", bIds), c = make("c.tx", cIds);
    CTabClassView tree;
    tree.resize(300, 600);
    tree.show();
    ASSERT_TRUE(Open(tree, a) && Open(tree, b) && Open(tree, c));
    // Finds a folder by id below one file's node only, because the three files use the same folder
    // ids.
    auto item = [&](int file, long id) { return tree.FindFolderItem(id, true, tree.GetFileNode(file)); };
    // a: only its first top folder open, down to the bottom; the middle one
    // below its second top folder open though that top folder is closed.
    for (int file : {0, 1, 2}) tree.GetFileNode(file)->setExpanded(true);
    // Expands a's One (0) and its Mid (1) and Two's Mid (4). Two itself (3) stays collapsed.
    item(0, aIds[0])->setExpanded(true);
    item(0, aIds[1])->setExpanded(true);
    item(0, aIds[4])->setExpanded(true);
    // b, the one to close: everything open; c: nothing below its node.
    for (long id : bIds) item(1, id)->setExpanded(true);
    // Selects b's deepest folder so that the file being closed has a selection inside it.
    tree.SelectItem(item(1, bIds[5]));
    QApplication::processEvents();

    // Selecting b's node makes it the current file for CloseCurFile.
    tree.SelectItem(tree.GetFileNode(1));
    ASSERT_TRUE(tree.CloseCurFile());
    QApplication::processEvents();
    ASSERT_EQ(tree.GetRootItem()->childCount(), 2);
    EXPECT_EQ(tree.GetCurFileIndex(), 0);
    EXPECT_TRUE(tree.GetRootItem()->isExpanded());
    // After the close, index 0 is a and index 1 is c, and both file nodes stay expanded.
    for (int file : {0, 1}) EXPECT_TRUE(tree.GetFileNode(file)->isExpanded()) << file;
    // a's expand state matches what was set before the close, index by index, including the
    // expanded Mid (4) below its collapsed Two.
    const std::vector<bool> aOpen{true, true, false, false, true, false};
    for (size_t i = 0; i < aIds.size(); ++i) {
        EXPECT_EQ(item(0, aIds[i])->isExpanded(), aOpen[i]) << "a " << i;
        EXPECT_FALSE(item(1, cIds[i])->isExpanded()) << "c " << i;
    }
    // What the view shows, top to bottom: a's open folders, then c's top ones.
    QStringList shown;
    // indexBelow skips collapsed subtrees, so this walk lists just the rows a user sees. a's Two
    // hides its expanded Mid, and c shows only its top folders.
    for (QModelIndex at = tree.model()->index(0, 0); at.isValid(); at = tree.indexBelow(at))
        shown << tree.itemFromIndex(at)->text(0);
    EXPECT_EQ(shown, (QStringList{tree.GetRootItem()->text(0), "a.tx", "One", "Mid", "Low", "Two", "c.tx", "One",
                                  "Two"}));
    // The closed file's items are freed in the turns of events after it.
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    EXPECT_EQ(tree.GetConnection()->GetFilePath(), a);
}

TEST(CurrentFileOps, LastModifierIsWrittenOnCloseUnlessReadOnly) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("modifier"));
    const QString rw = MakeFile(dir, "rw.tx"), ro = MakeFile(dir, "ro.tx");
    MakeReadOnly(ro, true);
    FakeMessageSeam seam;
    // Each tree lives inside one turn of the loop, so it is destroyed before the files are read.
    for (const QString& path : {rw, ro}) {
        CTabClassView tree;
        // The apostrophe shows that the name is written as given even though it contains a quote.
        tree.FileOps().SetUserName(QStringLiteral("o'neill"));
        ASSERT_TRUE(Open(tree, path));
        EXPECT_TRUE(tree.CloseCurFile());
    }
    MakeReadOnly(ro, false);
    EXPECT_EQ(FileColumn(rw, "last_modifier"), QStringLiteral("o'neill"));
    // The read-only file gets no stamp, and skipping it raises no message box.
    EXPECT_EQ(FileColumn(ro, "last_modifier"), QString());
    EXPECT_TRUE(seam.boxes.empty());
}

TEST(CurrentFileOps, ReadOnlyComesFromTheWriteBitAndKeepsTheConnection) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("readonly"));
    const QString path = MakeFile(dir, "r.tx");
    FakeMessageSeam seam;
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // The connection and its sqlite handle are kept so that later checks can show that read-only
    // changes neither.
    CQDDBConnect* conn = tree.GetConnection();
    ASSERT_NE(conn, nullptr);
    sqlite3* handle = conn->GetConnection();
    EXPECT_FALSE(tree.IsCurFileReadOnly());
    // Read-only follows the file's write bit when asked, and the descriptor flag follows it too.
    MakeReadOnly(path, true);
    EXPECT_TRUE(tree.IsCurFileReadOnly());
    EXPECT_TRUE(tree.GetCurFileDesc()->bReadOnly);
    // Asked on every update pass: the same open connection throughout.
    EXPECT_EQ(tree.GetConnection(), conn);
    EXPECT_EQ(conn->GetConnection(), handle);

    // SetFileReadOnly changes the owner write bit on disk, and the connection stays open both
    // ways.
    tree.SetFileReadOnly(false);
    EXPECT_FALSE(tree.IsCurFileReadOnly());
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    tree.SetFileReadOnly(true);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    EXPECT_NE(tree.GetConnection(), nullptr);
    MakeReadOnly(path, false);
    EXPECT_TRUE(seam.boxes.empty());

    // In-place renaming follows the file's state.
    tree.SelectItem(tree.GetFileNode(0));
    // Label editing is switched off while the file has no write bit and switched back on with it.
    MakeReadOnly(path, true);
    tree.FileOps().UpdateLabelEditing();
    EXPECT_EQ(tree.GetTreeStyle() & CKVDBTreeView::TVS_EDITLABELS, 0u);
    MakeReadOnly(path, false);
    tree.FileOps().UpdateLabelEditing();
    EXPECT_NE(tree.GetTreeStyle() & CKVDBTreeView::TVS_EDITLABELS, 0u);
}

TEST(CurrentFileOps, ModificationGateAsksOncePerOpeningWhenADigestIsStored) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("gate"));
    const QString digest = MakePasswordDigest(QStringLiteral("change"));
    // Each case gives file properties, the queued password answers, the expected result of each
    // changing command and how often the prompt shows.
    struct Case {
        const char* name;
        QMap<QString, QString> props;
        std::deque<QString> answers;
        std::vector<bool> results;   // one per changing command
        int asked;
    } cases[] = {
        {"Y with digest asks once", {{"is_need_modpwd", "Y"}, {"modify_pwd", digest}},
         {QStringLiteral("change")}, {true, true}, 1},
        {"Cancel refuses and asks again", {{"is_need_modpwd", "Y"}, {"modify_pwd", digest}},
         {QString(), QStringLiteral("change")}, {false, true, true}, 2},
        {"N never asks", {{"is_need_modpwd", "N"}, {"modify_pwd", digest}}, {}, {true, true}, 0},
        {"Y without digest passes", {{"is_need_modpwd", "Y"}}, {}, {true}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(dir, QStringLiteral("g%1.tx").arg(n++), c.props);
        CTabClassView tree;
        ASSERT_TRUE(Open(tree, path));
        PasswordAnswerer answerer(c.answers);
        std::vector<bool> results;
        // Each call stands for one changing command.
        for (size_t i = 0; i < c.results.size(); ++i) results.push_back(tree.CheckModifyPassword());
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(answerer.shown(), c.asked);
    }
}

TEST(CurrentFileOps, GateStillAsksWhenTheSwitchCannotBeRead) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("gatefail"));
    const QString path =
        MakeFile(dir, "f.tx", {{"is_need_modpwd", "Y"}, {"modify_pwd", MakePasswordDigest(QStringLiteral("p"))}});
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // With the connection closed, the switch cannot be read, yet the gate still asks, and the
    // cancelled prompt refuses.
    tree.GetConnection()->Close();   // every query now fails
    PasswordAnswerer answerer({QString()});
    EXPECT_FALSE(tree.CheckModifyPassword());
    EXPECT_EQ(answerer.shown(), 1);
}

TEST(CurrentFileOps, ModifyTimesCountsInMemoryAndWritesTheCount) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("times"));
    const QString path = MakeFile(dir, "t.tx", {{"modify_times", "4"}});
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // The stored 4 is loaded into the descriptor on open.
    EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 4);
    tree.GetConnection()->Close();
    // The write fails on the closed connection but memory goes to 5. After reconnecting, the next
    // change writes 4 + 1 + 1 = 6.
    tree.IncModifyTimes();   // not written: the next change makes it good
    ASSERT_TRUE(tree.ConnectDBFile(0));
    tree.IncModifyTimes();
    EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 6);
    EXPECT_EQ(FileColumn(path, "modify_times"), QStringLiteral("6"));
}

TEST(CurrentFileOps, ModifyTimesAddsToWhatAnotherProgramCountedMeanwhile) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("times-shared"));
    const QString path = MakeFile(dir, "t.tx", {{"modify_times", "4"}});
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    CQDDBConnect other;
    ASSERT_TRUE(other.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()));
    // Another program changes the file three times after it was opened here.
    ASSERT_TRUE(other.Execute("update tx_file set modify_times = modify_times + 3"));
    tree.IncModifyTimes();
    EXPECT_EQ(FileColumn(path, "modify_times"), QStringLiteral("8"));
    EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 8);
    // A change that could not be written is added with the next one, beside the other program's.
    tree.GetConnection()->Close();
    // The 2 is owed, and the other program raises the disk to 9. The next change writes 9 + 2 + 1
    // = 12.
    tree.IncModifyTimes(2);
    ASSERT_TRUE(other.Execute("update tx_file set modify_times = modify_times + 1"));
    ASSERT_TRUE(tree.ConnectDBFile(0));
    tree.IncModifyTimes();
    EXPECT_EQ(FileColumn(path, "modify_times"), QStringLiteral("12"));
    EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 12);
}

// A change counted inside an edit's write that then does not land: the
// counts carried from earlier changes, which did land, are still owed.
TEST(CurrentFileOps, ModifyTimesCarriedIntoAWriteThatFailsAreKeptForTheNextChange) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("times-failed"));
    struct Case {
        const char* name;
        bool innerFails;   // else the whole write is rolled back
    } cases[] = {{"rolled back", false}, {"a part of it failed, so the commit is refused", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(dir, QStringLiteral("t%1.tx").arg(n++), {{"modify_times", "4"}});
        CTabClassView tree;
        ASSERT_TRUE(Open(tree, path));
        tree.GetConnection()->Close();
        // Memory goes 4 to 6, the disk stays at 4 and 2 is owed.
        tree.IncModifyTimes(2);   // not written: owed to the next change
        ASSERT_TRUE(tree.ConnectDBFile(0));
        CBookmarkFile* file = tree.GetCurBookmarkFile();
        ASSERT_NE(file, nullptr);
        QString why;
        ASSERT_EQ(file->BeginWrite(false, &why), CBookmarkFile::WriteBegun) << qPrintable(why);
        // This change is counted inside the open write, carrying the owed 2 with it.
        tree.IncModifyTimes();
        if (c.innerFails) {
            ASSERT_EQ(file->BeginWrite(false, &why), CBookmarkFile::WriteBegun);
            file->RollbackWrite();
            EXPECT_FALSE(file->CommitWrite(&why));
        } else {
            file->RollbackWrite();
        }
        // Nothing landed on disk, and memory keeps 6 rather than 7: the failed write's own count
        // is dropped, but the owed 2 stays.
        EXPECT_EQ(FileColumn(path, "modify_times"), QStringLiteral("4"));
        EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 6);
        tree.IncModifyTimes();
        // The next change writes 4 + 2 + 1 = 7.
        EXPECT_EQ(FileColumn(path, "modify_times"), QStringLiteral("7"));
        EXPECT_EQ(tree.GetCurFileDesc()->lModifyTimes, 7);
    }
}

TEST(CurrentFileOps, SendFileAttachesASoundCopyOfTheFile) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("send"));
    const QString path = MakeFile(dir, "m.tx");
    FakeMessageSeam seam;
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // With no mail sender set, SendFile still returns true, shows one message and leaves the file
    // open.
    EXPECT_TRUE(tree.SendFile());   // no mail layer: the user is told, the file stays open
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, QStringLiteral("Unable to load mail system support."));
    QString sent;
    tree.FileOps().SetMailSender([&](const QString& p) {
        sent = p;
        return true;
    });
    // The title is changed first, so the check below shows that the copy holds the latest change.
    ASSERT_TRUE(tree.UpdateFileProperty(QStringLiteral("file_title"), QStringLiteral("sent title"), true));
    EXPECT_TRUE(tree.SendFile());
    // A copy under the file's own name, in a folder of its own, that the mail program may read later.
    EXPECT_NE(sent, path);
    EXPECT_EQ(QFileInfo(sent).fileName(), QStringLiteral("m.tx"));
    EXPECT_EQ(tavlex_test::Scalar(sent, QStringLiteral("select file_title as v from tx_file")), QStringLiteral("sent title"));
    EXPECT_EQ(tavlex_test::Scalar(sent, QStringLiteral("select integrity_check as v from pragma_integrity_check")),
              QStringLiteral("ok"));
    EXPECT_EQ(tree.GetCurFilePath(), path);
    EXPECT_NE(tree.GetConnection(), nullptr);
    // Removes the copy and its folder, which the test leaves to no one else.
    QFile::remove(sent);
    QDir().rmdir(QFileInfo(sent).path());
}

namespace {
// Returns the permission and special mode bits of the path, or -1 when stat fails.
int ModeBits(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// An index whose stored rows no longer match what it says it indexes: the
// file opens and reads, but the engine's own check finds it damaged.
void DamageIndex(const QString& path) {
    // Another program: the program's own connections refuse such a statement.
    ASSERT_TRUE(tavlex_test::ExecAsAnotherProgram(
        path, QStringLiteral("PRAGMA writable_schema = ON; update sqlite_master set sql = 'CREATE INDEX tx_url_type "
                             "ON tx_url(url_id)' where name = 'tx_url_type'")));
    // Confirms that the damage took before any test relies on it.
    ASSERT_NE(tavlex_test::Scalar(path, QStringLiteral("select integrity_check as v from pragma_integrity_check")),
              QStringLiteral("ok"));
}
} // namespace

namespace {
// A Send folder as an earlier run left it, ageSecs old.
QString PlantSendFolder(const QString& temp, const QString& name, qint64 ageSecs) {
    const QString folder = temp + "/" + name;
    // One file inside the folder, then the folder's age is set to ageSecs.
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(tavlex_test::WriteTestFile(folder + "/old.tx", "a copy"));
    EXPECT_TRUE(tavlex_test::SetPathAge(folder, ageSecs));
    return folder;
}
} // namespace

// Send's copy is readable by the user alone and stays for the mail program
// for a day; each Send removes this user's copies older than that (never
// through a link), and a mail window that did not open leaves no copy.
TEST(CurrentFileOps, SendLeavesNoCopyBehindForLong) {
    tavlex_test::ScopedTempFolder temp;
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("sendold"));
    const QString path = MakeFile(dir, "shared.tx");
    // 0644 lets others read the file, so the copy's 0600 below must be narrower than the file's
    // own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const qint64 day = CCurrentFileOps::kSendCopyLifeSecs;
    // Ages around the copy lifetime: 60 s past it is removed, and 600 s short of it is kept.
    const QString old = PlantSendFolder(temp.path(), "tavlex-send-old111", day + 60);
    const QString recent = PlantSendFolder(temp.path(), "tavlex-send-new222", day - 600);
    // Folders without the tavlex-send- prefix are kept at any age.
    const QString other = PlantSendFolder(temp.path(), "another-program", day * 3);
    const QString target = PlantSendFolder(temp.path(), "elsewhere", day * 3);
    // A link with the prefix, pointing at an old folder, is kept, and so is the folder it points
    // to.
    ASSERT_TRUE(QFile::link(target, temp.path() + "/tavlex-send-link333"));
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    QString sent;
    bool opened = true;
    tree.FileOps().SetMailSender([&](const QString& p) {
        sent = p;
        return opened;
    });
    ASSERT_TRUE(tree.SendFile());
    EXPECT_FALSE(QFileInfo::exists(old));
    for (const QString& kept : {recent, other, target + "/old.tx"}) EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(temp.path() + "/tavlex-send-link333").isSymLink());
    ASSERT_TRUE(QFileInfo(sent).isFile());
    EXPECT_TRUE(QFileInfo(sent).path().startsWith(temp.path() + "/tavlex-send-"));
    // The copy is 0600 and its folder 0700, whatever the file's own mode.
    EXPECT_EQ(ModeBits(sent), 0600) << "the file's own mode lets others read it; the copy does not";
    EXPECT_EQ(ModeBits(QFileInfo(sent).path()), 0700);

    // With the sender reporting no mail window, the new copy and its folder are removed, while the
    // first copy is still kept for its mail program.
    opened = false;
    const QString first = sent;
    ASSERT_TRUE(tree.SendFile());
    EXPECT_NE(sent, first);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sent).path())) << "no mail window, no copy";
    EXPECT_TRUE(QFileInfo::exists(first));
    // Both remaining copies, first and recent, are younger than a day. An age of -1 makes every
    // copy old, so the 2 are removed and the link is not counted.
    EXPECT_EQ(CCurrentFileOps::RemoveOldSendCopies(day), 0) << "the copies younger than a day stay";
    EXPECT_EQ(CCurrentFileOps::RemoveOldSendCopies(-1), 2);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(recent));
}

// Save As and Send copy the file as the user keeps it: a file only its
// owner may read gives copies only the owner may read.
TEST(CurrentFileOps, CopiesKeepTheFilesMode) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("mode"));
    const QString path = MakeFile(dir, "private.tx");
    // A file only its owner may read, so both copies below must keep 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    QString sent;
    tree.FileOps().SetMailSender([&](const QString& p) {
        sent = p;
        return true;
    });
    ASSERT_TRUE(tree.SendFile());
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(ModeBits(sent), 0600);
    QFile::remove(sent);
    QDir().rmdir(QFileInfo(sent).path());

    const QString copy = dir + QStringLiteral("/copy.tx");
    // The Save As copy at a new path gets the same 0600 mode.
    ASSERT_TRUE(tree.SaveFileAs(copy));
    EXPECT_EQ(ModeBits(copy), 0600);
}

// A damaged file's copy is refused: Save As leaves the file it would have
// replaced as it was, and Send mails nothing; each says why.
TEST(CurrentFileOps, ADamagedFileIsNeitherSavedOverAnotherNorMailed) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("damaged"));
    const QString path = dir + QStringLiteral("/damaged.tx");
    {
        BookmarkFileBuilder b(path);
        const long f = b.AddFolder(0, QStringLiteral("F"));
        // Three bookmarks give the damaged index rows to disagree with.
        for (int i = 0; i < 3; ++i) b.AddBookmark(f, QStringLiteral("b%1").arg(i), QStringLiteral("http://b%1.example/").arg(i));
    }
    DamageIndex(path);
    const QString target = dir + QStringLiteral("/kept.tx");
    {
        BookmarkFileBuilder old(target);
        old.AddFolder(0, QStringLiteral("old folder"));
    }
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // Save As is refused with a reason that mentions damage. The target still holds its old
    // folder, the open file stays current and no stray file is left in the folder.
    EXPECT_FALSE(tree.SaveFileAs(target));
    EXPECT_TRUE(tree.GetLastFileError().contains(QStringLiteral("damaged"))) << tree.GetLastFileError().toStdString();
    EXPECT_EQ(tavlex_test::Scalar(target, QStringLiteral("select type_name as v from tx_type")), QStringLiteral("old folder"));
    EXPECT_EQ(tree.GetCurFilePath(), path);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"damaged.tx", "kept.tx"}));

    FakeMessageSeam seam;
    bool mailed = false;
    // Records whether anything was mailed; a damaged copy must never reach it.
    tree.FileOps().SetMailSender([&](const QString&) {
        mailed = true;
        return true;
    });
    // Send is refused before mailing, with one message that starts with the reason, and the file
    // stays open with its connection.
    EXPECT_FALSE(tree.SendFile());
    EXPECT_FALSE(mailed);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.startsWith(QStringLiteral("Tavlex could not make a copy of the file to send:\nthe copy is damaged")))
        << seam.boxes[0].text.toStdString();
    EXPECT_EQ(tree.GetCurFilePath(), path);
    EXPECT_NE(tree.GetConnection(), nullptr);
}

// Save As clears the copy's checking marks, checks the copy and puts it in
// place beside the window's thread; the copy is whole, its marks cleared.
TEST(CurrentFileOps, SaveAsFinishesTheCopyBesideTheWindow) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("saveasbeside"));
    const QString path = dir + QStringLiteral("/file.tx");
    {
        BookmarkFileBuilder b(path);
        const long f = b.AddFolder(0, QStringLiteral("F"));
        // 3000 bookmarks with ids above 7000000, every third one marked as checking, so the copy
        // starts with 1000 marks to clear.
        ASSERT_TRUE(b.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                   "insert into tx_url (url_id, url_name, url_address, url_ischecking, url_type_id, "
                                   "edit_flag) select 7000000 + i, 'n' || i, 'http://n' || i || '.example/', "
                                   "case when i % 3 = 0 then 'Y' else 'N' end, %1, 'A' from n").arg(f)));
    }
    CTabClassView tree;
    ASSERT_TRUE(Open(tree, path));
    // Statement pieces to watch: the clearing of checking marks and the integrity check.
    const char* pieces[] = {"set url_ischecking = 'N' where url_ischecking = 'Y'", "PRAGMA integrity_check"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(pieces[i]);
        const QString copy = dir + QStringLiteral("/copy%1.tx").arg(i);
        // Filled by the hook with one entry for each watched statement run during Save As: true
        // when it ran on the main thread.
        std::vector<bool> onMain;
        {
            tavlex_test::StatementHook hook(pieces[i]);
            ASSERT_TRUE(tree.SaveFileAs(copy)) << tree.GetLastFileError().toStdString();
            onMain = hook.OnMainThread();
        }
        // Exactly one such statement ran, and it ran off the main thread.
        EXPECT_EQ(onMain, std::vector<bool>{false});
        // After Save As the copy is the current file, so the second pass copies copy0.
        EXPECT_EQ(tree.GetCurFilePath(), copy);
        EXPECT_EQ(tavlex_test::Scalar(copy, QStringLiteral("select integrity_check as v from pragma_integrity_check")),
                  QStringLiteral("ok"));
        EXPECT_EQ(tavlex_test::Scalar(copy, QStringLiteral("select count(*) as v from tx_url where url_id > 7000000")),
                  QStringLiteral("3000"));
        EXPECT_EQ(tavlex_test::Scalar(copy, QStringLiteral("select count(*) as v from tx_url where url_ischecking = 'Y'")),
                  QStringLiteral("0"));
        // No file matching the copy pattern is left in the folder after a successful Save As.
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.tavlex-copy*")}, QDir::Files), QStringList{});
    }
}
