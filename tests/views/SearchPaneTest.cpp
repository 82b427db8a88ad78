/*
 * Builds a small bookmark file for each test, opens it in a folder tree and drives the search
 * pane's form against the list view. SetUp creates the folders News, its sub-folder Sport, and
 * Misc, plus five bookmarks, one of them never checked. The file is opened in the tree, which is
 * registered as the folder tree until TearDown. Each search test first selects a folder and waits
 * for its list load, because Search Now stays disabled until then. It then sets the form, clicks
 * Search Now and reads the list rows and the frame caption. Several tests write to the file
 * through a second connection, or hold it locked, before searching.
 */
#include "FakeFrameServices.h"

#include "db/CQDDBConnect.h"
#include "platform/MessageSeam.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/ModalAnswerer.h"
#include "support/StatementHook.h"
#include "support/TestEnv.h"
#include "support/WriteLockHolder.h"
#include "uikit/ControlIds.h"
#include "views/CSearchOptionsView.h"
#include "views/CSearchingDlg.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CUrlPropSheet.h"
#include "util/TextUtil.h"
#include "views/TreeTestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QMap>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include "support/ClippedTexts.h"

using tavlex_test::BookmarkFileBuilder;
using uikit::FindCtrlAs;

namespace {

// These match the status boxes that are checked by default: valid Y, duplicated N, updated Y. A
// bookmark built with this map is found by a default search, and one built without it is not.
const QMap<QString, QString> kShown = {{QStringLiteral("url_isvalid"), QStringLiteral("Y")},
                                       {QStringLiteral("url_isduplicated"), QStringLiteral("N")},
                                       {QStringLiteral("url_isupdated"), QStringLiteral("Y")}};

struct SearchPane : ::testing::Test {
    void SetUp() override {
        const QString path = tavlex_test::MakeTempSubdir(QStringLiteral("pane")) + QStringLiteral("/pane.tx");
        {
            // The builder lives in its own block, so it is destroyed before the tree opens the
            // same path.
            BookmarkFileBuilder b(path);
            ASSERT_TRUE(b.ok());
            const long news = b.AddFolder(0, QStringLiteral("News"));
            const long sport = b.AddFolder(news, QStringLiteral("Sport"));
            const long misc = b.AddFolder(0, QStringLiteral("Misc"));
            b.AddBookmark(news, QStringLiteral("Daily Paper"), QStringLiteral("http://paper.example/"), kShown);
            b.AddBookmark(sport, QStringLiteral("Football paper"), QStringLiteral("http://ball.example/"), kShown);
            b.AddBookmark(misc, QStringLiteral("Paper craft"), QStringLiteral("http://craft.example/"), kShown);
            b.AddBookmark(misc, QStringLiteral("Weather"), QStringLiteral("http://weather.example/"), kShown);
            // Never checked, as most bookmarks of a real file: no status setting finds it.
            b.AddBookmark(news, QStringLiteral("Unchecked paper"), QStringLiteral("http://unchecked.example/"));
        }
        ASSERT_TRUE(tavlex_test::OpenInTree(tree, path));
        SetFolderTreeView(&tree);
        // The fake frame receives the tree's connection, and hasSelection is set to true.
        frame.connection = tree.GetConnection();
        frame.hasSelection = true;
        ASSERT_TRUE(list.Create());
        list.resize(600, 300);
        list.SetViewMode(3);
    }
    void TearDown() override { SetFolderTreeView(nullptr); }

    // Returns the first tree item, in iteration order, whose text equals name, or nullptr if there
    // is none. The names built in SetUp are unique.
    HTREEITEM Folder(const QString& name) {
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if ((*it)->text(0) == name) return *it;
        return nullptr;
    }
    // The names are sorted, so tests that use this compare the set of hits and not the order they
    // are listed in.
    QStringList Names() const {
        QStringList out;
        for (int r = 0; r < list.GetItemCount(); ++r) out << list.GetItemText(r, 0);
        out.sort();
        return out;
    }
    // Checks row index of the first QListWidget found in the pane; row 0 is the field the text
    // searches below use.
    void CheckField(int index) { pane.findChild<QListWidget*>()->item(index)->setCheckState(Qt::Checked); }
    QPushButton* SearchNow() { return FindCtrlAs<QPushButton>(&pane, CSearchOptionsView::IDC_SEARCH_NOW); }

