/*
 * Keeps recently opened bookmarks as name and URL pairs, newest first, and mirrors them into a
 * menu. UpdateMenu takes out the actions it finds for the recent-URL command range and puts back
 * one per entry, labelled by MenuText.
 */
#include "views/CRecentUrlList.h"

#include "util/TextUtil.h"

#include <QAction>
#include <QMenu>

bool CRecentUrlList::Add(const QString& name, const QString& url) {
    while (m_entries.size() >= kMaxEntries) m_entries.removeLast();
    for (const RecentUrlEntry& e : m_entries)
        if (e.name == name && e.url == url) return false;
    m_entries.prepend({name, url});
    return true;
}

void CRecentUrlList::Remove(const QString& name, const QString& url) {
    m_entries.removeIf([&](const RecentUrlEntry& e) { return e.name == name && e.url == url; });
}

RecentUrlEntry CRecentUrlList::GetAt(int n) const { return m_entries.value(n); }

QString CRecentUrlList::MenuText(int n, const QString& name) {
    // A menu text takes "&" for a mnemonic; the name shows as written, as much of it as a window shows.
    return QStringLiteral("&%1 ").arg(n + 1) + ShownText(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void CRecentUrlList::UpdateMenu(QMenu* menu, const std::function<QAction*(int)>& actionFor) {
    if (!menu || m_entries.isEmpty()) return;
    QList<QAction*> mine;
    for (int i = 0; i < kMaxEntries; ++i)
        if (QAction* a = actionFor(ID_RECENT_URL_FIRST + i)) mine << a;
    QAction* before = nullptr;
    // The first action outside the command range is the anchor; the entries go in front of it, or
    // at the end when there is none.
    for (QAction* a : menu->actions())
        if (!mine.contains(a)) { before = a; break; }
    for (QAction* a : mine) menu->removeAction(a);
    for (int n = 0; n < m_entries.size(); ++n) {
        QAction* a = actionFor(ID_RECENT_URL_FIRST + n);
        if (!a) continue;
        a->setText(MenuText(n, m_entries[n].name));
        menu->insertAction(before, a);
    }
    m_nMenuItems = int(m_entries.size());
}
