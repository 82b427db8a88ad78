#pragma once
// A read whose size grows with the file, run on a connection of its own to
// the bookmark file on a thread beside the window's, which goes on drawing
// (user input waits) until it is done; and a step of a long write, so that
// the window draws while its commit waits for the disk.

#include <QString>

#include <functional>

class CQDDBConnect;

#include "db/CBookmarkFile.h"

// How a read on the window's thread waits for another program's exclusive
// hold of conn's file: through the open file's runner (the wait's progress
// with Cancel once long), else in steps with events let in.
CBookmarkFile::WaitRunner WaitRunnerFor(const CQDDBConnect* conn);
CBookmarkFile::WaitRunner WaitRunnerFor(const QString& path);

// The engine's code says another program's hold of the file kept a read out.
bool IsFileHoldCode(int engineCode);

// Calls keptOut, which tries a read (a piece of one, an open) and returns
// true when another program's exclusive hold of the file at path kept it
// out, again until it is no longer kept out: between tries the window
// answers and, once the wait is long, its progress shows with Cancel (the
// open file's runner). False when the user cancelled the wait; *why then
// says so.
bool RetryAfterFileHold(const QString& path, const std::function<bool()>& keptOut, QString* why);

// Runs work on its own connection to the file at path; false when the file
// does not open or work returns false or throws. work must touch nothing the
// window's thread uses meanwhile. A read that another program's exclusive
// hold of the file keeps out is not waited for in the engine's busy wait:
// work runs again from its start once the hold has gone (RetryAfterFileHold),
// so it must set up what it fills each time. When the user cancelled that
// wait, false with *cancelled saying so (else *cancelled is left empty).
bool ReadBesideWindow(const QString& path, const std::function<bool(CQDDBConnect&)>& work,
                      QString* cancelled = nullptr);

// One step of long work (a batch and its commit on a connection of its
// own) run beside the window's thread, which draws meanwhile; what step
// returns. step must touch nothing the window's thread uses meanwhile.
bool StepBesideWindow(const std::function<bool()>& step);