    FakeFrameServices frame;
    CTabClassView tree;
    CTavlexView list;
    CSearchOptionsView pane;
};

} // namespace

// The form must open on folder scope with sub-folders included and case ignored. Valid and updated
// are checked, duplicated is not, and no search field is checked. There are eight fields and four
// date fields, with no date field chosen.
TEST_F(SearchPane, FormStartsWithTheDefaults) {
    auto checked = [this](int id) { return FindCtrlAs<QAbstractButton>(&pane, id)->isChecked(); };
    EXPECT_TRUE(checked(CSearchOptionsView::IDC_SCOPE_FOLDER));
    EXPECT_FALSE(checked(CSearchOptionsView::IDC_SCOPE_FILE));
    EXPECT_TRUE(checked(CSearchOptionsView::IDC_VALID));
    EXPECT_FALSE(checked(CSearchOptionsView::IDC_DUPLICATED));
    EXPECT_TRUE(checked(CSearchOptionsView::IDC_UPDATED));
    EXPECT_TRUE(checked(CSearchOptionsView::IDC_SUBFOLDERS));
    EXPECT_FALSE(checked(CSearchOptionsView::IDC_CASE));
    auto* fields = FindCtrlAs<QListWidget>(&pane, CSearchOptionsView::IDC_FIELDS);
    ASSERT_EQ(fields->count(), 8);
    EXPECT_EQ(fields->item(5)->text(), QStringLiteral("Imported URL"));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fields->item(i)->checkState(), Qt::Unchecked);
    auto* dates = FindCtrlAs<QComboBox>(&pane, CSearchOptionsView::IDC_DATE_FIELD);
    EXPECT_EQ(dates->count(), 4);
    EXPECT_EQ(dates->currentIndex(), -1);
    // A current index of -1 in the date combo carries through to nDateField = -1 in the criteria,
    // which means no date filter.
    EXPECT_EQ(pane.GetCriteria().nDateField, -1);   // no date filter

    // A group closes under its header and opens again.
    auto* header = FindCtrlAs<QToolButton>(&pane, CSearchOptionsView::IDC_STATUS_GROUP);
    // An open group's header ends in "<<" and a closed one's in ">>".
    EXPECT_EQ(header->text(), QStringLiteral("URL status <<"));
    pane.resize(260, 700);
    pane.show();
    const int advanceTop = FindCtrlAs<QToolButton>(&pane, CSearchOptionsView::IDC_ADVANCE_GROUP)->y();
    header->click();
    QApplication::processEvents();
    EXPECT_FALSE(pane.IsGroupOpen(CSearchOptionsView::IDC_STATUS_GROUP));
    EXPECT_EQ(header->text(), QStringLiteral("URL status >>"));
    EXPECT_FALSE(FindCtrlAs<QCheckBox>(&pane, CSearchOptionsView::IDC_VALID)->isVisible());
    // The header of the group below must move up once the status group's boxes are hidden.
    EXPECT_LT(FindCtrlAs<QToolButton>(&pane, CSearchOptionsView::IDC_ADVANCE_GROUP)->y(), advanceTop);
    header->click();
    EXPECT_TRUE(pane.IsGroupOpen(CSearchOptionsView::IDC_STATUS_GROUP));
}

// With text "paper" and field 0 checked, folder News with sub-folders finds Daily Paper and
// Football paper, since case is ignored. The unchecked paper is left out by the status settings.
// Scope set to file adds Paper craft from Misc, and a text found nowhere empties the list. Each
// time the caption must report the count.
TEST_F(SearchPane, SearchNowListsTheHitsWithTheResultCaption) {
    tree.SelectItem(tree.GetRootItem());
    pane.OnUpdateSearchNow();
    EXPECT_FALSE(SearchNow()->isEnabled());   // the root is neither file nor folder
    tree.SelectItem(Folder(QStringLiteral("News")));
    pane.OnUpdateSearchNow();
    EXPECT_FALSE(SearchNow()->isEnabled());   // until the folder's own load has run
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    pane.OnUpdateSearchNow();
    ASSERT_TRUE(SearchNow()->isEnabled());
    ASSERT_GT(list.GetItemCount(), 0);        // the folder's bookmarks, replaced by the hits below

    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("paper"));
    CheckField(0);
    SearchNow()->click();   // runs inside "Searching..." and closes by itself
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Daily Paper"), QStringLiteral("Football paper")}));
    EXPECT_EQ(frame.caption, QStringLiteral("Result of searching   Total 2 URLs"));

    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    FindCtrlAs<QCheckBox>(&pane, CSearchOptionsView::IDC_SUBFOLDERS)->setChecked(false);
    SearchNow()->click();   // the entire file, whatever the sub-folder switch says
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Daily Paper"), QStringLiteral("Football paper"),
                                    QStringLiteral("Paper craft")}));
    EXPECT_EQ(frame.caption, QStringLiteral("Result of searching   Total 3 URLs"));

    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("nowhere"));
    SearchNow()->click();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(frame.caption, QStringLiteral("Result of searching   Total 0 URLs"));
}

