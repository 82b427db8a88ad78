#pragma once
// An INI-style text file read into memory: sections of keys and values,
// names compared exactly, each section and key keeping the index it got.
// There is no writer.

#include <QList>
#include <QString>
#include <QStringList>

class CStreamIniFile {
public:
    CStreamIniFile() = default;

    // Reads the file at m_strPath; false when it is missing (error text
    // unchanged) or cannot be opened.
    bool ReadFile();
    bool SetValue(const QString& section, const QString& key, const QString& value, bool create);
    QString GetValue(const QString& section, const QString& key);
    int FindSection(const QString& name) const;
    int FindKey(int section, const QString& key) const;

    int SectionCount() const { return int(m_sectionNames.size()); }
    QString GetErrorText() const { return m_strError; }

    QString m_strPath;   // set by the owner before reading

private:
    struct Section {
        QStringList values;
        QStringList keys;
    };
    QList<Section> m_sections;
    QStringList m_sectionNames;
    QString m_strError;
};
