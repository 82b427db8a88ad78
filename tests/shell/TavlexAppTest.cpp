/*
 * Tests the application object and main window through the commands a user gives: choosing the
 * start-up file, the recent file list and its menu, the single running instance, New, Open, Save
 * As and Exit, dropped files, load progress in the status bar, a damaged settings file and cleanup
 * of send copies. Most tests build a CTavlexApp, call InitInstance({}) and drive it with OnCommand
 * ids. A FakeMessageSeam hands out the files "picked" in dialogs and the answers to questions, and
 * records every box and file request. Bookmark files come from CDBTemplate::Write (the empty
 * template) or BookmarkFileBuilder, and are checked by counting tx_type rows. Settings go through
 * the shared SettingsStore, so what a test writes before InitInstance is what the app reads at
 * start.
 */
#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"
#include "shell/CCommandLineInfo.h"
#include "shell/CMainFrame.h"
#include "shell/CRecentFileList.h"
#include "shell/CommandTable.h"
#include "shell/CTavlexApp.h"
#include "shell/IBookmarkFileHost.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "views/CCurrentFileOps.h"
#include "uikit/CMainStatusBar.h"
#include "uikit/CTextProgressCtrl.h"
#include "uikit/CommandIds.h"
#include "util/CClipboardHelper.h"
#include "views/CTabClassView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using platform::SettingsStore;

namespace {

// The process-wide settings singleton that the application reads, so values written here are seen
// by the app under test.
SettingsStore& AppStore() { return SettingsStore::instance(); }

// Writes the empty template at dir/name. EXPECT is used because ASSERT cannot appear in a function
// that returns a value. The path is returned even if the write failed, so later checks name the
// file.
QString NewTxFile(const QString& dir, const QString& name) {
    const QString p = dir + "/" + name;
    EXPECT_TRUE(CDBTemplate::Write(p));
    return p;
}

// Returns -1 when the file does not open as a bookmark database or the count query fails;
// otherwise the number of tx_type rows. A fresh template gives 0, and each added folder adds one
// row.
long FolderCount(const QString& path) {
    CQDDBConnect conn;
    // Opened with the program's own database password, the same way the app opens the file.
    if (!conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) return -1;
    CQDDBRecordset rs(&conn);
    long n = -1;
    if (rs.Open("select count(*) as TCount from tx_type")) rs.GetFieldLong("TCount", n);
    return n;
}

// The build folder: the test program lives in <build>/tests/shell.
QString BuildDir() {
    // TAVLEX_BINARY_DIR wins when it is set and non-empty. Otherwise going up two levels from the
    // executable's folder gives the build folder.
    const QString env = qEnvironmentVariable("TAVLEX_BINARY_DIR");
    return env.isEmpty() ? QDir(QCoreApplication::applicationDirPath() + "/../..").absolutePath() : env;
}

} // namespace

// Each row sets the OpenFile option and File1 and then parses arguments. For example, "/p" with a
// file and OpenFile 1 gives no start-up file: printing suppresses both the argument and the recent
// file. A file argument is taken whether OpenFile is 0 or 1, and ChooseStartupFile returns true in
// every row.
TEST(CTavlexApp, ChooseStartupFile) {
    struct Case {
        const char* name;
        QStringList args;
        int openFile;
        QString file1;
        bool has;
        QString file;
    } cases[] = {
        {"nothing asked", {}, 0, "/r/last.tx", false, ""},
        {"OpenFile with an empty list", {}, 1, "", false, ""},
        {"OpenFile takes the first recent file", {}, 1, "/r/last.tx", true, "/r/last.tx"},
        {"file argument without OpenFile", {"/c/given.tx"}, 0, "/r/last.tx", true, "/c/given.tx"},
        {"file argument beats the recent file", {"/c/given.tx"}, 1, "/r/last.tx", true, "/c/given.tx"},
        {"print switch", {"/p", "/c/given.tx"}, 1, "/r/last.tx", false, ""},
        {"print-to switch", {"/pt", "/c/given.tx", "printer", "driver", "port"}, 0, "", false, ""},
        {"dde", {"/dde"}, 1, "/r/last.tx", false, ""},
        {"unregister", {"-Unregister"}, 1, "/r/last.tx", false, ""},
    };
    for (const Case& c : cases) {
        // Labels failures with the row's name, since every row runs in the same test.
        SCOPED_TRACE(c.name);
        AppStore().WriteProfileInt("SystemOption", "OpenFile", c.openFile);
        AppStore().WriteProfileString("Recent File List", "File1", c.file1);
        CTavlexApp app;
        CCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_TRUE(app.ChooseStartupFile(info));
        EXPECT_EQ(app.HasStartupFile(), c.has);
        EXPECT_EQ(app.GetStartupFile(), c.file);
    }
    // "/Embedding" turns off the splash screen and leaves the shell command at FileNew.
    CCommandLineInfo embedded;
    embedded.Parse({"/Embedding"});
    EXPECT_FALSE(embedded.m_bShowSplash);
    EXPECT_EQ(embedded.m_nShellCommand, CCommandLineInfo::FileNew);
}

