// Renaming, moving, deleting and dropping folders, and the folder commands.
#include "EditFixture.h"

#include "platform/MessageBeep.h"
#include "support/DialogAnswers.h"
#include "support/PaintedTexts.h"
#include "util/TextUtil.h"
#include "uikit/ControlIds.h"
#include "views/CPgTypePropEdit.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlDataSource.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using tavlex_test::ChooseFolder;
using tavlex_test::EditFixture;
using tavlex_test::ModalAnswerer;

namespace {

// Clears only the owner and user write bits and keeps the rest, so later writes by the tree hit a
// file it may not write.
void MakeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFile::permissions(path) & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser));
}

// Returns the labels of item's direct children in tree order, so a test can check how one level is
// sorted; grandchildren are not included.
QStringList Children(HTREEITEM item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
}

} // namespace

using FolderEdit = EditFixture;

TEST_F(FolderEdit, RenameWritesOnlyTheNameAndKeepsTheOldLabelWhenRefused) {
    // Joins parent, keywords and edit flag into one string before the rename, so one comparison
    // shows that only type_name changed.
    const QString before = Value(QStringLiteral("select parent_id || '|' || keywords || '|' || edit_flag as v "
                                                "from tx_type where type_id = %1").arg(a1));
    const long times = ModifyTimes();
    HTREEITEM item = Item(a1);
    Select(a1);
    EXPECT_TRUE(tree->OnEndLabelEdit(item, QStringLiteral("Renamed 'one' %1")));
    EXPECT_EQ(Folder(a1, "type_name"), "Renamed 'one' %1");
    EXPECT_EQ(Value(QStringLiteral("select parent_id || '|' || keywords || '|' || edit_flag as v "
                                   "from tx_type where type_id = %1").arg(a1)),
              before);
    EXPECT_EQ(ModifyTimes(), times);   // renaming in place is not counted

    // A file node renames the file's title.
    tree->SelectItem(FileNode());
    EXPECT_TRUE(tree->OnEndLabelEdit(FileNode(), QStringLiteral("New title")));
    EXPECT_EQ(Value("select file_title as v from tx_file"), "New title");

    // A failed write, and a read-only file, keep the old label through the editor.
    Select(a1);
    // With the recordset and connection closed, the next write must fail, which drives the failure
    // path of OnEndLabelEdit.
    tree->GetRecordset()->Close();
    tree->GetConnection()->Close();
    EXPECT_FALSE(tree->OnEndLabelEdit(item, QStringLiteral("Lost")));
    // Said once, with the typed name.
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].contains("\"Lost\" of the folder was not written")) << seam.texts()[0].toStdString();
    EXPECT_EQ(item->text(0), "A1");
    // Reconnects file 0 first, so the next refusal comes from the file's permissions and not from
    // the closed connection.
    tree->ConnectDBFile(0);
    MakeReadOnly(path);
    EXPECT_FALSE(tree->OnEndLabelEdit(item, QStringLiteral("Refused")));
    EXPECT_EQ(Folder(a1, "type_name"), "Renamed 'one' %1");
}

TEST_F(FolderEdit, TheInPlaceEditorChangesTheLabelOnlyAfterTheWrite) {
    tree->show();
    Select(a1);
    HTREEITEM item = Item(a1);
    tree->EditSelectedLabel();
    auto editors = tree->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    editors.first()->setText(QStringLiteral("Edited"));
    QTest::keyClick(editors.first(), Qt::Key_Return);   // the editor commits from the event loop
    // qWaitFor runs the event loop for up to 5000 ms until the label changes, since the commit
    // happens there and not in keyClick.
    EXPECT_TRUE(QTest::qWaitFor([item] { return item->text(0) == "Edited"; }, 5000));
    EXPECT_EQ(Folder(a1, "type_name"), "Edited");

    // Read-only: no editor opens at all.
    MakeReadOnly(path);
    tree->EditSelectedLabel();
    // Only a visible QLineEdit counts, because the editor from the first edit may still exist
    // hidden.
    bool open = false;
    for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>()) open = open || e->isVisible();
    EXPECT_FALSE(open);
}

