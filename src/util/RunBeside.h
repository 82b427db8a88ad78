#pragma once
// Work that may take a while, run on a thread of its own while the calling
// (window) thread goes on turning its events.

#include <functional>

// Runs work, which must touch nothing the calling thread uses meanwhile (no
// shared connection, no widget), on a thread of its own and calls eachTurn
// about every turnMs milliseconds until it is done; returns then, passing on
// what work threw.
void RunBeside(const std::function<void()>& work, const std::function<void()>& eachTurn, int turnMs);
