/*
 * Puts the web preview into the main window and wires its commands. InstallPreviewPanes sets the
 * web-engine page factory when none is set yet. It then creates the URL info pane, the browse tool
 * bar and the HTML preview, places them in the frame's slots, and registers the bar and the
 * preview as the global ones. The preview gets a tab-menu provider and an add-bookmark callback,
 * and the function ends by calling RegisterPreviewCommands. That function pairs each browse
 * command with a CHtmlPreView member and an enable rule, and makes one command per recent-URL
 * slot. Handlers look up the preview or the list on every call, so they do nothing while none
 * exists.
 */
#include "shell/PreviewCommands.h"

#include "shell/CMainFrame.h"
#include "shell/CWebEngineHtmlPage.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"
#include "views/CHtmlPreView.h"
#include "views/CKVHtmlView.h"
#include "views/CRecentUrlList.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "views/CToolBarWnd.h"
#include "views/CUrlInfoFrmView.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace shell {

namespace {
// Any entry of kTabMenu equal to this becomes a separator instead of an action.
constexpr int kTabMenuSep = 0;
// Menu 205, the preview tabs' context menu.
const int kTabMenu[] = {ID_WEB_ADD_TO_TAVLEX, ID_WEB_SAVE_AS, kTabMenuSep, ID_WEB_HOME, ID_WEB_BACK, ID_WEB_FORWARD,
                        ID_WEB_STOP, ID_WEB_REFRESH, kTabMenuSep, ID_WEB_CLOSE_PAGE, ID_WEB_CLOSE_ALL};
} // namespace

void InstallPreviewPanes(CMainFrame* frame) {
    // A factory set earlier is kept; only a missing one is filled in, and only when the web engine
    // is there.
    if (shell::HaveWebEngine() && !CKVHtmlView::HasPageFactory())
        CKVHtmlView::SetPageFactory(&shell::CreateWebEngineHtmlPage);
    CommandTable& t = frame->Commands();

    auto* info = new CUrlInfoFrmView;
    // The closures below outlive this call; the guard turns null once the frame is destroyed. The
    // close handler then does nothing, and the menu provider returns nullptr.
    QPointer<CMainFrame> guard(frame);
    info->SetCloseHandler([guard] {
        if (guard) guard->ShowInfoPane(false);
    });
    frame->SetPane(CMainFrame::SlotUrlInfo, info);

    auto* bar = new CToolBarWnd;
    // The lambda holds a reference to the frame's command table and fetches each tool bar action
    // from it by id.
    bar->CreateToolBar([&t](int id) { return t.Action(id); });
    frame->SetPane(CMainFrame::SlotBrowseBar, bar);
    SetBrowseToolBar(bar);

    auto* preview = new CHtmlPreView;
    preview->SetAddressBox(bar->AddressBox());
    frame->SetPane(CMainFrame::SlotPreview, preview);
    SetHtmlPreView(preview);
    // The provider is static, shared by every preview. It builds a new menu on each call, skips
    // ids that have no action and puts a separator at each kTabMenuSep.
    CHtmlPreView::SetMenuProvider([guard](QWidget* parent) -> QMenu* {
        if (!guard) return nullptr;
        auto* menu = new QMenu(parent);
        for (int id : kTabMenu) {
            if (id == kTabMenuSep) menu->addSeparator();
            else if (QAction* a = guard->Commands().Action(id)) menu->addAction(a);
        }
        guard->Commands().WatchMenu(menu);
        return menu;
    });
    preview->SetAddRecord([](const QString& name, const QString& url) {
        CTavlexView* list = ::GetTavlexView();
        CTabClassView* tree = ::GetFolderTreeView();
        // -1 when there is no tree, so the test below returns.
        const long folderId = tree ? tree->GetSelectedFolderId() : -1;
        // Nothing is added without a list and a tree, a selected folder with a positive id, and a
        // non-empty URL.
        if (!list || !tree || !tree->IsFolderSelected() || folderId <= 0 || url.isEmpty()) return;
        // The page becomes a bookmark like every new one, from the bookmark defaults.
        if (list->AddUrlRecord(name, url, folderId, std::nullopt)) list->RefreshList();
    });
    preview->OnInitialUpdate();
    RegisterPreviewCommands(t);
}

