#pragma once
// The bookmarks last opened in the browser, newest first, at most ten, for
// the "Explore History" menu (commands ID_RECENT_URL_FIRST to ID_RECENT_URL_LAST). Not saved.

#include <QList>
#include <QString>

#include <functional>

#include "uikit/CommandIds.h"

class QAction;
class QMenu;

struct RecentUrlEntry {
    QString name;
    QString url;
};

class CRecentUrlList {
public:
    static constexpr int kMaxEntries = 10;

    CRecentUrlList() = default;
    virtual ~CRecentUrlList() = default;

    // Inserts the pair at the front unless the same name and URL are there
    // already (case counts); the list is cut to nine first when full. True
    // when it was inserted.
    bool Add(const QString& name, const QString& url);
    // Takes the pair out again.
    void Remove(const QString& name, const QString& url);
    // A copy of entry n; an empty entry outside the list.
    RecentUrlEntry GetAt(int n) const;
    int GetCount() const { return int(m_entries.size()); }

    // Rebuilds the menu's entries (the command table's enable rules disable
    // ID_RECENT_URL_FIRST while the list is empty): the items inserted last time go, and
    // one "&<n> <name>" item per entry takes their place, in front of the
    // menu's other items. actionFor gives the command's action of an id.
    void UpdateMenu(QMenu* menu, const std::function<QAction*(int)>& actionFor);
    int MenuItemCount() const { return m_nMenuItems; }
    static QString MenuText(int n, const QString& name);

private:
    QList<RecentUrlEntry> m_entries;
    int m_nMenuItems = 1;
};
