/*
 * Holds a tab widget of CKVHtmlView pages, with the tab bar at the bottom, and passes each browse
 * command to whichever tab is current. One preview is reachable through a file-level pointer that
 * the destructor clears. One menu provider, shared by every instance, builds the tab bar's
 * right-click menu. Tab insertion and removal, changes of the current tab, edits in the address
 * box and command-state changes of the current view all emit browseStateChanged, so the enable
 * rules can be read again. Navigate also keeps the address box's list, adding only addresses that
 * no item already begins with.
 */
#include "views/CHtmlPreView.h"

#include "platform/MessageSeam.h"
#include "uikit/CAddressComboBox.h"
#include "util/TextUtil.h"
#include "views/CKVHtmlView.h"
#include "views/IFrameServices.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>

namespace {
// Set by SetHtmlPreView; the destructor clears it only while it still points at the view being
// destroyed.
CHtmlPreView* g_preview = nullptr;
// A function-local static, so the provider exists on first use whatever the static initialisation
// order is, and every instance shares it.
CHtmlPreView::MenuProvider& Provider() {
    static CHtmlPreView::MenuProvider provider;
    return provider;
}
const QString kBlank = QStringLiteral("about:blank");
} // namespace

CHtmlPreView* GetHtmlPreView() { return g_preview; }
void SetHtmlPreView(CHtmlPreView* view) { g_preview = view; }

CHtmlPreView::CHtmlPreView(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("htmlPreview"));
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    // Lets eventFilter catch right-button presses on the tab bar.
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, &CHtmlPreView::browseStateChanged);
}

// The tab count feeds the Can and Has rules, so every insertion and every removal signals a
// change.
void CHtmlPreView::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    emit browseStateChanged();
}

void CHtmlPreView::tabRemoved(int index) {
    QTabWidget::tabRemoved(index);
    emit browseStateChanged();
}

void CHtmlPreView::SetAddressBox(CAddressComboBox* box) {
    // Cuts every connection from the old box to this view, so edits in it no longer emit
    // browseStateChanged.
    if (m_address) disconnect(m_address, nullptr, this, nullptr);
    m_address = box;
    if (!box) return;
    connect(box, &QComboBox::currentTextChanged, this, &CHtmlPreView::browseStateChanged);
    connect(box, &QComboBox::editTextChanged, this, &CHtmlPreView::browseStateChanged);
}

void CHtmlPreView::OnCommandStateChanged(CKVHtmlView* view) {
    // A background tab's back or forward state does not change the commands, so only the current
    // view's change is signalled.
    if (view && view == GetCurrentTabView()) emit browseStateChanged();
}

CHtmlPreView::~CHtmlPreView() {
    if (g_preview == this) g_preview = nullptr;
}

void CHtmlPreView::SetMenuProvider(MenuProvider provider) { Provider() = std::move(provider); }

void CHtmlPreView::OnInitialUpdate() {
    if (count() == 0) NewTab();
}

CKVHtmlView* CHtmlPreView::NewTab() {
    auto* view = new CKVHtmlView(this);
    // The tab is labelled and tipped with about:blank until OnTitleChanged renames it.
    const int index = addTab(view, kBlank);
    setTabToolTip(index, kBlank);
    setCurrentIndex(index);
    // addTab appends, so the new tab sits at count() - 1; qobject_cast gives null if that widget
    // is not a CKVHtmlView.
    return GetTabView(count() - 1);
}

IHtmlPage* CHtmlPreView::OpenNewWindowTab() {
    // The tab limit is New Page's only: the page being read stays as it is.
    CKVHtmlView* view = NewTab();
    return view ? view->Page() : nullptr;
}

CKVHtmlView* CHtmlPreView::GetTabView(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return qobject_cast<CKVHtmlView*>(widget(index));
}

CKVHtmlView* CHtmlPreView::GetCurrentTabView() const { return GetTabView(currentIndex()); }

int CHtmlPreView::FindTab(const QWidget* view) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i) == view) return i;
    return -1;
}

QString CHtmlPreView::GetCurrentUrl() const {
    CKVHtmlView* view = GetCurrentTabView();
    return view ? view->GetLocationURL() : QString();
}

void CHtmlPreView::Navigate(const QString& address) {
    if (m_address) m_address->setEditText(address);
    CKVHtmlView* view = GetCurrentTabView();
    // With no tabs open, navigating opens one first.
    if (!view) view = NewTab();
    if (m_address && !address.isEmpty()) {
        bool known = false;
        for (int i = 0; i < m_address->count() && !known; ++i)
            known = m_address->itemText(i).startsWith(address, Qt::CaseInsensitive);
        if (!known) {
            m_address->addItem(address);
            m_address->setEditText(address);
        }
    }
    if (view) view->Navigate2(address);
}

void CHtmlPreView::NavigateTypedAddress() {
    if (!IsAvailable()) {
        TellNotAvailable(this);
        return;
    }
    Navigate(m_address ? m_address->currentText() : QString());
}

bool CHtmlPreView::IsAvailable() { return CKVHtmlView::HasPageFactory(); }

