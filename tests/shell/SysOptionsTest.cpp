/*
 * Drives the options property sheet the way a user does and checks what it leaves behind. Each
 * test builds a CSysOptPropSheet over a "SystemOption" section that was emptied first, sets its
 * edits, radio buttons and check boxes by control id, presses OK or Cancel, and then reads back
 * what reached the settings store, the autostart entry and the message seam. FakeDefaultBrowser
 * puts a fake xdg-mime first on PATH and writes a desktop entry, so the sheet's lookup of the
 * system browser returns a known command, after an optional delay. FakeMessageSeam stands in for
 * message boxes and file dialogs: tests queue the files it hands out and inspect the boxes and
 * requests it records.
 */
#include "platform/CProtectedString.h"
#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"
#include "platform/SystemOption.h"
#include "shell/CPgSysOptPropBrowse.h"
#include "shell/CPgSysOptPropGeneral.h"
#include "shell/CPgSysOptPropProxy.h"
#include "shell/CSysOptPropSheet.h"
#include "support/FakeMessageSeam.h"
#include "support/FakePrograms.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/ControlIds.h"
#include "util/AutoStartEntry.h"
#include "util/PathUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include "support/ClippedTexts.h"

using shell::CPgSysOptPropBrowse;
using shell::CPgSysOptPropGeneral;
using shell::CPgSysOptPropProxy;
using shell::CSysOptPropSheet;
using tavlex_test::FakeMessageSeam;
using uikit::FindCtrlAs;

namespace {

// The one section the sheet reads and writes. SetUp and several tests delete it, so each starts
// from the sheet's defaults rather than from values a previous test left.
const QString kSection = QStringLiteral("SystemOption");
// Shorthand for the process-wide settings singleton. The sheet and the checks here read and write
// the same instance.
platform::SettingsStore& Store() { return platform::SettingsStore::instance(); }

// The desktop's http handler: a fake xdg-mime naming a desktop entry of the private data folder.
class FakeDefaultBrowser {
public:
    // The script sleeps answerAfterSeconds first. It prints the entry name only when its third
    // argument is x-scheme-handler/http, as in a query for the default http handler; any other
    // query prints nothing.
    explicit FakeDefaultBrowser(int answerAfterSeconds = 0) {
        const QString script = m_bin.dir() + QStringLiteral("/xdg-mime");
        tavlex_test::WriteTestFile(script, "#!/bin/sh\nsleep " + QByteArray::number(answerAfterSeconds) +
                                               "\n[ \"$3\" = x-scheme-handler/http ] && echo tavbrowser.desktop\n");
        // Owner read and execute only. Without the execute bit the script could not be run as a
        // command found on PATH.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Puts the fake ahead of any real xdg-mime, so the sheet's lookup runs this script.
        m_bin.prependToPath();
        // The entry goes under the writable generic data folder's applications directory, where
        // the printed name tavbrowser.desktop is resolved.
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/applications");
        QDir().mkpath(apps);
        // Two Exec lines are present. The expected command is the one in [Desktop Entry], so a
        // lookup that took the [Desktop Action private] line would fail the tests.
        tavlex_test::WriteTestFile(apps + QStringLiteral("/tavbrowser.desktop"),
                                   "[Desktop Entry]\nType=Application\nName=Tav Browser\n"
                                   "Exec=/opt/tav/browser --new %u\n[Desktop Action private]\nExec=other\n");
    }
    // The main group's Exec line with its %u kept as written. Tests compare the path edit and the
    // stored BRWPath with it.
    static QString Command() { return QStringLiteral("/opt/tav/browser --new %u"); }

private:
    tavlex_test::FakePrograms m_bin;
};

// SetUp clears the section and any autostart entry before Create, so every control starts at its
// default. The ASSERT ends the test at once if the sheet cannot be built.
struct Options : ::testing::Test {
    void SetUp() override {
        Store().DeleteSection(kSection);
        RemoveAutoStartEntry();
        ASSERT_TRUE(sheet.Create());
    }
    // Page 0 is the general page, page 1 the browser page (its title is checked below as
    // "Browser"), and page 2 the proxy page.
    QLineEdit* Edit(int page, int id) { return FindCtrlAs<QLineEdit>(sheet.GetPage(page), id); }
    QAbstractButton* Button(int page, int id) { return FindCtrlAs<QAbstractButton>(sheet.GetPage(page), id); }
    // Clicking the real OK button runs the sheet's validation and saving exactly as a user's click
    // would.
    void Ok() { sheet.OkButton()->click(); }

