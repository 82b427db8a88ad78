/*
 * Runs the shell's Netscape import and export, HTML and CHM export and Compress commands end to
 * end on a bookmark file opened by the fixture. A timer-driven ChooserAnswerer answers the path
 * chooser in place of the user, and a FakeMessageSeam collects every message box. SetUp builds one
 * folder holding one bookmark, registers the tree with SetFolderTreeView and selects that folder,
 * so each command acts on it; TearDown unregisters the tree. Each test then checks what the
 * chooser was set up with, the tree text, the boxes shown and how far modify_times moved from its
 * value at SetUp.
 */
#include "ImpExpFixture.h"

#include "impexp/CImpExpDirDlg.h"
#include "impexp/CImpExpProgressDlg.h"
#include "platform/SettingsStore.h"
#include "shell/ImpExpCommands.h"
#include "support/FakeMessageSeam.h"
#include "uikit/ControlIds.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;
using tavlex_test::ImpExpFixture;

namespace {

// Answers the chooser with a path (a null path: Cancel) and records its set-up.
class ChooserAnswerer {
public:
    // The timer fires every 5 ms and ignores ticks while no CImpExpDirDlg is the active modal
    // widget, so the answerer must exist before the command opens its chooser. Because it keeps
    // firing, it would also answer a later chooser; the tests scope it in braces so that
    // destroying its QTimer stops it.
    explicit ChooserAnswerer(QString answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<CImpExpDirDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            title = dlg->Title();
            // The chooser's set-up is copied before it is closed, while the dialog still exists.
            exportMode = dlg->m_bExportMode;
            dirMode = dlg->m_bDirMode;
            pattern = dlg->m_strFilePattern;
            ++shown;
            // Only a null QString cancels; an empty but non-null string would be typed into the
            // path field and accepted.
            if (m_answer.isNull()) {
                dlg->reject();
                return;
            }
            uikit::FindCtrlAs<QLineEdit>(dlg, CImpExpDirDlg::IDC_PATH)->setText(m_answer);
            dlg->accept();
        });
        m_timer.start(5);
    }
    QString title, pattern;
    // With these defaults, a chooser that never appeared fails the import test's dirMode-false
    // check and the export tests' exportMode-true check.
    bool exportMode = false, dirMode = true;
    int shown = 0;

private:
    QString m_answer;
    QTimer m_timer;
};

struct Commands : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            folder = b.AddFolder(0, "Into");
            b.AddBookmark(folder, "old", "http://old.example/");
        });
        ASSERT_TRUE(list.Create());
        SetFolderTreeView(&tree);
        tree.SelectItem(Item(folder));
        // The modify_times snapshot is taken after the file is opened and the folder is selected,
        // so each test measures only the changes its own command made.
        startTimes = ModifyTimes();
    }
    void TearDown() override { SetFolderTreeView(nullptr); }
    // Count reads the single value the query returns, which is the file's change counter.
    long ModifyTimes() { return Count("select modify_times from tx_file"); }

    CTavlexView list;
    FakeMessageSeam seam;
    long folder = 0;
    long startTimes = 0;
};

} // namespace

TEST_F(Commands, ImportingAFileAddsItsTreeReloadsTheListAndCountsOneChange) {
    const QString file = dir + "/in.htm";
    tavlex_test::WriteTestFile(file, "<DL><p><DT><H3>New</H3><DL><p><DT><A HREF=\"http://n.example/\">n</A></DL><p>"
                                     "<DT><A HREF=\"http://here.example/\">here</A></DL><p>");
    ChooserAnswerer chooser(file);
    shell::ImportNetscape();
    EXPECT_EQ(chooser.title, "Import Netscape bookmarks");
    EXPECT_FALSE(chooser.exportMode);
    EXPECT_FALSE(chooser.dirMode);
    EXPECT_EQ(chooser.pattern, "*.htm");
    // The nested H3 becomes folder New with its one bookmark; the top-level "here" link goes
    // directly into Into, which then holds old and here, so the list shows 2.
    EXPECT_EQ(TreeText(Item(folder)), "New[1]{}");
    EXPECT_EQ(list.GetItemCount(), 2);   // the list shows the target's new bookmark
    // One import counts as one change, although it adds a folder and two bookmarks.
    EXPECT_EQ(ModifyTimes(), startTimes + 1);
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_TRUE(tree.updatesEnabled());
}

TEST_F(Commands, AFileThatDoesNotOpenIsReportedAndCountsNoChange) {
    ChooserAnswerer chooser(dir + "/missing.htm");
    shell::ImportNetscape();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("missing.htm"));
    EXPECT_EQ(ModifyTimes(), startTimes);
}

