/*
 * Keeps the queued bookmarks in an ordered list, paired with a set of (path, url_id) keys.
 * Membership tests are a set look-up, while positions come from the list. Every public method
 * holds m_lock for its whole body; findLocked expects the caller to hold it already. Each method
 * that adds, removes or renames items updates the list and the set together, so a key is in the
 * set exactly when one item with it is in the list.
 */
#include "check/CCheckUrlQueue.h"

int CCheckUrlQueue::GetCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_items.size());
}

int CCheckUrlQueue::findLocked(const QString& path, long urlId) const {
    // The set answers absence without walking the list; only a key known to be queued pays for the
    // linear scan that finds its position.
    if (!m_keys.contains(Key(path, urlId))) return -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].url_id == urlId && m_items[i].path == path) return i;
    return -1;
}

int CCheckUrlQueue::FindItem(const QString& path, long urlId) const {
    std::lock_guard<std::mutex> g(m_lock);
    // The lock is taken here and not in the helper, because other locked methods call the helper
    // too and std::mutex is not recursive.
    return findLocked(path, urlId);
}

long CCheckUrlQueue::GetUrlId(int index) const {
    std::lock_guard<std::mutex> g(m_lock);
    // Any index outside the list, negative ones included, gives -1. The lock is released on
    // return, so an index read earlier may name another item by the time it is used.
    return index >= 0 && index < m_items.size() ? m_items[index].url_id : -1;
}

QString CCheckUrlQueue::GetFilePath(int index) const {
    std::lock_guard<std::mutex> g(m_lock);
    return index >= 0 && index < m_items.size() ? m_items[index].path : QString();
}

CheckQueueItem CCheckUrlQueue::GetItem(int index) const {
    std::lock_guard<std::mutex> g(m_lock);
    // An index outside the list yields a default item: an empty path and url_id -1.
    return index >= 0 && index < m_items.size() ? m_items[index] : CheckQueueItem();
}

bool CCheckUrlQueue::AddUnique(long urlId, const QString& path) {
    std::lock_guard<std::mutex> g(m_lock);
    const Key key(path, urlId);
    // A pair that is already queued leaves both the list and the set unchanged.
    if (m_keys.contains(key)) return false;
    m_keys.insert(key);
    m_items.append({path, urlId});
    return true;
}

void CCheckUrlQueue::RemoveAt(int index) {
    std::lock_guard<std::mutex> g(m_lock);
    if (index < 0 || index >= m_items.size()) return;
    // The key is erased together with its item so the set never names an item the list no longer
    // holds.
    m_keys.remove(Key(m_items[index].path, m_items[index].url_id));
    m_items.removeAt(index);
}

bool CCheckUrlQueue::Remove(const QString& path, long urlId) {
    std::lock_guard<std::mutex> g(m_lock);
    const int i = findLocked(path, urlId);
    if (i < 0) return false;
    m_keys.remove(Key(path, urlId));
    m_items.removeAt(i);
    return true;
}

void CCheckUrlQueue::RemoveAll() {
    std::lock_guard<std::mutex> g(m_lock);
    m_items.clear();
    m_keys.clear();
}

int CCheckUrlQueue::CountFile(const QString& path) const {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    for (const CheckQueueItem& item : m_items)
        if (item.path == path) ++n;
    return n;
}

void CCheckUrlQueue::MoveFile(const QString& oldPath, const QString& newPath) {
    std::lock_guard<std::mutex> g(m_lock);
    // Equal paths leave the queue as it is, without a pass over it.
    if (oldPath == newPath) return;
    // A new list is built so that items can be dropped while walking the old one; the kept items
    // keep their order.
    QList<CheckQueueItem> items;
    items.reserve(m_items.size());
    for (CheckQueueItem& item : m_items) {
        if (item.path == oldPath) {
            m_keys.remove(Key(oldPath, item.url_id));
            // Example: with (a,5) and (b,5) queued, moving a to b erases key (a,5), finds (b,5)
            // already queued and drops the a item, so one (b,5) stays in its own place.
            if (m_keys.contains(Key(newPath, item.url_id))) continue;
            item.path = newPath;
            m_keys.insert(Key(newPath, item.url_id));
        }
        items.append(item);
    }
    // The rebuilt list replaces the old one while the lock is still held.
    m_items.swap(items);
}

int CCheckUrlQueue::RemoveFile(const QString& path) {
    std::lock_guard<std::mutex> g(m_lock);
    const qsizetype before = m_items.size();
    // The predicate erases each matching item's key as the item is removed, so the set and the
    // list stay paired.
    m_items.removeIf([&](const CheckQueueItem& item) {
        if (item.path != path) return false;
        m_keys.remove(Key(path, item.url_id));
        return true;
    });
    // The drop in size is the number removed, 0 when the file had nothing queued.
    return int(before - m_items.size());
}
