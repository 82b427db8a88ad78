// Lists a folder of generated bookmarks two ways and sets each time against a
// plain select of the same rows into memory:
// - the click path: the real main window (offscreen), the folder clicked in
//   the folder tree, through the status bar's progress mode, until the list
//   holds every row; with the time to its first rows and the longest gap
//   of the event loop meanwhile (a 10 ms timer);
// - a refresh: the bookmark list's own load of the folder (as F5 does), with
//   the longest gap of the event loop meanwhile.
//
//   list_load [--bookmarks N] [--runs N] [--file FILE.tx] [--window]
//
// --file takes an existing bookmark file and clicks its biggest folder;
// --window shows the window on the display rather than offscreen.
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"

#include "db/CQDDBConnect.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using tavlex_bench::WaitForList;

// A left click in the middle of the item, as the user gives it.
void ClickItem(CTabClassView* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

} // namespace

int main(int argc, char** argv) {
    int bookmarks = 10000, runs = 5;
    QString path;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--window") window = true;
        else if (i + 1 >= argc) break;
        else if (a == "--bookmarks") bookmarks = atoi(argv[++i]);
        else if (a == "--runs") runs = std::max(1, atoi(argv[++i]));
        else if (a == "--file") path = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    if (window) qunsetenv("QT_QPA_PLATFORM");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/list.tx");
        if (!tavlex_bench::GenerateBookmarkFile(path, 1, bookmarks, 1000, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        std::fprintf(stderr, "open: %s\n", qPrintable(conn.GetLastError()));
        return 1;
    }
    long folder = 0;
    {
        sqlite3_stmt* st = nullptr;
        // The folder with the most bookmarks.
        sqlite3_prepare_v2(conn.GetConnection(),
                           "select type_id, (select count(*) from tx_url where url_type_id = type_id) as n "
                           "from tx_type order by n desc limit 1",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) {
            folder = long(sqlite3_column_int64(st, 0));
            bookmarks = int(sqlite3_column_int64(st, 1));
        }
        sqlite3_finalize(st);
    }

    // The program's own window with the file open.
    CTavlexApp tavlex;
    if (!tavlex_bench::StartMainWindow(tavlex, path)) return 1;
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    QTreeWidgetItem* folderItem = tree ? tree->FindFolderItem(folder, true) : nullptr;
    if (!folderItem || !list) {
        std::fprintf(stderr, "no folder in the tree\n");
        return 1;
    }
    QTreeWidgetItem* fileItem = tree->GetFileItem(folderItem);
    // A real window takes clicks once it is on the screen.
    if (window && !QTest::qWaitForWindowExposed(tavlex.MainWnd(), 10000)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    QTest::qWait(window ? 500 : 0);
    list->SetViewMode(3);

    double clickBest = 1e9, refreshBest = 1e9, plainBest = 1e9;
    double firstRowsBest = 1e9, gapWorst = 0, refreshGapWorst = 0;
    int clickRows = 0, refreshRows = 0;
    long plainRows = 0;
    // A 10 ms timer: the longest time between two of its calls is the
    // longest the window went without handling events.
    QElapsedTimer sinceTick, clock;
    double gap = 0, firstRows = -1;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gap = std::max(gap, sinceTick.nsecsElapsed() / 1e9);
        sinceTick.start();
        if (firstRows < 0 && list->GetItemCount() > 0) firstRows = clock.nsecsElapsed() / 1e9;
    });
    for (int r = 0; r < runs; ++r) {
        // From the file node (an empty list) to the folder, by a click.
        ClickItem(tree, fileItem);
        WaitForList(tree);
        QElapsedTimer t;
        gap = 0;
        firstRows = -1;
        tick.start();
        sinceTick.start();
        clock.start();
        t.start();
        ClickItem(tree, folderItem);
        if (!WaitForList(tree)) {
            std::fprintf(stderr, "the list did not finish loading\n");
            return 1;
        }
        clickBest = std::min(clickBest, t.nsecsElapsed() / 1e9);
        gap = std::max(gap, sinceTick.nsecsElapsed() / 1e9);
        tick.stop();
        clickRows = list->GetItemCount();
        gapWorst = std::max(gapWorst, gap);
        if (firstRows >= 0) firstRowsBest = std::min(firstRowsBest, firstRows);

        // A refresh (F5, or after a change) has no progress in the status bar.
        gap = 0;
        tick.start();
        sinceTick.start();
        t.start();
        list->RefreshList();
        QApplication::processEvents();
        refreshBest = std::min(refreshBest, t.nsecsElapsed() / 1e9);
        refreshGapWorst = std::max(refreshGapWorst, std::max(gap, sinceTick.nsecsElapsed() / 1e9));
        tick.stop();
        refreshRows = list->GetItemCount();

        plainBest = std::min(plainBest, tavlex_bench::PlainRead(conn.GetConnection(), list->BuildSelectSql().toUtf8(), &plainRows));
    }
    auto perThousand = [](double s, int rows) { return s * 1000 * 1000 / std::max(1, rows); };
    std::printf("bookmarks in the folder: %d (click %d, refresh %d, plain select %d rows)\n", bookmarks, clickRows,
                refreshRows, int(plainRows));
    std::printf("plain select:        %8.1f ms in all, %.2f ms per 1000 rows\n", plainBest * 1000,
                perThousand(plainBest, int(plainRows)));
    std::printf("click in the tree:   %8.1f ms in all, %.2f ms per 1000 rows (best of %d)\n", clickBest * 1000,
                perThousand(clickBest, clickRows), runs);
    std::printf("refresh of the list: %8.1f ms in all, %.2f ms per 1000 rows\n", refreshBest * 1000,
                perThousand(refreshBest, refreshRows));
    std::printf("click: first rows shown after %.1f ms (best of %d); longest gap %.3f s (target: at most 0.1 s)\n",
                firstRowsBest < 1e9 ? firstRowsBest * 1000 : -1.0, runs, gapWorst);
    std::printf("refresh: longest gap %.3f s (target: at most 0.1 s)\n", refreshGapWorst);
    std::printf("ratio click / plain select:   %.1f (target: at most 3)\n", plainBest > 0 ? clickBest / plainBest : 0.0);
    std::printf("ratio refresh / plain select: %.1f (target: at most 3)\n",
                plainBest > 0 ? refreshBest / plainBest : 0.0);
    tavlex.ExitInstance();
    return 0;
}