// scripts/run.sh without a file gives the program the default bookmark file
// unless the program reopens a file by itself: the script reads the settings
// the program wrote.
TEST(RunScript, LeavesTheStartFileToTheProgramOnlyWhenItReopensAnExistingFile) {
    // Skipped rather than failed when jq is not on PATH.
    if (QStandardPaths::findExecutable("jq").isEmpty()) GTEST_SKIP() << "jq (installed by the set-up scripts) is missing";
    const QString dir = tavlex_test::MakeTempSubdir("runscript");
    const QString last = NewTxFile(dir, "last.tx");
    // A file is printed only when the option is on and File1 names a file that exists. An empty
    // entry or a missing file prints nothing.
    const struct { const char* name; int openFile; QString file1; QString reopened; } cases[] = {
        {"option off", 0, last, ""},
        {"option on", 1, last, last},
        {"option on, empty list", 1, "", ""},
        {"option on, file gone", 1, dir + "/gone.tx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppStore().WriteProfileInt("SystemOption", "OpenFile", c.openFile);
        AppStore().WriteProfileString("Recent File List", "File1", c.file1);
        QProcess sh;
        // With bash -c, the argument after the command string becomes $0. So $0 is the source
        // folder, common.sh is sourced from there, and tavlex_reopened_file prints its answer on
        // stdout.
        sh.start("bash", {"-c", "source \"$0/scripts/common.sh\" && tavlex_reopened_file", tavlex_test::SourceDir()});
        ASSERT_TRUE(sh.waitForFinished(10000));
        EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
        // Trimmed so the script's trailing newline does not count.
        EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()).trimmed(), c.reopened);
    }
}

TEST(CRecentFileList, SizeIsBoundedAndOrderKept) {
    // The stored size is clamped to 1..15: 0 and -4 give 1, 16 and 1000 give 15.
    struct { int stored, size; } sizes[] = {{0, 1}, {-4, 1}, {1, 1}, {10, 10}, {15, 15}, {16, 15}, {1000, 15}};
    for (auto& s : sizes) EXPECT_EQ(CRecentFileList(AppStore(), s.stored).GetSize(), s.size) << s.stored;

    CRecentFileList list(AppStore(), 3);
    // A file added again moves to the top and is listed once.
    for (const char* f : {"/a.tx", "/b.tx", "/a.tx"}) list.Add(f);
    EXPECT_EQ(list.Files(), (QStringList{"/a.tx", "/b.tx"}));
    // Starting from [a, b] with size 3: c gives [c, a, b], a gives [a, c, b], and d gives [d, a,
    // c], with b dropped off the end.
    for (const char* f : {"/c.tx", "/a.tx", "/d.tx"}) list.Add(f);
    EXPECT_EQ(list.Files(), (QStringList{"/d.tx", "/a.tx", "/c.tx"}));
    list.WriteList();
    // Reading with size 2 keeps only the first two stored entries.
    CRecentFileList shorter(AppStore(), 2);
    shorter.ReadList();
    EXPECT_EQ(shorter.Files(), (QStringList{"/d.tx", "/a.tx"}));
    // After removing index 0 the list is [/a.tx]. WriteList stores it as File1 and deletes File2,
    // so no stale entry remains.
    shorter.Remove(0);
    shorter.WriteList();
    EXPECT_EQ(AppStore().GetProfileString("Recent File List", "File1"), "/a.tx");
    EXPECT_FALSE(AppStore().HasValue("Recent File List", "File2"));
}