    // Declared before the sheet, so both fakes exist while the sheet's constructor and Create run,
    // and are destroyed after it.
    FakeDefaultBrowser browser;
    FakeMessageSeam seam;
    CSysOptPropSheet sheet;
};

} // namespace

TEST_F(Options, AnEmptySectionShowsTheDefaultsAndOkWritesAllTwentyValues) {
    EXPECT_EQ(sheet.Title(), QStringLiteral("Options"));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Options")) << "the task bar and the window switcher name it";
    ASSERT_EQ(sheet.Sheet()->GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(1)->windowTitle(), QStringLiteral("Browser"));
    EXPECT_FALSE(sheet.SaveDefaultButton()->isVisible());
    // These raw ids are taken as they stand; every one of these buttons on the general page starts
    // unchecked when the section is empty.
    for (int id : {1042, 1043, 1044, 1045, 1050, 1051, 1052, 1053}) EXPECT_FALSE(Button(0, id)->isChecked()) << id;
    EXPECT_EQ(Edit(0, CPgSysOptPropGeneral::IDC_RECENTNUM)->text(), QStringLiteral("10"));
    EXPECT_TRUE(Button(1, CPgSysOptPropBrowse::IDC_SYSDEFAULT)->isChecked());
    EXPECT_FALSE(Edit(1, CPgSysOptPropBrowse::IDC_PATH)->isEnabled());
    EXPECT_FALSE(Button(1, CPgSysOptPropBrowse::IDC_BROWSE)->isEnabled());
    // The system browser's command reaches the path edit later, from the fake lookup, so the test
    // polls instead of reading it once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit(1, CPgSysOptPropBrowse::IDC_PATH)->text() == FakeDefaultBrowser::Command(); }));
    EXPECT_EQ(Edit(2, CPgSysOptPropProxy::IDC_PORT)->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit(2, CPgSysOptPropProxy::IDC_PASSWORD)->echoMode(), QLineEdit::Password);

    // With the defaults unchanged, OK raises no box and closes with IDOK.
    Ok();
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(sheet.result(), platform::IDOK);
    const QStringList written = Store().Entries(kSection);
    const QStringList all = {"AutoCheck", "AutoRun",        "CloseWnd", "ExpTree",    "LBOpenUrl", "LBPreviewUrl",
                             "MiniRun",   "NoSplash",       "OpenFile", "RecentFileNum", "OpenUrlMiniWnd", "NewWnd",
                             "BRWPath",   "BrowseProg",     "FtpProxy", "HttpProxy",  "SvrName",   "Passwd",
                             "SvrPort",   "UserName"};
    // Names are matched without regard to case, so only their spelling counts. The size check
    // below makes sure nothing beyond these twenty is written.
    for (const QString& name : all) EXPECT_TRUE(written.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_EQ(written.size(), 20);
    EXPECT_EQ(Store().GetProfileInt(kSection, "RecentFileNum", -1), 10);
    EXPECT_EQ(Store().GetProfileInt(kSection, "AutoRun", -1), 0);
    EXPECT_EQ(Store().GetProfileInt(kSection, "SvrPort", -1), 0);
    // BRWPath holds the looked-up command even though the system default is chosen and the edit
    // was never typed in.
    EXPECT_EQ(GetSystemOptionString("BRWPath"), FakeDefaultBrowser::Command());
    EXPECT_EQ(GetSystemOptionInt("BrowseProg"), 0);
    EXPECT_FALSE(HasAutoStartEntry());
}

// Each row is one attempt on a fresh sheet; a null message means OK is accepted. The row with "0"
// and browser 3 shows that the recent-count range is checked before the browser. For example, in
// row {"5", 3, "", ...} the count 5 passes, browser 3 has an empty path, and the only box says
// "Please select a browser."
TEST_F(Options, ValidationRefusesWithTheFirstFailingMessageAndWritesNothing) {
    const struct {
        const char* recent;
        int browser;
        const char* path;
        bool http;
        const char* server;
        const char* port;
        const char* message;   // nullptr: accepted
    } cases[] = {
        {"0", 0, "", false, "", "0", "Please enter an integer between 1 and 15."},
        {"16", 0, "", false, "", "0", "Please enter an integer between 1 and 15."},
        {"", 0, "", false, "", "0", "Please enter an integer."},
        {"5", 3, "", false, "", "0", "Please select a browser."},
        {"5", 0, "", true, "", "8080", "Please enter proxy server name!"},
        {"5", 0, "", true, "proxy.example", "0", "Please enter proxy server port!"},
        {"5", 0, "", true, "proxy.example", "", "Please enter an integer."},
        {"0", 3, "", true, "", "0", "Please enter an integer between 1 and 15."},   // the first check wins
        {"15", 0, "", false, "", "0", nullptr},   // proxy off: empty server and port 0 pass
        {"1", 3, "/usr/bin/opera", true, "proxy.example", "3128", nullptr},
    };
    // Each pass deletes the section and builds a new seam and sheet, so boxes and stored entries
    // from earlier rows cannot count toward this one.
    for (const auto& k : cases) {
        Store().DeleteSection(kSection);
        FakeMessageSeam boxes;
        CSysOptPropSheet dlg;
        ASSERT_TRUE(dlg.Create());
        FindCtrlAs<QLineEdit>(dlg.GetPage(0), CPgSysOptPropGeneral::IDC_RECENTNUM)->setText(QString::fromLatin1(k.recent));
        // Radio buttons are reached by offset from the system-default one; offset 0 is the system
        // default.
        FindCtrlAs<QRadioButton>(dlg.GetPage(1), CPgSysOptPropBrowse::IDC_SYSDEFAULT + k.browser)->click();
        // A path is typed only for a non-default choice. The default's edit is disabled and filled
        // by the lookup instead.
        if (k.browser) FindCtrlAs<QLineEdit>(dlg.GetPage(1), CPgSysOptPropBrowse::IDC_PATH)->setText(QString::fromLatin1(k.path));
        FindCtrlAs<QCheckBox>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_HTTPPROXY)->setChecked(k.http);
        FindCtrlAs<QLineEdit>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_SERVER)->setText(QString::fromLatin1(k.server));
        FindCtrlAs<QLineEdit>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_PORT)->setText(QString::fromLatin1(k.port));
        dlg.OkButton()->click();
        // On refusal exactly one box appears, naming only the first failing check. The section
        // stays empty, and the sheet is neither destroyed nor finished with IDOK.
        if (k.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromLatin1(k.message)}) << k.message;
            EXPECT_TRUE(Store().Entries(kSection).isEmpty()) << k.message;
            EXPECT_FALSE(dlg.IsDestroyed() || dlg.result() == platform::IDOK) << k.message;
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(';').toStdString();
            EXPECT_EQ(Store().Entries(kSection).size(), 20);
        }
    }
    // The last row is accepted, so its browser choice, path and port are what the store still
    // holds after the loop.
    EXPECT_EQ(GetSystemOptionInt("BrowseProg"), 3);
    EXPECT_EQ(GetSystemOptionString("BRWPath"), QStringLiteral("/usr/bin/opera"));
    EXPECT_EQ(GetSystemOptionInt("SvrPort"), 3128);
}

