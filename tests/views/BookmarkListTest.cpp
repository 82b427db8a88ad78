/*
 * Checks the bookmark list view against a bookmark file built for each test and a fake frame that
 * records the caption, progress and status, and that answers the edit gate and the read-only
 * switch. The fixture clears the stored column settings, fills two folders with bookmarks of
 * different validity and edit flags, and creates the view, so each test starts from the default
 * columns. The tests cover the SQL built from the shown columns, cell texts, loads in pieces that
 * another folder or a clear can cut short, sorting, renaming in place, and printing to PDF, to a
 * device that records text, and to the preview dialog. SmallListPieces shrinks the piece sizes
 * where a test needs many pieces.
 */
#include "FakeFrameServices.h"

#include "db/CQDDBRecordset.h"
#include "platform/SettingsStore.h"
#include "support/SearchHits.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "support/WriteLockHolder.h"
#include "views/CCustomizeColumnsDlg.h"
#include "views/CListPrintPreviewDlg.h"
#include "views/CTavlexView.h"
#include "uikit/CSortHeaderCtrl.h"
#include "uikit/ControlIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPushButton>
#include <QScrollBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTimer>
#include <QTest>
#include <QTreeView>

using tavlex_test::BookmarkFileBuilder;

namespace {

QString DbValue(CQDDBConnect& conn, long id, const QString& column) {
    CQDDBRecordset rs(&conn);
    QString v;
    if (!rs.Open(QStringLiteral("select %1 from tx_url where url_id = %2").arg(column).arg(id)) || rs.IsEOF()) return "<none>";
    rs.GetFieldText(column, v);
    return v;
}

// A paint device of a printer's size and resolution that keeps the texts
// drawn on it, with where they start.
class TextRecorder : public QPaintDevice {
public:
    // One drawn string and the point the engine got for it.
    struct Text {
        QString text;
        QPointF at;
    };
    // Copies the printer's size and resolution, so layout code that measures this device works out
    // the same page as on the printer.
    explicit TextRecorder(const QPrinter& like)
        : m_width(like.width()), m_height(like.height()), m_widthMM(like.widthMM()), m_heightMM(like.heightMM()),
          m_dpiX(like.logicalDpiX()), m_dpiY(like.logicalDpiY()) {}
    // QPainter::begin draws through this engine; it is declared mutable so that this const method
    // can hand it out.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Text>& texts() const { return m_engine.texts; }

protected:
    // Any metric not listed here reads 0.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return m_width;
        case PdmHeight: return m_height;
        case PdmWidthMM: return m_widthMM;
        case PdmHeightMM: return m_heightMM;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDepth: return 32;
        case PdmDpiX: case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY: case PdmPhysicalDpiY: return m_dpiY;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        // The engine claims every feature, so QPainter emulates nothing. All drawing other than
        // text is dropped.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        // Each text item is stored with its position, in the order it was drawn.
        void drawTextItem(const QPointF& p, const QTextItem& item) override { texts.push_back({item.text(), p}); }
        Type type() const override { return QPaintEngine::User; }
        std::vector<Text> texts;
    };
    mutable Engine m_engine;
    int m_width, m_height, m_widthMM, m_heightMM, m_dpiX, m_dpiY;
};

struct ListFixture : ::testing::Test {
    void SetUp() override {
        // The shown columns come from the settings: start from none stored.
        platform::SettingsStore::instance().DeleteSection(QStringLiteral("UrlListCol"));
        file = std::make_unique<BookmarkFileBuilder>(tavlex_test::MakeTempSubdir("list") + "/list.tx");
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "Folder");
        other = file->AddFolder(0, "Other");
        // The folder gets zulu (valid, level 3), Alpha (not valid) and mike (validity NULL). It
        // also gets three rows whose edit flags are 'D', 'X' and NULL, and the other folder gets
        // one row. Tests rely on the folder listing exactly zulu, Alpha and mike.
        zulu = file->AddBookmark(folder, "zulu", "http://z.example/", {{"url_isvalid", "Y"}, {"url_level", "3"}});
        alpha = file->AddBookmark(folder, "Alpha", "http://a.example/", {{"url_isvalid", "N"}});
        mike = file->AddBookmark(folder, "mike", "http://m.example/");   // url_isvalid NULL
        // The last argument sets edit_flag.
        file->AddBookmark(folder, "deleted", "http://d.example/", {}, "D");
        file->AddBookmark(folder, "removed", "http://x.example/", {}, "X");
        file->AddBookmark(folder, "no flag", "http://n.example/", {}, QString());
        file->AddBookmark(other, "elsewhere", "http://e.example/");
        frame.connection = &file->connection();
        // The folder path starts the caption the view writes.
        frame.folderPath = "list.tx\\Folder";
        frame.hasSelection = true;
        // Create must succeed before the view is sized or loaded.
        ASSERT_TRUE(view.Create());
        view.resize(900, 300);
    }
    // Finds the row whose item data is the bookmark's url_id, or returns -1 when it is not listed.
    int RowOf(long id) const {
        for (int r = 0; r < view.GetItemCount(); ++r)
            if (view.GetItemData(r) == id) return r;
        return -1;
    }
    QStringList Names() const {
        QStringList out;
        for (int r = 0; r < view.GetItemCount(); ++r) out << view.GetItemText(r, 0);
        return out;
    }
    // Selects only the given row and starts a rename. It returns the editor that shows in the
    // viewport, or null when none opened. The view is shown first so that an editor can open.
    QLineEdit* StartRename(long id) {
        view.show();
        view.ReportView()->selectionModel()->clear();
        view.SetItemSelected(RowOf(id), true);
        view.EditSelectedLabel();
        for (QLineEdit* e : view.ReportView()->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }

    FakeFrameServices frame;
    std::unique_ptr<BookmarkFileBuilder> file;
    long folder = 0, other = 0, zulu = 0, alpha = 0, mike = 0;
    // Declared last, so the view is destroyed before the file and the frame it uses.
    CTavlexView view;
};

} // namespace

