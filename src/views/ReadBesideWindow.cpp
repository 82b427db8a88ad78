/*
 * Runs reads of the bookmark file on a connection of their own beside the window's thread, and
 * repeats them while another program holds the file. ReadBesideWindow hands RetryAfterFileHold a
 * try that opens the connection if needed and runs work. Each try reports whether a hold kept it
 * out, and RetryAfterFileHold repeats it between pauses until none does or the user cancels.
 */
#include "views/ReadBesideWindow.h"

#include "db/CQDDBConnect.h"
#include "platform/CWorkRunner.h"
#include "views/CTabClassView.h"

#include "platform/TimeBudgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <sqlite3.h>

#include <chrono>
#include <thread>

CBookmarkFile::WaitRunner WaitRunnerFor(const CQDDBConnect* conn) {
    const CTabClassView* tree = GetFolderTreeView();
    const CBookmarkFile* file = tree && conn ? tree->FindBookmarkFile(conn->GetFilePath()) : nullptr;
    return file ? file->GetWaitRunner() : CBookmarkFile::WaitRunner();
}

CBookmarkFile::WaitRunner WaitRunnerFor(const QString& path) {
    const CTabClassView* tree = GetFolderTreeView();
    const CBookmarkFile* file = tree && !path.isEmpty() ? tree->FindBookmarkFile(path) : nullptr;
    return file ? file->GetWaitRunner() : CBookmarkFile::WaitRunner();
}

// Masks off the extended part, so an extended busy code such as SQLITE_BUSY_SNAPSHOT counts as a
// hold too.
bool IsFileHoldCode(int engineCode) { return (engineCode & 0xff) == SQLITE_BUSY; }

bool RetryAfterFileHold(const QString& path, const std::function<bool()>& keptOut, QString* why) {
    if (!keptOut()) return true;
    bool held = true;
    // Pauses, lets the window draw, then tries again; held stays true when the wait ends with a
    // try still kept out, as after Cancel.
    const std::function<bool()> step = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeBudget::kBusyPauseMs));
        LetWindowDraw();
        held = keptOut();
        return held;
    };
    const CBookmarkFile::WaitRunner runner = WaitRunnerFor(path);
    const QString what = QStringLiteral("Waiting for another program to let go of the file...");
    if (runner) runner(what, step);
    else RunSteps(step, LetWindowDraw, {});
    if (!held) return true;
    if (why)
        *why = QStringLiteral("Another program is writing to the file %1; the wait for it was cancelled.")
                   .arg(QDir::toNativeSeparators(path));
    return false;
}

bool ReadBesideWindow(const QString& path, const std::function<bool(CQDDBConnect&)>& work, QString* cancelled) {
    if (cancelled) cancelled->clear();
    if (path.isEmpty()) return false;
    CQDDBConnect conn;
    // No busy wait beside the window: a hold is waited for below, with Cancel.
    conn.SetCommandTimeout(0);
    bool ok = false;
    const auto keptOut = [&] {
        bool held = false;
        // Reset on each try, so the result returned is that of the last try alone.
        ok = false;
        try {
            RunBeside(
                [&] {
                    // Once open, the connection is kept across tries, so a retry after a hold
                    // reruns only work.
                    if (!conn.IsOpen() && !conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
                        held = IsFileHoldCode(conn.GetLastErrorCode());
                        return;
                    }
                    ok = work(conn);
                    if (!ok) held = IsFileHoldCode(sqlite3_extended_errcode(conn.GetConnection()));
                },
                LetWindowDraw);
        } catch (...) {
            // A throw counts as failure but not as a hold, so it is never retried.
            ok = held = false;
        }
        return held;
    };
    QString why;
    if (!RetryAfterFileHold(path, keptOut, &why)) {
        if (cancelled) *cancelled = why;
        return false;
    }
    return ok;
}

bool StepBesideWindow(const std::function<bool()>& step) {
    bool more = false;
    RunBeside([&] { more = step(); },
              LetWindowDraw);
    return more;
}
