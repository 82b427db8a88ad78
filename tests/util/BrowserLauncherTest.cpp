/*
 * Tests the browser launcher. MakePlan decides, from the browser choice, the stored command and
 * the address, whether to hand the address to the desktop or to run a program with an argument
 * list, and Open carries out that plan. Fake programs placed first on PATH and a replaceable
 * desktop-opener hook stand in for real browsers; the hook is reset to empty at the end of the
 * test that sets it. Results are codes with messages from ResultText, and a failure that shows up
 * after the start reaches an optional callback through the event loop.
 */
#include "util/CBrowserLauncher.h"

#include "support/FakePrograms.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using L = CBrowserLauncher;

TEST(BrowserLauncher, PlanTable) {
    // The program's folder and file names both contain blanks, and the file exists, so the
    // unquoted setting must still be taken as one program path.
    const QString spaced = tavlex_test::MakeTempSubdir("My Browser") + "/run browser";
    ASSERT_TRUE(tavlex_test::WriteTestFile(spaced, "#!/bin/sh\n"));
    const struct {
        int prog;
        QString setting, address;
        bool refused, desktop;
        QString program;
        QStringList args;
    } cases[] = {
        // The system default ignores the stored command and asks the desktop.
        {0, "\"C:\\Program Files\\IE\\iexplore.exe\" -nohome \"%1\"", "http://a.example/", false, true, "", {}},
        {0, "", "http://a.example/", false, true, "", {}},
        {2, "", "http://a.example/", false, true, "", {}},
        {7, "opera %1", "http://a.example/", false, true, "", {}},
        // A chosen browser: the address is one argument, in place of "%1" or last.
        {1, "iexplore -nohome \"%1\"", "http://a.example/x?q=1&r=2", false, false, "iexplore",
         {"-nohome", "http://a.example/x?q=1&r=2"}},
        {3, "opera", "http://a.example/", false, false, "opera", {"http://a.example/"}},
        {3, "opera --url=%1 --new", "http://a.example/", false, false, "opera", {"--url=http://a.example/", "--new"}},
        {2, "firefox %u", "http://a.example/", false, false, "firefox", {"http://a.example/"}},
        {2, "\"/opt/my browser/ff\" %i -new-tab", "http://a.example/", false, false, "/opt/my browser/ff",
         {"-new-tab", "http://a.example/"}},
        {1, spaced, "http://b.example/", false, false, spaced, {"http://b.example/"}},
        // Blanks, quotes and shell characters stay inside the one argument.
        {1, "br \"%1\"", "http://a.example/a b\"c';rm -rf ~`x`", false, false, "br",
         {"http://a.example/a b\"c';rm -rf ~`x`"}},
        // An address that a browser would read as an option is refused.
        {1, "br %1", "-remote evil", true, false, "", {}},
        {0, "", "  --new-window", true, false, "", {}},
    };
    // The url is compared, trimmed, only for desktop plans; program and arguments are compared for
    // every case.
    for (const auto& c : cases) {
        const L::Plan p = L::MakePlan(c.prog, c.setting, c.address);
        SCOPED_TRACE((c.setting + " | " + c.address).toStdString());
        EXPECT_EQ(p.refused, c.refused);
        EXPECT_EQ(p.useDesktop, c.desktop);
        if (c.desktop) {
            EXPECT_EQ(p.url, c.address.trimmed());
        }
        EXPECT_EQ(p.program, c.program);
        EXPECT_EQ(p.arguments, c.args);
    }
}

// Polls every 20 ms for up to 30 s until the fake has run and recorded at least count arguments,
// and returns false on timeout.
bool WaitForArgs(const tavlex_test::FakePrograms& fake, const QString& name, int count) {
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (fake.wasRun(name) && fake.args(name).size() >= count) return true;
        QThread::msleep(20);
    }
    return false;
}

