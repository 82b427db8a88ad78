/*
 * Checks the command table on its own, with no window: the table holds one action per command id,
 * carrying its text, prompts and shortcuts. An action is enabled only when a handler is set and
 * its rule, read from the condition callbacks in Conditions(), allows it. UpdatePass applies every
 * rule at once and asks each condition once per pass. RequestUpdate folds any number of requests
 * into one pass on the next turn of the event loop. Execute, a watched menu opening, and radio
 * groups all meet that same state.
 */
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"

#include <QAction>
#include <QActionGroup>
#include <QStyleOptionMenuItem>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using shell::CommandTable;
using shell::CmdRule;

// The first two tests name the commands by their numbers, so that a changed
// number in uikit/CommandIds.h fails here; the rest use the names.
TEST(CommandTable, HoldsEveryCommandOfMenusBarsTrayAndAccelerators) {
    // Built without handlers, so every action starts disabled whatever its rule says.
    CommandTable t;
    const QList<int> ids = {
        // File, Edit, Bookmarks, View, Tool, Help
        57600, 57601, 32775, 32868, 32776, 32777, 32778, 32779, 32780, 32781, 32839, 32782, 32789, 32848, 32840,
        32785, 32786, 32787, 32788, 32838, 57607, 57609, 57606, 57612, 57616, 57665, 32797, 32796, 57636, 32790,
        32798, 32799, 57642, 32801, 32803, 32793, 32794, 32849, 32824, 32913, 32850, 34990, 34998, 32827, 32917,
        32918, 32921, 32830, 32920, 32919, 32831, 32832, 32852, 32809, 32810, 32855, 59392, 59393, 32804, 32806,
        32859, 59409, 59408, 59410, 59411, 32816, 32819, 32817, 32818, 59397, 32812, 32813, 32820, 32843, 32844,
        32845, 35000, 35008, 35009, 32815, 32833, 32834, 32835, 32836, 32837, 32871, 32872, 32873, 32821, 32861, 32823,
        57667, 32771, 32772, 32774, 32792, 57664,
        // outside the menu, frame-only, platform accelerators
        32867, 32791, 32898, 32875, 32876, 32877, 32878, 32879, 32880, 32882, 32883, 32884, 32885, 32886, 32887,
        32888, 32805, 32807, 32811, 32846, 32857, 32783, 32784, 32841, 32847, 32858, 32916, 32909, 32910, 32911,
        32912, 59146, 32865, 57603, 57634, 57635, 57637, 57643, 57680, 57681};
    // Each listed id must exist, from the menus and from the commands outside them.
    for (int id : ids) {
        EXPECT_TRUE(t.Contains(id)) << id;
        // Nothing is handled yet, so nothing is enabled.
        EXPECT_FALSE(t.Action(id)->isEnabled()) << id;
    }
    // Each id once.
    QSet<int> seen;
    // Walks the static definitions, not the actions, so an id defined twice is caught even if the
    // second definition replaced the first.
    for (const shell::CommandDef& d : CommandTable::Definitions()) {
        EXPECT_FALSE(seen.contains(d.id)) << "twice: " << d.id;
        seen.insert(d.id);
    }
}

