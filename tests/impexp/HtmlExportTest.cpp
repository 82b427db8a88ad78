/*
 * Checks the HTML and CHM exporters on real files. ExportFixture builds a bookmark file, opens it
 * in a tree view, and Export points a task at one folder and an output directory before running
 * it; tests then compare the written pages whole or by fragments. The ChmProject tests call
 * CExportChm's static text builders directly: contents, index, project, name, title, page title
 * and page listing. FakeCompiler writes a shell script that records its working folder and
 * arguments, so later tests can check how the compiler is started and how its failures, output and
 * Cancel are reported. CompiledHelpTitle reads the title back out of a file made by chmcmd when
 * that tool is installed.
 */
#include "impexp/CExportChm.h"
#include "impexp/CExportHtml.h"
#include "impexp/CImpExpProgressDlg.h"

#include "platform/SettingsStore.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"
#include "uikit/ScreenDir.h"
#include "views/CTabClassView.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <QtEndian>

#include <cerrno>
#include <csignal>

using tavlex_test::BookmarkFileBuilder;

namespace {

// The "<missing>" marker makes a failed comparison show that the file is absent rather than empty.
QString Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

// Expected texts are written with "\n" and the exporter writes CRLF. Every "\n" is replaced, so
// this is only fit for texts that hold no "\r".
QString Crlf(QString text) { return text.replace("\n", "\r\n"); }

// The page of a folder without sub-folders and bookmarks, line by line.
const char* const kEmptyPage =
    "<html>\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "\n"
    "<style type=\"text/css\">\n"
    "<!--\n"
    "A:link{text-decoration:none;font-size:9pt; color: #0000FF}\n"
    "A:visited{text-decoration:none;font-size:9pt; color: #BF0000}\n"
    "A:active{text-decoration:none;font-size:9t; color: #0000FF}\n"
    "A:hover{text-decoration: underline; font-size:9pt; color: #FF0000}\n"
    "body,table{font-size:9pt}tr,td{font-size:9pt}\n"
    "tr { line-height: normal}table { line-height: normal}.tb {  line-height: 1px}\n"
    "-->\n"
    "</style>\n"
    "\n"
    "<title>精彩网址导航-Empty &amp; &lt;new&gt;</title>\n"
    "\n"
    "</head>\n"
    "\n"
    "<body bgcolor=\"#E1E1E1\" topmargin=\"8\">\n"
    "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" bgcolor=\"#9EE0B9\" bordercolorlight=\"#000000\" bordercolordark=\"#FFFFFF\">\n"
    "  <tr>\n"
    "    <td width=\"100%\" align=\"center\" colspan=\"5\"><strong><span style=\"font-size: 16pt; font-family: MS Sans Serif\">Empty &amp; &lt;new&gt;</td>\n"
    "  </tr>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "  </tr>\n"
    "</table>\n"
    "<table border=\"0\" width=\"100%\" cellspacing=\"0\">\n"
    "  <tr>\n"
    "    <td width=\"100%\" height=\"10\"></td>\n"
    "  </tr>\n"
    "  <tr>\n"
    "    <td width=\"100%\" align=\"center\"><strong><span style=\"font-size: 16pt; font-family: MS Sans Serif\">URL hotlist</td>\n"
    "  </tr>\n"
    "  <tr>\n"
    "    <td width=\"100%\" height=\"10\"></td>\n"
    "  </tr>\n"
    "  <tr>\n"
    "    <td width=\"100%\">\n"
    "    <table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" bgcolor=\"#D9E9EA\" >"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "<td width=\"20%\" align=\"center\"> </td>\n"
    "   </table>\n"
    "    </td>\n"
    "  </tr>\n"
    "</table>\n"
    "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" >\n"
    "  <tr>\n"
    "  \t<td width=\"100%\" colspan=\"3\" height=\"10\"></td>\n"
    "  </tr>\n"
    "  <tr>\n"
    "    <td width=\"100%\" align=\"center\"><em><strong><font color=\"#3C4F47\">－－－this HTML file is created by“<a href=\"http://maker.example/?a=1&amp;b=2\">Tavlex</a>”automatically－－－</font></strong></em></td>\n"
    "  </tr>\n"
    "</table>\n"
    "</body>\n"
    "</html>";

struct ExportFixture : ::testing::Test {
    void SetUp() override {
        // The home page setting becomes the footer link. Its "&" must come out as "&amp;" in the
        // expected page.
        platform::SettingsStore::instance().WriteProfileString("General", "HomePage", "http://maker.example/?a=1&b=2");
        base = tavlex_test::MakeTempSubdir("htmlexport");
        // The blank in the folder name puts a space into every output path.
        out = base + "/out dir";
        ASSERT_TRUE(QDir().mkpath(out));
        file = std::make_unique<BookmarkFileBuilder>(base + "/book.tx");
        ASSERT_TRUE(file->ok());
    }
    void OpenTree() {
        // The builder is closed before the tree opens the same file.
        file->Close();
        ASSERT_TRUE(tree.AddDBFile(file->path(), "tx_type", "type_id", "parent_id", "type_name", "edit_flag", 0));
        SetFolderTreeView(&tree);
    }
    void TearDown() override { SetFolderTreeView(nullptr); }
    template <class Task>
    bool Export(Task& task, long folderId) {
        // Looks up the folder's tree item under the first file node, then gives the task the tree,
        // the item with its id, and the output folder.
        QTreeWidgetItem* item = tree.FindFolderItem(folderId, true, tree.GetFileNode(0));
        EXPECT_NE(item, nullptr);
        task.SetTree(&tree);
        task.SetTarget(item, folderId);
        task.SetPath(out);
        return task.Run();
    }

