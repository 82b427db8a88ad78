/*
 * Tests that the folder tree's clipboard monitor files a copied http address into the monitor
 * folder of each open bookmark file that takes captures, and tests the monitor setting dialog and
 * the add-from-browser command. CaptureFixture builds bookmark files in a temporary folder and
 * opens them into a CTabClassView that is registered as the folder tree view. Results are read
 * back from disk through fresh connections opened by Count. The dialog tests answer modal dialogs
 * from a polling QTimer, because the command under test blocks until its dialog closes. Clipboard
 * ownership is faked through CClipboardHelper::SetOwnerTest, which SetUp points at ownCopy and
 * TearDown clears.
 */
#include "FakeFrameServices.h"

#include "db/CQDDBRecordset.h"
#include "platform/CWindowFinder.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/ScreenDir.h"
#include "uikit/ControlIds.h"
#include "util/CClipboardHelper.h"
#include "views/CClipboardMonitor.h"
#include "views/CImportFromBrowserDlg.h"
#include "views/CMonitorSettingDlg.h"
#include "views/CSelectFolderDlg.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

using tavlex_test::BookmarkFileBuilder;

namespace {

// Opens a separate connection, so it sees only what the view has written to the file. It returns
// the long field "n" of the first row, so every query must alias its value as n. It returns -1
// when the file does not open, the query fails or there are no rows.
long Count(const QString& path, const QString& sql) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, "", CQDDBConnect::DatabasePassword())) return -1;
    CQDDBRecordset rs(&conn);
    long n = -1;
    if (rs.Open(sql) && !rs.IsEOF()) rs.GetFieldLong("n", n);
    return n;
}