TEST(CommandTable, TextsPromptsAndAccelerators) {
    CommandTable t;
    struct Row { int id; QString text; QString status; QString tip; };
    const Row rows[] = {
        {32797, "&Delete\tDEL", "Delete selected URL or Folder", "Delete"},
        {32793, "New &Folder...", "Add new Subfolder to selected Folder", "Add new Folder"},
        {32823, "O&ptions...", "Edit the Tavlex Options", "Options"},
        {32912, "Opera", "Open the selected URL in Opea", ""},
        {57667, "&Help Topics", "Diplay help topics", "Help topics"},
    };
    for (const Row& r : rows) {
        QAction* a = t.Action(r.id);
        EXPECT_EQ(a->text(), r.text) << r.id;
        EXPECT_EQ(a->statusTip(), r.status) << r.id;
        // A row with an empty tip skips the tooltip check; the text and status prompt are still
        // compared.
        if (!r.tip.isEmpty()) { EXPECT_EQ(a->toolTip(), r.tip) << r.id; }
    }
    struct Key { int id; QKeySequence key; };
    const Key keys[] = {
        {57642, QKeySequence("Ctrl+A")}, {32790, QKeySequence("Ctrl+C")}, {32791, QKeySequence("Ctrl+Shift+C")},
        {57636, QKeySequence("Ctrl+F")}, {57600, QKeySequence("Ctrl+N")}, {57601, QKeySequence("Ctrl+O")},
        {57607, QKeySequence("Ctrl+P")}, {57603, QKeySequence("Ctrl+S")}, {57637, QKeySequence("Shift+Ins")},
        {57635, QKeySequence("Shift+Del")}, {57634, QKeySequence("Ctrl+Ins")}, {57643, QKeySequence("Alt+Backspace")},
        {32797, QKeySequence(Qt::Key_Delete)}, {32815, QKeySequence(Qt::Key_F5)}, {57680, QKeySequence(Qt::Key_F6)},
        {57681, QKeySequence("Shift+F6")}, {32803, QKeySequence("Ctrl+Return")},
    };
    // Membership rather than equality, because an action may carry more than one shortcut.
    for (const Key& k : keys) EXPECT_TRUE(t.Action(k.id)->shortcuts().contains(k.key)) << k.id;
}

TEST(CommandTable, UpdatePassAppliesTheEnableRules) {
    CommandTable t;
    bool folder = false, file = false, rows = false, writable = false, checking = false;
    bool onTree = false, onList = false, details = false;
    auto& c = t.Conditions();
    c.folderSelected = [&] { return folder; };
    c.fileSelected = [&] { return file; };
    // Derived from the other two, so rules that ask either question agree with it.
    c.itemSelected = [&] { return folder || file; };
    c.rowsSelected = [&] { return rows; };
    c.writable = [&] { return writable; };
    c.checking = [&] { return checking; };
    c.focusOnTree = [&] { return onTree; };
    c.focusOnList = [&] { return onList; };
    c.listInDetails = [&] { return details; };
    // Only these ten get a handler; the rules below can enable nothing else.
    for (int id : {ID_IMPORT_TAVLEX_FILE, ID_EXPORT_HTML, ID_NEW_FOLDER, ID_CHECK_FILE, ID_CHECK_URLS, ID_CLEAR_QUEUE,
                   ID_EDIT_DELETE, ID_EDIT_RENAME, ID_FILE_CLOSE, ID_VIEW_CUSTOMIZE_COLUMNS}) t.SetHandler(id, [] {});

    struct Row {
        const char* name;
        bool folder, file, rows, writable, checking, onTree, onList, details;
        QList<int> enabled;  // of the ids above, the ones enabled
    };
    // Example: "folder, read-only" leaves only Export HTML and Close, so every writing command
    // needs writable. "list focus in details" swaps Rename for Customize Columns.
    const Row table[] = {
        {"nothing selected", 0, 0, 0, 1, 0, 0, 0, 0, {}},
        {"folder, read-only", 1, 0, 0, 0, 0, 0, 0, 0, {ID_EXPORT_HTML, ID_FILE_CLOSE}},
        {"folder, writable", 1, 0, 0, 1, 0, 0, 0, 0, {ID_IMPORT_TAVLEX_FILE, ID_EXPORT_HTML, ID_NEW_FOLDER,
                                                      ID_CHECK_FILE, ID_FILE_CLOSE}},
        {"file node, writable", 0, 1, 0, 1, 0, 0, 0, 0, {ID_NEW_FOLDER, ID_CHECK_FILE, ID_FILE_CLOSE}},
        {"rows, writable", 0, 0, 1, 1, 0, 0, 0, 0, {ID_CHECK_URLS}},
        {"checking", 0, 0, 0, 0, 1, 0, 0, 0, {ID_CLEAR_QUEUE}},
        {"tree focus on a folder", 1, 0, 0, 1, 0, 1, 0, 0, {ID_IMPORT_TAVLEX_FILE, ID_EXPORT_HTML, ID_NEW_FOLDER,
                                                            ID_CHECK_FILE, ID_EDIT_DELETE, ID_EDIT_RENAME, ID_FILE_CLOSE}},
        {"tree focus on a file node", 0, 1, 0, 1, 0, 1, 0, 0, {ID_NEW_FOLDER, ID_CHECK_FILE, ID_EDIT_RENAME,
                                                               ID_FILE_CLOSE}},
        {"list focus with rows", 0, 0, 1, 1, 0, 0, 1, 0, {ID_CHECK_URLS, ID_EDIT_DELETE, ID_EDIT_RENAME}},
        {"list focus in details", 0, 0, 1, 1, 0, 0, 1, 1, {ID_CHECK_URLS, ID_EDIT_DELETE, ID_VIEW_CUSTOMIZE_COLUMNS}},
        {"focus elsewhere", 1, 0, 1, 1, 0, 0, 0, 0, {ID_IMPORT_TAVLEX_FILE, ID_EXPORT_HTML, ID_NEW_FOLDER,
                                                     ID_CHECK_FILE, ID_CHECK_URLS, ID_FILE_CLOSE}},
        {"list focus, read-only", 0, 0, 1, 0, 0, 0, 1, 0, {}},
    };
    // Each row sets every condition before its pass, so no state carries over from the row before.
    for (const Row& r : table) {
        folder = r.folder; file = r.file; rows = r.rows; writable = r.writable; checking = r.checking;
        onTree = r.onTree; onList = r.onList; details = r.details;
        t.UpdatePass();
        for (int id : {ID_IMPORT_TAVLEX_FILE, ID_EXPORT_HTML, ID_NEW_FOLDER, ID_CHECK_FILE, ID_CHECK_URLS,
                       ID_CLEAR_QUEUE, ID_EDIT_DELETE, ID_EDIT_RENAME, ID_FILE_CLOSE, ID_VIEW_CUSTOMIZE_COLUMNS})
            EXPECT_EQ(t.Action(id)->isEnabled(), r.enabled.contains(id)) << r.name << ": " << id;
    }
    // A command without a handler stays disabled whatever the conditions.
    EXPECT_FALSE(t.Action(ID_FILE_PROPERTY)->isEnabled());
    // Execute refuses a command whose handler is missing, just as the action stays grey.
    EXPECT_FALSE(t.Execute(ID_FILE_PROPERTY));
}

