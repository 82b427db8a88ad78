/*
 * Holds file entries either in a plain vector or, while sorted inserts keep using one order, in an
 * order-statistics red-black tree keyed by entry plus a tie number. The first sorted insert in an
 * order builds the tree from the vector, but only if the vector already holds that order; later
 * inserts go into the tree in log time and report their rank. Readers go through entries(), which
 * copies the tree back into the vector only when m_stale marks inserts made since the last copy.
 * Writable access or an unsorted append calls dropRanked, which syncs the vector and then discards
 * the tree. ScanFolder feeds AddSorted depth-first.
 */
#include "util/CFileEntryList.h"

#include "util/CDirWalker.h"
#include "util/DirListing.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

namespace {

bool IsSortOrder(int order) {
    return order >= CFileEntryList::BySizeAscending && order <= CFileEntryList::ByPathDescending;
}

// Below 0 when the order puts a before b, 0 when it ties them.
int CompareFileEntries(const CFileEntry& a, const CFileEntry& b, int order) {
    // A descending order compares with the operands swapped; any order outside the four ties every
    // pair.
    switch (order) {
    case CFileEntryList::BySizeAscending: return a.GetSize() < b.GetSize() ? -1 : (a.GetSize() > b.GetSize() ? 1 : 0);
    case CFileEntryList::BySizeDescending: return a.GetSize() > b.GetSize() ? -1 : (a.GetSize() < b.GetSize() ? 1 : 0);
    case CFileEntryList::ByPathAscending: return a.GetPath().compare(b.GetPath(), Qt::CaseSensitive);
    case CFileEntryList::ByPathDescending: return b.GetPath().compare(a.GetPath(), Qt::CaseSensitive);
    default: return 0;
    }
}

// An entry with its place among ties: a later insert goes before the
// entries it ties with, so the later one has the higher number.
struct FileEntryKey {
    CFileEntry entry;
    quint64 seq = 0;
};

struct FileEntryKeyLess {
    int order = 0;
    bool operator()(const FileEntryKey& a, const FileEntryKey& b) const {
        const int c = CompareFileEntries(a.entry, b.entry, order);
        // Ties rank by higher seq first. Built from [A, B] with n = 2, A gets seq 2 and B seq 1,
        // so A stays first; a later tying C gets seq 3 and lands at index 0, giving [C, A, B].
        return c != 0 ? c < 0 : a.seq > b.seq;
    }
};

using FileEntryTree = __gnu_pbds::tree<FileEntryKey, __gnu_pbds::null_type, FileEntryKeyLess, __gnu_pbds::rb_tree_tag,
                                       __gnu_pbds::tree_order_statistics_node_update>;

} // namespace

struct CFileEntryList::Ranked {
    explicit Ranked(int o) : order(o), tree(FileEntryKeyLess{o}) {}
    int order;
    FileEntryTree tree;
    // Seq 0 is never handed out; the initial build uses 1 to n and later inserts continue from n +
    // 1.
    quint64 nextSeq = 1;
};

CFileEntryList::CFileEntryList() = default;

CFileEntryList::~CFileEntryList() = default;

// While ranked the vector may lag behind the tree, so the tree's count is the true size.
int CFileEntryList::GetSize() const { return int(m_ranked ? m_ranked->tree.size() : m_entries.size()); }

const std::vector<CFileEntry>& CFileEntryList::entries() const {
    if (m_stale && m_ranked) {
        m_entries.clear();
        m_entries.reserve(m_ranked->tree.size());
        for (const FileEntryKey& key : m_ranked->tree) m_entries.push_back(key.entry);
    }
    // Cleared even without a tree, so a vector-only list never copies.
    m_stale = false;
    return m_entries;
}

void CFileEntryList::dropRanked() {
    // Syncs first so entries inserted only into the tree are not lost when it is dropped.
    entries();
    m_ranked.reset();
}

CFileEntry& CFileEntryList::operator[](int i) {
    // The caller may change the entry: the ranking no longer vouches for it.
    dropRanked();
    return m_entries[size_t(i)];
}

void CFileEntryList::RemoveAll() {
    m_ranked.reset();
    m_entries.clear();
    m_stale = false;
}

int CFileEntryList::AddSorted(const CFileEntry& entry, int order) {
    // An append breaks any ranking, so the tree is folded back into the vector before the push.
    if (!IsSortOrder(order)) {
        dropRanked();
        m_entries.push_back(entry);
        return int(m_entries.size()) - 1;
    }
    // Taken on the first sorted insert and whenever the order changes.
    if (!m_ranked || m_ranked->order != order) {
        dropRanked();
        bool ordered = true;
        // Ties count as ordered, so equal neighbours do not force the linear path.
        for (size_t i = 1; ordered && i < m_entries.size(); ++i)
            ordered = CompareFileEntries(m_entries[i - 1], m_entries[i], order) <= 0;
        if (!ordered) {
            // A list in some other order: its first entry at or after the new one, walked.
            size_t at = 0;
            while (at < m_entries.size() && CompareFileEntries(m_entries[at], entry, order) < 0) ++at;
            m_entries.insert(m_entries.begin() + qsizetype(at), entry);
            // The list stays vector-only here; the next sorted insert repeats the order check.
            return int(at);
        }
        auto ranked = std::make_unique<Ranked>(order);
        // Ties keep their places: an earlier entry ranks before a later one.
        const quint64 n = m_entries.size();
        // Seq n - i gives earlier vector entries the higher number, so they rank ahead of later
        // ties.
        for (quint64 i = 0; i < n; ++i) ranked->tree.insert(FileEntryKey{m_entries[i], n - i});
        ranked->nextSeq = n + 1;
        m_ranked = std::move(ranked);
    }
    FileEntryKey key{entry, m_ranked->nextSeq++};
    m_ranked->tree.insert(key);
    m_stale = true;
    // order_of_key counts the keys that rank before this one, which is its index in list order.
    return int(m_ranked->tree.order_of_key(key));
}

int CFileEntryList::ScanFolder(const QString& folder, const QString& mask, bool recurse, int order,
                               bool includeFolders, const std::atomic<bool>* abort, std::atomic<long>* counter) {
    // A null flag never aborts.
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
        // Checked after each subfolder, including after its recursion returns; an abort here skips
        // this folder's files entirely.
        if (aborted())
            return added;
    }
    for (const QFileInfo& info : DirListing::Files(folder, CDirWalker::NormalisePattern(mask))) {
        CFileEntry entry;
        entry.SetFromFindData(info, folder, 0);
        AddSorted(entry, order);
        ++added;
        // The counter is passed down, so it counts entries from nested folders as they are added,
        // not only this level.
        if (counter)
            counter->fetch_add(1);
        if (aborted())
            break;
    }
    return added;
}

int CFileEntryList::AddFile(const QString& path, int order) {
    CFileEntry entry;
    // When the path is not found the entry stays default, and that default entry is still
    // inserted.
    entry.SetFromPath(path, 0);
    return AddSorted(entry, order);
}
