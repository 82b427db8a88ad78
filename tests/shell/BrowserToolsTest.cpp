/*
 * Tests the shell's browser tools against the test program's private registry and home folders:
 * clearing favorites, history and settings, emptying the recent-file list, deleting popup-menu
 * entries, making desktop entries, and the synchronisation sheet with its dialogs. Every message
 * box goes to a FakeMessageSeam, which records each box's text, caption and type and returns the
 * answers queued on it, so a test queues IDYES or IDNO before the command asks. Values that other
 * programs would have written are put in with SetUserValue. Modal dialogs that open inside a call
 * are answered by an ActiveModalAnswerer, which polls on a timer.
 */
#include "impexp/CExportSettingDlg.h"
#include "impexp/CImportSettingDlg.h"
#include "platform/CRegistryHelper.h"
#include "platform/CShellFolders.h"
#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"
#include "shell/CAdvancedTools.h"
#include "shell/CIEPopupMenuDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CPgSynPropList.h"
#include "shell/CPgSynPropSetting.h"
#include "shell/CShortcutMaker.h"
#include "shell/CSynDetailDlg.h"
#include "shell/CSynPropSheet.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "support/ClippedTexts.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "uikit/ScreenDir.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/ControlIds.h"
#include "util/PathUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using platform::CRegistryHelper;
using platform::HKEY_CURRENT_USER;

namespace {

// The registry key where the commands look up the Favorites and History folders by value name, as
// the tests below set them.
const QString kShellFolders = QString::fromLatin1(platform::CShellFolders::kKey);

// Another program's value in our registry (the key is made when missing).
bool SetUserValue(const QString& key, const QString& name, const QString& value) {
    // Writes to the current-user hive of the platform registry singleton, which is the same store
    // the commands under test read; the result tells whether the write succeeded.
    return platform::PlatformRegistry::instance().setValue(platform::Hive::CurrentUser, key, name,
                                                            platform::RegValue::fromString(value));
}

// Calls answer with every modal dialog that comes up while it lives.
class ActiveModalAnswerer {
public:
    // The timer fires only while an event loop runs, so the answers come from inside a modal
    // dialog's own loop. A dialog that the answer does not close is answered again on every 10 ms
    // tick, and count() counts ticks that found a modal widget, not distinct dialogs.
    explicit ActiveModalAnswerer(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++m_count;
                m_answer(w);
            }
        });
        m_timer.start(10);
    }
    int count() const { return m_count; }

private:
    std::function<void(QWidget*)> m_answer;
    // Owned by the answerer, so polling stops when the answerer goes out of scope.
    QTimer m_timer;
    int m_count = 0;
};

// Lists every file and folder under dir as paths relative to it. A folder's files come before its
// subfolders, each group sorted by name, and a subfolder is written as "name/" ahead of its
// contents. For example, a.url beside Links/b.URL gives "a.url", "Links/", "Links/b.URL".
QStringList FilesBelow(const QString& dir) {
    QStringList out;
    QDir root(dir);
    for (const QString& f : root.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) out << f;
    for (const QString& d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        out << d + "/";
        for (const QString& f : FilesBelow(dir + "/" + d)) out << d + "/" + f;
    }
    return out;
}