// Many hits reach the list in batches; it shows them as single appends would
// have left them: the last one found on top, the first at the bottom.
TEST_F(SearchPane, ManyHitsShowTheLastFoundFirst) {
    // For row r the list must show "bulk" followed by kHits - r in five digits: row 0 shows "bulk
    // 04500" and row 4499 shows "bulk 00001".
    constexpr int kHits = 4500;
    const long misc = tree.GetItemFolderId(Folder(QStringLiteral("Misc")));
    {
        // A second connection, closed at the end of this block, inserts the rows straight into the
        // file. Ids from 3000000 + 1 upward follow the name order, so key order equals name order.
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(tree.GetCurFilePath(), QString(), CQDDBConnect::DatabasePassword()));
        // Keys in the order of the names: the search finds them in key order.
        ASSERT_TRUE(other.Execute(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag, url_isvalid, "
                           "url_isduplicated, url_isupdated) select 3000000 + i, printf('bulk %05d', i), "
                           "'http://bulk.example/' || i, %2, 'A', 'Y', 'N', 'Y' from n")
                .arg(kHits)
                .arg(misc)));
    }
    tree.SelectItem(Folder(QStringLiteral("Misc")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("bulk"));
    CheckField(0);
    SearchNow()->click();
    ASSERT_EQ(list.GetItemCount(), kHits);
    int firstWrong = -1;
    // The loop stops at the first row out of order, so a failure reports one row instead of
    // thousands.
    for (int r = 0; r < kHits && firstWrong < 0; ++r)
        if (list.GetItemText(r, 0) != QStringLiteral("bulk %1").arg(kHits - r, 5, 10, QLatin1Char('0'))) firstWrong = r;
    EXPECT_EQ(firstWrong, -1) << "that row shows " << list.GetItemText(firstWrong, 0).toStdString();
}

// A whole file's pass reads what the list shows of each hit along with it:
// every hit shows the cells and the icon its folder's own listing shows.
TEST_F(SearchPane, HitsOfAWholeFileShowWhatTheirFolderListingShows) {
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(tree.GetCurFilePath(), QString(), CQDDBConnect::DatabasePassword()));
        ASSERT_TRUE(other.Execute(QStringLiteral(
            "update tx_url set url_level = 3, url_needauth = 'Y', url_notes = 'note  ', url_keywords = NULL, "
            "url_lastchktime = '2026-12-17 09:30:00', url_doclen = 1234 where url_name = 'Weather'")));
    }
    // The test chooses the visible columns, so the cells compared below include the level, notes,
    // keywords and check-time columns set just above.
    list.GetColumnDefSet()->SetVisible({1, 2, 3, 4, 5, 6, 8, 13, 16});
    list.ApplyColumns();
    // Each row is keyed by its item data: the icon index comes first, then the text of every
    // header column. The same bookmark can then be compared across two listings.
    auto rowsById = [this] {
        QMap<qint64, QStringList> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            QStringList cells{QString::number(list.GetItemImage(r))};
            for (int c = 0; c < list.GetHeaderItemCount(); ++c) cells << list.GetItemText(r, c);
            rows.insert(list.GetItemData(r), cells);
        }
        return rows;
    };
    tree.SelectItem(Folder(QStringLiteral("Misc")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    const QMap<qint64, QStringList> listed = rowsById();
    ASSERT_EQ(listed.size(), 2);
    // Level 3 must show as three copies of one character, and the notes "note  " must lose their
    // trailing spaces. The NULL keywords must show as an empty cell.
    EXPECT_TRUE(listed.values().contains(QStringList({"0", "Weather", "http://weather.example/",
                                                       QString(3, QChar(0x2605)), "note", "", "Yes", "Yes",
                                                       "2026-12-17 09:30:00", "1234"})));
    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QString());   // every bookmark
    SearchNow()->click();
    const QMap<qint64, QStringList> hits = rowsById();
    // An empty text with file scope finds every bookmark that passes the status settings: four of
    // the five. Each of Misc's two rows must be identical to its folder listing.
    ASSERT_EQ(hits.size(), 4);
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) EXPECT_EQ(hits.value(it.key()), it.value());
}

