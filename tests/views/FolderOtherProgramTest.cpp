// Folder writes while another program moves and deletes the folders the
// tree shows: every write checks the file inside its own transaction,
// writes nothing when the folders no longer stand as the tree showed them,
// says so once, and the tree then shows the folders as the file holds them.
#include "EditFixture.h"
#include "FakeFrameServices.h"

#include "support/DialogAnswers.h"
#include "support/OtherProgramWrite.h"
#include "uikit/ControlIds.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CPgTypePropEdit.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlDataSource.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

using tavlex_test::ChooseFolder;
using tavlex_test::EditFixture;
using tavlex_test::ModalAnswerer;
using tavlex_test::NameFolderAndOk;

struct FolderOtherProgram : EditFixture {
    // Every folder row as id:parent, to see that nothing was written.
    QString Rows() { return Value("select group_concat(type_id || ':' || parent_id, ' ') as v from "
                                  "(select * from tx_type order by type_id)"); }
    // The tree has shown the file again: folder id's item lies under parent's (0: the file node).
    bool ShownUnder(long id, long parent) {
        return QTest::qWaitFor(
            [&] {
                HTREEITEM it = Item(id);
                return it && it->parent() == (parent == 0 ? FileNode() : Item(parent));
            },
            5000);
    }
    bool ShownGone(long id) {
        return QTest::qWaitFor([&] { return Item(id) == nullptr; }, 5000);
    }
    void Other(const QString& sql) { ASSERT_TRUE(db.Execute(sql)); }
};

// Another program moved A under B; the tree still shows both at the top.
// Dragging B onto A (or onto A's subfolder) would make a cycle: refused,
// said once, nothing written, and the tree shows A under B.
TEST_F(FolderOtherProgram, AMoveIntoAFolderNowInsideItIsRefusedAndTheTreeShowsTheFile) {
    for (long target : {a, deep}) {
        SCOPED_TRACE(target);
        Other(QString("update tx_type set parent_id = 0 where type_id = %1").arg(b));
        Other(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a));
        ASSERT_TRUE(tree->ReloadFileFolders(0));
        Other(QString("update tx_type set parent_id = 0 where type_id = %1").arg(a));
        ASSERT_TRUE(tree->ReloadFileFolders(0));   // the tree shows A and B at the top again
        Other(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a));
        ASSERT_EQ(Item(a)->parent(), FileNode());
        seam.boxes.clear();
        Select(b);
        const QString rows = Rows();
        const long times = ModifyTimes();
        EXPECT_FALSE(tree->EndFolderDrag(Item(b), Item(target)));
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
        EXPECT_TRUE(seam.texts()[0].contains("Another program has moved the folder")) << seam.texts()[0].toStdString();
        EXPECT_TRUE(seam.texts()[0].contains("was not written")) << seam.texts()[0].toStdString();
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(ModifyTimes(), times);
        EXPECT_TRUE(ShownUnder(a, b));
        EXPECT_EQ(Item(b)->parent(), FileNode());
        EXPECT_EQ(Item(deep)->parent(), Item(a1));
        EXPECT_EQ(tree->GetSelectedItem(), Item(b));   // the selection stays on its folder
    }
}

// Move To Folder reads the file: its chooser offers nothing inside the
// folder moved as the file holds it; a move into a folder another program
// moved inside it after the chooser showed it is refused by the write.
TEST_F(FolderOtherProgram, MoveToFolderNeverOffersOrWritesATargetInsideTheFolder) {
    Other(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a));
    Select(b);
    QList<long> offered;
    {
        ModalAnswerer answers({[&](QDialog* d) {
            auto* dlg = qobject_cast<CSelectFolderDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            for (QTreeWidgetItemIterator it(dlg->FolderTree()); *it; ++it)
                if (*it != dlg->RootItem()) offered << CFolderTreeCtrl::ItemFolderId(*it);
            d->reject();
        }});
        EXPECT_TRUE(tree->MoveFolder());
        EXPECT_EQ(answers.shown(), 1);
    }
    EXPECT_TRUE(offered.contains(b)) << "the folder itself stays, refused as self";
    for (long inside : {a, a1, deep, a2}) EXPECT_FALSE(offered.contains(inside)) << inside;

    // The chooser shows the file as it was when it opened; another program
    // moves A under B before OK.
    Other(QString("update tx_type set parent_id = 0 where type_id = %1").arg(a));
    ASSERT_TRUE(tree->ReloadFileFolders(0));
    Select(b);
    const long times = ModifyTimes();
    {
        ModalAnswerer answers({[this](QDialog* d) {
            Other(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a));
            ChooseFolder(a1)(d);
        }});
        seam.boxes.clear();
        EXPECT_TRUE(tree->MoveFolder());
    }
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("M&ove") == false);
    EXPECT_TRUE(seam.texts()[0].contains("into the folder \"B\"")) << seam.texts()[0].toStdString();
    EXPECT_EQ(Folder(b, "parent_id").toLong(), 0);
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_TRUE(ShownUnder(a, b));
}