// Many rules share the questions folderSelected and writable; within one pass the answers are
// cached.
TEST(CommandTable, APassAsksEachConditionOnce) {
    CommandTable t;
    int writableAsked = 0, folderAsked = 0;
    bool writable = true;
    auto& c = t.Conditions();
    c.folderSelected = [&] { ++folderAsked; return true; };
    c.itemSelected = [] { return true; };
    c.writable = [&] { ++writableAsked; return writable; };
    // Every changing command of the table, and a rule of a command's owner that asks too.
    int changing = 0;
    // Gives handlers to every command whose rule writes the file or needs a folder, so several
    // rules ask the same two questions.
    for (const shell::CommandDef& d : CommandTable::Definitions())
        if (CommandTable::ChangesFile(d.rule) || d.rule == CmdRule::Folder) {
            t.SetHandler(d.id, [] {});
            ++changing;
        }
    // With fewer than three, asking once would prove nothing about sharing.
    ASSERT_GT(changing, 2);
    // An owner's own rule asks through c.Ask, so it shares the pass's cached answers and adds no
    // extra question.
    t.SetEnableRule(ID_PREVIEW_URL, [&c] { return c.Ask(c.folderSelected) && c.Ask(c.writable); });
    t.SetHandler(ID_PREVIEW_URL, [] {});
    // Zeroed here so the counts below come from the pass alone.
    writableAsked = folderAsked = 0;
    t.UpdatePass();
    EXPECT_EQ(writableAsked, 1);
    EXPECT_EQ(folderAsked, 1);
    EXPECT_TRUE(t.Action(ID_IMPORT_TAVLEX_FILE)->isEnabled());   // Import > Tavlex File, a changing command
    // The next pass asks again and sees the change.
    writable = false;
    // The cache does not outlive a pass: the second pass asks again and sees writable false.
    t.UpdatePass();
    EXPECT_EQ(writableAsked, 2);
    EXPECT_FALSE(t.Action(ID_IMPORT_TAVLEX_FILE)->isEnabled());
    // Outside a pass a question is asked each time.
    EXPECT_FALSE(t.IsEnabled(ID_IMPORT_TAVLEX_FILE));
    EXPECT_FALSE(t.IsEnabled(ID_IMPORT_TAVLEX_FILE));
    // Outside a pass nothing is cached: two IsEnabled calls each ask once, taking the count from 2
    // to 4.
    EXPECT_EQ(writableAsked, 4);
}

