// Check File of a big file in the real main window (offscreen), watched from
// the user-interface thread: a 10 ms timer records the longest gap between
// its ticks while 20,000 bookmarks are queued and checked. A quarter of the
// addresses answer from a local server, a quarter are refused, the rest have
// names that do not resolve. Prints the longest gap beside the timer's own
// period, the time from the command to the first started check and to the
// first claim in the file, the checks done, and how long stopping the
// scheduler took in the middle of the run.
//
//   check_ui [--bookmarks N] [--seconds N] [--paced]
//   (without --paced the scheduler runs with no pause between cycles)
#include "BookmarkGenerator.h"
#include "MainWindowStart.h"
#include "check/CCheckProgress.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "support/LocalHttpServer.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using tavlex_bench::Scalar;

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    tavlex_bench::UsePrivateHome(home.path());
    QApplication app(argc, argv);
    int bookmarks = 20000, seconds = 30;
    bool paced = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--paced") paced = true;
        else if (a == "--bookmarks" && i + 1 < argc) bookmarks = atoi(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::max(1, atoi(argv[++i]));
    }

    tavlex_test::LocalHttpServer server;
    server.setRoute("/page", tavlex_test::LocalHttpServer::Page("<html><head><title>t</title></head><body>x</body></html>"));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.tx");
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, 200, bookmarks, 1000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) ||
        !conn.Execute(QStringLiteral("update tx_url set url_address = case url_id % 4 when 0 then '") +
                      server.url(QStringLiteral("/page?id=")) +
                      QStringLiteral("' || url_id when 1 then 'http://127.0.0.1:1/refused' else url_address end"))) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(conn.GetLastError()));
        return 1;
    }

    CTavlexApp tavlex;
    if (!tavlex_bench::StartMainWindow(tavlex, path)) return 1;
    CTabClassView* tree = GetFolderTreeView();
    auto* frame = qobject_cast<shell::CMainFrame*>(tavlex.MainWnd());
    if (!tree || !frame) return 1;
    tree->SelectItem(tree->GetFileNode(0));
    if (!paced) tree->Scheduler().SetCycleTime(0);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();

    // The probe: the longest gap between ticks of a 10 ms timer, less the
    // time this program's own reads of the file took.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, excluded = 0, longest = 0, ticks = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick - excluded);
        lastTick = now;
        excluded = 0;
        ++ticks;
    });
    // The baseline: the same probe on the idle window.
    lastTick = clock.elapsed();
    probe.start();
    QElapsedTimer phase;
    phase.start();
    while (phase.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 idleLongest = longest;
    longest = 0;

    QElapsedTimer run;
    run.start();
    if (!frame->Commands().Execute(ID_CHECK_FILE)) {
        std::fprintf(stderr, "Check File did not run\n");
        return 1;
    }
    const qint64 commandMs = run.elapsed();
    qint64 firstCheckMs = -1, firstClaimMs = -1;
    sqlite3* db = conn.GetConnection();
    sqlite3_busy_timeout(db, 5000);
    QElapsedTimer sample;
    sample.start();
    while (run.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (firstCheckMs < 0 && tree->IsChecking()) firstCheckMs = run.elapsed();
        if (firstClaimMs < 0 && sample.elapsed() >= 20) {
            sample.restart();
            const qint64 before = clock.elapsed();
            if (Scalar(db, "select count(*) from tx_url where url_ischecking = 'Y'") > 0) firstClaimMs = run.elapsed();
            excluded += clock.elapsed() - before;
        }
    }
    const qint64 runLongest = longest;
    const int completed = CCheckProgress::Instance().Get().completed;
    const long checked = Scalar(db, "select count(*) from tx_url where url_lastchktime is not null");

    QElapsedTimer stop;
    stop.start();
    tree->StopCheckScheduler();
    const qint64 stopMs = stop.elapsed();
    probe.stop();
    const long marked = Scalar(db, "select count(*) from tx_url where url_ischecking = 'Y'");

    std::printf("bookmarks: %d, %s, %d s of Check File\n", bookmarks, paced ? "the program's pace" : "cycle 0", seconds);
    std::printf("longest gap between 10 ms ticks: idle %lld ms, while checking %lld ms (%lld ticks)\n",
                static_cast<long long>(idleLongest), static_cast<long long>(runLongest),
                static_cast<long long>(ticks));
    std::printf("Check File command: %lld ms; first check started after %lld ms, first claim seen after %lld ms\n",
                static_cast<long long>(commandMs), static_cast<long long>(firstCheckMs),
                static_cast<long long>(firstClaimMs));
    std::printf("checks removed: %d, rows with a check time: %ld (%.1f checks/s)\n", completed, checked,
                checked / double(seconds));
    std::printf("stopping the scheduler in the middle: %lld ms; rows left claimed: %ld\n",
                static_cast<long long>(stopMs), marked);
    tavlex.ExitInstance();
    return 0;
}