// A folder another program deleted: its rename, a new folder in it, a
// folder dragged onto it and its own drag write nothing (no orphan row, no
// write reported done), each said once, and the tree drops it.
TEST_F(FolderOtherProgram, WritesOfAFolderAnotherProgramDeletedWriteNothing) {
    // The folder another program deletes: "Gone" in A; for the last case a
    // folder whose parent it deletes.
    const auto goneInA = [this] {
        const long gone = tree->GetItemFolderId(tree->AddChildFolder("Gone", Item(a)));
        Other(QString("delete from tx_type where type_id = %1").arg(gone));
        return gone;
    };
    const auto parentGone = [this] {
        const long top = tree->GetItemFolderId(tree->AddChildFolder("Top", FileNode()));
        const long below = tree->GetItemFolderId(tree->AddChildFolder("Below", Item(top)));
        Other(QString("delete from tx_type where type_id = %1").arg(top));
        return below;
    };
    struct Case {
        const char* what;
        std::function<long()> prepare;
        std::function<bool(long gone)> run;
    };
    const Case cases[] = {
        {"rename in place", goneInA, [this](long gone) { return tree->OnEndLabelEdit(Item(gone), "Typed"); }},
        {"new folder in it", goneInA,
         [this](long gone) {
             Select(gone);
             ModalAnswerer answers({NameFolderAndOk("Orphan")});
             return tree->NewFolder();
         }},
        {"importers' folder insert", goneInA,
         [this](long gone) { return tree->AddChildFolder("Orphan", Item(gone)) != nullptr; }},
        {"folder dragged onto it", goneInA,
         [this](long gone) {
             Select(a2);
             return tree->EndFolderDrag(Item(a2), Item(gone));
         }},
        {"its own drag", goneInA,
         [this](long gone) {
             Select(gone);
             return tree->EndFolderDrag(Item(gone), Item(b));
         }},
        {"dragged onto a folder whose parent went", parentGone,
         [this](long gone) {
             Select(a2);
             return tree->EndFolderDrag(Item(a2), Item(gone));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long gone = c.prepare();
        ASSERT_NE(Item(gone), nullptr);
        seam.boxes.clear();
        const QString rows = Rows();
        EXPECT_FALSE(c.run(gone));
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
        EXPECT_TRUE(seam.texts()[0].contains("is no longer in the file")) << seam.texts()[0].toStdString();
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Count("tx_type where type_name = 'Orphan' or type_name = 'Typed'"), 0);
        EXPECT_TRUE(ShownGone(gone));
        EXPECT_EQ(Item(a2)->parent(), Item(a));
    }
}

// The in-place editor, as the user renames: the folder went meanwhile; the
// label is not changed, the tree shows the file, and nothing breaks while
// the editor's item goes.
TEST_F(FolderOtherProgram, TheInPlaceRenameOfADeletedFolderSaysSoOnce) {
    tree->show();
    Select(a2);
    tree->EditSelectedLabel();
    auto editors = tree->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    Other(QString("delete from tx_type where type_id = %1").arg(a2));
    editors.first()->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editors.first(), Qt::Key_Return);
    EXPECT_TRUE(ShownGone(a2));
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("\"A2\" is no longer in the file")) << seam.texts()[0].toStdString();
    EXPECT_EQ(Count("tx_type where type_name = 'Renamed'"), 0);
    EXPECT_EQ(tree->GetSelectedItem(), Item(a));   // the nearest folder above it
}

// A folder's Delete waits while another program holds the file, which moves
// two of A's bookmarks and the folder A2 to B before it lets go: what was
// moved out is kept, the rest of A goes, and the tree shows A2 under B.
TEST_F(FolderOtherProgram, ADeleteKeepsWhatAnotherProgramMovedOutWhileItWaited) {
    Select(a);
    tavlex_test::OtherProgramWrite other(
        path, 600,
        QString("update tx_url set url_type_id = %1 where url_id in (%2, %3); "
                "update tx_type set parent_id = %1 where type_id = %4")
            .arg(b)
            .arg(u1)
            .arg(v1)
            .arg(a2));
    ASSERT_TRUE(other.holding());
    const long times = ModifyTimes();
    EXPECT_TRUE(tree->DeleteFolder());
    other.join();
    ASSERT_TRUE(other.written());
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), b);
    EXPECT_EQ(Url(v1, "url_type_id").toLong(), b);
    EXPECT_EQ(Folder(a2, "parent_id").toLong(), b);
    for (long id : {u2, u3, w1}) EXPECT_EQ(Url(id, "url_id"), "<none>") << id;
    for (long id : {a, a1, deep}) EXPECT_EQ(Folder(id, "type_id"), "<none>") << id;
    EXPECT_EQ(Count("tx_url where url_type_id not in (select type_id from tx_type)"), 0);
    EXPECT_EQ(ModifyTimes(), times + 1);
    EXPECT_TRUE(ShownUnder(a2, b));
    EXPECT_EQ(Item(a), nullptr);
}