TEST_F(ListFixture, TheSelectStatementFollowsTheShownColumns) {
    // 1000123 is no folder of the file; only the SQL built for it is checked. The select starts
    // with url_id, then one field for each shown column, with the default columns shown.
    view.LoadFolderUrls(&file->connection(), 1000123);
    EXPECT_EQ(view.BuildSelectSql(),
              "select url_id, url_name, url_address, url_level, url_notes, url_keywords, url_needauth, url_authname, "
              "url_isvalid, url_isduplicated from tx_url where (url_type_id = 1000123) \t\tand (edit_flag not in "
              "('D', 'X'))");
    // With only Name shown, the select reads url_id and url_name.
    view.GetColumnDefSet()->SetVisible({1});
    EXPECT_EQ(view.BuildSelectSql(), "select url_id, url_name from tx_url where (url_type_id = 1000123) \t\tand "
                                     "(edit_flag not in ('D', 'X'))");
    // SetVisible only changes the set: the header keeps its nine columns until ApplyColumns, which
    // later tests call.
    ASSERT_EQ(view.GetHeaderItemCount(), 9);
    // Index 7 is Valid, the eighth default column.
    EXPECT_EQ(view.GetColumnText(7), "Valid");
    EXPECT_EQ(view.GetColumnFormat(0) & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    EXPECT_EQ(view.GetColumnFormat(2) & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    EXPECT_EQ(view.GetColumnDefSet()->GetDefCount(), 16);
}

TEST_F(ListFixture, CellTextsOfLevelsAndFlags) {
    const QString star(QChar(0x2605));
    // A column id, a raw value and the text shown for it. Level shows nothing for blanks, 0,
    // negatives and non-numbers, one star per level, and at most five stars ("9" gives five). Only
    // an exact "Y" is Yes: "y" and NULL give No.
    struct Case {
        int id;
        QString value, shown;
    } cases[] = {
        {3, "", ""},          {3, "0", ""},        {3, "-1", ""},   {3, "abc", ""},
        {3, "3", star.repeated(3)}, {3, "9", star.repeated(5)},
        {8, "Y", "Yes"},      {8, "y", "No"},      {8, QString(), "No"}, {6, "N", "No"},
        {17, "Y", "Yes"},     {11, "", "No"},      {2, "http://a/", "http://a/"}, {13, "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(view.FormatCellText(c.id, c.value), c.shown) << c.id << " " << c.value.toStdString();
}

// The definitions come in id order, 1 to 16, with ids 1 to 9 shown by default.
TEST_F(ListFixture, TheColumnDefinitionsTitlesWidthsAndAlignmentsAreTheTables) {
    view.LoadFolderUrls(&file->connection(), folder);
    const CColumnDefSet* set = view.GetColumnDefSet();
    ASSERT_TRUE(set);
    struct Def {
        int id;
        const char* title;
        int width, format;
    } defs[] = {
        {1, "Name", 200, LVCFMT_LEFT},           {2, "URL", 150, LVCFMT_LEFT},
        {3, "Level", 80, LVCFMT_RIGHT},          {4, "Note", 200, LVCFMT_RIGHT},
        {5, "keywords", 200, LVCFMT_RIGHT},      {6, "Authentication", 60, LVCFMT_RIGHT},
        {7, "Login name", 100, LVCFMT_RIGHT},    {8, "Valid", 40, LVCFMT_RIGHT},
        {9, "Duplicate", 40, LVCFMT_RIGHT},      {10, "Checking", 50, LVCFMT_RIGHT},
        {11, "Updated", 50, LVCFMT_RIGHT},       {12, "Last access time", 120, LVCFMT_RIGHT},
        {13, "Last verify time", 120, LVCFMT_RIGHT}, {14, "Last update time", 120, LVCFMT_RIGHT},
        {15, "Doc type", 60, LVCFMT_RIGHT},      {16, "Doc length", 80, LVCFMT_RIGHT},
    };
    ASSERT_EQ(set->GetDefCount(), 16);
    for (int i = 0; i < 16; ++i) {
        const CColumnDef& d = set->GetDef(i);
        EXPECT_EQ(d.m_id, defs[i].id);
        EXPECT_EQ(d.m_text, defs[i].title) << d.m_id;
        EXPECT_EQ(d.m_width, defs[i].width) << d.m_id;
        EXPECT_EQ(d.m_format, defs[i].format) << d.m_id;
    }
    EXPECT_EQ(set->VisibleIds(), (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(set->DefaultIds(), QVector<int>{1}) << "only Name cannot be removed";
    // Yes/No columns beside the ones above, and flag-like values of text columns left alone.
    EXPECT_EQ(view.FormatCellText(9, "Y"), "Yes");
    EXPECT_EQ(view.FormatCellText(10, "Y"), "Yes");
    EXPECT_EQ(view.FormatCellText(7, "Y"), "Y");
    // Ids 35 and 44 keep the raw value, just as Login name (7) does.
    EXPECT_EQ(view.FormatCellText(35, "Y"), "Y");
    EXPECT_EQ(view.FormatCellText(44, "Y"), "Y") << "outside the table";
}

TEST_F(ListFixture, AFolderLoadShowsItsLiveRowsWithIconsAndTheCaption) {
    // In progress mode the load reports its progress to the frame, which records it.
    frame.statusMode = IFrameServices::StatusProgress;
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(Names(), (QStringList{"zulu", "Alpha", "mike"}));   // 'D', 'X' and NULL flags hidden
    // Icon 0 is a valid bookmark. Both "N" and NULL give icon 1.
    EXPECT_EQ(view.GetItemImage(RowOf(zulu)), 0);
    EXPECT_EQ(view.GetItemImage(RowOf(alpha)), 1);
    EXPECT_EQ(view.GetItemImage(RowOf(mike)), 1);
    EXPECT_EQ(view.GetItemText(RowOf(zulu), 2), QString(3, QChar(0x2605)));
    EXPECT_EQ(view.GetItemText(RowOf(zulu), 7), "Yes");
    EXPECT_EQ(view.GetItemText(RowOf(mike), 7), "No");
    // The caption is the frame's folder path, blanks, then "Total n URLs".
    EXPECT_EQ(frame.caption, "list.tx\\Folder             Total 3 URLs");
    EXPECT_EQ(frame.progressText, "Loading");
    EXPECT_EQ(frame.progress, QList<int>{100});   // a small folder comes in one piece

    // Without the Valid column the icon still follows the bookmark's validity.
    view.GetColumnDefSet()->SetVisible({1, 2});
    // ApplyColumns rebuilds the header from the set, and RefreshList reads the current folder
    // again.
    view.ApplyColumns();
    ASSERT_TRUE(view.RefreshList());
    EXPECT_EQ(view.GetItemImage(RowOf(zulu)), 0);
    EXPECT_EQ(view.GetItemImage(RowOf(alpha)), 1);

    // The caption keeps the frame's folder path but counts the new folder's 0 rows.
    const long empty = file->AddFolder(0, "Empty");
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), empty));
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(frame.caption, "list.tx\\Folder             Total 0 URLs");

    // A null connection fails. So does a load after the table is dropped, and that failed load
    // leaves the list empty.
    EXPECT_FALSE(view.LoadFolderUrls(nullptr, folder));
    file->Exec("drop table tx_url");
    file->connection().ForgetStatements();
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(view.GetItemCount(), 0);
}

TEST_F(ListFixture, ALoadInterruptedByAnotherFolderOrAClearLeavesOnlyTheNewRows) {
    frame.statusMode = IFrameServices::StatusProgress;
    // The user picks another folder while the first one is still loading.
    int calls = 0;
    // The frame calls onProgress from inside the load. The first report starts a nested load of
    // the other folder: the outer load then returns false, and only the nested load's rows stay.
    frame.onProgress = [&] {
        if (++calls == 1) { EXPECT_TRUE(view.LoadFolderUrls(&file->connection(), other)); }
    };
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(Names(), QStringList{"elsewhere"});
    EXPECT_EQ(view.GetCurFolderId(), other);

    // ... or a file node, which only clears the list.
    calls = 0;
    frame.onProgress = [&] {
        // Clearing the list in the middle of a load also stops it, and leaves nothing listed.
        if (++calls == 1) view.DeleteAllItems();
    };
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(view.GetItemCount(), 0);
    frame.onProgress = nullptr;
}

TEST_F(ListFixture, AFolderChosenWhileTheListsReaderFailsToOpenKeepsOnlyItsRows) {
    frame.statusMode = IFrameServices::StatusProgress;
    // Another program locks the file out, so the list's own reader waits to
    // open. Meanwhile the user picks another folder and our connection
    // takes the lock for an edit, so the reader fails to open at last.
    CQDDBConnect other_program;
    // A second connection to the same file. Its exclusive transaction locks the list's reader out.
    ASSERT_TRUE(other_program.OpenAccess(file->path(), QString(), CQDDBConnect::DatabasePassword()));
    ASSERT_TRUE(other_program.Execute("begin exclusive"));
    bool switched = false;
    // The timer runs while the outer load waits to open. It frees the first lock, takes an
    // exclusive lock on the view's own connection, and loads the other folder through it.
    QTimer::singleShot(50, [&] {
        other_program.RollbackTrans();
        ASSERT_TRUE(file->connection().Execute("begin exclusive"));
        switched = view.LoadFolderUrls(&file->connection(), other);
    });
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_TRUE(switched);
    EXPECT_EQ(Names(), QStringList{"elsewhere"});
    EXPECT_EQ(view.GetCurFolderId(), other);
    // Ends the view connection's own exclusive transaction.
    file->connection().RollbackTrans();
}

// Folder loads in pieces of two rows, then three, while it lives.
struct SmallListPieces {
    // A first piece of 2 rows, then pieces of 3.
    SmallListPieces() { CTavlexView::SetLoadPieceRows(2, 3); }
    // Zeros restore the default sizes. As a destructor this runs even when an assertion ends the
    // test early.
    ~SmallListPieces() { CTavlexView::SetLoadPieceRows(0, 0); }
};

TEST_F(ListFixture, ABigFolderComesInPiecesThatAStopOrAFailureLeavesNoPartOf) {
    frame.statusMode = IFrameServices::StatusProgress;
    const SmallListPieces pieces;
    QStringList expected{"zulu", "Alpha", "mike"};
    // Nine more rows make 12. The odd b rows are valid.
    for (int i = 1; i <= 9; ++i) {
        file->AddBookmark(folder, QString("b%1").arg(i), QString("http://b%1.example/").arg(i),
                          {{"url_isvalid", i % 2 ? "Y" : "N"}});
        expected << QString("b%1").arg(i);
    }
    // The first piece is listed before the next is read, and the rest go in
    // once as many wait as are listed: the first rows show while the rest come.
    QList<int> listedAtReport;
    frame.onProgress = [&] { listedAtReport << view.GetItemCount(); };
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(Names(), expected);   // the order of the keys, as one read gives it
    // Worked trace over pieces of 2, 3, 3, 3 and 1: the first piece lists 2, and the next piece
    // lists at once, giving 5. The third piece waits, since 3 waiting is fewer than the 5 listed,
    // so 5 again. The fourth brings 6 waiting and they all go in, giving 11. The last row gives
    // 12.
    EXPECT_EQ(listedAtReport, (QList<int>{2, 5, 5, 11, 12}));
    EXPECT_EQ(frame.progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(frame.progress.begin(), frame.progress.end()));
    EXPECT_EQ(frame.caption, "list.tx\\Folder             Total 12 URLs");
    EXPECT_EQ(view.GetItemImage(RowOf(zulu)), 0);
    // Rows run zulu, Alpha, mike, b1, b2, so row 4 is b2.
    EXPECT_EQ(view.GetItemImage(4), 1);   // b2, not valid, read in a later piece

    // Between two pieces the user picks another folder, or a file node: only that shows.
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList names;
    } stops[] = {
        {"another folder", [&] { EXPECT_TRUE(view.LoadFolderUrls(&file->connection(), other)); }, {"elsewhere"}},
        {"a file node", [&] { view.ClearFolder(); }, {}},
    };
    // The second progress report triggers the stop. The stopped load returns false, and "Total 5"
    // would be the caption of its first two pieces.
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        int reports = 0;
        frame.caption.clear();
        frame.onProgress = [&] {
            if (++reports == 2) stop.act();
        };
        EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
        EXPECT_GE(reports, 2);
        EXPECT_EQ(Names(), stop.names);   // no row of the stopped load, before or after
        EXPECT_FALSE(frame.caption.contains("Total 5"));
    }

    // A read that breaks off between pieces lists nothing of the folder.
    view.GetColumnDefSet()->SetVisible({1, 2, 5});
    view.ApplyColumns();
    frame.onProgress = [&] {
        if (view.GetItemCount() == 2) { ASSERT_TRUE(file->Exec("alter table tx_url drop column url_keywords")); }
    };
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(view.GetItemCount(), 0);
    frame.onProgress = nullptr;
}

// Every hand-over of rows to the list makes the view lay out all the rows it
// holds: a folder of many pieces is handed over a few times (their number
// grows with the log of its rows), not once per piece.
TEST_F(ListFixture, AFolderOfManyPiecesIsLaidOutAFewTimesNotOncePerPiece) {
    frame.statusMode = IFrameServices::StatusProgress;
    const SmallListPieces pieces;
    // Adds 900 rows in one statement, giving 903 with the fixture's three.
    constexpr int kMore = 900;
    CQDDBRecordset filler(&file->connection());
    ASSERT_TRUE(filler.Open(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                    "insert into tx_url (url_id, url_type_id, url_name, url_address, edit_flag) "
                                    "select 5000000 + i, %2, 'n' || i, 'http://n' || i || '.example/', 'A' from n")
                                .arg(kMore)
                                .arg(folder)));
    int handOvers = 0, layouts = 0;
    // Each rowsInserted signal counts as one hand-over of rows to the list.
    QObject::connect(view.Model(), &QAbstractItemModel::rowsInserted, [&] { ++handOvers; });
    view.show();
    // A layout is counted when processing events changes the scroll bar's range.
    frame.onProgress = [&] {
        // The window's events run between pieces, the view's delayed layouts with them.
        const int before = view.ReportView()->verticalScrollBar()->maximum();
        QApplication::processEvents();
        if (view.ReportView()->verticalScrollBar()->maximum() != before) ++layouts;
    };
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    frame.onProgress = nullptr;
    EXPECT_EQ(view.GetItemCount(), kMore + 3);
    EXPECT_EQ(view.GetItemText(kMore + 2, 0), QString("n%1").arg(kMore));
    // 300 pieces of three: about log2(900 / 2) + 2 hand-overs.
    EXPECT_LE(handOvers, 12);
    EXPECT_LE(layouts, 12);
}

