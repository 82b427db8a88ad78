#pragma once
// The bookmark search: walks folders from a start item, one statement per
// folder with the status flags in its WHERE clause, and tests the date and
// the text row by row. It knows no window: the folder tree, the list that
// takes the hits and the progress dialog reach it through a host. The rows
// are read and tested beside the calling thread, on a connection of its own
// to the file, while the host lets events in: a value of any size never holds
// the window up. What a hit lists comes cut to what a list shows of it.

#include "views/SearchCriteria.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CQDDBConnect;
struct sqlite3;

class CUrlSearch {
public:
    // What a search walks and reports to. Items are the host's own handles.
    class IHost {
    public:
        using Item = void*;
        virtual ~IHost() = default;
        // -1 for an item that is no folder (a file node or the root).
        virtual long GetItemFolderId(Item item) const = 0;
        virtual int GetChildCount(Item item) const = 0;
        virtual Item GetChild(Item item, int index) const = 0;
        // The connection to the file searched; null fails every folder.
        virtual CQDDBConnect* GetConnection() const = 0;
        // A bookmark is being tested.
        virtual void OnTestRow(const QString& name) {}
        // A bookmark passed every filter.
        virtual void OnHit(long urlId) = 0;
        // Columns of tx_url whose texts a hit of a whole file's pass brings
        // along (OnHitRow), read in the same pass; none: hits come as ids.
        virtual QStringList HitColumns() const { return {}; }
        // A hit with the texts of HitColumns, each as a record set reads it.
        virtual void OnHitRow(long urlId, const QStringList& texts) { OnHit(urlId); }
        // Lets the user's input in; may set the stop flag.
        virtual void PumpMessage() {}
        // Whether the items handed out are still there (their file was not
        // closed meanwhile); a search stops at once when they are not.
        virtual bool ItemsStillThere() const { return true; }
    };

    // The columns of a folder's statement, in its select order.
    enum : int {
        COL_ID = 0, COL_NAME, COL_LASTACC, COL_LASTCHK, COL_LASTMFY, COL_ADDRESS, COL_NOTES, COL_KEYWORDS,
        COL_IMP_TITLE, COL_IMP_ADDR, COL_IMP_DESC, COL_IMP_KEYWDS
    };

    CUrlSearch();
    virtual ~CUrlSearch();

    void SetCriteria(const SearchCriteria& criteria);
    const SearchCriteria& GetCriteria() const { return m_criteria; }
    void SetStart(IHost::Item item, long folderId);
    void SetHost(IHost* host) { m_pHost = host; }
    void SetStop(bool stop) { m_bStop = stop; }   // also while rows are read beside
    bool IsStopped() const { return m_bStop; }

    void Run();

    bool SearchFolder(IHost::Item item);
    QString BuildFolderSql(long folderId) const;
    bool MatchDate(const QString& dateText) const;
    // The eight texts in the order name, address, notes, keywords, imported
    // name, address, notes, keywords.
    bool MatchText(const QString* columns) const;

    // Whether a read of the last run failed, so that it did not search
    // every bookmark it was to search (its hits are only part of the result).
    bool HasFailed() const { return m_bFailed; }

    // Counts of the last run.
    int GetFolderCount() const { return m_nFolders; }
    int GetHitCount() const { return m_nHits; }
    int GetStatementCount() const { return m_nStatements; }

private:
    struct ScanLayout;
    struct ScannedRow;
    void prepare();
    // The user stopped the search, a read broke off or the items went.
    bool ended() const { return m_bStop || m_bBrokenOff || !m_pHost->ItemsStillThere(); }
    // Runs scan beside the calling thread when the search has a connection
    // of its own, the host letting events in meanwhile; else runs it here.
    void runScan(const std::function<void()>& scan);
    sqlite3* scanDb() const;
    enum ScanResult { ScanRan, ScanNotRun, ScanBrokeOff };
    // Steps through the rows of sql (at most maxRows; 0: all), testing each
    // against the filters; rows whose folder slot does not know are skipped.
    // With lastTested, only the rows that matched are kept, and the name of
    // the last row tested goes there.
    ScanResult scanRows(sqlite3* db, const QByteArray& sql, const ScanLayout& layout, const QHash<long, int>* slot,
                        int maxRows, std::vector<ScannedRow>& out, qint64& lastId, int& rowsRead,
                        QString* lastTested = nullptr) const;
    QString folderSql(long folderId, const QStringList& extraColumns) const;
    bool searchFolder(IHost::Item start, bool descend);
    // The rows of the item's own folder; false for a file node, which has none.
    bool searchRows(IHost::Item item);
    void searchWholeFile(IHost::Item fileItem);
    void collectFolders(IHost::Item item, std::vector<long>& order, QHash<long, int>& slot);

    IHost* m_pHost = nullptr;
    IHost::Item m_hStartItem = nullptr;
    long m_lStartFolderId = -1;
    std::atomic<bool> m_bStop{false};
    SearchCriteria m_criteria;
    // The search's own connection to the file, while Run reads on it.
    std::unique_ptr<CQDDBConnect> m_pOwnConn;

    // Taken from the criteria once per run.
    bool m_bAnyField = false;
    QString m_strNeedle;
    bool m_bNeedleAscii = true;
    QDateTime m_timeLow, m_timeHigh;
    bool m_bFailed = false;
    bool m_bBrokenOff = false;   // a read broke off: the search goes no further
    int m_nFolders = 0;
    int m_nHits = 0;
    int m_nStatements = 0;
};