TEST(CommandTable, ExecuteRunsOnlyEnabledHandlersAndMenusUpdateWhenOpened) {
    CommandTable t;
    int runs = 0;
    bool rows = false;
    t.Conditions().rowsSelected = [&] { return rows; };
    t.SetHandler(ID_COPY_AS_TEXT, [&] { ++runs; });
    // Execute checks the rule at call time, not the action's last state: false here, then true at
    // once when rows changes, with no pass between.
    EXPECT_FALSE(t.Execute(ID_COPY_AS_TEXT));
    rows = true;
    EXPECT_TRUE(t.Execute(ID_COPY_AS_TEXT));
    EXPECT_EQ(runs, 1);
    // Brings the action's state up to date before triggering it through Qt, which reaches the same
    // handler (runs goes to 2).
    t.UpdatePass();
    t.Action(ID_COPY_AS_TEXT)->trigger();
    EXPECT_EQ(runs, 2);

    bool checked = false;
    t.SetHandler(ID_VIEW_TOP_MOST, [] {});
    t.SetCheckRule(ID_VIEW_TOP_MOST, [&] { return checked; });
    QMenu menu;
    menu.addAction(t.Action(ID_COPY_AS_TEXT));
    menu.addAction(t.Action(ID_VIEW_TOP_MOST));
    // Hooks the menu's aboutToShow, so changes made after the last pass show when the menu opens.
    t.WatchMenu(&menu);
    rows = false;
    checked = true;
    emit menu.aboutToShow();
    EXPECT_FALSE(t.Action(ID_COPY_AS_TEXT)->isEnabled());
    EXPECT_TRUE(t.Action(ID_VIEW_TOP_MOST)->isChecked());
}

TEST(CommandTable, RequestsAreAnsweredByOnePassOnTheNextTurnOfTheEventLoop) {
    CommandTable t;
    bool rows = false;
    int asked = 0;
    t.Conditions().rowsSelected = [&] {
        ++asked;
        return rows;
    };
    t.SetHandler(ID_COPY_AS_TEXT, [] {});
    t.SetHandler(ID_URL_LOG, [] {});
    QSignalSpy passes(&t, &CommandTable::updated);
    const QAction* copy = t.Action(ID_COPY_AS_TEXT);

    // A burst of requests: nothing in the caller's turn, one pass in the next.
    rows = true;
    asked = 0;
    // However many requests arrive, they only set the pending flag; the action keeps its old state
    // until the loop turns.
    for (int i = 0; i < 1000; ++i) t.RequestUpdate();
    EXPECT_TRUE(t.IsUpdatePending());
    EXPECT_EQ(passes.count(), 0);
    EXPECT_FALSE(copy->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.count(), 1);
    // COPY_AS_TEXT and URL_LOG are both handled here, yet rowsSelected is asked once for the whole
    // pass.
    EXPECT_EQ(asked, 1) << "two rules of one question ask it once";
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(t.IsUpdatePending());
    // The flag was cleared by the pass, so an idle turn runs nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.count(), 1) << "no request, no pass";

    // A command that ran asks for a pass: what it did shows in the states.
    ASSERT_TRUE(t.Execute(ID_COPY_AS_TEXT));
    // Changed after Execute returned; the pass that Execute requested runs on the next turn and
    // sees it.
    rows = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.count(), 2);
    EXPECT_FALSE(copy->isEnabled());

    // A command its rule refuses (its state was behind) asks for one too.
    rows = true;
    t.UpdatePass();
    rows = false;
    // The action still shows enabled from the pass at rows true, but the rule now says no. The
    // refusal requests a pass that brings the grey state.
    EXPECT_FALSE(t.Execute(ID_COPY_AS_TEXT));
    QCoreApplication::processEvents();
    EXPECT_FALSE(copy->isEnabled());

    // A watched menu opening runs the waiting pass: the queued one then has nothing left to do.
    QMenu menu;
    menu.addAction(t.Action(ID_COPY_AS_TEXT));
    t.WatchMenu(&menu);
    // A second watch of the same menu must not add a second hook.
    t.WatchMenu(&menu);
    passes.clear();
    rows = true;
    t.RequestUpdate();
    // Runs the waiting pass at once and clears the flag, so the queued event finds nothing to do
    // (count stays 1 after processEvents).
    emit menu.aboutToShow();
    EXPECT_EQ(passes.count(), 1) << "one pass however often the menu is watched";
    EXPECT_TRUE(copy->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.count(), 1);
}

