#pragma once
// The bookmarks waiting to be checked, in the order they were queued. A
// bookmark is known by its file's path and its url_id together: keys repeat
// between files. Every operation holds the queue's lock for its duration.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <mutex>

struct CheckQueueItem {
    QString path;       // the bookmark file that holds the bookmark
    long url_id = -1;
};

class CCheckUrlQueue {
public:
    int GetCount() const;
    // Index of the item, -1 when it is not queued.
    int FindItem(const QString& path, long urlId) const;
    long GetUrlId(int index) const;
    QString GetFilePath(int index) const;
    CheckQueueItem GetItem(int index) const;
    // Appends the item unless it is queued already; true when it was appended.
    bool AddUnique(long urlId, const QString& path);
    void RemoveAt(int index);
    // Removes the item when it is queued; true when it was.
    bool Remove(const QString& path, long urlId);
    void RemoveAll();
    // The items of one file.
    int CountFile(const QString& path) const;
    // The file's items belong to newPath now, in their places; an item
    // queued for newPath already stays once.
    void MoveFile(const QString& oldPath, const QString& newPath);
    // Removes the file's items; how many there were.
    int RemoveFile(const QString& path);

private:
    using Key = QPair<QString, long>;
    int findLocked(const QString& path, long urlId) const;

    mutable std::mutex m_lock;   // "CheckUrlQueue"
    QList<CheckQueueItem> m_items;
    QSet<Key> m_keys;
};
