/*
 * Wires the main frame's panes and commands together and forwards the status and progress calls of
 * the rest of the program to the frame. Install makes the service object, registered globally
 * until the frame is destroyed, creates the bookmark list and the search pane, and gives the list
 * and the folder tree their context menus from static tables. It then registers every command
 * group in the frame's command table. The file queries look up the folder tree on each call.
 * RunSteps runs stepwise work inline for its first moments, then under a cancellable progress
 * dialog.
 */
#include "shell/CFrameServices.h"

#include "impexp/CImpExpProgressDlg.h"
#include "shell/BrowserToolsCommands.h"
#include "shell/CMainFrame.h"
#include "shell/CheckCommands.h"
#include "shell/CommandTable.h"
#include "shell/ImpExpCommands.h"
#include "shell/EditCommands.h"
#include "shell/OptionsCommands.h"
#include "shell/PreviewCommands.h"
#include "uikit/CommandIds.h"
#include "views/CSearchOptionsView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"
#include "platform/CWorkRunner.h"
#include "util/DialogUtil.h"
#include "platform/TimeBudgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>

namespace shell {

namespace {
// The one live instance, set by the constructor and cleared only by that instance's own
// destructor.
CFrameServices* g_services = nullptr;

// Zero marks a separator in both menu tables, so a command id of 0 can never appear in these
// menus.
constexpr int SEP = 0;

// Menu 196, the bookmark list's context menu.
const int kListMenu[] = {ID_NEW_BOOKMARK, ID_EDIT_DELETE, ID_EDIT_RENAME, SEP, ID_PREVIEW_URL, ID_OPEN_URL, SEP,
                         ID_CHECK_URLS, SEP, ID_EDIT_SELECT_ALL, ID_EDIT_INVERT_SELECTION, SEP, ID_URL_STATUS, SEP,
                         ID_URL_LOG, SEP, ID_EDIT_PROPERTY};
// Menu 195, the folder tree's context menu; -1 and -2 open and close a pop-up.
constexpr int POPUP = -1, END = -2;
const struct {
    int id;
    const char* text;
} kTreeMenu[] = {
    {ID_NEW_FOLDER, nullptr}, {ID_EDIT_DELETE, nullptr}, {ID_EDIT_RENAME, nullptr}, {SEP, nullptr},
    {POPUP, "&Import Bookmarks"}, {ID_IMPORT_TAVLEX_FILE, nullptr}, {SEP, nullptr}, {ID_IMPORT_IE, nullptr},
    {ID_IMPORT_NETSCAPE, nullptr}, {ID_IMPORT_OPERA, nullptr}, {ID_IMPORT_MOSAIC, nullptr}, {SEP, nullptr},
    {ID_IMPORT_HTML, nullptr}, {ID_IMPORT_CSV, nullptr}, {SEP, nullptr}, {ID_IMPORT_TYPED_URLS, nullptr},
    {END, nullptr}, {POPUP, "&Export Bookmarks"}, {ID_EXPORT_HTML, nullptr}, {ID_EXPORT_CHM, nullptr},
    {ID_EXPORT_CSV, nullptr}, {SEP, nullptr}, {ID_EXPORT_IE, nullptr}, {ID_EXPORT_NETSCAPE, nullptr},
    {ID_EXPORT_OPERA, nullptr}, {ID_EXPORT_MOSAIC, nullptr}, {END, nullptr}, {SEP, nullptr}, {ID_CHECK_FILE, nullptr},
    {ID_CHECK_FOLDER, nullptr}, {SEP, nullptr}, {ID_EXPAND_FOLDER, nullptr}, {ID_COLLAPSE_FOLDER, nullptr},
    {SEP, nullptr}, {ID_EDIT_PROPERTY, nullptr}, {SEP, nullptr}, {ID_FILE_PROPERTY, nullptr},
};
} // namespace

CFrameServices::CFrameServices(CMainFrame* frame) : m_frame(frame) {
    g_services = this;
    SetFrameServices(this);
}

CFrameServices::~CFrameServices() {
    // Clears the registration only if it is still this object, so an instance made later stays
    // registered.
    if (g_services == this) {
        g_services = nullptr;
        SetFrameServices(nullptr);
    }
}

CFrameServices* CFrameServices::Instance() { return g_services; }

CTavlexView* CFrameServices::Install(CMainFrame* frame) {
    auto* services = new CFrameServices(frame);
    // The services live exactly as long as the frame: the frame's destroyed signal deletes them.
    QObject::connect(frame, &QObject::destroyed, [services] { delete services; });
    auto* list = new CTavlexView;
    list->setObjectName(QStringLiteral("tavlexView"));
    list->Create();
    frame->SetPane(CMainFrame::SlotList, list);
    QPointer<CMainFrame> guard(frame);
    // The guard makes a menu request that arrives after the frame is gone get no menu instead of
    // using a dead frame.
    CKVListView::SetMenuProvider([guard](int menuId, QWidget* parent) -> QMenu* {
        return guard ? BuildContextMenu(guard->Commands(), menuId, parent) : nullptr;
    });
    RegisterListCommands(frame->Commands(), list);

    // The current file's answers come from the folder tree.
    services->connection = [] { return ::GetFolderTreeView() ? ::GetFolderTreeView()->GetConnection() : nullptr; };
    services->folderPath = [] { return ::GetFolderTreeView() ? ::GetFolderTreeView()->GetFolderPath() : QString(); };
    services->hasSelectedItem = [] { return ::GetFolderTreeView() && ::GetFolderTreeView()->HasSelectedItem(); };
    services->readOnly = [] { return ::GetFolderTreeView() && ::GetFolderTreeView()->IsCurFileReadOnly(); };
    // With no folder tree, writing and modifying are allowed, while read-only and
    // has-selected-item answer false.
    services->canWrite = [] { return !::GetFolderTreeView() || ::GetFolderTreeView()->CanWriteCurFile(); };
    services->modifyGate = [] { return !::GetFolderTreeView() || ::GetFolderTreeView()->CheckModifyPassword(); };
    CTabClassView::SetMenuFiller([guard](QMenu& menu, unsigned menuId) {
        if (guard) FillTreeMenu(guard->Commands(), menu, menuId);
    });
    RegisterTreeCommands(frame->Commands());
    RegisterImpExpCommands(frame->Commands());
    RegisterEditCommands(frame->Commands());
    RegisterCheckCommands(frame);
    frame->SetPane(CMainFrame::SlotSearch, new CSearchOptionsView);
    RegisterOptionsCommands(frame->Commands());
    InstallPreviewPanes(frame);
    RegisterBrowserToolsCommands(frame->Commands());
    return list;
}

void CFrameServices::FillTreeMenu(CommandTable& table, QMenu& menu, unsigned menuId) {
    if (menuId != CTabClassView::IDR_FOLDER_MENU) return;
    QMenu* into = &menu;
    // POPUP opens a sub-menu that receives entries until END brings them back to the top menu, so
    // pop-ups nest one level deep. Ids with no action in the table are skipped.
    for (const auto& e : kTreeMenu) {
        if (e.id == POPUP) into = menu.addMenu(QString::fromLatin1(e.text));
        else if (e.id == END) into = &menu;
        else if (e.id == SEP) into->addSeparator();
        else if (QAction* a = table.Action(e.id)) into->addAction(a);
    }
    table.WatchMenu(&menu);
}

void CFrameServices::RegisterTreeCommands(CommandTable& t) {
    auto tree = [] { return ::GetFolderTreeView(); };
    // Handlers capture the table by reference, so the table must outlive them; here it is the
    // frame's own.
    auto on = [&t, tree](int id, std::function<void(CTabClassView*)> fn) {
        t.SetHandler(id, [tree, fn] {
            if (CTabClassView* v = tree()) fn(v);
        });
    };
    on(ID_EXPAND_FOLDER, [](CTabClassView* v) { v->ExpandCurrent(); });
    on(ID_COLLAPSE_FOLDER, [](CTabClassView* v) { v->CollapseCurrent(); });
    on(ID_GO_FORWARD, [](CTabClassView* v) { v->StepHistory(true); });
    on(ID_GO_BACK, [](CTabClassView* v) { v->StepHistory(false); });
    on(ID_GO_PARENT, [](CTabClassView* v) { v->SelectParentFolder(); });
    on(ID_GO_FILE, [](CTabClassView* v) { v->SelectFileItem(); });
    // Only a folder with sub-folders can be expanded or collapsed.
    auto folderWithChildren = [tree] {
        CTabClassView* v = tree();
        if (!v || !v->IsFolderSelected()) return false;
        HTREEITEM item = v->GetSelectedItem();
        // Example: a selected folder with no sub-folders disables both Expand and Collapse.
        return item && item->childCount() > 0;
    };
    t.SetEnableRule(ID_EXPAND_FOLDER, folderWithChildren);
    t.SetEnableRule(ID_COLLAPSE_FOLDER, folderWithChildren);
    t.SetEnableRule(ID_GO_FORWARD, [tree] { return tree() && !tree()->History().IsAtLast(); });
    t.SetEnableRule(ID_GO_BACK, [tree] { return tree() && !tree()->History().IsAtFirst(); });
    // Every history entry has its command; the menu's items run it through the table.
    for (int n = 0; n < CFolderHistory::kMaxEntries; ++n) {
        const int id = ID_HISTORY_FOLDER_FIRST + n;
        if (!t.Contains(id)) continue;
        on(id, [n](CTabClassView* v) { v->SelectHistoryFolder(n); });
        t.SetEnableRule(id, [tree, n] { return tree() && n < tree()->History().GetCount(); });
    }
    // The "Go to" menu lists the history each time it opens.
    if (QAction* placeholder = t.Action(ID_HISTORY_FOLDER_FIRST)) {
        for (QObject* o : placeholder->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(o);
            if (!menu) continue;
            QPointer<QAction> ph(placeholder);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, ph, tree, &t] {
                if (!tree() || !ph) return;
                tree()->History().UpdateMenu(menu, ph, [&t](int n) { t.Execute(ID_HISTORY_FOLDER_FIRST + n); });
            });
        }
    }
}