// A label of megabytes: the tree draws only what a row can show of it, and
// an in-place editor, which holds less than the label, left as it opened
// writes nothing back.
TEST_F(FolderEdit, AHugeLabelIsDrawnCutAndAnUntouchedEditorKeepsItWhole) {
    // The "end" tail makes the stored whole label different from any cut copy of it.
    const QString huge = QString(3 * 1024 * 1024, QLatin1Char('h')) + QStringLiteral("end");
    HTREEITEM item = Item(a1);
    ASSERT_TRUE(tree->OnEndLabelEdit(item, huge));
    item->setText(0, huge);
    // PaintedTexts, set as the tree's style, records the strings it draws; parenting it to the
    // tree ties its lifetime to the tree.
    auto* painted = new tavlex_test::PaintedTexts;
    painted->setParent(tree.get());
    tree->setStyle(painted);
    tree->resize(300, 200);
    tree->show();
    Select(a1);
    tree->grab();
    // The longest drawn text is kMaxShownChars characters followed by one ellipsis character,
    // U+2026.
    EXPECT_EQ(painted->Longest().size(), kMaxShownChars + 1);
    EXPECT_TRUE(painted->Longest().endsWith(QChar(0x2026)));
    EXPECT_EQ(item->text(0), huge);

    tree->EditSelectedLabel();
    auto editors = tree->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    // Return is pressed without typing, and the short wait lets the commit run; the file and the
    // item must still hold the whole label.
    QTest::keyClick(editors.first(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(Folder(a1, "type_name"), huge);
    EXPECT_EQ(item->text(0), huge);
}

TEST_F(FolderEdit, DragRefusalsBeepAndChangeNothing) {
    // Each case names a target that must be refused: the folder itself, a descendant, its current
    // parent, the root, and no item at all.
    struct Case {
        const char* what;
        long dragged;
        HTREEITEM target;
    } cases[] = {
        {"onto itself", a1, Item(a1)},
        {"onto its own child", a1, Item(deep)},
        {"onto its parent", a1, Item(a)},
        {"onto the root", a1, tree->GetRootItem()},
        {"onto nothing", a1, nullptr},
    };
    // Every folder's id:parent, taken once, so after all five refusals one comparison proves
    // nothing was written.
    const QString rows = Value("select group_concat(type_id || ':' || parent_id) as v from tx_type");
    for (const Case& c : cases) {
        const int beeps = platform::BeepCount();
        EXPECT_FALSE(tree->EndFolderDrag(Item(c.dragged), c.target)) << c.what;
        EXPECT_EQ(platform::BeepCount(), beeps + 1) << c.what;
    }
    EXPECT_EQ(Value("select group_concat(type_id || ':' || parent_id) as v from tx_type"), rows);
    EXPECT_EQ(Item(a1)->parent(), Item(a));
}

TEST_F(FolderEdit, DragOntoAnotherFileIsRefused) {
    const QString other = tavlex_test::MakeTempSubdir("other") + "/other.tx";
    long x = 0;
    {
        // The builder lives in its own scope, so it is destroyed before the file is opened in the
        // tree.
        tavlex_test::BookmarkFileBuilder f(other);
        x = f.AddFolder(0, "X");
    }
    ASSERT_TRUE(tavlex_test::OpenInTree(*tree, other));
    // Folder X is searched for only under file node 1, the node of the second file.
    HTREEITEM otherFolder = tree->FindFolderItem(x, true, tree->GetFileNode(1));
    Select(a1);
    const int beeps = platform::BeepCount();
    EXPECT_FALSE(tree->EndFolderDrag(Item(a1), otherFolder));
    EXPECT_FALSE(tree->EndFolderDrag(Item(a1), tree->GetFileNode(1)));
    // Two refusals, one beep each.
    EXPECT_EQ(platform::BeepCount(), beeps + 2);
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), a);
}

