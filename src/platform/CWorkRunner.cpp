/*
 * Runs work on a detached std::thread and tracks its end through a State shared by the handle and
 * the thread, so either may outlive the other. The thread records done and the caught exception
 * under the state's mutex and signals the condition variable that IsDone, WaitFor and Wait read.
 * When a done callback is given, the thread also queues a call to a relay object made on the
 * starting thread, and that call hands the failure to done there. RunBeside polls WaitFor in
 * turns; RunSteps is a plain loop on the calling thread.
 */
#include "platform/CWorkRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

struct CBesideWork::State {
    std::mutex lock;   // guards what follows
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    bool detached = false;
    // Read on the starting thread only.
    std::function<void(std::exception_ptr)> onDone;
    // A guarded pointer turns null when the context object is destroyed, and the relay checks it
    // before calling done.
    QPointer<QObject> context;
    // Tells a context that was never given apart from one since destroyed; both leave context
    // null.
    bool hadContext = false;
};

CBesideWork::CBesideWork() = default;

CBesideWork::~CBesideWork() {
    if (m_state && !m_state->detached) Wait();
}

CBesideWork::CBesideWork(CBesideWork&& other) noexcept : m_state(std::move(other.m_state)) {}

CBesideWork& CBesideWork::operator=(CBesideWork&& other) noexcept {
    if (this != &other) {
        // Before taking the other state, waits for this handle's own running work, as the
        // destructor would.
        if (m_state && !m_state->detached) Wait();
        m_state = std::move(other.m_state);
    }
    return *this;
}

CBesideWork CBesideWork::Start(std::function<void()> work, QObject* context,
                               std::function<void(std::exception_ptr)> done) {
    CBesideWork handle;
    auto state = std::make_shared<State>();
    state->onDone = std::move(done);
    state->context = context;
    state->hadContext = context != nullptr;
    // The end is posted to an object of the starting thread that lives until it arrives.
    QObject* relay = state->onDone ? new QObject : nullptr;
    handle.m_state = state;
    // The thread owns a share of the state: it may outlive the handle.
    std::thread([state, relay, work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> hold(state->lock);
            state->done = true;
            state->failure = failure;
        }
        // Waiters recheck done under the lock, so a notification sent before they start waiting is
        // not lost.
        state->ended.notify_all();
        if (!relay) return;
        QMetaObject::invokeMethod(
            relay,
            [state, relay] {
                relay->deleteLater();
                // A context that was given and has since been destroyed drops done; the failure
                // stays in the state.
                if (state->hadContext && !state->context) return;
                std::exception_ptr failure;
                {
                    std::lock_guard<std::mutex> hold(state->lock);
                    failure = std::exchange(state->failure, nullptr);
                }
                // exchange empties onDone, so done runs at most once; Rethrow then finds onDone
                // empty and the failure already taken.
                if (auto onDone = std::exchange(state->onDone, {})) onDone(failure);
            },
            Qt::QueuedConnection);
    }).detach();
    return handle;
}

bool CBesideWork::IsDone() const {
    if (!m_state) return true;
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->done;
}

bool CBesideWork::WaitFor(int ms) const {
    if (!m_state) return true;
    std::unique_lock<std::mutex> hold(m_state->lock);
    return m_state->ended.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_state->done; });
}

void CBesideWork::Wait() const {
    if (!m_state) return;
    std::unique_lock<std::mutex> hold(m_state->lock);
    m_state->ended.wait(hold, [this] { return m_state->done; });
}

void CBesideWork::Rethrow() {
    if (!m_state) return;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        // While a done callback is still set, the failure belongs to it; returning here keeps it
        // from being thrown on both paths.
        if (!m_state->done || m_state->onDone) return;
        failure = std::exchange(m_state->failure, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

void CBesideWork::Detach() {
    if (m_state) m_state->detached = true;
}

void LetWindowDraw() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void RunBeside(const std::function<void()>& work, const std::function<void()>& eachTurn, int turnMs) {
    CBesideWork beside = CBesideWork::Start(work);
    // With turnMs 50 and work taking 120 ms, WaitFor times out twice and eachTurn runs twice; the
    // third wait ends early when the work ends.
    while (!beside.WaitFor(turnMs))
        if (eachTurn) eachTurn();
    beside.Rethrow();
}

bool RunSteps(const std::function<bool()>& step, const std::function<void()>& letEventsIn,
              const std::function<bool()>& cancelled) {
    QElapsedTimer sinceEvents;
    for (;;) {
        // The timer starts invalid, so events are let in before the first step; after that, at
        // most once per kEventsEveryMs, however short the steps are.
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= TimeBudget::kEventsEveryMs) {
            if (letEventsIn) letEventsIn();
            sinceEvents.start();
        }
        if (cancelled && cancelled()) return false;
        if (!step()) return true;
    }
}
