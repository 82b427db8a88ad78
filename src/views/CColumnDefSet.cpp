/*
 * Keeps a list's column definitions, the ids shown in display order and the default ids, and moves
 * them between the list view and a settings section. Load believes only ids that AddColumnDef has
 * already added, so the definitions must exist before Load runs, and it always adds back any
 * default id that is missing. Save writes the shown order and every definition. Apply replaces the
 * view's header with the shown columns, and ReadFromHeader takes back the order and widths the
 * user left.
 */
#include "views/CColumnDefSet.h"

#include "platform/SettingsStore.h"
#include "views/CKVListView.h"

#include <algorithm>

CColumnDefSet::CColumnDefSet(const CColumnDefSet& other)
    : m_defs(other.m_defs), m_visible(other.m_visible), m_defaults(other.m_defaults) {}

int CColumnDefSet::AddColumnDef(int id, const QString& text, int format, int width, quint32 extraData) {
    CColumnDef def;
    def.Set(id, text, format, width, extraData);
    m_defs.push_back(def);
    // A repeated id is not checked for: FindDefIndex returns the first definition that has it.
    return int(m_defs.size()) - 1;
}

bool CColumnDefSet::SetVisible(int count, const int* ids) {
    m_visible.clear();
    if (count <= 0 || !ids) return false;
    m_visible = QVector<int>(ids, ids + count);
    return true;
}

bool CColumnDefSet::SetDefaults(int count, const int* ids) {
    m_defaults.clear();
    if (count <= 0 || !ids) return false;
    m_defaults = QVector<int>(ids, ids + count);
    return true;
}

int CColumnDefSet::FindDefIndex(int id) const {
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].m_id == id) return int(i);
    return -1;
}

const CColumnDef* CColumnDefSet::FindDef(int id) const {
    const int i = FindDefIndex(id);
    // The pointer points into m_defs and goes stale when a later AddColumnDef makes the vector
    // grow.
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

int CColumnDefSet::FindVisibleIndex(int id) const { return int(m_visible.indexOf(id)); }

bool CColumnDefSet::IsDefault(int id) const { return m_defaults.contains(id); }

bool CColumnDefSet::Apply(CKVListView& view) const {
    const int old = view.GetHeaderItemCount();
    for (int id : m_visible) {
        const CColumnDef* def = FindDef(id);
        if (!def) continue;
        // The new columns go after the old ones, and the old ones are then removed from the front:
        // with 3 old columns and 2 shown ids the header grows to 5, then loses position 0 three
        // times.
        view.InsertColumn(view.GetHeaderItemCount(), def->m_text, def->m_format | 0x8000, def->m_width, id);
    }
    for (int i = 0; i < old; ++i) view.DeleteColumn(0);
    view.RedrawColumns();
    return true;
}

bool CColumnDefSet::ReadFromHeader(CKVListView& view) {
    const int n = view.GetHeaderItemCount();
    // An empty header leaves the shown order as it was.
    if (n <= 0) return false;
    QVector<int> ids(n);
    // Ids are kept even when no definition has them; only the known ones get their width.
    for (int i = n - 1; i >= 0; --i) {
        const int id = view.GetColumnId(i);
        ids[i] = id;
        const int d = FindDefIndex(id);
        if (d >= 0) m_defs[size_t(d)].m_width = view.GetColumnWidth(i);
    }
    m_visible = ids;
    return true;
}

void CColumnDefSet::Load(const QString& section) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    // A missing NumDef gives 0, and the shown order and every definition, the stored ones
    // included, stay as they were.
    const int numDef = std::min(store.GetProfileInt(section, QStringLiteral("NumDef"), 0), kMaxColumns);
    if (numDef <= 0) return;

    // Only ids the list knows, each once: a damaged section must not make
    // phantom or doubled columns.
    QVector<int> visible;
    for (int k = 0; k < numDef; ++k) {
        const int id = store.GetProfileInt(section, QStringLiteral("DefColId %1").arg(k), -1);
        // Stored ids 3, 3, 99 with no definition for 99 give just [3].
        if (id < 0 || FindDefIndex(id) < 0 || visible.contains(id)) continue;
        visible.append(id);
    }
    for (int i = 0; i < m_defaults.size() && i < kMaxColumns; ++i)
        if (!visible.contains(m_defaults[i])) visible.append(m_defaults[i]);
    // When nothing usable was read, the current order stands.
    if (!visible.isEmpty()) m_visible = visible;

    // Stored definitions are matched by their stored id, not by position, so they still apply when
    // definitions are added in another order.
    const int defNum = std::min(store.GetProfileInt(section, QStringLiteral("DefNum"), -1), kMaxColumns);
    QVector<int> seen;
    for (int k = 0; k < defNum; ++k) {
        const int id = store.GetProfileInt(section, QStringLiteral("ColDef_id_%1").arg(k), -1);
        if (id < 0 || seen.contains(id)) continue;
        const int d = FindDefIndex(id);
        if (d < 0) continue;
        seen.append(id);
        CColumnDef& def = m_defs[size_t(d)];
        // Each value falls back to its current one when the key is missing; the title's fallback
        // is a null QString instead.
        def.m_format = store.GetProfileInt(section, QStringLiteral("ColDef_align_%1").arg(k), def.m_format);
        def.m_width = store.GetProfileInt(section, QStringLiteral("ColDef_width_%1").arg(k), def.m_width);
        def.m_extraData =
            quint32(store.GetProfileInt(section, QStringLiteral("ColDef_dwdata_%1").arg(k), int(def.m_extraData)));
        def.m_text = store.GetProfileString(section, QStringLiteral("ColDef_text_%1").arg(k), QString());
    }
}

void CColumnDefSet::Save(const QString& section) const {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    store.WriteProfileInt(section, QStringLiteral("NumDef"), int(m_visible.size()));
    for (int i = 0; i < m_visible.size(); ++i)
        store.WriteProfileInt(section, QStringLiteral("DefColId %1").arg(i), m_visible[i]);
    store.WriteProfileInt(section, QStringLiteral("DefNum"), int(m_defs.size()));
    for (size_t k = 0; k < m_defs.size(); ++k) {
        const CColumnDef& def = m_defs[k];
        store.WriteProfileInt(section, QStringLiteral("ColDef_id_%1").arg(k), def.m_id);
        store.WriteProfileInt(section, QStringLiteral("ColDef_align_%1").arg(k), def.m_format);
        store.WriteProfileInt(section, QStringLiteral("ColDef_width_%1").arg(k), def.m_width);
        store.WriteProfileInt(section, QStringLiteral("ColDef_dwdata_%1").arg(k), int(def.m_extraData));
        store.WriteProfileString(section, QStringLiteral("ColDef_text_%1").arg(k),
                                 def.m_text.isNull() ? QString(QLatin1String("")) : def.m_text);
    }
}