TEST(CTavlexApp, StartUpOpensTheRecentFileAndKeepsOneInstance) {
    const QString dir = tavlex_test::MakeTempSubdir("start");
    const QString file = NewTxFile(dir, "last.tx");
    AppStore().WriteProfileInt("SystemOption", "OpenFile", 1);
    // RecentFileNum 0 is clamped to a list of one, which still holds File1.
    AppStore().WriteProfileInt("SystemOption", "RecentFileNum", 0);
    AppStore().WriteProfileString("Recent File List", "File1", file);
    tavlex_test::FakeMessageSeam seam;

    CTavlexApp app;
    // With no arguments and OpenFile 1, start-up opens File1 and shows the main window.
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.MainWnd(), nullptr);
    EXPECT_TRUE(app.MainWnd()->isVisible());
    EXPECT_EQ(app.RecentFileList()->GetSize(), 1) << "RecentFileNum 0 still gives a list";
    EXPECT_EQ(app.FileHost().OpenFileCount(), 1);
    EXPECT_TRUE(app.FileHost().IsFileOpen(file));
    ASSERT_NE(GetFolderTreeView(), nullptr);
    EXPECT_EQ(GetFolderTreeView()->GetCurFilePath(), file);
    EXPECT_FALSE(app.GetUserName().isEmpty());
    // Registering the same format name again returns the same nonzero id.
    EXPECT_NE(CTavlexApp::HtmlFormat(), 0u);
    EXPECT_EQ(CTavlexApp::HtmlFormat(), CClipboardHelper::RegisterFormat("HTML Format"));
    EXPECT_TRUE(seam.boxes.empty());
    QDir().mkpath(BuildDir() + "/screens");
    app.MainWnd()->grab().save(BuildDir() + "/screens/interim-main.png");

    // A second application object in the same session does not start.
    CTavlexApp second;
    EXPECT_TRUE(second.IsAlreadyRunning());
    EXPECT_FALSE(second.InitInstance({}));
    EXPECT_EQ(second.MainWnd(), nullptr);

    // Nor does a second program: it ends at once, silently.
    const QString exe = BuildDir() + "/tavlex";
    ASSERT_TRUE(QFile::exists(exe));
    QProcess proc;
    proc.start(exe, {file});
    // Killed on a timeout so no stray process outlives the test.
    if (!proc.waitForFinished(20000)) {
        proc.kill();
        proc.waitForFinished();
        FAIL() << "the second start kept running";
    }
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_EQ(proc.readAllStandardOutput(), "");
    EXPECT_EQ(proc.readAllStandardError(), "");
}

TEST(CTavlexApp, ASettingsFileCutByAFullDiskIsSaidOnceAtStart) {
    const QString root = platform::PlatformRegistry::defaultRoot();
    const QString hive = root + "/HKEY_CURRENT_USER.json";
    ASSERT_TRUE(QDir().mkpath(root));
    // A settings file cut off in the middle of its JSON.
    ASSERT_TRUE(tavlex_test::WriteTestFile(hive, "{\n    \"keys\": [\n        {\n            \"name\": \"Soft"));
    // Reloads the registry from the default root, so it reads the cut file.
    platform::PlatformRegistry::resetInstance();
    AppStore().WriteProfileInt("Tip", "StartUp", 1);   // lost with the rest: no tip in the test
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The box comes from the event loop. The test waits up to five seconds, then 100 ms more, so a
    // second box would be caught too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
    const QString text = seam.boxes[0].text;
    // The message names the file, mentions the database password and names the .damaged copy,
    // which is checked to exist.
    EXPECT_TRUE(text.contains(hive)) << text.toStdString();
    EXPECT_TRUE(text.contains("the database password")) << text.toStdString();
    EXPECT_TRUE(text.contains(hive + ".damaged")) << text.toStdString();
    EXPECT_TRUE(QFile::exists(hive + ".damaged"));
}

