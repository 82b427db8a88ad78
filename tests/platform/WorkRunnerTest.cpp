#include "platform/CWorkRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string WhatOf(std::exception_ptr failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

void TurnEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
}

} // namespace

// Work beside the window's thread ends in exactly one answer: the failure
// comes back once, whether the caller waits for it or has it posted back,
// and a posted answer to an owner that is gone is dropped.
TEST(WorkRunner, WorkBesideTellsItsFailureBackExactlyOnce) {
    // Waited for: the calling thread turns meanwhile and gets the throw.
    int turns = 0;
    try {
        RunBeside([] { QThread::msleep(40); throw std::runtime_error("disk full"); }, [&turns] { ++turns; });
        ADD_FAILURE() << "the failure was not passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
    EXPECT_GE(turns, 2);

    // Held and asked: the failure once, then nothing.
    CBesideWork held = CBesideWork::Start([] { throw std::runtime_error("cut"); });
    held.Wait();
    EXPECT_TRUE(held.IsDone());
    EXPECT_THROW(held.Rethrow(), std::runtime_error);
    EXPECT_NO_THROW(held.Rethrow());

    // Posted: one call on this thread, with the failure or with nothing.
    const struct {
        const char* what;
        bool fails;
    } cases[] = {{"a failure", true}, {"a success", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QObject owner;
        int calls = 0;
        std::string told;
        bool onThisThread = false;
        {
            CBesideWork work = CBesideWork::Start(
                [fails = c.fails] {
                    QThread::msleep(20);
                    if (fails) throw std::runtime_error("unreadable");
                },
                &owner,
                [&](std::exception_ptr failure) {
                    ++calls;
                    told = WhatOf(failure);
                    onThisThread = QThread::currentThread() == owner.thread();
                });
            work.Wait();
            EXPECT_NO_THROW(work.Rethrow()) << "the failure goes to the posted call only";
            EXPECT_EQ(calls, 0) << "the end is posted, not called on the worker's thread";
        }
        ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, 5000));
        TurnEventsFor(50);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onThisThread);
        EXPECT_EQ(told, c.fails ? "unreadable" : "");
    }

    // The owner went while the work ran: nothing is called.
    int calls = 0;
    {
        auto* owner = new QObject;
        CBesideWork work = CBesideWork::Start([] { QThread::msleep(30); throw std::runtime_error("late"); }, owner,
                                              [&calls](std::exception_ptr) { ++calls; });
        work.Detach();
        delete owner;
    }
    QThread::msleep(60);
    TurnEventsFor(50);
    EXPECT_EQ(calls, 0);
}

// Stepped work cancelled from the window (a Cancel press handled while
// events are let in) stops between two steps: every step that began ran to
// its end, and none begins after the press.
TEST(WorkRunner, SteppedWorkCancelledBetweenStepsLeavesNoStepHalfDone) {
    std::vector<int> done;   // each step writes its three values together
    bool inStep = false, cutInStep = false, pressed = false, cancelled = false;
    int pressedAfter = -1, lets = 0;
    const bool finished = RunSteps(
        [&] {
            inStep = true;
            const int n = int(done.size() / 3);
            for (int k = 0; k < 3; ++k) {
                done.push_back(n);
                QThread::msleep(4);
            }
            inStep = false;
            if (n == 20 && !pressed) {
                // The user presses Cancel now; the press waits for the next turn of events.
                pressed = true;
                QTimer::singleShot(0, [&] {
                    cutInStep = inStep;
                    cancelled = true;
                    pressedAfter = int(done.size() / 3);
                });
            }
            return n < 1000;
        },
        [&] {
            ++lets;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        },
        [&] { return cancelled; });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(cutInStep);
    EXPECT_EQ(done.size() % 3, 0u) << "a step was cut in two";
    EXPECT_EQ(int(done.size() / 3), pressedAfter) << "a step began after Cancel";
    EXPECT_GE(lets, 2) << "events were let in before the first step and while it ran";

    // Not cancelled: it runs to its end, and a cancel asked before the first step runs nothing.
    int steps = 0;
    EXPECT_TRUE(RunSteps([&steps] { return ++steps < 5; }, {}, [] { return false; }));
    EXPECT_EQ(steps, 5);
    steps = 0;
    EXPECT_FALSE(RunSteps([&steps] { return ++steps < 5; }, {}, [] { return true; }));
    EXPECT_EQ(steps, 0);
}
