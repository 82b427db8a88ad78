/*
 * Checks the Mosaic hotlist export and import tasks on a fixture tree, and checks CMosaicParser
 * directly on section text through a RecordingSink. The tree has Top, holding Sub and five
 * bookmarks whose names include a comma, quotes, the word Menu and an empty name, plus an empty
 * Target folder. Export writes Top's subtree with a fixed date, so its output can be compared byte
 * for byte with kGolden. Import reads a file into Target, so round trips and merges are checked
 * through TreeText and Query.
 */
#include "ImpExpFixture.h"
#include "support/WriteLockHolder.h"
#include "RecordingSink.h"

#include "impexp/CExportMosaic.h"
#include "impexp/CImportMosaic.h"
#include "impexp/CMosaicParser.h"

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;
using tavlex_test::RecordingSink;

namespace {

struct MosaicTask : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            sub = b.AddFolder(top, "Sub");
            target = b.AddFolder(0, "Target");
            b.AddBookmark(sub, "Inner", "http://inner.example/");
            b.AddBookmark(top, "A", "http://a.example/?x=1,2");
            b.AddBookmark(top, "", "http://noname.example/");
            // Names the reader would take apart or for a link.
            b.AddBookmark(top, "Comma, name", "http://c.example/?a,b");
            b.AddBookmark(top, "Menu", "http://menu.example/");
            b.AddBookmark(top, " \"Quoted\"", "http://q.example/");
        });
    }
    bool Export(const QString& file) {
        CExportMosaic task;
        // The fixed date makes every item's date field the same on each run, so the golden text
        // can be compared exactly.
        task.SetDate(QDateTime(QDate(2026, 12, 16), QTime(14, 40, 40)));
        task.SetPath(file);
        task.SetTarget(Item(top), top);
        return task.Run();
    }
    bool Import(const QString& file) {
        CImportMosaic task;
        task.SetPath(file);
        task.SetTarget(Item(target), target);
        return task.Run();
    }
    long top = 0, sub = 0, target = 0;
};

// Each folder becomes a [User MenuN] section. Its bookmarks come first as ItemN=name,address,date,
// then one MENU item per sub-folder, so Top's five bookmarks take Item0 to Item4 and the link to
// Sub is Item5. Only the top section carries Menu_Type. Names holding a comma, a quote or the word
// Menu are quoted with inner quotes doubled; addresses are written as they stand, commas included.
const char kGolden[] =
    "[User Menu0]\r\n"
    "Menu_Name=Top\r\n"
    "Menu_Type=TOPLEVEL\r\n"
    "Item0=A,http://a.example/?x=1,2,26-Dec-350 14:40:40\r\n"
    "Item1=,http://noname.example/,26-Dec-350 14:40:40\r\n"
    "Item2=\"Comma, name\",http://c.example/?a,b,26-Dec-350 14:40:40\r\n"
    "Item3=\"Menu\",http://menu.example/,26-Dec-350 14:40:40\r\n"
    "Item4=\" \"\"Quoted\"\"\",http://q.example/,26-Dec-350 14:40:40\r\n"
    "Item5=MENU,UserMenu1\r\n"
    "[User Menu1]\r\n"
    "Menu_Name=Sub\r\n"
    "Item0=Inner,http://inner.example/,26-Dec-350 14:40:40\r\n";

} // namespace

TEST_F(MosaicTask, ExportWritesOneMenuPerFolderWithItemsThenLinks) {
    ASSERT_TRUE(Export(dir + "/out.hot"));
    EXPECT_EQ(ReadAll(dir + "/out.hot").toStdString(), std::string(kGolden));
}

TEST_F(MosaicTask, ASecondExportLeavesNoStaleItemsAndKeepsOtherSections) {
    const QString file = dir + "/old.hot";
    // The old file has a section that is not a menu, a longer User Menu0, and a User Menu1 holding
    // only a link as Item9.
    tavlex_test::WriteTestFile(file, "[Other]\r\nkeep=1\r\n\r\n[User Menu0]\r\nMenu_Name=Old\r\nMenu_Type=TOPLEVEL\r\n"
                                     "Item0=o0,http://o0/,d\r\nItem1=o1,http://o1/,d\r\nItem2=o2,http://o2/,d\r\n"
                                     "Item3=o3,http://o3/,d\r\n\r\n[User Menu1]\r\nItem9=MENU,UserMenu7\r\n");
    ASSERT_TRUE(Export(file));
    // A second export over its own output must also leave exactly one copy of each item.
    ASSERT_TRUE(Export(file));
    const QByteArray all = ReadAll(file);
    EXPECT_TRUE(all.startsWith("[Other]\r\nkeep=1\r\n\r\n[User Menu0]\r\nMenu_Name=Top\r\n")) << all.toStdString();
    EXPECT_FALSE(all.contains("o3")) << all.toStdString();
    // Item9 of the old User Menu1 is gone, although the new Menu1 writes only Item0.
    EXPECT_FALSE(all.contains("UserMenu7"));
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(TreeText(Item(target)), "Top[5]{Sub[1]{}}");
}

