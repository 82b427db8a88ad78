// A day of use in the real main window (offscreen), faster: a file of 20,000
// bookmarks in 500 folders with Check File running against a local server
// (the scheduler without its pause between cycles), a second program renaming
// bookmarks and folders, clipboard captures into a monitored folder, folders
// clicked and the bookmark and folder property sheets opened and closed, one
// action after another every --step milliseconds. Prints the resident memory
// at the start, after the warm-up and every tenth of the run, then the growth
// after the warm-up per hour of the run and per thousand actions. The heap in
// use beside the resident memory tells what the program keeps from what the
// allocator keeps.
//
//   day_memory [--bookmarks N] [--folders N] [--seconds N] [--warmup N] [--step MS] [--only KINDS] [--window]
//
// --window shows the window on the display (e.g. Xvfb with a window manager)
// rather than offscreen.
// --only takes the actions to run as letters, to find which one holds
// memory: c folder clicks, r renames, p captures, b bookmark sheets, f folder
// sheets, k Check File again (all by default).
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"

#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "support/LocalHttpServer.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The process's resident memory in MB, -1 where unknown.
double ResidentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The heap the program holds (allocated and not freed), in MB: what grows
// here is kept, what grows only in the resident memory is the allocator's.
double HeapInUseMB() { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024.0 * 1024.0); }

int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size()); }
int Threads() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

std::vector<long> Ids(sqlite3* db, const char* sql) {
    std::vector<long> ids;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(long(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    return ids;
}

// Closes every modal dialog as soon as it shows, as a user looking and
// pressing Cancel would.
class SheetCloser {
public:
    SheetCloser() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            ++closed;
            dlg->reject();
        });
        m_poll.start(5);
    }
    int closed = 0;