TEST(CTavlexApp, NewWritesTheTemplateAndRemembersTheFolder) {
    const QString dir = tavlex_test::MakeTempSubdir("new");
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // An empty registry: ten recent files, nothing opened.
    EXPECT_EQ(app.RecentFileList()->GetSize(), 10);
    EXPECT_EQ(app.FileHost().OpenFileCount(), 0);

    // Cancel: nothing at all.
    app.OnCommand(ID_FILE_NEW);
    EXPECT_TRUE(app.FileHost().OpenFileCount() == 0);
    EXPECT_FALSE(AppStore().HasValue("General", "TXNewFileDir"));
    ASSERT_EQ(seam.fileRequests.size(), 1u);
    EXPECT_EQ(seam.fileRequests[0].kind, platform::FileDialogRequest::Save);
    // The request's directory is a full path ending in the default name NewUrlDBFile.tx, with
    // suffix tx.
    EXPECT_EQ(QFileInfo(seam.fileRequests[0].directory).fileName(), "NewUrlDBFile.tx");
    EXPECT_TRUE(QFileInfo(seam.fileRequests[0].directory).isAbsolute()) << "not in the working folder";
    EXPECT_EQ(seam.fileRequests[0].defaultSuffix, "tx");

    const QString path = dir + "/mine.tx";
    // With the path queued, New writes the empty template there, opens it, puts its absolute path
    // at the top of the recent list and stores its folder with a trailing slash.
    seam.QueueFiles({path});
    app.OnCommand(ID_FILE_NEW);
    EXPECT_EQ(FolderCount(path), 0) << "a new, empty bookmark file";
    EXPECT_TRUE(app.FileHost().IsFileOpen(path));
    EXPECT_EQ(app.RecentFileList()->operator[](0), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(AppStore().GetProfileString("General", "TXNewFileDir"), dir + "/");
    EXPECT_TRUE(seam.boxes.empty());

    // The next New starts in the remembered folder.
    seam.QueueFiles({});
    app.OnCommand(ID_FILE_NEW);
    EXPECT_EQ(seam.fileRequests.back().directory, dir + "/NewUrlDBFile.tx");

    // New onto the open file is refused; its data stays.
    {
        CQDDBConnect conn;
        ASSERT_TRUE(conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(conn.Execute("insert into tx_type (type_id, type_name, parent_id) values (1000000, 'kept', 0)"));
    }
    seam.QueueFiles({path});
    // New onto the open file is refused with one "is open" box, and the added row is still there.
    app.OnCommand(ID_FILE_NEW);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("is open")) << seam.boxes[0].text.toStdString();
    EXPECT_EQ(FolderCount(path), 1);

    // New onto a file that is not open replaces it with the empty template.
    const QString other = dir + "/other.tx";
    // Close releases the builder's connection before New overwrites the file.
    tavlex_test::BookmarkFileBuilder b(other);
    b.AddFolder(0, "old");
    b.Close();
    seam.QueueFiles({other});
    app.OnCommand(ID_FILE_NEW);
    // The file is replaced by the empty template, and the recent list now has two entries.
    EXPECT_EQ(FolderCount(other), 0);
    EXPECT_EQ(app.RecentFileList()->Files().size(), 2);
}

TEST(CTavlexApp, OpenRemembersTheFolderEvenWhenTheOpenFails) {
    const QString dir = tavlex_test::MakeTempSubdir("open");
    const QString bad = dir + "/bad.tx";
    ASSERT_TRUE(tavlex_test::WriteTestFile(bad, "not a database"));
    const QString good = NewTxFile(dir, "good.tx");
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));

    seam.QueueFiles({bad});
    // Opening a non-database file opens nothing and adds nothing to the recent list, but its
    // folder is still remembered.
    app.OnCommand(ID_FILE_OPEN);
    EXPECT_TRUE(app.FileHost().OpenFileCount() == 0);
    EXPECT_EQ(app.RecentFileList()->GetCount(), 0);
    EXPECT_EQ(AppStore().GetProfileString("General", "TXFileDir"), dir + "/");
    shell::CMainFrame* frame = shell::GetMainFrame();
    ASSERT_TRUE(frame);
    // Pane 0 is back to "Ready" and the frame is idle, so no progress state is left over.
    EXPECT_EQ(frame->StatusBar()->GetPaneText(frame->StatusBar()->CommandToIndex(0)), "Ready")
        << "a failed open does not say it is over";
    EXPECT_EQ(frame->StatusMode(), shell::CMainFrame::ModeIdle);
    // One message, naming the file and the reason.
    ASSERT_EQ(seam.boxes.size(), 1u);
    // The path is compared in native separators, the form the message uses.
    EXPECT_TRUE(seam.boxes[0].text.contains(QDir::toNativeSeparators(bad))) << seam.boxes[0].text.toStdString();
    EXPECT_TRUE(seam.boxes[0].text.contains("not a Tavlex bookmark file")) << seam.boxes[0].text.toStdString();
    seam.boxes.clear();
    // With nothing open, Close is disabled.
    EXPECT_FALSE(app.IsCommandEnabled(ID_FILE_CLOSE));

    ASSERT_EQ(seam.fileRequests.size(), 1u);
    EXPECT_EQ(seam.fileRequests[0].kind, platform::FileDialogRequest::Open);
    EXPECT_EQ(QFileInfo(seam.fileRequests[0].directory).fileName(), "NewUrlDBFile.tx");
    seam.QueueFiles({good});
    app.OnCommand(ID_FILE_OPEN);
    // The second Open starts in the folder remembered from the failed one.
    EXPECT_EQ(seam.fileRequests.back().directory, dir + "/NewUrlDBFile.tx");
    EXPECT_TRUE(app.FileHost().IsFileOpen(good));
    EXPECT_EQ(app.RecentFileList()->operator[](0), good);
    EXPECT_TRUE(app.IsCommandEnabled(ID_FILE_CLOSE));

    // A recent entry that no longer opens leaves the list.
    app.RecentFileList()->Add(bad);
    // Opening a listed file that fails removes it from the list and names it in one box.
    EXPECT_FALSE(app.OpenDocumentFile(bad));
    EXPECT_EQ(app.RecentFileList()->Files(), QStringList{good});
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains(QDir::toNativeSeparators(bad)));
    seam.boxes.clear();

    // Exit, No: still running. Exit, Yes: files closed, window gone, list saved.
    seam.QueueAnswer(platform::IDNO);
    app.OnCommand(ID_APP_EXIT);
    EXPECT_TRUE(app.MainWnd()->isVisible());
    EXPECT_FALSE(app.m_bExiting);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Do you really want to exit?");
    // Yes hides the window and closes every file.
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    EXPECT_FALSE(app.MainWnd()->isVisible());
    EXPECT_TRUE(app.FileHost().OpenFileCount() == 0);
    // ExitInstance saves the recent list, so File1 is the file that opened.
    app.ExitInstance();
    EXPECT_EQ(AppStore().GetProfileString("Recent File List", "File1"), good);
}