// The first call runs before any Favorites value is set, so there is no folder to find. The tree
// then gets .url and .URL files at several depths, a .url.bak, a text file and an empty folder.
// After No nothing changes; after Yes only the files ending in .url in either case are gone, and
// every folder, even an emptied one, stays.
TEST(AdvancedTools, ClearFavoritesAsksAndDeletesOnlyShortcutFiles) {
    tavlex_test::FakeMessageSeam seam;
    // Without a favorites folder the command says so and asks nothing.
    CAdvancedTools().ClearIEFavorites();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "There is no Internet Explorer favorites folder on this system.");

    const QString fav = tavlex_test::MakeTempSubdir("Favorites");
    // A name ending in "/" only makes its folder, so the tree has an empty folder to keep.
    for (const char* f : {"a.url", "keep.txt", "Links/b.URL", "Links/deep/c.url", "Links/c.url.bak", "Empty/"}) {
        const QString path = fav + "/" + f;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!path.endsWith('/')) { ASSERT_TRUE(tavlex_test::WriteTestFile(path, "[InternetShortcut]\r\n")); }
    }
    ASSERT_TRUE(SetUserValue(kShellFolders, "Favorites", fav));
    const QStringList before = FilesBelow(fav);

    seam.QueueAnswer(platform::IDNO);
    CAdvancedTools().ClearIEFavorites();
    ASSERT_EQ(seam.boxes.size(), 2u);
    // The question names the folder after a blank line, so the user sees which path will be
    // emptied.
    EXPECT_EQ(seam.boxes[1].text,
              "All the bookmarks in the IE favorite folder will be deleted, do you want to continue?\n\n" + fav);
    EXPECT_EQ(seam.boxes[1].caption, "warning");
    EXPECT_EQ(seam.boxes[1].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_EQ(FilesBelow(fav), before) << "No leaves every file";

    seam.QueueAnswer(platform::IDYES);
    CAdvancedTools().ClearIEFavorites();
    EXPECT_EQ(FilesBelow(fav), (QStringList{"keep.txt", "Empty/", "Links/", "Links/c.url.bak", "Links/deep/"}));
    EXPECT_EQ(seam.boxes.size(), 3u) << "nothing failed, nothing more to say";
}

// A favorites value that is not a folder of its own is refused with one
// message before anything is asked or deleted: a relative value (taken from
// the folder the program runs in), "/" and the home folder itself.
TEST(AdvancedTools, ClearFavoritesRefusesRelativeRootAndHomeValues) {
    // Decoy files in the working folder, under a folder literally named "~", under "rel" and at
    // its top, would be deleted if a relative value were followed.
    const QString cwd = tavlex_test::MakeTempSubdir("cwd");
    for (const char* f : {"~/x.url", "rel/y.url", "z.url"})
        ASSERT_TRUE(QDir(cwd).mkpath(QFileInfo(QString(f)).path()) && tavlex_test::WriteTestFile(cwd + "/" + f, "x"));
    const QString home = QDir::homePath();
    // A shortcut file in the real home folder must survive the home-folder values and the symbolic
    // link that points to it.
    ASSERT_TRUE(tavlex_test::WriteTestFile(home + "/top.url", "[InternetShortcut]\r\n"));
    const QString linkToHome = tavlex_test::MakeTempSubdir("links") + "/home";
    ASSERT_TRUE(QFile::link(home, linkToHome));
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd);
    // Each value names the working folder, the root or the home folder: "/usr/.." and "//" mean
    // the root, home + "/sub/.." means the home folder, and the link leads to home through its
    // target. Each must give the same single warning, quoting the value as written.
    for (const QString& value : {QString("~"), QString("rel"), QString("."), QString("./"), QString("/"),
                                 QString("/usr/.."), QString("//"), home, home + "/", home + "/sub/..", linkToHome}) {
        ASSERT_TRUE(SetUserValue(kShellFolders, "Favorites", value));
        // A fresh seam per value with Yes queued: a value that slipped past the check would be
        // asked about and answered, and the box count would then be two.
        tavlex_test::FakeMessageSeam seam;
        seam.QueueAnswer(platform::IDYES);
        CAdvancedTools().ClearIEFavorites();
        ASSERT_EQ(seam.boxes.size(), 1u) << value.toStdString();
        EXPECT_EQ(seam.boxes[0].text, QString("The favorite folder \"%1\" is not cleared: it must be the full path of "
                                              "a folder of its own, not / or your home folder itself. Nothing was "
                                              "deleted.")
                                          .arg(value));
        EXPECT_EQ(seam.boxes[0].type, platform::MB_OK | platform::MB_ICONWARNING);
    }
    // The working folder is put back so later tests in this process do not run inside the
    // temporary one.
    QDir::setCurrent(oldCwd);
    for (const char* f : {"~/x.url", "rel/y.url", "z.url"}) EXPECT_TRUE(QFile::exists(cwd + "/" + f)) << f;
    EXPECT_TRUE(QFile::exists(home + "/top.url"));
    // The file written into the shared home folder is removed so later tests do not find it there.
    QFile::remove(home + "/top.url");
}