void RegisterPreviewCommands(CommandTable& t) {
    // Binds a command to a preview member and its enable rule. Both find the preview at call time.
    // For example, ID_WEB_BACK is enabled only while a preview exists and CanGoBack is true.
    auto on = [&t](int id, void (CHtmlPreView::*fn)(), bool (CHtmlPreView::*rule)() const) {
        t.SetHandler(id, [fn] {
            if (CHtmlPreView* p = ::GetHtmlPreView()) (p->*fn)();
        });
        t.SetEnableRule(id, [rule] {
            CHtmlPreView* p = ::GetHtmlPreView();
            return p && (p->*rule)();
        });
    };
    on(ID_WEB_HOME, &CHtmlPreView::GoHome, &CHtmlPreView::CanGoHome);
    on(ID_WEB_BACK, &CHtmlPreView::GoBack, &CHtmlPreView::CanGoBack);
    on(ID_WEB_FORWARD, &CHtmlPreView::GoForward, &CHtmlPreView::CanGoForward);
    on(ID_WEB_STOP, &CHtmlPreView::StopPage, &CHtmlPreView::CanStop);
    on(ID_WEB_REFRESH, &CHtmlPreView::RefreshPage, &CHtmlPreView::CanRefresh);
    on(ID_WEB_NAVIGATE, &CHtmlPreView::NavigateTypedAddress, &CHtmlPreView::HasTypedAddress);
    on(ID_WEB_NEW_PAGE, &CHtmlPreView::NewPage, &CHtmlPreView::CanAddTab);
    on(ID_WEB_PREV_PAGE, &CHtmlPreView::SelectPrevTab, &CHtmlPreView::HasPrevTab);
    on(ID_WEB_NEXT_PAGE, &CHtmlPreView::SelectNextTab, &CHtmlPreView::HasNextTab);
    on(ID_WEB_CLOSE_PAGE, &CHtmlPreView::CloseCurrentPage, &CHtmlPreView::CanClosePage);
    on(ID_WEB_CLOSE_ALL, &CHtmlPreView::CloseAllPages, &CHtmlPreView::CanCloseAll);
    on(ID_WEB_SAVE_AS, &CHtmlPreView::SavePageAs, &CHtmlPreView::CanSavePage);
    // Add to Tavlex: a folder of a writable file is selected.
    t.SetHandler(ID_WEB_ADD_TO_TAVLEX, [] {
        if (CHtmlPreView* p = ::GetHtmlPreView()) p->AddPageToBookmarks();
    });
    CommandConditions& c = t.Conditions();
    // c refers to the table's own conditions object, captured by reference rather than copied.
    t.SetEnableRule(ID_WEB_ADD_TO_TAVLEX, [&c] {
        return ::GetHtmlPreView() && c.Ask(c.folderSelected) && c.Ask(c.writable);
    });

    // Preview URL.
    t.SetHandler(ID_PREVIEW_URL, [] {
        if (CTavlexView* list = ::GetTavlexView()) list->PreviewSelectedUrl();
    });

    // Explore History: one command per recent URL, ID_RECENT_URL_FIRST to ID_RECENT_URL_LAST.
    auto recent = []() -> CRecentUrlList* {
        CTavlexView* list = ::GetTavlexView();
        return list ? &list->RecentUrls() : nullptr;
    };
    // Slot n gets id ID_RECENT_URL_FIRST + n. For example, n = 2 is enabled only while the list
    // holds at least three entries.
    for (int n = 0; n < CRecentUrlList::kMaxEntries; ++n) {
        const int id = ID_RECENT_URL_FIRST + n;
        t.SetHandler(id, [n] {
            if (CTavlexView* list = ::GetTavlexView()) list->OpenRecentUrl(n);
        });
        t.SetEnableRule(id, [recent, n] {
            CRecentUrlList* r = recent();
            return r && n < r->GetCount();
        });
    }
    // Only menus that already hold the first recent action when this runs are hooked. Each
    // rebuilds its recent entries every time it opens.
    if (QAction* first = t.Action(ID_RECENT_URL_FIRST)) {
        for (QObject* o : first->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(o);
            if (!menu) continue;
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, recent, &t] {
                if (CRecentUrlList* r = recent()) r->UpdateMenu(menu, [&t](int id) { return t.Action(id); });
            });
        }
    }
}

} // namespace shell