// The copies Send left for the mail program go at exit once they are a day old.
TEST(CTavlexApp, ExitRemovesSendCopiesOlderThanADay) {
    // The send copies are planted under this temporary folder.
    tavlex_test::ScopedTempFolder temp;
    const qint64 day = CCurrentFileOps::kSendCopyLifeSecs;
    QStringList planted;
    // One folder a minute older than the lifetime and one ten minutes younger. SetPathAge
    // backdates each folder.
    for (const auto& [name, age] : {std::pair{"tavlex-send-aaa111", day + 60}, std::pair{"tavlex-send-bbb222", day - 600}}) {
        planted << temp.path() + "/" + name;
        ASSERT_TRUE(QDir().mkpath(planted.back()));
        ASSERT_TRUE(tavlex_test::WriteTestFile(planted.back() + "/f.tx", "copy"));
        ASSERT_TRUE(tavlex_test::SetPathAge(planted.back(), age));
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The old copy survives InitInstance, so removal happens only at exit.
    EXPECT_TRUE(QFileInfo::exists(planted[0]));
    app.ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(planted[0]));
    // The younger copy and its file stay.
    EXPECT_TRUE(QFileInfo::exists(planted[1] + "/f.tx"));
}

// A name with ":" or "\\" is a name: the folder remembered is the one that holds the file.
TEST(CTavlexApp, OpenRemembersTheFolderOfANameWithColonsAndBackslashes) {
    const QString dir = tavlex_test::MakeTempSubdir("colon");
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The remembered folder comes from the last "/", so ":" and "\\" in a name do not change it.
    for (const char* name : {"links:2024.tx", "old\\links.tx"}) {
        const QString file = NewTxFile(dir, name);
        seam.QueueFiles({file});
        app.OnCommand(ID_FILE_OPEN);
        EXPECT_TRUE(app.FileHost().IsFileOpen(file)) << name;
        EXPECT_EQ(AppStore().GetProfileString("General", "TXFileDir"), dir + "/") << name;
        // An empty queue cancels the next Open, whose request shows the folder it would start in.
        seam.QueueFiles({});
        app.OnCommand(ID_FILE_OPEN);
        EXPECT_EQ(seam.fileRequests.back().directory, dir + "/NewUrlDBFile.tx") << name;
    }
    EXPECT_TRUE(seam.boxes.empty());
}

// Before a folder was remembered, Open, New and Save As start where the user
// keeps bookmark files: the current file's folder, else the default file's
// (else home), never the program's working folder.
TEST(CTavlexApp, FileDialogsStartWhereTheBookmarkFilesAre) {
    const QString dir = tavlex_test::MakeTempSubdir("startdir");
    QDir(dir).mkpath("kept");
    QDir(dir).mkpath("work");
    const QString open = NewTxFile(dir + "/work", "open.tx");
    // The environment and working folder are saved here and put back at the end.
    const QByteArray oldDefault = qgetenv("TAVLEX_DEFAULT_FILE");
    const QString oldCwd = QDir::currentPath();
    // dir is made the working folder, and no expectation below is dir itself, so a start in the
    // working folder would fail.
    QDir::setCurrent(dir);
    // Cleared so that the fallbacks decide where each dialog starts.
    for (const char* entry : {"TXFileDir", "TXNewFileDir", "TXSaveFileDir"})
        AppStore().WriteProfileString("General", entry, "");
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // Cancels the command's dialog and returns the folder part of its requested directory, or an
    // empty string if no dialog was asked for.
    const auto startOf = [&](int command) {
        seam.QueueFiles({});
        app.OnCommand(command);
        return seam.fileRequests.empty() ? QString() : QFileInfo(seam.fileRequests.back().directory).path();
    };
    // The default file need not exist; its folder does, so dialogs start there.
    qputenv("TAVLEX_DEFAULT_FILE", QFile::encodeName(dir + "/kept/Bookmarks.tx"));
    EXPECT_EQ(startOf(ID_FILE_OPEN), dir + "/kept") << "the default file's folder";
    EXPECT_EQ(startOf(ID_FILE_NEW), dir + "/kept");
    // When the default file's folder is missing, the home folder is used.
    qputenv("TAVLEX_DEFAULT_FILE", QFile::encodeName(dir + "/gone/Bookmarks.tx"));
    EXPECT_EQ(startOf(ID_FILE_OPEN), QDir::homePath()) << "its folder is missing";
    // Once a file is open, Open, New and Save As all start in that file's folder.
    ASSERT_TRUE(app.OpenDocumentFile(open));
    for (int command : {ID_FILE_OPEN, ID_FILE_NEW, ID_FILE_SAVE_AS})
        EXPECT_EQ(startOf(command), dir + "/work") << command;
    // A remembered Open folder beats the current file's folder.
    AppStore().WriteProfileString("General", "TXFileDir", dir + "/kept/");
    EXPECT_EQ(startOf(ID_FILE_OPEN), dir + "/kept") << "the remembered folder comes first";
    QDir::setCurrent(oldCwd);
    if (oldDefault.isNull()) qunsetenv("TAVLEX_DEFAULT_FILE");
    else qputenv("TAVLEX_DEFAULT_FILE", oldDefault);
}