// A refresh has no progress to let events in: the load does it between its
// pieces, and a folder picked meanwhile is what the list then shows.
TEST_F(ListFixture, ARefreshInPiecesLetsEventsInAndGivesWayToAnotherFolder) {
    // Without progress mode the load does not report progress; it must let events in by itself.
    ASSERT_NE(frame.statusMode, IFrameServices::StatusProgress);
    const SmallListPieces pieces;
    QStringList expected{"zulu", "Alpha", "mike"};
    for (int i = 1; i <= 9; ++i) {
        file->AddBookmark(folder, QString("b%1").arg(i), QString("http://b%1.example/").arg(i));
        expected << QString("b%1").arg(i);
    }
    // The user picks the other folder at the first turn of events after rows
    // are listed (events may come in before, while the open or the first
    // piece is read beside the window).
    int listedThen = -1;
    QTimer picker;
    picker.setInterval(0);
    // The zero timer fires at each turn of events and does nothing until rows are listed.
    QObject::connect(&picker, &QTimer::timeout, &view, [&] {
        if (view.GetItemCount() == 0) return;
        picker.stop();
        listedThen = view.GetItemCount();
        EXPECT_TRUE(view.LoadFolderUrls(&file->connection(), other));
    });
    picker.start();
    EXPECT_FALSE(view.LoadFolderUrls(&file->connection(), folder));
    picker.stop();
    EXPECT_EQ(listedThen, 2);   // events came in right after the first piece, not only at the end
    EXPECT_EQ(Names(), QStringList{"elsewhere"});
    EXPECT_EQ(view.GetCurFolderId(), other);
    // Nothing is reported as progress in this mode.
    EXPECT_TRUE(frame.progress.isEmpty());

    // With nothing waiting, the refresh lists the whole folder in key order.
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(frame.caption, "list.tx\\Folder             Total 12 URLs");
}

