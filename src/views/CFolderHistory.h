#pragma once
// The last folders selected in the folder tree, newest first, behind the
// "Go to" menu and the Back and Forward commands. Entries hold persistent
// indexes of the tree's model, so an entry whose folder has been deleted
// since answers an invalid index and never a stale item.
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

#include "uikit/CommandIds.h"

class QAction;
class QMenu;

struct FolderHistoryEntry {
    QString name;
    QPersistentModelIndex item;
};

class CFolderHistory {
public:
    static constexpr int kMaxEntries = 10;
    // Command ids of the entries: one per entry, ID_HISTORY_FOLDER_FIRST for the newest.
    static bool IsHistoryCommand(int id) {
        return id >= ID_HISTORY_FOLDER_FIRST && id < ID_HISTORY_FOLDER_FIRST + kMaxEntries;
    }

    void Add(const QModelIndex& item, const QString& name);
    // Invalid when n is out of range or the entry's folder is gone.
    QModelIndex GetItem(int n) const;
    void RemoveAt(int n);
    // Drops the entries whose folder is no longer in the tree.
    void RemoveGone();
    // Moves the position towards the older (forward) or newer end and returns its item.
    QModelIndex Step(bool forward);
    bool IsAtFirst() const { return m_entries.isEmpty() || m_nPosition == 0; }
    bool IsAtLast() const { return m_entries.isEmpty() || m_nPosition == m_entries.size() - 1; }

    int GetCount() const { return int(m_entries.size()); }
    const FolderHistoryEntry& Entry(int n) const { return m_entries[n]; }
    int GetPosition() const { return m_nPosition; }

    // Lists the entries in menu in place of the items the last update put
    // there, before the placeholder (which is disabled and shown only while
    // the history is empty). Choosing an entry calls onChosen(index).
    // Returns the number of items inserted.
    int UpdateMenu(QMenu* menu, QAction* placeholder, const std::function<void(int)>& onChosen);

private:
    QVector<FolderHistoryEntry> m_entries;
    int m_nMenuItems = 1;
    int m_nPosition = 0;
    QList<QPointer<QAction>> m_menuActions;
};
