/*
 * These tests exercise the list view: view-mode cycling, icon-mode layout, selection helpers and
 * header sorting, and the model's sort and label cutting. They also cover the column definition
 * set's save and load through the settings store, the customize-columns dialog, keys during a
 * label edit, tips and context menus. The column tests share one settings section.
 * FreshColumnSettings clears it before and after each of them, so stored values never pass from
 * test to test. Dialog tests call the handler methods and click buttons directly, and message
 * boxes are caught by a fake seam.
 */
#include "platform/SettingsStore.h"
#include "support/FakeMessageSeam.h"
#include "uikit/ScreenDir.h"
#include "uikit/ControlIds.h"
#include "uikit/CSortHeaderCtrl.h"
#include "views/CColumnDefSet.h"
#include "views/CCustomizeColumnsDlg.h"
#include "views/CKVListModel.h"
#include "views/CKVListView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace {

// The section where CColumnDefSet keeps the list's columns. Every column test reads and writes
// here.
const QString kSection = QStringLiteral("UrlListCol");

// The store is a single instance, so writes persist across tests unless deleted.
platform::SettingsStore& Store() { return platform::SettingsStore::instance(); }

// The list's column settings as a test finds them, and as it leaves them: none.
struct FreshColumnSettings {
    // Deleting on both construction and destruction means a test neither sees nor leaves stored
    // columns.
    FreshColumnSettings() { Store().DeleteSection(kSection); }
    ~FreshColumnSettings() { Store().DeleteSection(kSection); }
};

// Four definitions (ids 1..4), shown 1, 2, 3; id 1 cannot be hidden.
void FillSet(CColumnDefSet& set) {
    // Widths are 200, 150, 80 and 200. The alignments mix left and right.
    set.AddColumnDef(1, QStringLiteral("Name"), LVCFMT_LEFT, 200);
    set.AddColumnDef(2, QStringLiteral("URL"), LVCFMT_LEFT, 150);
    set.AddColumnDef(3, QStringLiteral("Level"), LVCFMT_RIGHT, 80);
    set.AddColumnDef(4, QStringLiteral("Note"), LVCFMT_RIGHT, 200);
    set.SetVisible({1, 2, 3});
    set.SetDefaults({1});
}

// Collects the item texts in row order, for comparison with an expected list.
QStringList Labels(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

} // namespace

// The view starts in mode 3, the report view, and cycling wraps 3 to 0 and then goes 0, 1, 2, 3.
// The report view is the active one only in mode 3.
TEST(ListView, ViewModesCycleThroughAllFourAndBack) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(view.GetViewMode(), 3);
    EXPECT_EQ(view.ActiveView(), view.ReportView());
    EXPECT_TRUE(view.GetStyle() & CKVListView::LVS_EDITLABELS);
    const int expected[] = {0, 1, 2, 3};
    const unsigned styles[] = {CKVListView::LVS_ICON, CKVListView::LVS_SMALLICON, CKVListView::LVS_LIST,
                               CKVListView::LVS_REPORT};
    for (int i = 0; i < 4; ++i) {
        view.CycleViewMode();
        EXPECT_EQ(view.GetViewMode(), expected[i]);
        EXPECT_EQ(view.GetListStyle(), styles[i]);
        EXPECT_EQ(view.ActiveView() == view.ReportView(), expected[i] == 3);
    }
    view.SetViewMode(0);
    // Mode 0 shows the icon list in icon mode with 32×32 icons.
    EXPECT_EQ(view.IconView()->viewMode(), QListView::IconMode);
    EXPECT_EQ(view.IconView()->iconSize(), QSize(32, 32));
}

