/*
 * Builds the browse tool bar once, in the fixed order of kButtons: it takes each button's action
 * from the caller and puts an address combo box at the ID_WEB_ADDRESS slot. A process-wide pointer
 * to the bar is set from outside and cleared by the destructor. Choosing an address entry and
 * pressing Enter in the box both go through navigateTyped, which turns them into one deferred call
 * to the preview's NavigateTypedAddress.
 */
#include "uikit/CommandIds.h"
#include "views/CToolBarWnd.h"

#include "uikit/CAddressComboBox.h"
#include "uikit/ControlIds.h"
#include "views/CHtmlPreView.h"

#include <QAction>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Changed only by SetBrowseToolBar and by the destructor, which clears it when it still points at
// the bar being destroyed, so GetBrowseToolBar does not hand out that bar afterwards.
CToolBarWnd* g_bar = nullptr;
// Value 0 in kButtons is read as a separator, so a command whose id is 0 could not appear as a
// button.
constexpr int SEP = 0;
// Buttons of the bar; ID_WEB_ADDRESS is the address box's place.
const int kButtons[] = {ID_WEB_NEW_PAGE, ID_WEB_SAVE_AS, SEP, ID_WEB_HOME, SEP, ID_WEB_BACK, ID_WEB_FORWARD, SEP,
                        ID_WEB_STOP, SEP, ID_WEB_REFRESH, SEP, ID_WEB_ADD_TO_TAVLEX, SEP, ID_WEB_ADDRESS, SEP,
                        ID_WEB_NAVIGATE, SEP, ID_WEB_PREV_PAGE, ID_WEB_NEXT_PAGE, SEP, ID_WEB_CLOSE_PAGE,
                        ID_WEB_CLOSE_ALL};
} // namespace

CToolBarWnd* GetBrowseToolBar() { return g_bar; }
void SetBrowseToolBar(CToolBarWnd* bar) { g_bar = bar; }

CToolBarWnd::CToolBarWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("browseBar"));
    setFixedHeight(kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CToolBarWnd::~CToolBarWnd() {
    // Only clears the pointer when it is this bar, so destroying some other bar leaves the
    // registered one in place.
    if (g_bar == this) g_bar = nullptr;
}

bool CToolBarWnd::CreateToolBar(const std::function<QAction*(int)>& actionFor) {
    // Once a tool bar exists, the call returns true without building anything again.
    if (m_toolBar) return true;
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("browseToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setFixedHeight(kHeight);
    m_toolBar->setMovable(false);
    layout()->addWidget(m_toolBar);

    QStyle* st = style();
    // Fallback icons, used only for actions that have no icon of their own; an id not listed here
    // gets a null icon.
    auto icon = [st](int id) -> QIcon {
        switch (id) {
        case ID_WEB_NEW_PAGE: return st->standardIcon(QStyle::SP_FileIcon);
        case ID_WEB_SAVE_AS: return st->standardIcon(QStyle::SP_DialogSaveButton);
        case ID_WEB_HOME: return st->standardIcon(QStyle::SP_DirHomeIcon);
        case ID_WEB_BACK: return st->standardIcon(QStyle::SP_ArrowBack);
        case ID_WEB_FORWARD: return st->standardIcon(QStyle::SP_ArrowForward);
        case ID_WEB_STOP: return st->standardIcon(QStyle::SP_BrowserStop);
        case ID_WEB_REFRESH: return st->standardIcon(QStyle::SP_BrowserReload);
        case ID_WEB_ADD_TO_TAVLEX: return st->standardIcon(QStyle::SP_FileDialogNewFolder);
        case ID_WEB_NAVIGATE: return st->standardIcon(QStyle::SP_MediaPlay);
        case ID_WEB_PREV_PAGE: return st->standardIcon(QStyle::SP_MediaSeekBackward);
        case ID_WEB_NEXT_PAGE: return st->standardIcon(QStyle::SP_MediaSeekForward);
        case ID_WEB_CLOSE_PAGE: return st->standardIcon(QStyle::SP_DialogCloseButton);
        case ID_WEB_CLOSE_ALL: return st->standardIcon(QStyle::SP_DialogDiscardButton);
        }
        return {};
    };
    for (int id : kButtons) {
        if (id == SEP) {
            m_toolBar->addSeparator();
            continue;
        }
        if (id == ID_WEB_ADDRESS) {
            m_address = new CAddressComboBox(m_toolBar);
            m_address->setObjectName(QStringLiteral("addressBox"));
            uikit::SetCtrlId(m_address, ID_WEB_ADDRESS);
            m_address->setFixedWidth(350);
            m_address->setMaxVisibleItems(12);
            // event() below handles the box's ComboEnterEvent, and this call names this widget as
            // the box's notify target.
            m_address->SetNotifyWnd(this);
            m_toolBar->addWidget(m_address);
            connect(m_address, qOverload<int>(&QComboBox::activated), this, [this] { navigateTyped(); });
            continue;
        }
        // A null actionFor, or a null action for any id, stops the build with false, and the
        // buttons added before it stay on the bar.
        QAction* a = actionFor ? actionFor(id) : nullptr;
        if (!a) return false;
        if (a->icon().isNull()) a->setIcon(icon(id));
        m_toolBar->addAction(a);
    }
    // With the current kButtons the loop always creates the address box before it ends, so
    // reaching this line gives true.
    return m_address != nullptr;
}

void CToolBarWnd::navigateTyped() {
    // Enter can also choose the matching entry: one navigation for both.
    if (m_navigatePending) return;
    // The zero-delay timer runs after the current event finishes, so an Enter that also activates
    // an entry sets the flag once and navigates once; the flag is cleared before the navigation
    // call.
    m_navigatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_navigatePending = false;
        // With no preview view the typed address is dropped without a message.
        if (CHtmlPreView* preview = GetHtmlPreView()) preview->NavigateTypedAddress();
    });
}

bool CToolBarWnd::event(QEvent* e) {
    // The Enter event is consumed here and never passed on to QWidget::event.
    if (e->type() == CAddressComboBox::ComboEnterEvent()) {
        navigateTyped();
        return true;
    }
    return QWidget::event(e);
}
