// The list's and the tree's bulk commands over CUrlBulkEditor: Cancel between
// batches, one message for a failed command, a drop onto the rows' own folder.
#include "EditFixture.h"
#include "FakeFrameServices.h"

#include "support/DialogAnswers.h"
#include "support/FullDisk.h"
#include "support/StatementHook.h"
#include "views/CUrlDataSource.h"

using tavlex_test::ChooseFolder;
using tavlex_test::EditFixture;
using tavlex_test::ModalAnswerer;

namespace {

struct BulkEdit : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        Select(a);
        ASSERT_EQ(list->GetItemCount(), 3);
        list->ReportView()->selectionModel()->clear();
    }
    void TearDown() override {
        CTavlexView::SetBulkBatchRows(0);
        EditFixture::TearDown();
    }
    QByteArray Payload() const { return CUrlDataSource::BuildPayload({quint32(u1), quint32(u2), quint32(u3)}); }
    // The ids the list shows, and those the file holds in its folder.
    QList<long> Listed() const {
        QList<long> out;
        for (int r = 0; r < list->GetItemCount(); ++r) out << long(list->GetItemData(r));
        std::sort(out.begin(), out.end());
        return out;
    }
    QList<long> InFolder(long folderId) {
        QList<long> out;
        CQDDBRecordset rs(&db);
        rs.Open(QStringLiteral("select url_id from tx_url where url_type_id = %1 order by url_id").arg(folderId));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long id = 0;
            rs.GetFieldLongAt(0, id);
            out << id;
        }
        return out;
    }

    FakeFrameServices frame;
};

} // namespace

TEST_F(BulkEdit, CancelKeepsTheBatchesDoneLeavesTheRestAndTheListShowsTheFile) {
    // One bookmark a batch; the user cancels after the second.
    frame.maxSteps = 2;
    const struct {
        const char* what;
        std::function<bool()> run;
        long leftInA, times;   // rows left in A; rise of the counter
    } cases[] = {
        {"move by menu", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->MoveSelectedUrls(); }, 1, 3},
        {"drop", [this] { return tree->DropUrls(Payload(), Item(b)); }, 1, 3},
        {"delete", [this] { return list->DeleteSelectedUrls(); }, 1, 1},
        {"copy", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->CopySelectedUrls(); }, 3, 3},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        CTavlexView::SetBulkBatchRows(1);
        frame.stepsRun = 0;
        SelectRows({u1, u2, u3});
        const long times = ModifyTimes();
        const long inB = Count(QStringLiteral("tx_url where url_type_id = %1").arg(b));
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(frame.stepsRun, 2) << c.what;
        EXPECT_EQ(InFolder(a).size(), c.leftInA) << c.what;
        EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1").arg(b)),
                  inB + (std::string(c.what) == "delete" ? 0 : 2)) << c.what;
        EXPECT_EQ(Listed(), InFolder(a)) << c.what;
        EXPECT_EQ(ModifyTimes(), times + c.times) << c.what;
        EXPECT_EQ(tree->GetCurFileDesc()->lModifyTimes, ModifyTimes()) << c.what << ": counted once, in step";
        EXPECT_TRUE(seam.texts().filter("Failed").isEmpty()) << c.what;
    }
}

TEST_F(BulkEdit, AFileThatCannotBeWrittenSaysSoOnceAndChangesNothing) {
    const struct {
        const char* what;
        std::function<bool()> run;
        const char* message;
    } cases[] = {
        {"move by menu", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->MoveSelectedUrls(); },
         "Failed to move or copy URLs!"},
        {"copy", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->CopySelectedUrls(); },
         "Failed to move or copy URLs!"},
        {"drop", [this] { return tree->DropUrls(Payload(), Item(b)); }, "Failed to move or copy URLs!"},
        {"delete", [this] { return list->DeleteSelectedUrls(); }, "Failed to delete URLs!"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        // The file refuses every change of a bookmark row. (Another program's
        // lock is waited for instead: FileWrite's tests.)
        for (const char* event : {"insert", "update", "delete"})
            ASSERT_TRUE(db.Execute(QStringLiteral("create trigger refuse_%1 before %1 on tx_url begin "
                                                  "select raise(abort, 'refused by the file'); end")
                                       .arg(QLatin1String(event))));
        const long times = ModifyTimes();
        seam.boxes.clear();
        SelectRows({u1, u2, u3});
        EXPECT_FALSE(c.run()) << c.what;
        const QStringList failures = seam.texts().filter(QStringLiteral("Failed"));
        ASSERT_EQ(failures.size(), 1) << c.what;
        QStringList told = seam.texts();
        told.removeIf([](const QString& t) { return t.startsWith("Are you sure"); });
        EXPECT_EQ(told.size(), 1) << c.what << ": " << told.join("|").toStdString();
        EXPECT_TRUE(failures[0].startsWith(QString::fromLatin1(c.message))) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("refused by the file"))) << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QStringLiteral("0 of 3"))) << failures[0].toStdString();
        EXPECT_EQ(InFolder(a), (QList<long>{u1, u2, u3})) << c.what;
        EXPECT_EQ(Count(QStringLiteral("tx_url")), 6) << c.what;
        EXPECT_EQ(ModifyTimes(), times) << c.what;
        EXPECT_EQ(Listed(), InFolder(a)) << c.what;
    }
}