QMenu* CFrameServices::BuildContextMenu(CommandTable& table, int menuId, QWidget* parent) {
    // Only the list's menu id gets a menu; any other id returns null. The new menu is parented to
    // parent, which therefore owns it.
    if (menuId != CTavlexView::IDR_URL_LIST_MENU) return nullptr;
    auto* menu = new QMenu(parent);
    for (int id : kListMenu) {
        if (id == SEP) menu->addSeparator();
        else if (QAction* a = table.Action(id)) menu->addAction(a);
    }
    table.WatchMenu(menu);
    return menu;
}

void CFrameServices::RegisterListCommands(CommandTable& t, CTavlexView* list) {
    QPointer<CTavlexView> view(list);
    // Members of the base list view, such as SelectAll, convert to this derived member-pointer
    // type. The QPointer makes a handler do nothing once the list is gone.
    auto on = [&t, view](int id, void (CTavlexView::*fn)()) {
        t.SetHandler(id, [view, fn] {
            if (view) (view.data()->*fn)();
        });
    };
    on(ID_VIEW_CYCLE, &CKVListView::CycleViewMode);
    on(ID_EDIT_SELECT_ALL, &CKVListView::SelectAll);
    on(ID_EDIT_INVERT_SELECTION, &CKVListView::InvertSelection);
    on(ID_SORT_BY_NAME, &CTavlexView::SortByName);
    on(ID_SORT_BY_URL, &CTavlexView::SortByUrl);
    on(ID_SORT_BY_LEVEL, &CTavlexView::SortByLevel);
    on(ID_SORT_BY_VALID, &CTavlexView::SortByValid);
    on(ID_VIEW_CUSTOMIZE_COLUMNS, &CTavlexView::CustomizeColumns);
    on(ID_FILE_PRINT, &CTavlexView::OnFilePrint);
    on(ID_FILE_PRINT_DIRECT, &CTavlexView::OnFilePrintDirect);
    on(ID_FILE_PRINT_PREVIEW, &CTavlexView::OnFilePrintPreview);
    // View menu: one radio item per view mode, marked from the list's style.
    const struct {
        int id, mode;
        unsigned style;
    } modes[] = {{ID_VIEW_LARGEICON, 0, CKVListView::LVS_ICON}, {ID_VIEW_SMALLICON, 1, CKVListView::LVS_SMALLICON},
                 {ID_VIEW_LIST, 2, CKVListView::LVS_LIST}, {ID_VIEW_DETAILS, 3, CKVListView::LVS_REPORT}};
    for (const auto& m : modes) {
        t.SetHandler(m.id, [view, mode = m.mode] {
            if (view) view->SetViewMode(mode);
        });
        // A mode's item is checked while the list's style equals that mode's style, so exactly one
        // is checked at a time.
        t.SetCheckRule(m.id, [view, style = m.style] { return view && view->GetListStyle() == style; }, true);
    }
    t.SetRadioGroup({ID_VIEW_LARGEICON, ID_VIEW_SMALLICON, ID_VIEW_LIST, ID_VIEW_DETAILS});
    on(ID_VIEW_ARRANGE_ICONS, &CKVListView::ArrangeIcons);
    t.SetHandler(ID_VIEW_REFRESH, [view] {
        if (view) view->RefreshList();
    });
    // Rename goes to the pane with the focus; the list's part is here.
    CommandConditions& c = t.Conditions();
    // focusOnList may be unset; it is tested before the call so that an unset condition means the
    // list does not rename.
    t.SetHandler(ID_EDIT_RENAME, [view, &c] {
        if (view && c.focusOnList && c.focusOnList()) view->EditSelectedLabel();
    });
    // Until the folder tree renames in place, Rename is the list's alone.
    t.SetEnableRule(ID_EDIT_RENAME, [view, &c] {
        return view && c.Ask(c.focusOnList) && view->HasSelection() && !view->IsReportMode() &&
               (!c.writable || c.Ask(c.writable));
    });
    c.rowsSelected = [view] { return view && view->HasSelection(); };
    c.listInDetails = [view] { return view && view->IsReportMode(); };
    // Filled only when nothing set it before, so an earlier setter's answer is kept.
    if (!c.listActive) c.listActive = [view] { return !view.isNull(); };
    t.SetEnableRule(ID_VIEW_CUSTOMIZE_COLUMNS, [view] { return view && view->IsReportMode(); });
}

