// Reads the folder table exporters walk from a generated file with many
// folders and prints the time of the read (one statement on the calling
// thread) against the folder tree's whole load of the same file.
//
//   folder_table [--folders N] [--runs N]
#include "BookmarkGenerator.h"

#include "db/CFolderTable.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/CImpExpTask.h"
#include "impexp/IFolderVisitor.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication and the tree view run without a display, and
    // XDG_CONFIG_HOME points at a temporary directory so that on Unix any Qt settings written
    // during the run land there rather than in the user's own configuration.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    int folders = 50000, runs = 5;
    // Arguments are read in pairs, so a flag with no value after it is ignored. atoi yields 0 for
    // text that is not a number.
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--folders") folders = atoi(argv[i + 1]);
        else if (a == "--runs") runs = atoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/folders.tx");
    QString error;
    // The file gets the requested number of folders, 1000 bookmarks and a batch size of 1000.
    if (!tavlex_bench::GenerateBookmarkFile(path, folders, 1000, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> times;
    size_t shown = 0;
    for (int r = 0; r < runs; ++r) {
        // A new table each run keeps one read from reusing another's results. After the sort,
        // times[size/2] is the median: with 5 runs it is index 2, the third fastest.
        CFolderTable table;
        QElapsedTimer t;
        t.start();
        if (!table.Read(&conn)) {
            std::fprintf(stderr, "read failed\n");
            return 1;
        }
        times.push_back(t.nsecsElapsed() / 1e6);
        shown = table.Folders().size();
    }
    std::sort(times.begin(), times.end());
    // The statement alone, its rows stepped through and nothing kept.
    QElapsedTimer st;
    st.start();
    {
        CQDDBRecordset rs(&conn);
        long rows = 0;
        // Only rows whose edit_flag is neither D nor X and whose parent_id is stored as an integer
        // are stepped through, in key order.
        if (rs.Open(QStringLiteral("select type_id, type_name, parent_id from tx_type where (edit_flag not in "
                                   "('D', 'X')) and (typeof(parent_id) = 'integer') order by type_id")))
            for (; !rs.IsEOF(); rs.MoveNext()) ++rows;
        std::printf("statement alone (record set): %.1f ms for %ld rows\n", st.nsecsElapsed() / 1e6, rows);
    }

    // The walk's own read of the table: the longest the window's events wait meanwhile.
    {
        // The visitor returns false for every folder and an empty string for every bookmark, so it
        // adds no work of its own to the walk's time.
        struct Nothing : IFolderVisitor {
            bool EnterFolder(const FolderVisit&) override { return false; }
            QString Bookmark(const FolderVisit&, CQDDBRecordset&) override { return QString(); }
        } nothing;
        CImpExpTask task;
        QElapsedTimer sinceTick, whole;
        qint64 longestGap = 0;
        // The timer fires every millisecond while the thread is free. Each timeout records the
        // time since the previous one, so a walk that blocks for 40 ms shows up as a gap of about
        // 40 ms.
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
            sinceTick.start();
        });
        tick.start();
        sinceTick.start();
        whole.start();
        CFolderWalker(task, nothing).Walk(&conn, -1, QStringLiteral("file"), QStringLiteral("file\\"));
        // Events are processed here so that a pending timeout can fire. The following max with
        // sinceTick then also counts the stretch since the last tick.
        QCoreApplication::processEvents();
        std::printf("walk's table read: %.1f ms in all, longest gap of the events %.1f ms\n",
                    whole.nsecsElapsed() / 1e6, std::max(longestGap, sinceTick.nsecsElapsed()) / 1e6);
    }

    CTabClassView tree;
    QElapsedTimer t;
    t.start();
    tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                   QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
    const double treeMs = t.nsecsElapsed() / 1e6;
    // A read/tree ratio below 1 means the median table read took less time than the tree's load.
    std::printf("folders %d (table %zu): table read median %.1f ms, worst %.1f ms over %d runs; "
                "tree load %.1f ms; read/tree %.2f\n",
                folders, shown, times[times.size() / 2], times.back(), runs, treeMs,
                treeMs > 0 ? times[times.size() / 2] / treeMs : 0.0);
    return 0;
}