TEST(ListView, LabelsOfTheIconModesStayInsideTheirCells) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100, 1);
    const QString longName = QStringLiteral("A bookmark name far too long for one cell of the grid");
    // Even rows get the long name plus their number and odd rows a short name, so long and short
    // labels alternate across the grid.
    for (int i = 0; i < 12; ++i)
        view.InsertItem(i, i % 2 ? QStringLiteral("short %1").arg(i) : longName + QString::number(i), 0, i);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        view.SetViewMode(mode);
        QListView* icons = view.IconView();
        QApplication::processEvents();
        // Forcing the layout after processing events makes visualRect return the rects of the mode
        // just set.
        icons->doItemsLayout();
        const QSize grid = icons->gridSize();
        QVector<QRect> rects;
        for (int i = 0; i < 12; ++i) {
            const QRect r = icons->visualRect(view.Model()->index(i, 0));
            ASSERT_TRUE(r.isValid());
            EXPECT_LE(r.width(), grid.width());
            EXPECT_LE(r.height(), grid.height());
            // Each rect is checked against all earlier ones. Any overlap between two labels fails,
            // with the later index shown.
            for (const QRect& other : rects) EXPECT_FALSE(r.intersects(other)) << i;
            rects << r;
        }
        if (mode == 1) view.grab().save(uikit_test::ScreenDir() + QStringLiteral("/list_small_icons.png"));
    }
}

TEST(ListView, SelectionHelpersAndSortingByShownTextWithoutCase) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100, 1);
    const char* names[] = {"beta", "Alpha", "gamma", "alpha2", "10", "9"};
    for (int i = 0; i < 6; ++i) view.InsertItem(i, QString::fromLatin1(names[i]), 0, 100 + i);
    // -1 means no row is selected.
    EXPECT_EQ(view.GetSelectedIndex(), -1);
    view.EditSelectedLabel();   // nothing selected: nothing happens
    EXPECT_FALSE(view.IsEditingLabel());

    view.SetItemSelected(2, true);
    EXPECT_EQ(view.GetSelectedIndex(), 2);
    EXPECT_EQ(view.GetSelectedItemData(), 102);
    // Inverting flips each row: {2} becomes {0, 1, 3, 4, 5} and back. With 2 and 5 selected it
    // gives {0, 1, 3, 4}. All six selected gives none, and none gives all six.
    view.InvertSelection();
    EXPECT_EQ(view.GetSelectedRows(), (QVector<int>{0, 1, 3, 4, 5}));
    view.InvertSelection();
    EXPECT_EQ(view.GetSelectedRows(), (QVector<int>{2}));
    view.SetItemSelected(5, true);
    view.InvertSelection();
    EXPECT_EQ(view.GetSelectedRows(), (QVector<int>{0, 1, 3, 4}));
    view.SelectAll();
    EXPECT_EQ(view.GetSelectedRows().size(), 6);
    view.InvertSelection();
    EXPECT_FALSE(view.HasSelection());
    view.InvertSelection();
    EXPECT_EQ(view.GetSelectedRows().size(), 6);

    // A click on the header sorts ascending, a second one reverses; numbers sort as text.
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.GetHeader();
    // The point lies 20 pixels into section 0 at half the header's height.
    const QPoint onName(header->sectionPosition(0) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
    QStringList order;
    for (int i = 0; i < 6; ++i) order << view.GetItemText(i, 0);
    // The comparison is by text and ignores case. "10" comes before "9" because '1' is less than
    // '9', and "Alpha" before "alpha2" as its prefix.
    EXPECT_EQ(order, (QStringList{"10", "9", "Alpha", "alpha2", "beta", "gamma"}));
    // "Alpha" was inserted with data 101 and now sits at row 2.
    EXPECT_EQ(view.GetItemData(2), 101);   // rows keep their item data
    EXPECT_EQ(view.GetSortColumn(), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
    // The second click reverses the order, so "gamma" leads.
    EXPECT_EQ(view.GetItemText(0, 0), QStringLiteral("gamma"));
    EXPECT_FALSE(view.IsSortAscending());
}

TEST(ListModel, AListLongEnoughToSortBesideTheWindowSortsTheSameAndGivesWayToNewRows) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    CKVListModel model(&view);
    const int n = 5 * CKVListModel::kSortBesideRows;   // long enough that the window turns while it sorts
    QVector<CKVListModel::Row> rows(n);
    QStringList expected;
    for (int i = 0; i < n; ++i) {
        // Repeats in mixed case: equal texts keep their order.
        const QString text = (i % 2 ? QStringLiteral("Name %1") : QStringLiteral("name %1")).arg((i * 7919) % 3001);
        rows[i].cells << text;
        rows[i].data = i;
        expected << text;
    }
    model.InsertRows(0, rows);
    // The model must match a stable case-insensitive sort exactly, ties included.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    model.SortRows(0, true);
    QStringList got;
    for (int i = 0; i < n; ++i) got << model.CellText(i, 0);
    EXPECT_EQ(got, expected);
    // Row data holds the original index, so rising data among equal texts shows the sort kept
    // their order.
    for (int i = 1; i < n; ++i)
        if (got[i].compare(got[i - 1], Qt::CaseInsensitive) == 0) { ASSERT_GT(model.RowData(i), model.RowData(i - 1)); }

    // A row put in while the sort runs: the rows stay as they are then.
    QTimer::singleShot(0, &model, [&] { model.InsertRow(0, QStringLiteral("zzz"), 0, -1); });
    model.SortRows(0, false);
    EXPECT_EQ(model.CellText(0, 0), QStringLiteral("zzz"));
    EXPECT_EQ(model.CellText(1, 0), expected.first());
}

