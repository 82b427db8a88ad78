#pragma once
// Watches the statements of every SQLite connection opened while it lives:
// each statement whose text holds a given piece is noted with whether the
// window's thread ran it; from the n-th such statement on (counted from 1),
// each breaks off before its first row, as a read does whose engine stops
// it (busy past its time-out, an I/O error).

#include <vector>

namespace tavlex_test {

class StatementHook {
public:
    explicit StatementHook(const char* piece, int breakFrom = 0);
    ~StatementHook();
    StatementHook(const StatementHook&) = delete;
    StatementHook& operator=(const StatementHook&) = delete;

    // One entry per statement seen, in order: true when the window's thread ran it.
    std::vector<bool> OnMainThread() const;
};

} // namespace tavlex_test