// Many files are deleted beside the window, which goes on taking its events.
TEST(AdvancedTools, ClearFavoritesOfManyFilesLetsTheWindowsEventsIn) {
    // Twenty folders of a thousand files each make 20000 .url files, enough for the deletion to
    // last while a zero-interval timer is due.
    const QString fav = tavlex_test::MakeTempSubdir("ManyFavorites");
    for (int d = 0; d < 20; ++d) {
        const QString sub = fav + QString("/d%1").arg(d);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tavlex_test::WriteTestFile(sub + QString("/%1.url").arg(i), "x"));
    }
    ASSERT_TRUE(SetUserValue(kShellFolders, "Favorites", fav));
    tavlex_test::FakeMessageSeam seam;
    seam.QueueAnswer(platform::IDYES);
    int turns = 0;
    QTimer tick;
    // turns can only grow while ClearIEFavorites runs the event loop itself, since the timer is
    // stopped as soon as the call returns and nothing processes events in between.
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(0);
    CAdvancedTools().ClearIEFavorites();
    tick.stop();
    EXPECT_GT(turns, 0) << "the window's events were let in while the files went";
    // filter keeps the listed paths that contain ".url", so the remaining folder entries d0/ to
    // d19/ do not count.
    EXPECT_EQ(FilesBelow(fav).filter(".url").size(), 0);
    // Only the question was shown: the large deletion adds no message of its own.
    EXPECT_EQ(seam.boxes.size(), 1u);
}

// With no History value the command only reports that there is none. With a value naming a path
// the test never creates, it asks, and after Yes it reports that clearing failed.
TEST(AdvancedTools, HistoryWithoutAStoreSaysSo) {
    tavlex_test::FakeMessageSeam seam;
    CAdvancedTools().ClearIEHistory();
    ASSERT_EQ(seam.texts(), QStringList{"There is no Internet Explorer history on this system."});
    ASSERT_TRUE(SetUserValue(kShellFolders, "History", "/somewhere"));
    seam.QueueAnswer(platform::IDYES);
    CAdvancedTools().ClearIEHistory();
    // mid(1) skips the first report, which is still recorded in the same seam.
    EXPECT_EQ(seam.texts().mid(1), (QStringList{"All items in IE History will be deleted, do you want to continue?",
                                                "The Internet Explorer history could not be cleared."}));
}