namespace {
// Exposes how the menu would draw an item's mark.
class MarkMenu : public QMenu {
public:
    // initStyleOption is protected in QMenu; this reads the check type the style would draw for
    // the action.
    QStyleOptionMenuItem::CheckType CheckTypeOf(QAction* a) {
        QStyleOptionMenuItem opt;
        initStyleOption(&opt, a);
        return opt.checkType;
    }
};
} // namespace

TEST(CommandTable, RadioItemsAreDrawnAsOneOfASet) {
    CommandTable t;
    int mode = 0;
    const QList<int> modes = {ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS};
    for (int i = 0; i < modes.size(); ++i) {
        t.SetHandler(modes[i], [&mode, i] { mode = i; });
        // The third argument asks for the round radio mark, apart from group membership.
        t.SetCheckRule(modes[i], [&mode, i] { return mode == i; }, true);
    }
    t.SetRadioGroup(modes);
    t.SetHandler(ID_VIEW_TOP_MOST, [] {});
    t.SetCheckRule(ID_VIEW_TOP_MOST, [] { return false; });
    t.SetHandler(ID_BROWSER_DEFAULT, [] {});
    t.SetCheckRule(ID_BROWSER_DEFAULT, [] { return true; }, true);

    MarkMenu menu;
    for (int id : modes) menu.addAction(t.Action(id));
    menu.addAction(t.Action(ID_VIEW_TOP_MOST));
    menu.addAction(t.Action(ID_BROWSER_DEFAULT));
    for (int id : modes) EXPECT_EQ(menu.CheckTypeOf(t.Action(id)), QStyleOptionMenuItem::Exclusive) << id;
    EXPECT_EQ(menu.CheckTypeOf(t.Action(ID_BROWSER_DEFAULT)), QStyleOptionMenuItem::Exclusive);
    EXPECT_EQ(menu.CheckTypeOf(t.Action(ID_VIEW_TOP_MOST)), QStyleOptionMenuItem::NonExclusive);

    // SetRadioGroup puts all four modes in one shared group; Qt then keeps at most one of them
    // checked.
    QActionGroup* group = t.Action(modes[0])->actionGroup();
    ASSERT_NE(group, nullptr);
    for (int id : modes) EXPECT_EQ(t.Action(id)->actionGroup(), group) << id;
    EXPECT_NE(t.Action(ID_BROWSER_DEFAULT)->actionGroup(), group);

    // Choosing an item from the menu marks it alone, and the rules agree afterwards.
    t.UpdatePass();
    // The action's trigger runs the handler, so mode becomes 2 before any pass.
    t.Action(ID_VIEW_LIST)->trigger();
    EXPECT_EQ(mode, 2);
    // The pass sets each mark from its rule, and the rules agree with what the group already
    // shows.
    t.UpdatePass();
    for (int i = 0; i < modes.size(); ++i) EXPECT_EQ(t.Action(modes[i])->isChecked(), i == 2) << modes[i];
    EXPECT_TRUE(t.Action(ID_BROWSER_DEFAULT)->isChecked());
    // Triggering the marked item again keeps it marked.
    t.Action(ID_VIEW_LIST)->trigger();
    EXPECT_TRUE(t.Action(ID_VIEW_LIST)->isChecked());
}
