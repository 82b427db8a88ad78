#pragma once
// A new bookmark file with one folder for the tests whose checks write it
// from the checks' threads, a wait for those threads, and a check function
// in place of the HTTP check.

#include "check/CCheckLog.h"
#include "check/CCheckProgress.h"
#include "check/CCheckUrlThread.h"
#include "check/CScheduleThread.h"
#include "support/LocalHttpServer.h"
#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavlex_test {

// Polls done, with no event loop, until it holds; false after ms.
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A check function in place of the HTTP check, under the real scheduler and
// store: each check waits until the test ends it, or until it is stopped
// (unless it was told to ignore the stop), then reports the page valid.
class FakeChecks {
public:
    struct Check {
        long urlId = -1;
        QString address;
        std::atomic<bool> end{false};
        std::atomic<bool> ignoresStop{false};
        std::atomic<bool> stopSeen{false};
    };

    CCheckUrlThread::CheckFunction Function() {
        return [this](CUrlCheckItem& record, const std::atomic<bool>& stopped) {
            auto c = std::make_shared<Check>();
            c->urlId = record.url_id;
            c->address = record.url_address;
            c->end = m_endAtOnce.load();
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_started.push_back(c);
            }
            while (!c->end) {
                if (stopped) {
                    c->stopSeen = true;
                    if (!c->ignoresStop) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            record.url_imp_title = QStringLiteral("checked");
            return true;
        };
    }
    // Checks that start from now on end at once.
    void EndAtOnce(bool on) { m_endAtOnce = on; }
    size_t Count() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_started.size();
    }
    // The index-th check started; waits for it a while.
    std::shared_ptr<Check> At(size_t index) {
        WaitFor([&] { return Count() > index; }, 10000);
        std::lock_guard<std::mutex> g(m_lock);
        return index < m_started.size() ? m_started[index] : std::make_shared<Check>();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<Check>> m_started;
    std::atomic<bool> m_endAtOnce{false};
};

// The test's checks log into the one check log of the data folder: it
// starts empty and goes with the test.
struct CheckFileFixture : ::testing::Test {
    void SetUp() override {
        QFile::remove(CCheckLog::DefaultPath());
        path = MakeTempSubdir("check") + "/check.tx";
        file = std::make_unique<BookmarkFileBuilder>(path);
        ASSERT_TRUE(file->ok());
        folder = file->AddFolder(0, "Folder");
    }

    void TearDown() override { QFile::remove(CCheckLog::DefaultPath()); }

    QString path;
    std::unique_ptr<BookmarkFileBuilder> file;
    long folder = 0;
};

// Checks through the program's path: the scheduler queues, the store claims
// and writes, the check threads fetch from the local server.
struct CheckThreadFixture : CheckFileFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CheckFileFixture::SetUp());
        scheduler.SetProgress(&progress);
        scheduler.SetCycleTime(20);
    }
    // Queues the bookmarks and waits until their checks have been removed.
    bool check(const QString& file, const QList<long>& ids) {
        const int before = scheduler.GetCompleted();
        scheduler.Enqueue(file, ids);
        if (!scheduler.IsStarted() && !scheduler.StartSchedule()) return false;
        // The run ends (and writes what waited for its verdict) as the last check goes.
        return WaitFor([&] { return scheduler.GetCompleted() >= before + ids.size(); }, 60000) &&
               WaitFor([&] { return !scheduler.IsChecking(); }, 10000) && scheduler.WaitForStore(10000);
    }
    // The address the progress snapshot shows under check.
    QString shownUrl() const { return progress.Get().rows.value(0).url; }

    LocalHttpServer server;
    CCheckProgress progress;
    CScheduleThread scheduler;
};

} // namespace tavlex_test
