// Imports a Netscape bookmark file into a fresh bookmark file through the
// import task (no window), exports it back, and sets both against a plain
// SQLite insert of the same rows in one transaction (the values every new
// bookmark carries included; also one of the parsed values alone) and a
// plain select and write, measured in the same run.
// Then imports files of one long value (Netscape, CSV, and a page of links
// through the link dialog) and sets each against a plain program that reads
// the file and inserts the value; for the link dialog also the longest gap
// of the event loop while its list is read.
//
//   impexp [--folders N] [--bookmarks N] [--input FILE] [--long-mb N] [--runs N]
#include "BookmarkGenerator.h"
#include "PlainInsert.h"
#include "WindowSteps.h"

#include "db/CQDDBConnect.h"
#include "impexp/CExportNetscape.h"
#include "impexp/CImportCsv.h"
#include "impexp/CImportHtmlDlg.h"
#include "impexp/CImportNetscape.h"
#include "impexp/CImportOpera.h"
#include "impexp/CNetscapeParser.h"
#include "impexp/HtmlText.h"
#include "impexp/IImportSink.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A file in the way browsers write it: nested folders with their dates,
// links with dates and icons, a note on every tenth.
QByteArray MakeNetscapeFile(int folders, int bookmarks) {
    const std::vector<tavlex_bench::GeneratedRow> rows = tavlex_bench::PlanRows(folders, bookmarks);
    std::vector<std::vector<int>> childFolders(size_t(folders) + 1), links(size_t(folders) + 1);
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto& r = rows[size_t(i)];
        const size_t parent = r.parent < 0 ? size_t(folders) : size_t(r.parent);
        (r.folder ? childFolders : links)[parent].push_back(i);
    }
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    std::function<void(size_t, int)> write = [&](size_t folder, int depth) {
        const QByteArray indent(4 * (depth + 1), ' ');
        for (int i : childFolders[folder]) {
            out += indent + "<DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">" +
                   HtmlEscape(rows[size_t(i)].name).toUtf8() + "</H3>\n" + indent + "<DL><p>\n";
            write(size_t(i), depth + 1);
            out += indent + "</DL><p>\n";
        }
        for (int i : links[folder]) {
            const auto& r = rows[size_t(i)];
            out += indent + "<DT><A HREF=\"" + HtmlEscape(r.address).toUtf8() +
                   "\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==\">" +
                   HtmlEscape(r.name).toUtf8() + "</A>\n";
            if (i % 10 == 0) out += indent + "<DD>A note about " + HtmlEscape(r.name).toUtf8() + "\n";
        }
    };
    write(size_t(folders), 0);
    out += "</DL><p>\n";
    return out;
}

// The parse result, for the plain insert.
struct Collector : IImportSink {
    struct Row {
        bool folder;
        long parent;   // index into folders, -1 for the target
        QString name, address, notes;
    };
    bool BeginFolder(const QString& name) override {
        rows.push_back({true, stack.empty() ? -1 : stack.back(), name, {}, {}});
        stack.push_back(folderCount++);
        return true;
    }
    bool AddBookmark(const QString& name, const QString& address, const QString& notes) override {
        rows.push_back({false, stack.empty() ? -1 : stack.back(), name, address, notes});
        return true;
    }
    void EndFolder() override { stack.pop_back(); }
    std::vector<Row> rows;
    std::vector<long> stack;
    long folderCount = 0;
};

