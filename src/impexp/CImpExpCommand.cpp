/*
 * Builds the command specs and runs a task under one of them. Run passes the password gate and the
 * chooser, then hands over to RunTaskDialog. RunTaskDialog binds the task to the tree's selection
 * and shows the modal progress dialog, with tree and list repaints switched off as the spec asks.
 * Afterwards it reloads the list, raises the change counter and shows any error. A task without a
 * tree makes both calls return at once.
 */
#include "impexp/CImpExpCommand.h"

#include "impexp/CImpExpDirDlg.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImpExpTask.h"
#include "platform/MessageSeam.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

// Only imports pass the gate, lock the tree and list, and refresh afterwards; the export specs
// keep the struct's defaults of no gate, no lock and no refresh.
ImpExpCommandSpec ImpExpCommandSpec::Import(const char* title, const char* pattern) {
    ImpExpCommandSpec spec;
    spec.gate = true;
    spec.exportMode = false;
    spec.dirMode = false;
    spec.title = QString::fromLatin1(title);
    spec.pattern = QString::fromLatin1(pattern);
    spec.lock = LockTreeAndList;
    spec.refreshAfter = true;
    return spec;
}

ImpExpCommandSpec ImpExpCommandSpec::ExportFile(const char* title, const char* pattern) {
    ImpExpCommandSpec spec;
    spec.exportMode = true;
    spec.dirMode = false;
    spec.title = QString::fromLatin1(title);
    spec.pattern = QString::fromLatin1(pattern);
    return spec;
}

ImpExpCommandSpec ImpExpCommandSpec::ExportDir(const char* title) {
    ImpExpCommandSpec spec;
    spec.exportMode = true;
    spec.dirMode = true;
    spec.title = QString::fromLatin1(title);
    return spec;
}

bool CImpExpCommand::Run(const ImpExpCommandSpec& spec, CImpExpTask& task, const BeforeRun& beforeRun) {
    CTabClassView* tree = task.GetTree();
    if (!tree) return false;
    if (spec.gate && !tree->CheckModifyPassword()) return false;
    CImpExpDirDlg chooser;
    // Only a null title skips the chooser, and the task's path then stays as it was.
    if (!spec.title.isNull()) {
        chooser.SetTitle(spec.title);
        chooser.m_bExportMode = spec.exportMode;
        chooser.m_bDirMode = spec.dirMode;
        chooser.SetFilePattern(spec.pattern);
        chooser.ShowSubdirOption(spec.showSubdir);
        if (chooser.DoModal() != platform::IDOK) return false;
        task.SetPath(chooser.m_strPath);
    }
    // When no chooser was shown, BeforeRun still receives the unshown chooser with its default
    // fields.
    if (beforeRun && !beforeRun(chooser, task)) return false;
    RunTaskDialog(spec, task);
    return true;
}

void CImpExpCommand::RunTaskDialog(const ImpExpCommandSpec& spec, CImpExpTask& task, const QString& pathCaption) {
    CTabClassView* tree = task.GetTree();
    if (!tree) return;
    CTavlexView* list = GetTavlexView();
    CImpExpProgressDlg progress;
    if (!pathCaption.isNull()) progress.SetCaptions(pathCaption);
    task.SetProgressDlg(&progress);
    task.SetTarget(tree->GetSelectedItem(), tree->GetSelectedFolderId());
    progress.SetTask(&task);
    if (spec.countFirst) progress.SetCountFirst(true, spec.countPattern);

    // LockTreeAndList switches off both views, LockList only the list, and LockNothing neither.
    const bool lockTree = spec.lock == ImpExpCommandSpec::LockTreeAndList;
    const bool lockList = spec.lock != ImpExpCommandSpec::LockNothing;
    if (lockTree) tree->setUpdatesEnabled(false);
    if (lockList && list) list->setUpdatesEnabled(false);
    progress.DoModal();
    // Cleared before the progress dialog goes out of scope, so the task holds no pointer to it
    // afterwards.
    task.SetProgressDlg(nullptr);
    if (lockTree) {
        tree->setUpdatesEnabled(true);
        // Repaints the viewport once, since its updates were off for the whole run.
        tree->viewport()->update();
    }
    if (lockList && list) list->setUpdatesEnabled(true);
    if (spec.refreshAfter) {
        if (list) list->RefreshList();
        // The counter records changes: a run that wrote nothing leaves it.
        if (task.HasChangedFile()) tree->IncModifyTimes();
    }
    ReportError(task);
}

void CImpExpCommand::ReportError(const CImpExpTask& task) {
    if (task.GetError().isEmpty()) return;
    platform::TxMessageBox(task.GetError(), QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONERROR);
}