// A refresh of a long folder lets events in all through its pieces, not
// only after the first one: the window goes on answering while it lists.
TEST_F(ListFixture, ARefreshLetsEventsInAllThroughTheFolder) {
    ASSERT_NE(frame.statusMode, IFrameServices::StatusProgress);
    // The 30,000 rows are first loaded with the default piece sizes. Only the refresh below runs
    // in small pieces.
    constexpr int kMore = 30000;
    CQDDBRecordset filler(&file->connection());
    ASSERT_TRUE(filler.Open(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                   "select 3000000 + i, 'r' || i, 'http://r' || i || '.example/', %2, 'A' from n")
                               .arg(kMore)
                               .arg(folder))) << filler.GetLastError().toStdString();
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    const int total = view.GetItemCount();
    ASSERT_EQ(total, kMore + 3);
    const SmallListPieces pieces;
    // Started when events first come in; counts the rows listed each later time they do.
    QList<int> listedWhenEventsCame;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, &view, [&] { listedWhenEventsCame << view.GetItemCount(); });
    // The zero-delay shot only runs once the refresh lets events in, so the ticker starts from
    // inside it.
    QTimer::singleShot(0, &view, [&] { ticker.start(); });
    ASSERT_TRUE(view.RefreshList());
    ticker.stop();
    EXPECT_EQ(view.GetItemCount(), total);
    // Counts the times events came in with more than the first piece listed but not yet the whole
    // folder.
    const auto inBetween = std::count_if(listedWhenEventsCame.begin(), listedWhenEventsCame.end(),
                                         [total](int n) { return n > 2 && n < total; });
    EXPECT_GE(inBetween, 2) << "events came in " << listedWhenEventsCame.size() << " times while it listed";
}

