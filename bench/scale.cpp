// A large bookmark file in the real main window (offscreen), one step after
// another through the window's own code: opening the file, clicking its
// largest folder, Scan for Duplicates, Compress File, exporting the whole file
// to a Netscape file, queueing Check File, moving the largest folder's
// bookmarks to another folder and deleting them there. For each step: seconds, the longest the window went
// without handling a 10 ms timer, the peak memory of the process during the
// step, and the plain SQLite statement doing the same on a copy of the file as
// it was before the step, with the ratio.
//
// The file made has N bookmarks in 2,000 folders, a tenth of them in one
// folder; one in twenty of those repeats the address of another bookmark (in
// upper case), and a few hundred carry a checking mark a crash would leave.
//
//   scale [--bookmarks N] [--file FILE] [--save FILE]
//
// --file takes a file made before (its largest folder is the one moved);
// --save keeps the file made, as it is before the first step.
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"
#include "WindowSteps.h"

#include "check/CCheckSelection.h"
#include "check/CCheckUrlQueue.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "impexp/CImpExpDirDlg.h"
#include "shell/ImpExpCommands.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using tavlex_bench::Figures;
using tavlex_bench::Measure;
using tavlex_bench::OpenCopy;
using tavlex_bench::PlainOnCopy;

void Print(const char* what, const Figures& f, double plain, const char* plainWhat) {
    std::printf("%-24s %7.2f s  longest gap %6.3f s (ending at %6.2f s)  peak %6.0f MB  | plain %7.3f s  ratio %6.1f"
                "  (%s)\n",
                what, f.seconds, f.longestGap, f.gapEnd, f.peakMB, plain, plain > 0 ? f.seconds / plain : 0.0,
                plainWhat);
    std::fflush(stdout);
}

long Scalar(sqlite3* db, const QByteArray& sql) { return tavlex_bench::Scalar(db, sql.constData()); }

// Every folder and bookmark read and written out as Netscape lines; seconds, -1 on failure.
double PlainExport(sqlite3* db, const QString& out) {
    QElapsedTimer t;
    t.start();
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select type_id, type_name, parent_id from tx_type", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    while (sqlite3_step(st) == SQLITE_ROW)
        f.write("<DT><H3>" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "</H3>\r\n");
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "select url_name, url_address, url_type_id from tx_url order by url_type_id", -1, &st,
                           nullptr) != SQLITE_OK)
        return -1;
    while (sqlite3_step(st) == SQLITE_ROW)
        f.write("<DT><A HREF=\"" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "\">" +
                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "</A>\r\n");
    sqlite3_finalize(st);
    f.close();
    return t.nsecsElapsed() / 1e9;
}

// Answers the import/export path chooser with a path whenever it shows.
class PathAnswer {
public:
    PathAnswer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<CImpExpDirDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || path.isEmpty()) return;
            uikit::FindCtrlAs<QLineEdit>(dlg, CImpExpDirDlg::IDC_PATH)->setText(path);
            dlg->accept();
        });
        m_poll.start(20);
    }
    QString path;

private:
    QTimer m_poll;
};

