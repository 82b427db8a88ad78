#include "platform/RunAndWait.h"

#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(RunAndWait, ReportsWhetherTheProgramRan) {
    RunAndWaitResult r;
    EXPECT_FALSE(RunAndWait("/nonexistent/program-that-is-not-there", {}, {}, 5000, nullptr, &r));
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.errorText.isEmpty());

    EXPECT_FALSE(RunAndWait(QString(), {}, {}, 5000, nullptr, &r));
    EXPECT_FALSE(r.started);

    EXPECT_TRUE(RunAndWait("true", {}, {}, 10000, nullptr, &r));
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);

    EXPECT_TRUE(RunAndWait("false", {}, {}, 10000, nullptr, &r)) << "it ran; the exit code tells the rest";
    EXPECT_EQ(r.exitCode, 1);
}

TEST(RunAndWait, RunsInTheWorkingFolderWithArgumentsAsGiven) {
    const QString dir = tavlex_test::MakeTempSubdir("run");
    // One argument with blanks and shell characters stays one file name.
    const QString name = "a b;$(touch x)&.txt";
    ASSERT_TRUE(RunAndWait("touch", {name}, dir, 10000));
    EXPECT_TRUE(QFile::exists(dir + "/" + name));
    EXPECT_FALSE(QFile::exists(dir + "/x"));

    RunAndWaitResult r;
    EXPECT_FALSE(RunAndWait("true", {}, dir + "/missing", 10000, nullptr, &r));
    EXPECT_FALSE(r.started);
}

TEST(RunAndWait, TimeOutAndCancelStopTheProgram) {
    RunAndWaitResult r;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(RunAndWait("sleep", {"30"}, {}, 300, nullptr, &r));
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.finished);
    EXPECT_LT(t.elapsed(), 20000);

    std::atomic<bool> cancel{false};
    bool eventsFlowed = false;
    QTimer::singleShot(100, [&]() { eventsFlowed = true; cancel = true; });
    t.restart();
    EXPECT_FALSE(RunAndWait("sleep", {"30"}, {}, 0, &cancel, &r));
    EXPECT_TRUE(eventsFlowed) << "the wait keeps the caller's events flowing";
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(t.elapsed(), 20000);
}

} // namespace