TEST_F(Options, BrowserChoiceEmptiesThePathAndBrowsingFillsIt) {
    auto* path = Edit(1, CPgSysOptPropBrowse::IDC_PATH);
    // Choosing another browser clears the path and enables both the edit and Browse.
    FindCtrlAs<QRadioButton>(sheet.GetPage(1), CPgSysOptPropBrowse::IDC_OPERA)->click();
    EXPECT_TRUE(path->text().isEmpty());
    EXPECT_TRUE(path->isEnabled());
    EXPECT_TRUE(Button(1, CPgSysOptPropBrowse::IDC_BROWSE)->isEnabled());
    // Browse takes the path from the queued file and asks for an Open dialog, not a Save dialog.
    seam.QueueFiles({QStringLiteral("/usr/bin/opera")});
    Button(1, CPgSysOptPropBrowse::IDC_BROWSE)->click();
    EXPECT_EQ(path->text(), QStringLiteral("/usr/bin/opera"));
    ASSERT_EQ(seam.fileRequests.size(), 1u);
    EXPECT_EQ(seam.fileRequests[0].kind, platform::FileDialogRequest::Open);
    // Going back to the system default refills the edit from the lookup and disables it again.
    FindCtrlAs<QRadioButton>(sheet.GetPage(1), CPgSysOptPropBrowse::IDC_SYSDEFAULT)->click();
    EXPECT_TRUE(QTest::qWaitFor([path] { return path->text() == FakeDefaultBrowser::Command(); }));
    EXPECT_FALSE(path->isEnabled());
    // The choice is made once more before OK, so the stored values come from this final state.
    FindCtrlAs<QRadioButton>(sheet.GetPage(1), CPgSysOptPropBrowse::IDC_OPERA)->click();
    seam.QueueFiles({QStringLiteral("/usr/bin/opera")});
    Button(1, CPgSysOptPropBrowse::IDC_BROWSE)->click();
    Ok();
    EXPECT_EQ(GetSystemOptionInt("BrowseProg"), 3);
    EXPECT_EQ(GetSystemOptionString("BRWPath"), QStringLiteral("/usr/bin/opera"));
}