TEST(ListView, AHugeLabelIsCutForDrawingAndKeptWhole) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 200, 1);
    const QString huge = QString(3 * 1024 * 1024, QLatin1Char('n'));
    // The cut counts characters: a pair of surrogates is one, never split.
    const QString emoji = QString(CKVListModel::kMaxShownChars - 1, QLatin1Char('e')) + QString::fromUtf8("\U0001F600") +
                          QStringLiteral("tail");
    view.InsertItem(0, huge, 0, 1);
    view.InsertItem(1, emoji, 0, 2);
    view.InsertItem(2, QStringLiteral("short"), 0, 3);
    const CKVListModel* m = view.Model();
    const QString shown = m->data(m->index(0, 0), Qt::DisplayRole).toString();
    // The extra character is the ellipsis U+2026 appended after the cut.
    EXPECT_EQ(shown.size(), CKVListModel::kMaxShownChars + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::EditRole).toString(), huge);
    EXPECT_EQ(view.GetItemText(0, 0), huge);
    // The emoji takes two QChars starting at character kMaxShownChars - 1, so a cut by QChar would
    // split it. Counting it as one character keeps the whole pair, giving kMaxShownChars
    // characters and then the ellipsis.
    const QString cutPair = m->data(m->index(1, 0), Qt::DisplayRole).toString();
    EXPECT_EQ(cutPair, QString(CKVListModel::kMaxShownChars - 1, QLatin1Char('e')) + QString::fromUtf8("\U0001F600") +
                           QChar(0x2026));
    EXPECT_EQ(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("short"));
    view.resize(400, 200);
    // Drawing the list with the 3-million-character label must still give an image.
    EXPECT_FALSE(view.grab().isNull());
}

TEST(ColumnDefSet, SaveAndLoadRoundTripAndTitlesFollowTheirId) {
    const FreshColumnSettings settings;
    {
        CColumnDefSet set;
        FillSet(set);
        set.SetVisible({3, 1});
        // GetDef indexes by position, so GetDef(1) is the second definition, id 2. FindDef looks
        // up by id, hence FindDef(2) below.
        set.GetDef(1).m_width = 321;
        set.GetDef(1).m_text = QStringLiteral("Address");
        set.Save(kSection);
    }
    // Save writes the visible count (NumDef), each visible id (DefColId k), the definition count
    // (DefNum) and per-definition entries such as ColDef_text_k. SetVisible({3, 1}) gives NumDef 2
    // with id 3 first.
    EXPECT_EQ(Store().GetProfileInt(kSection, QStringLiteral("NumDef"), -1), 2);
    EXPECT_EQ(Store().GetProfileInt(kSection, QStringLiteral("DefColId 0"), -1), 3);
    EXPECT_EQ(Store().GetProfileInt(kSection, QStringLiteral("DefNum"), -1), 4);
    EXPECT_EQ(Store().GetProfileString(kSection, QStringLiteral("ColDef_text_1")), QStringLiteral("Address"));

    CColumnDefSet loaded;
    FillSet(loaded);
    loaded.Load(kSection);
    EXPECT_EQ(loaded.VisibleIds(), (QVector<int>{3, 1}));
    EXPECT_EQ(loaded.FindDef(2)->m_width, 321);
    EXPECT_EQ(loaded.FindDef(2)->m_text, QStringLiteral("Address"));

    // Stored entries are matched by id, not by position; entries beyond DefNum leave the built-in values.
    Store().WriteProfileInt(kSection, QStringLiteral("DefNum"), 1);
    Store().WriteProfileInt(kSection, QStringLiteral("ColDef_id_0"), 4);
    Store().WriteProfileString(kSection, QStringLiteral("ColDef_text_0"), QStringLiteral("Remarks"));
    CColumnDefSet byId;
    FillSet(byId);
    byId.Load(kSection);
    EXPECT_EQ(byId.FindDef(4)->m_text, QStringLiteral("Remarks"));
    EXPECT_EQ(byId.FindDef(1)->m_text, QStringLiteral("Name"));
    EXPECT_EQ(byId.FindDef(2)->m_text, QStringLiteral("URL"));
    EXPECT_EQ(byId.FindDef(2)->m_width, 150);
}

