#pragma once
// The yardstick of the benchmarks that write rows: the bare engine with one
// prepared insert per table. Header-only so each benchmark program can use it.

#include "db/CDBTemplate.h"

#include <QElapsedTimer>
#include <QString>

#include <sqlite3.h>

#include <functional>

namespace tavlex_bench {

// The statements' rows, written by the caller; false on an error.
using PlainInsertFill = std::function<bool(sqlite3* db, sqlite3_stmt* insFolder, sqlite3_stmt* insUrl)>;

// Writes the template to path, opens it with the bare engine, prepares the
// folder and the bookmark insert and times fill between BEGIN and COMMIT
// (fill may commit and begin again on its way); the seconds taken, -1 on error.
inline double TimePlainInsert(const QString& path, const char* folderSql, const char* urlSql,
                              const PlainInsertFill& fill) {
    if (!CDBTemplate::Write(path)) return -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return -1;
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* insFolder = nullptr;
    sqlite3_stmt* insUrl = nullptr;
    sqlite3_prepare_v2(db, folderSql, -1, &insFolder, nullptr);
    sqlite3_prepare_v2(db, urlSql, -1, &insUrl, nullptr);
    const bool ok = insFolder && insUrl && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    fill(db, insFolder, insUrl) &&
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_finalize(insFolder);
    sqlite3_finalize(insUrl);
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return ok ? secs : -1;
}

} // namespace tavlex_bench
