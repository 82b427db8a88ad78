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
CToolBarWnd* g_bar = nullptr;
constexpr int SEP = 0;
// Buttons of the bar; 32881 is the address box's place.
const int kButtons[] = {32883, 32888, SEP, 32875, SEP, 32876, 32877, SEP, 32878, SEP, 32879, SEP, 32880, SEP,
                        32881, SEP, 32882, SEP, 32884, 32885, SEP, 32886, 32887};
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
    if (g_bar == this) g_bar = nullptr;
}

bool CToolBarWnd::CreateToolBar(const std::function<QAction*(int)>& actionFor) {
    if (m_toolBar) return true;
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("browseToolBar"));
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setFixedHeight(kHeight);
    m_toolBar->setMovable(false);
    layout()->addWidget(m_toolBar);

    QStyle* st = style();
    auto icon = [st](int id) -> QIcon {
        switch (id) {
        case 32883: return st->standardIcon(QStyle::SP_FileIcon);
        case 32888: return st->standardIcon(QStyle::SP_DialogSaveButton);
        case 32875: return st->standardIcon(QStyle::SP_DirHomeIcon);
        case 32876: return st->standardIcon(QStyle::SP_ArrowBack);
        case 32877: return st->standardIcon(QStyle::SP_ArrowForward);
        case 32878: return st->standardIcon(QStyle::SP_BrowserStop);
        case 32879: return st->standardIcon(QStyle::SP_BrowserReload);
        case 32880: return st->standardIcon(QStyle::SP_FileDialogNewFolder);
        case 32882: return st->standardIcon(QStyle::SP_MediaPlay);
        case 32884: return st->standardIcon(QStyle::SP_MediaSeekBackward);
        case 32885: return st->standardIcon(QStyle::SP_MediaSeekForward);
        case 32886: return st->standardIcon(QStyle::SP_DialogCloseButton);
        case 32887: return st->standardIcon(QStyle::SP_DialogDiscardButton);
        }
        return {};
    };
    for (int id : kButtons) {
        if (id == SEP) {
            m_toolBar->addSeparator();
            continue;
        }
        if (id == kAddressId) {
            m_address = new CAddressComboBox(m_toolBar);
            m_address->setObjectName(QStringLiteral("addressBox"));
            uikit::SetCtrlId(m_address, kAddressId);
            m_address->setFixedWidth(350);
            m_address->setMaxVisibleItems(12);
            m_address->SetNotifyWnd(this);
            m_toolBar->addWidget(m_address);
            connect(m_address, qOverload<int>(&QComboBox::activated), this, [this] { navigateTyped(); });
            continue;
        }
        QAction* a = actionFor ? actionFor(id) : nullptr;
        if (!a) return false;
        if (a->icon().isNull()) a->setIcon(icon(id));
        m_toolBar->addAction(a);
    }
    return m_address != nullptr;
}

void CToolBarWnd::navigateTyped() {
    // Enter can also choose the matching entry: one navigation for both.
    if (m_navigatePending) return;
    m_navigatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_navigatePending = false;
        if (CHtmlPreView* preview = GetHtmlPreView()) preview->NavigateTypedAddress();
    });
}

bool CToolBarWnd::event(QEvent* e) {
    if (e->type() == CAddressComboBox::ComboEnterEvent()) {
        navigateTyped();
        return true;
    }
    return QWidget::event(e);
}
