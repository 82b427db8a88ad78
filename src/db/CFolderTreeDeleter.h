#pragma once
// Deletes folders (rows of a folder table) together with the rows filed in
// them (a bookmark table's rows whose folder column names them), in short
// steps: the bookmarks' keys are read a few folders at a time, then the
// bookmarks deleted in key order (each table page is written once, however
// the folders' rows interleave), then each folder's row, after whatever was
// filed in it meanwhile. Each writing Step deletes and commits one batch, so
// no batch holds the file much longer than kBatchMs and other connections
// write in between. The folders are taken in the order given, which must put
// every folder after the folders below it: a folder's row goes only once its
// bookmarks have gone, so whatever a stop or a failure leaves is whole (no
// bookmark without its folder, no folder without its parent). The first
// failure rolls its batch back and ends the work; the batches committed
// before it stay. Knows no window.

#include "db/CUrlBulkEditor.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>

class CQDDBConnect;

class CFolderTreeDeleter {
public:
    // About how long one batch may hold the write lock before its commit.
    static constexpr int kBatchMs = CUrlBulkEditor::kBatchMs;
    // Bookmarks deleted per statement: by key, and of one folder at the end.
    static constexpr int kIdsPerStatement = 250;
    static constexpr int kRowsPerStatement = 2000;

    // urlTable empty: the folders hold no rows of another table.
    CFolderTreeDeleter(CQDDBConnect* connection, const QString& folderTable, const QString& idColumn,
                       const QString& urlTable = QString(), const QString& urlFolderColumn = QString());

    void Start(const QVector<long>& folderIdsDeepestFirst);
    // Deletes and commits the next batch; false once nothing is left (finished or failed).
    bool Step();
    bool RunAll();
    // At most this many statements a batch (0: as many as kBatchMs allows); for tests.
    void SetBatchStatements(int statements) { m_nBatchStatements = statements; }

    bool IsFinished() const { return m_nNext >= m_folders.size() || m_bFailed; }
    bool HasFailed() const { return m_bFailed; }
    QString GetError() const { return m_strError; }
    // Folders whose rows are gone: the first this many of those given.
    long GetFoldersDeleted() const { return m_nNext; }
    long GetTotal() const { return long(m_folders.size()); }
    // Bookmarks deleted by the committed batches.
    long GetUrlsDeleted() const { return m_nUrls; }
    // While the bookmarks read go: how many were read.
    bool IsDeletingUrls() const { return m_phase == DeleteKeys; }
    long GetUrlsRead() const { return m_nUrlsRead; }
    long GetCommits() const { return m_nCommits; }

private:
    bool readBatch();
    bool deleteIds(int& nextId, long& urls);
    bool runBatch(int& next, bool& urlsLeft, long& urls);
    bool batchFull(const QElapsedTimer& clock, int statements) const;
    void fail(const QString& why);

    enum Phase { ReadKeys, DeleteKeys, DeleteFolders };
    Phase m_phase = ReadKeys;
    int m_nReadFolder = 0;      // the next folder whose keys are read
    QVector<long> m_urlIds;     // the keys read, in order once all are read
    int m_nNextId = 0;
    long m_nUrlsRead = 0;

    CQDDBConnect* m_pConn;
    QString m_strFolderTable, m_strIdColumn, m_strUrlTable, m_strUrlFolderColumn;
    QVector<long> m_folders;
    int m_nNext = 0;
    bool m_bUrlsLeft = true;   // the next folder may still hold bookmarks
    int m_nBatchStatements = 0;
    long m_nUrls = 0;
    long m_nCommits = 0;
    QElapsedTimer m_busyClock;
    bool m_bFailed = false;
    QString m_strError;
};
