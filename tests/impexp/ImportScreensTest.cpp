// A user's import: a browser's file of thousands of bookmarks in several
// folders goes into the tree while the progress dialog runs; the window and
// the dialog are saved as pictures in build/screens.
#include "ImpExpFixture.h"

#include "../uikit/ScreenDir.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportNetscape.h"
#include "views/CTavlexView.h"

#include <QSplitter>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

// Firefox's layout: menu folders, a toolbar folder, nested folders, icons,
// descriptions, separators, entities and names in several scripts.
QByteArray BrowserFile() {
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\"></meta>\n"
                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
    const char* const tops[] = {"Bookmarks Toolbar", "Recherche &amp; D\xC3\xA9veloppement", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                "Reading list"};
    int n = 0;
    for (int t = 0; t < 4; ++t) {
        out += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\"";
        if (t == 0) out += " PERSONAL_TOOLBAR_FOLDER=\"true\"";
        out += QByteArray(">") + tops[t] + "</H3>\n    <DL><p>\n";
        for (int s = 0; s < 5; ++s) {
            out += "        <DT><H3 ADD_DATE=\"1\">Topic " + QByteArray::number(t * 5 + s + 1) + "</H3>\n        <DL><p>\n";
            for (int i = 0; i < 150; ++i, ++n) {
                out += "            <DT><A HREF=\"https://site" + QByteArray::number(n % 97) + ".example/page?id=" +
                       QByteArray::number(n) + "&amp;lang=en\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,"
                       "iVBORw0KGgo=\">Page " + QByteArray::number(n) + " &#8211; &quot;notes&quot;</A>\n";
                if (i % 7 == 0) out += "            <DD>Read later, item " + QByteArray::number(n) + "\n";
            }
            out += "        </DL><p>\n";
            if (s == 2) out += "        <HR>\n";
        }
        out += "    </DL><p>\n";
    }
    out += "</DL>\n";
    return out;
}

} // namespace

TEST_F(ImpExpFixture, AUserImportsABrowserFileAndSeesItsTree) {
    long into = 0;
    Build([&into](BookmarkFileBuilder& b) { into = b.AddFolder(0, "From the browser"); });
    const QString file = dir + "/bookmarks.html";
    tavlex_test::WriteTestFile(file, BrowserFile());
    CTavlexView list;
    ASSERT_TRUE(list.Create());
    QSplitter window;
    window.addWidget(&tree);
    window.addWidget(&list);
    window.resize(1000, 640);
    window.setSizes({320, 680});
    window.show();

    CImportNetscape task;
    task.SetPath(file);
    task.SetTarget(Item(into), into);
    CImpExpProgressDlg dlg;
    task.SetProgressDlg(&dlg);
    dlg.SetTask(&task);
    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!grabbed && task.GetItemCount() > 1000) {
            grabbed = dlg.grab().save(uikit_test::ScreenDir() + "/import-progress.png");
        }
    });
    poll.start(0);
    dlg.DoModal();
    poll.stop();
    EXPECT_EQ(task.FoldersAdded(), 24);
    EXPECT_EQ(task.BookmarksAdded(), 3000);
    QTreeWidgetItem* top = Item(into);
    ASSERT_EQ(top->childCount(), 4);
    EXPECT_EQ(top->child(1)->text(0), QString::fromUtf8("Recherche & D\xC3\xA9veloppement"));
    EXPECT_EQ(top->child(2)->text(0), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"));
    tree.expandAll();
    QTreeWidgetItem* topic = top->child(1)->child(0);
    tree.SelectItem(topic);
    list.LoadFolderUrls(Conn(), tree.GetItemFolderId(topic));
    EXPECT_EQ(list.GetItemCount(), 150);
    window.grab().save(uikit_test::ScreenDir() + "/import-tree.png");
    // The panes belong to the test, not to the window.
    tree.setParent(nullptr);
    list.setParent(nullptr);
}
