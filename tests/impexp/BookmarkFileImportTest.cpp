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
        Build([this](BookmarkFileBuilder& b) {
            target = b.AddFolder(0, "Target");
            b.AddBookmark(target, "mine", "http://mine.example/");
        });
        source = dir + "/source.tx";
        BookmarkFileBuilder s(source);
        ASSERT_TRUE(s.ok());
        const long news = s.AddFolder(0, "News", "A", {{"notes", "folder notes"}});
        const long local = s.AddFolder(news, "Local");
        s.AddFolder(0, "Hidden", "D");
        s.AddBookmark(news, "Paper", "http://paper.example/", {{"url_level", "4"}, {"url_notes", "daily"}});
        s.AddBookmark(local, "Town", "http://town.example/", {{"url_ischecking", "Y"}});
        s.AddBookmark(0, "Loose", "http://loose.example/");
        if (!password.isEmpty()) {
            s.SetFileProperty("is_need_openpwd", "Y");
            s.SetFileProperty("open_pwd", MakePasswordDigest(password));
        }
    }
    CImportBookmarkFile* Run(const QString& path) {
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
        password = "sesame";
        BookmarkFileImport::SetUp();
    }
};

} // namespace

TEST_F(BookmarkFileImport, TheSourceTreeGoesBelowTheTargetWithItsColumns) {
    Run(source);
    EXPECT_TRUE(task->GetError().isEmpty()) << task->GetError().toStdString();
    EXPECT_EQ(TreeText(Item(target)), "News[1]{Local[1]{}} Hidden[0]{}");
    EXPECT_EQ(Query("select url_name, url_level, url_notes, url_ischecking is null, edit_flag from tx_url "
                    "where url_name in ('Paper', 'Town') order by url_name"),
              "Paper|4|daily|1|A\nTown|||1|A");
    EXPECT_EQ(Query("select notes, edit_flag from tx_type where type_name = 'News'"), "folder notes|A");
    // The source's loose bookmark lands in the target itself.
    EXPECT_EQ(Query(QString("select url_name from tx_url where url_type_id = %1 order by url_id").arg(target)),
              "mine\nLoose");
    EXPECT_EQ(task->FoldersAdded(), 3);
    EXPECT_EQ(task->BookmarksAdded(), 3);
}

TEST_F(BookmarkFileImport, TheFileItselfIsRefusedByAnyName) {
    const QString link = dir + "/same.tx";
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& p : {path, link, dir + "/./file.tx"}) {
        Run(p);
        EXPECT_TRUE(task->GetError().contains("import into")) << p.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from tx_type"), 1);
    EXPECT_EQ(Count("select count(*) from tx_url"), 1);
    Run(dir + "/missing.tx");
    EXPECT_TRUE(task->GetError().contains("missing.tx"));
}

TEST_F(ProtectedSource, ItsOpenPasswordIsAskedFor) {
    {
        FormatAnswerer answers;
        answers.Then([](QDialog* d) { d->reject(); });
        Run(source);
        EXPECT_EQ(answers.left(), 0);
        EXPECT_TRUE(task->GetError().isEmpty());   // called off: no message
        EXPECT_EQ(Count("select count(*) from tx_url"), 1);
    }
    FormatAnswerer answers;
    answers.Then([](QDialog* d) {
        auto* dlg = qobject_cast<uikit::CPasswordDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        uikit::FindCtrlAs<QLineEdit>(dlg, uikit::CPasswordDlg::IDC_OLD_PWD)->setText("sesame");
        dlg->accept();
    });
    Run(source);
    EXPECT_EQ(task->BookmarksAdded(), 3) << task->GetError().toStdString();
}