// A desktop that takes seconds to name its browser: the dialog opens and
// turns its pages without waiting; OK waits and stores the answer.
TEST(OptionsWithASlowDesktop, OpenWithoutWaitingAndStoreTheAnswerOnOk) {
    Store().DeleteSection(kSection);
    // The fake answers after three seconds, much longer than the checks that follow take.
    FakeDefaultBrowser browser(3);
    FakeMessageSeam seam;
    CSysOptPropSheet sheet;
    ASSERT_TRUE(sheet.Create());
    auto* path = FindCtrlAs<QLineEdit>(sheet.GetPage(1), CPgSysOptPropBrowse::IDC_PATH);
    EXPECT_TRUE(path->text().isEmpty()) << "the answer cannot have come yet";
    // Turning to the browser page and back must not wait for the lookup; the edit is still empty
    // afterwards.
    sheet.Sheet()->SetActivePage(1);
    sheet.Sheet()->SetActivePage(0);
    EXPECT_TRUE(path->text().isEmpty());
    // OK waits for the lookup, so the command still ends up in BRWPath.
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), platform::IDOK);
    EXPECT_EQ(GetSystemOptionString("BRWPath"), FakeDefaultBrowser::Command());
}

TEST_F(Options, AutoRunWritesAndRemovesTheStartUpEntry) {
    // Checking AutoRun and pressing OK writes a desktop entry under XDG_CONFIG_HOME/autostart
    // whose Exec line names the running module.
    Button(0, CPgSysOptPropGeneral::IDC_AUTORUN)->click();
    Ok();
    ASSERT_TRUE(HasAutoStartEntry());
    EXPECT_TRUE(AutoStartEntryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
    QFile entry(AutoStartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + GetModulePath())) << text.toStdString();
    EXPECT_EQ(GetSystemOptionInt("AutoRun"), 1);

    // A second sheet reads AutoRun back as checked. Unchecking it and pressing OK deletes the
    // entry and stores 0.
    CSysOptPropSheet again;
    ASSERT_TRUE(again.Create());
    auto* box = FindCtrlAs<QCheckBox>(again.GetPage(0), CPgSysOptPropGeneral::IDC_AUTORUN);
    EXPECT_TRUE(box->isChecked());
    box->click();
    again.OkButton()->click();
    EXPECT_FALSE(HasAutoStartEntry());
    EXPECT_EQ(GetSystemOptionInt("AutoRun"), 0);
}