// Opening a file with many folders shows the folder pane's load progress in
// the status bar: "Loading" and the share of folders loaded, rising to 100%.
TEST(CTavlexApp, OpeningAFileShowsTheFolderLoadInTheStatusBar) {
    const QString path = tavlex_test::MakeTempSubdir("loadprogress") + "/many.tx";
    // 40 top folders with 50 inside each gives 40 + 2000 = 2040 folders.
    constexpr int kTop = 40, kInner = 50;
    {
        tavlex_test::BookmarkFileBuilder b(path);
        // One transaction around all the inserts.
        ASSERT_TRUE(b.connection().Execute(QStringLiteral("begin")));
        for (int i = 0; i < kTop; ++i) {
            const long top = b.AddFolder(0, QStringLiteral("Folder %1").arg(i));
            for (int j = 0; j < kInner; ++j) b.AddFolder(top, QStringLiteral("Inner %1.%2").arg(i).arg(j));
        }
        ASSERT_TRUE(b.connection().Execute(QStringLiteral("commit")));
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The window is shown so its status bar actually gets paint events.
    app.MainWnd()->show();
    struct Shown {
        int pos;
        QString text;
    };
    std::vector<Shown> shown;
    // Every state of the bar that is drawn while the file loads.
    struct BarWatch : QObject {
        std::vector<Shown>* out;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                if (auto* bar = qobject_cast<CTextProgressCtrl*>(o))
                    if (out->empty() || out->back().text != bar->GetWindowText())
                        out->push_back({bar->GetPos(), bar->GetWindowText()});
            return false;
        }
    } watch;
    watch.out = &shown;
    qApp->installEventFilter(&watch);
    seam.QueueFiles({path});
    app.OnCommand(ID_FILE_OPEN);
    // Removed right after the command, so only paints made during the open are recorded.
    qApp->removeEventFilter(&watch);

    CTabClassView* tree = GetFolderTreeView();
    ASSERT_NE(tree, nullptr);
    int folders = 0;
    // Counts only folder items; the file node is not counted.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) folders += tree->IsFolderItem(*it) ? 1 : 0;
    EXPECT_EQ(folders, kTop * (1 + kInner));
    ASSERT_GE(shown.size(), 2u) << "the start and the end of the load";
    EXPECT_LT(shown.front().pos, 100);
    EXPECT_EQ(shown.back().pos, 100);
    for (size_t i = 0; i < shown.size(); ++i) {
        // Each text is "Loading" followed by the position and "%", for example position 37 gives
        // "Loading37%". Positions never fall.
        EXPECT_EQ(shown[i].text, QStringLiteral("Loading%1%").arg(shown[i].pos)) << i;
        if (i) { EXPECT_GE(shown[i].pos, shown[i - 1].pos) << i; }
    }
    // Once the load ends the bar leaves and the frame is idle.
    EXPECT_EQ(shell::GetMainFrame()->StatusMode(), shell::CMainFrame::ModeIdle) << "the bar goes when the load is over";
}

