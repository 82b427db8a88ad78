/*
 * Binds the checking commands to handlers in the main frame's CommandTable and fills the frame's
 * check hooks. Each handler looks up the folder tree or bookmark list when the command fires, not
 * at registration, and does nothing when that view is absent. The progress and log dialogs run
 * modally over the main frame. The frame's command table must exist first, since SetHandler
 * ignores ids it does not hold.
 */
#include "shell/CheckCommands.h"

#include "check/CCheckProgressDlg.h"
#include "check/CUrlLogDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

namespace shell {

void RegisterCheckCommands(CMainFrame* frame) {
    CommandTable& t = frame->Commands();
    auto tree = [] { return ::GetFolderTreeView(); };
    // The registered handler captures tree and fn by value; only the registration step uses t by
    // reference, so nothing refers to this function's locals after it returns.
    auto onTree = [&t, tree](int id, std::function<void(CTabClassView*)> fn) {
        t.SetHandler(id, [tree, fn] {
            if (CTabClassView* v = tree()) fn(v);
        });
    };
    // Whether each command is enabled still comes from its rule in the table; setting the handler
    // also queues a state update.
    onTree(ID_CHECK_FILE, [](CTabClassView* v) { v->CheckFile(); });
    onTree(ID_CHECK_FOLDER, [](CTabClassView* v) { v->CheckFolder(); });
    onTree(ID_CHECK_URLS, [](CTabClassView* v) { v->CheckSelectedUrls(); });
    onTree(ID_SUSPEND_CHECK, [](CTabClassView* v) { v->ToggleSuspendCheck(); });
    onTree(ID_CLEAR_QUEUE, [](CTabClassView* v) { v->ClearCheckQueue(); });
    onTree(ID_SHOW_CHECK_LOG, [](CTabClassView* v) { v->ShowCheckLog(); });

    auto onList = [&t](int id, std::function<void(CTavlexView*)> fn) {
        t.SetHandler(id, [fn] {
            if (CTavlexView* v = ::GetTavlexView()) fn(v);
        });
    };
    onList(ID_DELETE_INVALID, [](CTavlexView* v) { v->DeleteInvalidUrls(); });
    onList(ID_MARK_DUPLICATES, [](CTavlexView* v) { v->MarkDuplicateUrls(); });
    onList(ID_URL_STATUS, [](CTavlexView* v) { v->SetUrlStatus(); });
    onList(ID_URL_LOG, [](CTavlexView* v) { v->ShowUrlLog(); });

    // The dialog's suspend query fetches the tree anew on each call and answers false when there
    // is none.
    t.SetHandler(ID_CHECK_PROGRESS, [tree] {
        CCheckProgressDlg dlg(GetMainFrame());
        dlg.SetSuspendQuery([tree] { return tree() && tree()->IsCheckSuspended(); });
        dlg.DoModal();
    });
    t.SetHandler(ID_RUNNING_LOG, [] {
        CUrlLogDlg dlg(GetMainFrame());
        dlg.DoModal();
    });

    CMainFrame::Hooks& hooks = frame->FrameHooks();
    // Each hook asks the current tree and answers false, or does nothing, when there is no tree.
    hooks.isChecking = [tree] { return tree() && tree()->IsChecking(); };
    hooks.isCheckSuspended = [tree] { return tree() && tree()->IsCheckSuspended(); };
    hooks.stopCheckScheduler = [tree] {
        if (CTabClassView* v = tree()) v->StopCheckScheduler();
    };
}

} // namespace shell