TEST(ColumnDefSet, LoadKeepsTheBuiltInSetWithoutNumDefAndAddsMissingDefaults) {
    const FreshColumnSettings settings;
    Store().DeleteSection(kSection);
    CColumnDefSet set;
    FillSet(set);
    // With nothing stored, Load leaves the visible ids from FillSet as they were.
    set.Load(kSection);   // nothing stored
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{1, 2, 3}));

    Store().WriteProfileInt(kSection, QStringLiteral("NumDef"), 2);
    Store().WriteProfileInt(kSection, QStringLiteral("DefColId 0"), 4);
    Store().WriteProfileInt(kSection, QStringLiteral("DefColId 1"), -1);
    // The id -1 is skipped. Id 1, the default that cannot be hidden, is appended after id 4.
    set.Load(kSection);
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{4, 1}));
}

TEST(ColumnDefSet, DamagedSectionsAreBoundedAndUnknownOrRepeatedIdsSkipped) {
    const FreshColumnSettings settings;
    // Both counts are far beyond the four definitions.
    Store().WriteProfileInt(kSection, QStringLiteral("NumDef"), 100000);
    Store().WriteProfileInt(kSection, QStringLiteral("DefNum"), 100000);
    const int stored[] = {2, 99, 2, 3, 2};
    for (int k = 0; k < 5; ++k) Store().WriteProfileInt(kSection, QStringLiteral("DefColId %1").arg(k), stored[k]);
    for (int k = 200; k < 210; ++k) Store().WriteProfileInt(kSection, QStringLiteral("DefColId %1").arg(k), 4);
    Store().WriteProfileInt(kSection, QStringLiteral("ColDef_id_0"), 3);
    Store().WriteProfileInt(kSection, QStringLiteral("ColDef_width_0"), 10);
    Store().WriteProfileInt(kSection, QStringLiteral("ColDef_id_1"), 3);
    Store().WriteProfileInt(kSection, QStringLiteral("ColDef_width_1"), 999);

    CColumnDefSet set;
    FillSet(set);
    set.Load(kSection);
    // Id 99 is unknown and the later 2s repeat, so the stored list reduces to {2, 3}. The default
    // id 1 is then appended.
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{2, 3, 1}));   // position 200 and on lies beyond the bound
    // Entries 0 and 1 both name id 3. The first one's width, 10, is the one kept.
    EXPECT_EQ(set.FindDef(3)->m_width, 10);

    CKVListView view;
    ASSERT_TRUE(view.Create());
    // Apply builds the header in visible order: id 2 in column 0 and "Name" in column 2. Each
    // column format includes kHeaderOwnerDraw.
    ASSERT_TRUE(set.Apply(view));
    ASSERT_EQ(view.GetHeaderItemCount(), 3);
    EXPECT_EQ(view.GetColumnId(0), 2);
    EXPECT_EQ(view.GetColumnText(2), QStringLiteral("Name"));
    EXPECT_TRUE(view.GetColumnFormat(1) & CKVListView::kHeaderOwnerDraw);
}

TEST(ColumnDefSet, ApplyReplacesTheColumnsAndReadFromHeaderTakesOrderAndWidths) {
    const FreshColumnSettings settings;
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.InsertColumn(0, QStringLiteral("old"), LVCFMT_LEFT, 50, 7);
    CColumnDefSet set;
    FillSet(set);
    // Apply replaces the "old" column with the set's three visible columns.
    set.Apply(view);
    ASSERT_EQ(view.GetHeaderItemCount(), 3);
    EXPECT_EQ(view.GetColumnText(0), QStringLiteral("Name"));
    EXPECT_EQ(view.GetColumnWidth(1), 150);
    view.SetColumnWidth(2, 33);
    set.SetVisible({4});
    // ReadFromHeader takes the visible ids from the header's order, overriding SetVisible({4}). It
    // also takes the widths, so id 3, in column 2, gets 33.
    set.ReadFromHeader(view);
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{1, 2, 3}));
    EXPECT_EQ(set.FindDef(3)->m_width, 33);
}

