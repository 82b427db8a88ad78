// Command routing in the running program: every command of the table reaches
// a handler or has a stated reason not to; no command that changes the file
// runs on a read-only file or with no file open; Delete, Property, Rename and
// Move follow the pane with the focus; the dynamic menus and the radio items.
#include "db/CQDDBConnect.h"
#include "platform/SettingsStore.h"
#include "shell/CFrameServices.h"
#include "shell/CMainFrame.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "uikit/ControlIds.h"
#include "views/CSearchOptionsView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlPropSheet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <map>

using shell::CMainFrame;
using shell::CommandTable;
using tavlex_test::Scalar;

namespace {

// Commands that have no handler, and why.
const std::map<int, const char*> kNoHandler = {
    {ID_FILE_PRINT_SETUP, "Print Setup: there is no printer set-up dialog; Print asks for the printer"},
    {ID_CUSTOMIZE_TOOLBAR, "Customize Toolbar: the tool bar cannot be customised"},
    {ID_FILE_SAVE_AS_PLATFORM, "the platform's Save As; the File menu's Save As is 32868"},
    {ID_EDIT_COPY, "Copy: only edit fields take it"},
    {ID_EDIT_CUT, "Cut: only edit fields take it"},
    {ID_EDIT_PASTE, "Paste: only edit fields take it"},
    {ID_EDIT_UNDO, "Undo: only edit fields take it"},
    {ID_FOLDER_PASSWORD, "folder password: nothing would keep the password"},
    {ID_WEB_SEARCH, "web search: a hidden command that never had a handler"},
};

// Handlers still to come: none. A command added without its handler goes
// here until the handler lands.
const QList<int> kHandlersToCome = {};

// Every command that changes the current file.
const QSet<int> kChanging = {
    // imports
    ID_IMPORT_TAVLEX_FILE, ID_IMPORT_IE, ID_IMPORT_NETSCAPE, ID_IMPORT_OPERA, ID_IMPORT_MOSAIC, ID_IMPORT_HTML,
    ID_IMPORT_CSV, ID_IMPORT_TYPED_URLS,
    // Edit
    ID_EDIT_DELETE, ID_EDIT_RENAME, ID_COPY_TO_FOLDER, ID_MOVE_TO_FOLDER, ID_EDIT_PROPERTY,
    // Bookmarks, Tool, the preview, the folder password
    ID_NEW_FOLDER, ID_NEW_BOOKMARK, ID_MONITOR_CLIPBOARD, ID_ADD_FROM_BROWSER, ID_CHECK_FILE, ID_CHECK_FOLDER,
    ID_CHECK_URLS, ID_DELETE_INVALID, ID_MARK_DUPLICATES, ID_URL_STATUS, ID_COMPRESS_FILE, ID_WEB_ADD_TO_TAVLEX,
    ID_FOLDER_PASSWORD,
};

constexpr int kProperty = ID_EDIT_PROPERTY, kDelete = ID_EDIT_DELETE, kRename = ID_EDIT_RENAME,
              kMove = ID_MOVE_TO_FOLDER;

// Sets read permission for everyone and adds owner and user write only when writable is true, so a
// false call leaves the file read-only for the program. ASSERT_TRUE here ends only this helper on
// failure; the calling test records the failure but keeps running.
void SetWritable(const QString& path, bool writable) {
    QFile::Permissions p = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    if (writable) p |= QFile::WriteOwner | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, p));
}

// Turns a menu text into the words a person reads. It drops the shortcut after the tab, the &
// mnemonic marks and a trailing "...", then trims. For example, "&Print Setup...\tCtrl+P" becomes
// "Print Setup".
QString Plain(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text.trimmed();
}

// Every command action of a menu and its sub-menus.
void CollectActions(QMenu* menu, QList<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) CollectActions(a->menu(), out);
        else out << a;
    }
}

// Returns the README section on what the Linux build leaves out, from its heading up to the next
// "## " heading, or to the end of the file if there is none. Searching from from + 3 keeps the
// heading's own "## " from ending the section at once. Whitespace is collapsed so a menu text
// still matches if the README wraps it. A missing file or heading gives an empty string, which the
// first test rejects.
QString LinuxLimits() {
    QFile f(tavlex_test::SourceDir() + "/README.md");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString all = QString::fromUtf8(f.readAll());
    const int from = all.indexOf(QLatin1String("## What the Linux build does not do"));
    if (from < 0) return {};
    const int to = all.indexOf(QLatin1String("\n## "), from + 3);
    return all.mid(from, to < 0 ? -1 : to - from).simplified();
}

