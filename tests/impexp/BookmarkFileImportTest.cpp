/*
 * Checks CImportBookmarkFile, which copies the folders and bookmarks of another bookmark file
 * below a chosen folder of the fixture's open file. SetUp builds both files. Run makes a new task,
 * points it at a source path and the target folder, and runs it. Each test then reads the task's
 * error text and counters and queries the fixture's file. A derived fixture gives the source an
 * open password, which must be answered through a dialog before anything is imported.
 */
#include "ImpExpFixture.h"
#include "FormatAnswerer.h"

#include "impexp/CImportBookmarkFile.h"
#include "uikit/CPasswordDlg.h"
#include "util/MakeMD5Text.h"

#include <QLineEdit>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FormatAnswerer;
using tavlex_test::ImpExpFixture;

namespace {

struct BookmarkFileImport : ImpExpFixture {
    void SetUp() override {
        // The fixture's own file gets one folder holding one bookmark, so every count below starts
        // at one folder and one bookmark.
        Build([this](BookmarkFileBuilder& b) {
            target = b.AddFolder(0, "Target");
            b.AddBookmark(target, "mine", "http://mine.example/");
        });
        source = dir + "/source.tx";
        BookmarkFileBuilder s(source);
        ASSERT_TRUE(s.ok());
        // The source has a nested folder, a separate folder with another flag, a bookmark at each
        // folder level and one at the root (parent 0), each carrying columns the import must keep
        // or reset.
        const long news = s.AddFolder(0, "News", "A", {{"notes", "folder notes"}});
        const long local = s.AddFolder(news, "Local");
        s.AddFolder(0, "Hidden", "D");
        s.AddBookmark(news, "Paper", "http://paper.example/", {{"url_level", "4"}, {"url_notes", "daily"}});
        s.AddBookmark(local, "Town", "http://town.example/", {{"url_ischecking", "Y"}});
        s.AddBookmark(0, "Loose", "http://loose.example/");
        // Only ProtectedSource fills password, and it does so before calling this SetUp; the file
        // stores a digest of it, not the text.
        if (!password.isEmpty()) {
            s.SetFileProperty("is_need_openpwd", "Y");
            s.SetFileProperty("open_pwd", MakePasswordDigest(password));
        }
    }
    CImportBookmarkFile* Run(const QString& path) {
        // Each Run replaces the earlier task, so counters never add up across calls; the returned
        // pointer stays owned by task and is valid until the next Run.
        task = std::make_unique<CImportBookmarkFile>();
        task->SetPath(path);
        task->SetTarget(Item(target), target);
        task->Run();
        return task.get();
    }
    long target = 0;
    QString source, password;
    std::unique_ptr<CImportBookmarkFile> task;
};

struct ProtectedSource : BookmarkFileImport {
    void SetUp() override {
        // Set before the base SetUp, which reads it while building the source; set afterwards, the
        // source would get no password.
        password = "sesame";
        BookmarkFileImport::SetUp();
    }
};

} // namespace

TEST_F(BookmarkFileImport, TheSourceTreeGoesBelowTheTargetWithItsColumns) {
    Run(source);
    EXPECT_TRUE(task->GetError().isEmpty()) << task->GetError().toStdString();
    // Local sits inside News as in the source, and Hidden comes in too; each bracketed number
    // matches how many bookmarks the folder holds in the source (Paper, Town, none).
    EXPECT_EQ(TreeText(Item(target)), "News[1]{Local[1]{}} Hidden[0]{}");
    // Town had url_ischecking 'Y' in the source, yet both rows read 1 for 'is null', so the mark
    // is dropped while level and notes arrive as given.
    EXPECT_EQ(Query("select url_name, url_level, url_notes, url_ischecking is null, edit_flag from tx_url "
                    "where url_name in ('Paper', 'Town') order by url_name"),
              "Paper|4|daily|1|A\nTown|||1|A");
    EXPECT_EQ(Query("select notes, edit_flag from tx_type where type_name = 'News'"), "folder notes|A");
    // The source's loose bookmark lands in the target itself.
    EXPECT_EQ(Query(QString("select url_name from tx_url where url_type_id = %1 order by url_id").arg(target)),
              "mine\nLoose");
    // Three folders (News, Local, Hidden) and three bookmarks (Paper, Town, Loose); the target's
    // own 'mine' is not counted.
    EXPECT_EQ(task->FoldersAdded(), 3);
    EXPECT_EQ(task->BookmarksAdded(), 3);
}