TEST(CustomizeColumnsDlg, RemoveKeepsTheNameColumnAndOkWaitsForAChange) {
    const FreshColumnSettings settings;
    CColumnDefSet set;
    FillSet(set);
    CCustomizeColumnsDlg dlg;
    dlg.SetColumnDefSet(&set);
    ASSERT_TRUE(dlg.Create());
    auto* ok = uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDOK);
    ASSERT_NE(ok, nullptr);
    // The free list holds the definitions not shown.
    EXPECT_EQ(Labels(dlg.FreeList()), QStringList{"Note"});
    EXPECT_EQ(Labels(dlg.ShowList()), (QStringList{"Name", "URL", "Level"}));
    // OK stays disabled until the lists change. The add, remove and move buttons stay disabled
    // while nothing is selected.
    EXPECT_FALSE(ok->isEnabled());
    for (int id : {CCustomizeColumnsDlg::IDC_ADD, CCustomizeColumnsDlg::IDC_REMOVE, CCustomizeColumnsDlg::IDC_MOVE_UP,
                   CCustomizeColumnsDlg::IDC_MOVE_DOWN})
        EXPECT_FALSE(uikit::FindCtrl(&dlg, id)->isEnabled()) << id;
    // ... and looks it.
    EXPECT_NE(ok->palette().color(QPalette::Disabled, QPalette::ButtonText),
              ok->palette().color(QPalette::Active, QPalette::ButtonText));

    // Name and URL selected: URL goes, Name stays.
    dlg.ShowList()->item(0)->setSelected(true);
    dlg.ShowList()->item(1)->setSelected(true);
    // Name is a default and cannot be removed. URL goes to the end of the free list.
    dlg.OnRemove();
    EXPECT_EQ(Labels(dlg.ShowList()), (QStringList{"Name", "Level"}));
    EXPECT_EQ(Labels(dlg.FreeList()), (QStringList{"Note", "URL"}));
    EXPECT_TRUE(ok->isEnabled());

    // Moving the top item up does nothing; Move Down moves it.
    dlg.ShowList()->clearSelection();
    // With row 0 current and nothing selected, Move Up is disabled and OnMoveUp changes nothing.
    // OnMoveDown still moves the current row.
    dlg.ShowList()->setCurrentRow(0);
    EXPECT_FALSE(uikit::FindCtrl(&dlg, CCustomizeColumnsDlg::IDC_MOVE_UP)->isEnabled());
    dlg.OnMoveUp();
    EXPECT_EQ(Labels(dlg.ShowList()), (QStringList{"Name", "Level"}));
    dlg.OnMoveDown();
    EXPECT_EQ(Labels(dlg.ShowList()), (QStringList{"Level", "Name"}));

    // Several added items arrive in reverse order.
    dlg.FreeList()->selectAll();
    // The free list held Note, URL, and they arrive as URL, Note.
    dlg.OnAdd();
    EXPECT_EQ(Labels(dlg.ShowList()), (QStringList{"Level", "Name", "URL", "Note"}));

    ok->click();
    EXPECT_EQ(dlg.result(), platform::IDOK);
    // OK writes the shown list's order into the set by id (Level 3, Name 1, URL 2, Note 4) and
    // saves it to the section.
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{3, 1, 2, 4}));
    EXPECT_EQ(Store().GetProfileInt(kSection, QStringLiteral("NumDef"), 0), 4);
}

