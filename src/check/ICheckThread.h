#pragma once
// One started check as the scheduler sees it. The scheduler gives it the
// bookmark, starts it, asks whether it still runs and may ask it to stop;
// stopping is cooperative and never waits.

#include <QString>

class ICheckThread {
public:
    virtual ~ICheckThread() = default;

    virtual void SetUrlId(long urlId) = 0;
    virtual void SetFilePath(const QString& path) = 0;
    // Starts the check on a thread of its own; false when no thread started.
    virtual bool Start() = 0;
    virtual bool IsRunning() const = 0;
    // Asks the check to end soon; a stopped check writes no results.
    virtual void Stop() = 0;
    // Waits up to ms milliseconds for the check to end; true when it ended.
    virtual bool Wait(int ms) = 0;
    // Lets a thread that would not end run out on its own; the object must
    // then not be destroyed (only at exit).
    virtual void Abandon() = 0;
    virtual QString GetFilePath() const = 0;
    // The address under check; empty until the bookmark is loaded.
    virtual QString GetCurrentUrl() const = 0;
};
