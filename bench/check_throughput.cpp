// Checks 300 bookmarks against a local server, 6 at a time, and fetches the
// same 300 addresses with one curl process running 6 parallel transfers.
// Prints checks per second and CPU time per check for both, and the ratio.

#include "check/CUrlChecker.h"
#include "check/IUrlActionSink.h"
#include "support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kPages = 300;
constexpr int kParallel = 6;

class QuietSink : public IUrlActionSink {
public:
    void ShowMessage(const QString&) override {}
    void PlayWave(const QString&) override {}
    void SendMail(const QString&, const QString&, const QString&) override {}
    bool SaveCopy(const QString&, const QByteArray&) override { return true; }
};

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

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
    QByteArray page = "<html><head><title>Page</title><meta name=\"keywords\" content=\"k\">"
                      "<meta name=\"description\" content=\"d\"></head><body>";
    page += QByteArray(8000, 'x') + "</body></html>\n";
    QStringList urls;
    for (int i = 0; i < kPages; ++i) {
        const QByteArray path = "/page" + QByteArray::number(i);
        auto r = tavlex_test::LocalHttpServer::Page(page);
        r.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
        server.setRoute(path, r);
        urls << server.url(QString::fromLatin1(path));
    }

    // The engine: 6 threads, each with its own engine, taking the next bookmark.
    std::atomic<int> next{0}, valid{0};
    std::atomic<long long> cpuMicros{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < kParallel; ++t) {
        workers.emplace_back([&] {
            const double cpu0 = threadCpuSeconds();
            QuietSink sink;
            CUrlChecker engine;
            engine.SetActionSink(&sink);
            for (int i = next++; i < kPages; i = next++) {
                engine.SetAddress(urls[i]);
                engine.SetStoredLength(0);
                if (engine.Check())
                    ++valid;
            }
            cpuMicros += (long long)((threadCpuSeconds() - cpu0) * 1e6);
        });
    }
    for (auto& w : workers)
        w.join();
    const double engineSeconds = wall.nsecsElapsed() / 1e9;
    const double engineCpuPerCheck = cpuMicros.load() / 1e6 / kPages;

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
        wall.restart();
        QProcess proc;
        proc.start(curl, {QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QString::number(kParallel),
                          QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-s"),
                          QStringLiteral("-K"), config.fileName()});
        proc.waitForFinished(120000);
        curlSeconds = wall.nsecsElapsed() / 1e9;
        curlCpuPerFetch = (childCpuSeconds() - cpu0) / kPages;
    }

    std::printf("engine: %d checks (%d valid), %.1f checks/s, %.3f ms CPU per check\n", kPages, valid.load(),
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