// A Delete cancelled part way says how many bookmarks and folders went, and
// each committed batch has counted the change in the file by then (a kill
// part way leaves it counted).
TEST_F(FolderOtherProgram, ACancelledDeleteSaysWhatWentAndHasCountedIt) {
    Other(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                  "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                  "select 5000000 + i, 'n' || i, 'http://n.example/' || i, %1, 'A' from n")
              .arg(a));
    CKVDBTreeView::SetFolderDeleteBatchStatements(1);
    // The user cancels once the first of what the predicate waits for has gone.
    struct CancellingFrame : FakeFrameServices {
        std::function<bool()> cancelWhen;
        std::function<void()> afterStep;
        bool RunSteps(const std::function<bool(StepProgress&)>& step) override {
            StepProgress p;
            for (;;) {
                if (!step(p)) return true;
                if (afterStep) afterStep();
                if (cancelWhen && cancelWhen()) return false;
            }
        }
    };
    const struct {
        const char* when;
        std::function<bool()> gone;
    } stops[] = {
        {"among the bookmarks", [this] { return Url(u1, "url_id") == "<none>"; }},
        {"among the folders", [this] { return Folder(deep, "type_id") == "<none>"; }},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.when);
        CancellingFrame frame;
        frame.cancelWhen = stop.gone;
        const long urlsBefore = Count("tx_url");
        const long times = ModifyTimes();
        long timesWhileRunning = -1;
        frame.afterStep = [&] {
            if (timesWhileRunning < 0 && Count("tx_url") < urlsBefore) timesWhileRunning = ModifyTimes();
        };
        Select(a);
        seam.boxes.clear();
        EXPECT_FALSE(tree->DeleteFolder());
        const long urlsGone = urlsBefore - Count("tx_url");
        long foldersGone = 0;
        for (long id : {a, a1, deep, a2}) foldersGone += Folder(id, "type_id") == "<none>" ? 1 : 0;
        ASSERT_GT(urlsGone, 0);
        ASSERT_LT(foldersGone, 4);
        ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join(" | ").toStdString();   // the question, then one message
        EXPECT_EQ(seam.texts()[1], QString("The deletion of the folder \"A\" was stopped: %1 bookmarks and %2 of its "
                                           "%3 folders were deleted; the rest was not written.")
                                       .arg(urlsGone)
                                       .arg(foldersGone)
                                       .arg(4));
        EXPECT_EQ(timesWhileRunning, times + 1);   // counted with the batch, not after the work
        EXPECT_EQ(ModifyTimes(), times + 1);
        for (long id : {a, a1, deep, a2}) EXPECT_EQ(Item(id) == nullptr, Folder(id, "type_id") == "<none>") << id;
        EXPECT_EQ(Count("tx_url where url_type_id not in (select type_id from tx_type)"), 0);
    }
    CKVDBTreeView::SetFolderDeleteBatchStatements(0);
}

// Bookmarks dropped from the list on a folder another program deleted stay
// where they were: the move is said once not to have been written, and the
// tree drops the folder.
TEST_F(FolderOtherProgram, BookmarksDroppedOnAFolderAnotherProgramDeletedStay) {
    Select(a);
    Other(QString("delete from tx_type where type_id = %1").arg(a2));
    const long times = ModifyTimes();
    seam.boxes.clear();
    EXPECT_FALSE(tree->DropUrls(CUrlDataSource::BuildPayload({quint32(u1), quint32(u2)}), Item(a2)));
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(" | ").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("\"A2\" is no longer in the file")) << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("The move of the URLs was not written")) << seam.texts()[0].toStdString();
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), a);
    EXPECT_EQ(Url(u2, "url_type_id").toLong(), a);
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_TRUE(ShownGone(a2));
}

// A drag and Move To Folder write the folder's parent alone: a name and
// notes another program gave the folder meanwhile stay.
TEST_F(FolderOtherProgram, AMoveKeepsWhatAnotherProgramWroteIntoTheFolder) {
    Other(QString("update tx_type set type_name = 'Theirs', notes = 'their note' where type_id = %1").arg(a1));
    Select(a1);
    EXPECT_TRUE(tree->EndFolderDrag(Item(a1), Item(b)));
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), b);
    {
        ModalAnswerer answers({ChooseFolder(0)});
        EXPECT_TRUE(tree->MoveFolder());
    }
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), 0);
    EXPECT_EQ(Folder(a1, "type_name"), "Theirs");
    EXPECT_EQ(Folder(a1, "notes"), "their note");
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join(" | ").toStdString();
}
