/*
 * Keeps a list of canonical file paths, the index of the current one, and a single connection open
 * on that current file. AddDBFile test-opens the file on a throwaway connection, appends it, and
 * switches the connection to it. If the switch fails, it rolls back to the previous file.
 * CloseCurFile drops the current entry and reconnects to the first remaining one. onChanged fires
 * only after a change that succeeded.
 */
#include "shell/CPlainFileHost.h"

#include <QFileInfo>

namespace {
// canonicalFilePath is empty for a file that does not exist; the absolute path is used then.
// IsFileOpen compares in the same form as stored.
QString Canonical(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}
} // namespace

// An index out of range, including -1, closes the connection and counts as success.
bool CPlainFileHost::connectTo(int index) {
    if (index < 0 || index >= m_files.size()) {
        m_conn.Close();
        return true;
    }
    return m_conn.OpenAccess(m_files.at(index), QString(), CQDDBConnect::DatabasePassword());
}

bool CPlainFileHost::AddDBFile(const QString& path, const QString&, const QString&, const QString&,
                               const QString&, const QString&, long) {
    CQDDBConnect probe;
    m_lastError.clear();
    if (!probe.OpenAccess(path, QString(), CQDDBConnect::DatabasePassword())) {
        // Prefers the detailed error and falls back to the trimmed summary.
        m_lastError = probe.GetLastErrorDetail().isEmpty() ? probe.GetLastError().trimmed() : probe.GetLastErrorDetail();
        return false;
    }
    probe.Close();
    // Nothing checks for duplicates here: adding the same path twice gives two entries.
    m_files << Canonical(path);
    const int previous = m_current;
    m_current = m_files.size() - 1;
    // On failure, the new entry is removed and the previous current file is reopened. Its result
    // is ignored.
    if (!connectTo(m_current)) {
        m_files.removeLast();
        m_current = previous;
        connectTo(m_current);
        return false;
    }
    if (onChanged) onChanged();
    return true;
}

bool CPlainFileHost::SaveFileAs(const QString&) {
    m_lastError = QStringLiteral("no file is open in the folder tree");
    return false;
}

bool CPlainFileHost::CloseCurFile() {
    if (m_current < 0) return false;
    m_conn.Close();
    m_files.removeAt(m_current);
    // The first file becomes current, not the neighbour: closing index 2 of 4 makes index 0
    // current.
    m_current = m_files.isEmpty() ? -1 : 0;
    connectTo(m_current);
    if (onChanged) onChanged();
    return true;
}

bool CPlainFileHost::IsFileOpen(const QString& path) const { return m_files.contains(Canonical(path)); }