// Another program takes the file's write bit while it is open (mode 444, or
// 000): no move, copy, drop or delete of bookmarks writes it, whichever
// connection it would take; a command that reaches the file says why once.
TEST_F(BulkEdit, AFileMadeReadOnlyWhileOpenTakesNoBulkEdit) {
    const struct {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"move by menu", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->MoveSelectedUrls(); }},
        {"copy", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->CopySelectedUrls(); }},
        {"drop", [this] { return tree->DropUrls(Payload(), Item(b)); }},
        {"delete", [this] { return list->DeleteSelectedUrls(); }},
    };
    for (const QFile::Permissions mode : {QFile::Permissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther),
                                          QFile::Permissions()}) {
        for (const auto& c : cases) {
            TearDown();
            SetUp();
            const long times = ModifyTimes();
            seam.boxes.clear();
            seam.QueueAnswer(platform::IDYES);   // the delete's question
            SelectRows({u1, u2, u3});
            ASSERT_TRUE(QFile::setPermissions(path, mode));
            const bool done = c.run();
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_FALSE(done) << c.what;
            EXPECT_EQ(InFolder(a), (QList<long>{u1, u2, u3})) << c.what;
            EXPECT_EQ(Count(QStringLiteral("tx_url")), 6) << c.what;
            EXPECT_EQ(ModifyTimes(), times) << c.what;
            QStringList told = seam.texts();
            told.removeIf([](const QString& t) { return t.startsWith("Are you sure"); });
            EXPECT_LE(told.size(), 1) << c.what << ": " << told.join("|").toStdString();
            if (!told.isEmpty()) EXPECT_TRUE(told[0].contains("read-only")) << told[0].toStdString();
            if (std::string(c.what) != "drop") EXPECT_EQ(told.size(), 1) << c.what;
        }
    }
}

// The file writable, its folder not: the edits say the folder must be
// writable, never that the database is read-only.
TEST_F(BulkEdit, InAFolderThatCannotBeWrittenEditsSayTheFolderMustBeWritable) {
    const struct {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"move by menu", [this] { ModalAnswerer answers({ChooseFolder(b)}); return list->MoveSelectedUrls(); }},
        {"delete", [this] { return list->DeleteSelectedUrls(); }},
        {"rename a folder", [this] { return tree->OnEndLabelEdit(Item(a2), QStringLiteral("A2 renamed")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const long times = ModifyTimes();
        seam.boxes.clear();
        seam.QueueAnswer(platform::IDYES);   // the delete's question
        SelectRows({u1, u2});
        tavlex_test::UnwritableFolder locked(QFileInfo(path).absolutePath());
        if (!locked.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
        EXPECT_FALSE(c.run());
        QStringList told = seam.texts();
        told.removeIf([](const QString& t) { return t.startsWith("Are you sure"); });
        ASSERT_EQ(told.size(), 1) << told.join("|").toStdString();
        EXPECT_TRUE(told[0].contains("folder must be writable")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QFileInfo(path).absolutePath())) << told[0].toStdString();
        EXPECT_FALSE(told[0].contains("readonly database")) << told[0].toStdString();
        EXPECT_EQ(InFolder(a), (QList<long>{u1, u2, u3}));
        EXPECT_EQ(ModifyTimes(), times);
    }
}

TEST_F(BulkEdit, ADropOntoTheRowsOwnFolderDoesNothing) {
    const long times = ModifyTimes();
    EXPECT_FALSE(tree->DropUrls(Payload(), Item(a)));
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_EQ(Count(QStringLiteral("tx_url where url_type_id = %1 and edit_flag = 'A'").arg(a)), 3);
    // Rows from two folders (a search's list): only the one elsewhere moves.
    EXPECT_TRUE(tree->DropUrls(CUrlDataSource::BuildPayload({quint32(u1), quint32(b1)}), Item(a)));
    EXPECT_EQ(Url(b1, "url_type_id").toLong(), a);
    EXPECT_EQ(Url(u1, "edit_flag"), "A");
    EXPECT_EQ(ModifyTimes(), times + 2);
}

// After a move, drop or delete the file's counts are read again beside the
// window (a count reads the whole table), and the status bar shows them.
TEST_F(BulkEdit, TheCountsAfterABulkEditAreReadBesideTheWindow) {
    SelectRows({u1, u2});
    const long before = Count(QStringLiteral("tx_url"));
    tavlex_test::StatementHook counts("from tx_url");
    EXPECT_TRUE(list->DeleteSelectedUrls());
    // Every statement on tx_url (the counts, the delete's batches, the reload) runs beside the window.
    const std::vector<bool> onMain = counts.OnMainThread();
    ASSERT_FALSE(onMain.empty());
    for (bool main : onMain) EXPECT_FALSE(main);
    EXPECT_TRUE(frame.paneCounts.endsWith(QStringLiteral("Bookmarks: %1").arg(before - 2))) << frame.paneCounts.toStdString();
}