TEST_F(FolderEdit, MovingAFolderWithTwoSubfoldersChangesOneRowAndKeepsLevelsSorted) {
    // A (with A1 > Deep and A2) onto B; then A1 dragged onto the file node.
    const QString others = Value(QStringLiteral("select group_concat(type_id || ':' || parent_id || ':' || edit_flag) "
                                                "as v from tx_type where type_id <> %1").arg(a));
    const long times = ModifyTimes();
    Select(a);
    EXPECT_TRUE(tree->EndFolderDrag(Item(a), Item(b)));
    EXPECT_EQ(Folder(a, "parent_id").toLong(), b);
    EXPECT_EQ(Value(QStringLiteral("select group_concat(type_id || ':' || parent_id || ':' || edit_flag) "
                                   "as v from tx_type where type_id <> %1").arg(a)),
              others);
    EXPECT_EQ(Item(a)->parent(), Item(b));
    // A's children keep their order, and Deep stays under A1 in the moved subtree.
    EXPECT_EQ(Children(Item(a)), (QStringList{"A1", "A2"}));
    EXPECT_EQ(Item(deep)->parent(), Item(a1));
    EXPECT_EQ(tree->GetSelectedItem(), Item(a));
    EXPECT_EQ(ModifyTimes(), times);   // a drag move is not counted

    // Cee and Zed give the file node siblings, so the two drops below must land in name order
    // among them: A1, B, Cee, Deep, Zed.
    tree->AddChildFolder("Cee", FileNode());
    tree->AddChildFolder("Zed", FileNode());
    EXPECT_TRUE(tree->EndFolderDrag(Item(a1), FileNode()));
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), 0);
    EXPECT_TRUE(tree->EndFolderDrag(Item(deep), FileNode()));
    EXPECT_EQ(Children(FileNode()), (QStringList{"A1", "B", "Cee", "Deep", "Zed"}));
}

TEST_F(FolderEdit, AMoveWhoseRowCannotBeWrittenMovesNothing) {
    Select(a1);
    // The trigger aborts any update of A1's row with the text "kept", so MoveFolderTree's write
    // fails.
    db.Execute(QStringLiteral("create trigger keep before update on tx_type when old.type_id = %1 "
                              "begin select raise(abort, 'kept'); end").arg(a1));
    EXPECT_FALSE(tree->MoveFolderTree(Item(a1), Item(b)));
    ASSERT_EQ(seam.texts().size(), 1);
    // The message starts with the fixed text, followed by the database's error text.
    EXPECT_TRUE(seam.texts()[0].startsWith("Failed to update name!\n\nkept")) << seam.texts()[0].toStdString();
    EXPECT_EQ(Item(a1)->parent(), Item(a));
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), a);
}

