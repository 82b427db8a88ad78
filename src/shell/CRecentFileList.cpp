/*
 * Keeps a list of absolute paths, most recent first, capped at m_size. ReadList and WriteList move
 * it to and from the settings entries File1 to FileN.
 */
#include "shell/CRecentFileList.h"

#include "platform/SettingsStore.h"

#include <QFileInfo>

namespace {
const QString kSection = QStringLiteral("Recent File List");
// Turns a zero-based index into a one-based name: 0 gives "File1".
QString EntryName(int i) { return QStringLiteral("File%1").arg(i + 1); }
} // namespace

CRecentFileList::CRecentFileList(platform::SettingsStore& store, int size)
    : m_store(store), m_size(ClampSize(size)) {}

// Example: 0 becomes 1 and 20 becomes 15.
int CRecentFileList::ClampSize(int size) { return qBound(kMinSize, size, kMaxSize); }

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    // The absolute form lets the relative and full forms of one file match. removeAll plus prepend
    // moves a duplicate to the top: [a,b,c] with b added gives [b,a,c].
    const QString full = QFileInfo(path).absoluteFilePath();
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_size) m_files.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}

void CRecentFileList::ReadList() {
    m_files.clear();
    // Reads only the first m_size entries and skips empty ones, so gaps close up: File1 empty and
    // File2 x gives [x].
    for (int i = 0; i < m_size; ++i) {
        const QString f = m_store.GetProfileString(kSection, EntryName(i));
        if (!f.isEmpty()) m_files << f;
    }
}

void CRecentFileList::WriteList() const {
    // Entries beyond the list's own go, so a shorter list reads back as written.
    for (int i = 0; i < kMaxSize; ++i) {
        // Writes the current entries, then deletes every other entry up to kMaxSize, even ones
        // past m_size.
        if (i < m_files.size()) m_store.WriteProfileString(kSection, EntryName(i), m_files.at(i));
        else if (m_store.HasValue(kSection, EntryName(i))) m_store.DeleteValue(kSection, EntryName(i));
    }
}