// The file: bookmarks in 2,000 folders through the row editor, then a tenth
// of them in one folder, some repeats and some stale marks.
bool MakeFile(const QString& path, long bookmarks) {
    const long big = bookmarks / 10;
    QString error;
    std::printf("making a file of %ld bookmarks...\n", bookmarks);
    std::fflush(stdout);
    if (!tavlex_bench::GenerateBookmarkFile(path, 2000, int(bookmarks - big), 5000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return false;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return false;
    sqlite3* db = conn.GetConnection();
    const long folder = Scalar(db, "select type_id from tx_type where parent_id = 0 order by type_id limit 1 offset 3");
    const long first = Scalar(db, "select coalesce(max(url_id), 0) + 1 from tx_url");
    const QString fill = QStringLiteral(
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "insert into tx_url (url_id, url_name, url_address, url_isvalid, url_interval_value, url_star_datetime, "
        "url_type_id, edit_flag) "
        "select %2 + i, 'Big ' || i || ' of O''Neil', "
        "case when i % 20 = 0 then upper('http://www.example' || (i % 997) || '.com/page/' || i || '.html') "
        "else 'http://big.example/' || i || '.html' end, 'Y', 'D', '2026-12-17 06:00:00', %3, 'A' from n")
                             .arg(big - 1)
                             .arg(first)
                             .arg(folder);
    const bool ok = conn.Execute(fill) &&
                    conn.Execute(QStringLiteral("update tx_url set url_ischecking = 'Y' where url_id % 3001 = 7"));
    if (!ok) std::fprintf(stderr, "fill: %s\n", qPrintable(conn.GetLastError()));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    long bookmarks = 1000000;
    QString given, save;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = std::max(100L, atol(argv[i + 1]));
        else if (a == "--file") given = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--save") save = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/scale.tx");
    const QString copy = dir.path() + QStringLiteral("/plain.tx");
    if (!given.isEmpty()) {
        if (!QFile::copy(given, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
            return 1;
        }
    } else if (!MakeFile(path, bookmarks)) {
        return 1;
    } else if (!save.isEmpty()) {
        QFile::remove(save);
        QFile::copy(path, save);
    }
    long big = -1, target = -1, rows = 0, folders = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        big = Scalar(db, "select url_type_id from tx_url group by url_type_id order by count(*) desc limit 1");
        target = Scalar(db, ("select type_id from tx_type where type_id <> " + QByteArray::number(qint64(big)) +
                             " and edit_flag not in ('D', 'X') order by type_id limit 1")
                                .constData());
        rows = Scalar(db, "select count(*) from tx_url");
        folders = Scalar(db, "select count(*) from tx_type");
        sqlite3_close(db);
    }
    const QByteArray bigId = QByteArray::number(qint64(big)), targetId = QByteArray::number(qint64(target));
    std::printf("file: %ld bookmarks in %ld folders, %.0f MB; the largest folder holds %ld\n", rows, folders,
                QFileInfo(path).size() / 1e6,
                [&] {
                    sqlite3* db = nullptr;
                    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
                    const long n = Scalar(db, "select count(*) from tx_url where url_type_id = " + bigId);
                    sqlite3_close(db);
                    return n;
                }());

    tavlex_bench::YesSeam seam;
    platform::SetMessageSeam(&seam);
    CTavlexApp tavlex;
    if (!tavlex_bench::StartWindow(tavlex)) return 1;
    QApplication::processEvents();

    // Open the file.
    bool opened = false;
    Figures f = Measure([&] {
        opened = tavlex.OpenBookmarkFile(path);
        QApplication::processEvents();
    });
    double plain = -1;
    {
        sqlite3* db = nullptr;
        QElapsedTimer t;
        t.start();
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK && tavlex_bench::PlainRead(db, "select type_id, type_name, parent_id from tx_type where edit_flag not in ('D', 'X')") >=
                      0)
            plain = t.nsecsElapsed() / 1e9;
        sqlite3_close(db);
    }
    Print("open the file", f, plain, "select of the folders");
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    if (!opened || !tree || !list) {
        std::fprintf(stderr, "the window did not open the file\n");
        return 1;
    }
    auto item = [&](long id) { return tree->FindFolderItem(id, true); };
    const long marks = Scalar(tree->GetConnection()->GetConnection(),
                              "select count(*) from tx_url where url_ischecking = 'Y'");
    bool ok = marks == 0;

    // Click the largest folder.
    long listed = 0;
    f = Measure([&] {
        tree->SelectItem(item(big));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        listed = list->GetItemCount();
    });
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        plain = tavlex_bench::PlainRead(db, list->BuildSelectSql().toUtf8());
        sqlite3_close(db);
    }
    Print("click the largest folder", f, plain, "select of its rows");

    // Scan for Duplicates.
    plain = PlainOnCopy(path, copy, "create index tx_url_address on tx_url(url_address)",
                        "update tx_url set url_isduplicated = 'Y' where exists (select 1 from tx_url t where "
                        "t.url_address = tx_url.url_address and t.url_id < tx_url.url_id)");
    const long plainMarked = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const long n = Scalar(db, "select count(*) from tx_url where url_isduplicated = 'Y'");
        sqlite3_close(db);
        return n;
    }();
    f = Measure([&] { list->MarkDuplicateUrls(); });
    Print("scan for duplicates", f, plain, "indexed update");
    const long marked = Scalar(tree->GetConnection()->GetConnection(),
                               "select count(*) from tx_url where url_isduplicated = 'Y'");
    ok = ok && marked == plainMarked;

    // Compress File.
    {
        sqlite3* db = OpenCopy(path, copy);
        const QString out = dir.path() + QStringLiteral("/vacuum.tx");
        QFile::remove(out);
        sqlite3_stmt* st = nullptr;
        QElapsedTimer t;
        t.start();
        const QByteArray outName = out.toUtf8();
        const bool vacuumed = db && sqlite3_prepare_v2(db, "vacuum into ?1", -1, &st, nullptr) == SQLITE_OK &&
                              sqlite3_bind_text(st, 1, outName.constData(), -1, SQLITE_STATIC) == SQLITE_OK &&
                              sqlite3_step(st) == SQLITE_DONE;
        plain = vacuumed ? t.nsecsElapsed() / 1e9 : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        QFile::remove(out);
    }
    const long before = Scalar(tree->GetConnection()->GetConnection(), "select count(*) from tx_url");
    f = Measure([&] { shell::CompressFile(); });
    Print("compress file", f, plain, "vacuum into");
    ok = ok && tree->GetConnection() && Scalar(tree->GetConnection()->GetConnection(), "select count(*) from tx_url") == before;

    // Export the whole file to a Netscape file.
    {
        sqlite3* db = OpenCopy(path, copy);
        plain = db ? PlainExport(db, dir.path() + QStringLiteral("/plain.htm")) : -1;
        sqlite3_close(db);
    }
    tree->SelectItem(tree->GetFileNode(0));
    tavlex_bench::WaitForList(tree, 3600 * 1000);
    {
        PathAnswer chooser;
        chooser.path = dir.path() + QStringLiteral("/export.htm");
        f = Measure([&] { shell::ExportNetscape(); });
    }
    Print("export to Netscape", f, plain, "select and write");
    ok = ok && QFileInfo(dir.path() + QStringLiteral("/export.htm")).size() > rows * 20;

    // Check File: every checkable bookmark read and queued, the checks held
    // so that none starts, beside a plain select of the same rows.
    long plainCheckable = 0;
    {
        sqlite3* db = OpenCopy(path, copy);
        const QByteArray sql = CCheckSelection::FileStatement().toUtf8();
        sqlite3_stmt* st = nullptr;
        QElapsedTimer t;
        t.start();
        if (db && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) ++plainCheckable;
        plain = st ? t.nsecsElapsed() / 1e9 : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    tree->Scheduler().Suspend(true);
    f = Measure([&] { tree->CheckFile(); });
    Print("queue Check File", f, plain, "select of the rows");
    const long queued = tree->Scheduler().Queue().GetCount();
    ok = ok && queued == plainCheckable;
    tree->ClearCheckQueue();
    tree->Scheduler().Suspend(false);

    // Move the largest folder's bookmarks by the menu command, then delete them.
    tavlex_bench::ChooserAnswer folderChooser;
    auto show = [&](long id) {
        tree->SelectItem(item(id));
        tavlex_bench::WaitForList(tree, 3600 * 1000);
        list->SelectAll();
        QApplication::processEvents();
        return list->GetItemCount();
    };
    const long moving = show(big);
    folderChooser.folder = target;
    plain = PlainOnCopy(path, copy, {}, "update tx_url set url_type_id = " + targetId + " where url_type_id = " + bigId);
    f = Measure([&] { list->MoveSelectedUrls(); });
    Print("move the largest folder", f, plain, "update");
    sqlite3* live = tree->GetConnection()->GetConnection();
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id = " + bigId) == 0;

    const long deleting = show(target);
    plain = PlainOnCopy(path, copy, {}, "delete from tx_url where url_type_id = " + targetId);
    f = Measure([&] { list->DeleteSelectedUrls(); });
    Print("delete them", f, plain, "delete");
    ok = ok && Scalar(live, "select count(*) from tx_url where url_type_id = " + targetId) == 0;

    std::printf("listed %ld, queued for checking %ld (plain %ld), moved %ld, deleted %ld; marked as duplicated %ld "
                "(plain %ld); stale marks left %ld\n",
                listed, queued, plainCheckable, moving, deleting, marked, plainMarked, marks);
    std::printf("targets: every longest gap under 0.1 s; every ratio at most 5\n");
    if (!ok) std::fprintf(stderr, "a step did not leave the file as expected\n");
    tavlex.ExitInstance();
    platform::SetMessageSeam(nullptr);
    return ok ? 0 : 2;
}