TEST_F(FolderEdit, DeletingThreeLevelsLeavesNoRowBehind) {
    Select(a);
    const long times = ModifyTimes();
    EXPECT_TRUE(tree->DeleteFolder());
    // The confirmation asked first; the default answer lets the delete go on.
    EXPECT_EQ(seam.boxes.at(0).text, "Are you sure to delete the selected folder?");
    EXPECT_EQ(seam.boxes.at(0).caption, "warning");
    EXPECT_EQ(seam.boxes.at(0).type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    // None of the four folders in A's subtree, and none of their bookmarks, is left.
    for (long id : {a, a1, deep, a2}) EXPECT_EQ(Count(QStringLiteral("tx_type where type_id = %1").arg(id)), 0);
    EXPECT_EQ(Count("tx_url where url_type_id in (" + QString("%1,%2,%3,%4").arg(a).arg(a1).arg(deep).arg(a2) + ")"),
              0);
    EXPECT_EQ(Count("tx_url"), 1);   // b1 stays
    EXPECT_EQ(Item(a), nullptr);
    EXPECT_NE(Item(b), nullptr);
    EXPECT_EQ(ModifyTimes(), times + 1);
}

TEST_F(FolderEdit, AFailingDeleteKeepsWhatWentWholeAndSaysSo) {
    // The top folder's row refuses to go. The bookmarks went first, in
    // pieces of their own; the folders' piece fails whole: every folder
    // stays, in the file and in the tree, and the list shows what is left.
    db.Execute(QStringLiteral("create trigger keep before delete on tx_type when old.type_id = %1 "
                              "begin select raise(abort, 'kept'); end").arg(a));
    Select(a);
    const long times = ModifyTimes();
    EXPECT_FALSE(tree->DeleteFolder());
    EXPECT_TRUE(seam.texts().last().startsWith("Failed to delete folder!")) << seam.texts().last().toStdString();
    // All five folder rows remain: A, A1, Deep, A2 and B.
    EXPECT_EQ(Count("tx_type"), 5);
    EXPECT_EQ(Count("tx_url"), 1);   // b1
    for (long id : {a, a1, deep, a2}) EXPECT_NE(Item(id), nullptr);
    EXPECT_EQ(Item(a)->childCount(), 2);
    // The list (loaded from the event loop) no longer shows A's deleted bookmarks.
    EXPECT_TRUE(QTest::qWaitFor([this] { return list->GetItemCount() == 0; }, 5000));
    EXPECT_EQ(ModifyTimes(), times + 1);   // the change is counted

    // Answering No deletes nothing.
    seam.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(tree->DeleteFolder());
    EXPECT_EQ(Count("tx_url"), 1);
}

TEST_F(FolderEdit, MoveFolderCommandMovesBeepsOrCancels) {
    Select(a1);
    {
        // Reject() cancels the folder chooser; MoveFolder still returns true, since the command
        // was handled.
        ModalAnswerer answers({ModalAnswerer::Reject()});
        const long times = ModifyTimes();
        EXPECT_TRUE(tree->MoveFolder());
        EXPECT_EQ(answers.shown(), 1);
        EXPECT_EQ(ModifyTimes(), times);   // cancelled: nothing counted
    }
    for (long target : {a, deep}) {   // the current parent, and its own child
        ModalAnswerer answers({ChooseFolder(target)});
        const int beeps = platform::BeepCount();
        EXPECT_TRUE(tree->MoveFolder());
        EXPECT_EQ(platform::BeepCount(), beeps + 1) << target;
        // Each refused target leaves A1 under A.
        EXPECT_EQ(Folder(a1, "parent_id").toLong(), a);
    }
    {
        // ChooseFolder(0) picks the file's top level, so A1's parent becomes 0 and its item goes
        // under the file node.
        ModalAnswerer answers({ChooseFolder(0)});
        const long times = ModifyTimes();
        EXPECT_TRUE(tree->MoveFolder());
        EXPECT_EQ(Folder(a1, "parent_id").toLong(), 0);
        EXPECT_EQ(Item(a1)->parent(), FileNode());
        EXPECT_EQ(ModifyTimes(), times + 1);
    }
}

TEST_F(FolderEdit, BookmarkDropsMoveTheirIdsOnlyFromAWellFormedPayload) {
    Select(a);
    // Loads A's bookmarks into the list, so the final count shows what is left in A.
    list->LoadFolderUrls(tree->GetConnection(), a);
    const long times = ModifyTimes();
    // A well-formed payload naming u1 and u3.
    const QByteArray good = CUrlDataSource::BuildPayload({quint32(u1), quint32(u3)});
    struct Case {
        const char* what;
        QByteArray payload;
    } refused[] = {
        {"foreign text", QByteArray("http://example.com/ dropped from elsewhere")},
        {"marker only", QByteArray("Tavlex DragDrop")},
        {"count larger than the ids", good.left(good.size() - 4)},
        {"trailing bytes", good + QByteArray(3, 'x')},
        {"huge count", QByteArray("Tavlex DragDrop") + QByteArray("\xff\xff\xff\x7f", 4)},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(tree->DropUrls(c.payload, Item(b))) << c.what;
    }
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), a);
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_FALSE(tree->DropUrls(good, FileNode()));   // a file node is no folder

    EXPECT_TRUE(tree->DropUrls(good, Item(b)));
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), b);
    EXPECT_EQ(Url(u3, "url_type_id").toLong(), b);
    // u2 was not in the payload, so it stays in A.
    EXPECT_EQ(Url(u2, "url_type_id").toLong(), a);
    EXPECT_EQ(ModifyTimes(), times + 3);   // each bookmark, then once more
    EXPECT_EQ(list->GetItemCount(), 1);    // the list shows what is left in A
}

