// The program's start under a real X display with a window manager (for
// example Xvfb and openbox): the time from exec to the splash window and
// to the main window being mapped and painted, read from the X server's
// picture of each window, with an empty bookmark file and with a large one,
// beside a bare Qt main window started the same way.
//
//   startup [--runs N] [--bookmarks N] [--program PATH]
#include "BookmarkGenerator.h"
#include "WindowProbe.h"

#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: startup [--runs N] [--bookmarks N] [--program PATH]\n");
    return 2;
}

double Median(std::vector<double> v) {
    v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double mainPainted = -1, mainMapped = -1, splashMapped = -1, splashPainted = -1;
    int failed = 0;
};

// Each start with fresh settings, data and runtime folders.
Figures Measure(tavlex_bench::WindowProbe& probe, const std::vector<std::string>& argv, int runs) {
    std::vector<double> mp, mm, sm, sp;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No tip of the day over the main window: the X server gives no picture of what it covers.
        platform::PlatformRegistry::resetInstance(home.path() + QStringLiteral("/config/Pelorin Software/Tavlex"));
        platform::SettingsStore::instance().WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
        const std::string h = home.path().toStdString();
        const tavlex_bench::ProbeResult r =
            probe.Run(argv,
                      {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config", "XDG_DATA_HOME=" + h + "/data",
                       "XDG_RUNTIME_DIR=" + h + "/run", "QT_QPA_PLATFORM=xcb"},
                      "Tavlex", "About Tavlex");
        if (!r.started || r.main.painted < 0) ++f.failed;
        mp.push_back(r.main.painted);
        mm.push_back(r.main.mapped);
        sm.push_back(r.splash.mapped);
        sp.push_back(r.splash.painted);
    }
    f.mainPainted = Median(mp);
    f.mainMapped = Median(mm);
    f.splashMapped = Median(sm);
    f.splashPainted = Median(sp);
    return f;
}

void Print(const char* step, const Figures& f, double baseline) {
    std::printf("%-28s main window mapped %6.3f s  painted %6.3f s  splash mapped %6.3f s  painted %6.3f s  "
                "bare Qt window %6.3f s  ratio %5.2f%s\n",
                step, f.mainMapped, f.mainPainted, f.splashMapped, f.splashPainted, baseline,
                baseline > 0 && f.mainPainted > 0 ? f.mainPainted / baseline : -1.0,
                f.failed ? "  (some starts never showed the window)" : "");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5, bookmarks = 200000;
    const QString dir = QCoreApplication::applicationDirPath();
    QString program = dir + QStringLiteral("/../tavlex");
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        auto number = [&](int& v) {
            bool ok = false;
            v = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            return ok && v > 0;
        };
        if (a == QLatin1String("--runs")) { if (!number(runs)) return Usage(); }
        else if (a == QLatin1String("--bookmarks")) { if (!number(bookmarks)) return Usage(); }
        else if (a == QLatin1String("--program") && i + 1 < args.size()) program = args.at(++i);
        else return Usage();
    }
    tavlex_bench::WindowProbe probe;
    if (!probe.HaveDisplay()) {
        std::fprintf(stderr, "startup: no X display (run it under Xvfb with a window manager)\n");
        return 2;
    }
    QTemporaryDir files;
    const QString empty = files.filePath(QStringLiteral("empty.tx"));
    const QString large = files.filePath(QStringLiteral("large.tx"));
    QString error;
    if (!tavlex_bench::GenerateBookmarkFile(empty, 0, 0, 1000, &error) ||
        !tavlex_bench::GenerateBookmarkFile(large, 2000, bookmarks, 10000, &error)) {
        std::fprintf(stderr, "startup: %s\n", qPrintable(error));
        return 1;
    }
    const std::string tavlex = QDir::cleanPath(program).toStdString();
    const std::string bare = (dir + QStringLiteral("/bare_window")).toStdString();
    const double baseline = Measure(probe, {bare}, runs).mainPainted;
    Print("start, empty file", Measure(probe, {tavlex, empty.toStdString()}, runs), baseline);
    Print(qPrintable(QStringLiteral("start, %1 bookmarks").arg(bookmarks)),
          Measure(probe, {tavlex, large.toStdString()}, runs), baseline);
    std::printf("(medians of %d starts each, from exec; target: painted within 0.5 s)\n", runs);
    return 0;
}
