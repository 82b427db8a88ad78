#pragma once
// Another program holding a bookmark file's write or read lock for a while
// (its own SQLite handle on a thread of its own), from now or from this
// program's next open of it, and the longest time the event loop
// went without turning while something ran.

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace tavlex_test {

// Another program: its own handle on the file holds the write lock for a
// while; exclusive, it keeps readers out too (its own commit of a large
// transaction, or BEGIN EXCLUSIVE).
class LockHolder {
public:
    enum Kind { Immediate, Exclusive };
    LockHolder(const QString& path, int holdMs, Kind kind = Immediate) {
        m_thread = std::thread([this, file = QDir::toNativeSeparators(path).toUtf8(), holdMs, kind] {
            sqlite3* db = nullptr;
            // Exclusive, it waits for the readers under way to finish, as a commit does.
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                (kind != Exclusive || sqlite3_busy_timeout(db, 2000) == SQLITE_OK) &&
                sqlite3_exec(db, kind == Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr,
                             nullptr) == SQLITE_OK) {
                m_holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                m_releasedAt = SteadyNowNs();
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
            m_done = true;
        });
        while (!m_holding && !m_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockHolder() { m_thread.join(); }
    bool holding() const { return m_holding; }
    // When it began to let go, on the steady clock (0: not yet).
    qint64 releasedAtNs() const { return m_releasedAt; }
    static qint64 SteadyNowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::atomic<bool> m_holding{false}, m_done{false};
    std::atomic<qint64> m_releasedAt{0};
    std::thread m_thread;
};

// Another program reading the file: its own handle keeps a read transaction
// open for a while, so that a commit of the file waits for it.
class ReadLockHolder {
public:
    ReadLockHolder(const QString& path, int holdMs) {
        m_thread = std::thread([this, file = QDir::toNativeSeparators(path).toUtf8(), holdMs] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "begin; select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
                m_holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
            m_done = true;
        });
        while (!m_holding && !m_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReadLockHolder() { m_thread.join(); }
    bool holding() const { return m_holding; }
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_holding{false}, m_done{false};
    std::thread m_thread;
};

// Another program takes the file to itself (LockHolder::Exclusive, for
// holdMs) the moment this program next opens a connection to it: in the
// middle of a read that begins with its own open, beside the window, after
// the window's own wait for the file has ended. One at a time.
class HoldAtNextOpen {
public:
    HoldAtNextOpen(const QString& path, int holdMs) : m_file(QFileInfo(path).canonicalFilePath()), m_holdMs(holdMs) {
        s_current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&HoldAtNextOpen::opened));
    }
    ~HoldAtNextOpen() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&HoldAtNextOpen::opened));
        s_current = nullptr;
        m_holder.reset();   // joins it once the hold has ended
    }
    HoldAtNextOpen(const HoldAtNextOpen&) = delete;
    HoldAtNextOpen& operator=(const HoldAtNextOpen&) = delete;
    bool held() const { return m_held; }

private:
    static int opened(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
        HoldAtNextOpen* self = s_current;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || !name || QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->m_file) return SQLITE_OK;
        bool armed = true;
        if (!self->m_armed.compare_exchange_strong(armed, false)) return SQLITE_OK;   // the holder's own open
        self->m_holder.emplace(self->m_file, self->m_holdMs, LockHolder::Exclusive);
        self->m_held = self->m_holder->holding();
        return SQLITE_OK;
    }
    static inline HoldAtNextOpen* s_current = nullptr;
    const QString m_file;
    const int m_holdMs;
    std::atomic<bool> m_armed{true}, m_held{false};
    std::optional<LockHolder> m_holder;
};

// The longest time the event loop went without turning, measured with a 10 ms timer.
class GapMeter {
public:
    GapMeter() {
        m_clock.start();
        m_since.start();
        m_lastTurnNs = LockHolder::SteadyNowNs();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_timer.start(10);
    }
    qint64 longest() {
        turn();
        return m_longest;
    }
    // The longest part of a gap that lay before a moment of the steady clock
    // (LockHolder::releasedAtNs): how long the loop stood still while another
    // program held the file, apart from what the work did once it was let go.
    qint64 longestBefore(qint64 steadyNs) {
        turn();
        qint64 most = 0;
        for (const auto& [from, to] : m_gapsNs)
            if (from < steadyNs) most = std::max(most, (std::min(to, steadyNs) - from) / 1000000);
        return most;
    }
    // When the longest gap ended, in ms since the meter started (for a failure's message).
    qint64 longestEndedAt() const { return m_longestAt; }

private:
    void turn() {
        const qint64 now = LockHolder::SteadyNowNs();
        if (now - m_lastTurnNs >= 20000000) m_gapsNs.emplace_back(m_lastTurnNs, now);   // the gaps of note
        m_lastTurnNs = now;
        note(m_clock.restart());
    }
    void note(qint64 gap) {
        if (gap <= m_longest) return;
        m_longest = gap;
        m_longestAt = m_since.elapsed();
    }
    std::vector<std::pair<qint64, qint64>> m_gapsNs;
    qint64 m_lastTurnNs = 0;
    QTimer m_timer;
    QElapsedTimer m_clock, m_since;
    qint64 m_longest = 0, m_longestAt = 0;
};

} // namespace tavlex_test
