/*
 * Exercises the tip reader, the tip-of-the-day and about dialogs, and the help and mail commands
 * against a real settings store, temporary files and fake external programs. The tip reader keeps
 * its place in the settings section "Tip" under FilePos and TimeStamp, so every test that writes a
 * tips file goes through TipsFile to clear them. Dialog tests drive modal loops from zero-delay
 * timers, which fire only once DoModal's event loop runs. The help and mail tests put fake opener
 * and mail programs on the search path, record what they are given and restore the hooks they set.
 */
#include "check/CMapiMail.h"
#include "platform/SettingsStore.h"
#include "shell/CAboutDlg.h"
#include "shell/CTipOfDayDlg.h"
#include "shell/CTipReader.h"
#include "shell/HelpCommands.h"
#include "support/FakeMessageSeam.h"
#include "support/FakePrograms.h"
#include "support/TestEnv.h"
#include "uikit/CMailLink.h"
#include "uikit/CTextLabel.h"
#include "uikit/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMap>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::SettingsStore;
using shell::CTipReader;

namespace {

// All tests share this one store, so values written by one test stay visible to later ones unless
// deleted.
SettingsStore& TipStore() { return SettingsStore::instance(); }

// Writes the text to a file in a temporary "tips" subdirectory and returns its path; a failed
// write is reported but the path is still returned.
QString TipsFile(const QByteArray& text, const QString& name = "tips.txt") {
    const QString path = tavlex_test::MakeTempSubdir("tips") + "/" + name;
    EXPECT_TRUE(tavlex_test::WriteTestFile(path, text));
    // A new file starts at its beginning even when its time text matches the last one's.
    TipStore().DeleteValue("Tip", "FilePos");
    TipStore().DeleteValue("Tip", "TimeStamp");
    return path;
}

// Holds three tips among skipped lines: a ';' comment, a blank line and lines starting with a
// space or tab. CR LF and LF endings are mixed to show both are read as line ends.
const QByteArray kTips = "; comment\r\n"
                         "First tip\r\n"
                         "\r\n"
                         " indented, not a tip\n"
                         "\tnor this\n"
                         "Second tip\n"
                         ";Third tip is a comment\n"
                         "Third tip\n";

// Reads n tips with fresh readers, one per run of the program.
QStringList TipsOverRuns(const QString& path, int n) {
    QStringList shown;
    for (int i = 0; i < n; ++i) {
        // A new reader per iteration stands for a new run, so each Tip() is the tip at the
        // position the previous reader left in the store.
        CTipReader reader(path);
        shown << reader.Tip().trimmed();
    }
    return shown;
}

// Screenshots go to "screens" under TAVLEX_BINARY_DIR, or two levels above the test executable
// when that variable is empty; the directory is created if needed.
QString ScreenDir() {
    QString build = qEnvironmentVariable("TAVLEX_BINARY_DIR");
    if (build.isEmpty()) build = QDir(QCoreApplication::applicationDirPath() + "/../..").absolutePath();
    QDir().mkpath(build + "/screens");
    return build + "/screens";
}

} // namespace

TEST(CTipReader, ShowsTipLinesInOrderAndWrapsWithinAndAcrossRuns) {
    const QString path = TipsFile(kTips);
    {
        CTipReader reader(path);
        ASSERT_TRUE(reader.IsOpen());
        // The constructor alone already loads the first tip, without a call to ReadNextTip.
        EXPECT_EQ(reader.Tip(), "First tip\n") << "the tip keeps its line end";
        QStringList next;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(reader.ReadNextTip());
            next << reader.Tip().trimmed();
        }
        // Four reads from "First tip" cycle through the three tips and wrap once: Second, Third,
        // First, Second.
        EXPECT_EQ(next, (QStringList{"Second tip", "Third tip", "First tip", "Second tip"}));
    }
    // The position is kept between runs: the next run goes on after "Second tip".
    EXPECT_EQ(TipsOverRuns(path, 4), (QStringList{"Third tip", "First tip", "Second tip", "Third tip"}));
    // After the runs a nonzero position and the file's time text are stored, which is what lets
    // the next run resume.
    EXPECT_GT(TipStore().GetProfileInt("Tip", "FilePos", 0), 0);
    EXPECT_FALSE(TipStore().GetProfileString("Tip", "TimeStamp").isEmpty());
}