// A folder's hits list in the walk's order, as a whole file's do: a folder's
// own rows, then its sub-folders', the last found on top. A bookmark added
// to a folder later comes with that folder, not after its sub-folders'.
TEST_F(SearchPane, AFoldersHitsShowInTheWalksOrderAsAWholeFilesDo) {
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(tree.GetCurFilePath(), QString(), CQDDBConnect::DatabasePassword()));
        // The new bookmark takes the highest id plus one, so it is read after every existing row,
        // yet it belongs to News.
        ASSERT_TRUE(other.Execute(QStringLiteral(
            "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag, url_isvalid, url_isduplicated, "
            "url_isupdated) select max(url_id) + 1, 'Late paper', 'http://late.example/', "
            "(select type_id from tx_type where type_name = 'News'), 'A', 'Y', 'N', 'Y' from tx_url")));
    }
    auto listed = [this] {
        QStringList out;
        for (int r = 0; r < list.GetItemCount(); ++r) out << list.GetItemText(r, 0);
        return out;
    };
    tree.SelectItem(Folder(QStringLiteral("News")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("paper"));
    CheckField(0);
    SearchNow()->click();
    // The walk reads News's own rows, Daily Paper and then Late paper, before Sport's Football
    // paper. The list shows the last one found on top.
    EXPECT_EQ(listed(), (QStringList{"Football paper", "Late paper", "Daily Paper"}));

    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    SearchNow()->click();
    // With file scope, Misc is walked after News and Sport, so Paper craft lands on top.
    EXPECT_EQ(listed(), (QStringList{"Paper craft", "Football paper", "Late paper", "Daily Paper"}));
}

