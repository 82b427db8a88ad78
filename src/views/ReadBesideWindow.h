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

// Runs work on its own connection to the file at path; false when the file
// does not open or work returns false or throws. work must touch nothing the
// window's thread uses meanwhile.
bool ReadBesideWindow(const QString& path, const std::function<bool(CQDDBConnect&)>& work);

// One step of long work (a batch and its commit on a connection of its
// own) run beside the window's thread, which draws meanwhile; what step
// returns. step must touch nothing the window's thread uses meanwhile.
bool StepBesideWindow(const std::function<bool()>& step);