TEST(CTipReader, AChangedFileStartsAgainAtItsFirstTip) {
    const QString path = TipsFile(kTips);
    EXPECT_EQ(TipsOverRuns(path, 2), (QStringList{"First tip", "Second tip"}));
    // Another modification time (the text of the time counts, not the content).
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time three days back makes its text differ from the stored
    // TimeStamp, so the saved position is dropped even though the bytes are unchanged.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(TipsOverRuns(path, 1), QStringList{"First tip"});
}

TEST(CTipReader, LongLinesAreCutAndTheRestIsTheNextLine) {
    const QByteArray longLine = QByteArray(999, 'a') + "REST\n";
    const QString path = TipsFile(longLine + "Short\n");
    CTipReader reader(path);
    // The piece holds 999 bytes and no line end; the 4 remaining bytes plus the newline come back
    // as the next tip.
    EXPECT_EQ(reader.Tip(), QString(999, 'a'));
    reader.ReadNextTip();
    EXPECT_EQ(reader.Tip(), "REST\n");
    reader.ReadNextTip();
    EXPECT_EQ(reader.Tip(), "Short\n");

    // A cut never splits a character: the last whole character ends the piece.
    const QByteArray utf = QByteArray(998, 'b') + "\xc3\xa9" "x\n";
    // 998 single bytes plus a two-byte sequence make 1000 bytes, so a 999-byte cut would fall
    // inside that sequence; the reader stops after byte 998 instead.
    CTipReader wide(TipsFile(utf, "wide.txt"));
    EXPECT_EQ(wide.Tip(), QString(998, 'b'));
    wide.ReadNextTip();
    EXPECT_EQ(wide.Tip(), QString::fromUtf8("\xc3\xa9" "x\n"));
}

// Files that open but contain no tip line yield the no-file text and no further tips, and report
// no trouble.
TEST(CTipReader, FilesWithoutTipsEndAfterOnePass) {
    const struct { const char* name; QByteArray text; } cases[] = {
        {"comments only", "; one\n;two\n\n   \n\tx\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipStore().WriteProfileInt("Tip", "FilePos", 0);
        int trouble = 0;
        // The reporter captures the loop's local counter by reference, so it is cleared at the end
        // of each case before that counter goes out of scope.
        CTipReader::SetTroubleReporter([&] { ++trouble; });
        CTipReader reader(TipsFile(c.text, QString("%1.txt").arg(c.name)));
        EXPECT_TRUE(reader.IsOpen());
        EXPECT_EQ(reader.Tip(), CTipReader::kNoFile);
        EXPECT_FALSE(reader.ReadNextTip());
        EXPECT_EQ(reader.Tip(), CTipReader::kNoFile);
        EXPECT_EQ(trouble, 0);
        CTipReader::SetTroubleReporter(nullptr);
    }
    // No file: the no-file text, and nothing is written to FilePos.
    TipStore().DeleteValue("Tip", "FilePos");
    {
        // The directory exists but the file does not, so the reader is not open.
        CTipReader missing(tavlex_test::TestEnv::tempDir() + "/no-such-tips.txt");
        EXPECT_FALSE(missing.IsOpen());
        EXPECT_EQ(missing.Tip(), CTipReader::kNoFile);
        EXPECT_FALSE(missing.ReadNextTip());
    }
    // A missing file must not create a stored position.
    EXPECT_FALSE(TipStore().HasValue("Tip", "FilePos"));
}

// StartUp 1 means the box stays hidden at startup; 0 or a missing value means it shows. A ticked
// box ends as 0 and an unticked one as 1, but only Exit writes it; Cancel leaves the value as it
// was, missing included.
TEST(CTipOfDayDlg, ExitWritesStartUpAndCancelDoesNot) {
    const QString path = TipsFile(kTips);
    struct Case {
        const char* name;
        int startUpBefore;   // -1: missing
        bool tick;
        bool exit;
        int startUpAfter;    // -1: missing
        int nexts = 0;       // Next pressed this often after the box was set
    } cases[] = {
        {"missing value shows the dialog; Cancel after unticking", -1, false, false, -1},
        {"Exit after unticking", -1, false, true, 1},
        {"Exit after ticking", 1, true, true, 0},
        {"Cancel after ticking", 1, true, false, 1},
        {"Next keeps an unticked box, then Exit", 0, false, true, 1, 2},
        {"Next keeps a ticked box, then Exit", 1, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.startUpBefore < 0) TipStore().DeleteValue("Tip", "StartUp");
        else TipStore().WriteProfileInt("Tip", "StartUp", c.startUpBefore);
        shell::CTipOfDayDlg dlg(path);
        // A stored 1 gives false; 0 or missing gives true.
        EXPECT_EQ(dlg.WantsToShowAtStartup(), c.startUpBefore <= 0);
        // Runs inside DoModal's event loop, when the controls exist; the last click ends the loop.
        QTimer::singleShot(0, [&] {
            auto* check = uikit::FindCtrlAs<QCheckBox>(&dlg, shell::CTipOfDayDlg::IDC_STARTUP);
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->isChecked(), dlg.WantsToShowAtStartup());
            check->setChecked(c.tick);
            for (int i = 0; i < c.nexts; ++i) {
                uikit::FindCtrlAs<QPushButton>(&dlg, shell::CTipOfDayDlg::IDC_NEXTTIP)->click();
                EXPECT_EQ(check->isChecked(), c.tick) << "after Next " << i + 1;
            }
            // Control id 1 is Exit and id 2 is Cancel, and DoModal returns the id of the button
            // pressed.
            uikit::FindCtrlAs<QPushButton>(&dlg, c.exit ? 1 : 2)->click();
        });
        const int result = dlg.DoModal();
        EXPECT_EQ(result, c.exit ? 1 : 2);
        // The default -5 makes a missing value fail the comparison instead of matching an expected
        // 0.
        if (c.startUpAfter < 0) { EXPECT_FALSE(TipStore().HasValue("Tip", "StartUp")); }
        else EXPECT_EQ(TipStore().GetProfileInt("Tip", "StartUp", -5), c.startUpAfter);
    }
}

