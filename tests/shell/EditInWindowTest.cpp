// Editing in the real window: the commands of the menus create, change,
// rename, copy, move and delete bookmarks and folders, and everything is in
// the file when it is opened again.
#include "db/CQDDBConnect.h"
#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "shell/CTavlexApp.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/DialogAnswers.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "views/CPgTypePropEdit.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CTypePropSheet.h"
#include "views/TreeTestUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using tavlex_test::ChooseFolder;
using tavlex_test::EditBookmarkAndOk;
using tavlex_test::ModalAnswerer;
using tavlex_test::Scalar;

namespace {

// Returns a modal answer that expects the folder property sheet, types the given name into its
// name field and clicks OK; a failed ASSERT inside the lambda returns only from the lambda, so the
// test goes on and fails later where the folder is looked up.
ModalAnswerer::Answer FolderSheet(QString name) {
    return [name](QDialog* d) {
        auto* sheet = qobject_cast<CTypePropSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        uikit::FindCtrlAs<QLineEdit>(sheet->EditPage(), CPgTypePropEdit::IDC_NAME)->setText(name);
        sheet->OkButton()->click();
    };
}

// Walks every item in tree order and returns the first folder item whose first-column text
// matches, skipping file nodes and other non-folder items; with two folders of one name the
// earlier one wins, and nullptr comes back when none matches.
HTREEITEM Named(CTabClassView* tree, const QString& name) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name && tree->IsFolderItem(*it)) return *it;
    return nullptr;
}

void Focus(QWidget* w) {
    // A modal dialog that closed leaves no window active offscreen.
    w->window()->activateWindow();
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    // Focus arrives through events, so this polls until it lands on the widget itself or on any
    // widget inside it, such as the inner row view of a list.
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()); }));
}

} // namespace