TEST(CTavlexApp, FilesOpenSideBySideInTheTreeAndAllCloseAtExit) {
    const QString dir = tavlex_test::MakeTempSubdir("tree");
    const QString first = dir + "/first.tx", second = dir + "/second.tx";
    {
        tavlex_test::BookmarkFileBuilder a(first), b(second);
        // The file_title property names the file node, so the path of the nested folder reads
        // "First\\News\\Daily\\", with backslashes and a trailing backslash.
        a.SetFileProperty("file_title", "First");
        a.AddFolder(a.AddFolder(0, "News"), "Daily");
        b.SetFileProperty("file_title", "Second");
        b.AddFolder(0, "Work");
    }
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CTabClassView* tree = GetFolderTreeView();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->window(), app.MainWnd());
    seam.QueueFiles({first});
    app.OnCommand(ID_FILE_OPEN);
    seam.QueueFiles({second});
    app.OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(tree->GetFileCount(), 2);
    EXPECT_EQ(tree->GetFolderPath(tree->GetFileNode(0)->child(0)->child(0)), "First\\News\\Daily\\");
    // The file opened last is the current connection.
    EXPECT_EQ(GetCurrentConnection()->GetFilePath(), second);
    tree->GetFileNode(0)->setExpanded(true);
    tree->GetFileNode(0)->child(0)->setExpanded(true);
    tree->GetFileNode(1)->setExpanded(true);
    QTest::qWait(100); // the caption's title and the status panes show from the event loop
    app.MainWnd()->grab().save(BuildDir() + "/screens/main-with-tree.png");

    // Closing the second makes the first current; its reopen fails when the
    // first is gone, and exit still closes every file.
    QFile::rename(first, first + ".moved");
    // Yes to the exit question. Every file node goes and no connection is left current, even with
    // the first file moved away.
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    EXPECT_EQ(tree->GetFileCount(), 0);
    EXPECT_EQ(tree->GetRootItem()->childCount(), 0);
    EXPECT_EQ(GetCurrentConnection(), nullptr);
    app.ExitInstance();
}

TEST(CTavlexApp, RecentFileMenuListsAndOpensTheRecentFiles) {
    const QString dir = tavlex_test::MakeTempSubdir("recent");
    // The "&" in the name shows in the menu as "&&", so it is not read as a mnemonic. The "&1 "
    // prefix makes the digit one.
    const QString kept = NewTxFile(dir, "kept & sound.tx");
    const QString gone = dir + "/gone.tx";
    AppStore().WriteProfileString("Recent File List", "File1", gone);
    AppStore().WriteProfileString("Recent File List", "File2", kept);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<shell::CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    shell::CommandTable& t = frame->Commands();

    frame->UpdateRecentFileMenu();
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST)->text(), "&1 " + QDir::toNativeSeparators(gone));
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST + 1)->text(), "&2 " + QDir::toNativeSeparators(dir) + "/kept && sound.tx");
    EXPECT_TRUE(t.Action(ID_FILE_MRU_FIRST + 1)->isVisible());
    // Two entries, so the third slot is hidden.
    EXPECT_FALSE(t.Action(ID_FILE_MRU_FIRST + 2)->isVisible());
    QCoreApplication::processEvents();   // the states' pass the refill asked for
    EXPECT_TRUE(t.Action(ID_FILE_MRU_FIRST + 1)->isEnabled());

    // An entry whose file no longer opens leaves the list; the other opens.
    EXPECT_TRUE(t.Execute(ID_FILE_MRU_FIRST));
    EXPECT_EQ(app.FileHost().OpenFileCount(), 0);
    EXPECT_EQ(app.RecentFileList()->Files(), QStringList{kept});
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST)->text(), "&1 " + QDir::toNativeSeparators(dir) + "/kept && sound.tx");
    EXPECT_FALSE(t.Action(ID_FILE_MRU_FIRST + 1)->isVisible());
    EXPECT_TRUE(t.Execute(ID_FILE_MRU_FIRST));
    EXPECT_TRUE(app.FileHost().IsFileOpen(kept));

    // The entry opened moves to the top of the list.
    const QString other = NewTxFile(dir, "other.tx");
    // Add puts the new file first; opening slot two moves the kept file back to the top.
    app.RecentFileList()->Add(other);
    ASSERT_EQ(app.RecentFileList()->Files(), (QStringList{other, kept}));
    EXPECT_TRUE(t.Execute(ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(app.RecentFileList()->Files(), (QStringList{kept, other}));
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST)->text(), "&1 " + QDir::toNativeSeparators(dir) + "/kept && sound.tx");

    // An empty list shows one grey placeholder.
    while (app.RecentFileList()->GetCount() > 0) app.RecentFileList()->Remove(0);
    frame->UpdateRecentFileMenu();
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST)->text(), "...");
    EXPECT_TRUE(t.Action(ID_FILE_MRU_FIRST)->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.Action(ID_FILE_MRU_FIRST)->isEnabled());

    // Yes to the exit question, then ExitInstance, so the app shuts down fully.
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

