// The relay between a parser on its own thread and the import's sink on
// the calling thread: order, Cancel, a parser that fails, a slow parser.
#include "RecordingSink.h"

#include "impexp/CImportRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

using tavlex_test::RecordingSink;

namespace {

// Records as RecordingSink does and checks that every call comes on the
// thread that runs the relay; Breathe is counted apart from KeepGoing.
class ThreadCheckingSink : public RecordingSink {
public:
    bool BeginFolder(const QString& name) override { return here() && RecordingSink::BeginFolder(name); }
    bool AddBookmark(const QString& name, const QString& address, const QString& notes) override {
        return here() && RecordingSink::AddBookmark(name, address, notes);
    }
    bool AddBookmarkRow(const ImportRowValues& row) override {
        parts << QStringLiteral("R(%1)").arg(Value(row, "url_name"));
        return here();
    }
    void EndFolder() override {
        here();
        RecordingSink::EndFolder();
    }
    void Error(const QString& text) override {
        here();
        RecordingSink::Error(text);
    }
    bool KeepGoing() override { return here() && RecordingSink::KeepGoing(); }
    bool Breathe() override {
        ++breathed;
        return here();
    }
    bool here() {
        if (std::this_thread::get_id() != owner) ++foreignCalls;
        return true;
    }
    std::thread::id owner = std::this_thread::get_id();
    int foreignCalls = 0;
    int breathed = 0;
};

// Reports folders of bookmarks, an error and a whole row: many pieces' worth.
void ReportMany(IImportSink& sink, int folders, int perFolder) {
    sink.SetTotal(unsigned(folders * (perFolder + 1)));
    for (int f = 0; f < folders; ++f) {
        if (!sink.KeepGoing()) return;
        sink.BeginFolder(QStringLiteral("f%1").arg(f));
        for (int b = 0; b < perFolder; ++b) {
            if (!sink.KeepGoing()) return;
            if (b == 3) sink.AddBookmarkUtf8(QByteArray("n\xC3\xA9"), QStringLiteral("http://u/"), QString());
            else sink.AddBookmark(QStringLiteral("b%1.%2").arg(f).arg(b), QStringLiteral("http://a/%1").arg(b),
                                  b % 2 ? QStringLiteral("note") : QString());
        }
        if (f == 1) sink.Error(QStringLiteral("bad tag"));
        if (f == 2) sink.AddBookmarkRow({{QStringLiteral("url_name"), QStringLiteral("row")}});
        sink.EndFolder();
    }
}

TEST(ImportRelay, HandsEveryReportOnInOrderOnTheCallingThread) {
    ThreadCheckingSink direct;
    ReportMany(direct, 40, 50);

    ThreadCheckingSink relayed;
    std::thread::id parserThread;
    const bool parsed = CImportRelay::Run(relayed, [&](IImportSink& queue) {
        parserThread = std::this_thread::get_id();
        ReportMany(queue, 40, 50);
        return true;
    });
    EXPECT_TRUE(parsed);
    EXPECT_NE(parserThread, std::this_thread::get_id());
    EXPECT_EQ(relayed.foreignCalls, 0);
    EXPECT_EQ(relayed.tree().toStdString(), direct.tree().toStdString());
    EXPECT_EQ(relayed.errors, direct.errors);
    EXPECT_EQ(relayed.total, direct.total);
    EXPECT_EQ(relayed.bookmarks, 40 * 50);
}

TEST(ImportRelay, CancelStopsTheParserAndDropsWhatItReportedAfter) {
    ThreadCheckingSink target;
    target.stopAfter = 300;   // the 301st question is answered no
    std::atomic<bool> parserToldToStop{false};
    const bool parsed = CImportRelay::Run(target, [&](IImportSink& queue) {
        // Far more than the queue holds: without the stop reaching it the parser would run on a long while.
        for (int i = 0; i < 50'000'000; ++i) {
            if (!queue.KeepGoing()) {
                parserToldToStop = true;
                return true;
            }
            queue.AddBookmark(QStringLiteral("b%1").arg(i), QStringLiteral("http://a/"), QString());
        }
        return true;
    });
    EXPECT_TRUE(parsed);
    EXPECT_TRUE(parserToldToStop);
    EXPECT_EQ(target.bookmarks, 300);
    ASSERT_FALSE(target.parts.isEmpty());
    EXPECT_EQ(target.parts.last().toStdString(), "B(b299|http://a/|~)");
}

TEST(ImportRelay, ParserThatFailsOrThrowsIsToldAsUnread) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns false");
        ThreadCheckingSink target;
        const bool parsed = CImportRelay::Run(target, [throws](IImportSink& queue) {
            queue.BeginFolder(QStringLiteral("before"));
            queue.EndFolder();
            if (throws) throw std::bad_alloc();
            return false;
        });
        EXPECT_FALSE(parsed);
        EXPECT_EQ(target.tree().toStdString(), "F(before){ }");
    }
}

TEST(ImportRelay, ATargetThatThrowsStopsTheParserAndIsToldAsUnreadOnce) {
    // The target runs out of memory storing a row while the parser waits
    // on a full queue: the relay must not wait for it for ever.
    struct ThrowingSink : ThreadCheckingSink {
        bool AddBookmark(const QString& name, const QString& address, const QString& notes) override {
            if (bookmarks == 10) throw std::bad_alloc();
            return ThreadCheckingSink::AddBookmark(name, address, notes);
        }
    } target;
    std::atomic<bool> parserToldToStop{false};
    bool parsed = true;
    EXPECT_NO_THROW(parsed = CImportRelay::Run(target, [&](IImportSink& queue) {
        for (int i = 0; i < 50'000'000; ++i) {
            if (!queue.KeepGoing()) {
                parserToldToStop = true;
                return true;
            }
            queue.AddBookmark(QStringLiteral("b%1").arg(i), QStringLiteral("http://a/"), QString());
        }
        return true;
    }));
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(parserToldToStop);
    EXPECT_EQ(target.bookmarks, 10);
}

TEST(ImportRelay, WaitingForASlowParserLetsEventsIn) {
    ThreadCheckingSink target;
    CImportRelay::Run(target, [](IImportSink& queue) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        queue.AddBookmark(QStringLiteral("late"), QStringLiteral("http://a/"), QString());
        return true;
    });
    EXPECT_GT(target.breathed, 0);
    EXPECT_EQ(target.tree().toStdString(), "B(late|http://a/|~)");
}

} // namespace
