// Fills the file-information list with many entries in each sort order and
// prints the time against the simplest way to the same order: the entries
// gathered in a plain array and sorted once (ties: the later first).
//
//   file_list [--entries N]
#include "util/CFileEntry.h"
#include "util/CFileEntryList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int entries = 100000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (QByteArray(argv[i]) == "--entries") entries = atoi(argv[i + 1]);
    // 1,000 real files of different sizes; the entries repeat them, so sizes and paths tie.
    QTemporaryDir dir;
    std::vector<CFileEntry> files;
    for (int i = 0; i < 1000; ++i) {
        const QString p = dir.path() + QStringLiteral("/f%1.htm").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QByteArray((i * 7919) % 1000, 'x'));
        f.close();
        CFileEntry e;
        e.SetFromPath(p, 0);
        files.push_back(e);
    }
    const struct { int order; const char* name; } orders[] = {
        {CFileEntryList::BySizeAscending, "size, ascending"}, {CFileEntryList::BySizeDescending, "size, descending"},
        {CFileEntryList::ByPathAscending, "path, ascending"}, {CFileEntryList::ByPathDescending, "path, descending"},
        {CFileEntryList::Unsorted, "unsorted (appended)"}};
    std::printf("%d entries per order\n", entries);
    for (const auto& o : orders) {
        QElapsedTimer t;
        t.start();
        CFileEntryList list;
        for (int k = 0; k < entries; ++k) list.AddSorted(files[size_t((k * 37) % 1000)], o.order);
        const CFileEntry& first = list.GetAt(0);   // the list in its order, as a reader sees it
        const double ours = t.nsecsElapsed() / 1e6;
        (void)first;

        t.restart();
        std::vector<std::pair<int, CFileEntry>> plain;
        plain.reserve(size_t(entries));
        for (int k = 0; k < entries; ++k) plain.emplace_back(k, files[size_t((k * 37) % 1000)]);
        const auto key = [&o](const CFileEntry& a, const CFileEntry& b) {
            switch (o.order) {
            case CFileEntryList::BySizeAscending: return a.GetSize() < b.GetSize();
            case CFileEntryList::BySizeDescending: return a.GetSize() > b.GetSize();
            case CFileEntryList::ByPathAscending: return a.GetPath() < b.GetPath();
            case CFileEntryList::ByPathDescending: return a.GetPath() > b.GetPath();
            default: return false;
            }
        };
        std::stable_sort(plain.begin(), plain.end(), [&](const auto& a, const auto& b) {
            if (key(a.second, b.second)) return true;
            if (key(b.second, a.second)) return false;
            return a.first > b.first;
        });
        const double baseline = t.nsecsElapsed() / 1e6;
        std::printf("%-22s list %8.1f ms   array sorted once %8.1f ms   ratio %5.1f\n", o.name, ours, baseline,
                    baseline > 0 ? ours / baseline : 0.0);
    }
    return 0;
}