TEST(CTipOfDayDlg, NextShowsTheNextTipAndThePictureIsDrawn) {
    TipStore().WriteProfileInt("Tip", "StartUp", 0);
    // The first tip is long so the screenshot shows how a wrapped tip looks.
    shell::CTipOfDayDlg dlg(TipsFile("Press F2 to rename the selected folder or bookmark in place; the new name is "
                                     "written to the bookmark file at once, and a name that cannot be written keeps "
                                     "the old one.\nSecond tip\n"));
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.windowTitle(), "Tip of the day");
    EXPECT_TRUE(uikit::FindCtrl(&dlg, shell::CTipOfDayDlg::IDC_NEXTTIP)->isEnabled());
    // No empty band above the picture: it starts at the dialog's margin.
    EXPECT_EQ(dlg.TipArea().top(), 10);
    EXPECT_EQ(dlg.TipRect().topLeft(), QPoint(76, dlg.TipArea().top() + 60));
    EXPECT_EQ(dlg.TipRect().right(), dlg.TipArea().right() - 5);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage shot = dlg.grab().toImage();
    shot.save(ScreenDir() + "/tip_of_the_day.png");
    EXPECT_EQ(QColor(shot.pixel(40, dlg.TipArea().bottom() - 4)), QColor(128, 128, 128)) << "the left band";
    EXPECT_EQ(QColor(shot.pixel(dlg.TipArea().right() - 2, dlg.TipArea().top() + 38)), QColor(Qt::white))
        << "the right area";
    EXPECT_EQ(QColor(shot.pixel(200, dlg.TipArea().top() + 48)), QColor(128, 128, 128)) << "the line under the heading";
    uikit::FindCtrlAs<QPushButton>(&dlg, shell::CTipOfDayDlg::IDC_NEXTTIP)->click();
    EXPECT_EQ(dlg.GetTipText(), "Second tip\n");
    dlg.DestroyWindow();

    // The "none" directory is not created, so this dialog has no tips and Next is disabled.
    shell::CTipOfDayDlg none(tavlex_test::TestEnv::tempDir() + "/none/tips.txt");
    ASSERT_TRUE(none.Create());
    EXPECT_EQ(none.GetTipText(), CTipReader::kNoFile);
    EXPECT_FALSE(uikit::FindCtrl(&none, shell::CTipOfDayDlg::IDC_NEXTTIP)->isEnabled());
    none.DestroyWindow();
}

