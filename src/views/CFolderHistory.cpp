/*
 * Keeps a newest-first list of visited folders, each a name with a persistent model index, capped
 * at kMaxEntries, plus a cursor for back and forward steps. An entry whose row was removed keeps
 * an invalid index until RemoveGone drops it. UpdateMenu rebuilds its own menu actions from the
 * list, and each action reports the position of its entry.
 */
#include "views/CFolderHistory.h"

#include <QAction>
#include <QMenu>

void CFolderHistory::Add(const QModelIndex& item, const QString& name) {
    while (m_entries.size() > kMaxEntries - 1) m_entries.removeLast();
    m_entries.prepend({name, QPersistentModelIndex(item)});
    // The cursor is only clamped, not moved, so after a prepend it points one entry later in time
    // than before.
    if (m_nPosition > m_entries.size() - 1) m_nPosition = int(m_entries.size()) - 1;
}

QModelIndex CFolderHistory::GetItem(int n) const {
    if (n < 0 || n >= m_entries.size()) return {};
    return m_entries[n].item;   // a removed row leaves an invalid index
}

void CFolderHistory::RemoveAt(int n) {
    if (n < 0 || n >= m_entries.size()) return;
    m_entries.removeAt(n);
    if (m_nPosition > m_entries.size() - 1) m_nPosition = std::max(0, int(m_entries.size()) - 1);
}

void CFolderHistory::RemoveGone() {
    // Walks from the end so that a removal does not shift entries not yet checked.
    for (int n = int(m_entries.size()) - 1; n >= 0; --n)
        if (!m_entries[n].item.isValid()) RemoveAt(n);
}

// Index 0 is the newest, so forward moves toward older entries. At either end the cursor stays put
// and the same entry is returned again.
QModelIndex CFolderHistory::Step(bool forward) {
    if (m_entries.isEmpty()) return {};
    if (forward) {
        if (m_nPosition < m_entries.size() - 1) ++m_nPosition;
    } else if (m_nPosition > 0) {
        --m_nPosition;
    }
    return GetItem(m_nPosition);
}

int CFolderHistory::UpdateMenu(QMenu* menu, QAction* placeholder, const std::function<void(int)>& onChosen) {
    if (!menu) return 0;
    // Only actions this history inserted are removed; QPointer skips any that were already
    // deleted, and the menu's other items stay.
    for (const QPointer<QAction>& a : m_menuActions) {
        if (!a) continue;
        menu->removeAction(a);
        delete a.data();
    }
    m_menuActions.clear();
    if (placeholder) {
        placeholder->setEnabled(false);
        placeholder->setVisible(m_entries.isEmpty());
    }
    if (m_entries.isEmpty()) {
        m_nMenuItems = 0;
        return 0;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        // Each action captures its position at build time, so the menu has to be rebuilt after the
        // list changes for positions to match entries.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(m_entries[i].name), menu);
        action->setData(ID_HISTORY_FOLDER_FIRST + i);
        QObject::connect(action, &QAction::triggered, menu, [onChosen, i] {
            if (onChosen) onChosen(i);
        });
        // A null placeholder makes insertAction append the action at the end of the menu.
        menu->insertAction(placeholder, action);
        m_menuActions.append(action);
    }
    m_nMenuItems = int(m_menuActions.size());
    return m_nMenuItems;
}
