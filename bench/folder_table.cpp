// Reads the folder table exporters walk from a generated file with many
// folders and prints the time of the read (one statement on the calling
// thread) against the folder tree's whole load of the same file.
//
//   folder_table [--folders N] [--runs N]
#include "BookmarkGenerator.h"

#include "db/CFolderTable.h"
#include "db/CQDDBConnect.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    int folders = 50000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--folders") folders = atoi(argv[i + 1]);
        else if (a == "--runs") runs = atoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/folders.tx");
    QString error;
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

    CTabClassView tree;
    QElapsedTimer t;
    t.start();
    tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                   QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
    const double treeMs = t.nsecsElapsed() / 1e6;
    std::printf("folders %d (table %zu): table read median %.1f ms, worst %.1f ms over %d runs; "
                "tree load %.1f ms; read/tree %.2f\n",
                folders, shown, times[times.size() / 2], times.back(), runs, treeMs,
                treeMs > 0 ? times[times.size() / 2] / treeMs : 0.0);
    return 0;
}