// Neither definition here is a default, so both can be removed.
TEST(CustomizeColumnsDlg, AnEmptyShowListIsRefusedAndCancelSavesNothing) {
    const FreshColumnSettings settings;
    tavlex_test::FakeMessageSeam seam;
    CColumnDefSet set;
    set.AddColumnDef(2, QStringLiteral("URL"), LVCFMT_LEFT, 150);
    set.AddColumnDef(3, QStringLiteral("Level"), LVCFMT_RIGHT, 80);
    set.SetVisible({2, 3});
    CCustomizeColumnsDlg dlg;
    dlg.SetColumnDefSet(&set);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowList()->selectAll();
    dlg.OnRemove();
    ASSERT_EQ(dlg.ShowList()->count(), 0);
    uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDOK)->click();
    // The refusal shows one message box. The dialog stays open, and the set keeps its visible ids.
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, QStringLiteral("At least one of columns will be visible!"));
    EXPECT_FALSE(dlg.IsDestroyed());
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{2, 3}));

    uikit::FindCtrlAs<QPushButton>(&dlg, platform::IDCANCEL)->click();
    EXPECT_EQ(set.VisibleIds(), (QVector<int>{2, 3}));
    // Cancel leaves the set and the store as they were.
    EXPECT_FALSE(Store().HasValue(kSection, QStringLiteral("NumDef")));
}

// CustomizeColumns runs the dialog modally. The zero-delay timer fires once the dialog's loop
// runs, adds the free Note column and clicks OK. An ASSERT inside the lambda ends only the lambda.
TEST(CustomizeColumnsDlg, CustomizeColumnsRunsTheDialogOverTheListsColumns) {
    const FreshColumnSettings settings;
    CKVListView view;
    ASSERT_TRUE(view.Create());
    CColumnDefSet* set = view.CreateColumnDefSet();
    FillSet(*set);
    view.ApplyColumns();
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CCustomizeColumnsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->FreeList()->selectAll();
        dlg->OnAdd();
        uikit::FindCtrlAs<QPushButton>(dlg, platform::IDOK)->click();
    });
    view.CustomizeColumns();
    ASSERT_EQ(view.GetHeaderItemCount(), 4);
    EXPECT_EQ(view.GetColumnText(3), QStringLiteral("Note"));
}

// Ctrl+A is a window shortcut. Outside an edit it fires. Inside the label edit it must reach the
// line edit as select-all, shown by the whole text being selected after the deselect while the
// count stays 1.
TEST(ListView, KeysOfALabelEditReachTheEditFieldNotTheWindowShortcuts) {
    QWidget window;
    auto* view = new CKVListView(&window);
    ASSERT_TRUE(view->Create());
    view->resize(300, 200);
    view->InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 100, 1);
    view->InsertItem(0, QStringLiteral("abc"));
    int fired = 0;
    auto* del = new QAction(&window);
    del->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    del->setShortcutContext(Qt::WindowShortcut);
    window.addAction(del);
    QObject::connect(del, &QAction::triggered, [&] { ++fired; });
    window.show();
    window.activateWindow();
    QTest::qWaitForWindowActive(&window);

    QTest::keyClick(view->ReportView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);   // outside an edit the shortcut works
    view->SetItemSelected(0, true);
    view->EditSelectedLabel();
    ASSERT_TRUE(view->IsEditingLabel());
    QLineEdit* edit = view->ReportView()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->deselect();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
}

