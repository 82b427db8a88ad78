#include "views/ReadBesideWindow.h"

#include "db/CQDDBConnect.h"
#include "util/RunBeside.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {
// How often the window's thread turns its events meanwhile.
constexpr int kReadBesideTurnMs = 5;
} // namespace

bool ReadBesideWindow(const QString& path, const std::function<bool(CQDDBConnect&)>& work) {
    if (path.isEmpty()) return false;
    bool ok = false;
    try {
        RunBeside(
            [&] {
                CQDDBConnect conn;
                ok = conn.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword()) && work(conn);
            },
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }, kReadBesideTurnMs);
    } catch (...) {
        ok = false;
    }
    return ok;
}

bool StepBesideWindow(const std::function<bool()>& step) {
    bool more = false;
    RunBeside([&] { more = step(); },
              [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }, kReadBesideTurnMs);
    return more;
}