// A search whose read breaks off says so, once, after the hits it found;
// one that reads everything says nothing.
TEST_F(SearchPane, ASearchWhoseReadBreaksOffSaysItDidNotFinish) {
    tree.SelectItem(Folder(QStringLiteral("News")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    tavlex_test::FakeMessageSeam seam;
    // Both scopes are checked. The boxes are cleared before each one, so the count of exactly one
    // refers to that search alone.
    for (int scope : {CSearchOptionsView::IDC_SCOPE_FOLDER, CSearchOptionsView::IDC_SCOPE_FILE}) {
        SCOPED_TRACE(scope);
        FindCtrlAs<QRadioButton>(&pane, scope)->setChecked(true);
        seam.boxes.clear();
        {
            // The hook lasts only for this block. The assertion requires that the hook's
            // main-thread record is not empty.
            tavlex_test::StatementHook hook("order by url_id limit", 1);
            SearchNow()->click();
            ASSERT_FALSE(hook.OnMainThread().empty());
        }
        ASSERT_EQ(seam.boxes.size(), size_t(1));
        EXPECT_TRUE(seam.boxes[0].text.startsWith(QStringLiteral("The search did not finish")))
            << seam.boxes[0].text.toStdString();
        // The caption counts 0 URLs in this run.
        EXPECT_EQ(frame.caption, QStringLiteral("Result of searching   Total 0 URLs"));
        seam.boxes.clear();
        // Once the hook is gone, the same search must finish with no box and list its hits.
        SearchNow()->click();
        EXPECT_TRUE(seam.boxes.empty());
        EXPECT_GT(list.GetItemCount(), 0);
    }
}

// The file closed while its folder is searched (here as its first hit is
// listed): the search ends and asks nothing more of its folders.
TEST_F(SearchPane, AFileClosedDuringAFolderSearchEndsIt) {
    tree.SelectItem(Folder(QStringLiteral("News")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    bool closed = false;
    // rowsInserted fires as the first hit is listed. The closed flag makes sure the file is closed
    // only once, and only while the searching dialog is up.
    QObject::connect(list.ReportView()->model(), &QAbstractItemModel::rowsInserted, &list, [&] {
        auto* dlg = qobject_cast<CSearchingDlg*>(QApplication::activeModalWidget());
        if (closed || !dlg || !dlg->isVisible()) return;
        closed = tree.CloseCurFile();
    });
    SearchNow()->click();
    EXPECT_TRUE(closed);
    // The search must end with no file left open in the tree.
    EXPECT_EQ(tree.GetFileCount(), 0);
}

TEST_F(SearchPane, CancelKeepsTheHitsFoundSoFar) {
    tree.SelectItem(Folder(QStringLiteral("News")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    QString shownWhileSearching;
    bool wasSearching = false;
    // The user presses Cancel as soon as the first hit is listed.
    QObject::connect(list.ReportView()->model(), &QAbstractItemModel::rowsInserted, &list, [&] {
        auto* dlg = qobject_cast<CSearchingDlg*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible()) return;
        wasSearching = dlg->IsSearching();
        FindCtrlAs<QPushButton>(dlg, platform::IDCANCEL)->click();
    });
    // A dialog still open after a long wait would be a hung search: close it.
    QTimer guard;
    // The guard rejects whatever modal dialog is active after 30 seconds, so a search that never
    // ends fails the test instead of blocking it.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    guard.start(30000);
    SearchNow()->click();
    EXPECT_TRUE(wasSearching);
    // The hit listed before Cancel stays, and the caption counts it.
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(frame.caption, QStringLiteral("Result of searching   Total 1 URLs"));
}

TEST_F(SearchPane, ScreenshotOfThePane) {
    pane.resize(250, 640);
    pane.show();
    QApplication::processEvents();
    const QString dir = tavlex_test::BuildDir() + "/screens";
    QDir().mkpath(dir);
    EXPECT_TRUE(pane.grab().save(dir + QStringLiteral("/search_pane.png")));
    // An empty list from ClippedTexts means no text of the pane is cut off at this size.
    EXPECT_EQ(tavlex_test::ClippedTexts(&pane), QStringList());
    CSearchingDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.SetItemText(QStringLiteral("Daily Paper"));
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(dir + QStringLiteral("/searching_dlg.png")));
    EXPECT_EQ(tavlex_test::ClippedTexts(&dlg), QStringList());
    dlg.EndDialog(platform::IDCANCEL);
}

// Wheel notches over a date control of the form: without the focus they
// scroll the pane and leave the value alone; with the focus they change it.
TEST_F(SearchPane, TheWheelChangesOnlyAControlThatHasTheFocus) {
    // The pane is made short enough to scroll, which the assertion below requires.
    pane.resize(250, 220);
    pane.ExpandGroup(CSearchOptionsView::IDC_DATE_GROUP, true);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    auto* field = FindCtrlAs<QComboBox>(&pane, CSearchOptionsView::IDC_DATE_FIELD);
    // The combo is moved off its empty index -1, so a wheel notch has an entry to move from.
    field->setCurrentIndex(0);
    auto* from = FindCtrlAs<QDateEdit>(&pane, CSearchOptionsView::IDC_DATE_FROM);
    QScrollBar* bar = pane.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the pane must scroll for this test";
    // Notches as they reach the control under the mouse.
    auto notches = [](QWidget* under, int n) {
        for (int i = 0; i < n; ++i) {
            // Each event is sent straight to the control at its centre. The angle delta of -120 is
            // one notch downward in Qt's units of eighths of a degree.
            const QPointF at(under->rect().center());
            QWheelEvent e(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &e);
        }
    };
    const struct { const char* what; QWidget* control; std::function<QString()> value; } cases[] = {
        {"date combo", field, [field] { return field->currentText(); }},
        {"date from", from, [from] { return from->text(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with the focus on the pane and the scroll bar at the top.
        pane.setFocus();
        bar->setValue(0);
        const QString before = c.value();
        notches(c.control, 3);
        EXPECT_EQ(c.value(), before) << "changed without the focus";
        EXPECT_GT(bar->value(), 0) << "the pane did not scroll";
        EXPECT_FALSE(c.control->hasFocus()) << "a wheel gave the focus";

        // The focus must really arrive before the notch is sent, so the test waits for it.
        c.control->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&c] { return c.control->hasFocus(); }));
        notches(c.control, 1);
        EXPECT_NE(c.value(), before) << "the focused control did not take the wheel";
    }
}

// A hit named with 50 MB, found in a folder and in the whole file: the list
// shows it cut to what a list shows, the window kept turning while the name
// was read and tested, and its properties open it whole.
TEST_F(SearchPane, AHitNamedWith50MBIsListedCutAndOpensWhole) {
    {
        CQDDBConnect other;
        ASSERT_TRUE(other.OpenAccess(tree.GetCurFilePath(), QString(), CQDDBConnect::DatabasePassword()));
        // hex of a zero blob of 26214400 bytes gives 52428800 '0' characters. Replacing each with
        // 'n' and appending "end" builds exactly the whole string that is compared below.
        ASSERT_TRUE(other.Execute(QStringLiteral("update tx_url set url_name = replace(hex(zeroblob(26214400)), '0', "
                                                 "'n') || 'end' where url_name = 'Weather'")));
    }
    const QString whole = QString(52428800, QLatin1Char('n')) + QStringLiteral("end");
    list.show();
    tree.SelectItem(Folder(QStringLiteral("Misc")));
    // The wait is longer here because the folder's own load reads the 50 MB name.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 60000));
    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("nend"));
    CheckField(0);
    for (int scope : {CSearchOptionsView::IDC_SCOPE_FOLDER, CSearchOptionsView::IDC_SCOPE_FILE}) {
        SCOPED_TRACE(scope == CSearchOptionsView::IDC_SCOPE_FILE ? "entire file" : "selected folder");
        FindCtrlAs<QRadioButton>(&pane, scope)->setChecked(true);
        // The gap is taken as the meter's scope closes. It must stay under 100 ms in both scopes,
        // while the list cell holds only the first kMaxShownChars + 1 characters.
        qint64 gap = 0;
        {
            tavlex_test::GapMeter meter;
            SearchNow()->click();
            gap = meter.longest();
        }
        std::printf("[ gap      ] a search hitting a 50 MB name: longest gap of the window %lld ms\n", (long long)gap);
        EXPECT_LT(gap, 100);
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItemText(0, 0), whole.left(kMaxShownChars + 1));
    }
    list.SetItemSelected(0, true);
    QString opened;
    {
        // The answerer records the name held by the property sheet and rejects the sheet, so
        // nothing is saved. Exactly one dialog must be shown.
        tavlex_test::ModalAnswerer answers({[&opened](QDialog* d) {
            if (auto* sheet = qobject_cast<CUrlPropSheet*>(d)) opened = sheet->m_record.strName;
            d->reject();
        }});
        list.EditUrlProperties();
        EXPECT_EQ(answers.shown(), 1);
    }
    // EXPECT_TRUE is used with the size streamed, so a failure prints a length instead of 50 MB of
    // text.
    EXPECT_TRUE(opened == whole) << opened.size();
}

// Another program holds the file exclusively (as its own large commit does)
// past the engine's busy time-out: the search waits for it with the window
// answering, then finds what it finds when the file is free.
TEST_F(SearchPane, ASearchWaitsForAnotherProgramsExclusiveHoldWithTheWindowAnswering) {
    tree.SelectItem(Folder(QStringLiteral("News")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tree.IsListLoadPending(); }, 10000));
    FindCtrlAs<QLineEdit>(&pane, CSearchOptionsView::IDC_TEXT)->setText(QStringLiteral("paper"));
    CheckField(0);
    FindCtrlAs<QRadioButton>(&pane, CSearchOptionsView::IDC_SCOPE_FILE)->setChecked(true);
    qint64 gap = 0, gapAt = 0;
    {
        // The holder gets the file path, 6000 and Exclusive, and must already hold the file before
        // the search starts. It is released when the block ends.
        tavlex_test::LockHolder other(tree.GetCurFilePath(), 6000, tavlex_test::LockHolder::Exclusive);
        ASSERT_TRUE(other.holding());
        tavlex_test::GapMeter meter;
        SearchNow()->click();
        gap = meter.longest();
        gapAt = meter.longestEndedAt();
    }
    // The window's longest gap during the search must stay under 100 ms. The search must still
    // find the three paper bookmarks in the whole file.
    EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms in";
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Daily Paper"), QStringLiteral("Football paper"),
                                    QStringLiteral("Paper craft")}));
}
