/*
 * Tests CFolderHistory: a newest-first list of folder model indexes that keeps at most ten
 * entries, and a position that Step(true) moves toward older entries and Step(false) toward newer
 * ones, stopping at either end. Entries follow their model rows and turn invalid once a row is
 * deleted. UpdateMenu rebuilds a menu with one action per entry, each routed to a callback with
 * its index. Folders supplies a flat QStandardItemModel with rows named F0 upward.
 */
#include "uikit/CommandIds.h"
#include "views/CFolderHistory.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QStandardItemModel>

namespace {

// Builds one row per index, F0 to F(n-1); at(i) returns row i's index in column 0.
struct Folders {
    Folders(int n) {
        for (int i = 0; i < n; ++i) model.appendRow(new QStandardItem(QStringLiteral("F%1").arg(i)));
    }
    QModelIndex at(int i) const { return model.index(i, 0); }
    QStandardItemModel model;
};

} // namespace

TEST(FolderHistory, NewestFirstAtMostTenAndBackForwardBounds) {
    Folders f(11);
    CFolderHistory h;
    EXPECT_TRUE(h.IsAtFirst());
    EXPECT_TRUE(h.IsAtLast());
    EXPECT_FALSE(h.Step(true).isValid());
    for (int i = 0; i < 11; ++i) h.Add(f.at(i), QStringLiteral("F%1").arg(i));
    // Eleven adds keep ten: F10, the newest, sits at 0, and F0, the oldest, was dropped.
    ASSERT_EQ(h.GetCount(), 10);
    EXPECT_EQ(h.Entry(0).name, "F10");
    EXPECT_EQ(h.Entry(9).name, "F1");

    // A, B, C selected: Back disabled, Forward goes to B.
    CFolderHistory abc;
    for (int i = 0; i < 3; ++i) abc.Add(f.at(i), QStringLiteral("F%1").arg(i));
    EXPECT_TRUE(abc.IsAtFirst());
    EXPECT_FALSE(abc.IsAtLast());
    // After F0, F1 and F2 are added the position is on F2, so Step(true) gives F1 and then F0.
    EXPECT_EQ(abc.Step(true), f.at(1));
    EXPECT_EQ(abc.Step(true), f.at(0));
    EXPECT_TRUE(abc.IsAtLast());
    EXPECT_EQ(abc.Step(true), f.at(0));   // stays at the oldest
    EXPECT_EQ(abc.Step(false), f.at(1));
    EXPECT_EQ(abc.Step(false), f.at(2));
    EXPECT_EQ(abc.Step(false), f.at(2));
}

TEST(FolderHistory, AnEntryOfADeletedFolderLeadsNowhereAndCanBeRemoved) {
    Folders f(4);
    CFolderHistory h;
    for (int i = 0; i < 4; ++i) h.Add(f.at(i), QStringLiteral("F%1").arg(i));   // F3 F2 F1 F0
    h.Step(true);
    h.Step(true);
    h.Step(true);   // position 3: F0
    f.model.removeRow(0);   // F0 deleted
    EXPECT_FALSE(h.GetItem(3).isValid());
    EXPECT_FALSE(h.Step(true).isValid());   // Forward on the deleted entry selects nothing
    EXPECT_EQ(h.GetItem(0).data().toString(), "F3");   // the others follow their rows
    h.RemoveAt(3);
    EXPECT_EQ(h.GetCount(), 3);
    EXPECT_EQ(h.GetPosition(), 2);   // brought back to the last entry
    EXPECT_EQ(h.GetItem(2).data().toString(), "F1");
    f.model.clear();
    // Clearing the model invalidates every entry that is still kept.
    for (int i = 0; i < h.GetCount(); ++i) EXPECT_FALSE(h.GetItem(i).isValid());
}

TEST(FolderHistory, TheMenuListsEveryEntryAndEachOneIsRouted) {
    Folders f(12);
    CFolderHistory h;
    QMenu menu;
    QAction* placeholder = menu.addAction(QStringLiteral("..."));
    // With no entries nothing is added, and the placeholder stays visible but disabled.
    EXPECT_EQ(h.UpdateMenu(&menu, placeholder, {}), 0);
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_TRUE(placeholder->isVisible());

    for (int i = 0; i < 12; ++i) h.Add(f.at(i), QStringLiteral("F%1").arg(i));
    QList<int> chosen;
    ASSERT_EQ(h.UpdateMenu(&menu, placeholder, [&](int n) { chosen << n; }), 10);
    ASSERT_EQ(h.UpdateMenu(&menu, placeholder, [&](int n) { chosen << n; }), 10);   // replaces, never adds up
    const QList<QAction*> actions = menu.actions();
    // Ten entry actions plus the hidden placeholder; labels read "&n name", newest first.
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(actions[0]->text(), "&1 F11");
    EXPECT_EQ(actions[9]->text(), "&10 F2");
    EXPECT_EQ(actions[9]->data().toInt(), ID_HISTORY_FOLDER_LAST);
    EXPECT_FALSE(placeholder->isVisible());
    for (int i = 0; i < 10; ++i) actions[i]->trigger();
    EXPECT_EQ(chosen, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(CFolderHistory::IsHistoryCommand(ID_HISTORY_FOLDER_LAST));
    // FIRST + 10 lies past the ten history commands, so it is not one of them.
    EXPECT_FALSE(CFolderHistory::IsHistoryCommand(ID_HISTORY_FOLDER_FIRST + 10));
}
