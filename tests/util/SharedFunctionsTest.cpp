/*
 * Checks the shared helper functions under Linux rules: paths split only at '/', file existence
 * checks accept wildcard patterns, and program and data files are found next to the executable.
 * Text helpers group digits and turn comma lists into and out of list widgets. Dialog helpers find
 * controls by their id and keep one user data value for each dialog. Error boxes go through a fake
 * message seam. Threads start with a parameter they can read back, and a shortcut is written as a
 * desktop entry file.
 */
#include "util/DesktopShortcut.h"
#include "util/DialogUtil.h"
#include "util/PathUtil.h"
#include "util/TextUtil.h"
#include "util/ThreadUtil.h"

#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/ControlIds.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// On Linux only "/" ends a folder: ":" and "\\" are characters of a name.
TEST(PathUtil, GetPathFolderEndsAtTheLastSlashOnly) {
    // Worked cases: "C:\dir\file.tx" holds no '/', so it has no folder, and "/" is its own folder.
    const struct { const char* path; const char* folder; } cases[] = {
        {"/home/u/book.tx", "/home/u/"},
        {"/home/u/links:2024.tx", "/home/u/"},
        {"/home/u/back\\slash.tx", "/home/u/"},
        {"/home/u\\mixed/x", "/home/u\\mixed/"},
        {"C:\\dir\\file.tx", ""},
        {"C:file", ""},
        {"file.tx", ""},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPathFolder(QString(c.path)), QString(c.folder)) << c.path;

    // The buffer form returns the size it needs, 10 (the 9 characters of "/dir/a:b/" plus a
    // terminator), when the buffer is too small or null. It returns 0 once the folder is written.
    QChar small[5];
    EXPECT_EQ(GetPathFolder("/dir/a:b/file.tx", small, 5), 10);
    EXPECT_EQ(GetPathFolder("/dir/a:b/file.tx", nullptr, 100), 10);
    QChar exact[10];
    // Ten slots hold the nine characters and the terminating zero that the next two checks read.
    EXPECT_EQ(GetPathFolder("/dir/a:b/file.tx", exact, 10), 0) << "a buffer of exactly the size needed is enough";
    EXPECT_EQ(QString(exact, 9), "/dir/a:b/");
    EXPECT_EQ(exact[9], QChar(0));

    // The extension runs from the last dot of the file name, so "c.tar.gz" gives ".gz" and the
    // title "c.tar". The dot in the folder "a.b" is never taken, so "/a.b/c" has no extension.
    EXPECT_EQ(GetPathExt("/a.b/c.tar.gz"), ".gz");
    EXPECT_EQ(GetPathTitle("/a.b/c.tar.gz"), "c.tar");
    EXPECT_EQ(GetPathExt("/a.b/c"), "");
    EXPECT_EQ(GetPathTitle("/d/links:2024.tx"), "links:2024");
}

TEST(PathUtil, FileExistsAndProgramFiles) {
    const QString dir = tavlex_test::MakeTempSubdir("exists");
    // An empty file is enough; the temporary QFile closes it when it is destroyed.
    QFile(dir + "/one.url").open(QIODevice::WriteOnly);
    EXPECT_TRUE(FileExists(dir + "/one.url"));
    EXPECT_TRUE(FileExists(dir));
    // A pattern matches names in the folder, so "*.*" matches "one.url" and "*.txt" matches
    // nothing.
    EXPECT_TRUE(FileExists(dir + "/*.url"));
    EXPECT_TRUE(FileExists(dir + "/*.*"));
    EXPECT_FALSE(FileExists(dir + "/*.txt"));
    EXPECT_FALSE(FileExists(dir + "/two.url"));
    EXPECT_FALSE(FileExists(QString()));

    EXPECT_EQ(GetModulePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(GetPathFolder(GetModulePath()), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(FindProgramFile("no-such-file.txt"), "");
    // FindProgramFile looks for the name in the program's folder and returns the full path, or ""
    // when the name is not there.
    EXPECT_EQ(FindProgramFile(QFileInfo(GetModulePath()).fileName()), GetModulePath());
    const QString log = GetDataFilePath("CheckLog.txt");
    EXPECT_TRUE(log.endsWith("/CheckLog.txt"));
    // The folder of the data file path is expected to exist right after the path is asked for.
    EXPECT_TRUE(QFileInfo(QFileInfo(log).absolutePath()).isDir());
}

TEST(TextUtil, FormatThousandsGroupsDigits) {
    // Digits are grouped in threes from the right, with the sign kept in front: 1048576 gives
    // 1,048,576, and the largest qint64 gives seven groups.
    const struct { qint64 n; const char* text; } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234, "1,234"}, {1048576, "1,048,576"},
        {-1234567, "-1,234,567"}, {9223372036854775807LL, "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatThousands(c.n), QString(c.text)) << c.n;
}

TEST(TextUtil, SplitAndJoinKeywordLists) {
    // Splitting keeps empty items and blanks as they are. "" gives no items at all, while ","
    // gives two empty ones.
    const struct { const char* text; QStringList items; } splits[] = {
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"a,", {"a", ""}},
        {" a , b", {" a ", " b"}},
        {",", {"", ""}},
    };
    for (const auto& c : splits)
        EXPECT_EQ(SplitCommaList(c.text), c.items) << c.text;

    // Joining drops leading empty items but keeps inner and trailing ones, so "", "", "a", "", "b"
    // gives "a,,b" and "a", "" gives "a,".
    const struct { QStringList items; const char* text; } joins[] = {
        {{"a", "b"}, "a,b"},
        {{"", "", "a", "", "b"}, "a,,b"},
        {{"a", ""}, "a,"},
        {{}, ""},
    };
    for (const auto& c : joins)
        EXPECT_EQ(JoinCommaList(c.items), QString(c.text));

    // A round trip through a list widget keeps the empty middle item as its own row.
    QListWidget list;
    SplitToListBox(&list, "x,,y");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->text(), "");
    QString joined;
    JoinListBox(&list, joined);
    EXPECT_EQ(joined, "x,,y");

    int values[] = {3, 9, 1, 9};
    // The comparator sorts the largest value first, so the two 9s lead and 1 comes last.
    qsort(values, 4, sizeof(int), CompareIntDescending);
    EXPECT_EQ(values[0], 9);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[3], 1);
}

