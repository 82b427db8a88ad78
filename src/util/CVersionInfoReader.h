#pragma once
// Reads the version resource of an executable file: the fixed file
// information as named texts, every string of the string tables, and the
// translations of the variable information.

#include <QMap>
#include <QString>

class QByteArray;

class CVersionInfoReader {
public:
    explicit CVersionInfoReader(const QString& path = QString()) : m_strPath(path) {}

    void SetPath(const QString& path) { m_strPath = path; }
    QString GetPath() const { return m_strPath; }

    // Loads the resource afresh and returns the entry; "" when the file has
    // no version resource, cannot be read, or has no such entry.
    QString GetValue(const QString& name);

    // One load; true when the block was read. Entries add up over loads.
    bool Load();
    // Walks a version block already in memory.
    void ParseBlock(const QByteArray& block);

    static QString FlagsText(quint32 flags);
    static QString FileOSText(quint32 os);
    static QString FileTypeText(quint32 type, quint32 subtype);

private:
    QString m_strPath;
    QMap<QString, QString> m_entries;
};
