/*
 * An existing QThread is prepared and started, and the parameter is kept as a dynamic property
 * that GetThreadParameter reads back.
 */
#include "util/ThreadUtil.h"

#include <new>

namespace {
const char* const kParameterProperty = "tavlexThreadParameter";
}

bool StartWinThread(QThread* thread, const QVariant& parameter, QThread::Priority priority, uint stackSize,
                    bool startSuspended) {
    if (!thread)
        throw std::bad_alloc();
    thread->setProperty(kParameterProperty, parameter);
    if (stackSize)
        thread->setStackSize(stackSize);
    if (startSuspended)
        return true;
    thread->start(priority);
    // A thread that has already finished counts as started; only one that is neither running nor
    // finished counts as a failure.
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        return false;
    }
    return true;
}

QVariant GetThreadParameter(const QThread* thread) {
    return thread ? thread->property(kParameterProperty) : QVariant();
}