TEST_F(ListFixture, AppendedRowsGoOnTopWithTheirOwnValidityIcon) {
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), other));
    // Each call puts its rows above the earlier ones, and an id with no row is skipped, giving
    // Alpha, zulu, elsewhere.
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(view, file->connection(), {zulu}));
    ASSERT_TRUE(tavlex_test::ListAsSearchHits(view, file->connection(), {alpha, 424242}));   // no such row: left out
    EXPECT_EQ(Names(), (QStringList{"Alpha", "zulu", "elsewhere"}));
    EXPECT_EQ(view.GetItemImage(0), 1);
    EXPECT_EQ(view.GetItemImage(1), 0);
    EXPECT_EQ(view.GetItemData(0), alpha);
}

TEST_F(ListFixture, SortCommandsStartDescendingAndAlternate) {
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    // The first sort of a column is descending and the second ascending.
    view.SortByName();
    EXPECT_EQ(Names(), (QStringList{"zulu", "mike", "Alpha"}));
    view.SortByName();
    EXPECT_EQ(Names(), (QStringList{"Alpha", "mike", "zulu"}));
    EXPECT_EQ(view.GetSortColumn(), 0);

    view.GetColumnDefSet()->SetVisible({1, 2});
    view.ApplyColumns();
    // Valid is no longer a shown column after ApplyColumns. SortByUrl then sorts shown column 1.
    view.SortByValid();   // not shown: nothing happens
    EXPECT_EQ(view.GetSortColumn(), 0);
    view.SortByUrl();
    EXPECT_EQ(view.GetSortColumn(), 1);
}

