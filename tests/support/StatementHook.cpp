/*
 * Counts and can interrupt SQLite statements through process-wide hooks. The constructor resets
 * one shared state and registers hookAttach as an auto-extension, so each connection opened
 * afterwards gets a statement trace and a progress handler. hookTrace runs as each statement
 * starts: it records the statements that match and marks their connection. hookProgress then makes
 * SQLite interrupt the marked connection's statement. One mutex guards all shared state, since
 * connections may run on any thread.
 */
#include "support/StatementHook.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace tavlex_test {

namespace {

struct StatementHookState {
    std::mutex lock;
    std::string piece;
    // 0 means no statement is broken off; otherwise the count of matching statements at which
    // breaking begins.
    int breakFrom = 0;
    bool active = false;
    std::vector<bool> onMain;
    std::set<sqlite3*> breaking;   // connections whose running statement is to break off
};

StatementHookState& hookState() {
    static StatementHookState state;
    return state;
}

// Registered with a period of 1, so it runs at nearly every virtual machine step; a nonzero return
// interrupts the running statement.
int hookProgress(void* db) {
    StatementHookState& s = hookState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.breaking.count(static_cast<sqlite3*>(db)) ? 1 : 0;
}

int hookTrace(unsigned, void*, void* stmt, void* text) {
    StatementHookState& s = hookState();
    sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt));
    const bool main = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    std::lock_guard<std::mutex> lock(s.lock);
    // Each new statement first clears its connection's mark, so a later statement that does not
    // match runs normally.
    s.breaking.erase(db);
    if (!s.active || !std::strstr(static_cast<const char*>(text), s.piece.c_str())) return 0;
    s.onMain.push_back(main);
    // E.g. breakFrom 2: the first match is only recorded, the second and every later one are
    // interrupted.
    if (s.breakFrom > 0 && int(s.onMain.size()) >= s.breakFrom) s.breaking.insert(db);
    return 0;
}

int hookAttach(sqlite3* db, char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &hookTrace, nullptr);
    // The connection itself is passed as the handler's argument and looked up in breaking.
    sqlite3_progress_handler(db, 1, &hookProgress, db);
    return SQLITE_OK;
}

} // namespace

StatementHook::StatementHook(const char* piece, int breakFrom) {
    StatementHookState& s = hookState();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        s.piece = piece;
        s.breakFrom = breakFrom;
        s.active = true;
        s.onMain.clear();
        s.breaking.clear();
    }
    // Only connections opened after this line get the hooks.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&hookAttach));
}

StatementHook::~StatementHook() {
    // Connections already hooked keep their hooks, but with active false they record nothing and
    // breaking stays empty.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&hookAttach));
    StatementHookState& s = hookState();
    std::lock_guard<std::mutex> lock(s.lock);
    s.active = false;
    s.breaking.clear();
}

std::vector<bool> StatementHook::OnMainThread() const {
    StatementHookState& s = hookState();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.onMain;
}

} // namespace tavlex_test
