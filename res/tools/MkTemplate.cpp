// Build-time tool: builds the empty bookmark-file template from the schema
// script. Usage: tavlex_mktemplate <schema.sql> <output file>
#include "db/DBPasswordDigest.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Prints the step that failed, with SQLite's message when there is a handle, then closes that
// handle. A failed sqlite3_open_v2 can still hand back a handle, so the open failure passes it
// here too.
static int Fail(const char* what, sqlite3* db) {
    std::fprintf(stderr, "tavlex_mktemplate: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    if (db) sqlite3_close(db);
    return 1;
}

// Exits with 2 on wrong usage and 1 on any failed step.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavlex_mktemplate <schema.sql> <output file>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tavlex_mktemplate: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string out = argv[2];
    // Unique per run: make may start this rule twice at once for one output.
    const std::string tmp = out + ".part." + std::to_string(::getpid());
    // Clears a temporary left by an earlier run under the same process id, so the schema script
    // runs on an empty file instead of meeting tables that already exist.
    std::remove(tmp.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return Fail("cannot create the template", db);
    // Runs the script's statements in order and stops at the first failing one.
    if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail("schema script failed", db);
    const std::string gate = "PRAGMA user_version = " +
        std::to_string(tavlex_db::PasswordDigest(tavlex_db::kShippedDatabasePassword)) + ";";
    if (sqlite3_exec(db, gate.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail("cannot stamp the password digest", db);
    if (sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail("vacuum failed", db);
    if (sqlite3_close(db) != SQLITE_OK) return Fail("close failed", nullptr);
    // The rename swaps the finished template in as a whole, so the output path never shows a
    // half-built file.
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "tavlex_mktemplate: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
