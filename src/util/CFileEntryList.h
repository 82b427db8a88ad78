#pragma once
// A list of file entries filled by a folder scan and kept in a sort order.
// A sorted insert finds its place and goes in in logarithmic time while the
// list holds that order, so a scan of n files costs n log n, not n squared.

#include "util/CFileEntry.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CFileEntryList {
public:
    // Orders of AddSorted; any other value appends.
    enum Order { Unsorted = 0, BySizeAscending = 2, BySizeDescending = 3, ByPathAscending = 4, ByPathDescending = 5 };

    CFileEntryList();
    virtual ~CFileEntryList();
    CFileEntryList(const CFileEntryList&) = delete;
    CFileEntryList& operator=(const CFileEntryList&) = delete;

    // Returns the index the entry was inserted at: before the first entry
    // the order puts at or after it.
    virtual int AddSorted(const CFileEntry& entry, int order);

    // Scans folder (ending with "/"): its subfolders first (an entry each when
    // includeFolders, then their contents when recurse), then its files
    // matching mask. Returns the number of entries added.
    int ScanFolder(const QString& folder, const QString& mask, bool recurse, int order, bool includeFolders,
                   const std::atomic<bool>* abort = nullptr, std::atomic<long>* counter = nullptr);
    int AddFile(const QString& path, int order);

    int GetSize() const;
    bool IsEmpty() const { return GetSize() == 0; }
    const CFileEntry& GetAt(int i) const { return entries().at(size_t(i)); }
    CFileEntry& operator[](int i);
    const CFileEntry& operator[](int i) const { return entries()[size_t(i)]; }
    void RemoveAll();
    auto begin() const { return entries().cbegin(); }
    auto end() const { return entries().cend(); }

private:
    struct Ranked;
    // The entries in list order, brought up to date after sorted inserts.
    const std::vector<CFileEntry>& entries() const;
    // From here on the plain array alone holds the entries.
    void dropRanked();

    mutable std::vector<CFileEntry> m_entries;
    // While set, every entry in the order of its last sorted inserts, ranked.
    std::unique_ptr<Ranked> m_ranked;
    mutable bool m_stale = false;
};
