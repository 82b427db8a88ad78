#pragma once
// What the benchmarks that drive the real window share: answers to its
// questions and choosers, the measure of one step (seconds, the longest the
// window went without handling a 10 ms timer, the process's peak memory
// during the step) and the plain SQLite statement on a copy of the file.
// Header-only so each benchmark program can use it.

#include "platform/MessageSeam.h"
#include "uikit/ControlIds.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CSelectFolderDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace tavlex_bench {

// Answers every question with Yes (or OK) and asks for no file.
class YesSeam : public platform::IMessageSeam {
public:
    int MessageBox(QWidget*, const QString&, const QString&, unsigned type) override {
        return (type & 0xF) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
    }
    QStringList ChooseFiles(QWidget*, const platform::FileDialogRequest&) override { return {}; }
};

// Picks the folder in the folder chooser whenever it shows.
class ChooserAnswer {
public:
    ChooserAnswer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<CSelectFolderDlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible()) return;
            for (QTreeWidgetItemIterator it(dlg->FolderTree()); *it; ++it)
                if (*it != dlg->RootItem() && CFolderTreeCtrl::ItemFolderId(*it) == folder)
                    dlg->FolderTree()->setCurrentItem(*it);
            if (auto* ok = uikit::FindCtrlAs<QPushButton>(dlg, platform::IDOK)) ok->click();
        });
        m_poll.start(20);
    }
    long folder = -1;

private:
    QTimer m_poll;
};

// The process's peak resident memory in MB since the last reset, -1 where unknown.
inline double PeakMemoryMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
// Starts the peak over from what the process holds now.
inline void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

inline int g_commits = 0;
inline int CountCommit(void*) {
    ++g_commits;
    return 0;
}

struct Figures {
    double seconds = 0, longestGap = 0, gapEnd = 0, peakMB = -1;
    int commits = 0;
};

// Runs the step, timing it and the gaps of a 10 ms timer; commits are counted
// on db when one is given. With settleMs, the event loop runs that much
// longer after the step: work the step left queued shows in the gaps.
inline Figures Measure(const std::function<void()>& step, sqlite3* db = nullptr, int settleMs = 0) {
    QElapsedTimer clock, sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(10);
    double gapEnd = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e9;
        if (gap > longest) {
            longest = gap;
            gapEnd = clock.nsecsElapsed() / 1e9;
        }
        sinceTick.restart();
    });
    g_commits = 0;
    if (db) sqlite3_commit_hook(db, CountCommit, nullptr);
    ResetPeakMemory();
    tick.start();
    clock.start();
    sinceTick.start();
    step();
    Figures f;
    f.seconds = clock.nsecsElapsed() / 1e9;
    if (settleMs > 0) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double last = sinceTick.nsecsElapsed() / 1e9;
    f.longestGap = std::max(longest, last);
    f.gapEnd = last > longest ? f.seconds : gapEnd;
    f.commits = g_commits;
    f.peakMB = PeakMemoryMB();
    if (db) sqlite3_commit_hook(db, nullptr, nullptr);
    return f;
}

// A copy of the file, open with the bare engine; nullptr on failure.
inline sqlite3* OpenCopy(const QString& path, const QString& copy) {
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open(copy.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_exec(db, "pragma journal_mode = delete", nullptr, nullptr, nullptr);
    return db;
}

// The same change as one plain transaction on a copy of the file; seconds, -1 on failure.
inline double PlainOnCopy(const QString& path, const QString& copy, const QByteArray& prepare, const QByteArray& sql) {
    sqlite3* db = OpenCopy(path, copy);
    if (!db) return -1;
    if (!prepare.isEmpty()) sqlite3_exec(db, prepare.constData(), nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    const bool ok = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double s = t.nsecsElapsed() / 1e9;
    if (!ok) std::fprintf(stderr, "plain statement failed: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok ? s : -1;
}

} // namespace tavlex_bench