// The actions that mail, save page copies or play a sound somewhere the
// other file names come in switched off, with what they name kept: the
// next check of the imported bookmarks mails no one and writes nowhere.
TEST_F(BookmarkFileImport, ActionsThatReachOutsideComeInSwitchedOff) {
    {
        CQDDBConnect conn;
        // Edited through a connection of its own, which the block ends before the import opens the
        // file.
        ASSERT_TRUE(conn.OpenAccess(source, QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(conn.Execute("update tx_url set url_send_mail = 'Y', url_mailto = 'someone@elsewhere.example', "
                                 "url_downld_file = 'y', url_downld_path = '/srv/drop', url_play_wave = 'Y', "
                                 "url_wave_path = '/tmp/ring.wav', url_show_msgbox = 'Y', url_do_update = 'Y' "
                                 "where url_name = 'Paper'"));
        ASSERT_TRUE(conn.Execute("update tx_url set url_send_mail = 'N', url_mailto = 'kept@example' "
                                 "where url_name = 'Town'"));
    }
    Run(source);
    EXPECT_TRUE(task->GetError().isEmpty()) << task->GetError().toStdString();
    // Paper shows the rule: each of the mail, download and sound flags, the lowercase 'y' too,
    // reads N with its address or path kept, while url_show_msgbox and url_do_update stay Y;
    // Town's N stays N and its unset columns stay empty.
    EXPECT_EQ(Query("select url_name, url_send_mail, url_mailto, url_downld_file, url_downld_path, url_play_wave, "
                    "url_wave_path, url_show_msgbox, url_do_update from tx_url "
                    "where url_name in ('Paper', 'Town', 'Loose') order by url_name")
                  .toStdString(),
              "Loose||||||||\n"
              "Paper|N|someone@elsewhere.example|N|/srv/drop|N|/tmp/ring.wav|Y|Y\n"
              "Town|N|kept@example||||||");
}

TEST_F(BookmarkFileImport, TheFileItselfIsRefusedByAnyName) {
    const QString link = dir + "/same.tx";
    ASSERT_TRUE(QFile::link(path, link));
    // The fixture's file by its own path, through a symbolic link and through a path with a './'
    // step must each be seen as the same file.
    for (const QString& p : {path, link, dir + "/./file.tx"}) {
        Run(p);
        EXPECT_TRUE(task->GetError().contains("import into")) << p.toStdString();
    }
    // Still only Target and mine: none of the refused runs wrote anything.
    EXPECT_EQ(Count("select count(*) from tx_type"), 1);
    EXPECT_EQ(Count("select count(*) from tx_url"), 1);
    Run(dir + "/missing.tx");
    EXPECT_TRUE(task->GetError().contains("missing.tx"));
}

TEST_F(ProtectedSource, ItsOpenPasswordIsAskedFor) {
    {
        // One queued answer; left() reaching 0 shows the password dialog was shown and answered.
        FormatAnswerer answers;
        answers.Then([](QDialog* d) { d->reject(); });
        Run(source);
        EXPECT_EQ(answers.left(), 0);
        EXPECT_TRUE(task->GetError().isEmpty());   // called off: no message
        // Cancelling leaves the fixture's file at its single bookmark.
        EXPECT_EQ(Count("select count(*) from tx_url"), 1);
    }
    FormatAnswerer answers;
    answers.Then([](QDialog* d) {
        auto* dlg = qobject_cast<uikit::CPasswordDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // The dialog must be a CPasswordDlg, and the password goes into its old-password field.
        uikit::FindCtrlAs<QLineEdit>(dlg, uikit::CPasswordDlg::IDC_OLD_PWD)->setText("sesame");
        dlg->accept();
    });
    Run(source);
    EXPECT_EQ(task->BookmarksAdded(), 3) << task->GetError().toStdString();
}

// A source file may hold any text in a number column (the engine stores
// it): such a bookmark is refused and told, the others come in, numbers as
// numbers.
TEST_F(BookmarkFileImport, ABookmarkWithANonNumberInANumberColumnIsRefused) {
    const QString odd = dir + "/odd.tx";
    {
        BookmarkFileBuilder s(odd);
        ASSERT_TRUE(s.ok());
        // Rows are written straight into tx_url so that text can land in url_level and url_doclen;
        // ' 12 ' is a number with spaces around it.
        ASSERT_TRUE(s.Exec("insert into tx_url (url_id, url_name, url_address, url_type_id, url_level, url_doclen, "
                           "edit_flag) values (1, 'Bad level', 'http://bad/', 0, 'high', null, 'A'), "
                           "(2, 'Bad length', 'http://bad2/', 0, null, '12 bytes', 'A'), "
                           "(3, 'Sized', 'http://sized/', 0, 2, ' 12 ', 'A')"));
    }
    Run(odd);
    // Only Sized comes in, its ' 12 ' stored as the integer 12; the rows holding 'high' and '12
    // bytes' are left out, and mine keeps a null length.
    EXPECT_EQ(Query(QString("select url_name, url_level, typeof(url_doclen), url_doclen from tx_url where "
                            "url_type_id = %1 order by url_id").arg(target)),
              "mine||null|\nSized|2|integer|12");
    EXPECT_TRUE(task->GetError().contains("Failed to add new URL!")) << task->GetError().toStdString();
    // The error names the failure and counts both refused rows.
    EXPECT_TRUE(task->GetError().contains("2 items could not be added")) << task->GetError().toStdString();
    EXPECT_EQ(task->BookmarksAdded(), 1);
}
