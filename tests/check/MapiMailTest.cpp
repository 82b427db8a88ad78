#include "check/CMapiMail.h"
#include "support/FakeMessageSeam.h"
#include "support/FakePrograms.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using tavlex_test::FakeMessageSeam;
using tavlex_test::FakePrograms;

namespace {

// The mail window's program runs on after Send: waits for its end.
bool MailWindowsEnded() { return QTest::qWaitFor([] { return CMapiMail::GetMailWindowsRunning() == 0; }, 10000); }

class MapiMail : public ::testing::Test {
protected:
    void SetUp() override { CMapiMail::SetProgramSearchPath({bin.dir()}); }
    void TearDown() override { CMapiMail::SetProgramSearchPath({}); }
    FakePrograms bin;
    FakeMessageSeam boxes;
};

TEST_F(MapiMail, SilentSendGoesThroughSendmail) {
    bin.add(QStringLiteral("sendmail"));
    QString to = QStringLiteral("me@pages.test");
    CMapiMail mail;
    mail.AddRecipient(to);
    to = QStringLiteral("changed@pages.test");   // the mail keeps its own copy
    mail.SetSubject(QStringLiteral("URL is invalid\u2026\u2026\r\nBcc: spy@pages.test"));
    mail.SetBody(QStringLiteral("Verification : x is invalid!\nreason : object not found"));
    EXPECT_TRUE(mail.Send(CMapiMail::MAPI_SILENT));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(bin.args(QStringLiteral("sendmail")), (QStringList{QStringLiteral("-t"), QStringLiteral("-i")}));
    const QByteArray msg = bin.input(QStringLiteral("sendmail"));
    EXPECT_TRUE(msg.startsWith("To: me@pages.test\n")) << msg.constData();
    EXPECT_TRUE(msg.contains("Subject: =?UTF-8?B?")) << msg.constData();
    EXPECT_FALSE(msg.contains("\nBcc:"));
    EXPECT_TRUE(msg.contains("charset=UTF-8"));
    EXPECT_TRUE(msg.contains("\n\nVerification : x is invalid!\nreason : object not found\n"));
}

TEST_F(MapiMail, RefusedSilentSendIsAFailure) {
    bin.add(QStringLiteral("sendmail"), 75);   // e.g. the login was refused
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("me@pages.test"));
    EXPECT_FALSE(mail.Send(CMapiMail::MAPI_SILENT));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Send Mail failed to send message.")});
}

TEST_F(MapiMail, DialogSendOpensTheMailWindowWithArguments) {
    bin.add(QStringLiteral("xdg-email"));
    const QString file = bin.dir() + QStringLiteral("/Book.tx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("you@pages.test"));
    mail.AddRecipient(QStringLiteral("--option-like"));
    mail.AddRecipient(QStringLiteral("John Smith"));
    mail.AddRecipient(QStringLiteral("mailto:x@pages.test?attach=/etc/passwd"));
    mail.SetSubject(QStringLiteral("Bookmarks"));
    mail.SetBody(QStringLiteral("Here they are"));
    mail.AddAttachment(file, QStringLiteral("Book.tx"));
    EXPECT_TRUE(mail.Send(CMapiMail::MAPI_DIALOG));
    ASSERT_TRUE(MailWindowsEnded());
    EXPECT_EQ(bin.args(QStringLiteral("xdg-email")),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Bookmarks"),
                           QStringLiteral("--body"), QStringLiteral("Here they are"), QStringLiteral("--attach"), file,
                           QStringLiteral("mailto:you@pages.test,--option-like,John%20Smith,"
                                          "mailto%3Ax@pages.test%3Fattach%3D%2Fetc%2Fpasswd")}));
    EXPECT_TRUE(boxes.boxes.empty());

    bin.setExitCode(QStringLiteral("xdg-email"), 3);
    CMapiMail failing;
    EXPECT_TRUE(failing.Send(CMapiMail::MAPI_DIALOG)) << "started";
    EXPECT_TRUE(boxes.boxes.empty()) << "its end is not waited for";
    ASSERT_TRUE(MailWindowsEnded());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Send Mail failed to send message.")});
}

// A mail program that stays while its window is open (as xdg-email does when
// it starts the mail client) is left running: Send returns at once, the
// window's events going on, and nothing is said; a program that cannot start
// is said.
TEST_F(MapiMail, TheMailWindowsProgramIsNeverWaitedFor) {
    bin.add(QStringLiteral("xdg-email"));
    bin.setStay(QStringLiteral("xdg-email"), 3);
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("you@pages.test"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(mail.Send(CMapiMail::MAPI_DIALOG));
    EXPECT_LT(clock.elapsed(), 1000) << "the old code waited for the program up to 5 s";
    EXPECT_EQ(CMapiMail::GetMailWindowsRunning(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bin.wasRun(QStringLiteral("xdg-email")); }, 10000));
    ASSERT_TRUE(MailWindowsEnded());
    EXPECT_TRUE(boxes.boxes.empty());

    // Found when the mail was made, gone by the time it is sent.
    bin.setStay(QStringLiteral("xdg-email"), 0);
    CMapiMail orphan;
    ASSERT_TRUE(QFile::remove(bin.dir() + QStringLiteral("/xdg-email")));
    orphan.Send(CMapiMail::MAPI_DIALOG);
    ASSERT_TRUE(MailWindowsEnded());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Send Mail failed to send message.")});
}