TEST_F(Commands, ANothingImportedOrACancelledChooserChangesNothing) {
    {
        // The braces destroy this answerer before the next command runs, so its Cancel cannot
        // answer the second chooser.
        ChooserAnswerer chooser{QString()};
        shell::ImportNetscape();
        EXPECT_EQ(chooser.shown, 1);
    }
    EXPECT_TRUE(seam.boxes.empty());
    // A file without bookmarks is told, once.
    const QString file = dir + "/nothing.htm";
    tavlex_test::WriteTestFile(file, "<html><body>no bookmarks here</body></html>");
    {
        ChooserAnswerer chooser(file);
        shell::ImportNetscape();
    }
    // Neither the cancelled chooser nor the file without bookmarks moved the counter, and only the
    // file without bookmarks produced a box.
    EXPECT_EQ(ModifyTimes(), startTimes);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("nothing.htm"));
}

TEST_F(Commands, ExportWritesTheSelectedFolderWithoutTheGate) {
    const QString file = dir + "/out.htm";
    ChooserAnswerer chooser(file);
    shell::ExportNetscape();
    EXPECT_EQ(chooser.title, "Export with Netscape bookmarks");
    EXPECT_TRUE(chooser.exportMode);
    EXPECT_TRUE(ReadAll(file).contains("<DT><A HREF=\"http://old.example/\""));
    // Export only reads the file, so the change counter stays where it was.
    EXPECT_EQ(ModifyTimes(), startTimes);
}

TEST_F(Commands, CompressKeepsTheRowsAndTheTreeWorking) {
    const QString shown = TreeText(tree.GetFileNode(0));
    shell::CompressFile();
    EXPECT_EQ(Count("select count(*) from tx_url"), 1);
    // The compressed copy renamed into place is this program's own: not
    // taken for another program's replacement once the events come in.
    QTest::qWait(200);
    // This call sits between the two waits so that file-change events arriving in either wait are
    // handled before the checks below.
    tree.IsCurFileReadOnly();
    QTest::qWait(50);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join(" | ").toStdString();
    EXPECT_NE(Conn(), nullptr);
    EXPECT_EQ(TreeText(tree.GetFileNode(0)), shown);
    EXPECT_FALSE(tree.IsCurFileReadOnly());
}

// Another program takes the file's write bit while it is open: an import and
// Compress write nothing into it and say why once; the file stays as it was.
TEST_F(Commands, ImportAndCompressOfAFileMadeReadOnlyWhileOpenWriteNothing) {
    const QString file = dir + "/in.htm";
    tavlex_test::WriteTestFile(file, "<DL><p><DT><A HREF=\"http://n.example/\">n</A></DL><p>");
    const QByteArray bytes = ReadAll(path);
    // Only the database file loses its write bit; the import file next to it stays readable.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        ChooserAnswerer chooser(file);
        shell::ImportNetscape();
        // The chooser is still shown; the read-only state is reported only after a path is given.
        EXPECT_EQ(chooser.shown, 1);
    }
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("read-only")) << seam.boxes[0].text.toStdString();
    seam.boxes.clear();
    shell::CompressFile();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("read-only")) << seam.boxes[0].text.toStdString();
    // Compress leaves no temporary file behind when it cannot write.
    EXPECT_FALSE(QFile::exists(dir + "/KVTMP01102356_TMP.tx"));
    // The write bit is given back to the owner before the byte-for-byte comparison and before the
    // counts are queried.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(ModifyTimes(), startTimes);
    EXPECT_EQ(Count("select count(*) from tx_url"), 1);
}

TEST_F(Commands, HtmlAndChmExportsAskForADirectoryAndReportWhatFailed) {
    const QString out = dir + "/pages";
    ASSERT_TRUE(QDir().mkpath(out));
    {
        ChooserAnswerer chooser(out);
        shell::ExportHtml();
        EXPECT_EQ(chooser.title, "Export with HTML file");
        EXPECT_TRUE(chooser.exportMode);
        EXPECT_TRUE(chooser.dirMode);
    }
    EXPECT_TRUE(ReadAll(out + "/index.htm").contains("http://old.example/"));
    EXPECT_TRUE(seam.boxes.empty());

    // The setting names a compiler that cannot be found, so ExportChm fails after writing its
    // project files.
    platform::SettingsStore::instance().WriteProfileString("Export", "HelpCompiler", "no-such-help-compiler");
    {
        ChooserAnswerer chooser(out);
        shell::ExportChm();
        EXPECT_EQ(chooser.title, "Export with CHM file");
        EXPECT_TRUE(chooser.dirMode);
    }
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.contains("\"no-such-help-compiler\" was not found")) << seam.boxes[0].text.toStdString();
    // The .hhp project is named after the selected folder, Into.
    EXPECT_TRUE(QFile::exists(out + "/Into.hhp")) << "the project stays for another compiler";
    EXPECT_EQ(ModifyTimes(), startTimes);
}
