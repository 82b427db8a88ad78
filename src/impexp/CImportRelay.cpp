#include "impexp/CImportRelay.h"

#include "impexp/IImportSink.h"
#include "platform/TimeBudgets.h"
#include "platform/CWorkRunner.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct RelayedReport {
    enum Kind : unsigned char { Total, Folder, FolderRow, Bookmark, BookmarkUtf8, BookmarkRow, FolderEnd, ParseError };
    explicit RelayedReport(Kind k) : kind(k) {}
    Kind kind;
    unsigned long total = 0;
    QString name, address, notes;
    QByteArray nameUtf8;
    ImportRowValues row;
};

// The parser's side: reports gather in a piece, and full pieces wait in a
// short queue for the replaying thread (the parser waits when it is full).
class RelayQueue : public IImportSink {
public:
    static constexpr size_t kPieceReports = 256;
    static constexpr size_t kQueuedPieces = 16;

    void SetTotal(unsigned long total) override {
        RelayedReport r(RelayedReport::Total);
        r.total = total;
        put(std::move(r));
    }
    bool BeginFolder(const QString& name) override {
        RelayedReport r(RelayedReport::Folder);
        r.name = name;
        return put(std::move(r));
    }
    bool AddBookmark(const QString& name, const QString& address, const QString& notes) override {
        RelayedReport r(RelayedReport::Bookmark);
        r.name = name;
        r.address = address;
        r.notes = notes;
        return put(std::move(r));
    }
    bool AddBookmarkUtf8(const QByteArray& name, const QString& address, const QString& notes) override {
        RelayedReport r(RelayedReport::BookmarkUtf8);
        r.nameUtf8 = name;
        r.address = address;
        r.notes = notes;
        return put(std::move(r));
    }
    bool BeginFolderRow(const ImportRowValues& row) override {
        RelayedReport r(RelayedReport::FolderRow);
        r.row = row;
        return put(std::move(r));
    }
    bool AddBookmarkRow(const ImportRowValues& row) override {
        RelayedReport r(RelayedReport::BookmarkRow);
        r.row = row;
        return put(std::move(r));
    }
    void EndFolder() override { put(RelayedReport(RelayedReport::FolderEnd)); }
    void Error(const QString& text) override {
        RelayedReport r(RelayedReport::ParseError);
        r.name = text;
        put(std::move(r));
    }
    bool KeepGoing() override { return !m_stopped.load(std::memory_order_relaxed); }
    // Between the pieces of a long value: what came before it goes on at once.
    bool Breathe() override {
        hand();
        return KeepGoing();
    }

    // The parser has ended: the last piece goes, and nothing follows.
    void Close() {
        hand();
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The replaying side stops: the parser's next question is answered
    // false and nothing it reports waits any longer.
    void Stop() {
        m_stopped = true;
        std::lock_guard lock(m_mutex);
        m_pieces.clear();
        m_changed.notify_all();
    }
    enum class Taken { Piece, Nothing, Closed };
    // The next piece, waiting up to waitMs for it.
    Taken Take(std::vector<RelayedReport>& piece, int waitMs) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [this] { return !m_pieces.empty() || m_closed; }))
            return Taken::Nothing;
        if (m_pieces.empty()) return Taken::Closed;
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        return Taken::Piece;
    }

private:
    bool put(RelayedReport&& report) {
        if (m_stopped.load(std::memory_order_relaxed)) return false;
        m_filling.push_back(std::move(report));
        if (m_filling.size() >= kPieceReports) hand();
        return true;
    }
    void hand() {
        if (m_filling.empty()) return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pieces.size() < kQueuedPieces || m_stopped; });
        if (!m_stopped) m_pieces.push_back(std::move(m_filling));
        m_filling.clear();
        m_filling.reserve(kPieceReports);
        m_changed.notify_all();
    }

    std::atomic<bool> m_stopped{false};
    std::vector<RelayedReport> m_filling;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<RelayedReport>> m_pieces;
    bool m_closed = false;
};

// One report into the target; false when the target said to stop.
bool ReplayReport(RelayedReport& r, IImportSink& target) {
    switch (r.kind) {
    case RelayedReport::Total: target.SetTotal(r.total); return true;
    case RelayedReport::FolderEnd: target.EndFolder(); return true;
    case RelayedReport::ParseError: target.Error(r.name); return true;
    default: break;
    }
    if (!target.KeepGoing()) return false;
    switch (r.kind) {
    case RelayedReport::Folder: target.BeginFolder(r.name); break;
    case RelayedReport::FolderRow: target.BeginFolderRow(r.row); break;
    case RelayedReport::Bookmark: target.AddBookmark(r.name, r.address, r.notes); break;
    case RelayedReport::BookmarkUtf8:
        target.AddBookmarkUtf8(std::exchange(r.nameUtf8, QByteArray()), r.address, r.notes);
        break;
    default: target.AddBookmarkRow(r.row); break;
    }
    return true;
}

} // namespace

bool CImportRelay::Run(IImportSink& target, const std::function<bool(IImportSink&)>& parse) {
    RelayQueue queue;
    bool parsed = false;
    CBesideWork parser = CBesideWork::Start([&] {
        try {
            parsed = parse(queue);
        } catch (...) {   // out of memory in a huge file: told as a file that could not be read
            parsed = false;
        }
        queue.Close();
    });
    std::vector<RelayedReport> piece;
    bool going = true;
    try {
        for (;;) {
            const RelayQueue::Taken taken = queue.Take(piece, TimeBudget::kBesideTurnMs);
            if (taken == RelayQueue::Taken::Closed) break;
            if (taken == RelayQueue::Taken::Nothing) {
                // The parser is slow here (a long value): events are let in meanwhile.
                if (going && !target.Breathe()) {
                    going = false;
                    queue.Stop();
                }
                continue;
            }
            for (RelayedReport& r : piece) {
                if (!going) break;
                if (!ReplayReport(r, target)) {
                    going = false;
                    queue.Stop();
                }
            }
            piece.clear();
        }
    } catch (...) {
        // The target failed (out of memory storing a row): the parser, maybe
        // waiting on a full queue, is stopped before it is waited for, and
        // the import is told as one that could not be read, as a parser's
        // failure is.
        queue.Stop();
        parser.Wait();
        return false;
    }
    parser.Wait();
    return parsed;
}