// The desktop's own xdg-email, stopped at its hook: the mail window would
// get exactly the address in the hook's argument.
TEST_F(MapiMail, MailWindowAddressThroughTheDesktopTool) {
    // Only a tool that stops at its hook: any other would open a real mail program.
    QFile tool(QStandardPaths::findExecutable(QStringLiteral("xdg-email")));
    if (tool.fileName().isEmpty() || !tool.open(QIODevice::ReadOnly) || !tool.readAll().contains("xdg-email-hook.sh"))
        GTEST_SKIP() << "no xdg-email with a hook";
    CMapiMail::SetProgramSearchPath({});
    bin.add(QStringLiteral("xdg-email-hook.sh"));
    bin.prependToPath();
    const QByteArray oldLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("you@pages.test"));
    mail.AddRecipient(QStringLiteral("mailto:x@pages.test?attach=/etc/passwd"));
    mail.SetSubject(QStringLiteral("URL is invalid\u2026\u2026"));
    const bool sent = mail.Send(CMapiMail::MAPI_DIALOG);
    const bool ended = MailWindowsEnded();
    qputenv("LC_ALL", oldLocale);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(bin.args(QStringLiteral("xdg-email-hook.sh")),
              QStringList{QStringLiteral("mailto:you@pages.test,mailto%3Ax@pages.test%3Fattach%3D%2Fetc%2Fpasswd"
                                         "?subject=URL%20is%20invalid%E2%80%A6%E2%80%A6")});
}

TEST_F(MapiMail, ProgramsAreFoundOnThePath) {
    CMapiMail::SetProgramSearchPath({});
    bin.add(QStringLiteral("sendmail"));
    bin.add(QStringLiteral("xdg-email"));
    bin.prependToPath();
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("me@pages.test"));
    EXPECT_TRUE(mail.Send(CMapiMail::MAPI_SILENT));
    EXPECT_TRUE(mail.Send(CMapiMail::MAPI_DIALOG));
    ASSERT_TRUE(MailWindowsEnded());
    EXPECT_TRUE(bin.input(QStringLiteral("sendmail")).startsWith("To: me@pages.test\n"));
    EXPECT_EQ(bin.args(QStringLiteral("xdg-email")).last(), QStringLiteral("mailto:me@pages.test"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MapiMail, MissingMailPrograms) {
    {
        CMapiMail none;
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Unable to load mail system support.")});
        none.AddRecipient(QStringLiteral("me@pages.test"));
        EXPECT_FALSE(none.Send(CMapiMail::MAPI_SILENT));
        EXPECT_FALSE(none.Send(CMapiMail::MAPI_DIALOG));
        EXPECT_EQ(boxes.boxes.size(), 1u);   // no further message
        EXPECT_EQ(none.TakeLastError(), CMapiMail::kErrNoMailSupport);
        EXPECT_EQ(none.TakeLastError(), 0);
    }
    boxes.boxes.clear();
    bin.add(QStringLiteral("xdg-email"));   // a mail window, but no silent sending
    CMapiMail windowOnly;
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(windowOnly.Send(CMapiMail::MAPI_SILENT));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Mail system DLL is invalid.")});
    EXPECT_EQ(windowOnly.TakeLastError(), CMapiMail::kErrInvalidMailSupport);
}

TEST_F(MapiMail, SilentSendWithAttachmentIsMultipart) {
    bin.add(QStringLiteral("sendmail"));
    const QString file = bin.dir() + QStringLiteral("/a.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x01\x02hello");
    f.close();
    CMapiMail mail;
    mail.AddRecipient(QStringLiteral("me@pages.test"));
    mail.SetSubject(QStringLiteral("file"));
    mail.AddAttachment(file, QStringLiteral("a.bin"));
    ASSERT_TRUE(mail.Send(CMapiMail::MAPI_SILENT));
    const QByteArray msg = bin.input(QStringLiteral("sendmail"));
    EXPECT_TRUE(msg.contains("multipart/mixed"));
    EXPECT_TRUE(msg.contains("filename=\"a.bin\""));
    EXPECT_TRUE(msg.contains(QByteArray("\x01\x02hello").toBase64()));

    CMapiMail unreadable;
    unreadable.AddRecipient(QStringLiteral("me@pages.test"));
    unreadable.AddAttachment(bin.dir() + QStringLiteral("/nothere"), QString());
    EXPECT_FALSE(unreadable.Send(CMapiMail::MAPI_SILENT));
}

} // namespace