// A hotlist of megabytes is merged beside the window, which goes on
// answering; its other sections stay.
TEST_F(MosaicTask, AnExportIntoALargeHotlistKeepsTheWindowAnswering) {
    const QString file = dir + "/large.hot";
    QByteArray big = "[Other]\r\n";
    // 300000 keys give a file of several megabytes.
    for (int i = 0; i < 300000; ++i) big += "key" + QByteArray::number(i) + "=a value of some length " + QByteArray::number(i) + "\r\n";
    tavlex_test::WriteTestFile(file, big);
    qint64 gap = 0;
    {
        tavlex_test::GapMeter meter;
        ASSERT_TRUE(Export(file));
        // The meter's longest reading while the export runs is what must stay under 300 ms.
        gap = meter.longest();
    }
    // The shift by 20 gives the size in whole megabytes, rounded down.
    std::printf("[ gap      ] export into a %lld MB hotlist: longest gap %lld ms\n", (long long)(big.size() >> 20), (long long)gap);
    EXPECT_LT(gap, 300);
    const QByteArray all = ReadAll(file);
    // The last key of the large section survives the merge unchanged.
    EXPECT_TRUE(all.contains("\r\nkey299999=a value of some length 299999\r\n"));
    EXPECT_TRUE(all.contains("[User Menu1]\r\nMenu_Name=Sub\r\n"));
}

TEST_F(MosaicTask, ARoundTripGivesBackTheFoldersNamesAndAddresses) {
    ASSERT_TRUE(Export(dir + "/round.hot"));
    ASSERT_TRUE(Import(dir + "/round.hot"));
    EXPECT_EQ(TreeText(Item(target)), "Top[5]{Sub[1]{}}");
    const long copy = tree.GetItemFolderId(Item(target)->child(0));
    // Commas inside names and addresses, the empty name and the leading space and quotes all come
    // back exactly, in the exported order.
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id").arg(copy)),
              QString("A|http://a.example/?x=1,2\n|http://noname.example/\nComma, name|http://c.example/?a,b\n"
                      "Menu|http://menu.example/\n \"Quoted\"|http://q.example/"));
}

TEST(MosaicParser, MenusLinksAndItemsOfAHotlist) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        // A menu linking to itself and to its parent is read once.
        {"[User Menu0]\nMenu_Name=Top\nMenu_Type=TOPLEVEL\nItem0=MENU,UserMenu1\nItem1=MENU,UserMenu0\n"
         "[User Menu1]\nMenu_Name=Sub\nItem0=MENU,UserMenu1\nItem1=MENU,UserMenu0\nItem2=s,http://s/,d\n",
         "F(Top){ F(Sub){ B(s|http://s/|~) } }"},
        // Name and address without a date keep the address; a value without a comma is passed over.
        {"[M]\nMenu_Type=X\nMenu_Name=Top\nItem0=two,http://two/\nItem1=nocomma\nItem2=,\n",
         "F(Top){ B(two|http://two/|~) }"},
        // A short link names its section as it stands; a link to no section makes an empty folder.
        {"[M]\nmenu_type=TOPLEVEL\nMenu_Name=Top\nItem0=menu,Abc\nItem1=MENU,UserMenu9\n[abc]\nMenu_Name=Short\n",
         "F(Top){ F(Short){ } F(){ } }"},
        // Sections without a type are reached only by links; a file without types gives nothing.
        {"[User Menu1]\nMenu_Name=Lone\nItem0=a,http://a/,d\n", ""},
        // A quoted name holds commas and is no link; a quote that does not close a name is part of it.
        {"[M]\nMenu_Type=X\nMenu_Name=T\nItem0=\"a, \"\"b\"\"\",http://a/,d\nItem1=\"MENU\",http://m/,d\n"
         "Item2=\"x\"y,http://x/,d\nItem3=\"open,http://o/,d\n",
         "F(T){ B(a, \"b\"|http://a/|~) B(MENU|http://m/|~) B(\"x\"y|http://x/|~) B(\"open|http://o/|~) }"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        // The text is first split into sections by CIniProfile, then walked by the parser.
        CMosaicParser::Parse(CIniProfile::ParseSections(QString::fromUtf8(c.text)), sink);
        EXPECT_EQ(sink.tree(), QString::fromUtf8(c.tree)) << c.text;
    }
}

TEST(MosaicParser, AChainOfTwentyThousandMenusIsReadWhole) {
    QString text = "[User Menu0]\nMenu_Name=m0\nMenu_Type=TOPLEVEL\nItem0=MENU,UserMenu1\n";
    const int depth = 20000;
    for (int i = 1; i < depth; ++i)
        text += QString("[User Menu%1]\nMenu_Name=m%1\nItem0=b,http://b/,d\nItem1=MENU,UserMenu%2\n").arg(i).arg(i + 1);
    RecordingSink sink;
    CMosaicParser::Parse(CIniProfile::ParseSections(text), sink);
    // The last menu links to one that is not there: an empty folder below it.
    EXPECT_EQ(sink.maxDepth, depth + 1);
    EXPECT_EQ(sink.folders, depth + 1);
    EXPECT_EQ(sink.depth, 0);
    // Every menu except m0 holds one bookmark, which makes 19999.
    EXPECT_EQ(sink.bookmarks, depth - 1);
    EXPECT_EQ(sink.parts.mid(0, 4).join(' '), "F(m0){ F(m1){ B(b|http://b/|~) F(m2){");
    // The last part before the 20000 closing parts of the outer folders is the empty folder's
    // closing brace. The three parts just before those closings are m19999's bookmark, then the
    // opening and the closing of the empty folder.
    EXPECT_EQ(sink.parts.mid(sink.parts.size() - depth - 3, 3).join(' '), "B(b|http://b/|~) F(){ }");
}