TEST(CAboutDlg, ColoursTextsLinksAndClickToClose) {
    // The web link text comes from the Maker/WebAddress setting; the mail link text is fixed.
    TipStore().WriteProfileString("Maker", "WebAddress", "http://www.example.org/");
    shell::CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* version = uikit::FindCtrlAs<QLabel>(&dlg, shell::CAboutDlg::IDC_VERSION);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "Tavlex 1.1  Build 030328001");
    EXPECT_EQ(dlg.WebLink()->text(), "http://www.example.org/");
    EXPECT_EQ(dlg.MailLink()->text(), "support@pelorin.com");
    EXPECT_EQ(dlg.WebLink()->TextColor(), QColor(Qt::white));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage shot = dlg.grab().toImage();
    shot.save(ScreenDir() + "/about_box.png");
    // The bottom-right corner shows the dialog's blue background.
    EXPECT_EQ(QColor(shot.pixel(dlg.width() - 3, dlg.height() - 3)), QColor(0, 117, 198));

    // The web link opens its address; a click on the surface closes the box as OK.
    QList<QUrl> opened;
    // The opener records the address instead of starting a browser and reports success.
    CTextLabel::SetUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QTest::mouseClick(dlg.WebLink(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://www.example.org/")});
    EXPECT_TRUE(dlg.isVisible()) << "a click on a link is the link's";
    CTextLabel::SetUrlOpener(nullptr);

    // Each link is white, red while the mouse is over it, dark red once clicked.
    const auto shown = [&dlg](QWidget* link) {
        // Grabs the link's rectangle and returns the most frequent colour that is not the
        // background blue, which is taken as the text colour.
        const QImage img = dlg.grab(link->geometry()).toImage();
        QMap<QRgb, int> count;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) != QColor(0, 117, 198)) ++count[img.pixel(x, y)];
        QRgb most = 0;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (!most || it.value() > count[most]) most = it.key();
        return QColor(most);
    };
    // Enter and Leave are sent straight to the link so hover can be tested without moving the real
    // cursor.
    const auto send = [](QWidget* link, QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QApplication::sendEvent(link, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(link, &leave);
        }
    };
    // The web link was clicked above; the mail link was not.
    const struct {
        // The resting colour depends on history: the web link was clicked above and stays dark
        // red, the mail link stays white.
        QWidget* link;
        QColor rest;
    } links[] = {{dlg.WebLink(), QColor(128, 0, 0)}, {dlg.MailLink(), QColor(Qt::white)}};
    for (const auto& l : links) {
        EXPECT_EQ(shown(l.link), l.rest);
        send(l.link, QEvent::Enter);
        EXPECT_EQ(shown(l.link), QColor(255, 0, 0));
        send(l.link, QEvent::Leave);
        EXPECT_EQ(shown(l.link), l.rest);
    }
    dlg.DestroyWindow();
    shell::CAboutDlg modal;
    // The click lands near the bottom-right corner, away from both links, so it hits the surface
    // and closes the box with result 1.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(modal.width() - 5, modal.height() - 5));
    });
    EXPECT_EQ(modal.DoModal(), 1);
}

