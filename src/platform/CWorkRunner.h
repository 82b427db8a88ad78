#pragma once
// The one runner of long work, with two ways in:
//  - steps on the calling (window's) thread: RunSteps calls a step until it
//    is done, letting the window's events in between steps as the budgets
//    say and stopping between two steps when cancelled (the progress dialog
//    that shows such work is the frame's RunSteps, built on this);
//  - work beside the calling thread: CBesideWork::Start runs it on a thread
//    of its own and posts its end back once, failure included; RunBeside is
//    the same waited for, with the calling thread turning its events
//    meanwhile.
// Work beside must touch nothing the calling thread uses meanwhile: no
// shared connection, no widget. It sits this low so that every library,
// the open file's wait for another program's lock among them, uses it.

#include "platform/TimeBudgets.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

class QObject;

class CBesideWork {
public:
    CBesideWork();
    // Waits for work still running, unless it was let go (Detach).
    ~CBesideWork();
    CBesideWork(CBesideWork&& other) noexcept;
    CBesideWork& operator=(CBesideWork&& other) noexcept;
    CBesideWork(const CBesideWork&) = delete;
    CBesideWork& operator=(const CBesideWork&) = delete;

    // Starts work on a thread of its own. With done given, its end is posted
    // back to the calling thread and done is called there once, with what
    // work threw (null when it ran to its end); not at all when context is
    // gone by then. Without done, Rethrow passes the failure on.
    static CBesideWork Start(std::function<void()> work, QObject* context = nullptr,
                             std::function<void(std::exception_ptr)> done = {});

    bool IsStarted() const { return m_state != nullptr; }
    // Whether the work has ended (run through, or thrown).
    bool IsDone() const;
    // Waits at most ms for the end; true once the work has ended.
    bool WaitFor(int ms) const;
    void Wait() const;
    // Once done: throws what work threw, the first time only; the failure of
    // work started with done goes there instead.
    void Rethrow();
    // The work ends alone; the handle no longer waits for it.
    void Detach();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The turn of a window while its work runs: it draws and takes posted
// calls, but no input, so no second command starts inside the first.
void LetWindowDraw();

// Runs work beside the calling thread and calls eachTurn about every turnMs
// milliseconds until it is done; returns then, throwing what work threw.
void RunBeside(const std::function<void()>& work, const std::function<void()>& eachTurn,
               int turnMs = TimeBudget::kBesideTurnMs);

// Calls step until it returns false (done: true) or cancelled says so before
// a step (false; the steps done stay done, none is cut in two). Before the
// first step and after each TimeBudget::kEventsEveryMs, letEventsIn lets the
// window's events in (where Cancel is pressed).
bool RunSteps(const std::function<bool()>& step, const std::function<void()>& letEventsIn,
              const std::function<bool()>& cancelled);
