/*
 * Holds the shared protocol of import, export and compress tasks: counting a target's bookmarks
 * before a run, letting events in between steps, and showing progress no more often than a clock
 * allows. BeginCounting turns Cancel off and SetTotal turns it back on, so each count must end in
 * SetTotal. CountTarget fills m_fileRows with each counted file's bookmark rows per folder, worked
 * out on threads of their own through RunAside, and CountedFolderRows hands them to the walk that
 * follows. ItemDone keeps only the latest item as pending, and FlushProgress shows whatever is
 * still pending at the end of a run.
 */
#include "impexp/CImpExpTask.h"

#include "db/CQDDBConnect.h"
#include "impexp/CFolderWalker.h"
#include "impexp/CImpExpProgressDlg.h"
#include "util/DialogUtil.h"
#include "platform/CWorkRunner.h"
#include "views/CTabClassView.h"
#include "views/DBFileDesc.h"
#include "platform/TimeBudgets.h"

#include <QTreeWidgetItem>

#include <vector>

CImpExpTask::CImpExpTask() = default;

CImpExpTask::~CImpExpTask() = default;

void CImpExpTask::SetTarget(HTREEITEM item, long folderId) {
    m_hTargetItem = item;
    m_lTargetFolderId = folderId;
    // The tree comes from the item only when SetTree gave none; qobject_cast yields null for any
    // other widget, and GetTree then falls back to the main window's tree.
    if (item && !m_pTree) m_pTree = qobject_cast<CTabClassView*>(item->treeWidget());
}

CTabClassView* CImpExpTask::GetTree() const { return m_pTree ? m_pTree : GetFolderTreeView(); }

void CImpExpTask::BeginCounting() {
    if (m_pProgressDlg) m_pProgressDlg->EnableCancel(false);
    PumpMessage();
    m_pumpClock.start();
}

void CImpExpTask::SetTotal(unsigned long total) {
    if (m_pProgressDlg) {
        m_pProgressDlg->SetTotal(total);
        m_pProgressDlg->EnableCancel(true);
    }
}

bool CImpExpTask::Step() {
    // An invalid clock (the first call, or no BeginCounting yet) pumps at once; after that, pumps
    // are at least kEventsEveryMs apart, and the abort flag is still read on every call.
    if (!m_pumpClock.isValid() || m_pumpClock.elapsed() >= TimeBudget::kEventsEveryMs) {
        PumpMessage();
        m_pumpClock.start();
    }
    return !m_bAbort;
}

bool CImpExpTask::Breathe() {
    PumpMessage();
    m_pumpClock.start();
    return !m_bAbort;
}

void CImpExpTask::RunAside(const std::function<void()>& work, const std::function<void()>& eachTurn) {
    // The window's thread is idle meanwhile: it lets events in at every turn.
    RunBeside(
        work,
        [&] {
            // eachTurn runs after the pump, so it sees a Cancel that the pump has just handled.
            Breathe();
            if (eachTurn) eachTurn();
        },
        TimeBudget::kBesideTurnMs);
}

void CImpExpTask::ItemDone(HTREEITEM folderItem, const QString& text) {
    ++m_nItemCounter;
    if (!m_pProgressDlg) return;
    // Items that arrive between two shows are counted but never displayed: only the last one is
    // kept, and its folder path is looked up only when it is shown.
    m_hPendingFolder = folderItem;
    m_strPendingPath = QString();
    m_strPendingFolder = QString();
    m_strPendingText = text;
    m_bPending = true;
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= TimeBudget::kProgressEveryMs) showProgress();
}

void CImpExpTask::ItemDone(const QString& path, const QString& folder, const QString& text) {
    ++m_nItemCounter;
    if (!m_pProgressDlg) return;
    m_hPendingFolder = nullptr;
    m_strPendingPath = path;
    m_strPendingFolder = folder;
    m_strPendingText = text;
    m_bPending = true;
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= TimeBudget::kProgressEveryMs) showProgress();
}

void CImpExpTask::FlushProgress() {
    if (m_pProgressDlg && m_bPending) showProgress();
}

