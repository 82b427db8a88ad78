#pragma once
// Generates a bookmark file of a given size through the row editor, for the
// benchmarks. Header-only so each benchmark program can use it.

#include "db/CDBTemplate.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRowEditor.h"
#include "db/TxValueConv.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavlex_bench {

struct GeneratedRow {
    bool folder;
    long parent;   // parent folder index for folders (-1: top), folder index for bookmarks
    QString name;
    QString address;
};

// The rows of a file with the given counts, the same on every run.
inline std::vector<GeneratedRow> PlanRows(int folders, int bookmarks) {
    std::vector<GeneratedRow> rows;
    rows.reserve(size_t(folders + bookmarks));
    std::uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFFFF; };
    const int top = folders < 20 ? folders : 20;
    for (int i = 0; i < folders; ++i) {
        const long parent = i < top ? -1 : long(next() % std::uint32_t(i));
        rows.push_back({true, parent, QStringLiteral("Folder %1").arg(i + 1), QString()});
    }
    for (int i = 0; i < bookmarks; ++i) {
        const long folder = folders > 0 ? long(next() % std::uint32_t(folders)) : -1;
        rows.push_back({false, folder, QStringLiteral("Bookmark %1 of O'Neil").arg(i + 1),
                        QStringLiteral("http://www.example%1.com/page/%2.html").arg(i % 997).arg(i)});
    }
    return rows;
}

// Writes the planned rows into a new file at path through CQDDBRowEditor,
// committing every batch rows. Returns false with a reason on failure.
inline bool GenerateBookmarkFile(const QString& path, int folders, int bookmarks, int batch, QString* error) {
    if (!CDBTemplate::Write(path, error)) return false;
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        if (error) *error = conn.GetLastError();
        return false;
    }
    const std::vector<GeneratedRow> rows = PlanRows(folders, bookmarks);
    std::vector<long> folderIds;
    folderIds.reserve(size_t(folders));
    const QString now = TimeToStr(QDateTime::currentDateTime());
    CQDDBRowEditor row;
    int inBatch = 0;
    if (!conn.BeginTrans()) { if (error) *error = conn.GetLastError(); return false; }
    for (const GeneratedRow& r : rows) {
        bool ok;
        if (r.folder) {
            ok = row.Open(QStringLiteral("tx_type"), QStringLiteral("type_id"), -1, &conn) &&
                 row.SetText(QStringLiteral("type_name"), r.name) &&
                 row.SetLong(QStringLiteral("parent_id"), r.parent < 0 ? 0 : folderIds[size_t(r.parent)]) &&
                 row.SetText(QStringLiteral("interval_value"), QStringLiteral("D")) &&
                 row.SetText(QStringLiteral("star_datetime"), now) && row.Update();
            if (ok) folderIds.push_back(row.GetKeyValue());
        } else {
            ok = row.Open(QStringLiteral("tx_url"), QStringLiteral("url_id"), -1, &conn) &&
                 row.SetLong(QStringLiteral("url_type_id"), folderIds.empty() ? 0 : folderIds[size_t(r.parent)]) &&
                 row.SetText(QStringLiteral("url_name"), r.name) &&
                 row.SetText(QStringLiteral("url_address"), r.address) &&
                 // The status flags as an import leaves them.
                 row.SetText(QStringLiteral("url_isvalid"), QStringLiteral("Y")) &&
                 row.SetText(QStringLiteral("url_isduplicated"), QStringLiteral("N")) &&
                 row.SetText(QStringLiteral("url_ischecking"), QStringLiteral("N")) &&
                 row.SetText(QStringLiteral("url_isupdated"), QStringLiteral("N")) &&
                 row.SetText(QStringLiteral("url_interval_value"), QStringLiteral("D")) &&
                 row.SetText(QStringLiteral("url_star_datetime"), now) && row.Update();
        }
        if (!ok) {
            if (error) *error = row.GetLastError();
            conn.RollbackTrans();
            return false;
        }
        if (++inBatch >= batch) {
            if (!conn.CommitTrans() || !conn.BeginTrans()) { if (error) *error = conn.GetLastError(); return false; }
            inBatch = 0;
        }
    }
    if (!conn.CommitTrans()) { if (error) *error = conn.GetLastError(); return false; }
    return conn.Close();
}

} // namespace tavlex_bench
