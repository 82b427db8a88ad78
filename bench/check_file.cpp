// Check File end to end: a generated file of 1,000 bookmarks pointing at a
// local server is queued and checked through the scheduler, its check
// threads and the database at the program's pace (a cycle every 3 s; the
// first checks only, unless --full). Beside it, the engine alone checks the
// same addresses 6 at a time (what check_throughput measures). Prints checks
// per second, peak memory, the commits the checks took, and the paced rate
// against the pace's limit.

#include "BookmarkGenerator.h"
#include "EngineRun.h"
#include "check/CCheckSelection.h"
#include "check/CCheckStore.h"
#include "check/CScheduleThread.h"
#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int kBookmarks = 1000;
constexpr int kPacedChecks = 48;

// Peak resident memory since the last reset, in KiB.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

long validCount(const QString& path) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return -1;
    CQDDBRecordset rs(&conn);
    long n = -1;
    if (rs.Open(QStringLiteral("select count(*) as n from tx_url where url_isvalid = 'Y'"))) rs.GetFieldLong(QStringLiteral("n"), n);
    return n;
}

bool prepare(const QString& path, const QString& base) {
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(path, 20, kBookmarks, 500, &error)) {
        std::fprintf(stderr, "cannot make the file: %s\n", qPrintable(error));
        return false;
    }
    CQDDBConnect conn;
    return conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) &&
           conn.Execute(QStringLiteral("update tx_url set url_isvalid = 'N', url_ischecking = NULL, url_address = '") +
                        base + QStringLiteral("/page?id=' || url_id"));
}

struct RunResult {
    int checks = 0;
    double seconds = 0;
    long peak = 0;
    int commits = 0;
};

// Queues the whole file and waits until `checks` checks have been removed.
RunResult runScheduler(const QString& path, int cycleMs, int checks) {
    resetPeak();
    CScheduleThread scheduler;
    scheduler.SetCycleTime(cycleMs);
    CQDDBConnect conn;
    conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword());
    QElapsedTimer wall;
    wall.start();
    CCheckSelection::QueueFile(scheduler, &conn, path);
    scheduler.StartSchedule();
    while (scheduler.GetCompleted() < checks) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RunResult r;
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.checks = scheduler.GetCompleted();
    scheduler.Shutdown();
    if (scheduler.Store()) r.commits = scheduler.Store()->GetCommitCount();
    r.peak = peakKiB();
    return r;
}

RunResult runEngine(const QStringList& urls) {
    resetPeak();
    const tavlex_bench::EngineRun run = tavlex_bench::RunEngines(urls, CScheduleThread::kMaxThreads);
    RunResult r;
    r.checks = int(urls.size());
    r.seconds = run.seconds;
    r.peak = peakKiB();
    return r;
}

// Milliseconds of one plain SQLite commit (one update) on the file: the disk's share of each check.
double commitMs(const QString& path) {
    CQDDBConnect conn;
    if (!conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) return -1;
    constexpr int kCommits = 50;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kCommits; ++i)
        conn.Execute(QStringLiteral("update tx_url set url_dologs = '%1' where url_id = (select min(url_id) from tx_url)").arg(i));
    conn.Execute(QStringLiteral("update tx_url set url_dologs = NULL"));
    return t.nsecsElapsed() / 1e6 / kCommits;
}

void print(const char* name, const RunResult& r) {
    std::printf("%-34s %5d checks in %7.2f s: %8.1f checks/s, peak memory %6.1f MiB\n", name, r.checks, r.seconds,
                r.checks / r.seconds, r.peak / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool full = app.arguments().contains(QStringLiteral("--full"));
    QTemporaryDir dir;
    // The check log goes to a scratch folder, not the user's.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());

    tavlex_test::LocalHttpServer server;
    server.setRoute("/page", tavlex_bench::CheckedPage());

    const QString paced = dir.path() + QStringLiteral("/paced.tx");
    if (!prepare(paced, server.baseUrl())) return 1;
    QStringList urls;
    for (int i = 0; i < kBookmarks; ++i) urls << server.url(QStringLiteral("/page?id=%1").arg(i));

    const double commit = commitMs(paced);
    const RunResult engine = runEngine(urls);
    const int checks = full ? kBookmarks : kPacedChecks;
    const RunResult run = runScheduler(paced, CScheduleThread::kCycleMs, checks);
    const long valid = validCount(paced);

    print("engine alone (check_throughput)", engine);
    print(full ? "Check File, cycle 3000 ms" : "Check File, cycle 3000 ms (first)", run);
    std::printf("rows valid after the run: %ld of %d checked\n", valid, run.checks);
    // Claims and results of several checks share a commit.
    std::printf("plain SQLite commit on this disk: %.2f ms; the run committed %d times for %d checks "
                "(%.1f checks per commit)\n",
                commit, run.commits, run.checks, run.commits > 0 ? double(run.checks) / run.commits : 0.0);
    // Six checks every two cycles: a slot is reused on the cycle after the one that found its check ended.
    const double limit = double(CScheduleThread::kMaxThreads) / (2.0 * CScheduleThread::kCycleMs / 1000.0);
    std::printf("paced rate / the pace's limit of %.1f checks/s: %.2f\n", limit, run.checks / run.seconds / limit);
    return 0;
}