void CImpExpTask::showProgress() {
    m_bPending = false;
    m_progressClock.start();
    CTabClassView* tree = GetTree();
    const QString folder =
        m_hPendingFolder ? (tree ? tree->GetFolderPath(m_hPendingFolder) : QString()) : m_strPendingFolder;
    // A null pending path stands for the task's own path; the folder-item overload always sets it
    // to null.
    m_pProgressDlg->SetProgressText(m_strPendingPath.isNull() ? m_strPath : m_strPendingPath, folder,
                                    m_strPendingText);
    m_pProgressDlg->SetProgress((unsigned long)m_nItemCounter);
}

QString CImpExpTask::NothingFoundText(const QString& path, const QString& items) {
    return QStringLiteral("The file %1 holds no %2. Nothing was imported.").arg(path, items);
}

void CImpExpTask::CountTarget() {
    BeginCounting();
    CTabClassView* tree = GetTree();
    // Cleared so that a second count never plans with the rows of an earlier one.
    m_fileRows.clear();
    m_partlyCounted.clear();
    // One pass over a whole file's index: beside the window's thread, on a
    // connection of its own. The walk that follows plans its reads with them.
    const QHash<long, long> none;
    // A file that fails to open is not cached, so a later call tries it again; an empty path never
    // opens anything and yields the empty none.
    auto rowsOf = [&](const QString& file) -> const QHash<long, long>& {
        if (file.isEmpty()) return none;
        if (!m_fileRows.contains(file)) {
            QHash<long, long> rows;
            bool opened = false;
            RunAside([&] {
                CQDDBConnect own;
                opened = own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword());
                if (opened) rows = CFolderWalker::CountPerFolder(&own);
            });
            if (!opened) return none;
            m_fileRows.insert(file, std::move(rows));
        }
        return *m_fileRows.constFind(file);
    };
    const QString current = tree && tree->GetConnection() ? tree->GetConnection()->GetFilePath() : QString();
    if (tree && m_hTargetItem && tree->IsFolderItem(m_hTargetItem) && !current.isEmpty()) {
        // A folder: only it and the folders below it, not the whole file.
        std::vector<long> ids;
        // Depth-first with an explicit stack: the ids hold the target and every folder below it,
        // in no fixed order.
        for (std::vector<QTreeWidgetItem*> pending{m_hTargetItem}; !pending.empty();) {
            QTreeWidgetItem* it = pending.back();
            pending.pop_back();
            ids.push_back(tree->GetItemFolderId(it));
            for (int i = 0; i < it->childCount(); ++i) pending.push_back(it->child(i));
        }
        QHash<long, long> rows;
        bool counted = false;
        RunAside([&] {
            CQDDBConnect own;
            counted = own.OpenAccess(current, QString(), CQDDBConnect::DatabasePassword()) &&
                      CFolderWalker::CountPerFolder(&own, ids, rows);
        });
        // A failed count leaves no entry, so CountedFolderRows returns null for the file and the
        // total is summed over no rows.
        if (counted) {
            m_fileRows.insert(current, std::move(rows));
            m_partlyCounted.insert(current);
        }
        SetTotal((unsigned long)CFolderWalker::SumBookmarks(*tree, counted ? m_fileRows[current] : none, m_hTargetItem));
        return;
    }
    // The whole current file is counted even when there is no target, so the walk can still plan
    // its reads.
    rowsOf(current);
    // A total of 0 keeps the bar at 0 through ProgressPos.
    if (!tree || !m_hTargetItem) {
        SetTotal(0);
        return;
    }
    if (!tree->IsRootItem(m_hTargetItem)) {
        SetTotal((unsigned long)CFolderWalker::SumBookmarks(*tree, rowsOf(current), m_hTargetItem));
        return;
    }
    // The root: each file node's bookmarks as its own file counts them.
    long total = 0;
    // Each child of the root is summed with the rows of its own file; a child with no file
    // description adds nothing.
    for (int i = 0; i < m_hTargetItem->childCount(); ++i) {
        QTreeWidgetItem* node = m_hTargetItem->child(i);
        const DBFileDesc* desc = tree->GetFileDesc(tree->GetFileIndex(node));
        if (desc) total += CFolderWalker::SumBookmarks(*tree, rowsOf(desc->strPath), node);
    }
    SetTotal((unsigned long)total);
}
