#pragma once
// The program's own main window for the benchmarks that drive it, offscreen.
// Header-only so each benchmark program can use it.

#include "shell/CTavlexApp.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace tavlex_bench {

// The first column of the first row of a select; -1 without one.
inline long Scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    long v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = long(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return v;
}

// Every row of a statement read into memory as text by the bare engine, the
// baseline of a listing; seconds, -1 on failure.
inline double PlainRead(sqlite3* db, const QByteArray& sql, long* rows = nullptr) {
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
    if (rows) *rows = long(data.size());
    return t.nsecsElapsed() / 1e9;
}

// Events until the tree has no list load queued or running; false when it
// still has one after timeoutMs.
inline bool WaitForList(CTabClassView* tree, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents();
    } while (tree->IsListLoadPending() && t.elapsed() < timeoutMs);
    QApplication::processEvents();
    return !tree->IsListLoadPending();
}

// Offscreen windows, and settings, data and runtime folders below home: the
// built-in columns and no saved window, whatever the user's settings say; a
// private runtime folder, so a running Tavlex does not count as this one.
// Call before the application object is made.
inline void UsePrivateHome(const QString& home) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Starts the main window at 1000 x 700, closing the start-up tip; false,
// told on stderr, when it does not start.
inline bool StartWindow(CTavlexApp& tavlex) {
    // The tip of the day at start-up is closed as a user would.
    QTimer closeTip;
    closeTip.setInterval(100);
    QObject::connect(&closeTip, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closeTip.start();
    if (!tavlex.InitInstance({})) {
        std::fprintf(stderr, "the main window did not start\n");
        return false;
    }
    tavlex.MainWnd()->resize(1000, 700);
    tavlex.MainWnd()->show();
    return true;
}

// Starts the main window and opens the file in it; false, told on stderr,
// when either does not work.
inline bool StartMainWindow(CTavlexApp& tavlex, const QString& path) {
    if (!StartWindow(tavlex)) return false;
    if (!tavlex.OpenBookmarkFile(path)) {
        std::fprintf(stderr, "the main window did not open the file\n");
        return false;
    }
    return true;
}

} // namespace tavlex_bench
