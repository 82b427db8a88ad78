/*
 * Binds the browser and shell tool command ids to their handlers in the command table. Each
 * handler builds a fresh tool object or modal dialog on every run. Handlers that act on a view
 * look that view up only when they run, and do nothing if it is absent.
 */
#include "shell/BrowserToolsCommands.h"

#include "shell/CAdvancedTools.h"
#include "shell/CIEPopupMenuDlg.h"
#include "shell/CMainFrame.h"
#include "shell/CShortcutMaker.h"
#include "shell/CSynPropSheet.h"
#include "shell/CommandTable.h"
#include "uikit/CommandDispatcher.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

namespace shell {

void RegisterBrowserToolsCommands(CommandTable& t) {
    t.SetHandler(ID_CLEAR_IE_FAVORITES, [] { CAdvancedTools().ClearIEFavorites(); });
    t.SetHandler(ID_CLEAR_IE_HISTORY, [] { CAdvancedTools().ClearIEHistory(); });
    t.SetHandler(ID_CLEAR_RECENT_FILES, [] {
        CAdvancedTools().ClearRecentFiles();
        // Once the stored list is cleared, the frame rebuilds its recent-file menu so the removed
        // entries stop showing there; with no frame, only the stored list is cleared.
        if (CMainFrame* frame = GetMainFrame()) frame->UpdateRecentFileMenu();
    });
    t.SetHandler(ID_CLEAR_REGISTRY, [] { CAdvancedTools().ClearRegistryInfo(); });
    t.SetHandler(ID_IE_POPUP_MENU, [] {
        CIEPopupMenuDlg dlg(uikit::GetMainWnd());
        dlg.DoModal();
    });
    t.SetHandler(ID_SHORTCUT_DESKTOP, [] { CShortcutMaker().CreateDesktopShortcut(); });
    t.SetHandler(ID_SHORTCUT_START_MENU, [] { CShortcutMaker().CreateStartMenuShortcut(); });
    t.SetHandler(ID_SHORTCUT_QUICK_LAUNCH, [] { CShortcutMaker().CreateQuickLaunchShortcut(); });

    t.SetHandler(ID_OPEN_URL, [] {
        if (CTavlexView* list = ::GetTavlexView()) list->OpenSelectedUrl();
    });

    // Wraps a captureless function into a handler that fetches the folder tree at each run and
    // skips the call when there is no tree. A plain function pointer suffices because every lambda
    // passed in captures nothing.
    auto tree = [](void (*fn)(CTabClassView&)) {
        return [fn] {
            if (CTabClassView* v = ::GetFolderTreeView()) fn(*v);
        };
    };
    t.SetHandler(ID_ADD_FROM_BROWSER, tree([](CTabClassView& v) { v.AddFromBrowser(); }));
    t.SetHandler(ID_MONITOR_CLIPBOARD, tree([](CTabClassView& v) { v.SetClipboardMonitor(); }));
    t.SetHandler(ID_SYNCHRONIZE, [] {
        CSynPropSheet sheet;
        sheet.DoModal();
    });
}

} // namespace shell