// No leaves the settings as they were. Yes removes the values and the store's whole root key from
// the current-user hive.
TEST(AdvancedTools, ClearSettingsAsksFirst) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    ASSERT_TRUE(store.WriteProfileInt("SystemOption", "CloseWnd", 1));
    ASSERT_TRUE(store.WriteProfileString("Recent File List", "File1", "/x.tx"));
    tavlex_test::FakeMessageSeam seam;
    seam.QueueAnswer(platform::IDNO);
    CAdvancedTools().ClearRegistryInfo();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "All the settings of Tavlex will be deleted, do you want to continue?");
    EXPECT_EQ(seam.boxes[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_EQ(store.GetProfileInt("SystemOption", "CloseWnd", 0), 1);

    seam.QueueAnswer(platform::IDYES);
    CAdvancedTools().ClearRegistryInfo();
    EXPECT_FALSE(store.HasValue("SystemOption", "CloseWnd"));
    EXPECT_FALSE(store.Registry().keyExists(platform::Hive::CurrentUser, platform::SettingsStore::kRootKey));
    // The test program's own setting goes with the rest: later start-ups in
    // this process would wait on the tip of the day.
    store.WriteProfileInt("Tip", "StartUp", 1);
}

// Four recent files are stored before the application starts, so InitInstance loads them into its
// list. The clear command then empties the list, the stored section and the menu, whose first
// recent-file item becomes a disabled "...". Exiting afterwards, with Yes queued in case exit
// asks, writes nothing back, so the section stays empty.
TEST(AdvancedTools, ClearRecentFilesEmptiesMenuRegistryAndWhatExitWrites) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    const QString dir = tavlex_test::MakeTempSubdir("recent");
    for (int i = 1; i <= 4; ++i)
        store.WriteProfileString("Recent File List", QStringLiteral("File%1").arg(i), dir + QStringLiteral("/%1.tx").arg(i));
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<shell::CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(app.RecentFileList()->GetCount(), 4);
    shell::CommandTable& t = frame->Commands();
    EXPECT_TRUE(t.Execute(ID_CLEAR_RECENT_FILES));
    EXPECT_TRUE(seam.boxes.empty()) << "no question is asked";
    EXPECT_EQ(app.RecentFileList()->GetCount(), 0);
    EXPECT_TRUE(store.Entries("Recent File List").isEmpty());
    EXPECT_EQ(t.Action(ID_FILE_MRU_FIRST)->text(), "...");
    EXPECT_FALSE(t.Action(ID_FILE_MRU_FIRST)->isEnabled());
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();
    EXPECT_TRUE(store.Entries("Recent File List").isEmpty());
}

// Each entry is a key under the menu-extension key. "Locked" also gets a subkey, which is what
// makes its deletion below fail.
TEST(IEPopupMenuDlg, DeletesTheChosenEntriesAndKeepsOneThatWillNotGo) {
    CRegistryHelper reg(HKEY_CURRENT_USER);
    const QString key = QString::fromLatin1(CIEPopupMenuDlg::kMenuExtKey);
    for (const char* name : {"Add to Tavlex", "E&xport to Excel", "Translate", "Locked"})
        ASSERT_TRUE(SetUserValue(key + name, "", QStringLiteral("res://%1").arg(name)));
    ASSERT_TRUE(SetUserValue(key + "Locked\\Inner", "", "x"));

    tavlex_test::FakeMessageSeam seam;
    CIEPopupMenuDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QListWidget* list = dlg.EntryList();
    const QStringList all = {"Add to Tavlex", "E&xport to Excel", "Translate", "Locked"};
    EXPECT_EQ(dlg.Names(), all);
    ASSERT_EQ(list->count(), 4);

    dlg.OnDelete();   // nothing chosen: nothing happens
    EXPECT_EQ(dlg.Names(), all);

    // The second, then the new second: the keys of the second and the third go.
    for (int n = 0; n < 2; ++n) {
        list->setCurrentRow(1);
        dlg.OnDelete();
    }
    EXPECT_EQ(dlg.Names(), (QStringList{"Add to Tavlex", "Locked"}));
    QStringList keys;
    // The registry itself, read through CRegistryHelper, must match the list: the dialog removes
    // the keys, not only the rows.
    reg.EnumKeys(key, keys);
    EXPECT_EQ(keys, (QStringList{"Add to Tavlex", "Locked"}));

    // A key with keys below it is refused, said, and stays listed.
    list->setCurrentRow(1);
    dlg.OnDelete();
    EXPECT_EQ(dlg.Names(), (QStringList{"Add to Tavlex", "Locked"}));
    EXPECT_EQ(list->count(), 2);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "The entry \"Locked\" could not be deleted.");

    // A key added behind the dialog's back is listed only after Refresh reads the registry again,
    // and the list widget's rows must still equal Names() one by one.
    SetUserValue(key + "New one", "", "y");
    uikit::FindCtrlAs<QPushButton>(&dlg, CIEPopupMenuDlg::IDC_REFRESH)->click();
    EXPECT_EQ(dlg.Names(), (QStringList{"Add to Tavlex", "Locked", "New one"}));
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->text(), dlg.Names().at(i));
    EXPECT_EQ(dlg.Title(), "IE popup menu");
    // Saves a picture of the dialog in the screens folder for inspection; the picture itself is
    // not checked.
    dlg.grab().save(uikit_test::ScreenDir() + "/ie-popup-menu.png");
}

