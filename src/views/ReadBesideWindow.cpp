#include "views/ReadBesideWindow.h"

#include "db/CQDDBConnect.h"
#include "platform/CWorkRunner.h"
#include "views/CTabClassView.h"

#include <QCoreApplication>
#include <QEventLoop>

CBookmarkFile::WaitRunner WaitRunnerFor(const CQDDBConnect* conn) {
    const CTabClassView* tree = GetFolderTreeView();
    const CBookmarkFile* file = tree && conn ? tree->FindBookmarkFile(conn->GetFilePath()) : nullptr;
    return file ? file->GetWaitRunner() : CBookmarkFile::WaitRunner();
}

bool ReadBesideWindow(const QString& path, const std::function<bool(CQDDBConnect&)>& work) {
    if (path.isEmpty()) return false;
    bool ok = false;
    try {
        RunBeside(
            [&] {
                CQDDBConnect conn;
                ok = conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) && work(conn);
            },
            LetWindowDraw);
    } catch (...) {
        ok = false;
    }
    return ok;
}

bool StepBesideWindow(const std::function<bool()>& step) {
    bool more = false;
    RunBeside([&] { more = step(); },
              LetWindowDraw);
    return more;
}
