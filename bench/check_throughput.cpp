// Checks 300 bookmarks against a local server, 6 at a time, and fetches the
// same 300 addresses with one curl process running 6 parallel transfers.
// Prints checks per second and CPU time per check for both, and the ratio.

#include "EngineRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kPages = 300;
constexpr int kParallel = 6;

double childCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tavlex_test::LocalHttpServer server;
    QStringList urls;
    for (int i = 0; i < kPages; ++i) {
        const QByteArray path = "/page" + QByteArray::number(i);
        server.setRoute(path, tavlex_bench::CheckedPage());
        urls << server.url(QString::fromLatin1(path));
    }

    // The engine: 6 threads, each with its own engine, taking the next bookmark.
    const tavlex_bench::EngineRun engine = tavlex_bench::RunEngines(urls, kParallel);
    const double engineSeconds = engine.seconds;
    const double engineCpuPerCheck = engine.cpuSeconds / kPages;

    // curl: one process, 6 parallel transfers.
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    double curlSeconds = 0, curlCpuPerFetch = 0;
    if (!curl.isEmpty()) {
        QTemporaryFile config;
        config.open();
        for (const QString& u : urls)
            config.write("url = \"" + u.toUtf8() + "\"\noutput = \"/dev/null\"\n");
        config.flush();
        const double cpu0 = childCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QProcess proc;
        proc.start(curl, {QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QString::number(kParallel),
                          QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-s"),
                          QStringLiteral("-K"), config.fileName()});
        proc.waitForFinished(120000);
        curlSeconds = wall.nsecsElapsed() / 1e9;
        curlCpuPerFetch = (childCpuSeconds() - cpu0) / kPages;
    }

    std::printf("engine: %d checks (%d valid), %.1f checks/s, %.3f ms CPU per check\n", kPages, engine.valid,
                kPages / engineSeconds, engineCpuPerCheck * 1000);
    if (curl.isEmpty()) {
        std::printf("curl: not found, no comparison\n");
        return 0;
    }
    std::printf("curl:   %d fetches, %.1f fetches/s, %.3f ms CPU per fetch\n", kPages, kPages / curlSeconds,
                curlCpuPerFetch * 1000);
    std::printf("ratio (engine time / curl time): %.2f  (target: at most 1.50)\n", engineSeconds / curlSeconds);
    std::printf("ratio (engine CPU / curl CPU):   %.2f\n", engineCpuPerCheck / curlCpuPerFetch);
    return 0;
}