// Another folder lists in key order: the header shows no sort mark for it,
// and the sort commands keep alternating.
TEST_F(ListFixture, TheSortMarkGoesWhenAnotherFolderIsListed) {
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    view.SortByName();
    CSortHeaderCtrl* header = view.GetHeader();
    // Two marks are checked: the control's own sort column and QHeaderView's indicator. Both go to
    // -1 when another folder is listed.
    ASSERT_EQ(header->SortColumn(), 0);
    ASSERT_EQ(header->sortIndicatorSection(), 0);
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), other));
    EXPECT_EQ(view.GetSortColumn(), -1);
    EXPECT_EQ(header->SortColumn(), -1) << "the owner-drawn arrow";
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the header's own arrow";
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    EXPECT_EQ(Names(), (QStringList{"zulu", "Alpha", "mike"})) << "key order";
    // The direction state outlasts the folder change, so this sort, the second of the test, is
    // ascending.
    view.SortByName();
    EXPECT_EQ(Names(), (QStringList{"Alpha", "mike", "zulu"})) << "the direction after the first sort";
    EXPECT_EQ(header->SortColumn(), 0);
}

TEST_F(ListFixture, RenameWritesTheNameEscapeWritesNothing) {
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    QLineEdit* edit = StartRename(alpha);
    ASSERT_NE(edit, nullptr);
    edit->setText("Changed");
    // Escape cancels: the name, the edit flag "A" and the gate all stay untouched.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(view.GetItemText(RowOf(alpha), 0), "Alpha");
    EXPECT_EQ(DbValue(file->connection(), alpha, "url_name"), "Alpha");
    EXPECT_EQ(DbValue(file->connection(), alpha, "edit_flag"), "A");
    EXPECT_EQ(frame.gateAsked, 0);

    // Lets the closed editor go before the next rename starts.
    QApplication::processEvents();
    edit = StartRename(alpha);
    ASSERT_NE(edit, nullptr);
    edit->setText("Beta");
    // Return commits: the gate is asked once, then the name is written to the file and the row.
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view.GetItemText(RowOf(alpha), 0), "Beta");
    EXPECT_EQ(DbValue(file->connection(), alpha, "url_name"), "Beta");
    EXPECT_EQ(frame.gateAsked, 1);
}

TEST_F(ListFixture, ARefusedOrFailedRenameKeepsTheOldName) {
    tavlex_test::FakeMessageSeam seam;
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    const int row = RowOf(zulu);

    // With the gate closed the edit is refused with no box shown.
    frame.gateOpen = false;
    EXPECT_FALSE(view.OnEndlabeledit(row, "Refused"));
    EXPECT_TRUE(seam.boxes.empty());

    frame.gateOpen = true;
    // query_only makes the write fail. One box is shown, and the row keeps its old name.
    ASSERT_TRUE(file->Exec("PRAGMA query_only = 1"));
    QLineEdit* edit = StartRename(zulu);
    ASSERT_NE(edit, nullptr);
    edit->setText("Lost");
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view.GetItemText(RowOf(zulu), 0), "zulu");
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_TRUE(seam.boxes[0].text.startsWith("Failed to update record!")) << seam.boxes[0].text.toStdString();
    file->Exec("PRAGMA query_only = 0");
    EXPECT_EQ(DbValue(file->connection(), zulu, "url_name"), "zulu");

    // Item data that points to a missing row also fails, with a second box.
    view.SetItemData(row, 31337);   // a row that no longer exists
    EXPECT_FALSE(view.OnEndlabeledit(row, "Gone"));
    EXPECT_EQ(seam.boxes.size(), 2u);
}