TEST(BrowserLauncher, RunsTheChosenBrowserAndTheDesktopOpener) {
    tavlex_test::FakePrograms fake;
    fake.add("fakebrowser");
    // Putting the fake folder first on PATH makes the bare name "fakebrowser" resolve to the fake.
    fake.prependToPath();
    const QString address = "http://a.example/path with blanks?x=\"1\"";
    EXPECT_EQ(L::Open(L::BROWSE_OPERA, "fakebrowser -new \"%1\"", address), L::RUN_OK);
    ASSERT_TRUE(WaitForArgs(fake, "fakebrowser", 2));
    // The quoted "%1" becomes one argument that holds the blanks and quotes unchanged.
    EXPECT_EQ(fake.args("fakebrowser"), (QStringList{"-new", address}));

    QList<QUrl> opened;
    // The hook replaces the desktop open for all later calls and records each URL. It captures a
    // local by reference, which is why it is cleared at the end.
    L::SetDesktopOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_EQ(L::Open(L::BROWSE_DEFAULT, "fakebrowser \"%1\"", "http://b.example/"), L::RUN_OK);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("http://b.example/"));
    // "-x" is refused before the opener is called, as the count check below confirms.
    EXPECT_EQ(L::Open(L::BROWSE_DEFAULT, "", "-x"), L::RUN_REFUSED);
    EXPECT_EQ(opened.size(), 1) << "a refused address reaches nobody";

    // A plain path is no address: the desktop would open the file with its
    // type's program. A written file: address and a bare host name still open.
    const struct { const char* address; int result; const char* url; } paths[] = {
        {"/etc/passwd", L::RUN_LOCAL_PATH, nullptr},
        {"  /home/user/run.desktop", L::RUN_LOCAL_PATH, nullptr},
        {"file:///tmp/page.html", L::RUN_OK, "file:///tmp/page.html"},
        {"www.example.org", L::RUN_OK, "http://www.example.org"},
    };
    for (const auto& c : paths) {
        opened.clear();
        EXPECT_EQ(L::Open(L::BROWSE_DEFAULT, "", c.address), c.result) << c.address;
        EXPECT_EQ(opened, c.url ? QList<QUrl>{QUrl(c.url)} : QList<QUrl>{}) << c.address;
    }
    EXPECT_FALSE(L::ResultText(L::RUN_LOCAL_PATH).isEmpty());
    // The list is preset, and the failing opener leaves it alone. A false return from the opener
    // maps to RUN_FILE_NOT_FOUND.
    opened = {QUrl("http://b.example/")};
    L::SetDesktopOpener([](const QUrl&) { return false; });
    EXPECT_EQ(L::Open(L::BROWSE_DEFAULT, "", "http://b.example/"), L::RUN_FILE_NOT_FOUND);
    L::SetDesktopOpener({});
}

// A browser, or the desktop's opener, that starts and then gives up at once
// is told later, from the event loop; one that does its work is not.
TEST(BrowserLauncher, AnOpenerThatGivesUpRightAfterItsStartIsTold) {
    tavlex_test::FakePrograms fake;
    fake.prependToPath();
    // Each fake ends with the given exit code. Open returns RUN_OK at once either way; only a
    // nonzero exit is reported later through the callback.
    const struct { int browseProg; const char* setting; const char* program; int exitCode; bool told; } cases[] = {
        {L::BROWSE_OPERA, "fakebrowser", "fakebrowser", 0, false},
        {L::BROWSE_OPERA, "fakebrowser", "fakebrowser", 1, true},
        {L::BROWSE_DEFAULT, "", "xdg-open", 0, false},
        {L::BROWSE_DEFAULT, "", "xdg-open", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " ending with " << c.exitCode);
        // xdg-open is the desktop opener the launcher runs, here also replaced by a fake on PATH.
        fake.add(c.program, c.exitCode);
        QList<int> told;
        EXPECT_EQ(L::Open(c.browseProg, c.setting, "http://a.example/", [&told](int r) { told << r; }), L::RUN_OK);
        ASSERT_TRUE(WaitForArgs(fake, c.program, 1));
        EXPECT_EQ(fake.args(c.program), QStringList{"http://a.example/"});
        if (c.told) {
            // The callback runs from the event loop, so qWaitFor keeps processing events while it
            // waits.
            ASSERT_TRUE(QTest::qWaitFor([&told] { return !told.isEmpty(); }, 10000));
            EXPECT_EQ(told, QList<int>{L::RUN_OPEN_FAILED});
            EXPECT_EQ(L::ResultText(L::RUN_OPEN_FAILED), "The browser could not open the address.");
        } else {
            // Spinning the event loop for 300 ms gives a wrongful late report the chance to
            // appear.
            QTest::qWait(300);
            EXPECT_TRUE(told.isEmpty());
        }
        // Removing the argument record stops the next case's wait from seeing this run.
        QFile::remove(fake.dir() + "/" + c.program + ".args");
    }
}

TEST(BrowserLauncher, FailuresHaveTheStartersMessages) {
    const QString dir = tavlex_test::MakeTempSubdir("browsers");
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/plain.txt", "not a program"));
    const struct {
        QString setting;
        int result;
    } cases[] = {
        {"no-such-browser-anywhere", L::RUN_FILE_NOT_FOUND},
        {dir + "/missing", L::RUN_FILE_NOT_FOUND},
        {dir + "/nodir/browser", L::RUN_PATH_NOT_FOUND},
        {dir + "/plain.txt", L::RUN_BAD_FORMAT},
    };
    for (const auto& c : cases) EXPECT_EQ(L::Open(L::BROWSE_IE, c.setting, "http://a.example/"), c.result) << c.setting.toStdString();
    EXPECT_EQ(L::ResultText(L::RUN_FILE_NOT_FOUND), "The specified file was not found.");
    EXPECT_EQ(L::ResultText(L::RUN_PATH_NOT_FOUND), "The specified path was not found.");
    EXPECT_EQ(L::ResultText(L::RUN_BAD_FORMAT), "The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    EXPECT_EQ(L::ResultText(L::RUN_OUT_OF_MEMORY), "The system is out of memory or resources.");
    // RUN_OK has no message.
    EXPECT_TRUE(L::ResultText(L::RUN_OK).isEmpty());
}

} // namespace
