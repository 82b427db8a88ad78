#pragma once
// The recent-file list: most recent first, kept in the settings section
// "Recent File List" as File1, File2, ...

#include <QString>
#include <QStringList>

namespace platform { class SettingsStore; }

class CRecentFileList {
public:
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 15;

    // size is brought into kMinSize..kMaxSize.
    CRecentFileList(platform::SettingsStore& store, int size);

    static int ClampSize(int size);
    int GetSize() const { return m_size; }
    int GetCount() const { return m_files.size(); }
    QString operator[](int index) const { return index >= 0 && index < m_files.size() ? m_files.at(index) : QString(); }
    QStringList Files() const { return m_files; }

    // Moves path to the top (an existing entry for it moves up).
    void Add(const QString& path);
    void Remove(int index);
    void ReadList();
    void WriteList() const;

private:
    platform::SettingsStore& m_store;
    int m_size;
    QStringList m_files;
};