// What an imported bookmark holds beside its key, name, address, notes,
// folder and edit flag (the defaults of a new bookmark), by column: read
// from the first bookmark of the file at path; false when it has none.
struct ColumnValues {
    std::vector<QByteArray> names;
    std::vector<sqlite3_value*> values;
    ~ColumnValues() {
        for (sqlite3_value* v : values) sqlite3_value_free(v);
    }
};
bool ReadImportedDefaults(const QString& path, ColumnValues& out) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "select * from tx_url order by url_id limit 1", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW;
    for (int i = 0; ok && i < sqlite3_column_count(st); ++i) {
        const QByteArray name = sqlite3_column_name(st, i);
        if (sqlite3_column_type(st, i) == SQLITE_NULL ||
            QByteArrayList{"url_id", "url_name", "url_address", "url_notes", "url_type_id", "edit_flag"}.contains(name))
            continue;
        out.names.push_back(name);
        out.values.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The same rows with one prepared insert per table in one transaction, the
// bookmarks with the extra column values given (bound once); seconds, -1 on error.
double PlainInsert(const QString& path, const Collector& c, const ColumnValues& extra = {}) {
    auto text = [](sqlite3_stmt* st, int i, const QString& s) {
        if (s.isNull()) {
            sqlite3_bind_null(st, i);
            return;
        }
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    QByteArray urlSql = "insert into tx_url (url_id, url_name, url_address, url_notes, url_type_id, edit_flag";
    for (const QByteArray& name : extra.names) urlSql += ", " + name;
    urlSql += ") values (?, ?, ?, ?, ?, 'A'";
    for (size_t i = 0; i < extra.names.size(); ++i) urlSql += ", ?";
    urlSql += ')';
    return tavlex_bench::TimePlainInsert(
        path, "insert into tx_type (type_id, type_name, parent_id, edit_flag) values (?, ?, ?, 'A')",
        urlSql.constData(),
        [&](sqlite3*, sqlite3_stmt* insFolder, sqlite3_stmt* insUrl) {
            for (size_t i = 0; i < extra.values.size(); ++i) sqlite3_bind_value(insUrl, int(6 + i), extra.values[i]);
            std::vector<long> ids;
            long nextFolder = 1000001, nextUrl = 1000000;
            for (const auto& r : c.rows) {
                const long parent = r.parent < 0 ? 1000000 : ids[size_t(r.parent)];
                bool ok;
                if (r.folder) {
                    sqlite3_bind_int64(insFolder, 1, nextFolder);
                    text(insFolder, 2, r.name);
                    sqlite3_bind_int64(insFolder, 3, parent);
                    ok = sqlite3_step(insFolder) == SQLITE_DONE;
                    sqlite3_reset(insFolder);
                    ids.push_back(nextFolder++);
                } else {
                    sqlite3_bind_int64(insUrl, 1, nextUrl++);
                    text(insUrl, 2, r.name);
                    text(insUrl, 3, r.address);
                    text(insUrl, 4, r.notes);
                    sqlite3_bind_int64(insUrl, 5, parent);
                    ok = sqlite3_step(insUrl) == SQLITE_DONE;
                    sqlite3_reset(insUrl);
                }
                if (!ok) return false;
            }
            return true;
        });
}

// The export's baseline: every bookmark row read by one plain select and
// written as a Netscape line (escaped, CR LF) through a buffer; seconds, -1 on error.
double PlainSelectAndWrite(sqlite3* db, const QString& file) {
    QElapsedTimer t;
    t.start();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select url_name, url_address, url_notes from tx_url", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    QByteArray buf;
    auto put = [&buf](const unsigned char* p, int n) {
        for (int i = 0; i < n; ++i) {
            switch (p[i]) {
            case '&': buf += "&amp;"; break;
            case '<': buf += "&lt;"; break;
            case '>': buf += "&gt;"; break;
            case '"': buf += "&quot;"; break;
            default: buf += char(p[i]);
            }
        }
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        buf += "\t\t<DT><A HREF=\"";
        put(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1));
        buf += "\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">";
        put(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
        buf += "</A>\r\n";
        if (sqlite3_column_bytes(st, 2) > 0) {
            buf += "\t\t\t<DD>";
            put(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2));
            buf += "\r\n";
        }
        if (buf.size() >= 256 * 1024) {
            out.write(buf);
            buf.clear();
        }
    }
    sqlite3_finalize(st);
    out.write(buf);
    out.close();
    return t.nsecsElapsed() / 1e9;
}

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString SpreadOf(const std::vector<double>& v) {
    if (v.empty()) return QString();
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 - %2").arg(*lo, 0, 'f', 3).arg(*hi, 0, 'f', 3);
}

int Usage() {
    std::fprintf(stderr, "usage: impexp [--folders N] [--bookmarks N] [--input FILE] [--long-mb N] [--runs N]\n");
    return 2;
}

// The plain program for a file of one long value: read the file, take the
// bytes between the two markers, insert them as the name; seconds, -1 on error.
double PlainLongValue(const QString& file, const QByteArray& before, const QByteArray& after, const QString& db) {
    return tavlex_bench::TimePlainInsert(
        db, "insert into tx_type (type_id, type_name, parent_id, edit_flag) values (?, ?, ?, 'A')",
        "insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) values (1000000, ?, 'http://long/', "
        "1000000, 'A')",
        [&](sqlite3*, sqlite3_stmt*, sqlite3_stmt* insUrl) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) return false;
            const QByteArray bytes = f.readAll();
            const qsizetype start = bytes.indexOf(before) + before.size();
            const qsizetype end = bytes.indexOf(after, start);
            if (start < before.size() || end < 0) return false;
            sqlite3_bind_text64(insUrl, 1, bytes.constData() + start, sqlite3_uint64(end - start), SQLITE_STATIC,
                                SQLITE_UTF8);
            return sqlite3_step(insUrl) == SQLITE_DONE;
        });
}