// The desktop and menu entries are written as executable .desktop files under the test's own home
// folders. The Quick Launch shortcut fails with exactly one message.
TEST(ShortcutMaker, DesktopEntriesUnderTheHomeAndNoQuickLaunch) {
    tavlex_test::FakeMessageSeam seam;
    CShortcutMaker maker;
    ASSERT_TRUE(maker.CreateDesktopShortcut());
    ASSERT_TRUE(maker.CreateStartMenuShortcut());
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/Tavlex.desktop";
    const QString menu = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/Tavlex.desktop";
    // Both paths must lie under the root that TestEnv set up for this test program.
    ASSERT_TRUE(desktop.startsWith(tavlex_test::TestEnv::root())) << desktop.toStdString();
    ASSERT_TRUE(menu.startsWith(tavlex_test::TestEnv::root())) << menu.toStdString();
    for (const QString& path : {desktop, menu}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains("Comment=Tavlex(Tavlex1.0) shortcut!\n")) << text.toStdString();
        // Exec must name this test program's own path as GetModulePath gives it.
        EXPECT_TRUE(text.contains("Exec=" + GetModulePath())) << text.toStdString();
        EXPECT_TRUE(QFileInfo(path).isExecutable());
    }
    // Made again, the entry is replaced, not doubled.
    ASSERT_TRUE(maker.CreateDesktopShortcut());
    // A single file in the desktop folder after the second call shows that the old entry was
    // replaced.
    EXPECT_EQ(QDir(QFileInfo(desktop).absolutePath()).entryList(QDir::Files), QStringList{"Tavlex.desktop"});
    EXPECT_TRUE(seam.boxes.empty());

    EXPECT_FALSE(maker.CreateQuickLaunchShortcut());
    EXPECT_EQ(seam.texts(), QStringList{"There is no Quick Launch bar on this system."});
}

