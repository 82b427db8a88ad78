// Where folders stand in the file, read inside the write that depends on it.
#include "db/CFolderPlace.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

//   A
//     A1
//       Deep
//   B
//   Hidden ('D')  > UnderHidden
//   Unmarked (NULL mark)
//   Orphan (parent row missing)
//   Loop1 <-> Loop2 (each the other's parent)
//   Texty (parent stored as text)
TEST(FolderPlace, VerdictsFollowTheFileNotTheTree) {
    // The builder makes a fresh file in its own temp folder; ok() must hold before any row is
    // added.
    tavlex_test::BookmarkFileBuilder f(tavlex_test::MakeTempSubdir("place") + "/place.tx");
    ASSERT_TRUE(f.ok());
    // AddFolder takes the parent key first and returns the new key; a parent of 0 puts the folder
    // at the top, so Deep sits two levels below A.
    const long a = f.AddFolder(0, "A"), a1 = f.AddFolder(a, "A1"), deep = f.AddFolder(a1, "Deep");
    const long b = f.AddFolder(0, "B");
    // Only Hidden carries the 'D' mark. The cases still expect FolderGone for UnderHidden, so a
    // mark anywhere up the parent chain counts, not just on the folder itself.
    const long hidden = f.AddFolder(0, "Hidden", "D"), underHidden = f.AddFolder(hidden, "UnderHidden");
    // A null QString stores a NULL mark, which the cases treat the same as a deleted folder.
    const long unmarked = f.AddFolder(0, "Unmarked", QString());
    const long orphan = f.AddFolder(987654321, "Orphan");
    const long loop1 = f.AddFolder(0, "Loop1"), loop2 = f.AddFolder(loop1, "Loop2");
    // After this update, Loop1's parent is Loop2 and Loop2's parent is Loop1, so walking up never
    // reaches 0. The check has to stop and report the folder as gone rather than loop forever.
    ASSERT_TRUE(f.Exec(QString("update tx_type set parent_id = %1 where type_id = %2").arg(loop2).arg(loop1)));
    const long texty = f.AddFolder(0, "Texty");
    // The parent column now holds the text 'x', which the check must not read as the top level
    // (0).
    ASSERT_TRUE(f.Exec(QString("update tx_type set parent_id = 'x' where type_id = %1").arg(texty)));
    const long missing = 55555555;

    // The checker reads through the builder's own connection, so every later Exec on the file is
    // visible to the next check without reopening.
    CFolderPlace place(&f.connection(), "tx_type", "type_id", "parent_id", "edit_flag");
    // Kind picks which of the three checks a row calls; a row's folder is unused for NewParent and
    // its target is unused for Folder.
    enum Kind { Folder, NewParent, Move };
    const struct {
        const char* what;
        Kind kind;
        long folder, target;
        CFolderPlace::Verdict expected;
    } cases[] = {
        {"a shown folder", Folder, deep, 0, CFolderPlace::Fits},
        {"a missing row", Folder, missing, 0, CFolderPlace::FolderGone},
        {"a folder marked deleted", Folder, hidden, 0, CFolderPlace::FolderGone},
        {"below a folder marked deleted", Folder, underHidden, 0, CFolderPlace::FolderGone},
        {"a NULL mark", Folder, unmarked, 0, CFolderPlace::FolderGone},
        {"a parent that is not there", Folder, orphan, 0, CFolderPlace::FolderGone},
        {"a parent cycle", Folder, loop2, 0, CFolderPlace::FolderGone},
        {"a parent stored as text", Folder, texty, 0, CFolderPlace::FolderGone},
        {"the top is no folder", Folder, 0, 0, CFolderPlace::FolderGone},
        {"new folder at the top", NewParent, 0, 0, CFolderPlace::Fits},
        {"new folder in a deep folder", NewParent, 0, deep, CFolderPlace::Fits},
        {"new folder in a deleted one", NewParent, 0, missing, CFolderPlace::TargetGone},
        {"new folder below a hidden one", NewParent, 0, underHidden, CFolderPlace::TargetGone},
        {"move to the top", Move, deep, 0, CFolderPlace::Fits},
        {"move into a sibling's subtree", Move, b, deep, CFolderPlace::Fits},
        {"move into itself", Move, a, a, CFolderPlace::TargetBelow},
        {"move into its child", Move, a, a1, CFolderPlace::TargetBelow},
        {"move into its grandchild", Move, a, deep, CFolderPlace::TargetBelow},
        {"move of a deleted folder", Move, missing, b, CFolderPlace::FolderGone},
        {"move into a deleted folder", Move, b, missing, CFolderPlace::TargetGone},
        {"move into an orphan", Move, b, orphan, CFolderPlace::TargetGone},
        {"move into a cycle", Move, b, loop1, CFolderPlace::TargetGone},
    };
    for (const auto& c : cases) {
        const CFolderPlace::Verdict got = c.kind == Folder      ? place.CheckFolder(c.folder)
                                          : c.kind == NewParent ? place.CheckNewParent(c.target)
                                                                : place.CheckMove(c.folder, c.target);
        // The case text is printed with a failure, so the row that broke is named.
        EXPECT_EQ(got, c.expected) << c.what;
    }

    // Another program moves A below B: B may no longer go into A's subtree, A may go nowhere below itself.
    ASSERT_TRUE(f.Exec(QString("update tx_type set parent_id = %1 where type_id = %2").arg(b).arg(a)));
    // A now lies in B's subtree, so B may not move into A or into Deep. This only passes if the
    // checker rereads the parents on each call instead of keeping the tree it saw earlier.
    EXPECT_EQ(place.CheckMove(b, a), CFolderPlace::TargetBelow);
    EXPECT_EQ(place.CheckMove(b, deep), CFolderPlace::TargetBelow);
    EXPECT_EQ(place.CheckMove(a, 0), CFolderPlace::Fits);

    // Once the file is closed, a check cannot read at all. ReadFailed keeps this apart from
    // FolderGone, and the reason is left in GetError.
    f.Close();
    EXPECT_EQ(place.CheckFolder(a), CFolderPlace::ReadFailed);
    EXPECT_FALSE(place.GetError().isEmpty());
}

} // namespace
