#pragma once
// The columns of a list: every definition, the ids shown in display order
// and the ids that can never be hidden; kept in a settings section.
#include "views/CColumnDef.h"
#include <QString>
#include <QVector>
#include <vector>

class CKVListView;

class CColumnDefSet {
public:
    // Stored counts beyond this are not believed.
    static constexpr int kMaxColumns = 128;

    CColumnDefSet() = default;
    CColumnDefSet(const CColumnDefSet& other);
    CColumnDefSet& operator=(const CColumnDefSet&) = delete;
    virtual ~CColumnDefSet() = default;

    int AddColumnDef(int id, const QString& text, int format, int width, quint32 extraData = 0);
    // Replace the arrays with copies; a count of 0 or less empties them and returns false.
    bool SetVisible(int count, const int* ids);
    bool SetVisible(const QVector<int>& ids) { return SetVisible(int(ids.size()), ids.constData()); }
    bool SetDefaults(int count, const int* ids);
    bool SetDefaults(const QVector<int>& ids) { return SetDefaults(int(ids.size()), ids.constData()); }

    int FindDefIndex(int id) const;
    int FindVisibleIndex(int id) const;
    bool IsVisible(int id) const { return FindVisibleIndex(id) >= 0; }
    bool IsDefault(int id) const;

    // Inserts the visible columns into the list in place of its columns.
    bool Apply(CKVListView& view) const;
    // Takes the order and widths the user left in the list's header.
    bool ReadFromHeader(CKVListView& view);
    void Load(const QString& section);
    void Save(const QString& section) const;

    int GetDefCount() const { return int(m_defs.size()); }
    const CColumnDef& GetDef(int index) const { return m_defs[size_t(index)]; }
    CColumnDef& GetDef(int index) { return m_defs[size_t(index)]; }
    const CColumnDef* FindDef(int id) const;
    int GetVisibleCount() const { return int(m_visible.size()); }
    int GetVisibleId(int pos) const { return m_visible[pos]; }
    const QVector<int>& VisibleIds() const { return m_visible; }
    const QVector<int>& DefaultIds() const { return m_defaults; }

private:
    std::vector<CColumnDef> m_defs;
    QVector<int> m_visible;
    QVector<int> m_defaults;
};
