// Opens a generated bookmark file with many folders in the folder tree and
// prints the time taken and the number of SQL statements run for it; then
// expands every folder of it, opens a copy of the file beside it (its rows
// come in below all those shown) and collapses the first file again.
//
//   tree_load [--folders N] [--bookmarks N]
#include "BookmarkGenerator.h"

#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

long g_statements = 0;

int CountStatement(unsigned, void*, void*, void*) {
    ++g_statements;
    return 0;
}

// Every connection the program opens counts its statements.
int HookConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, CountStatement, nullptr);
    return SQLITE_OK;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    int folders = 2000, bookmarks = 2000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--folders") folders = atoi(argv[i + 1]);
        else if (a == "--bookmarks") bookmarks = atoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tree.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, folders, bookmarks, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(HookConnection));

    CTabClassView tree;
    QElapsedTimer t;
    t.start();
    const bool ok = tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"),
                                   QStringLiteral("parent_id"), QStringLiteral("type_name"),
                                   QStringLiteral("edit_flag"), 0);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(HookConnection));
    if (!ok) {
        std::fprintf(stderr, "the tree could not open the file\n");
        return 1;
    }
    int items = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (tree.IsFolderItem(*it)) ++items;
    std::printf("folders in the file: %d (in the tree %d)\n", folders, items);
    std::printf("tree load: %.1f ms\n", ms);
    std::printf("statements run: %ld\n", g_statements);

    const QString copy = dir.path() + QStringLiteral("/copy.tx");
    if (!QFile::copy(path, copy)) return 1;
    t.restart();
    tree.ExpandAll(tree.GetFileNode(0));
    std::printf("expand all: %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    if (!tree.AddDBFile(copy, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                        QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0))
        return 1;
    QApplication::processEvents();   // the shown rows laid out again
    std::printf("a copy loaded below the expanded file: %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    tree.CollapseAll(tree.GetFileNode(0));
    std::printf("collapse all: %.1f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