// The running program with one bookmark file open:
// News (2 bookmarks, sub-folder Local with 1), and Empty.
struct Window {
    // The bookmark file made for this window. It is opened by the program and also read directly
    // by Bookmarks() and Folders().
    QString path;
    // Folder ids returned by the builder, used to find and select folders in the tree.
    long news = 0, local = 0, empty = 0;
    tavlex_test::FakeMessageSeam seam;
    CTavlexApp app;
    CMainFrame* frame = nullptr;
    CTabClassView* tree = nullptr;
    CTavlexView* list = nullptr;

    // The braces end the builder's lifetime before the program starts. CloseAllFiles and the
    // queued path then make ID_FILE_OPEN open exactly this one file.
    explicit Window(const char* name) {
        path = tavlex_test::MakeTempSubdir(name) + "/marks.tx";
        {
            tavlex_test::BookmarkFileBuilder b(path);
            b.SetFileProperty("file_title", "Marks");
            news = b.AddFolder(0, "News");
            local = b.AddFolder(news, "Local");
            empty = b.AddFolder(0, "Empty");
            b.AddBookmark(news, "Daily paper", "http://paper.example/");
            b.AddBookmark(news, "Weekly", "http://weekly.example/");
            b.AddBookmark(local, "Town", "http://town.example/");
        }
        // If start-up fails, frame stays null, and ok() then makes each test stop at its first
        // assertion.
        if (!app.InitInstance({})) return;
        frame = qobject_cast<CMainFrame*>(app.MainWnd());
        app.CloseAllFiles();
        seam.QueueFiles({path});
        app.OnCommand(ID_FILE_OPEN);
        tree = GetFolderTreeView();
        list = GetTavlexView();
    }
    // Write permission comes back first because some tests end with the file read-only. IDYES is
    // queued to answer a question the exit command may ask.
    ~Window() {
        SetWritable(path, true);
        seam.QueueAnswer(platform::IDYES);
        app.OnCommand(ID_APP_EXIT);
        app.ExitInstance();
    }
    // Finding News in the tree shows that the file really loaded, not just that the window exists.
    bool ok() const { return frame && tree && list && tree->FindFolderItem(news, true); }
    CommandTable& t() const { return frame->Commands(); }

    void Show() {
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    // Waits for the list to finish loading the folder, so the selections and enabled states that
    // follow see that folder's rows.
    void SelectFolder(long id) {
        tree->SelectItem(tree->FindFolderItem(id, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->IsListLoadPending(); }));
    }
    // Returns the first visible item view among the list's children, so it follows the view shown
    // for the current view mode. It returns null when none is visible.
    QAbstractItemView* Rows() const {
        for (QAbstractItemView* v : list->findChildren<QAbstractItemView*>())
            if (v->isVisible()) return v;
        return nullptr;
    }
    QLineEdit* SearchText() const {
        return uikit::FindCtrlAs<QLineEdit>(frame->Pane(CMainFrame::SlotSearch), CSearchOptionsView::IDC_TEXT);
    }
    // The search field sits on workspace tab 1 and every other pane on tab 0, so the right tab is
    // shown first. The window is made active because focus does not land in an inactive window.
    // The wait makes sure focus has actually arrived before enabled states are read.
    void Focus(QWidget* w) {
        ASSERT_NE(w, nullptr);
        frame->WorkspaceTabs()->setCurrentIndex(w == SearchText() ? 1 : 0);
        frame->activateWindow();
        QApplication::setActiveWindow(frame);
        w->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }));
    }
    // Runs an update pass first so the enabled states match the current focus, selection and file
    // mode. It then collects the ids of all enabled actions.
    QSet<int> Enabled() const {
        t().UpdatePass();
        QSet<int> on;
        for (int id : t().Ids())
            if (t().Action(id)->isEnabled()) on.insert(id);
        return on;
    }
    // Counts rows straight from the file. The fixture starts with 3 bookmarks in tx_url and 3
    // folders in tx_type.
    int Bookmarks() const { return Scalar(path, "SELECT COUNT(*) AS v FROM tx_url").toInt(); }
    int Folders() const { return Scalar(path, "SELECT COUNT(*) AS v FROM tx_type").toInt(); }
};

} // namespace

