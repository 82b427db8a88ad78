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

CImpExpTask::CImpExpTask() = default;

CImpExpTask::~CImpExpTask() = default;

void CImpExpTask::SetTarget(HTREEITEM item, long folderId) {
    m_hTargetItem = item;
    m_lTargetFolderId = folderId;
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
            Breathe();
            if (eachTurn) eachTurn();
        },
        TimeBudget::kBesideTurnMs);
}

void CImpExpTask::ItemDone(HTREEITEM folderItem, const QString& text) {
    ++m_nItemCounter;
    if (!m_pProgressDlg) return;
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
    m_folderRows.clear();
    if (CQDDBConnect* conn = tree ? tree->GetConnection() : nullptr) {
        // One pass over a whole file's index: beside the window's thread, on a connection of its own.
        RunAside([&, file = conn->GetFilePath()] {
            CQDDBConnect own;
            if (own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword()))
                m_folderRows = CFolderWalker::CountPerFolder(&own);
        });
    }
    m_bFolderRowsCounted = tree != nullptr;
    if (!tree || !m_hTargetItem) {
        SetTotal(0);
        return;
    }
    if (!tree->IsRootItem(m_hTargetItem)) {
        SetTotal((unsigned long)CFolderWalker::SumBookmarks(*tree, m_folderRows, m_hTargetItem));
        return;
    }
    // The root: each file node's bookmarks as its own file counts them.
    const QString current = tree->GetConnection() ? tree->GetConnection()->GetFilePath() : QString();
    long total = 0;
    for (int i = 0; i < m_hTargetItem->childCount(); ++i) {
        QTreeWidgetItem* node = m_hTargetItem->child(i);
        const DBFileDesc* desc = tree->GetFileDesc(tree->GetFileIndex(node));
        if (!desc) continue;
        if (desc->strPath == current) {
            total += CFolderWalker::SumBookmarks(*tree, m_folderRows, node);
            continue;
        }
        QHash<long, long> rows;
        RunAside([&, file = desc->strPath] {
            CQDDBConnect own;
            if (own.OpenAccess(file, QString(), CQDDBConnect::DatabasePassword())) rows = CFolderWalker::CountPerFolder(&own);
        });
        total += CFolderWalker::SumBookmarks(*tree, rows, node);
    }
    SetTotal((unsigned long)total);
}
