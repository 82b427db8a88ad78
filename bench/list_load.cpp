// Loads a folder of generated bookmarks into the bookmark list (details view,
// the default columns) and sets the time against a plain select of the same
// rows into memory.
//
//   list_load [--bookmarks N] [--runs N]
#include "BookmarkGenerator.h"

#include "db/CQDDBConnect.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// The rows of the list's statement read with the bare engine into memory; seconds.
double PlainSelect(sqlite3* db, const QByteArray& sql, int* rows) {
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return -1;
    std::vector<std::vector<QString>> data;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QString> row;
        row.reserve(size_t(cols));
        for (int c = 0; c < cols; ++c)
            row.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        data.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    *rows = int(data.size());
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The built-in columns, whatever the user's settings say.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    int bookmarks = 10000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = atoi(argv[i + 1]);
        else if (a == "--runs") runs = std::max(1, atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/list.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, 1, bookmarks, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        std::fprintf(stderr, "open: %s\n", qPrintable(conn.GetLastError()));
        return 1;
    }
    long folder = 0;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn.GetConnection(), "select type_id from tx_type", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) folder = long(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }

    CTavlexView view;
    view.Create();
    view.resize(1000, 600);
    view.show();
    view.SetViewMode(3);

    double listBest = 1e9, plainBest = 1e9;
    int listRows = 0, plainRows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        view.LoadFolderUrls(&conn, folder);
        QApplication::processEvents();
        listBest = std::min(listBest, t.nsecsElapsed() / 1e9);
        listRows = view.GetItemCount();
        plainBest = std::min(plainBest, PlainSelect(conn.GetConnection(), view.BuildSelectSql().toUtf8(), &plainRows));
    }
    std::printf("bookmarks in the folder: %d (listed %d, plain select %d)\n", bookmarks, listRows, plainRows);
    std::printf("list load:    %.2f ms per 1000 rows (best of %d)\n", listBest * 1000 * 1000 / std::max(1, listRows), runs);
    std::printf("plain select: %.2f ms per 1000 rows\n", plainBest * 1000 * 1000 / std::max(1, plainRows));
    std::printf("ratio list / plain select: %.1f (target: at most 10)\n", plainBest > 0 ? listBest / plainBest : 0.0);
    return 0;
}
