#pragma once
// Starts a thread object that exists already.

#include <QThread>
#include <QVariant>

// Stores the parameter on the thread, gives it the stack size (0: the
// default) and starts it at the priority unless startSuspended, in which case
// the caller starts it later. A null thread throws std::bad_alloc. When the
// thread cannot be started, the thread object is deleted and false returned.
bool StartWinThread(QThread* thread, const QVariant& parameter,
                    QThread::Priority priority = QThread::NormalPriority, uint stackSize = 0,
                    bool startSuspended = false);
// The parameter StartWinThread stored on the thread.
QVariant GetThreadParameter(const QThread* thread);