// Each test gets its own temporary folder, an empty view created in SetUp, and a tree registered
// as the folder tree view for as long as the test runs.
struct CaptureFixture : ::testing::Test {
    struct File {
        QString path;
        long folder = 0;
    };
    // on: the monitor switch; gated: a modification password not yet given;
    // readOnly: no owner-write bit; folderGone: the monitor folder deleted since.
    File Make(const QString& name, bool on, bool gated = false, bool readOnly = false, bool folderGone = false) {
        File f;
        // Every file gets the .tx extension inside the fixture's temporary folder.
        f.path = dir + "/" + name + ".tx";
        BookmarkFileBuilder b(f.path);
        EXPECT_TRUE(b.ok());
        // The id that AddFolder returns for "Inbox" becomes the monitor folder below and is the
        // folder Captured looks in.
        f.folder = b.AddFolder(0, "Inbox");
        b.AddFolder(0, "Other");
        b.SetFileProperty("enable_monitor_cb", on ? "Y" : "N");
        // The monitor folder is stored as a number in the file's properties.
        b.SetFileProperty("monitor_type_id", QString::number(f.folder));
        // modify_times starts at 0, so Changes afterwards is exactly the number of changes counted
        // during the test.
        b.SetFileProperty("modify_times", "0");
        if (gated) {
            b.SetFileProperty("is_need_modpwd", "Y");
            // The same string is passed to AcceptModifyPassword later in the capture test; it is
            // used only as given.
            b.SetFileProperty("modify_pwd", "0123456789abcdef0123456789abcd");
        }
        // The folder row is deleted after its id was stored, so monitor_type_id names a folder
        // that no longer exists.
        if (folderGone) b.Exec(QStringLiteral("delete from tx_type where type_id = %1").arg(f.folder));
        b.Close();
        // This runs after Close so that the builder could still write. Only read bits are kept, so
        // the file loses every write bit.
        if (readOnly) QFile::setPermissions(f.path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        return f;
    }
    void SetUp() override {
        dir = tavlex_test::MakeTempSubdir("capture");
        // A failed Create stops the test before any file is opened.
        ASSERT_TRUE(list.Create());
        SetFolderTreeView(&tree);
        // The monitor asks this callback whether the program made the copy itself, and the answer
        // is whatever ownCopy holds at that moment.
        CClipboardHelper::SetOwnerTest([this] { return ownCopy; });
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so no later test sees this fixture's callback or tree.
        CClipboardHelper::SetOwnerTest({});
        SetFolderTreeView(nullptr);
    }
    bool Open(const File& f) {
        return tree.AddDBFile(f.path, "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0);
    }
    // Counts bookmarks in the file's monitor folder whose name and address both equal the address.
    // The address is spliced into the SQL, so it must contain no single quote.
    long Captured(const File& f, const QString& address) {
        return Count(f.path, QStringLiteral("select count(*) as n from tx_url where url_type_id = %1 and url_name = '%2' "
                                            "and url_address = '%2'")
                                 .arg(f.folder)
                                 .arg(address));
    }
    // Reads the stored change counter rather than counting rows.
    long Changes(const File& f) { return Count(f.path, "select modify_times as n from tx_file"); }
    void Copy(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        // Several turns of the event loop let the clipboard change reach the monitor and its
        // writes finish before the test reads the files.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Temporary folder for this test's files.
    QString dir;
    // Read by the clipboard owner callback; true makes the next copy count as the program's own.
    bool ownCopy = false;
    FakeFrameServices frame;
    CTavlexView list;
    CTabClassView tree;
};

TEST(ClipboardMonitor, AddressOfTakesTheFirstLineWhenItIsHttp) {
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {"HTTP://Example.com/a\r\nsecond line", "HTTP://Example.com/a"},
        {"http://x.example/\nmore", "http://x.example/"},
        {"http://x.example/ with blanks", "http://x.example/ with blanks"},
        {"https://secure.example/", ""},
        {"see http://x.example/", ""},
        {"\r\nhttp://x.example/", ""},
        {"http:/", ""},
        {"", ""},
    };
    // The case text is streamed after the check so that a failure names the input.
    for (const auto& c : cases)
        EXPECT_EQ(CClipboardMonitor::AddressOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.address)) << c.text;
}

TEST_F(CaptureFixture, CapturesIntoEveryFileThatTakesCapturesOnly) {
    tavlex_test::FakeMessageSeam seam;
    // These five files cover each way a file can be skipped: switch off, password not given, no
    // write bit, and a monitor folder that no longer exists.
    const File on = Make("on", true), off = Make("off", false), gated = Make("gated", true, true),
               readOnly = Make("readonly", true, false, true), gone = Make("gone", true, false, false, true);
    // With only the switched-off file open, the monitor has nothing to capture for and does not
    // listen.
    ASSERT_TRUE(Open(off));
    EXPECT_FALSE(tree.ClipboardMonitor().IsListening()) << "no file has its switch on";
    for (const File* f : {&on, &gated, &readOnly, &gone}) ASSERT_TRUE(Open(*f));
    EXPECT_TRUE(tree.ClipboardMonitor().IsListening());
    // Files open in the order off, on, gated, readonly, gone, so gated has index 2. The current
    // index is kept to show that capturing into other files does not switch the current file.
    const int current = tree.GetCurFileIndex();
    // The bookmark defaults that a captured bookmark must start from. Auto_Check is stored as the
    // character code of 'Y'.
    platform::SettingsStore::instance().WriteProfileInt("DefUrlProperty", "Level", 4);
    platform::SettingsStore::instance().WriteProfileInt("DefUrlProperty", "Auto_Check", 'Y');

    // Only the first line of this two-line text is captured, under the address as both name and
    // address.
    Copy("HTTP://Example.com/a\r\nsecond line");
    const QString address = "HTTP://Example.com/a";
    EXPECT_EQ(Captured(on, address), 1);
    // A captured bookmark starts from the bookmark defaults.
    EXPECT_EQ(Count(on.path, "select count(*) as n from tx_url where url_address = 'HTTP://Example.com/a' and "
                             "url_level = 4 and url_auto_check = 'Y' and url_isvalid = 'Y'"),
              1);
    // Each skipped file gets nothing: the switch is off, no password has been given, the file has
    // no write bit, or the folder is gone.
    for (const File* f : {&off, &gated, &readOnly, &gone}) EXPECT_EQ(Captured(*f, address), 0) << f->path.toStdString();
    EXPECT_EQ(Changes(on), 1);
    // The file with the deleted folder is left out of the change count check.
    for (const File* f : {&off, &gated, &readOnly}) EXPECT_EQ(Changes(*f), 0) << f->path.toStdString();
    EXPECT_EQ(tree.GetCurFileIndex(), current) << "the current file stays the current file";
    EXPECT_NE(tree.GetConnection(), nullptr);
    // Skipping a file raises no message box.
    EXPECT_TRUE(seam.boxes.empty()) << "skipped files say nothing";

    // Texts that are no address, and the program's own copies, add nothing.
    for (const char* text : {"https://secure.example/", "go to http://x.example/", ""}) Copy(text);
    // While ownCopy is true the helper reports the copy as the program's own, so the monitor
    // ignores it.
    ownCopy = true;
    Copy("http://own.example/");
    ownCopy = false;
    // Only the first capture exists in the switched-on file after all these copies.
    EXPECT_EQ(Count(on.path, "select count(*) as n from tx_url"), 1);

    // Once the modification password was given in this window, the file takes captures.
    tree.GetBookmarkFile(2)->AcceptModifyPassword("0123456789abcdef0123456789abcd");
    Copy("http://second.example/");
    EXPECT_EQ(Captured(on, "http://second.example/"), 1);
    EXPECT_EQ(Captured(gated, "http://second.example/"), 1);
    // The gated file's counter went from 0 to 1 for its one capture.
    EXPECT_EQ(Changes(gated), 1);

    // Switched off everywhere: the monitor stops listening.
    for (int i = 0; i < tree.GetFileCount(); ++i) tree.GetFileDesc(i)->bMonitorOn = false;
    tree.ClipboardMonitor().Update();
    EXPECT_FALSE(tree.ClipboardMonitor().IsListening());
    Copy("http://third.example/");
    // Once the monitor has stopped, a copied address reaches no file.
    EXPECT_EQ(Captured(on, "http://third.example/"), 0);
}

TEST_F(CaptureFixture, MonitorSettingNeedsAFolderAndStoresTheSwitch) {
    tavlex_test::FakeMessageSeam seam;
    const File f = Make("settings", false);
    ASSERT_TRUE(Open(f));
    {   // Forget the stored folder: the dialog starts from the selection, the file level.
        CQDDBConnect conn;
        ASSERT_TRUE(conn.OpenAccess(f.path, "", CQDDBConnect::DatabasePassword()));
        CQDDBRecordset(&conn).Open("update tx_file set monitor_type_id = 0");
    }
    tree.GetFileDesc(0)->lMonitorFolderId = 0;
    // Selecting the file node puts the selection at file level, which is not a folder.
    tree.SelectItem(tree.GetFileNode(0));

    // The folder chooser opens from inside the settings dialog: its answer
    // comes from a timer of its own.
    std::function<void()> answerChooser = [&] {
        auto* chooser = qobject_cast<CSelectFolderDlg*>(QApplication::activeModalWidget());
        if (!chooser) {
            QTimer::singleShot(10, answerChooser);
            return;
        }
        QTreeWidgetItem* root = chooser->RootItem();
        for (int i = 0; i < root->childCount(); ++i)
            if (CFolderTreeCtrl::ItemFolderId(root->child(i)) == f.folder) chooser->FolderTree()->setCurrentItem(root->child(i));
        chooser->accept();
    };
    // The poll keeps firing while the chooser's modal loop runs inside the click below. step makes
    // the settings dialog answered only once.
    int step = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CMonitorSettingDlg*>(QApplication::activeModalWidget());
        // Returns while no settings dialog is up, including while the chooser is the active modal
        // widget.
        if (!dlg || step > 0) return;
        ++step;
        EXPECT_EQ(dlg->Title(), "Monitor setting");
        EXPECT_FALSE(uikit::FindCtrlAs<QCheckBox>(dlg, CMonitorSettingDlg::IDC_ENABLE)->isChecked());
        // Accepting with the file level as the folder is refused. The dialog stays open and one
        // message box says why.
        dlg->accept();   // the file level is no folder
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(seam.texts(), QStringList{"You must select a folder!"});
        EXPECT_EQ(seam.boxes[0].caption, "Tavlex");
        uikit::FindCtrlAs<QCheckBox>(dlg, CMonitorSettingDlg::IDC_ENABLE)->setChecked(true);
        // The chooser answer is scheduled before the click, because click blocks in the chooser's
        // modal loop until it closes.
        QTimer::singleShot(10, answerChooser);
        uikit::FindCtrlAs<QPushButton>(dlg, CMonitorSettingDlg::IDC_BROWSE)->click();
        // After the chooser answers, the path field shows the chosen Inbox folder.
        EXPECT_TRUE(uikit::FindCtrlAs<QLineEdit>(dlg, CMonitorSettingDlg::IDC_FOLDER_PATH)->text().contains("Inbox"));
        dlg->grab().save(uikit_test::ScreenDir() + "/monitor-setting.png");
        // The second accept has a folder and the switch on, so it closes the dialog.
        dlg->accept();
    });
    poll.start(10);
    // Returns only after the poll has answered the dialog, and true once the setting is stored.
    EXPECT_TRUE(tree.SetClipboardMonitor());
    poll.stop();
    // The folder and the switch are written to the file and to its descriptor, the monitor starts
    // listening, and the counter rises from 0 to 1.
    EXPECT_EQ(Count(f.path, "select monitor_type_id as n from tx_file"), f.folder);
    EXPECT_EQ(Count(f.path, "select count(*) as n from tx_file where enable_monitor_cb = 'Y'"), 1);
    EXPECT_TRUE(tree.GetFileDesc(0)->bMonitorOn);
    EXPECT_EQ(tree.GetFileDesc(0)->lMonitorFolderId, f.folder);
    EXPECT_TRUE(tree.ClipboardMonitor().IsListening());
    EXPECT_EQ(Changes(f), 1);
}

