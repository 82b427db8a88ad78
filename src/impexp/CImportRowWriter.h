#pragma once
// The import task's sink: writes the folders and bookmarks a parser reports
// into the task's bookmark file below the task's target folder, and puts the
// new folders into the folder tree. Rows are written in transactions
// committed about every quarter of a second, so a long import stays quick
// and check threads can write in between; every item moves the task's
// progress (shown at most about 30 times a second) and lets events in.
// Bookmarks start from the defaults of a new bookmark (DefUrlProperty, as
// UrlPropRecord reads them), read once per import.

#include "impexp/IImportSink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CConnectionTaskScope;
class CImpExpTask;
class CKVDBTreeView;
class CQDDBConnect;
class CQDDBRowEditor;
class QTreeWidgetItem;
struct sqlite3_stmt;

class CImportRowWriter : public IImportSink {
public:
    // Writes into the task's tree, its current connection and target folder.
    explicit CImportRowWriter(CImpExpTask& task);
    // For a tree-less import (tests, benchmarks): rows only, below folderId.
    CImportRowWriter(CImpExpTask& task, CQDDBConnect* connection, long folderId);
    ~CImportRowWriter() override;

    void SetTotal(unsigned long total) override;
    bool BeginFolder(const QString& name) override;
    bool AddBookmark(const QString& name, const QString& address, const QString& notes) override;
    bool AddBookmarkUtf8(const QByteArray& name, const QString& address, const QString& notes) override;
    void EndFolder() override;
    // Whole rows: only the given columns are set (no bookmark defaults).
    bool BeginFolderRow(const ImportRowValues& row) override;
    bool AddBookmarkRow(const ImportRowValues& row) override;
    void Error(const QString& text) override;
    bool KeepGoing() override;
    bool Breathe() override;

    // Commits the last batch; false when a commit failed.
    bool Finish();

    long FoldersAdded() const { return m_nFolders; }
    long BookmarksAdded() const { return m_nBookmarks; }
    long Failures() const { return m_nFailures; }
    bool AddedAnything() const { return m_nFolders + m_nBookmarks > 0; }
    // Whether the parser reported any folder or bookmark, added or not.
    bool ReportedAnything() const { return m_nReported > 0; }
    // The first error met ("Failed to add new URL!" and the like); empty when none.
    // After a write the file refused (a full disk), how many were imported and why the rest were not.
    QString FirstError() const { return m_strStopReason.isEmpty() ? m_strFirstError : StopSummary(); }
    // Whether a write the file refused ended the import.
    bool Stopped() const { return !m_strStopReason.isEmpty(); }
    // The first error, and below it how many of what could not be added when more than one.
    QString FailureSummary(const QString& what = QStringLiteral("items")) const;
    // What the parser could not read and stepped past.
    long ParseErrors() const { return m_nParseErrors; }
    QString FirstParseError() const { return m_strFirstParseError; }
    // The one message for what the parser stepped past in the file at path.
    QString ParseErrorSummary(const QString& path) const;

private:
    // Rows of at least this many characters are written off the window's thread.
    static constexpr qsizetype kLongRowChars = 1 << 20;
    // Binds and steps a row of length characters through write, with st or
    // (a long row) with the same statement on a connection of its own;
    // returns what the step returned.
    int RunRow(qsizetype length, sqlite3_stmt*& st, const std::function<int(sqlite3_stmt*)>& write);
    struct Level {
        QTreeWidgetItem* item;
        long folderId;   // -1: nothing is added here
        bool ok;
    };
    bool beginFolder(const QString& name, const ImportRowValues* row);
    // A bookmark named by name, or by the bytes of nameUtf8 when given.
    bool addBookmark(const QString& name, const QByteArray* nameUtf8, const QString& address, const QString& notes);
    bool ensureBatch();
    bool commitBatch();
    bool prepareInsert();
    bool insertFolder(const QString& name, long parentId, long& folderId);
    // A whole row of tx_type (folder) or tx_url: the given columns bound as
    // values, the key, the parent and the edit flag the writer's.
    bool insertRow(bool folder, const ImportRowValues& values, const QString* name, long parentId, long& key);
    struct TableShape {
        QStringList names;
        std::vector<int> kinds;   // as CQDDBRowEditor::KindOfDeclType
        bool read = false;
    };
    bool readShape(bool folder);
    void fail(const QString& text);
    // A write the file itself refused (a full disk, an I/O error): the batch
    // goes back, nothing more is written, and the counts keep what was
    // committed. False when rc is no such error.
    bool stopOnFileError(int rc);
    static bool IsFileWriteError(int rc);
    QString StopSummary() const;

    CImpExpTask& m_task;
    CKVDBTreeView* m_pTree = nullptr;
    // The tree's connection is the import's until the writer goes.
    std::unique_ptr<CConnectionTaskScope> m_connectionTask;
    CQDDBConnect* m_pConn = nullptr;
    std::vector<Level> m_stack;
    bool m_bInBatch = false;
    bool m_bBroken = false;      // the connection refused a batch: nothing more is written
    QElapsedTimer m_batchClock;
    sqlite3_stmt* m_insert = nullptr;
    long m_nextKey = -1;
    sqlite3_stmt* m_folderInsert = nullptr;
    long m_nextFolderKey = -1;
    TableShape m_shapes[2];   // tx_url, tx_type
    // The row inserts of this batch, by table and column list.
    QHash<QString, sqlite3_stmt*> m_rowInserts;
    // The insert's columns after the fixed ones, with their default values.
    QStringList m_defaultNames;
    QStringList m_defaultValues;
    std::vector<int> m_defaultKinds;
    bool m_bDefaultsRead = false;
    long m_nFolders = 0;
    long m_nBookmarks = 0;
    long m_nFailures = 0;
    long m_nReported = 0;
    long m_nBookmarksReported = 0;
    // Added in the batch not committed yet.
    long m_nBatchFolders = 0;
    long m_nBatchBookmarks = 0;
    QSet<QTreeWidgetItem*> m_batchItems;
    int m_nLastRowRc = 0;   // what the last row's step returned (SQLITE_OK at first)
    QString m_strStopReason;
    QString m_strFirstError;
    long m_nParseErrors = 0;
    QString m_strFirstParseError;
};
