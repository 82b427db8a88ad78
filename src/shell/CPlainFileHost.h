#pragma once
// Holds the open bookmark files until the folder tree takes that role: a
// list of paths and one connection to the current file.

#include "shell/IBookmarkFileHost.h"

#include "db/CQDDBConnect.h"

#include <QStringList>

#include <functional>

class CPlainFileHost : public IBookmarkFileHost {
public:
    bool AddDBFile(const QString& path, const QString& table, const QString& idColumn,
                   const QString& parentColumn, const QString& nameColumn, const QString& flagColumn,
                   long rootParentId) override;
    // Not available without the folder tree: always false.
    bool SaveFileAs(const QString& newPath) override;
    bool CloseCurFile() override;
    bool HasSelectedItem() const override { return m_current >= 0; }
    bool IsConnectionOpen() const override { return m_conn.IsOpen(); }
    bool IsFileOpen(const QString& path) const override;
    int OpenFileCount() const override { return int(m_files.size()); }
    QString CurFilePath() const override { return CurrentFile(); }
    QString LastError() const override { return m_lastError; }

    QStringList OpenFiles() const { return m_files; }
    QString CurrentFile() const { return m_current >= 0 ? m_files.at(m_current) : QString(); }
    CQDDBConnect* GetConnection() { return m_conn.IsOpen() ? &m_conn : nullptr; }
    // Called after every change of the open files.
    std::function<void()> onChanged;

private:
    bool connectTo(int index);
    QStringList m_files;
    int m_current = -1;
    CQDDBConnect m_conn;
    QString m_lastError;
};