TEST_F(ListFixture, ClicksFollowTheReadOnlySwitch) {
    frame.readOnly = true;
    view.show();
    // Each click sets the edit-labels style from the frame's read-only switch at that moment.
    QTest::mouseClick(view.ReportView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(view.GetStyle() & CKVListView::LVS_EDITLABELS);
    frame.readOnly = false;
    QTest::mouseClick(view.ReportView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(view.GetStyle() & CKVListView::LVS_EDITLABELS);
}

TEST(BookmarkListPrinting, PagesAreFilledRowsPerPageAtATime) {
    struct Case {
        int rows, perPage, pages;
    } cases[] = {{0, 40, 1}, {40, 40, 1}, {41, 40, 2}, {80, 40, 2}, {81, 40, 3}};
    for (const Case& c : cases) EXPECT_EQ(CTavlexView::PageCount(c.rows, c.perPage), c.pages) << c.rows;
}

TEST_F(ListFixture, PrintingToPdfWritesTheTable) {
    // 123 rows in all, so several pages.
    for (int i = 0; i < 120; ++i) file->AddBookmark(folder, QString("Bookmark %1").arg(i), "http://p.example/");
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    const QString pdf = tavlex_test::MakeTempSubdir("print") + "/list.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(view.PrintTo(printer));
    EXPECT_GT(view.GetRowsPerPage(), 10);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
    const int pages = CTavlexView::PageCount(view.GetItemCount(), view.GetRowsPerPage());
    // Counts page objects. The next character must be a newline, a return or a blank, so "/Type
    // /Pages" is not counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), pages);
    // Saves a picture of the view to the build folder.
    QPixmap shot = view.grab();
    shot.save(tavlex_test::BuildDir() + "/bookmark_list.png");
}

TEST_F(ListFixture, EveryPrintedColumnShowsItsTextWhenThePageHasRoom) {
    const QString address = QStringLiteral("http://www.example.com/page.html");
    for (int i = 680; i < 700; ++i)
        file->AddBookmark(folder, QString("Bookmark %1").arg(i), address,
                          {{"url_isvalid", "Y"}, {"url_isduplicated", "Y"}, {"url_notes", "n"}});
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tavlex_test::MakeTempSubdir("printcols") + "/cols.pdf");
    printer.setPageOrientation(QPageLayout::Landscape);
    // Printing is run by hand in the order begin, print page 1, end, on the recording device with
    // the printer's landscape metrics.
    TextRecorder page(printer);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&page));
    CTavlexView::PrintInfo info;
    view.OnBeginPrinting(painter, printer, info);
    info.curPage = 1;
    view.OnPrint(painter, info);
    painter.end();
    view.OnEndPrinting();

    QStringList texts;
    for (const auto& t : page.texts()) texts << t.text;
    // Every header title and every cell whole: nothing elided, nothing blank.
    for (int c = 0; c < view.GetHeaderItemCount(); ++c) EXPECT_TRUE(texts.contains(view.GetColumnText(c))) << c;
    EXPECT_TRUE(texts.contains("Bookmark 688"));
    EXPECT_TRUE(texts.contains(address));
    // Each of the 20 rows has Y in both Valid and Duplicate, so at least 40 "Yes" texts.
    EXPECT_GE(texts.count("Yes"), 2 * 20);   // Valid and Duplicate of every row
    // No ellipsis character means no cell was cut short.
    for (const QString& t : texts) EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
}

TEST(BookmarkListPrinting, ColumnsFitTheirTextsAndShareThePageWhenTooWide) {
    // The widths each column needs, its screen width, the total to share and the expected widths.
    // Worked: 10+20+5 is 35 of 75, and the spare 40 goes 10, 10, 20 by screen width 100:100:200,
    // giving 20, 30, 25. In the third case the narrow 10 and 5 stay, and the two wide columns
    // split the remaining 200. With no screen widths the spare 9 gives 5 and 6.
    struct Case {
        const char* name;
        QVector<int> needed, screen;
        int total;
        QVector<int> widths;
    } cases[] = {
        {"room to spare goes by screen width", {10, 20, 5}, {100, 100, 200}, 75, {20, 30, 25}},
        {"exact fit", {10, 20, 5}, {1, 1, 1}, 35, {10, 20, 5}},
        {"narrow columns keep their width", {10, 300, 400, 5}, {1, 1, 1, 1}, 215, {10, 100, 100, 5}},
        {"all too wide share evenly", {100, 100, 100}, {3, 2, 1}, 90, {30, 30, 30}},
        {"no screen widths", {1, 1}, {0, 0}, 11, {5, 6}},
    };
    for (const Case& c : cases) {
        const QVector<int> got = CTavlexView::FitColumnWidths(c.needed, c.screen, c.total);
        EXPECT_EQ(got, c.widths) << c.name;
        // The widths always add up to exactly the total.
        EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), c.total) << c.name;
    }
}

TEST_F(ListFixture, AFullPrintedPageStaysInsideItsMargins) {
    // 153 rows, enough for page 1 to be full.
    for (int i = 0; i < 150; ++i) file->AddBookmark(folder, QString("Bookmark %1").arg(i), "http://p.example/");
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tavlex_test::MakeTempSubdir("fullpage") + "/page.pdf");
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    CTavlexView::PrintInfo info;
    view.OnBeginPrinting(painter, printer, info);
    ASSERT_GT(info.maxPage, 1);   // page 1 is full
    info.curPage = 1;
    view.OnPrint(painter, info);
    painter.end();
    view.OnEndPrinting();
    ASSERT_FALSE(view.GetLastPageRect().isEmpty());
    EXPECT_LE(view.GetLastPrintedBottom(), view.GetLastPageRect().bottom());
    // The last printed row ends inside the page but below its middle, so the page was filled.
    EXPECT_GT(view.GetLastPrintedBottom(), view.GetLastPageRect().center().y());
}

// Fills the fixture's folder with n more bookmarks in one statement.
static void AddManyBookmarks(BookmarkFileBuilder& file, long folder, int n) {
    // Ids run from 4000001 up, and edit flag 'A' keeps the rows listed.
    ASSERT_TRUE(file.Exec(QString("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                  "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                                  "select 4000000 + i, 'Printed bookmark ' || i, 'http://p' || i || '.example/page.html', %2, 'A' from n")
                              .arg(n)
                              .arg(folder)));
}