TEST_F(Options, HiddenSwitchesTravelBackUnchangedAndFtpEnablesTheProxyEdits) {
    // Stored switches with no visible control: the FTP proxy box is hidden. OK must write back the
    // 1 that was read.
    for (const char* name : {"AutoCheck", "OpenUrlMiniWnd", "NewWnd", "FtpProxy"}) SetSystemOptionInt(name, 1);
    CSysOptPropSheet dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.Sheet()->SetActivePage(2);   // showing the page sets its edits
    EXPECT_FALSE(FindCtrlAs<QCheckBox>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_HTTPPROXY)->isChecked());
    // FtpProxy alone enables the server edit, even though the HTTP box is unchecked.
    EXPECT_TRUE(FindCtrlAs<QLineEdit>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_SERVER)->isEnabled());
    EXPECT_FALSE(FindCtrlAs<QCheckBox>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_FTPPROXY)->isVisibleTo(dlg.GetPage(2)));
    // A click on the HTTP box follows that box alone.
    auto* http = FindCtrlAs<QCheckBox>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_HTTPPROXY);
    // Two clicks leave the HTTP box unchecked again. The port edit is then disabled even though
    // FtpProxy is still 1.
    http->click();
    http->click();
    EXPECT_FALSE(FindCtrlAs<QLineEdit>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_PORT)->isEnabled());
    dlg.OkButton()->click();
    for (const char* name : {"AutoCheck", "OpenUrlMiniWnd", "NewWnd", "FtpProxy"})
        EXPECT_EQ(GetSystemOptionInt(name), 1) << name;
}

TEST_F(Options, TheProxyPasswordIsStoredProtectedAndALegacyClearValueIsSealedOnOk) {
    SetSystemOptionString("Passwd", QStringLiteral("old secret"));   // left by an older installation
    {
        CSysOptPropSheet dlg;
        ASSERT_TRUE(dlg.Create());
        // A value stored in clear text is shown as it stands.
        EXPECT_EQ(FindCtrlAs<QLineEdit>(dlg.GetPage(2), CPgSysOptPropProxy::IDC_PASSWORD)->text(),
                  QStringLiteral("old secret"));
        dlg.CancelButton()->click();
        EXPECT_EQ(GetSystemOptionString("Passwd"), QStringLiteral("old secret"));   // Cancel writes nothing
    }
    CSysOptPropSheet dlg;
    ASSERT_TRUE(dlg.Create());
    // OK with nothing changed rewrites Passwd in protected form. The clear text no longer appears
    // in it, and Decrypt gives back the original.
    dlg.OkButton()->click();
    const QString stored = GetSystemOptionString("Passwd");
    EXPECT_TRUE(platform::CProtectedString::IsProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("old secret")));
    QString clear;
    ASSERT_TRUE(platform::CProtectedString().Decrypt(stored, clear));
    EXPECT_EQ(clear, QStringLiteral("old secret"));

    // The next sheet shows the decrypted password. A newly typed one is stored protected as well.
    CSysOptPropSheet next;
    ASSERT_TRUE(next.Create());
    auto* edit = FindCtrlAs<QLineEdit>(next.GetPage(2), CPgSysOptPropProxy::IDC_PASSWORD);
    EXPECT_EQ(edit->text(), QStringLiteral("old secret"));
    edit->setText(QStringLiteral("new one"));
    next.OkButton()->click();
    ASSERT_TRUE(platform::CProtectedString().Decrypt(GetSystemOptionString("Passwd"), clear));
    EXPECT_EQ(clear, QStringLiteral("new one"));
}

