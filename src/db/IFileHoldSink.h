#pragma once
// What keeps the other writers of a file away while a task (Save As, Send,
// Compress) has it to itself: the check scheduler implements it. None of
// these calls waits; the file object polls IsFileHoldSettled with the
// window's events let in between.

#include <QString>

class IFileHoldSink {
public:
    virtual ~IFileHoldSink() = default;
    // Starts keeping the writers away. False, with the reason, when they
    // cannot be kept away now (nothing is then held).
    virtual bool BeginFileHold(const QString& path, QString* why) = 0;
    // True once no writer of the sink has the file open any more.
    virtual bool IsFileHoldSettled(const QString& path) = 0;
    // Ends one BeginFileHold; the writers come back after the last one.
    virtual void EndFileHold(const QString& path) = 0;
};