TEST(DialogUtil, ItemHelpersAndTheDialogsUserDataSlot) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* button = new QPushButton(&dialog);
    // The helpers below find controls by these ids under the dialog.
    uikit::SetCtrlId(edit, 1001);
    uikit::SetCtrlId(button, 1002);
    dialog.show();

    EnableDlgItem(&dialog, 1002, false);
    EXPECT_FALSE(button->isEnabled());
    EnableDlgItem(&dialog, 1002, true);
    EXPECT_TRUE(button->isEnabled());
    // Focus only arrives once the window is active and its events have run, so the check comes
    // after processEvents.
    dialog.activateWindow();
    FocusDlgItem(&dialog, 1001);
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsDlgItemFocused(&dialog, 1001));
    EXPECT_FALSE(IsDlgItemFocused(&dialog, 1002));

    // The value is stored on the dialog, not on the control: it is set through 1001 and read
    // through 1002. An unknown id reads 0, and setting through it changes nothing.
    SetDlgItemUserData(&dialog, 1001, 42);
    EXPECT_EQ(GetDlgItemUserData(&dialog, 1002), 42) << "one slot per dialog, whatever control is named";
    EXPECT_EQ(GetWndUserData(&dialog), 42);
    EXPECT_EQ(GetDlgItemUserData(&dialog, 999), 0);
    SetDlgItemUserData(&dialog, 999, 7);
    EXPECT_EQ(GetWndUserData(&dialog), 42);
    EXPECT_EQ(GetWndUserData(edit), 0);
}

TEST(DialogUtil, ErrorBoxAndMessagePump) {
    // The seam records message boxes instead of showing them, for as long as it lives.
    tavlex_test::FakeMessageSeam seam;
    ShowErrorBox("Failed to update record!");
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Failed to update record!");
    EXPECT_EQ(seam.boxes[0].caption, "error");
    // The error box always uses the caption "error", an OK button and the error icon.
    EXPECT_EQ(seam.boxes[0].type, unsigned(platform::MB_OK | platform::MB_ICONERROR));

    bool ran = false;
    // A zero timer only fires when events are processed, so it shows that PumpMessage runs them;
    // up to 100 pumps are allowed.
    QTimer::singleShot(0, [&ran]() { ran = true; });
    for (int i = 0; i < 100 && !ran; ++i)
        PumpMessage();
    EXPECT_TRUE(ran);
}

TEST(ThreadUtil, StartsAnExistingThreadWithItsParameter) {
    std::atomic<int> seen{0};
    // The thread body reads the parameter that StartWinThread attached to the thread.
    QThread* t = QThread::create([&seen]() { seen = GetThreadParameter(QThread::currentThread()).toInt(); });
    ASSERT_TRUE(StartWinThread(t, 5));
    t->wait();
    EXPECT_EQ(seen.load(), 5);
    delete t;

    QThread* later = QThread::create([]() {});
    // With the last argument true the thread is set up but not started, so it is neither running
    // nor finished.
    ASSERT_TRUE(StartWinThread(later, 1, QThread::NormalPriority, 0, true));
    EXPECT_FALSE(later->isRunning() || later->isFinished());
    delete later;

    // A null thread throws std::bad_alloc.
    EXPECT_THROW(StartWinThread(nullptr, 0), std::bad_alloc);
}

TEST(DesktopShortcut, WritesAStartableEntry) {
    const QString desk = tavlex_test::MakeTempSubdir("Desktop");
    const QString target = "/opt/my apps/tavlex";
    // The .lnk path becomes a .desktop file in the same folder. Exec quotes the target because of
    // its blank, Path is the target's folder, and the file is made executable for its owner.
    EXPECT_EQ(AddDesktopShortcut(target, desk + "/Tavlex.lnk", "Tavlex(Tavlex1.0) shortcut!"), S_OK);
    QFile f(desk + "/Tavlex.desktop");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[Desktop Entry]\nType=Application\nName=Tavlex\nComment=Tavlex(Tavlex1.0) shortcut!\n"
              "Exec=\"/opt/my apps/tavlex\"\nPath=/opt/my apps\nTerminal=false\n");
    EXPECT_TRUE(QFile::permissions(desk + "/Tavlex.desktop") & QFileDevice::ExeOwner);
    EXPECT_EQ(AddDesktopShortcut(target, desk + "/Tavlex.lnk", "again"), S_OK) << "an existing entry is replaced";
    // A folder that cannot be written gives E_FAIL.
    EXPECT_EQ(AddDesktopShortcut(target, "/proc/no/such/place/x.lnk", ""), E_FAIL);

    EXPECT_EQ(QuoteExecArgument("/usr/bin/tavlex"), "/usr/bin/tavlex");
    // An argument with special characters is put in double quotes with '$' and '"' escaped by
    // backslashes, while a '%' is doubled even with no quotes.
    EXPECT_EQ(QuoteExecArgument("/a b/$x\"y"), "\"/a b/\\$x\\\"y\"");
    EXPECT_EQ(QuoteExecArgument("100%"), "100%%");
}

} // namespace
