#include "util/CFileEntryList.h"

#include "util/CDirWalker.h"
#include "util/DirListing.h"

CFileEntryList::CFileEntryList() = default;

CFileEntryList::~CFileEntryList() = default;

int CFileEntryList::AddSorted(const CFileEntry& entry, int order) {
    int at = int(m_entries.size());
    const bool sorted = order >= BySizeAscending && order <= ByPathDescending;
    for (int i = 0; sorted && i < m_entries.size(); ++i) {
        const CFileEntry& e = m_entries.at(i);
        bool here = false;
        switch (order) {
        case BySizeAscending: here = e.GetSize() >= entry.GetSize(); break;
        case BySizeDescending: here = e.GetSize() <= entry.GetSize(); break;
        case ByPathAscending: here = e.GetPath().compare(entry.GetPath(), Qt::CaseSensitive) >= 0; break;
        case ByPathDescending: here = e.GetPath().compare(entry.GetPath(), Qt::CaseSensitive) <= 0; break;
        default: break;
        }
        if (here) {
            at = i;
            break;
        }
    }
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.size() + kGrowBy);
    m_entries.insert(at, entry);
    return at;
}

int CFileEntryList::ScanFolder(const QString& folder, const QString& mask, bool recurse, int order,
                               bool includeFolders, const std::atomic<bool>* abort, std::atomic<long>* counter) {
    auto aborted = [abort]() { return abort && abort->load(); };
    int added = 0;
    for (const QFileInfo& info : DirListing::Folders(folder)) {
        if (includeFolders) {
            CFileEntry entry;
            entry.SetFromFindData(info, folder, 0);
            AddSorted(entry, order);
            ++added;
            if (counter)
                counter->fetch_add(1);
        }
        if (recurse)
            added += ScanFolder(folder + info.fileName() + QLatin1Char('/'), mask, recurse, order, includeFolders,
                                abort, counter);
        if (aborted())
            return added;
    }
    for (const QFileInfo& info : DirListing::Files(folder, CDirWalker::NormalisePattern(mask))) {
        CFileEntry entry;
        entry.SetFromFindData(info, folder, 0);
        AddSorted(entry, order);
        ++added;
        if (counter)
            counter->fetch_add(1);
        if (aborted())
            break;
    }
    return added;
}

int CFileEntryList::AddFile(const QString& path, int order) {
    CFileEntry entry;
    entry.SetFromPath(path, 0);
    return AddSorted(entry, order);
}