// The sheet is opened twice, closed with OK the first time and with Cancel the second. Each time
// every check box starts clear and the list starts empty, though the round before ticked them. The
// current-user hive file's bytes stay the same throughout, so neither button stores anything.
TEST(SynPropSheet, OpensEmptyEveryTimeAndStoresNothing) {
    platform::SettingsStore::instance().WriteProfileInt("SystemOption", "CloseWnd", 0);
    const QString hive = platform::SettingsStore::instance().Registry().rootDir() + "/HKEY_CURRENT_USER.json";
    QFile before(hive);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    int shown = 0;
    int detailsShown = 0;
    for (int round = 0; round < 2; ++round) {
        CSynPropSheet sheet;
        // The checks run from a zero-delay timer because DoModal blocks. The timer fires inside
        // the sheet's modal loop, and the lambda ends by clicking OK or Cancel, which returns from
        // DoModal.
        QTimer::singleShot(0, &sheet, [&] {
            ++shown;
            auto* setting = dynamic_cast<CPgSynPropSetting*>(sheet.GetPage(0));
            auto* list = dynamic_cast<CPgSynPropList*>(sheet.GetPage(1));
            ASSERT_TRUE(setting && list);
            for (int id : {CPgSynPropSetting::IDC_AUTO, CPgSynPropSetting::IDC_ON_CLOSE, CPgSynPropSetting::IDC_ON_OPEN}) {
                auto* box = uikit::FindCtrlAs<QCheckBox>(setting, id);
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(box->isChecked()) << "round " << round << " id " << id;
                box->setChecked(true);
            }
            auto* ie = uikit::FindCtrlAs<QCheckBox>(list, CPgSynPropList::IDC_FILTER_IE);
            EXPECT_FALSE(ie->isChecked());
            ie->setChecked(true);
            CFlatListCtrl* rows = list->List();
            EXPECT_EQ(rows->topLevelItemCount(), 0);
            ASSERT_EQ(rows->columnCount(), 5);
            const QStringList titles = {"Browser", "Directory", "Folder", "Import", "Export"};
            const int widths[] = {80, 140, 140, 40, 40};
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(rows->headerItem()->text(c), titles[c]);
                EXPECT_EQ(rows->columnWidth(c), widths[c]);
            }
            // Synchronise selected has no task to run and opens nothing.
            uikit::FindCtrlAs<QPushButton>(list, CPgSynPropList::IDC_SYN_SELECTED)->click();
            // Add opens the details dialog.
            ActiveModalAnswerer closeDetails([&](QWidget* w) {
                if (auto* d = qobject_cast<CSynDetailDlg*>(w)) {
                    ++detailsShown;
                    EXPECT_EQ(d->Title(), "网址同步详细信息");
                    if (round == 0) d->grab().save(uikit_test::ScreenDir() + "/syn-detail.png");
                    d->reject();
                }
            });
            // Add runs the modal details dialog. The answerer above counts and rejects it from
            // inside that dialog's loop, so the click returns.
            uikit::FindCtrlAs<QPushButton>(list, CPgSynPropList::IDC_ADD)->click();
            // After switching to each page, the texts that ClippedTexts reports for the sheet must
            // be none, so the join is empty.
            for (int page = 0; page < 2; ++page) {
                sheet.Sheet()->SetActivePage(page);
                QApplication::processEvents();
                EXPECT_EQ(tavlex_test::ClippedTexts(&sheet).join("; ").toStdString(), "") << page;
            }
            if (round == 0) sheet.grab().save(uikit_test::ScreenDir() + "/syn-sheet.png");
            if (round == 0) sheet.OkButton()->click();
            else sheet.CancelButton()->click();
        });
        sheet.DoModal();
    }
    // Both counters at two show that the timer body ran in each round and that the details dialog
    // opened in each.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(detailsShown, 2);
    QFile after(hive);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes) << "OK and Cancel leave the settings alone";
}

// Each of the two setting buttons opens a modal dialog. The answerer checks that each dialog's
// scope radio button turns enabled only once its duplicate or overwrite box is ticked. It accepts
// the import dialog and rejects the export one, and the titles record the order in which they
// opened.
TEST(SynDetailDlg, ItsButtonsOpenTheSettingDialogs) {
    CSynDetailDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QStringList seen;
    ActiveModalAnswerer answer([&](QWidget* w) {
        if (auto* in = qobject_cast<CImportSettingDlg*>(w)) {
            seen << in->Title();
            auto* radio = uikit::FindCtrlAs<QRadioButton>(in, CImportSettingDlg::IDC_IN_FILE);
            EXPECT_FALSE(radio->isEnabled()) << "the scope follows the duplicate switch";
            uikit::FindCtrlAs<QCheckBox>(in, CImportSettingDlg::IDC_IGNORE_DUPLICATES)->setChecked(true);
            EXPECT_TRUE(radio->isEnabled());
            in->accept();
        } else if (auto* out = qobject_cast<CExportSettingDlg*>(w)) {
            seen << out->Title();
            auto* radio = uikit::FindCtrlAs<QRadioButton>(out, CExportSettingDlg::IDC_SAME_ADDRESS);
            EXPECT_FALSE(radio->isEnabled());
            uikit::FindCtrlAs<QCheckBox>(out, CExportSettingDlg::IDC_OVERWRITE)->setChecked(true);
            EXPECT_TRUE(radio->isEnabled());
            out->reject();
        }
    });
    uikit::FindCtrlAs<QPushButton>(&dlg, CSynDetailDlg::IDC_IMPORT_SETTING)->click();
    uikit::FindCtrlAs<QPushButton>(&dlg, CSynDetailDlg::IDC_EXPORT_SETTING)->click();
    EXPECT_EQ(seen, (QStringList{"Import setting", "Export setting"}));
}

} // namespace
