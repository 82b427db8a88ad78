/*
 * Checks that the Opera hotlist export, import and parser agree on one small tree. The fixture
 * builds folders and bookmarks with names that hold line breaks, a non-ASCII letter, an empty name
 * and an empty address. The export is compared byte for byte with a golden text. The exported file
 * is then imported under another folder and read back from the database. Separately, the parser is
 * fed hand-written texts, and a recording sink turns what it reports into a tree string.
 */
#include "ImpExpFixture.h"
#include "RecordingSink.h"

#include "impexp/CExportOpera.h"
#include "impexp/CImportOpera.h"
#include "impexp/COperaParser.h"

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;
using tavlex_test::RecordingSink;

namespace {

// Top holds Sub and four bookmarks, and Sub holds one. Target starts empty and receives the round
// trip's import.
struct OperaTask : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            top = b.AddFolder(0, "Top");
            sub = b.AddFolder(top, "Sub\r\nfolder");
            target = b.AddFolder(0, "Target");
            b.AddBookmark(sub, "Inner", "http://inner.example/");
            b.AddBookmark(top, "A \u00e9", "http://a.example/?q=1");
            b.AddBookmark(top, "", "http://noname.example/");
            b.AddBookmark(top, "No address", "");
            b.AddBookmark(top, "Two\r\nlines\nhere\rtoo", "http://lines.example/");
        });
    }
    // Folder ids, set by the builder in SetUp; top is the export source and target the import
    // destination.
    long top = 0, sub = 0, target = 0;
};

// Each record is a blank line, a #FOLDER or #URL key, then tab-indented fields ending in CR LF,
// and "-" closes a folder, so Sub's bookmark and its "-" come before Top's own bookmarks. Every
// line break in a name becomes one blank: "Two\r\nlines\nhere\rtoo" gives "Two lines here too".
// The empty name is written as Untitled, and the bookmark without an address has no record.
const char kOperaGolden[] =
    "Opera Hotlist version 2.0\r\n"
    "Options: encoding = utf8, version=3\r\n"
    "\r\n#FOLDER\r\n\tNAME=Top\r\n\tCREATED=0\r\n\tVISITED=0\r\n\tORDER=0\r\n\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "\r\n#FOLDER\r\n\tNAME=Sub folder\r\n\tCREATED=0\r\n\tVISITED=0\r\n\tORDER=0\r\n\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "\r\n#URL\r\n\tNAME=Inner\r\n\tURL=http://inner.example/\r\n\tCREATED=\r\n\tVISITED=0\r\n\tORDER=0\r\n"
    "\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "-\r\n"
    "\r\n#URL\r\n\tNAME=A \xC3\xA9\r\n\tURL=http://a.example/?q=1\r\n\tCREATED=\r\n\tVISITED=0\r\n\tORDER=0\r\n"
    "\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "\r\n#URL\r\n\tNAME=Untitled\r\n\tURL=http://noname.example/\r\n\tCREATED=\r\n\tVISITED=0\r\n\tORDER=0\r\n"
    "\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "\r\n#URL\r\n\tNAME=Two lines here too\r\n\tURL=http://lines.example/\r\n\tCREATED=\r\n\tVISITED=0\r\n"
    "\tORDER=0\r\n\tDESCRIPTION=\r\n\tSHORT NAME=\r\n"
    "-\r\n";

} // namespace

TEST_F(OperaTask, ExportWritesTheHeaderAndOneRecordPerFolderAndAddress) {
    CExportOpera task;
    task.SetPath(dir + "/out.adr");
    task.SetTarget(Item(top), top);
    ASSERT_TRUE(task.Run());
    EXPECT_EQ(ReadAll(dir + "/out.adr").toStdString(), std::string(kOperaGolden));
    EXPECT_EQ(task.GetItemCount(), 5);   // the row without an address counts too
}

// Exports Top, imports the file under Target, and checks the folder tree and the stored rows of
// the copy.
TEST_F(OperaTask, ARoundTripGivesBackTheFoldersNamesAndAddresses) {
    CExportOpera out;
    out.SetPath(dir + "/round.adr");
    out.SetTarget(Item(top), top);
    ASSERT_TRUE(out.Run());
    CImportOpera in;
    in.SetPath(dir + "/round.adr");
    in.SetTarget(Item(target), target);
    ASSERT_TRUE(in.Run()) << in.GetError().toStdString();
    // A line break would end the record; each one reads back as one blank.
    EXPECT_EQ(TreeText(Item(target)), "Top[3]{Sub folder[1]{}}");
    // The imported Top is Target's first child; its rows in id order show Untitled for the empty
    // name and no row for the address-less bookmark.
    const long copy = tree.GetItemFolderId(Item(target)->child(0));
    EXPECT_EQ(Query(QString("select url_name, url_address from tx_url where url_type_id = %1 order by url_id").arg(copy)),
              QString("A \u00e9|http://a.example/?q=1\nUntitled|http://noname.example/\nTwo lines here too|http://lines.example/"));
}

// Each case's text goes straight to the parser; the sink prints folders as F(name){ ... } and
// bookmarks as B(name|address|...).
TEST(OperaParser, RecordsAreReadByKeyWhereverTheirKeysStand) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        // What the browser writes: ids and dates before the name, options, a trash folder, separators.
        {"Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n#FOLDER\n\tID=11\n\tNAME=Trash\n"
         "\tCREATED=1000\n\tTRASH FOLDER=YES\n\n-\n\n#FOLDER\n\tID=12\n\tNAME=News\n\tEXPANDED=YES\n\n#URL\n\tID=13\n"
         "\tNAME=Example\n\tURL=http://example.com/\n\tCREATED=1000\n\tDESCRIPTION=d\n\n#SEPERATOR\n\tID=14\n\tNAME=x\n\n"
         "#URL\n\tID=15\n\tURL=http://noname.example/\n-\n#URL\n\tNAME=Loose\n\tURL=https://loose.example/\n",
         "F(Trash){ } F(News){ B(Example|http://example.com/|~) B(|http://noname.example/|~) } "
         "B(Loose|https://loose.example/|~)"},
        // Keys in any case, after blanks; SHORT NAME is not NAME; values keep their trailing blanks.
        {"#url\n  name=a b  \n  SHORT NAME=s\n  url=http://a/\n", "B(a b  |http://a/|~)"},
        // More closings than folders: the rest of the file is not read.
        {"#FOLDER\nNAME=F\n-\n-\n#URL\nNAME=late\nURL=http://late/\n", "F(F){ }"},
        // A folder left open is closed at the end; a record without name or address adds nothing.
        {"#FOLDER\nNAME=Open\n#URL\nCREATED=1\n#FOLDER\nNAME=Inner", "F(Open){ F(Inner){ } }"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        // The parser takes decoded text, so these cases test only record and key handling, not
        // encodings.
        COperaParser::Parse(QString::fromUtf8(c.text), sink);
        EXPECT_EQ(sink.tree(), QString::fromUtf8(c.tree)) << c.text;
    }
}
