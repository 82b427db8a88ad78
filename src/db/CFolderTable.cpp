#include "db/CFolderTable.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

bool CFolderTable::Read(CQDDBConnect* connection, long rootParentId) {
    m_folders.clear();
    m_top.clear();
    m_sub.clear();
    m_byId.clear();
    if (!connection || !connection->GetConnection()) return false;
    // The folder tree's own statement: a parent stored as text or a fraction
    // never equals a folder's key.
    static const QByteArray sql =
        "select type_id, type_name, parent_id from tx_type where (edit_flag not in ('D', 'X')) and "
        "(typeof(parent_id) = 'integer') order by type_id";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(connection->GetConnection(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return false;
    std::vector<Folder> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_INTEGER || sqlite3_column_type(st, 2) != SQLITE_INTEGER) continue;
        rows.push_back({long(sqlite3_column_int64(st, 0)), long(sqlite3_column_int64(st, 2)),
                        CQDDBRecordset::StatementText(st, 1)});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return false;

    // Each parent's folders, in key order (the rows come so).
    QHash<long, std::vector<int>> byParent;
    for (int i = 0; i < int(rows.size()); ++i) byParent[rows[size_t(i)].parent].push_back(i);
    // Level by level from the top, as the tree is built: a folder comes in
    // under the first parent that reaches it, and only once.
    QSet<long> taken;
    std::vector<int> rowPlace(rows.size(), -1);
    std::vector<std::pair<long, int>> level{{rootParentId, -1}};   // (parent id, its place; -1 the top)
    while (!level.empty()) {
        std::vector<std::pair<long, int>> next;
        for (const auto& [parentId, parentPlace] : level) {
            const auto it = byParent.constFind(parentId);
            if (it == byParent.constEnd()) continue;
            for (int row : *it) {
                const long id = rows[size_t(row)].id;
                if (taken.contains(id)) continue;
                taken.insert(id);
                const int place = int(m_folders.size());
                m_folders.push_back(std::move(rows[size_t(row)]));
                m_sub.emplace_back();
                (parentPlace < 0 ? m_top : m_sub[size_t(parentPlace)]).push_back(place);
                next.emplace_back(id, place);
            }
        }
        level = std::move(next);
    }
    m_byId.reserve(m_folders.size());
    for (int i = 0; i < int(m_folders.size()); ++i) m_byId.emplace_back(m_folders[size_t(i)].id, i);
    std::sort(m_byId.begin(), m_byId.end());
    return true;
}

int CFolderTable::Find(long id) const {
    const auto it = std::lower_bound(m_byId.begin(), m_byId.end(), std::make_pair(id, -1));
    return it != m_byId.end() && it->first == id ? it->second : -1;
}