// Whether the image holds anything but white.
static bool HasInk(const QImage& image) {
    // Looks at every second pixel in each direction.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

TEST_F(ListFixture, PrintPreviewShowsItsFirstPageAndDrawsOnlyThePagesShown) {
    // 153 rows.
    AddManyBookmarks(*file, folder, 150);
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    int pages = 0, drawnAtOpen = 0, drawnAfterNext = 0, pageAfterLast = 0;
    bool inkOnFirst = false;
    // The shot runs inside the preview's modal loop and reads its state before closing it. A page
    // number past the end is expected to show the last page.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CListPrintPreviewDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        pages = dlg->GetPageCount();
        drawnAtOpen = dlg->GetPagesDrawn();
        inkOnFirst = HasInk(dlg->GetPageImage());
        dlg->OnNextPage();
        drawnAfterNext = dlg->GetPagesDrawn();
        dlg->SetCurPage(pages + 5);
        pageAfterLast = dlg->GetCurPage();
        dlg->close();
    });
    view.OnFilePrintPreview();
    EXPECT_EQ(pages, CTavlexView::PageCount(view.GetItemCount(), view.GetRowsPerPage()));
    EXPECT_GT(pages, 1);
    EXPECT_EQ(drawnAtOpen, 1);
    EXPECT_TRUE(inkOnFirst);
    EXPECT_EQ(drawnAfterNext, 2);
    EXPECT_EQ(pageAfterLast, pages);
}

// A long list: the preview opens on its first page with the window answering
// all through, and printing writes every page in steps. The bound is loose:
// the old code held the window for the whole list.
TEST_F(ListFixture, PrintAndPreviewOfALongListKeepTheWindowAnswering) {
    AddManyBookmarks(*file, folder, 30000);
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    // Lets the frame run events between printing steps.
    frame.letEventsIn = true;
    constexpr qint64 kLooseGapMs = 300;

    qint64 previewGap = -1;
    int drawn = 0, pages = 0;
    {
        // The meter measures the longest gap between turns of events while it lives.
        tavlex_test::GapMeter meter;
        // The columns are measured first, events going on: look for the preview until it is up.
        QTimer poll;
        // Polls every 5 ms. A modal window other than the preview is closed and polling stops.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            poll.stop();
            auto* dlg = qobject_cast<CListPrintPreviewDlg*>(modal);
            if (!dlg) {
                modal->close();
                return;
            }
            previewGap = meter.longest();
            drawn = dlg->GetPagesDrawn();
            pages = dlg->GetPageCount();
            dlg->close();
        });
        poll.start(5);
        view.OnFilePrintPreview();
    }
    EXPECT_GE(previewGap, 0) << "the preview never showed";
    EXPECT_LT(previewGap, kLooseGapMs);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(pages, CTavlexView::PageCount(view.GetItemCount(), view.GetRowsPerPage()));

    const QString pdf = tavlex_test::MakeTempSubdir("printlong") + "/list.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    qint64 printGap = 0;
    {
        tavlex_test::GapMeter meter;
        ASSERT_TRUE(view.PrintTo(printer));
        printGap = meter.longest();
    }
    EXPECT_LT(printGap, kLooseGapMs);
    // Reports both gaps in the test output.
    std::printf("[ gap      ] 30,000 rows: preview up after a longest gap of %lld ms, printing %lld ms\n",
                (long long)previewGap, (long long)printGap);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), pages);
}

TEST_F(ListFixture, CancelledPrintingStopsBetweenPages) {
    AddManyBookmarks(*file, folder, 5000);
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    const QString pdf = tavlex_test::MakeTempSubdir("printcancel") + "/list.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The frame cancels after two steps. PrintTo still returns true.
    frame.maxSteps = 2;
    EXPECT_TRUE(view.PrintTo(printer)) << "a cancel is no failure";
    EXPECT_EQ(frame.stepsRun, 2);
    // A printer drops the run; a PDF keeps the pages drawn before Cancel.
    QFile f(pdf);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Fewer page objects than the whole list would need.
    EXPECT_LT(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
              CTavlexView::PageCount(view.GetItemCount(), view.GetRowsPerPage()));
}

TEST_F(ListFixture, CustomizeColumnsReloadsOnlyAListedFolder) {
    frame.hasSelection = true;
    frame.connection = &file->connection();
    // Confirms the dialog with one more column shown.
    auto confirmWithNotes = [] {
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<CCustomizeColumnsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->FreeList()->setCurrentRow(0);
            dlg->OnAdd();
            uikit::FindCtrlAs<QPushButton>(dlg, platform::IDOK)->click();
        });
    };
    ASSERT_TRUE(view.LoadFolderUrls(&file->connection(), folder));
    ASSERT_EQ(view.GetItemCount(), 3);
    const int columns = view.GetHeaderItemCount();
    confirmWithNotes();
    view.CustomizeColumns();
    EXPECT_EQ(view.GetHeaderItemCount(), columns + 1);
    EXPECT_EQ(view.GetItemCount(), 3) << "the folder listed is read again with its new columns";

    // A file node selected: the list shows no folder, and stays empty.
    view.ClearFolder();
    confirmWithNotes();
    view.CustomizeColumns();
    EXPECT_EQ(view.GetHeaderItemCount(), columns + 2);
    EXPECT_EQ(view.GetItemCount(), 0) << "no folder of before comes back";
    EXPECT_EQ(view.GetCurFolderId(), -1);
}
