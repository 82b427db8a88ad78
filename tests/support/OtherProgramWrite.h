#pragma once
// Another program that writes a bookmark file while Tavlex works on it: its
// own SQLite handle on a thread of its own takes the write lock, keeps it
// for a while (a Tavlex write meanwhile waits for it), then writes its
// statements and commits.

#include <QDir>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <sqlite3.h>

namespace tavlex_test {

class OtherProgramWrite {
public:
    OtherProgramWrite(const QString& path, int holdMs, const QString& sql) {
        m_thread = std::thread([this, file = QDir::toNativeSeparators(path).toUtf8(), holdMs, text = sql.toUtf8()] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                m_holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                m_written = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            }
            sqlite3_close(db);
            m_done = true;
        });
        while (!m_holding && !m_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~OtherProgramWrite() { join(); }
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool holding() const { return m_holding; }
    // Its statements and the commit went through (after join).
    bool written() const { return m_written; }

private:
    std::atomic<bool> m_holding{false}, m_done{false}, m_written{false};
    std::thread m_thread;
};

} // namespace tavlex_test