TEST(CommandRouting, EveryCommandReachesAHandlerOrHasAReason) {
    Window w("routing");
    ASSERT_TRUE(w.ok());
    CommandTable& t = w.t();
    QStringList stillToCome;
    // Each defined command is one of three cases: it has a stated reason for no handler, it is
    // listed as still to come, or it must have a handler.
    for (const shell::CommandDef& d : CommandTable::Definitions()) {
        const auto reason = kNoHandler.find(d.id);
        if (reason != kNoHandler.end()) {
            // A command given a reason must stay without a handler. Once it gets one, its entry in
            // kNoHandler has to go.
            EXPECT_FALSE(t.HasHandler(d.id)) << d.id << " has a handler now: " << reason->second;
        } else if (kHandlersToCome.contains(d.id) && !t.HasHandler(d.id)) {
            // A listed command still missing its handler is reported but does not fail. Once its
            // handler exists, the else-if above no longer applies and the final branch passes it.
            stillToCome << QString::number(d.id);
        } else {
            EXPECT_TRUE(t.HasHandler(d.id)) << d.id << " " << d.text << ": no handler and no reason";
        }
    }
    if (!stillToCome.isEmpty())
        std::cout << "handlers still to come: " << stillToCome.join(' ').toStdString() << "\n";
    for (int id : kHandlersToCome)
        if (t.HasHandler(id)) std::cout << id << " has its handler now: take it off the list\n";

    // The menus, the tool bar and the context menus carry the table's own
    // actions; a menu item without a handler is named in the README's limits.
    QList<QAction*> carried;
    // Menu-bar items are collected first, and menuItems records how many there are. The README
    // check below applies only to those items, not to tool-bar or context-menu items.
    for (QAction* a : w.frame->InnerWindow()->menuBar()->actions())
        if (a->menu()) CollectActions(a->menu(), carried);
    const int menuItems = int(carried.size());
    // Widget actions on the tool bars are skipped; only plain command actions are compared with
    // the table.
    for (QToolBar* bar : w.frame->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && !qobject_cast<QWidgetAction*>(a)) carried << a;
    // The list's context menu has no parent, so the unique_ptr owns it and deletes it.
    std::unique_ptr<QMenu> listMenu(shell::CFrameServices::BuildContextMenu(t, CTavlexView::IDR_URL_LIST_MENU, nullptr));
    QMenu treeMenu;
    shell::CFrameServices::FillTreeMenu(t, treeMenu, CTabClassView::IDR_FOLDER_MENU);
    CollectActions(listMenu.get(), carried);
    CollectActions(&treeMenu, carried);
    const QString limits = LinuxLimits();
    ASSERT_FALSE(limits.isEmpty());
    for (int i = 0; i < carried.size(); ++i) {
        QAction* a = carried[i];
        const int id = a->data().toInt();
        // Each carried action must be the very object the table holds for its id. That way one
        // enable or check in the table shows everywhere the command appears.
        EXPECT_EQ(t.Action(id), a) << "not the table's action: " << a->text().toStdString();
        // A menu-bar item without a handler must be named, in its plain text, in the README's
        // limits section.
        if (i < menuItems && kNoHandler.count(id)) {
            EXPECT_TRUE(limits.contains(Plain(a->text()))) << Plain(a->text()).toStdString() << " is not in the README";
        }
    }
    // The tray's items have their own texts over the table's commands and rules.
    w.SelectFolder(w.news);
    t.UpdatePass();
    std::unique_ptr<QMenu> tray(w.frame->BuildTrayMenu());
    for (QAction* a : tray->actions()) {
        if (a->isSeparator()) continue;
        const int id = a->data().toInt();
        ASSERT_TRUE(t.Contains(id)) << a->text().toStdString();
        EXPECT_TRUE(t.HasHandler(id)) << id;
        // The tray menu has its own texts but must follow the table's enabled state for each id.
        EXPECT_EQ(a->isEnabled(), t.IsEnabled(id)) << id;
    }
}

