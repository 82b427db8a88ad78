// Another program replaces the open file (a new file renamed over it, as
// sync tools, editors and Compress in a second window of the program do),
// removes it or moves it: the window notices, says so once in its own words,
// writes nothing into it, shows a new file where there is one, and Save As
// keeps what the window shows of a file that is gone.
#include "EditFixture.h"

#include "support/DialogAnswers.h"
#include "support/ModalAnswerer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using tavlex_test::EditFixture;
using tavlex_test::ModalAnswerer;

namespace {

struct FileFate : EditFixture {
    // The texts the user was shown since the last look.
    // Nothing more was said; what was, when something was.
    std::string Nothing() {
        const QStringList told = Told();
        return told.isEmpty() ? std::string() : told.join(" | ").toStdString();
    }
    QStringList Told() {
        QStringList texts = seam.texts();
        seam.boxes.clear();
        return texts;
    }
    // The names of the top folders the tree shows for the file.
    QStringList TopFolders() {
        QStringList names;
        for (int i = 0; FileNode() && i < FileNode()->childCount(); ++i) names << FileNode()->child(i)->text(0);
        names.sort();
        return names;
    }
    static void ExpectOwnWords(const QStringList& told, const char* fate) {
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String(fate))) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains("read-only")) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains("readonly")) << told[0].toStdString();
    }
};

} // namespace

TEST_F(FileFate, AFileRenamedOverIsSaidOnceAndTheNewFileIsShownAndWritten) {
    // Noticed when the user next writes, or by the watch on the file alone.
    for (const bool byWrite : {true, false}) {
        TearDown();
        SetUp();
        const QString fresh = QFileInfo(path).absolutePath() + "/fresh.tx";
        long n = 0, nb = 0;
        {
            tavlex_test::BookmarkFileBuilder f(fresh);
            ASSERT_TRUE(f.ok());
            f.SetFileProperty("file_title", "Fresh");
            n = f.AddFolder(0, "N");
            nb = f.AddBookmark(n, "new one", "http://new.example/");
        }
        Select(a);
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        if (byWrite) {
            EXPECT_FALSE(tree->OnEndLabelEdit(Item(a1), "A1 renamed"));
            ExpectOwnWords(Told(), "replaced");
            QTest::qWait(50);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 5000)) << "the watch saw nothing";
            ExpectOwnWords(Told(), "replaced");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return FileNode() && FileNode()->text(0) == "Fresh"; }, 5000));
        EXPECT_EQ(TopFolders(), QStringList{"N"}) << byWrite;
        EXPECT_EQ(tavlex_test::Scalar(path, "select count(*) as v from tx_type where type_name = 'A1 renamed'"), "0");
        // The list and the writes are the new file's.
        Select(n);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemData(0), nb);
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(n), "N renamed"));
        EXPECT_EQ(tavlex_test::Scalar(path, QString("select type_name as v from tx_type where type_id = %1").arg(n)),
                  "N renamed");
        QTest::qWait(50);
        EXPECT_EQ(Nothing(), "") << byWrite;
    }
}

TEST_F(FileFate, AFileRemovedOrMovedIsSaidOnceWritesNothingAndSaveAsKeepsWhatTheWindowShows) {
    const struct {
        const char* fate;
        bool move;
    } cases[] = {{"removed", false}, {"moved", true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Select(a);
        const QString dir = QFileInfo(path).absolutePath();
        const QString elsewhere = dir + "/elsewhere.tx";
        if (c.move) ASSERT_TRUE(QFile::rename(path, elsewhere));
        else ASSERT_TRUE(QFile::remove(path));
        // A folder renamed in place: not written, said with the fate, the typed name not lost silently.
        EXPECT_FALSE(tree->OnEndLabelEdit(Item(a1), "A1 renamed")) << c.fate;
        QStringList told = Told();
        ExpectOwnWords(told, c.fate);
        if (c.move) EXPECT_TRUE(told.value(0).contains(QDir::toNativeSeparators(elsewhere))) << told.value(0).toStdString();
        EXPECT_TRUE(told.value(0).contains("A1 renamed")) << told.value(0).toStdString();
        QTest::qWait(50);
        EXPECT_EQ(Nothing(), "") << c.fate << ": said once";
        EXPECT_TRUE(tree->IsCurFileReadOnly()) << "its changing commands are off";
        // File Properties' OK: one message.
        {
            ModalAnswerer answers({ModalAnswerer::Accept()});
            EXPECT_FALSE(tree->ShowFileProperties());
        }
        told = Told();
        ASSERT_EQ(told.size(), 1) << c.fate << ": " << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(c.fate)) << told[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << "nothing was written at the old name";
        if (c.move) EXPECT_EQ(tavlex_test::Scalar(elsewhere, "select count(*) as v from tx_type where type_name = "
                                                             "'A1 renamed'"),
                              "0");

        // Save As copies what the open connection holds.
        const QString kept = dir + "/kept.tx";
        ASSERT_TRUE(tree->SaveFileAs(kept)) << tree->GetLastFileError().toStdString();
        EXPECT_EQ(tavlex_test::Scalar(kept, "select count(*) as v from tx_type"), "5");
        EXPECT_EQ(tavlex_test::Scalar(kept, "select count(*) as v from tx_url"), "6");
        EXPECT_EQ(tree->GetCurFilePath(), kept);
        EXPECT_TRUE(QFileInfo(kept).permissions() & QFile::WriteOwner);
        EXPECT_FALSE(tree->IsCurFileReadOnly());
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(a1), "A1 kept"));
        EXPECT_EQ(tavlex_test::Scalar(kept, QString("select type_name as v from tx_type where type_id = %1").arg(a1)),
                  "A1 kept");
        EXPECT_EQ(Nothing(), "") << c.fate;
        QFile::remove(kept);
        QFile::remove(elsewhere);
    }
}

TEST_F(FileFate, AFileRemovedIsStillSaidOnceWhenAWriteThatShowsNothingWasRefusedFirst) {
    Select(a);
    ASSERT_TRUE(QFile::remove(path));
    // The modify counter's own write is refused without a word.
    tree->IncModifyTimes();
    // The watch on the file says the fate itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seam.boxes.empty(); }, 5000)) << "the removal was never said";
    ExpectOwnWords(Told(), "removed");
    QTest::qWait(50);
    EXPECT_EQ(Nothing(), "") << "said once";
    // A write that shows its refusal says it with the fate; the watch adds nothing.
    EXPECT_FALSE(tree->OnEndLabelEdit(Item(a1), "A1 renamed"));
    ExpectOwnWords(Told(), "removed");
    QTest::qWait(50);
    EXPECT_EQ(Nothing(), "");
}