TEST_F(CaptureFixture, AddFromBrowserListsAddressBarsAndAddsTheTickedOnes) {
    tavlex_test::FakeMessageSeam seam;
    const File f = Make("browser", false);
    ASSERT_TRUE(Open(f));
    // The Inbox folder is selected, so added bookmarks go there.
    tree.SelectItem(tree.FindFolderItem(f.folder, true));

    // Nothing lists other programs' windows here: the command says so.
    CWindowFinder::SetWindows({});
    EXPECT_FALSE(tree.AddFromBrowser());
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.startsWith("No browser window with an address was found."));

    // Of these ten windows, only three addresses are found, in this order. Only the first line of
    // window 3's text is kept, and the other windows add nothing.
    CWindowFinder::SetWindows({
        {1, 0, "IEFrame", "Page A - Microsoft Internet Explorer"},
        {2, 1, "ReBarWindow32", ""},
        {3, 2, "Edit", "http://a.example/\r\njunk"},
        {4, 1, "Edit", "ftp://files.example/"},
        {5, 0, "Afx:400000:b:10011:6:20899", "Netscape"},
        {6, 5, "Edit", "HTTP://B.example/"},
        {7, 0, "OpWindow", "Opera"},
        {8, 7, "FRAMES2", "http://c.example/"},
        {9, 7, "Edit", "http://not-an-opera-bar.example/"},
        {10, 0, "Edit", "http://loose.example/"},
    });
    const auto found = CImportFromBrowserDlg::FindBrowserAddresses();
    ASSERT_EQ(found.size(), 3);
    // A found address carries the title of its browser window.
    EXPECT_EQ(found[0].title, "Page A - Microsoft Internet Explorer");
    EXPECT_EQ(found[0].address, "http://a.example/");
    EXPECT_EQ(found[1].address, "HTTP://B.example/");
    EXPECT_EQ(found[2].address, "http://c.example/");

    QTimer poll;
    // Answers the import dialog once it is the active modal widget. A failing ASSERT only leaves
    // this lambda.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CImportFromBrowserDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        QTreeWidget* rows = dlg->List();
        ASSERT_EQ(rows->topLevelItemCount(), 3);
        EXPECT_EQ(rows->headerItem()->text(0), "Name");
        EXPECT_EQ(rows->headerItem()->text(1), "URL");
        // Rows start unticked. Select All ticks all three, then the second row (B) is unticked, so
        // two are added.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rows->topLevelItem(i)->checkState(0), Qt::Unchecked);
        uikit::FindCtrlAs<QPushButton>(dlg, CImportFromBrowserDlg::IDC_SELECT_ALL)->click();
        rows->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dlg->grab().save(uikit_test::ScreenDir() + "/import-from-browser.png");
        dlg->accept();
    });
    poll.start(10);
    // Blocks until the poll accepts the dialog, then adds the ticked rows to the selected folder.
    EXPECT_TRUE(tree.AddFromBrowser());
    poll.stop();
    // Empties the window list again so that no later test sees these windows.
    CWindowFinder::SetWindows({});
    EXPECT_EQ(Count(f.path, QStringLiteral("select count(*) as n from tx_url where url_type_id = %1").arg(f.folder)), 2);
    // A bookmark added this way takes its browser window's title as its name.
    EXPECT_EQ(Count(f.path, "select count(*) as n from tx_url where url_name = 'Opera' and url_address = "
                            "'http://c.example/'"),
              1);
    EXPECT_EQ(Count(f.path, "select count(*) as n from tx_url where url_address = 'HTTP://B.example/'"), 0);
    // At least one change is counted; the exact count is not checked.
    EXPECT_GE(Changes(f), 1);
}

} // namespace
