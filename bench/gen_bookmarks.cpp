// Generates a bookmark file through the row editor and, with --compare, sets
// the row editor's speed against a plain prepared insert of the same rows.
//
//   gen_bookmarks [--folders N] [--bookmarks N] [--batch N] [--out FILE] [--compare]
#include "BookmarkGenerator.h"
#include "PlainInsert.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// The same rows with one prepared insert per table; returns the seconds taken, -1 on error.
double PlainInsert(const QString& path, int folders, int bookmarks, int batch) {
    // The same plan that drives the generator, so both paths write the same folders and bookmarks.
    const std::vector<tavlex_bench::GeneratedRow> rows = tavlex_bench::PlanRows(folders, bookmarks);
    // One timestamp, made once, is bound to every row.
    const QByteArray now = TimeToStr(QDateTime::currentDateTime()).toUtf8();
    return tavlex_bench::TimePlainInsert(
        path,
        "insert into tx_type (type_id, type_name, parent_id, edit_flag, interval_value, star_datetime) "
        "values (?, ?, ?, 'A', 'D', ?)",
        "insert into tx_url (url_id, url_name, url_address, url_isvalid, url_interval_value, url_star_datetime, "
        "url_type_id, edit_flag) values (?, ?, ?, 'Y', 'D', ?, ?, 'A')",
        [&](sqlite3* db, sqlite3_stmt* insFolder, sqlite3_stmt* insUrl) {
            // r.parent indexes this vector, so a folder's parent must come earlier in the plan
            // than the folder itself.
            std::vector<long> folderIds;
            long nextFolder = 1000000, nextUrl = 1000000;
            int inBatch = 0;
            for (const auto& r : rows) {
                const QByteArray name = r.name.toUtf8();
                bool ok;
                if (r.folder) {
                    sqlite3_bind_int64(insFolder, 1, nextFolder);
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, because name is destroyed at
                    // the end of each loop pass.
                    sqlite3_bind_text(insFolder, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    // A top-level folder (parent below 0) gets parent key 0.
                    sqlite3_bind_int64(insFolder, 3, r.parent < 0 ? 0 : folderIds[size_t(r.parent)]);
                    sqlite3_bind_text(insFolder, 4, now.constData(), int(now.size()), SQLITE_TRANSIENT);
                    ok = sqlite3_step(insFolder) == SQLITE_DONE;
                    // The reset readies the statement for the next row. Its bindings are simply
                    // overwritten on the next pass.
                    sqlite3_reset(insFolder);
                    folderIds.push_back(nextFolder++);
                } else {
                    const QByteArray addr = r.address.toUtf8();
                    sqlite3_bind_int64(insUrl, 1, nextUrl++);
                    sqlite3_bind_text(insUrl, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(insUrl, 3, addr.constData(), int(addr.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_text(insUrl, 4, now.constData(), int(now.size()), SQLITE_TRANSIENT);
                    // A bookmark planned before any folder exists goes to folder 0.
                    sqlite3_bind_int64(insUrl, 5, folderIds.empty() ? 0 : folderIds[size_t(r.parent)]);
                    ok = sqlite3_step(insUrl) == SQLITE_DONE;
                    sqlite3_reset(insUrl);
                }
                if (!ok) return false;
                // A new transaction starts every batch rows. For example, 102000 rows with a batch
                // of 1000 make 102 commits.
                if (++inBatch >= batch) {
                    if (sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
                    inBatch = 0;
                }
            }
            return true;
        });
}

// Usage errors exit with 2, which keeps them apart from generation failures, which exit with 1.
int Usage() {
    std::fprintf(stderr, "usage: gen_bookmarks [--folders N] [--bookmarks N] [--batch N] [--out FILE] [--compare]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Pelorin Software");
    QCoreApplication::setApplicationName("Tavlex");
    int folders = 2000, bookmarks = 100000, batch = 1000;
    QString out = QDir::temp().filePath("tavlex-bench.tx");
    bool compare = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // The lambda takes the next argument and fails when it is missing, is not a number, or is
        // negative. For example, "--folders abc" and a trailing "--folders" both lead to the usage
        // message.
        auto number = [&](int& target) {
            bool ok = false;
            if (i + 1 < args.size()) target = args.at(++i).toInt(&ok);
            return ok && target >= 0;
        };
        if (a == "--folders") { if (!number(folders)) return Usage(); }
        else if (a == "--bookmarks") { if (!number(bookmarks)) return Usage(); }
        else if (a == "--batch") { if (!number(batch) || batch == 0) return Usage(); }
        else if (a == "--out" && i + 1 < args.size()) out = args.at(++i);
        else if (a == "--compare") compare = true;
        else return Usage();
    }
    // Summed as long so that two large int counts cannot overflow an int.
    const long rows = long(folders) + bookmarks;
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(out, folders, bookmarks, batch, &error)) {
        std::fprintf(stderr, "gen_bookmarks: cannot generate %s: %s\n", qPrintable(out), qPrintable(error));
        return 1;
    }
    const double editorSecs = double(timer.nsecsElapsed()) / 1e9;
    std::printf("wrote %s: %d folders, %d bookmarks\n", qPrintable(out), folders, bookmarks);
    // For example, 102000 rows in 2 s give 51000 rows/s. A zero time reports 0.
    const double editorRate = editorSecs > 0 ? rows / editorSecs : 0;
    std::printf("row editor: %.0f rows/s\n", editorRate);
    if (!compare) return 0;
    const QString plainPath = out + ".plain";
    const double plainSecs = PlainInsert(plainPath, folders, bookmarks, batch);
    // The plain file is removed whether or not its insert succeeded.
    QFile::remove(plainPath);
    if (plainSecs < 0) {
        std::fprintf(stderr, "gen_bookmarks: the plain insert failed\n");
        return 1;
    }
    const double plainRate = plainSecs > 0 ? rows / plainSecs : 0;
    std::printf("plain insert: %.0f rows/s\n", plainRate);
    // A ratio above 1 means the plain insert wrote rows faster than the row editor.
    std::printf("ratio (plain / row editor): %.2f\n", editorRate > 0 ? plainRate / editorRate : 0.0);
    return 0;
}