    QString base, out;
    std::unique_ptr<BookmarkFileBuilder> file;
    CTabClassView tree;
};

TEST_F(ExportFixture, EmptyFolderPageIsTheTemplateWithFillerOnly) {
    // The label holds "&", "<" and ">", which must be escaped both in the title and in the
    // heading.
    const long empty = file->AddFolder(0, "Empty & <new>");
    OpenTree();
    CExportHtml task;
    ASSERT_TRUE(Export(task, empty));
    EXPECT_EQ(Read(out + "/index.htm"), Crlf(QString::fromUtf8(kEmptyPage)));
    // An empty folder produces only its index page.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"index.htm"});
    EXPECT_TRUE(task.GetError().isEmpty());
}

// Five cells make a row, so six sub-folders take two rows: F plus four filler cells. Pages are
// numbered depth first: A is 1, its child A1 is 2, then B to F are 3 to 7. With index.htm that
// makes 8 pages.
TEST_F(ExportFixture, SixSubFoldersMakeTwoRowsAndPagesAreNumberedDepthFirst) {
    const long top = file->AddFolder(0, "Top");
    const long a = file->AddFolder(top, " A \"quoted\" ");
    file->AddFolder(a, "A1");
    for (const char* n : {"B", "C", "D", "E", "F"}) file->AddFolder(top, n);
    // Blanks around the name and the address are trimmed, and both are escaped. An empty name is
    // shown as "Untitled". An empty address stays empty.
    file->AddBookmark(top, "  R&D <site>  ", "  http://r.example/?x=1&y=\"2\"  ");
    file->AddBookmark(top, "", "http://noname.example/");
    file->AddBookmark(top, "no address", "");
    OpenTree();
    CExportHtml task;
    ASSERT_TRUE(Export(task, top));
    const QString index = Read(out + "/index.htm");
    // Sub-folder cells open in the same window ("_self"); bookmark cells, below, open a new one
    // ("_blank").
    const QString cell = "<td width=\"20%\" align=\"center\"><a href=\"%1.htm\"  target=\"_self\">%2</a></td>\r\n";
    const QString empty = "<td width=\"20%\" align=\"center\"> </td>\r\n";
    // A gets 1.htm, its child A1 2.htm, then B 3.htm on.
    const QString rows = "  </tr>\r\n  <tr>\r\n" + cell.arg(1).arg("A &quot;quoted&quot;") + cell.arg(3).arg("B") +
                         cell.arg(4).arg("C") + cell.arg(5).arg("D") + cell.arg(6).arg("E") + "  </tr>\r\n  <tr>\r\n" +
                         cell.arg(7).arg("F") + empty + empty + empty + empty + "  </tr>\r\n</table>\r\n";
    EXPECT_TRUE(index.contains(rows)) << index.toStdString();
    const QString url = "<td width=\"20%\" align=\"center\"><a href=\"%1\"  target=\"_blank\">%2</a></td>\r\n";
    // Three bookmarks plus two filler cells fill one row of five.
    const QString bookmarks = "bgcolor=\"#D9E9EA\" >  <tr>\r\n" +
                              url.arg("http://r.example/?x=1&amp;y=&quot;2&quot;", "R&amp;D &lt;site&gt;") +
                              url.arg("http://noname.example/", "Untitled") + url.arg("", "no address") + empty +
                              empty + "   </table>\r\n";
    EXPECT_TRUE(index.contains(bookmarks)) << index.toStdString();
    // The title takes the label as the tree shows it (the tree drops trailing blanks).
    EXPECT_TRUE(Read(out + "/1.htm").contains("<title>精彩网址导航- A &quot;quoted&quot;</title>"));
    EXPECT_TRUE(Read(out + "/2.htm").contains("<title>精彩网址导航-A1</title>"));
    EXPECT_TRUE(Read(out + "/3.htm").contains("<title>精彩网址导航-B</title>"));
    EXPECT_TRUE(Read(out + "/1.htm").contains(cell.arg(2).arg("A1")));
    EXPECT_EQ(QDir(out).entryList({"*.htm"}, QDir::Files).size(), 8);

    // The page as a browser-like renderer shows it.
    QTextDocument doc;
    doc.setHtml(index);
    doc.setTextWidth(900);
    QImage shot(900, int(doc.size().height()) + 1, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    doc.drawContents(&painter);
    painter.end();
    EXPECT_TRUE(shot.save(uikit_test::ScreenDir() + "/html_export_index.png"));
    EXPECT_TRUE(doc.toPlainText().contains("R&D <site>"));
}

TEST_F(ExportFixture, BookmarkCellsTrimUnicodeBlanksAndWriteEveryLineEndAsCrLf) {
    const struct {
        const char* name;
        const char* address;
        const char* cell;   // the name and address as the cell shows them
    } cases[] = {
        {"Café & crème", "http://é.example/?a=<b>", "<a href=\"http://é.example/?a=&lt;b&gt;\"  target=\"_blank\">Café &amp; crème</a>"},
        {"\u00A0\u3000Wide\u3000 ", "\t http://wide.example/\u00A0", "<a href=\"http://wide.example/\"  target=\"_blank\">Wide</a>"},
        {"Ends in NEL\u0085", "http://nel.example/", "<a href=\"http://nel.example/\"  target=\"_blank\">Ends in NEL</a>"},
        {"\u00A0", "http://blank.example/", "<a href=\"http://blank.example/\"  target=\"_blank\">Untitled</a>"},
        {" one\rtwo\nthree\r\nfour ", "", "<a href=\"\"  target=\"_blank\">one\r\ntwo\r\nthree\r\nfour</a>"},
        {"日本語 \u00E9", " http://x.example/\"q\" ", "<a href=\"http://x.example/&quot;q&quot;\"  target=\"_blank\">日本語 é</a>"},
    };
    const long top = file->AddFolder(0, "Top");
    for (const auto& c : cases) file->AddBookmark(top, QString::fromUtf8(c.name), QString::fromUtf8(c.address));
    OpenTree();
    CExportHtml task;
    ASSERT_TRUE(Export(task, top));
    const QString index = Read(out + "/index.htm");
    for (const auto& c : cases)
        EXPECT_TRUE(index.contains("<td width=\"20%\" align=\"center\">" + QString::fromUtf8(c.cell) + "</td>\r\n"))
            << c.name << "\n" << index.toStdString();
    // Every bookmark counts as one item, including those with a blank name or an empty address.
    EXPECT_EQ(task.GetItemCount(), long(std::size(cases)));
}

TEST_F(ExportFixture, APageThatCannotBeWrittenIsReportedAndItsLinkStays) {
    const long top = file->AddFolder(0, "Top");
    file->AddFolder(top, "A");
    const long b = file->AddFolder(top, "B");
    file->AddFolder(b, "B1");
    OpenTree();
    // B's page, 2.htm, cannot be written because a folder holds its name. A is 1.htm and B1 would
    // be 3.htm.
    ASSERT_TRUE(QDir().mkpath(out + "/2.htm"));   // a folder where B's page would go
    CExportHtml task;
    // The run still succeeds. The link to B stays on the index page, while B's page and B's whole
    // sub-tree are skipped and listed in the error.
    ASSERT_TRUE(Export(task, top));
    EXPECT_TRUE(Read(out + "/index.htm").contains("<a href=\"2.htm\"  target=\"_self\">B</a>"));
    EXPECT_FALSE(QFile::exists(out + "/3.htm")) << "the page's sub-tree is left out";
    EXPECT_EQ(task.FailedPages(), QStringList{"2.htm"});
    EXPECT_EQ(task.GetError(), "These pages could not be written:\n2.htm\n" + out + "/2.htm is a folder, not a file.");

    CExportHtml nowhere;
    // An output folder that does not exist makes Run fail on the first file.
    out = base + "/no such dir";
    EXPECT_FALSE(Export(nowhere, top));
    EXPECT_TRUE(nowhere.GetError().startsWith("Failed to create the file")) << nowhere.GetError().toStdString();
}

TEST(ChmProject, TheProjectTexts) {
    const QList<ChmPageInfo> pages = {{"1.htm", "精彩网址导航-A &amp; \"B\""}, {"About.htm", "Overview"},
                                      {"index.htm", "精彩网址导航-Top"}, {"index.html.htm", "x"}};
    // The contents file always starts with the About and Contents entries, then an entry for the
    // label pointing at index.htm. Each page follows with its title and "   (file)". Only the
    // exact name index.htm is left out, so index.html.htm stays. Non-ASCII characters become
    // decimal references, and '"' becomes "&quot;".
    EXPECT_EQ(CExportChm::ContentsText("My <Links>", pages),
              "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n"
              "<meta name= \"GENERATOR\" content = \"Microsoft& reg; HTML Help Workshop 4.1\">\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
              "<!-- Sitemap 1.0 -->\n</HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n"
              "    <param name=\"Window Styles\" value=\"0x800225\">\n</OBJECT>\n<UL>\n"
              "    <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"About Tavlex\">\n"
              "            <param name=\"Local\" value=\"About.htm\">\n            <param name=\"ImageNumber\" value=\"16\">\n"
              "            </OBJECT>\n"
              "    <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"Contents\">\n"
              "            <param name=\"Local\" value=\"index.htm\">\n            <param name=\"ImageNumber\" value=\"22\">\n"
              "            </OBJECT>\n"
              "   <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"My &lt;Links&gt;\">\n"
              "            <param name=\"Local\" value=\"index.htm\">\n            </OBJECT>\n    <UL>\n"
              "   <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"&#31934;&#24425;&#32593;&#22336;&#23548;&#33322;-A &amp; &quot;B&quot;   (1.htm)\">\n"
              "        <param name=\"Local\" value=\"1.htm\">\n        </OBJECT>\n"
              "   <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"Overview   (About.htm)\">\n"
              "        <param name=\"Local\" value=\"About.htm\">\n        </OBJECT>\n"
              "   <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"x   (index.html.htm)\">\n"
              "        <param name=\"Local\" value=\"index.html.htm\">\n        </OBJECT>\n"
              "    </UL>\n</UL>\n</BODY>\n</HTML>");
    // Unlike the contents file, the index lists index.htm itself, and it puts four blanks before
    // the file name instead of three.
    EXPECT_EQ(CExportChm::IndexText(pages.mid(1, 2)),
              "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n"
              "<meta name= \"GENERATOR\" content= \"Microsoft& reg; HTML Help Workshop 4.1\">\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<!-- Sitemap 1.0 -->\n"
              "</HEAD><BODY>\n<UL>\n"
              "    <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"Overview    (About.htm)\">\n"
              "        <param name=\"Local\" value=\"About.htm\">\n        </OBJECT>\n"
              "    <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"&#31934;&#24425;&#32593;&#22336;&#23548;&#33322;-Top    (index.htm)\">\n"
              "        <param name=\"Local\" value=\"index.htm\">\n        </OBJECT>\n"
              "</UL>\n</BODY>\n</HTML>");
    // The [Files] section lists the given pages in the order given. The title ends with the date
    // as day, month and year, unpadded and joined by dashes.
    EXPECT_EQ(CExportChm::ProjectText("Links", "Links", QDate(2026, 3, 7), pages.mid(0, 3)),
              "[Options]\nCompatibility = 1.1 Or later\nCompiled file = Links.chm\nContents file= Links.hhc\n"
              "Default Font=,8,0\nDefault Window = main\nDefault topic=index.htm\nDisplay compile progress=Yes\n"
              "Enhanced decompilation = Yes\nError log file=Error.log\nFull-text search=Yes\nIndex file = Links.hhk\n"
              "Language=0x804 \xE4\xB8\xAD\xE6\x96\x87(\xE4\xB8\xAD\xE5\x9B\xBD)\nTitle =\"Links  -Compiled by Pelorin Tavlex 1.0 7-3-2026\"\n[WINDOWS]\n"
              "main=\"Links  -Compiled by Pelorin Tavlex 1.0 7-3-2026\", \"Links.hhc\", \"Links.hhk\", \"index.htm\", "
              "\"index.htm\",,,,,0x21520,185,0x387e,[47,25,800,449],0xb0000,,,,,,0\n[Files]\n"
              "1.htm\nAbout.htm\nindex.htm\n[INFOTYPES]");

    const struct {
        const char* label;
        const char* name;
    } names[] = {{"My Links", "My Links"}, {"", "Untitled"}, {"..", "Untitled"}, {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
                 {"tab\there", "tab_here"}, {"; rm -rf ~", "; rm -rf ~"}};
    for (const auto& n : names) EXPECT_EQ(CExportChm::ProjectName(n.label), QString::fromUtf8(n.name)) << n.label;
}

TEST(ChmProject, TitlesShowTheLabelInWhatEachFileDeclares) {
    const struct {
        const char* label;
        const char* title;
    } titles[] = {{"", "Untitled"}, {"a\r\nb\nc\rd", "a b c d"}, {"say \"hi\"", "say 'hi'"}, {"Caf\u00e9", "Caf\u00e9"}};
    for (const auto& t : titles)
        EXPECT_EQ(CExportChm::ProjectTitle(QString::fromUtf8(t.label)), QString::fromUtf8(t.title)) << t.label;

    const QString label = QString::fromUtf8("Caf\u00e9\r\n\u65e5\u672c \"x\" & co");
    const QString name = CExportChm::ProjectName(label);
    // Here, unlike in the title, "\r" and "\n" are each replaced, so "\r\n" yields two
    // underscores.
    EXPECT_EQ(name, QString::fromUtf8("Caf\u00e9__\u65e5\u672c _x_ & co"));
    const QList<ChmPageInfo> pages = {{"index.htm", QString::fromUtf8("\u7cbe-Caf\u00e9 &amp; \U0001F600")},
                                      {"1.htm", "plain"}};
    // Contents and index: ASCII that says it is UTF-8, the rest as character references.
    const QString contents = CExportChm::ContentsText(label, pages);
    const QString index = CExportChm::IndexText(pages);
    for (const QString& text : {contents, index}) {
        EXPECT_TRUE(text.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
        // Both texts must be pure ASCII: the round trip through Latin-1 and the per-character
        // check both reject anything at 0x80 or above.
        EXPECT_EQ(QString::fromLatin1(text.toLatin1()), text);
        for (const QChar c : text) EXPECT_LT(c.unicode(), 0x80) << text.toStdString();
    }
    EXPECT_TRUE(contents.contains("<param name=\"Name\" value=\"Caf&#233; &#26085;&#26412; 'x' &amp; co\">\n"
                                  "            <param name=\"Local\" value=\"index.htm\">"))
        << contents.toStdString();
    // A character outside the 16-bit range, the emoji, is written as one reference for the whole
    // code point, not as two for its surrogate halves.
    EXPECT_TRUE(index.contains("value=\"&#31934;-Caf&#233; &amp; &#128512;    (index.htm)\">")) << index.toStdString();
    // The viewer reads those references back as the title.
    QTextDocument doc;
    doc.setHtml("<p>Caf&#233; &#26085;&#26412; 'x' &amp; co</p>");
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("Caf\u00e9 \u65e5\u672c 'x' & co"));

    // The project: one encoding, UTF-8, for its file names and its title.
    const QByteArray project = CExportChm::ProjectText(name, label, QDate(2026, 3, 7), pages);
    const QByteArray file = name.toUtf8();
    const QByteArray caption = QString::fromUtf8("Caf\u00e9 \u65e5\u672c 'x' & co  -Compiled by Pelorin Tavlex 1.0 7-3-2026").toUtf8();
    EXPECT_TRUE(project.contains("Compiled file = " + file + ".chm\nContents file= " + file + ".hhc\n"));
    EXPECT_TRUE(project.contains("Language=0x804 " + QString::fromUtf8("\u4e2d\u6587(\u4e2d\u56fd)").toUtf8() +
                                 "\nTitle =\"" + caption + "\"\n"));
    EXPECT_TRUE(project.contains("main=\"" + caption + "\", \"" + file + ".hhc\", \"" + file + ".hhk\", "));
    // Decoding and re-encoding must give the same bytes back, so no part of the project is in
    // another encoding.
    EXPECT_EQ(QString::fromUtf8(project).toUtf8(), project) << "the whole project reads as UTF-8";
}

TEST(ChmProject, PageTitlesAreReadFromTheirLine) {
    const QString dir = tavlex_test::MakeTempSubdir("titles");
    const struct {
        const char* file;
        const char* text;
        const char* title;
    } cases[] = {
        {"a.htm", "<html>\r\n<TITLE>Upper</Title>\r\n", "Upper"},
        {"b.htm", "<title>split\r\n</title>\r\n", ""},
        {"c.htm", "no title here\r\n", ""},
        {"d.htm", "x<title>one</title><title>two</title>\r\n", "one"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/" + c.file, c.text));
        EXPECT_EQ(CExportChm::ReadPageTitle(dir + "/" + c.file), QString(c.title)) << c.file;
    }
    // A file that cannot be opened gives an empty title, not an error.
    EXPECT_EQ(CExportChm::ReadPageTitle(dir + "/missing.htm"), "");
    ASSERT_TRUE(tavlex_test::WriteTestFile(dir + "/e.html", "<title>not a page</title>"));
    QStringList listed;
    for (const auto& p : CExportChm::ListPages(dir)) listed << p.fileName;
    // Only ".htm" files are listed, in name order; the ".html" file is left out.
    EXPECT_EQ(listed, (QStringList{"a.htm", "b.htm", "c.htm", "d.htm"}));
}

// A compiler that records its folder and arguments, makes the .chm unless told
// not to, and exits with the given code.
QString FakeCompiler(const QString& dir, int exitCode, bool makeChm) {
    const QString path = dir + "/fakechm";
    // The script writes its working folder to "$0.cwd", empties "$0.args", then appends each
    // argument on its own line, so the test sees the exact argument list.
    QString script = "#!/bin/sh\npwd > \"$0.cwd\"\n: > \"$0.args\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n";
    // Strips ".hhp" from the first argument and makes an empty .chm by that name, relative to the
    // folder it runs in.
    if (makeChm) script += "n=\"$1\"; : > \"${n%.hhp}.chm\"\n";
    script += QString("exit %1\n").arg(exitCode);
    EXPECT_TRUE(tavlex_test::WriteTestFile(path, script.toUtf8()));
    // Owner-only permissions that include execute, so the script can be run directly.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST_F(ExportFixture, TheCompilerRunsInTheFolderWithTheProjectAsOneArgument) {
    const long top = file->AddFolder(0, "My \"Links\"");
    file->AddFolder(top, "Sub");
    file->AddBookmark(top, "one", "http://one.example/");
    const long dash = file->AddFolder(0, "-opt");
    OpenTree();
    ASSERT_TRUE(tavlex_test::WriteTestFile(out + "/old.htm", "<html><title>Old page</title></html>\r\n"));
    const QString bin = tavlex_test::MakeTempSubdir("bin");
    platform::SettingsStore& store = platform::SettingsStore::instance();
    store.WriteProfileString("Export", "HelpCompiler", FakeCompiler(bin, 0, true));
    CExportChm task;
    ASSERT_TRUE(Export(task, top)) << task.GetError().toStdString();
    EXPECT_TRUE(task.GetError().isEmpty()) << task.GetError().toStdString();
    // The quotes in the label become underscores in the project's name.
    const QString name = "My _Links_";
    // The project is passed as one argument, a bare file name relative to the working folder.
    EXPECT_EQ(Read(bin + "/fakechm.args"), name + ".hhp\n");
    // Compared as canonical paths, since the recorded folder and the test's path may spell the
    // same folder differently.
    EXPECT_EQ(Read(bin + "/fakechm.cwd").trimmed(), QDir(out).canonicalPath());
    for (const char* suffix : {".hhc", ".hhk", ".hhp", ".chm"}) EXPECT_TRUE(QFile::exists(out + "/" + name + suffix)) << suffix;
    EXPECT_EQ(Read(out + "/About.htm").toUtf8(), CExportChm::AboutPage());
    EXPECT_TRUE(CExportChm::AboutPage().contains("<title>Overview</title>"));
    const QString project = Read(out + "/" + name + ".hhp");
    // The project file is written with CRLF. Its [Files] section lists every .htm in the folder,
    // old.htm included, which was there before the export.
    EXPECT_TRUE(project.endsWith("[Files]\r\n1.htm\r\nAbout.htm\r\nindex.htm\r\nold.htm\r\n[INFOTYPES]")) << project.toStdString();
    // The old page's title is read from its own file into the contents.
    EXPECT_TRUE(Read(out + "/" + name + ".hhc").contains("value=\"Old page   (old.htm)\""));

    // A label that reads like an option still reaches the compiler as the project.
    CExportChm dashed;
    out = base + "/dashed";
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(Export(dashed, dash)) << dashed.GetError().toStdString();
    // A name starting with "-" is passed as "./-opt.hhp", so it cannot be taken for an option.
    EXPECT_EQ(Read(bin + "/fakechm.args"), "./-opt.hhp\n");
    out = base + "/out dir";

    // A failing compiler, one that makes nothing, and a missing one are reported.
    const struct {
        int code;
        bool makes;
        const char* says;
    } failures[] = {{3, true, "it ended with the exit code 3"}, {0, false, "it made no CHM file"}};
    for (const auto& f : failures) {
        store.WriteProfileString("Export", "HelpCompiler", FakeCompiler(bin, f.code, f.makes));
        CExportChm failing;
        EXPECT_FALSE(Export(failing, top));
        EXPECT_TRUE(failing.GetError().startsWith("Failed to compile the CHM file")) << failing.GetError().toStdString();
        EXPECT_TRUE(failing.GetError().contains(f.says)) << failing.GetError().toStdString();
    }
    // A compiler name that cannot be found is reported as missing before anything runs.
    store.WriteProfileString("Export", "HelpCompiler", "no-such-help-compiler");
    CExportChm missing;
    EXPECT_FALSE(Export(missing, top));
    EXPECT_TRUE(missing.GetError().startsWith("The HTML Help compiler \"no-such-help-compiler\" was not found"))
        << missing.GetError().toStdString();
}

TEST_F(ExportFixture, ALabelWithALineBreakTitlesThePageAndTheProject) {
    const long top = file->AddFolder(0, "Two\r\nlines");
    file->AddBookmark(top, "name\r\nwrapped", "http://one.example/");
    OpenTree();
    const QString bin = tavlex_test::MakeTempSubdir("bin");
    platform::SettingsStore::instance().WriteProfileString("Export", "HelpCompiler", FakeCompiler(bin, 0, true));
    CExportChm task;
    ASSERT_TRUE(Export(task, top)) << task.GetError().toStdString();
    const QString page = Read(out + "/index.htm");
    EXPECT_TRUE(page.contains("<title>精彩网址导航-Two lines</title>\r\n")) << page.toStdString();
    // A value's own line end is written once.
    EXPECT_TRUE(page.contains("<span style=\"font-size: 16pt; font-family: MS Sans Serif\">Two\r\nlines</td>\r\n"));
    EXPECT_TRUE(page.contains(">name\r\nwrapped</a></td>\r\n"));
    EXPECT_FALSE(page.contains("\r\r")) << page.toStdString();
    EXPECT_EQ(CExportChm::ReadPageTitle(out + "/index.htm"), QString::fromUtf8("精彩网址导航-Two lines"));
    // The project name replaces "\r" and "\n" each with "_", so the files are named "Two__lines".
    const QString contents = Read(out + "/Two__lines.hhc");
    EXPECT_TRUE(contents.contains("<param name=\"Name\" value=\"Two lines\">")) << contents.toStdString();
    EXPECT_TRUE(Read(out + "/Two__lines.hhk").contains("-Two lines    (index.htm)"));
    EXPECT_TRUE(Read(out + "/Two__lines.hhp").contains("Title =\"Two lines  -Compiled by"));
}

TEST_F(ExportFixture, TheCompilersOutputIsToldAndCancelStopsIt) {
    const long top = file->AddFolder(0, "Links");
    OpenTree();
    const QString bin = tavlex_test::MakeTempSubdir("bin");
    const QString compiler = bin + "/fakechm";
    platform::SettingsStore::instance().WriteProfileString("Export", "HelpCompiler", compiler);
    const auto writeCompiler = [&](const QByteArray& body) {
        ASSERT_TRUE(tavlex_test::WriteTestFile(compiler, "#!/bin/sh\n" + body));
        QFile::setPermissions(compiler, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };

    // Both the error stream and the normal output are collected and appended, in that order here,
    // after "The compiler said:".
    writeCompiler("echo 'Error: the topic x.htm was not found' >&2\necho '1 error'\nexit 2\n");
    CExportChm failing;
    EXPECT_FALSE(Export(failing, top));
    // The path in the message uses the platform's native separators.
    EXPECT_EQ(failing.GetError(), QString("Failed to compile the CHM file %1/Links.chm: it ended with the exit code 2."
                                          "\n\nThe compiler said:\nError: the topic x.htm was not found\n1 error")
                                      .arg(QDir::toNativeSeparators(out)));

    // A compiler that says a great deal: the message shows the end of it.
    writeCompiler("echo 'the first line'\nseq 1 2000000\necho 'Error: the last word'\nexit 2\n");
    CExportChm talkative;
    EXPECT_FALSE(Export(talkative, top));
    const QString said = talkative.GetError();
    EXPECT_TRUE(said.endsWith("1999999\n2000000\nError: the last word")) << said.right(200).toStdString();
    EXPECT_FALSE(said.contains("the first line"));
    EXPECT_LT(said.size(), CExportChm::kMaxOutputChars + 200);

    // A compiler that never ends: Cancel in the progress dialog stops it.
    writeCompiler("echo $$ > \"$0.pid\"\n: > Links.chm\nexec sleep 600\n");
    CExportChm endless;
    QTreeWidgetItem* item = tree.FindFolderItem(top, true, tree.GetFileNode(0));
    endless.SetTree(&tree);
    endless.SetTarget(item, top);
    endless.SetPath(out);
    CImpExpProgressDlg dlg;
    endless.SetProgressDlg(&dlg);
    dlg.SetTask(&endless);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Cancel is clicked only once the pid file has content, that is once the compiler is
        // running. The timer is stopped so the click happens once.
        if (QFileInfo(compiler + ".pid").size() > 0 && dlg.CancelButton()->isEnabled()) {
            poll.stop();
            dlg.CancelButton()->click();
        }
    });
    poll.start(10);
    dlg.DoModal();
    EXPECT_TRUE(dlg.HasRunTask());
    EXPECT_TRUE(endless.IsAborted());
    EXPECT_TRUE(endless.GetError().isEmpty()) << endless.GetError().toStdString();   // Cancel is no failure
    const pid_t pid = Read(compiler + ".pid").trimmed().toInt();
    ASSERT_GT(pid, 0);
    // kill with signal 0 only checks the process: -1 with ESRCH means no such process remains.
    EXPECT_EQ(::kill(pid, 0), -1) << "the compiler was stopped";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(QFile::exists(out + "/Links.chm")) << "what it had begun is removed";
}

// The title the compiler put into a help file: the text of entry 3 of its
// #SYSTEM file (kept uncompressed, in content section 0). Empty when the
// file is not laid out as a help file.
QByteArray CompiledHelpTitle(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray d = f.readAll();
    // Past the end of the data, u32 gives 0 and u64 gives -1, so the checks below turn a short
    // file into an empty result instead of an out-of-range read.
    const auto u32 = [&d](qsizetype at) { return at + 4 <= d.size() ? qFromLittleEndian<quint32>(d.constData() + at) : 0u; };
    const auto u64 = [&d](qsizetype at) {
        return at + 8 <= d.size() ? qint64(qFromLittleEndian<quint64>(d.constData() + at)) : qint64(-1);
    };
    if (!d.startsWith("ITSF") || u32(4) < 3) return {};
    // The two 64-bit values are used as the offsets of the directory and of the content.
    const qint64 dirAt = u64(0x48), content = u64(0x58);
    if (dirAt < 0 || content < 0 || !d.mid(dirAt, 4).startsWith("ITSP")) return {};
    // Chunk size, directory header size and chunk count are read from fixed places in the
    // directory header. Chunk k starts at dirAt + headerSize + k × chunkSize.
    const quint32 chunkSize = u32(dirAt + 0x10), headerSize = u32(dirAt + 8), chunks = u32(dirAt + 0x2c);
    // Reads a number stored in 7-bit groups, most significant first, where a set high bit means
    // more follows. For example, the bytes 0x81 0x00 give (1 << 7) | 0 = 128.
    const auto encint = [&d](qsizetype& at) {
        quint64 v = 0;
        while (at < d.size()) {
            const quint8 c = quint8(d[at++]);
            v = (v << 7) | (c & 0x7f);
            if (!(c & 0x80)) break;
        }
        return qint64(v);
    };
    for (quint32 k = 0; k < chunks; ++k) {
        const qsizetype chunk = dirAt + headerSize + qsizetype(k) * chunkSize;
        // Only chunks tagged PMGL hold the listing entries read below; others are skipped.
        if (d.mid(chunk, 4) != "PMGL") continue;
        qsizetype at = chunk + 0x14;
        // Entries start 0x14 bytes into the chunk. The u32 at chunk + 4 is subtracted from the
        // chunk's end so that trailing bytes are not read as entries.
        const qsizetype end = chunk + chunkSize - u32(chunk + 4);
        while (at < end && at < d.size()) {
            const qint64 n = encint(at);
            const QByteArray name = d.mid(at, n);
            at += n;
            // Each entry is a name followed by its section, offset and length, read in that order.
            const qint64 section = encint(at), offset = encint(at), length = encint(at);
            if (name != "/#SYSTEM" || section != 0) continue;
            const QByteArray sys = d.mid(content + offset, length);
            // Skips the 4 leading bytes of #SYSTEM. Each entry after them is a 16-bit code, a
            // 16-bit length, then that many bytes.
            for (qsizetype i = 4; i + 4 <= sys.size();) {
                const quint16 code = qFromLittleEndian<quint16>(sys.constData() + i);
                const quint16 len = qFromLittleEndian<quint16>(sys.constData() + i + 2);
                i += 4;
                // Entry 3 holds the title, cut at its first NUL.
                if (code == 3) return sys.mid(i, len).split('\0').front();
                i += len;
            }
        }
    }
    return {};
}

TEST_F(ExportFixture, TheRealCompilerMakesAHelpFileWithItsTitle) {
    // Needs the real compiler on the path; without it the test is skipped rather than failed.
    if (QStandardPaths::findExecutable("chmcmd").isEmpty()) GTEST_SKIP() << "chmcmd is not installed";
    const QString label = QString::fromUtf8("Links & more \u65e5\u672c");
    const long top = file->AddFolder(0, label);
    const long sub = file->AddFolder(top, "News");
    file->AddBookmark(top, "one", "http://one.example/?a=1&b=2");
    file->AddBookmark(sub, "two", "http://two.example/");
    OpenTree();
    platform::SettingsStore::instance().WriteProfileString("Export", "HelpCompiler", "chmcmd");
    CExportChm task;
    ASSERT_TRUE(Export(task, top)) << task.GetError().toStdString();
    // The label has none of the replaced characters, so the .chm is named by the label as it
    // stands.
    const QFileInfo chm(out + "/" + label + ".chm");
    ASSERT_TRUE(chm.isFile());
    EXPECT_GT(chm.size(), 1000);
    // The title reads back as the text it was written as: the compiler keeps
    // the quotes of the project's line.
    const QByteArray title = CompiledHelpTitle(chm.filePath());
    const QDate today = QDate::currentDate();
    // The compiler keeps the quotes around the project's title, so the expected value includes
    // them. Today's date is used because the export stamps the current day.
    EXPECT_EQ(title.toStdString(), QStringLiteral("\"%1  -Compiled by Pelorin Tavlex 1.0 %2-%3-%4\"")
                                       .arg(label)
                                       .arg(today.day())
                                       .arg(today.month())
                                       .arg(today.year())
                                       .toStdString())
        << title.toHex().toStdString();
}

} // namespace
