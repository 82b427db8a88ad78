#pragma once
// The check engine alone, for the check benchmarks: engines on threads of
// their own, each taking the next address, their actions told to nobody.
// Header-only so each benchmark program can use it.

#include "check/CUrlChecker.h"
#include "support/LocalHttpServer.h"
#include "support/NullActionSink.h"

#include <QElapsedTimer>
#include <QStringList>

#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavlex_bench {

// The page the check benchmarks serve: title, keywords, description, 8,000
// bytes of body and a modification date.
inline tavlex_test::LocalHttpServer::Response CheckedPage() {
    QByteArray page = "<html><head><title>Page</title><meta name=\"keywords\" content=\"k\">"
                      "<meta name=\"description\" content=\"d\"></head><body>";
    page += QByteArray(8000, 'x') + "</body></html>\n";
    auto r = tavlex_test::LocalHttpServer::Page(page);
    r.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
    return r;
}

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct EngineRun {
    int valid = 0;          // checks that found their page
    double seconds = 0;     // wall time of the whole run
    double cpuSeconds = 0;  // CPU time of the checking threads together
};

// Checks every address once with `threads` engines at a time.
inline EngineRun RunEngines(const QStringList& urls, int threads) {
    std::atomic<int> next{0}, valid{0};
    std::atomic<long long> cpuMicros{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            const double cpu0 = ThreadCpuSeconds();
            tavlex_test::NullActionSink sink;
            CUrlChecker engine;
            engine.SetActionSink(&sink);
            for (int i = next++; i < urls.size(); i = next++) {
                engine.SetAddress(urls[i]);
                engine.SetStoredLength(0);
                if (engine.Check()) ++valid;
            }
            cpuMicros += (long long)((ThreadCpuSeconds() - cpu0) * 1e6);
        });
    }
    for (auto& w : workers) w.join();
    EngineRun r;
    r.valid = valid.load();
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.cpuSeconds = cpuMicros.load() / 1e6;
    return r;
}

} // namespace tavlex_bench
