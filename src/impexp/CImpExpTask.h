#pragma once
// The base of every import, export and compress task. A command binds the
// task to its progress dialog, the folder-tree item it works on and the
// chosen path; the dialog runs it on the UI thread. The task pumps events
// between its steps, stops when its abort flag is set, and keeps an error
// text when it could not do its work (a file that did not open), so the
// command can tell the user.

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class CImpExpProgressDlg;
class CTabClassView;
class QTreeWidgetItem;
using HTREEITEM = QTreeWidgetItem*;

class CImpExpTask {
public:
    CImpExpTask();
    virtual ~CImpExpTask();
    CImpExpTask(const CImpExpTask&) = delete;
    CImpExpTask& operator=(const CImpExpTask&) = delete;

    virtual QString GetPath() const { return m_strPath; }
    virtual void SetAbort(bool abort) { m_bAbort = abort; }
    // Performs the task on the calling thread; true when it ran to its end.
    virtual bool Run() { return false; }

    void SetProgressDlg(CImpExpProgressDlg* dlg) { m_pProgressDlg = dlg; }
    CImpExpProgressDlg* GetProgressDlg() const { return m_pProgressDlg; }
    // The item belongs to a folder tree; that tree's connection and paths are used.
    void SetTarget(HTREEITEM item, long folderId);
    void SetPath(const QString& path) { m_strPath = path; }
    // The tree the task works on: the target item's, else the main window's.
    void SetTree(CTabClassView* tree) { m_pTree = tree; }
    CTabClassView* GetTree() const;
    HTREEITEM GetTargetItem() const { return m_hTargetItem; }
    long GetTargetFolderId() const { return m_lTargetFolderId; }

    bool IsAborted() const { return m_bAbort; }
    long GetItemCount() const { return m_nItemCounter; }
    // Why the task could not do its work; empty when it did, or was cancelled.
    QString GetError() const { return m_strError; }
    void SetError(const QString& text) { m_strError = text; }
    // Whether the run wrote anything into the bookmark file.
    bool HasChangedFile() const { return m_bChanged; }
    void MarkChanged() { m_bChanged = true; }

    // The steps of the task protocol, for tasks and for the import sink.
    // Cancel off while the total is worked out, then on with the total set.
    void BeginCounting();
    // Cancel off, the total of the target's bookmarks, Cancel on.
    void CountTarget();
    // The bookmark rows of each folder of the file at path as CountTarget
    // counted them, by folder id; null when it did not count that file.
    // *whole (when given) tells whether it counted every folder of the file
    // or only those below the target.
    const QHash<long, long>* CountedFolderRows(const QString& path, bool* whole = nullptr) const {
        const auto it = m_fileRows.constFind(path);
        if (whole) *whole = !m_partlyCounted.contains(path);
        return it == m_fileRows.constEnd() ? nullptr : &*it;
    }
    void SetTotal(unsigned long total);
    // Lets waiting events in (at most every few milliseconds, so a long run
    // stays quick) and tells whether to go on.
    bool Step();
    // The same at once, however short the time since the last pump: between
    // the pieces of work on one long value.
    bool Breathe();
    // Runs work, which must touch nothing the window's thread uses (no
    // connection, no widget), on a thread of its own and lets events in
    // meanwhile, calling eachTurn after each pump; returns when it is done.
    void RunAside(const std::function<void()>& work, const std::function<void()>& eachTurn = {});
    // One item handled: the counter rises and the dialog shows the folder
    // path of the item and the text, at most about 30 times a second.
    void ItemDone(HTREEITEM folderItem, const QString& text);
    // The same with the three texts given.
    void ItemDone(const QString& path, const QString& folder, const QString& text);
    // Shows the last progress now (at the end of a run).
    void FlushProgress();

    // The error text of an import whose file holds nothing it can read;
    // items names what it looked for ("Opera hotlist bookmarks").
    static QString NothingFoundText(const QString& path, const QString& items);

protected:
    CImpExpProgressDlg* m_pProgressDlg = nullptr;
    HTREEITEM m_hTargetItem = nullptr;
    long m_lTargetFolderId = -1;
    QString m_strPath;
    bool m_bAbort = false;
    long m_nItemCounter = 0;

private:
    void showProgress();

    CTabClassView* m_pTree = nullptr;
    QString m_strError;
    bool m_bChanged = false;
    QElapsedTimer m_pumpClock;
    QElapsedTimer m_progressClock;
    HTREEITEM m_hPendingFolder = nullptr;
    QString m_strPendingPath;     // null: the task path
    QString m_strPendingFolder;   // used when no folder item is pending
    QString m_strPendingText;
    bool m_bPending = false;
    QHash<QString, QHash<long, long>> m_fileRows;   // file path: rows per folder
    QSet<QString> m_partlyCounted;                   // files of which only the target's folders were counted
};