// The 40-pixel column cuts both names, so each row could get a tip. The focus query is replaced so
// the tip sees focus, then reset at the end because it is set through a static function of the tip
// class.
TEST(ListView, NoTipOverTheSelectedRowNorOutsideTheDetailsMode) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.resize(300, 200);
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 40, 1);
    view.InsertItem(0, QStringLiteral("a rather long first name"));
    view.InsertItem(1, QStringLiteral("a rather long second name"));
    view.show();
    view.activateWindow();
    QTest::qWaitForWindowActive(&view);
    ASSERT_NE(view.GetListTip(), nullptr);
    CListTipWnd::SetFocusQuery([] { return true; });
    view.ReportView()->setFocus();
    view.SetItemSelected(0, true);
    const QPoint over0 = view.ReportView()->visualRect(view.Model()->index(0, 0)).center();
    const QPoint over1 = view.ReportView()->visualRect(view.Model()->index(1, 0)).center();
    QMouseEvent move0(QEvent::MouseMove, QPointF(over0), QPointF(view.ReportView()->viewport()->mapToGlobal(over0)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.ReportView()->viewport(), &move0);
    // No tip shows over the selected row 0.
    EXPECT_FALSE(view.GetListTip()->isVisible());
    QMouseEvent move1(QEvent::MouseMove, QPointF(over1), QPointF(view.ReportView()->viewport()->mapToGlobal(over1)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    ASSERT_TRUE(view.ReportView()->hasFocus());
    QApplication::sendEvent(view.ReportView()->viewport(), &move1);
    EXPECT_TRUE(view.GetListTip()->isVisible());
    EXPECT_EQ(view.GetListTip()->TipText(), QStringLiteral("a rather long second name"));
    view.GetListTip()->HideTip();
    // In list mode (2) no tip shows, even though the move still goes to the report view's
    // viewport.
    view.SetViewMode(2);
    QApplication::sendEvent(view.ReportView()->viewport(), &move1);
    EXPECT_FALSE(view.GetListTip()->isVisible());
    CListTipWnd::SetFocusQuery(nullptr);
}

TEST(ListView, ASelectedRowStaysReadableWithGridLines) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.SetExtendedStyle(CKVListView::LVS_EX_GRIDLINES | CKVListView::LVS_EX_FULLROWSELECT);
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 200, 1);
    for (int i = 0; i < 3; ++i) view.InsertItem(i, QStringLiteral("Bookmark WWWW %1").arg(i), -1, 100 + i);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetItemSelected(1, true);
    view.ReportView()->setFocus();
    QApplication::processEvents();

    // The label's text must stand out from the selection behind it.
    const QImage shot = view.ReportView()->viewport()->grab().toImage();
    // The cell is shrunk by one pixel at the left and top and two at the right and bottom, which
    // keeps the grid lines out of the count.
    const QRect cell = view.ReportView()->visualRect(view.Model()->index(1, 0)).adjusted(1, 1, -2, -2);
    // The background is sampled near the cell's right edge, past the end of the short label in the
    // 200-pixel column.
    const int back = qGray(shot.pixel(cell.right() - 2, cell.center().y()));
    int contrasting = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (std::abs(qGray(shot.pixel(x, y)) - back) > 60) ++contrasting;
    // More than 30 pixels whose grey differs from the background by over 60 means the text stands
    // out from the selection.
    EXPECT_GT(contrasting, 30);
}

TEST(ListView, ARightClickOnATipOrTheMenuKeyOpensTheContextMenu) {
    CKVListView view;
    ASSERT_TRUE(view.Create());
    view.resize(300, 200);
    view.InsertColumn(0, QStringLiteral("Name"), LVCFMT_LEFT, 40, 1);
    view.InsertItem(0, QStringLiteral("a rather long first name"));
    view.InsertItem(1, QStringLiteral("a rather long second name"));
    // The menu provider is set through a static function. It records each asked id and returns no
    // menu, so nothing opens, and it is cleared at the end.
    view.SetContextMenu(196);
    QList<int> asked;
    CKVListView::SetMenuProvider([&](int id, QWidget*) -> QMenu* {
        asked.append(id);
        return nullptr;
    });
    view.show();
    view.activateWindow();
    QTest::qWaitForWindowActive(&view);
    CListTipWnd::SetFocusQuery([] { return true; });
    view.ReportView()->setFocus();
    const QPoint over1 = view.ReportView()->visualRect(view.Model()->index(1, 0)).center();
    const QPoint global = view.ReportView()->viewport()->mapToGlobal(over1);
    QMouseEvent move(QEvent::MouseMove, QPointF(over1), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.ReportView()->viewport(), &move);
    ASSERT_TRUE(view.GetListTip()->isVisible());

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), global);
    // A right click on the tip hides it and asks for menu 196.
    QApplication::sendEvent(view.GetListTip(), &menuEvent);
    QApplication::processEvents();
    EXPECT_FALSE(view.GetListTip()->isVisible());
    EXPECT_EQ(asked, QList<int>{196});

    // The menu key goes to the view with the focus.
    QContextMenuEvent keyEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), view.ReportView()->mapToGlobal(QPoint(5, 5)));
    // The keyboard context event on the report view asks for the same menu a second time.
    QApplication::sendEvent(view.ReportView(), &keyEvent);
    EXPECT_EQ(asked, (QList<int>{196, 196}));
    CListTipWnd::SetFocusQuery(nullptr);
    CKVListView::SetMenuProvider(nullptr);
}