void CHtmlPreView::TellNotAvailable(QWidget* owner) {
    platform::TxMessageBox(QStringLiteral("The web preview is not available: the web engine is missing or "
                                          "cannot run here (it does not run as root)."),
                           QString(), platform::MB_OK | platform::MB_ICONINFORMATION, owner);
}

bool CHtmlPreView::HasTypedAddress() const { return m_address && !m_address->currentText().isEmpty(); }

bool CHtmlPreView::CanGoBack() const {
    CKVHtmlView* view = GetCurrentTabView();
    return view && view->CanGoBack();
}

bool CHtmlPreView::CanGoForward() const {
    CKVHtmlView* view = GetCurrentTabView();
    return view && view->CanGoForward();
}

void CHtmlPreView::GoHome() {
    if (CKVHtmlView* v = GetCurrentTabView()) v->GoHome();
}
void CHtmlPreView::GoBack() {
    if (CKVHtmlView* v = GetCurrentTabView()) v->GoBack();
}
void CHtmlPreView::GoForward() {
    if (CKVHtmlView* v = GetCurrentTabView()) v->GoForward();
}
void CHtmlPreView::StopPage() {
    if (CKVHtmlView* v = GetCurrentTabView()) v->Stop();
}
void CHtmlPreView::RefreshPage() {
    if (CKVHtmlView* v = GetCurrentTabView()) v->Refresh();
}

void CHtmlPreView::NewPage() {
    // Once kMaxTabs (30) tabs are open, no new page opens.
    if (!CanAddTab()) return;
    if (CKVHtmlView* v = NewTab()) v->GoHome();
}

void CHtmlPreView::SelectPrevTab() {
    if (HasPrevTab()) setCurrentIndex(currentIndex() - 1);
}

void CHtmlPreView::SelectNextTab() {
    if (HasNextTab()) setCurrentIndex(currentIndex() + 1);
}

void CHtmlPreView::CloseCurrentPage() {
    // CanClosePage needs at least two tabs, so this never closes the last one.
    if (!CanClosePage()) return;
    QWidget* w = widget(currentIndex());
    // The tab is removed first and its widget deleted after, because removeTab leaves the page
    // widget alive.
    removeTab(currentIndex());
    delete w;
}

void CHtmlPreView::removeAllTabs() {
    while (count() > 0) {
        QWidget* w = widget(0);
        removeTab(0);
        delete w;
    }
}

void CHtmlPreView::CloseAllPages() {
    // Leaves one fresh blank tab, so there is always at least one tab.
    removeAllTabs();
    NewTab();
}

void CHtmlPreView::SavePageAs() {
    CKVHtmlView* view = GetCurrentTabView();
    if (!view || !view->HasPage()) return;
    QString name = view->GetLocationName();
    // Characters not allowed in file names, and control characters, become underscores: the title
    // "a/b: c" gives "a_b_ c".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) name = QStringLiteral("page");
    const QString path = platform::TxGetSaveFileName(this, QStringLiteral("Save Web Page"), name + QStringLiteral(".html"),
                                                     QStringLiteral("Web Page, complete (*.html;*.htm)"),
                                                     QStringLiteral("html"));
    if (path.isEmpty()) return;
    // The engine saves in the background; the message waits for its outcome.
    QPointer<CHtmlPreView> self(this);
    view->Page()->SaveAs(path, [self](bool saved) {
        if (!saved)
            platform::TxMessageBox(QStringLiteral("The page could not be saved."), QStringLiteral("error"),
                                   platform::MB_OK | platform::MB_ICONERROR, self.data());
    });
}

void CHtmlPreView::AddPageToBookmarks() {
    CKVHtmlView* view = GetCurrentTabView();
    if (!view) return;
    // Nothing is added when the password check fails or when no AddRecord was set.
    if (!FrameServices().CheckModifyPassword()) return;
    if (m_addRecord) m_addRecord(view->GetLocationName(), view->GetLocationURL());
}

QString CHtmlPreView::TabLabel(const QString& title) {
    // A title longer than kTitleLength is cut and marked. A 25-character title shows its first 20
    // characters plus "...", while a 20-character title shows unchanged.
    const QString head = LeftChars(title, kTitleLength);
    return head.size() == title.size() ? title : head + QStringLiteral("...");
}

void CHtmlPreView::OnTitleChanged(CKVHtmlView* view) {
    // A view that is not one of the tabs is ignored.
    const int index = FindTab(view);
    if (index < 0) return;
    const QString title = view->GetLocationName();
    // The tooltip keeps the full title; only the tab text is shortened.
    setTabToolTip(index, title);
    // A tab text takes "&" for a mnemonic; a title shows as written.
    setTabText(index, TabLabel(title).replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool CHtmlPreView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tabBar() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            // The tab under the cursor becomes the current tab, then the menu.
            const int index = tabBar()->tabAt(me->position().toPoint());
            if (index >= 0) setCurrentIndex(index);
            if (Provider()) {
                if (QMenu* menu = Provider()(this)) {
                    // The menu frees itself when it closes.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    menu->popup(me->globalPosition().toPoint());
                }
            }
            // A right press is consumed even when no menu is built, so the tab bar does not act on
            // it further.
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, e);
}