TEST(CommandRouting, ChangingCommandsNeedAWritableFileAndNothingElseDoes) {
    Window w("readonly");
    ASSERT_TRUE(w.ok());
    w.Show();
    w.SelectFolder(w.news);
    // View mode 0 is used here, and SelectAll gives the row commands a selection to act on.
    w.list->SetViewMode(0);
    w.list->SelectAll();
    ASSERT_TRUE(w.list->HasSelection());
    QWidget* panes[] = {w.tree, w.Rows()};

    // Writable: with the focus on one pane or the other, each changing command
    // with a handler can run.
    QSet<int> writable[2];
    // Enabled sets are kept per pane, because some changing commands work only from the tree and
    // others only from the list.
    for (int p = 0; p < 2; ++p) {
        w.Focus(panes[p]);
        writable[p] = w.Enabled();
    }
    for (int id : kChanging)
        if (w.t().HasHandler(id)) {
            // A changing command with a handler passes if it is enabled in at least one of the two
            // panes.
            EXPECT_TRUE(writable[0].contains(id) || writable[1].contains(id)) << id << " never runs";
        }

    // Read-only: exactly the changing commands go.
    SetWritable(w.path, false);
    for (int p = 0; p < 2; ++p) {
        w.Focus(panes[p]);
        const QSet<int> readOnly = w.Enabled();
        for (int id : w.t().Ids()) {
            // On a read-only file every changing command is off in both panes. Every other command
            // must match its state in the same pane while the file was writable, so the file's
            // mode affects nothing else.
            if (kChanging.contains(id)) { EXPECT_FALSE(readOnly.contains(id)) << id << " runs on a read-only file"; }
            else EXPECT_EQ(readOnly.contains(id), writable[p].contains(id)) << id << " changed with the file's mode";
        }
    }
    EXPECT_TRUE(w.t().IsEnabled(ID_EXPORT_NETSCAPE)) << "exports stay";

    // No file open (Close file on the last one): nothing that works on a file, a folder or rows.
    SetWritable(w.path, true);
    w.Focus(w.tree);
    // Close file on the only open file leaves the tree with 0 files. The wait lets the list empty
    // out before its selection is checked.
    ASSERT_TRUE(w.t().Execute(ID_FILE_CLOSE));
    ASSERT_EQ(w.tree->GetFileCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.tree->IsListLoadPending(); }));
    EXPECT_FALSE(w.list->HasSelection());
    for (QWidget* pane : {static_cast<QWidget*>(w.tree), static_cast<QWidget*>(w.list)}) {
        // Strong focus is set so that Focus, which waits until the pane actually has the focus,
        // can reach each pane with no file open.
        pane->setFocusPolicy(Qt::StrongFocus);
        w.Focus(pane);
        const QSet<int> none = w.Enabled();
        for (int id : w.t().Ids()) {
            using R = shell::CmdRule;
            // needsFile covers the rules that change the file and the rules that act on an item, a
            // folder, a folder-or-file or rows. With no file open, none of them may be enabled.
            const R rule = CommandTable::Def(id)->rule;
            const bool needsFile = CommandTable::ChangesFile(rule) || rule == R::Item || rule == R::Folder ||
                                   rule == R::FolderOrFile || rule == R::Rows;
            if (kChanging.contains(id) || needsFile) { EXPECT_FALSE(none.contains(id)) << id << " runs with no file"; }
        }
    }
}

TEST(CommandRouting, ReadOnlyTestIsAFileStatusCheckThatNeverReopens) {
    Window w("cheap");
    ASSERT_TRUE(w.ok());
    w.SelectFolder(w.news);
    CQDDBConnect* conn = w.tree->GetConnection();
    ASSERT_TRUE(conn && conn->IsOpen());
    sqlite3* handle = conn->GetConnection();
    EXPECT_TRUE(w.t().IsEnabled(ID_NEW_BOOKMARK));
    SetWritable(w.path, false);
    // Many passes on a read-only file, followed by the handle comparison below, show that the
    // check reads the file's status and never reopens the connection.
    for (int i = 0; i < 20; ++i) w.t().UpdatePass();
    EXPECT_FALSE(w.t().Action(ID_NEW_BOOKMARK)->isEnabled()) << "the next pass sees the mode";
    SetWritable(w.path, true);
    w.t().UpdatePass();
    EXPECT_TRUE(w.t().Action(ID_NEW_BOOKMARK)->isEnabled());
    EXPECT_EQ(w.tree->GetConnection(), conn);
    // The same connection object and the same sqlite handle as before mean no pass closed and
    // reopened the file.
    EXPECT_EQ(conn->GetConnection(), handle) << "update passes reopened the file";
}