// Each status call forwards unchanged to the frame. When made by Install, these services are
// deleted together with the frame, so m_frame stays valid for them.
void CFrameServices::SetCaptionText(const QString& text) { m_frame->SetCaptionText(text); }
int CFrameServices::GetStatusMode() const { return m_frame->StatusMode(); }
void CFrameServices::SetStatusMode(int mode, bool checkAnimation) { m_frame->SetStatusMode(mode, checkAnimation); }
bool CFrameServices::GetCheckAnimation() const { return m_frame->GetCheckAnimation(); }
void CFrameServices::SetStatusText(const QString& text) { m_frame->SetStatusText(text); }
void CFrameServices::SetStatusTexts(const QString& counts, const QString& path) { m_frame->SetStatusTexts(counts, path); }
void CFrameServices::SetProgressText(const QString& text) { m_frame->SetProgressText(text); }
void CFrameServices::SetProgressPos(int percent) { m_frame->SetProgressPos(percent); }
bool CFrameServices::IsPreviewShown() const { return m_frame->IsPreviewShown(); }

// Work that ends within the dialog delay returns true with no dialog. Example: steps that end
// after 120 ms never show it. After the delay, the remaining steps run under the dialog. A step
// returning false means the work is done.
bool CFrameServices::RunSteps(const std::function<bool(StepProgress&)>& step) {
    StepProgress progress;
    // Work done within a moment shows no dialog; the window repaints meanwhile
    // but takes no input until the work is done or the dialog is up.
    const auto pump = [this](QEventLoop::ProcessEventsFlags flags) {
        // A frame hook, when set, replaces the standard event pump.
        if (m_frame->FrameHooks().pumpEvents) m_frame->FrameHooks().pumpEvents(flags);
        else QCoreApplication::processEvents(flags);
    };
    QElapsedTimer clock;
    clock.start();
    // What the command did before its first step (reading the selection, a
    // question) has held the window already: let it draw before the work.
    pump(QEventLoop::ExcludeUserInputEvents);
    do {
        if (!step(progress)) return true;
        pump(QEventLoop::ExcludeUserInputEvents);
    } while (clock.elapsed() < TimeBudget::kDialogDelayMs);
    // The rest under the progress dialog, whose Cancel ends it between two steps.
    CImpExpProgressDlg dlg;
    // No further delay, since the dialog delay has already passed before it is built.
    dlg.SetStartDelay(0);
    dlg.SetCaptions(QStringLiteral("File:"));
    const auto show = [&] {
        dlg.SetTotal(progress.total);
        dlg.SetProgressText(progress.path, progress.folder, progress.item);
        dlg.SetProgress(progress.done);
    };
    bool finished = false;
    dlg.SetWork([&] {
        // Shows the progress reached so far as soon as the dialog is up. The work then runs inside
        // the dialog's modal loop, with events pumped between steps and a stop on Cancel.
        show();
        finished = ::RunSteps(
            [&] {
                if (!step(progress)) return false;
                show();
                return true;
            },
            [] { PumpMessage(); }, [&dlg] { return dlg.IsCancelled(); });
    });
    dlg.DoModal();
    // False if the dialog returns without the work having run; otherwise whatever the stepping
    // loop reported.
    return finished;
}

} // namespace shell
