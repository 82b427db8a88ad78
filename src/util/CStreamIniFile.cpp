/*
 * Parses an INI-style file line by line, passing each key to SetValue with create set, so a
 * repeated key overwrites its earlier value and a repeated section header merges into the first.
 * Keys before any header go into the section with the empty name. Section names and sections are
 * parallel lists sharing one index.
 */
#include "util/CStreamIniFile.h"

#include <QFile>
#include <QFileInfo>

bool CStreamIniFile::ReadFile() {
    // A missing file returns false without setting error text.
    if (!QFileInfo::exists(m_strPath)) return false;
    QFile f(m_strPath);
    if (!f.open(QIODevice::ReadOnly)) {
        m_strError = QStringLiteral("Unable to open file: \"%1\"!!").arg(m_strPath);
        return false;
    }
    QString section;
    while (!f.atEnd()) {
        // Lines of any length; LF or CR LF ends them.
        QByteArray raw = f.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
        if (raw.isEmpty()) continue;
        const QString line = QString::fromUtf8(raw);
        // Nothing is trimmed, so an indented header or comment is read as a key line.
        if (line.startsWith(QLatin1Char(';'))) continue;
        if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[]" yields a section with an empty name.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;   // no key without "="
        // Split at the first "=", so "a=b=c" stores key "a" with value "b=c", and "key = v" stores
        // "key " with " v".
        SetValue(section, line.left(eq), line.mid(eq + 1), true);
    }
    return true;
}

int CStreamIniFile::FindSection(const QString& name) const { return int(m_sectionNames.indexOf(name)); }

int CStreamIniFile::FindKey(int section, const QString& key) const {
    if (section < 0 || section >= m_sections.size()) return -1;
    return int(m_sections[section].keys.indexOf(key));
}

bool CStreamIniFile::SetValue(const QString& section, const QString& key, const QString& value, bool create) {
    int s = FindSection(section);
    if (s < 0) {
        if (!create) return false;
        // Name and section are pushed together to keep both lists on the same index.
        m_sectionNames.push_back(section);
        m_sections.push_back({});
        s = int(m_sections.size()) - 1;
    }
    Section& sec = m_sections[s];
    int k = FindKey(s, key);
    if (k < 0) {
        if (!create) return false;
        sec.keys.push_back(key);
        sec.values.push_back(value);
        return true;
    }
    sec.values[k] = value;
    return true;
}

// A successful lookup does not clear an earlier error text.
QString CStreamIniFile::GetValue(const QString& section, const QString& key) {
    const int s = FindSection(section);
    if (s < 0) {
        m_strError = QStringLiteral("Unable to locate specified key: [%1]").arg(section);
        return QString();
    }
    const int k = FindKey(s, key);
    if (k < 0) {
        m_strError = QStringLiteral("Unable to locate specified value: %1.").arg(key);
        return QString();
    }
    return m_sections[s].values[k];
}
