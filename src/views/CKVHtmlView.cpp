/*
 * A preview tab's widget that owns one page object, made through a factory shared by every view,
 * and passes navigation commands on to it. Navigate2, GoBack, GoForward and GoHome create the page
 * when it is missing. Stop and Refresh act only on a page that already exists. The page reports
 * its events back to this view, which sends progress and completion to the frame's status bar, and
 * command-state, title and new-window events to the owning preview pane.
 */
#include "views/CKVHtmlView.h"

#include "platform/SettingsStore.h"
#include "views/CHtmlPreView.h"
#include "views/IFrameServices.h"

#include <QVBoxLayout>

namespace {
// A function-local static, so the factory is built on first use whatever order the statics of
// other files start in; every view reads this one factory.
CKVHtmlView::PageFactory& Factory() {
    static CKVHtmlView::PageFactory factory;
    return factory;
}
} // namespace

CKVHtmlView::CKVHtmlView(CHtmlPreView* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The white window background shows until a page widget is added to the layout, and stays if
    // no page can be made.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

CKVHtmlView::~CKVHtmlView() = default;

void CKVHtmlView::SetPageFactory(PageFactory factory) { Factory() = std::move(factory); }
bool CKVHtmlView::HasPageFactory() { return bool(Factory()); }

QString CKVHtmlView::HomePage() {
    return platform::SettingsStore::instance().GetProfileString(QStringLiteral("SystemOption"),
                                                                QStringLiteral("HomePage"),
                                                                QStringLiteral("about:blank"));
}

IHtmlPage* CKVHtmlView::Page() {
    // The view passes itself both as the event sink and as the parent. If there is no factory, or
    // the factory returns null, m_page stays empty and the next call tries again.
    if (!m_page && Factory()) {
        m_page.reset(Factory()(this, this));
        if (m_page && m_page->Widget()) layout()->addWidget(m_page->Widget());
    }
    return m_page.get();
}

QString CKVHtmlView::GetLocationName() const { return m_page ? m_page->LocationName() : QString(); }
QString CKVHtmlView::GetLocationURL() const { return m_page ? m_page->LocationUrl() : QString(); }

void CKVHtmlView::Navigate2(const QString& url) {
    if (IHtmlPage* p = Page()) p->Navigate(url);
}
void CKVHtmlView::GoBack() {
    if (IHtmlPage* p = Page()) p->GoBack();
}
void CKVHtmlView::GoForward() {
    if (IHtmlPage* p = Page()) p->GoForward();
}
void CKVHtmlView::GoHome() {
    if (IHtmlPage* p = Page()) p->GoHome(HomePage());
}
void CKVHtmlView::Stop() {
    // Stop and Refresh never create a page, because a view with none has nothing loaded to stop or
    // reload.
    if (m_page) m_page->Stop();
}
void CKVHtmlView::Refresh() {
    if (m_page) m_page->Refresh();
}

void CKVHtmlView::OnNavigateComplete2(const QString&) {
    IFrameServices& frame = FrameServices();
    frame.SetStatusMode(0, frame.GetCheckAnimation());
}

int CKVHtmlView::ProgressPercent(long progress, long progressMax) {
    // A progressMax below 100 would make the divisor below zero, and a negative progress is
    // unknown. Example: 4500 of 9000 gives 4500 / 90 = 50, 9050 of 9000 gives 100, and 120 of 150
    // gives 120 / 1, capped at 100.
    if (progressMax < 100 || progress < 0) return -1;
    return int(qMin(100L, progress / (progressMax / 100)));
}

void CKVHtmlView::OnProgressChange(long progress, long progressMax) {
    IFrameServices& frame = FrameServices();
    // The mode is switched only when it differs, not at every progress event.
    if (frame.GetStatusMode() != IFrameServices::StatusProgress)
        frame.SetStatusMode(IFrameServices::StatusProgress, frame.GetCheckAnimation());
    const int percent = ProgressPercent(progress, progressMax);
    if (percent >= 0) frame.SetProgressPos(percent);
}

void CKVHtmlView::OnCommandStateChange(long command, bool enable) {
    // Any other command leaves both flags as they are, but the owner is still told.
    if (command == CSC_NAVIGATEFORWARD) m_bCanGoForward = enable;
    else if (command == CSC_NAVIGATEBACK) m_bCanGoBack = enable;
    if (m_owner) m_owner->OnCommandStateChanged(this);
}

void CKVHtmlView::OnTitleChange(const QString&) {
    if (m_owner) m_owner->OnTitleChanged(this);
}

// The page of the new tab opened by the owner, or null when there is no owner.
IHtmlPage* CKVHtmlView::OnNewWindow2() { return m_owner ? m_owner->OpenNewWindowTab() : nullptr; }