TEST(CommandRouting, DeletePropertyRenameAndMoveFollowTheFocus) {
    Window w("focus");
    ASSERT_TRUE(w.ok());
    w.Show();
    enum Focus { Tree, List, Search, MenuBarAfterList };
    enum Branch { None, TreeSide, ListSide };
    struct Row {
        const char* name;
        Focus focus;
        bool fileNode;   // else the folder
        long folder;
        bool details;
        bool readOnly;
        bool property, del, rename, move;
        // Each row sets the focus, the selection and the file mode, then gives the expected
        // enabled state of Property, Delete, Rename and Move. For example, the file node allows
        // only Rename, and details mode turns off Rename but not the other three. Branch names the
        // pane whose Property sheet or rename field should appear.
        Branch branch;   // which pane's Property and Rename run
    };
    const Row rows[] = {
        {"tree on a folder", Tree, false, w.news, false, false, 1, 1, 1, 1, TreeSide},
        {"tree on the file node", Tree, true, w.news, false, false, 0, 0, 1, 0, TreeSide},
        {"list with rows", List, false, w.news, false, false, 1, 1, 1, 1, ListSide},
        {"list with rows in details", List, false, w.news, true, false, 1, 1, 0, 1, ListSide},
        {"list without rows", List, false, w.empty, false, false, 0, 0, 0, 0, None},
        {"search field", Search, false, w.news, false, false, 0, 0, 0, 0, None},
        {"menu bar took the keys from the list", MenuBarAfterList, false, w.news, false, false, 1, 1, 1, 1, ListSide},
        {"tree, read-only", Tree, false, w.news, false, true, 0, 0, 0, 0, None},
        {"list, read-only", List, false, w.news, false, true, 0, 0, 0, 0, None},
    };
    CommandTable& t = w.t();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The mode is set on every row so that a read-only row does not carry over into the
        // writable rows after it.
        SetWritable(w.path, !r.readOnly);
        w.SelectFolder(r.folder);
        // Mode 3 is the details view these rows mean; every other row uses mode 0.
        w.list->SetViewMode(r.details ? 3 : 0);
        w.list->SelectAll();
        // The file node is selected after the folder, so the list keeps News's rows while the tree
        // points at the file.
        if (r.fileNode) w.tree->SelectItem(w.tree->GetFileNode(0));
        // (again after a dialog: offscreen, a closed dialog leaves no window active)
        auto focus = [&] {
            switch (r.focus) {
            case Tree: w.Focus(w.tree); break;
            case List: w.Focus(w.Rows()); break;
            case Search: w.Focus(w.SearchText()); break;
            // The list has the focus first, then the menu bar takes it. The row expects the
            // commands to still act on the list side.
            case MenuBarAfterList: {
                w.Focus(w.Rows());
                QMenuBar* bar = w.frame->InnerWindow()->menuBar();
                bar->setFocus(Qt::MenuBarFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->hasFocus(); }));
                break;
            }
            }
        };
        focus();
        t.UpdatePass();
        EXPECT_EQ(t.Action(kProperty)->isEnabled(), r.property);
        EXPECT_EQ(t.Action(kDelete)->isEnabled(), r.del);
        EXPECT_EQ(t.Action(kRename)->isEnabled(), r.rename);
        EXPECT_EQ(t.Action(kMove)->isEnabled(), r.move);
        // With no branch, Property must refuse to run. Such a row opens no dialog and no rename
        // field.
        if (r.branch == None) {
            EXPECT_FALSE(t.Execute(kProperty));
            continue;
        }
        // Property: the folder's or the bookmark's sheet.
        if (r.property) {
            QString shown;
            // Every dialog Property shows is recorded by class name and rejected, so the file
            // stays unchanged.
            tavlex_test::ModalAnswerer answer({[&shown](QDialog* d) {
                shown = QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }});
            EXPECT_TRUE(t.Execute(kProperty));
            EXPECT_EQ(shown, r.branch == TreeSide ? "CTypePropSheet" : "CUrlPropSheet");
        }
        // Rename: an edit field opens in the pane.
        if (r.rename) {
            focus();
            EXPECT_TRUE(t.Execute(kRename));
            QWidget* editor = nullptr;
            // Rename shows up as a line edit taking the focus. It must sit inside the pane the row
            // names, and Escape cancels it without renaming.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }));
            QWidget* pane = r.branch == TreeSide ? static_cast<QWidget*>(w.tree) : static_cast<QWidget*>(w.list);
            EXPECT_TRUE(pane->isAncestorOf(editor));
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
    // After all rows the file still holds 3 folders and 3 bookmarks, since every dialog was
    // rejected and every rename escaped.
    EXPECT_EQ(w.Folders(), 3);
    EXPECT_EQ(w.Bookmarks(), 3);
}