private:
    QTimer m_poll;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--window") qunsetenv("QT_QPA_PLATFORM");
    QApplication app(argc, argv);
    int bookmarks = 20000, folders = 500, seconds = 300, warmup = 60, stepMs = 100;
    QByteArray only = "crpbfk";
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--bookmarks") bookmarks = atoi(argv[++i]);
        else if (a == "--folders") folders = std::max(2, atoi(argv[++i]));
        else if (a == "--seconds") seconds = std::max(2, atoi(argv[++i]));
        else if (a == "--warmup") warmup = std::max(0, atoi(argv[++i]));
        else if (a == "--step") stepMs = std::max(1, atoi(argv[++i]));
        else if (a == "--only") only = argv[++i];
    }
    warmup = std::min(warmup, seconds - 1);

    tavlex_test::LocalHttpServer server;
    server.keepRequests(false);   // its own memory stays out of the figures
    server.setRoute("/page", tavlex_test::LocalHttpServer::Page(
                                 "<html><head><title>A page</title><meta name=\"description\" content=\"d\"></head>"
                                 "<body>text</body></html>"));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/day.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, folders, bookmarks, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    // Half the addresses answer from the server, a quarter are refused, the
    // rest do not resolve; the clipboard's captures go to the first folder.
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) ||
        !conn.Execute(QStringLiteral("update tx_url set url_address = case url_id % 4 when 0 then '") +
                      server.url(QStringLiteral("/page?id=")) + QStringLiteral("' || url_id when 1 then '") +
                      server.url(QStringLiteral("/page?b=")) +
                      QStringLiteral("' || url_id when 2 then 'http://127.0.0.1:1/refused' else url_address end")) ||
        !conn.Execute(QStringLiteral("update tx_file set enable_monitor_cb = 'Y', monitor_type_id = "
                                     "(select min(type_id) from tx_type)"))) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(conn.GetLastError()));
        return 1;
    }
    sqlite3* other = conn.GetConnection();
    sqlite3_busy_timeout(other, 2000);
    const std::vector<long> folderIds = Ids(other, "select type_id from tx_type order by type_id");
    const std::vector<long> urlIds = Ids(other, "select url_id from tx_url order by url_id");

    const double atStart = ResidentMB();
    CTavlexApp tavlex;
    if (!tavlex_bench::StartMainWindow(tavlex, path)) return 1;
    CTabClassView* tree = GetFolderTreeView();
    CTavlexView* list = GetTavlexView();
    auto* frame = qobject_cast<shell::CMainFrame*>(tavlex.MainWnd());
    if (!tree || !list || !frame) return 1;
    tree->SelectItem(tree->GetFileNode(0));
    tree->Scheduler().SetCycleTime(0);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const double opened = ResidentMB();
    SheetCloser closer;

    std::uint32_t seed = 4242;
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFFFF; };
    auto RunCommand = [&](int id) {
        frame->Commands().UpdatePass();
        return frame->Commands().Execute(id);
    };
    long actions = 0, checkRuns = 0, renames = 0, captures = 0, clicks = 0, sheets = 0;
    auto act = [&] {
        static const char kKinds[] = "crpbfk";
        const int kind = int(actions++ % 6);
        if (!only.contains(kKinds[kind])) return;
        switch (kind) {
        case 0: {   // a folder clicked, its list loaded
            const long id = folderIds[next() % folderIds.size()];
            if (QTreeWidgetItem* item = tree->FindFolderItem(id, true)) {
                tree->SelectItem(item);
                tavlex_bench::WaitForList(tree, 10000);
                ++clicks;
            }
            break;
        }
        case 1: {   // the other program renames a bookmark and a folder
            const long u = urlIds[next() % urlIds.size()], f = folderIds[next() % folderIds.size()];
            const QByteArray sql = QStringLiteral("update tx_url set url_name = 'Renamed %1 (%2)' where url_id = %1;"
                                                  "update tx_type set type_name = 'Folder renamed %3 (%2)' "
                                                  "where type_id = %3")
                                       .arg(u).arg(actions).arg(f).toUtf8();
            if (sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) ++renames;
            break;
        }
        case 2:   // a copied address captured
            QApplication::clipboard()->setText(QStringLiteral("http://captured.example.org/%1\n").arg(actions));
            ++captures;
            break;
        case 3:   // Bookmark Properties of a row of the list
            if (list->GetItemCount() > 0) {
                list->SelectAll();
                list->InvertSelection();
                list->SetItemSelected(int(next() % unsigned(list->GetItemCount())), true);
                list->EditUrlProperties();
                ++sheets;
            }
            break;
        case 4:   // Folder Properties of the selected folder
            if (tree->IsFolderSelected()) {
                tree->EditFolderProperties();
                ++sheets;
            }
            break;
        case 5:   // Check File again once the queue has run dry
            if (!tree->IsChecking() && tree->Scheduler().Queue().GetCount() == 0 && RunCommand(ID_CHECK_FILE))
                ++checkRuns;
            break;
        }
    };

    if (!RunCommand(ID_CHECK_FILE)) {
        std::fprintf(stderr, "Check File did not run\n");
        return 1;
    }
    ++checkRuns;
    std::printf("bookmarks: %d in %d folders; %d s of use, one action every %d ms, warm-up %d s\n", bookmarks,
                folders, seconds, stepMs, warmup);
    std::printf("resident memory: at start %.1f MB, with the file open %.1f MB\n", atStart, opened);
    std::fflush(stdout);

    QElapsedTimer run, sinceAct;
    run.start();
    sinceAct.start();
    double afterWarmup = -1;
    long actionsAtWarmup = 0;
    int tenth = 0;
    while (run.elapsed() < qint64(seconds) * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (sinceAct.elapsed() >= stepMs) {
            sinceAct.restart();
            act();
        }
        if (afterWarmup < 0 && run.elapsed() >= qint64(warmup) * 1000) {
            afterWarmup = ResidentMB();
            actionsAtWarmup = actions;
            std::printf("after the warm-up (%d s, %ld actions): %.1f MB (heap in use %.1f MB), %d threads, "
                        "%d descriptors\n",
                        warmup, actions, afterWarmup, HeapInUseMB(), Threads(), OpenDescriptors());
            std::fflush(stdout);
        }
        if (run.elapsed() >= qint64(seconds) * 100 * (tenth + 1)) {
            ++tenth;
            std::printf("  %3d%% (%4lld s): %.1f MB (heap in use %.1f MB), %d threads, %d descriptors, %ld actions\n",
                        tenth * 10, static_cast<long long>(run.elapsed() / 1000), ResidentMB(), HeapInUseMB(),
                        Threads(), OpenDescriptors(), actions);
            std::fflush(stdout);
        }
    }
    const double atEnd = ResidentMB();
    const double hours = (seconds - warmup) / 3600.0;
    const long after = actions - actionsAtWarmup;
    std::printf("at the end: %.1f MB, heap in use %.1f MB (%ld actions: %ld folder clicks, %ld sheets, %ld renames, %ld captures, "
                "%ld Check File runs; %d dialogs closed)\n",
                atEnd, HeapInUseMB(), actions, clicks, sheets, renames, captures, checkRuns, closer.closed);
    std::printf("growth after the warm-up: %.1f MB, %.1f MB per hour of this run, %.2f MB per 1000 actions\n",
                atEnd - afterWarmup, hours > 0 ? (atEnd - afterWarmup) / hours : 0.0,
                after > 0 ? (atEnd - afterWarmup) * 1000.0 / after : 0.0);
    tree->StopCheckScheduler();
    tavlex.ExitInstance();
    return 0;
}