TEST(HelpCommands, HelpFileGoesToTheDesktopsOpenerOrSaysItCannotBeFound) {
    tavlex_test::FakeMessageSeam seam;
    // The fake xdg-open goes first on PATH and records whether it ran, its arguments and the exit
    // code it is told to use.
    tavlex_test::FakePrograms bin;
    bin.add("xdg-open");
    bin.prependToPath();
    auto expectMessage = [&](const char* why) {
        // Waits up to ten seconds because the message can arrive after OnHelpFinder has returned;
        // exactly one box with that text, caption and style is expected, and the list is cleared
        // for the next check.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 10000)) << why;
        ASSERT_EQ(seam.boxes.size(), 1u) << why;
        EXPECT_EQ(seam.boxes[0].text, "Can not find the help file!");
        EXPECT_EQ(seam.boxes[0].caption, "error");
        EXPECT_EQ(seam.boxes[0].type, platform::MB_OK | platform::MB_ICONERROR);
        seam.boxes.clear();
    };
    const QString help = shell::HelpFilePath();
    QFile::remove(help);
    // With no help file there is only the message and the opener is never started.
    shell::OnHelpFinder(nullptr);
    expectMessage("no help file");
    EXPECT_FALSE(bin.wasRun("xdg-open"));

    ASSERT_TRUE(tavlex_test::WriteTestFile(help, "help"));
    // A viewer took the file: the opener ends well and nothing is said.
    shell::OnHelpFinder(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bin.wasRun("xdg-open"); }, 10000));
    // The path arrives whole as a single argument, not split or quoted into several.
    EXPECT_EQ(bin.args("xdg-open"), QStringList{help}) << "the file is one argument";
    // Gives a late error message time to appear before checking that none came.
    QTest::qWait(200);
    EXPECT_TRUE(seam.boxes.empty());
    // No viewer for the file: the opener ends with its "no tool" code.
    bin.setExitCode("xdg-open", 3);
    shell::OnHelpFinder(nullptr);
    expectMessage("no viewer");
    QFile::remove(bin.dir() + "/xdg-open");
    qputenv("PATH", QFile::encodeName(bin.dir()));   // no opener anywhere; restored by bin
    shell::OnHelpFinder(nullptr);
    expectMessage("no opener");
    QFile::remove(help);

    QList<QUrl> opened;
    // The web-site command goes through this opener hook, so the test captures the address without
    // opening anything.
    shell::SetDesktopOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    shell::OnVisitWebSite();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://www.pelorin.com")});
    shell::SetDesktopOpener(nullptr);
}

TEST(HelpCommands, MailsToTheMakerAndToFriends) {
    tavlex_test::FakePrograms bin;
    bin.add("xdg-email");
    // The mail code looks for xdg-email only in the fake directory.
    CMapiMail::SetProgramSearchPath({bin.dir()});
    // This stored address becomes the final mailto argument.
    TipStore().WriteProfileString("Maker", "MailAddress", "help@example.org");
    // A mail window counts as running until its program exits; the arguments are read only once
    // the count is back to zero.
    const auto mailWindowEnded = [] {
        return QTest::qWaitFor([] { return CMapiMail::GetMailWindowsRunning() == 0; }, 10000);
    };
    EXPECT_TRUE(shell::OnSendMailToUs());
    ASSERT_TRUE(mailWindowEnded());
    QStringList args = bin.args("xdg-email");
    EXPECT_TRUE(args.contains(shell::SuggestionSubject()));
    // The mail program gets LF line ends; it makes CR LF of them itself.
    EXPECT_FALSE(args.join('\n').contains('\r'));
    // The body reaches the program with every CR LF turned into LF.
    EXPECT_TRUE(args.join('\n').contains(QString(shell::SuggestionBody()).replace("\r\n", "\n")));
    EXPECT_EQ(args.last(), "mailto:help@example.org");
    EXPECT_TRUE(shell::SuggestionSubject().contains("\"Tavlex1.0\""));
    EXPECT_TRUE(shell::SuggestionBody().contains(QString::fromUtf8("Tavlex1.0\xef\xbc\x8c\t")));
    EXPECT_TRUE(shell::SuggestionBody().endsWith(QString::fromUtf8("\xe4\xb8\x80\xe3\x80\x81")));

    EXPECT_TRUE(shell::OnTellFriends());
    ASSERT_TRUE(mailWindowEnded());
    args = bin.args("xdg-email");
    EXPECT_TRUE(args.contains(shell::FriendSubject()));
    // The friend mail has no recipient, so no mailto argument is passed last.
    EXPECT_FALSE(args.last().startsWith("mailto:")) << "no recipient";
    EXPECT_TRUE(shell::FriendBody().contains(shell::CAboutDlg::DownloadAddress()));
    EXPECT_TRUE(shell::FriendSubject().endsWith(QString::fromUtf8("\xe2\x80\xa6\xe2\x80\xa6")));
    // An empty list ends the fake search path so later tests do not find the fake program.
    CMapiMail::SetProgramSearchPath({});
}