TEST(CommandRouting, DeleteAndCtrlCInAnEditFieldStayInTheField) {
    Window w("fields");
    ASSERT_TRUE(w.ok());
    w.Show();
    w.SelectFolder(w.news);
    w.list->SetViewMode(0);
    w.list->SelectAll();
    ASSERT_TRUE(w.list->HasSelection());
    // The clipboard is cleared so each later copy is judged on its own.
    QApplication::clipboard()->clear();

    // The search field.
    QLineEdit* search = w.SearchText();
    w.Focus(search);
    search->setText("abcd");
    search->setCursorPosition(0);
    // With the cursor at 0, Delete removes one character: "abcd" becomes "bcd". Selecting 0..2 of
    // "bcd" then copies "bc".
    QTest::keyClick(search, Qt::Key_Delete);
    EXPECT_EQ(search->text(), "bcd");
    search->setSelection(0, 2);
    QTest::keyClick(search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "bc");

    // The folder tree's rename field: Delete takes a character, not the folder.
    w.Focus(w.tree);
    ASSERT_TRUE(w.t().Execute(kRename));
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }));
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    // The tree's rename field starts with "News", so Delete at the cursor's start leaves "ews".
    EXPECT_EQ(editor->text(), "ews");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "ews");
    QTest::keyClick(editor, Qt::Key_Escape);

    // The list's rename field: the same.
    w.Focus(w.Rows());
    ASSERT_TRUE(w.t().Execute(kRename));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }));
    // The list's name is read from the field instead of assumed. Delete must remove its first
    // character, and copying 3 characters from position 0 gives name.mid(1, 3).
    const QString name = editor->text();
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), name.mid(1));
    editor->setSelection(0, 3);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), name.mid(1, 3));
    QTest::keyClick(editor, Qt::Key_Escape);

    // No message box may have been asked, for example to confirm a delete.
    EXPECT_TRUE(w.seam.boxes.empty()) << "asked: " << w.seam.texts().join(" | ").toStdString();
    EXPECT_EQ(w.Folders(), 3);
    EXPECT_EQ(w.Bookmarks(), 3);

    // Outside a field the keys are the commands': Ctrl+C copies the rows' addresses.
    w.Focus(w.Rows());
    // The update pass lets the table enable Copy for the selected rows before the key is sent.
    w.t().UpdatePass();
    QTest::keyClick(w.Rows(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("http://paper.example/"))
        << QApplication::clipboard()->text().toStdString();
}