TEST_F(Options, DisabledProxyFieldsLookDisabledAndLiveOnesWhite) {
    // The sheet is shown and events are processed before grabbing, so the proxy page is laid out
    // and drawn with its real state.
    sheet.show();
    sheet.Sheet()->SetActivePage(2);
    QApplication::processEvents();
    auto* server = Edit(2, CPgSysOptPropProxy::IDC_SERVER);
    auto* http = FindCtrlAs<QCheckBox>(sheet.GetPage(2), CPgSysOptPropProxy::IDC_HTTPPROXY);
    // The field's inside, away from its text and its border.
    auto inside = [server] {
        // Renders the widget offscreen. The pixel at three quarters of the width and half the
        // height is past short text and clear of the border.
        const QImage img = server->grab().toImage();
        return img.pixelColor(img.width() * 3 / 4, img.height() / 2);
    };
    ASSERT_FALSE(http->isChecked());
    ASSERT_FALSE(server->isEnabled());
    // The exact grey is checked, not just "not white".
    EXPECT_EQ(inside(), QColor(207, 207, 207)) << "a field that takes no input is not drawn white";
    http->click();
    ASSERT_TRUE(server->isEnabled());
    EXPECT_EQ(inside(), QColor(Qt::white));
    // Cancel, so this test writes nothing to the section.
    sheet.CancelButton()->click();
}

TEST_F(Options, Screenshot) {
    // Images go to <build>/screens. Page index 1 is saved as options_page2.png and index 2 as
    // options_page3.png.
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    sheet.show();
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(dir + QStringLiteral("/options_general.png")));
    // An empty list means no label or control on the page has its text cut off.
    EXPECT_EQ(tavlex_test::ClippedTexts(&sheet), QStringList());
    for (int page = 1; page < 3; ++page) {
        sheet.Sheet()->SetActivePage(page);
        QApplication::processEvents();
        EXPECT_TRUE(sheet.grab().save(dir + QStringLiteral("/options_page%1.png").arg(page + 1)));
        EXPECT_EQ(tavlex_test::ClippedTexts(&sheet), QStringList()) << page;
    }
    sheet.CancelButton()->click();
}

TEST_F(Options, OkOnAFullDiskSaysOnceThatTheOptionsWereNotSaved) {
    // The value already on disk, which the failed save must leave in the file.
    Store().WriteProfileInt(kSection, "RecentFileNum", 4);
    // Drains any problems reported earlier, so the empty-queue check at the end concerns only this
    // OK.
    platform::PlatformRegistry::takeProblems();
    Edit(0, CPgSysOptPropGeneral::IDC_RECENTNUM)->setText(QStringLiteral("7"));
    Edit(2, CPgSysOptPropProxy::IDC_PASSWORD)->setText(QStringLiteral("typed secret"));
    {
        // While this guard lives, writes fail from the first byte. OK runs inside its scope, and
        // the disk is normal again after it.
        tavlex_test::DiskFillsAfter full(0);
        Ok();
    }
    // Exactly one box, naming the failure, the settings file and the system's reason.
    ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
    const QString text = seam.boxes[0].text;
    EXPECT_TRUE(text.contains("The options could not be saved")) << text.toStdString();
    EXPECT_TRUE(text.contains("HKEY_CURRENT_USER.json")) << text.toStdString();
    EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
    // The sheet still closes with IDOK after a failed save.
    EXPECT_EQ(sheet.result(), platform::IDOK);
    // The sheet reported the failure and consumed it, so the registry's queue holds nothing that
    // would cause a second message.
    EXPECT_TRUE(platform::PlatformRegistry::takeProblems().isEmpty()) << "said once, by the sheet";
    // Until the program ends the options are as the sheet left them, the proxy password too.
    EXPECT_EQ(Store().GetProfileInt(kSection, "RecentFileNum", -1), 7);
    QString password;
    ASSERT_TRUE(platform::CProtectedString().Decrypt(GetSystemOptionString("Passwd"), password));
    EXPECT_EQ(password, QStringLiteral("typed secret"));
    // The file still holds what was saved before.
    platform::PlatformRegistry::resetInstance(platform::PlatformRegistry::instance().rootDir());
    EXPECT_EQ(Store().GetProfileInt(kSection, "RecentFileNum", -1), 4);
}