TEST(CTavlexApp, NewTellsTheUserWhenTheCopyFailsHalfWay) {
    const QString dir = tavlex_test::MakeTempSubdir("newfail");
    const QString path = dir + "/old.tx";
    ASSERT_TRUE(tavlex_test::WriteTestFile(path, "old contents"));
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    // The template is over 8192 bytes, so a 4096-byte limit always cuts the copy.
    ASSERT_GT(CDBTemplate::Data().size(), 8192);

    // Files of this process may not grow past 4 KB: the copy breaks off part way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays as it was.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    seam.QueueFiles({path});
    app.OnCommand(ID_FILE_NEW);
    // Restored right after the command, before any ASSERT can leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(seam.boxes.size(), 1u) << "the user is told";
    EXPECT_TRUE(seam.boxes[0].text.contains(path)) << seam.boxes[0].text.toStdString();
    // Hidden files are listed too, so a leftover temporary file would show. The old file keeps its
    // contents.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"old.tx"}) << "no partial file is left";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    EXPECT_EQ(app.FileHost().OpenFileCount(), 0);
    // A failed New opens nothing and remembers no folder.
    EXPECT_FALSE(AppStore().HasValue("General", "TXNewFileDir"));
}

TEST(CTavlexApp, FilesDroppedOnTheWindowOpenAndLeadTheRecentList) {
    const QString dir = tavlex_test::MakeTempSubdir("drop");
    const QString good = NewTxFile(dir, "dropped.tx");
    const QString bad = dir + "/notes.txt";
    ASSERT_TRUE(tavlex_test::WriteTestFile(bad, "plain text"));
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QWidget* frame = app.MainWnd();
    ASSERT_TRUE(frame->acceptDrops());

    QMimeData data;
    // The non-bookmark file comes first, so the good file must still open after the bad one fails.
    data.setUrls({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(good)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drag that carries file URLs is accepted.
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop opens the bookmark file and puts only it in the recent list. The other file is
    // named in one box.
    QApplication::sendEvent(frame, &drop);
    EXPECT_TRUE(app.FileHost().IsFileOpen(good));
    EXPECT_FALSE(app.FileHost().IsFileOpen(bad));
    EXPECT_EQ(app.RecentFileList()->Files(), QStringList{good});
    ASSERT_EQ(seam.boxes.size(), 1u) << "the file that is no bookmark file is named";
    EXPECT_TRUE(seam.boxes[0].text.contains(QDir::toNativeSeparators(bad)));

    // Text that is no file is not taken.
    QMimeData text;
    text.setText("http://example.com/");
    QDragEnterEvent enterText(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Qt events start out accepted, so it is reset first. The check then sees only the window's
    // own choice.
    enterText.ignore();
    QApplication::sendEvent(frame, &enterText);
    EXPECT_FALSE(enterText.isAccepted());

    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
}

// Save As onto a symbolic link: the link stays and the file it names takes
// the copy; the untitled file's node, the caption and the path pane name the
// new file at once, with no click in between.
TEST(CTavlexApp, SaveAsOntoALinkWritesTheFileItNamesAndTheWindowNamesTheNewFile) {
    const QString dir = tavlex_test::MakeTempSubdir("saveaslink");
    const QString source = dir + "/plain.tx", real = dir + "/real.tx", link = dir + "/link.tx";
    {
        tavlex_test::BookmarkFileBuilder a(source), b(real);
        a.AddFolder(0, "News");
        a.AddFolder(0, "Work");
        b.AddFolder(0, "old");
    }
    // The link's target is relative, so it resolves to real.tx in the link's own folder.
    ASSERT_EQ(::symlink("real.tx", QFile::encodeName(link).constData()), 0);
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<shell::CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    CTabClassView* tree = GetFolderTreeView();
    seam.QueueFiles({source});
    app.OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(tree->GetFileCount(), 1);
    // Selecting the file node, then waiting briefly, lets its text update.
    tree->SelectItem(tree->GetFileNode(0));
    QTest::qWait(50);
    EXPECT_EQ(tree->GetFileNode(0)->text(0), "Untitled file (plain.tx)");

    seam.QueueFiles({link});
    // No box appears, and the link stays a link to real.tx. real.tx now holds the two copied
    // folders, and plain.tx is unchanged.
    app.OnCommand(ID_FILE_SAVE_AS);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("; ").toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is kept";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    EXPECT_EQ(FolderCount(real), 2) << "the file the link names holds the copy";
    EXPECT_EQ(FolderCount(source), 2);
    // The current path is the link as given, not the file it resolves to.
    EXPECT_EQ(tree->GetCurFilePath(), link);
    QTest::qWait(50);
    EXPECT_EQ(tree->GetFileNode(0)->text(0), "Untitled file (link.tx)");
    EXPECT_TRUE(frame->CaptionText().contains("link.tx")) << frame->CaptionText().toStdString();
    EXPECT_FALSE(frame->CaptionText().contains("plain.tx")) << frame->CaptionText().toStdString();
    // Pane 2 shows the current file's path.
    EXPECT_EQ(frame->StatusBar()->GetPaneText(2), link);
    app.ExitInstance();
}