TEST(CommandRouting, DynamicMenusRebuiltTwiceHoldEachEntryOnce) {
    Window w("dynamic");
    ASSERT_TRUE(w.ok());
    CommandTable& t = w.t();
    QMenu* goTo = nullptr;
    QMenu* explore = nullptr;
    // Sub-menus are found by their text within each top-level menu.
    for (QAction* top : w.frame->InnerWindow()->menuBar()->actions())
        for (QAction* a : top->menu()->actions()) {
            if (a->menu() && a->text() == "Go to") goTo = a->menu();
            if (a->menu() && a->text() == "Explore &History") explore = a->menu();
        }
    ASSERT_TRUE(goTo && explore);
    // An entry is a visible action whose id lies in the 10 ids starting at first, so fixed items
    // in the same menu are not counted.
    auto entries = [](QMenu* m, int first) {
        QStringList texts;
        for (QAction* a : m->actions()) {
            const int id = a->data().toInt();
            if (a->isVisible() && id >= first && id < first + 10) texts << a->text();
        }
        return texts;
    };

    // Go to: the folders chosen, newest first; an entry runs its command.
    for (long id : {w.news, w.local, w.empty}) w.SelectFolder(id);
    // Showing the menu twice checks that a rebuild replaces the entries rather than adding a
    // second copy.
    for (int pass = 0; pass < 2; ++pass) {
        emit goTo->aboutToShow();
        EXPECT_EQ(entries(goTo, ID_HISTORY_FOLDER_FIRST), (QStringList{"&1 Empty", "&2 Local",
                                                                       "&3 News"})) << "pass " << pass;
    }
    for (QAction* a : goTo->actions())
        if (a->text() == "&3 News") a->trigger();
    EXPECT_EQ(w.tree->GetSelectedItem(), w.tree->FindFolderItem(w.news, true));

    // Explore History: the bookmarks opened last.
    w.list->RecentUrls().Add("Daily paper", "http://paper.example/");
    w.list->RecentUrls().Add("Weekly", "http://weekly.example/");
    for (int pass = 0; pass < 2; ++pass) {
        emit explore->aboutToShow();
        EXPECT_EQ(entries(explore, ID_RECENT_URL_FIRST), (QStringList{"&1 Weekly",
                                                                      "&2 Daily paper"})) << "pass " << pass;
        t.UpdatePass();
        // Two entries fill ids FIRST and FIRST + 1, so FIRST + 1 is enabled and FIRST + 2, which
        // has no entry, is not.
        EXPECT_TRUE(t.Action(ID_RECENT_URL_FIRST + 1)->isEnabled());
        EXPECT_FALSE(t.Action(ID_RECENT_URL_FIRST + 2)->isEnabled());
    }
}

TEST(CommandRouting, BrowserRadioItemsWriteTheirSetting) {
    Window w("radio");
    ASSERT_TRUE(w.ok());
    CommandTable& t = w.t();
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // Exactly one of the four browser items may be checked: the one at pick.
    auto expectMarkOn = [&t](int pick) {
        t.UpdatePass();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.Action(ID_BROWSER_DEFAULT + i)->isChecked(),
                                              i == pick) << ID_BROWSER_DEFAULT + i;
    };
    // Each pick differs from the one before it, so the mark has to move on every step.
    for (int pick : {2, 0, 3, 1}) {
        ASSERT_TRUE(t.Execute(ID_BROWSER_DEFAULT + pick));
        // The setting holds the picked index. The -1 default would show that nothing was written.
        EXPECT_EQ(store.GetProfileInt("SystemOption", "BrowseProg", -1), pick);
        expectMarkOn(pick);
    }
    // The mark follows the setting however it was written (the Options dialog).
    store.WriteProfileInt("SystemOption", "BrowseProg", 2);
    expectMarkOn(2);
}

TEST(CommandRouting, PicturesOfTheMenusOnAWritableAndAReadOnlyFileAndWithNoFile) {
    Window w("pictures");
    ASSERT_TRUE(w.ok());
    w.Show();
    w.SelectFolder(w.news);
    w.list->SetViewMode(3);
    w.list->SelectAll();
    w.Focus(w.Rows());
    // Pictures go into a screens directory under the build directory, created if it is missing.
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    // For each state, the focus goes back to the rows and an update pass runs, then the window is
    // saved. After that the File, Edit and Bookmarks menus are each popped up, saved once visible,
    // and hidden.
    auto shoot = [&](const QString& state) {
        w.Focus(w.Rows());
        w.t().UpdatePass();
        EXPECT_TRUE(w.frame->grab().save(dir + "/routing-" + state + "-window.png"));
        for (QAction* top : w.frame->InnerWindow()->menuBar()->actions()) {
            QMenu* m = top->menu();
            // Plain and lower case turn "&File" into "file", which also serves as the picture's
            // name.
            const QString name = Plain(top->text()).toLower();
            if (name != "file" && name != "edit" && name != "bookmarks") continue;
            m->popup(w.frame->mapToGlobal(QPoint(40, 40)));
            ASSERT_TRUE(QTest::qWaitFor([m] { return m->isVisible(); }));
            EXPECT_TRUE(m->grab().save(dir + "/routing-" + state + "-" + name + ".png"));
            m->hide();
        }
    };
    shoot("writable");
    SetWritable(w.path, false);
    shoot("readonly");
    SetWritable(w.path, true);
    // Closing every file gives the no-file state for the last set of pictures.
    w.app.CloseAllFiles();
    shoot("nofile");
}
