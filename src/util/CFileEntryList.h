#pragma once
// A list of file entries filled by a folder scan and kept in a sort order.

#include "util/CFileEntry.h"

#include <QList>
#include <QString>

#include <atomic>

class CFileEntryList {
public:
    // Orders of AddSorted; any other value appends.
    enum Order { Unsorted = 0, BySizeAscending = 2, BySizeDescending = 3, ByPathAscending = 4, ByPathDescending = 5 };

    CFileEntryList();
    virtual ~CFileEntryList();

    // Returns the index the entry was inserted at.
    virtual int AddSorted(const CFileEntry& entry, int order);

    // Scans folder (ending with "/"): its subfolders first (an entry each when
    // includeFolders, then their contents when recurse), then its files
    // matching mask. Returns the number of entries added.
    int ScanFolder(const QString& folder, const QString& mask, bool recurse, int order, bool includeFolders,
                   const std::atomic<bool>* abort = nullptr, std::atomic<long>* counter = nullptr);
    int AddFile(const QString& path, int order);

    int GetSize() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const CFileEntry& GetAt(int i) const { return m_entries.at(i); }
    CFileEntry& operator[](int i) { return m_entries[i]; }
    const CFileEntry& operator[](int i) const { return m_entries[i]; }
    void RemoveAll() { m_entries.clear(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    static constexpr int kGrowBy = 50;
    QList<CFileEntry> m_entries;
};