TEST(EditInWindow, CreateEditRenameCopyMoveDeleteAndFindItAllAfterReopening) {
    const QString path = tavlex_test::MakeTempSubdir("window") + "/window.tx";
    // Holds the id the builder gave the News folder; it is the target of Copy To and Move To and
    // is compared with parent_id in the file at the end.
    long news = 0;
    {
        tavlex_test::BookmarkFileBuilder f(path);
        f.SetFileProperty("file_title", "Mine");
        news = f.AddFolder(0, "News");
    }
    // The builder's scope has closed above, before the program opens the same file.
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    ASSERT_TRUE(app.InitInstance({}));
    auto* frame = qobject_cast<shell::CMainFrame*>(app.MainWnd());
    ASSERT_NE(frame, nullptr);
    shell::CommandTable& cmd = frame->Commands();
    // The queued path answers the file dialog that File > Open shows, through the fake message
    // seam.
    seam.QueueFiles({path});
    app.OnCommand(ID_FILE_OPEN);
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    ASSERT_TRUE(tree && list);
    frame->activateWindow();
    QTest::qWait(50);

    // New Folder on the file node, New Bookmark in it.
    tree->SelectItem(tree->GetFileNode(0));
    Focus(tree);
    {
        // Each ModalAnswerer answers the modal dialogs raised while it is in scope, here only
        // inside the one command.
        ModalAnswerer answers({FolderSheet("Work")});
        EXPECT_TRUE(cmd.Execute(ID_NEW_FOLDER));
    }
    HTREEITEM work = Named(tree, "Work");
    ASSERT_NE(work, nullptr);
    tree->SelectItem(work);
    QTest::qWait(50);   // the folder's bookmarks load from the event loop
    {
        ModalAnswerer answers({EditBookmarkAndOk("Tavlex home", "http://tavlex.example/")});
        EXPECT_TRUE(cmd.Execute(ID_NEW_BOOKMARK));
    }
    ASSERT_EQ(list->GetItemCount(), 1);

    // Property on the list side edits the bookmark; Ctrl+C copies its address.
    Focus(list->ReportView());
    list->SetItemSelected(0, true);
    // Runs the update pass so the commands follow the newly selected row before Property runs.
    cmd.UpdatePass();
    {
        ModalAnswerer answers({EditBookmarkAndOk("Tavlex")});
        EXPECT_TRUE(cmd.Execute(ID_EDIT_PROPERTY));
    }
    EXPECT_EQ(list->GetItemText(0, 0), "Tavlex");
    list->SetItemSelected(0, true);
    EXPECT_TRUE(cmd.Execute(ID_COPY_AS_TEXT));
    // Copy as text writes the address followed by CR LF.
    EXPECT_EQ(QApplication::clipboard()->text(), "http://tavlex.example/\r\n");
    {
        // Copying leaves the original in Work, so News now holds a second bookmark.
        ModalAnswerer answers({ChooseFolder(news)});
        EXPECT_TRUE(cmd.Execute(ID_COPY_TO_FOLDER));   // copy to News
    }

    // Rename the folder in place, then move it into News from the menu.
    Focus(tree);
    tree->SelectItem(work);
    EXPECT_TRUE(cmd.Execute(ID_EDIT_RENAME));
    // The in-place editor is a QLineEdit inside the tree's viewport; the first one found is typed
    // into.
    auto editors = tree->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editors.isEmpty());
    editors.first()->setText("Projects");
    QTest::keyClick(editors.first(), Qt::Key_Return);   // the editor commits from the event loop
    EXPECT_TRUE(QTest::qWaitFor([work] { return work->text(0) == "Projects"; }, 5000));
    Focus(tree);
    {
        ModalAnswerer answers({ChooseFolder(news)});
        EXPECT_TRUE(cmd.Execute(ID_MOVE_TO_FOLDER));
    }
    // Moving keeps the same item object and gives it News as its parent, so the work pointer is
    // still valid.
    EXPECT_EQ(work->parent(), Named(tree, "News"));

    // Delete the copy in News from the list.
    tree->SelectItem(Named(tree, "News"));
    ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->IsListLoadPending(); }, 5000));
    ASSERT_EQ(list->GetItemCount(), 1);
    Focus(list->ReportView());
    list->SetItemSelected(0, true);
    // Queues Yes for the delete confirmation, so the copy in News is removed.
    seam.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(cmd.Execute(ID_EDIT_DELETE));
    EXPECT_EQ(list->GetItemCount(), 0);
    QTest::qWait(100);
    QDir().mkpath(tavlex_test::BuildDir() + "/screens");
    tree->SelectItem(work);
    QTest::qWait(100);
    frame->grab().save(tavlex_test::BuildDir() + "/screens/main-after-editing.png");

    // Yes answers the question asked at exit.
    seam.QueueAnswer(platform::IDYES);
    app.OnCommand(ID_APP_EXIT);
    app.ExitInstance();

    // Everything is in the file.
    EXPECT_EQ(Scalar(path, "select count(*) as v from tx_type"), "2");
    EXPECT_EQ(Scalar(path, QStringLiteral("select parent_id as v from tx_type where type_name = 'Projects'")),
              QString::number(news));
    EXPECT_EQ(Scalar(path, "select count(*) as v from tx_url"), "1");
    EXPECT_EQ(Scalar(path, "select url_name || ' ' || url_address as v from tx_url"), "Tavlex http://tavlex.example/");
    EXPECT_EQ(Scalar(path, "select t.type_name as v from tx_url u join tx_type t on t.type_id = u.url_type_id"),
              "Projects");
    // Each of the changes made above counts as a modification, so the file records at least five.
    EXPECT_GE(Scalar(path, "select modify_times as v from tx_file").toLong(), 5);

    // A fresh tree reads the file from disk, independently of the closed program.
    CTabClassView reopened;
    ASSERT_TRUE(tavlex_test::OpenInTree(reopened, path));
    EXPECT_EQ(reopened.GetFolderCount(), 2);
}
