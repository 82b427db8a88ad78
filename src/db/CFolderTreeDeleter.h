#pragma once
// Deletes a folder (a row of a folder table) with every folder below it and
// the rows filed in them (a bookmark table's rows whose folder column names
// them), in short steps. What goes is what lies in the folder's subtree when
// each batch commits: every writing batch reads the subtree again inside its
// own transaction when another connection has written the file since the
// last read, so a folder or bookmark another program moved out meanwhile
// stays, and one it moved in goes. The bookmarks' keys are read first, then
// deleted in key order (each table page is written once, however the
// folders' rows interleave), each only while it still lies in the subtree;
// then each folder's row, deepest first, after whatever was filed in it
// meanwhile. Each writing Step deletes and commits one batch, so no batch
// holds the file much longer than kBatchMs and other connections write in
// between. A folder's row goes only once its bookmarks and the folders
// below it have gone, so whatever a stop or a failure leaves is whole (no
// bookmark without its folder, no folder without its parent). The first
// batch that deletes anything raises the file's change counter
// (tx_file.modify_times) by one in its own transaction, so a run cut short
// has counted its change. The first failure rolls its batch back and ends
// the work; the batches committed before it stay. A step that finds the
// file held by another program (its write lock, or an exclusive hold that
// keeps readers out too) waits for no one: it pauses briefly and is tried
// again on the next step, so the caller's Cancel stays live. Knows no window.

#include "db/CUrlBulkEditor.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>

class CQDDBConnect;
struct sqlite3;

class CFolderTreeDeleter {
public:
    // About how long one batch may hold the write lock before its commit.
    static constexpr int kBatchMs = CUrlBulkEditor::kBatchMs;
    // Bookmarks deleted per statement: by key, and of one folder at the end.
    static constexpr int kIdsPerStatement = 250;
    static constexpr int kRowsPerStatement = 2000;

    // urlTable empty: the folders hold no rows of another table.
    CFolderTreeDeleter(CQDDBConnect* connection, const QString& folderTable, const QString& idColumn,
                       const QString& parentColumn, const QString& urlTable = QString(),
                       const QString& urlFolderColumn = QString());
    ~CFolderTreeDeleter();
    CFolderTreeDeleter(const CFolderTreeDeleter&) = delete;
    CFolderTreeDeleter& operator=(const CFolderTreeDeleter&) = delete;

    void Start(long topFolderId);
    // Reads or deletes and commits the next batch; false once nothing is left (finished or failed).
    bool Step();
    bool RunAll();
    // At most this many statements a batch (0: as many as kBatchMs allows); for tests.
    void SetBatchStatements(int statements) { m_nBatchStatements = statements; }

    bool IsFinished() const { return m_bFinished || m_bFailed; }
    bool HasFailed() const { return m_bFailed; }
    QString GetError() const { return m_strError; }
    // Folders whose rows the committed batches deleted, in the order they went.
    long GetFoldersDeleted() const { return long(m_deleted.size()); }
    const QVector<long>& GetDeletedFolders() const { return m_deleted; }
    // The folders of the subtree at its last read that are still there, deepest first.
    QVector<long> GetFoldersLeft() const { return m_order.mid(m_nNext); }
    // The folders deleted and those the subtree held at its last read.
    long GetTotal() const { return GetFoldersDeleted() + long(m_order.size()) - m_nNext; }
    // Bookmarks deleted by the committed batches.
    long GetUrlsDeleted() const { return m_nUrls; }
    // While the bookmarks read go: how many were read.
    bool IsDeletingUrls() const { return m_phase == ReadKeys || m_phase == DeleteKeys; }
    long GetUrlsRead() const { return m_nUrlsRead; }
    long GetCommits() const { return m_nCommits; }
    // The last step found the file held by another program and will try again.
    bool IsWaitingForFile() const { return m_busyClock.isValid(); }
    // The subtree was read again because another connection wrote the file.
    long GetRereads() const { return m_nRereads; }

private:
    bool readSubtree(sqlite3* db);
    bool subtreeChanged(sqlite3* db, bool& changed);
    bool readKeys(sqlite3* db);
    bool deleteIds(int& nextId, long& urls);
    bool runBatch(int& next, bool& urlsLeft, long& urls, QVector<long>& gone);
    bool batchFull(const QElapsedTimer& clock, int statements) const;
    bool beginOrWait(bool (CQDDBConnect::*begin)(bool* busy), bool& again);
    void fail(const QString& why);
    void dropSubtreeTable();

    enum Phase { ReadKeys, DeleteKeys, DeleteFolders };
    Phase m_phase = ReadKeys;
    int m_nReadFolder = 0;      // the next folder of m_order whose keys are read
    QVector<long> m_urlIds;     // the keys read, in order
    int m_nNextId = 0;
    long m_nUrlsRead = 0;

    CQDDBConnect* m_pConn;
    QString m_strFolderTable, m_strIdColumn, m_strParentColumn, m_strUrlTable, m_strUrlFolderColumn;
    long m_lTop = 0;
    QVector<long> m_order;      // the subtree at its last read, deepest folders first
    int m_nNext = 0;            // the next folder of m_order whose row goes
    bool m_bUrlsLeft = true;    // the next folder may still hold bookmarks
    bool m_bSubtreeRead = false;
    long long m_nDataVersion = -1;   // the file's data version at the subtree's last read
    QVector<long> m_deleted;
    int m_nBatchStatements = 0;
    bool m_bCounted = false;
    long m_nUrls = 0;
    long m_nCommits = 0;
    long m_nRereads = 0;
    QElapsedTimer m_busyClock;
    bool m_bFinished = false;
    bool m_bFailed = false;
    bool m_bTableMade = false;
    QString m_strError;
};
