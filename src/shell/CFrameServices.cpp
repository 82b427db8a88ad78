#include "shell/CFrameServices.h"

#include "shell/CMainFrame.h"
#include "shell/CommandTable.h"
#include "views/CTavlexView.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace shell {

namespace {
CFrameServices* g_services = nullptr;
constexpr int SEP = 0;

// Menu 196, the bookmark list's context menu.
const int kListMenu[] = {32794, 32797, 32796, SEP, 32913, 32850, SEP, 32918, SEP,
                         57642, 32801, SEP, 32852, SEP, 32855, SEP, 32803};
} // namespace

CFrameServices::CFrameServices(CMainFrame* frame) : m_frame(frame) {
    g_services = this;
    SetFrameServices(this);
}

CFrameServices::~CFrameServices() {
    if (g_services == this) {
        g_services = nullptr;
        SetFrameServices(nullptr);
    }
}

CFrameServices* CFrameServices::Instance() { return g_services; }

CTavlexView* CFrameServices::Install(CMainFrame* frame) {
    auto* services = new CFrameServices(frame);
    QObject::connect(frame, &QObject::destroyed, [services] { delete services; });
    auto* list = new CTavlexView;
    list->setObjectName(QStringLiteral("tavlexView"));
    list->Create();
    frame->SetPane(CMainFrame::SlotList, list);
    QPointer<CMainFrame> guard(frame);
    CKVListView::SetMenuProvider([guard](int menuId, QWidget* parent) -> QMenu* {
        return guard ? BuildContextMenu(guard->Commands(), menuId, parent) : nullptr;
    });
    RegisterListCommands(frame->Commands(), list);
    return list;
}

QMenu* CFrameServices::BuildContextMenu(CommandTable& table, int menuId, QWidget* parent) {
    if (menuId != CTavlexView::IDR_URL_LIST_MENU) return nullptr;
    auto* menu = new QMenu(parent);
    for (int id : kListMenu) {
        if (id == SEP) menu->addSeparator();
        else if (QAction* a = table.Action(id)) menu->addAction(a);
    }
    table.UpdatePass();
    return menu;
}

void CFrameServices::RegisterListCommands(CommandTable& t, CTavlexView* list) {
    QPointer<CTavlexView> view(list);
    auto on = [&t, view](int id, void (CTavlexView::*fn)()) {
        t.SetHandler(id, [view, fn] {
            if (view) (view.data()->*fn)();
        });
    };
    on(CKVListView::ID_VIEW_CYCLE, &CKVListView::CycleViewMode);
    on(CKVListView::ID_EDIT_SELECT_ALL, &CKVListView::SelectAll);
    on(CKVListView::ID_EDIT_INVERT_SELECTION, &CKVListView::InvertSelection);
    on(CTavlexView::ID_SORT_BY_NAME, &CTavlexView::SortByName);
    on(CTavlexView::ID_SORT_BY_URL, &CTavlexView::SortByUrl);
    on(CTavlexView::ID_SORT_BY_LEVEL, &CTavlexView::SortByLevel);
    on(CTavlexView::ID_SORT_BY_VALID, &CTavlexView::SortByValid);
    on(CKVListView::ID_VIEW_CUSTOMIZE_COLUMNS, &CTavlexView::CustomizeColumns);
    on(CTavlexView::ID_FILE_PRINT, &CTavlexView::OnFilePrint);
    on(CTavlexView::ID_FILE_PRINT_DIRECT, &CTavlexView::OnFilePrintDirect);
    on(CTavlexView::ID_FILE_PRINT_PREVIEW, &CTavlexView::OnFilePrintPreview);
    t.SetHandler(CTavlexView::ID_VIEW_REFRESH, [view] {
        if (view) view->RefreshList();
    });
    // Rename goes to the pane with the focus; the list's part is here.
    CommandConditions& c = t.Conditions();
    t.SetHandler(CKVListView::ID_EDIT_RENAME, [view, &c] {
        if (view && c.focusOnList && c.focusOnList()) view->EditSelectedLabel();
    });
    c.rowsSelected = [view] { return view && view->HasSelection(); };
    c.listInDetails = [view] { return view && view->IsReportMode(); };
    if (!c.listActive) c.listActive = [view] { return !view.isNull(); };
    t.SetEnableRule(CKVListView::ID_VIEW_CUSTOMIZE_COLUMNS, [view] { return view && view->IsReportMode(); });
}

void CFrameServices::SetCaptionText(const QString& text) { m_frame->SetCaptionText(text); }
int CFrameServices::GetStatusMode() const { return m_frame->StatusMode(); }
void CFrameServices::SetStatusMode(int mode, bool checkAnimation) { m_frame->SetStatusMode(mode, checkAnimation); }
bool CFrameServices::GetCheckAnimation() const { return m_frame->GetCheckAnimation(); }
void CFrameServices::SetStatusText(const QString& text) { m_frame->SetStatusText(text); }
void CFrameServices::SetStatusTexts(const QString& counts, const QString& path) { m_frame->SetStatusTexts(counts, path); }
void CFrameServices::SetProgressText(const QString& text) { m_frame->SetProgressText(text); }
void CFrameServices::SetProgressPos(int percent) { m_frame->SetProgressPos(percent); }
bool CFrameServices::IsPreviewShown() const { return m_frame->IsPreviewShown(); }

} // namespace shell