// A fresh file of one folder (key 1000000) for a long value, opened in tree.
bool OpenOneFolderFile(const QString& db, CTabClassView& tree) {
    CQDDBConnect conn;
    if (!CDBTemplate::Write(db) || !conn.OpenAccess(db, QString(), CQDDBConnect::DatabasePassword()) ||
        !conn.Execute(QStringLiteral("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                     "values (1000000, 'Imported', 0, 'A')")))
        return false;
    conn.Close();
    return tree.AddDBFile(db, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                          QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0);
}

// One long value through an import task into a fresh file; seconds, -1 on
// error. *gap receives the longest gap of the event loop meanwhile.
double ImportLongValue(CImpExpTask& task, const QString& file, const QString& db, double* gap) {
    CTabClassView tree;
    if (!OpenOneFolderFile(db, tree)) return -1;
    const tavlex_bench::Figures f = tavlex_bench::Measure([&] {
        task.SetPath(file);
        task.SetTarget(tree.FindFolderItem(1000000, true), 1000000);
        task.Run();
    });
    *gap = f.longestGap;
    return task.GetError().isEmpty() ? f.seconds : -1;
}

// The page's one long link through the link dialog: listed, ticked and
// added; seconds, -1 on error. *gap receives the longest gap of the event
// loop while the list was read.
double ImportLongLink(const QString& file, const QString& db, double* gap) {
    CTabClassView tree;
    if (!OpenOneFolderFile(db, tree)) return -1;
    QElapsedTimer timer;
    timer.start();
    CImportHtmlDlg dlg;
    dlg.SetTree(&tree);
    dlg.SetTarget(tree.FindFolderItem(1000000, true), 1000000);
    dlg.SetFilePath(file);
    bool listed = false;
    *gap = tavlex_bench::Measure([&] { listed = dlg.LoadLinks(); }).longestGap;
    if (!listed) return -1;
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.OnSelectAll();
        dlg.accept();
    });
    dlg.DoModal();
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    return dlg.BookmarksAdded() == 1 && dlg.GetError().isEmpty() ? secs : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    int folders = 2000, bookmarks = 50000, longMb = 50, runs = 5;
    QString input;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        bool ok = true;
        if (a == "--folders" && i + 1 < args.size()) folders = args.at(++i).toInt(&ok);
        else if (a == "--bookmarks" && i + 1 < args.size()) bookmarks = args.at(++i).toInt(&ok);
        else if (a == "--input" && i + 1 < args.size()) input = args.at(++i);
        else if (a == "--long-mb" && i + 1 < args.size()) longMb = args.at(++i).toInt(&ok);
        else if (a == "--runs" && i + 1 < args.size()) runs = args.at(++i).toInt(&ok);
        else return Usage();
        if (!ok || folders < 0 || bookmarks < 0 || runs < 1) return Usage();
    }
    QTemporaryDir dir;
    if (input.isEmpty()) {
        input = dir.path() + QStringLiteral("/bookmarks.html");
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeNetscapeFile(folders, bookmarks)) < 0) {
            std::fprintf(stderr, "impexp: cannot write %s\n", qPrintable(input));
            return 1;
        }
        std::printf("generated %s: %d folders, %d bookmarks\n", qPrintable(input), folders, bookmarks);
    }

    // The parse result for the plain insert, read outside its clock.
    Collector collected;
    {
        QFile f(input);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        QElapsedTimer parse;
        parse.start();
        CNetscapeParser::ParseDevice(f, collected);
        std::printf("of the import: reading and parsing the file %.3f s\n", double(parse.nsecsElapsed()) / 1e9);
    }

    // Each run takes every side once, in turn, so that a warm cache or a
    // busy moment of the machine falls on both alike; medians are compared.
    std::vector<double> importSecs, wideSecs, narrowSecs, exportSecs, writeSecs;
    ColumnValues defaults;
    long folderCount = 0, bookmarkCount = 0, skipped = 0, exportedItems = 0;
    bool exportedOk = true;
    for (int run = 0; run < runs; ++run) {
        // A fresh bookmark file with one folder to import into.
        const QString path = dir.path() + QStringLiteral("/import%1.tx").arg(run);
        {
            CQDDBConnect conn;
            if (!CDBTemplate::Write(path) || !conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) ||
                !conn.Execute(QStringLiteral("insert into tx_type (type_id, type_name, parent_id, edit_flag) "
                                             "values (1000000, 'Imported', 0, 'A')"))) {
                std::fprintf(stderr, "impexp: cannot make %s\n", qPrintable(path));
                return 1;
            }
        }
        CTabClassView tree;
        if (!tree.AddDBFile(path, QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                            QStringLiteral("type_name"), QStringLiteral("edit_flag"), 0)) {
            std::fprintf(stderr, "impexp: cannot open %s\n", qPrintable(path));
            return 1;
        }
        QTreeWidgetItem* target = tree.FindFolderItem(1000000, true);
        // What opening the file left waiting is handled first, as a running window has long done.
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        CImportNetscape import;
        import.SetPath(input);
        import.SetTarget(target, 1000000);
        import.Run();
        importSecs.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!import.GetError().isEmpty()) {
            std::fprintf(stderr, "impexp: import failed: %s\n", qPrintable(import.GetError()));
            return 1;
        }
        folderCount = import.FoldersAdded();
        bookmarkCount = import.BookmarksAdded();
        skipped = import.Skipped();
        // Every bookmark the import writes carries the defaults of a new
        // bookmark: the plain insert writes the same values.
        if (run == 0 && !ReadImportedDefaults(path, defaults)) {
            std::fprintf(stderr, "impexp: cannot read an imported bookmark\n");
            return 1;
        }
        const double wide = PlainInsert(dir.path() + QStringLiteral("/plain%1.tx").arg(run), collected, defaults);
        const double narrow = PlainInsert(dir.path() + QStringLiteral("/narrow%1.tx").arg(run), collected);
        if (wide < 0 || narrow < 0) {
            std::fprintf(stderr, "impexp: the plain insert failed\n");
            return 1;
        }
        wideSecs.push_back(wide);
        narrowSecs.push_back(narrow);

        timer.restart();
        CExportNetscape exporter;
        exporter.SetPath(dir.path() + QStringLiteral("/export.html"));
        exporter.SetTarget(target, 1000000);
        exportedOk = exporter.Run() && exportedOk;
        exportSecs.push_back(double(timer.nsecsElapsed()) / 1e9);
        exportedItems = exporter.GetItemCount();

        sqlite3* db = nullptr;
        double write = -1;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            write = PlainSelectAndWrite(db, dir.path() + QStringLiteral("/plain.html"));
        sqlite3_close(db);
        if (write < 0) {
            std::fprintf(stderr, "impexp: the plain select and write failed\n");
            return 1;
        }
        writeSecs.push_back(write);
    }
    const long rows = folderCount + bookmarkCount;
    const double importMedian = MedianOf(importSecs), wideMedian = MedianOf(wideSecs),
                 narrowMedian = MedianOf(narrowSecs), exportMedian = MedianOf(exportSecs),
                 writeMedian = MedianOf(writeSecs);
    std::printf("%d runs of each side, in turn; medians (fastest - slowest)\n", runs);
    std::printf("imported: %ld folders, %ld bookmarks (%ld links skipped)\n", folderCount, bookmarkCount, skipped);
    std::printf("import: %.3f s (%s), %.0f rows/s\n", importMedian, qPrintable(SpreadOf(importSecs)),
                importMedian > 0 ? rows / importMedian : 0.0);
    std::printf("plain insert of the same rows (%zu more values per bookmark) in one transaction: %.3f s (%s), "
                "%.0f rows/s\n",
                defaults.names.size(), wideMedian, qPrintable(SpreadOf(wideSecs)),
                wideMedian > 0 ? double(collected.rows.size()) / wideMedian : 0.0);
    std::printf("plain insert of the parsed values only: %.3f s (%s) (ratio import / it %.2f)\n", narrowMedian,
                qPrintable(SpreadOf(narrowSecs)), narrowMedian > 0 ? importMedian / narrowMedian : 0.0);
    std::printf("ratio import / plain insert: %.2f (target: at most 1.5)\n",
                wideMedian > 0 ? importMedian / wideMedian : 0.0);
    std::printf("export: %.3f s (%s), %ld bookmarks%s\n", exportMedian, qPrintable(SpreadOf(exportSecs)),
                exportedItems, exportedOk ? "" : " (failed)");
    std::printf("plain select and write of the same rows: %.3f s (%s)\n", writeMedian, qPrintable(SpreadOf(writeSecs)));
    std::printf("ratio export / plain select and write: %.2f (target: at most 1.5)\n",
                writeMedian > 0 ? exportMedian / writeMedian : 0.0);

    // One value of longMb megabytes, as a Netscape link text and as a CSV field.
    if (longMb > 0) {
        const QByteArray value(qsizetype(longMb) * 1024 * 1024, 'v');
        const struct {
            const char* format;
            QByteArray before, after;
        } files[] = {
            {"Netscape", "<DL><p>\n<DT><A HREF=\"http://long/\">", "</A>\n</DL><p>\n"},
            {"CSV", "", ",http://long/\r\n"},
            {"Opera", "Opera Hotlist version 2.0\n\n#URL\n\tNAME=", "\n\tURL=http://long/\n"},
        };
        for (const auto& f : files) {
            const QString file = dir.path() + QStringLiteral("/long-") + QString::fromLatin1(f.format);
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(f.before + value + f.after) < 0) return 1;
            out.close();
            CImportNetscape netscape;
            CImportCsv csv;
            CImportOpera opera;
            csv.SetFields({QStringLiteral("url_name"), QStringLiteral("url_address")});
            CImpExpTask& task = f.before.isEmpty()                            ? static_cast<CImpExpTask&>(csv)
                                : f.before.startsWith("Opera") ? static_cast<CImpExpTask&>(opera)
                                                               : netscape;
            double gap = 0;
            const double ours = ImportLongValue(task, file, file + QStringLiteral(".tx"), &gap);
            const double plain = PlainLongValue(file, f.before.isEmpty() ? QByteArray() : f.before, f.after,
                                                file + QStringLiteral(".plain.tx"));
            if (ours < 0 || plain < 0) {
                std::fprintf(stderr, "impexp: the %s file of one long value failed\n", f.format);
                return 1;
            }
            std::printf("one value of %d MB, %s: import %.3f s, plain read and insert %.3f s, ratio %.2f; "
                        "longest gap %.3f s\n",
                        longMb, f.format, ours, plain, plain > 0 ? ours / plain : 0.0, gap);
        }
        const QByteArray before = "<html><body><p><a href=\"http://long/\">", after = "</a></p></body></html>\n";
        const QString file = dir.path() + QStringLiteral("/long-links.htm");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(before + value + after) < 0) return 1;
        out.close();
        double gap = 0;
        const double ours = ImportLongLink(file, file + QStringLiteral(".tx"), &gap);
        const double plain = PlainLongValue(file, before, after, file + QStringLiteral(".plain.tx"));
        if (ours < 0 || plain < 0) {
            std::fprintf(stderr, "impexp: the page of one long link failed\n");
            return 1;
        }
        std::printf("one value of %d MB, link dialog: listed and added %.3f s, plain read and insert %.3f s, ratio %.2f; "
                    "longest gap while listed %.3f s (target 0.1)\n",
                    longMb, ours, plain, plain > 0 ? ours / plain : 0.0, gap);
    }
    return exportedOk ? 0 : 1;
}
