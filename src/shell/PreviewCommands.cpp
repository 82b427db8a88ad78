#include "shell/PreviewCommands.h"

#include "shell/CMainFrame.h"
#include "shell/CWebEngineHtmlPage.h"
#include "shell/CommandTable.h"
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
constexpr int kTabMenuSep = 0;
// Menu 205, the preview tabs' context menu.
const int kTabMenu[] = {32880, 32888, kTabMenuSep, 32875, 32876, 32877, 32878, 32879, kTabMenuSep, 32886, 32887};
} // namespace

void InstallPreviewPanes(CMainFrame* frame) {
    if (shell::HaveWebEngine() && !CKVHtmlView::HasPageFactory())
        CKVHtmlView::SetPageFactory(&shell::CreateWebEngineHtmlPage);
    CommandTable& t = frame->Commands();

    auto* info = new CUrlInfoFrmView;
    QPointer<CMainFrame> guard(frame);
    info->SetCloseHandler([guard] {
        if (guard) guard->ShowInfoPane(false);
    });
    frame->SetPane(CMainFrame::SlotUrlInfo, info);

    auto* bar = new CToolBarWnd;
    bar->CreateToolBar([&t](int id) { return t.Action(id); });
    frame->SetPane(CMainFrame::SlotBrowseBar, bar);
    SetBrowseToolBar(bar);

    auto* preview = new CHtmlPreView;
    preview->SetAddressBox(bar->AddressBox());
    frame->SetPane(CMainFrame::SlotPreview, preview);
    SetHtmlPreView(preview);
    CHtmlPreView::SetMenuProvider([guard](QWidget* parent) -> QMenu* {
        if (!guard) return nullptr;
        auto* menu = new QMenu(parent);
        for (int id : kTabMenu) {
            if (id == kTabMenuSep) menu->addSeparator();
            else if (QAction* a = guard->Commands().Action(id)) menu->addAction(a);
        }
        guard->Commands().UpdatePass();
        return menu;
    });
    preview->SetAddRecord([](const QString& name, const QString& url) {
        CTavlexView* list = ::GetTavlexView();
        CTabClassView* tree = ::GetFolderTreeView();
        const long folderId = tree ? tree->GetSelectedFolderId() : -1;
        if (!list || !tree || !tree->IsFolderSelected() || folderId <= 0 || url.isEmpty()) return;
        // The page becomes a bookmark like every new one, from the bookmark defaults.
        if (list->AddUrlRecord(name, url, folderId, std::nullopt)) list->RefreshList();
    });
    preview->OnInitialUpdate();
    RegisterPreviewCommands(t);
}

void RegisterPreviewCommands(CommandTable& t) {
    auto on = [&t](int id, void (CHtmlPreView::*fn)(), bool (CHtmlPreView::*rule)() const) {
        t.SetHandler(id, [fn] {
            if (CHtmlPreView* p = ::GetHtmlPreView()) (p->*fn)();
        });
        t.SetEnableRule(id, [rule] {
            CHtmlPreView* p = ::GetHtmlPreView();
            return p && (p->*rule)();
        });
    };
    on(CHtmlPreView::ID_GO_HOME, &CHtmlPreView::GoHome, &CHtmlPreView::CanGoHome);
    on(CHtmlPreView::ID_GO_BACK, &CHtmlPreView::GoBack, &CHtmlPreView::CanGoBack);
    on(CHtmlPreView::ID_GO_FORWARD, &CHtmlPreView::GoForward, &CHtmlPreView::CanGoForward);
    on(CHtmlPreView::ID_STOP, &CHtmlPreView::StopPage, &CHtmlPreView::CanStop);
    on(CHtmlPreView::ID_REFRESH, &CHtmlPreView::RefreshPage, &CHtmlPreView::CanRefresh);
    on(CHtmlPreView::ID_NAVIGATE, &CHtmlPreView::NavigateTypedAddress, &CHtmlPreView::HasTypedAddress);
    on(CHtmlPreView::ID_NEW_PAGE, &CHtmlPreView::NewPage, &CHtmlPreView::CanAddTab);
    on(CHtmlPreView::ID_PREV_PAGE, &CHtmlPreView::SelectPrevTab, &CHtmlPreView::HasPrevTab);
    on(CHtmlPreView::ID_NEXT_PAGE, &CHtmlPreView::SelectNextTab, &CHtmlPreView::HasNextTab);
    on(CHtmlPreView::ID_CLOSE_PAGE, &CHtmlPreView::CloseCurrentPage, &CHtmlPreView::CanClosePage);
    on(CHtmlPreView::ID_CLOSE_ALL, &CHtmlPreView::CloseAllPages, &CHtmlPreView::CanCloseAll);
    on(CHtmlPreView::ID_SAVE_AS, &CHtmlPreView::SavePageAs, &CHtmlPreView::CanSavePage);
    // Add to Tavlex: a folder of a writable file is selected.
    t.SetHandler(CHtmlPreView::ID_ADD_TO_TAVLEX, [] {
        if (CHtmlPreView* p = ::GetHtmlPreView()) p->AddPageToBookmarks();
    });
    CommandConditions& c = t.Conditions();
    t.SetEnableRule(CHtmlPreView::ID_ADD_TO_TAVLEX, [&c] {
        return ::GetHtmlPreView() && c.Ask(c.folderSelected) && c.Ask(c.writable);
    });

    // Preview URL.
    t.SetHandler(32913, [] {
        if (CTavlexView* list = ::GetTavlexView()) list->PreviewSelectedUrl();
    });

    // Explore History: one command per recent URL, 34990 to 34999.
    auto recent = []() -> CRecentUrlList* {
        CTavlexView* list = ::GetTavlexView();
        return list ? &list->RecentUrls() : nullptr;
    };
    for (int n = 0; n < CRecentUrlList::kMaxEntries; ++n) {
        const int id = CRecentUrlList::kFirstCommand + n;
        t.SetHandler(id, [n] {
            if (CTavlexView* list = ::GetTavlexView()) list->OpenRecentUrl(n);
        });
        t.SetEnableRule(id, [recent, n] {
            CRecentUrlList* r = recent();
            return r && n < r->GetCount();
        });
    }
    if (QAction* first = t.Action(CRecentUrlList::kFirstCommand)) {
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