TEST_F(FolderEdit, ReadOnlyFilesRefuseEveryFolderChange) {
    Select(a1);
    // Before the file is read-only B accepts the drop, so the later refusal comes from the
    // permissions alone.
    EXPECT_TRUE(tree->CanDropUrls(Item(b)));
    MakeReadOnly(path);
    EXPECT_FALSE(tree->CanDropUrls(Item(b))) << "a bookmark dragged over the file is refused";
    const int beeps = platform::BeepCount();
    EXPECT_FALSE(tree->EndFolderDrag(Item(a1), Item(b)));
    EXPECT_EQ(platform::BeepCount(), beeps + 1);
    EXPECT_FALSE(tree->DeleteFolder());
    EXPECT_FALSE(tree->MoveFolder());
    EXPECT_FALSE(tree->DropUrls(CUrlDataSource::BuildPayload({quint32(u1)}), Item(b)));
    // No message box for any refusal; only the drag beeps.
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(Count("tx_type"), 5);
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), a);
}

// Folder Properties OK beside a second writer that changed the folder after
// the sheet opened: only the name the user typed is written; the other
// writer's parent, password digest, check plan and mail address stay, and
// columns that were NULL stay NULL.
TEST_F(FolderEdit, PropertiesOkWritesOnlyWhatTheUserChanged) {
    tree->SelectItem(Item(a1));
    {
        // Runs while the sheet is open: a second writer changes the row after the sheet has read
        // it, then only the name is typed and OK is clicked.
        ModalAnswerer answers({[this](QDialog* d) {
            auto* sheet = qobject_cast<CTypePropSheet*>(d);
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(db.Execute(QStringLiteral("update tx_type set parent_id = %1, type_pwd = 'digest', "
                                                  "need_pwd = 'Y', auto_check = 'Y', check_interval = 3, "
                                                  "mailto = 'me@example.com' where type_id = %2")
                                       .arg(b)
                                       .arg(a1)));
            uikit::FindCtrlAs<QLineEdit>(sheet->EditPage(), CPgTypePropEdit::IDC_NAME)->setText("A1 renamed");
            sheet->OkButton()->click();
        }});
        EXPECT_TRUE(tree->EditFolderProperties());
        EXPECT_EQ(answers.shown(), 1);
    }
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("; ").toStdString();
    // typeof returning "null" shows that these columns are still NULL and were not written with
    // any value.
    const struct {
        const char* column;
        const char* value;
    } expected[] = {
        {"type_name", "A1 renamed"},  {"type_pwd", "digest"},          {"need_pwd", "Y"},
        {"auto_check", "Y"},          {"check_interval", "3"},         {"mailto", "me@example.com"},
        {"typeof(keywords)", "null"}, {"typeof(download_path)", "null"}, {"typeof(notes)", "null"},
    };
    for (const auto& e : expected) EXPECT_EQ(Folder(a1, e.column), e.value) << e.column;
    // The parent set by the second writer stays.
    EXPECT_EQ(Folder(a1, "parent_id").toLong(), b);
}
