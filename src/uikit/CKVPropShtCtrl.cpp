/*
 * Collects pages with AddPage, then Create parents them, sizes the sheet to the largest page and
 * adds one tab per page. Switching tabs goes through SetActivePage, which asks the old page's
 * OnKillActive before showing and initialising the new one. A one-shot 80 ms timer then makes the
 * tab strip owner-drawn and exposes it through TabCtrl. Pages are held by QPointer, so deleted
 * pages read as null and are skipped.
 */
#include "uikit/CKVPropShtCtrl.h"

#include "uikit/CKVPropteryPage.h"
#include "uikit/COwnerTabCtrl.h"
#include "uikit/CTxDialog.h"

#include <QPainter>
#include <QTimerEvent>

namespace uikit {

namespace {
constexpr int kPad = 4;  // between the page frame and the page
}

// No parent and no caption; Create supplies the parent later.
CKVPropShtCtrl::CKVPropShtCtrl() { Init(); }

CKVPropShtCtrl::CKVPropShtCtrl(const QString& caption, QWidget* parent, int firstPage)
    : QWidget(parent), m_nFirstPage(firstPage) {
    setWindowTitle(caption);
    Init();
}

CKVPropShtCtrl::~CKVPropShtCtrl() = default;

void CKVPropShtCtrl::Init() {
    QPalette pal = palette();
    // Window and Button both get grey 207, and the background is filled with it.
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    setPalette(pal);
    setAutoFillBackground(true);
}

void CKVPropShtCtrl::AddPage(CKVPropteryPage* page) {
    // Null and duplicate pages are ignored. Before Create a page is only recorded; after it, the
    // page also gets a tab, but the page area keeps the size computed by Create.
    if (!page || m_pages.contains(page)) return;
    m_pages.push_back(page);
    if (m_bCreated) {
        page->setParent(this);
        page->hide();
        m_pTab->addTab(page->windowTitle());
    }
}

CKVPropteryPage* CKVPropShtCtrl::GetPage(int index) const {
    // Null for an index out of range and for a page that has been deleted.
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

int CKVPropShtCtrl::GetPageIndex(const CKVPropteryPage* page) const {
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page) return i;
    return -1;
}

QRect CKVPropShtCtrl::PageRect() const {
    const int tabH = m_pTab ? m_pTab->sizeHint().height() : 0;
    // With a tab strip 24 high and pages of 300 x 200 this is (5, 28, 300, 200).
    return QRect(kPad + 1, tabH + kPad, m_pageSize.width(), m_pageSize.height());
}

bool CKVPropShtCtrl::Create(QWidget* parent) {
    // A second call changes nothing and still returns true.
    if (m_bCreated) return true;
    setParent(parent);
    m_pTab = new COwnerTabCtrl(this);
    QSize largest(0, 0);
    for (const auto& page : m_pages) {
        if (!page) continue;
        page->setParent(this);
        page->hide();
        // A page with an empty or invalid size is measured by its size hint.
        const QSize s = page->size().isValid() && !page->size().isEmpty() ? page->size() : page->sizeHint();
        largest = largest.expandedTo(s);
        m_pTab->addTab(page->windowTitle());
    }
    m_pageSize = largest;
    const int tabH = m_pTab->sizeHint().height();
    m_pTab->setGeometry(kPad, 0, largest.width() + 2, tabH);
    // With a largest page of 300 x 200 and tabH 24, the strip spans x 4..305 and the sheet is 310
    // x 232.
    resize(largest.width() + 2 * kPad + 2, tabH + largest.height() + 2 * kPad);
    // Every way the strip changes tabs (click, keys, wheel) switches the
    // page; a page that refuses to be left keeps its tab selected.
    connect(m_pTab, &QTabBar::currentChanged, this, [this](int index) {
        // -1 arrives when no tab is current; the same index means nothing changed.
        if (index < 0 || index == m_nActive) return;
        if (!SetActivePage(index)) {
            // Blocked so that restoring the old tab does not re-enter this handler.
            QSignalBlocker block(m_pTab);
            m_pTab->setCurrentIndex(m_nActive);
        }
    });
    m_bCreated = true;
    // The timer is handled in timerEvent.
    m_nTimer = startTimer(80);
    show();
    // The first page is clamped into range: 5 with three pages gives 2, and a negative value gives
    // 0.
    if (!m_pages.isEmpty()) SetActivePage(qBound(0, m_nFirstPage, int(m_pages.size()) - 1));
    return true;
}

bool CKVPropShtCtrl::SetActivePage(int index) {
    CKVPropteryPage* page = GetPage(index);
    // Fails before Create and for an invalid index.
    if (!page || !m_bCreated) return false;
    if (index == m_nActive) return true;
    if (CKVPropteryPage* old = GetActivePage()) {
        // A refusing page stays visible and active; the tab handler then puts its tab back.
        if (!old->OnKillActive()) return false;
        old->hide();
    }
    m_nActive = index;
    page->setGeometry(PageRect());
    // OnInitDialog runs only on the first activation, after the page has been placed.
    page->EnsureCreated();
    page->show();
    {
        // Blocked so that the currentChanged handler does not call SetActivePage again.
        QSignalBlocker block(m_pTab);
        m_pTab->setCurrentIndex(index);
    }
    page->OnSetActive();
    return true;
}

bool CKVPropShtCtrl::PressButton(int button) {
    // Any button other than PSBTN_APPLYNOW returns false.
    if (button != PSBTN_APPLYNOW) return false;
    if (CKVPropteryPage* active = GetActivePage())
        if (!active->OnKillActive()) return false;
    for (const auto& page : m_pages)
        if (page && page->IsCreated()) page->OnApply();
    return true;
}

void CKVPropShtCtrl::OnActivate(int state) {
    if (state == WA_INACTIVE) return;
    if (CKVPropteryPage* page = GetActivePage()) {
        // Without a remembered focus widget, the first visible, enabled, tab-focusable child in
        // findChildren order gets the focus.
        if (QWidget* f = page->focusWidget()) f->setFocus();
        else
            for (QWidget* w : page->findChildren<QWidget*>())
                if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus();
                    break;
                }
    }
}

void CKVPropShtCtrl::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_nTimer && m_pTab) {
        // One-shot: the timer is killed on its first firing, and TabCtrl returns nullptr until
        // then.
        killTimer(m_nTimer);
        m_nTimer = 0;
        m_bTabAttached = true;
        m_pTab->SetOwnerDraw(true);
        m_pTab->SetTextColors(QColor(0, 0, 0), QColor(0, 0, 0));
        m_pTab->update();
    }
    QWidget::timerEvent(e);
}

void CKVPropShtCtrl::paintEvent(QPaintEvent*) {
    // The page frame under the tabs.
    QPainter p(this);
    // For the page rect (5, 28, 300, 200) the frame runs x 1..307 and y 25..230, light on the top
    // and left and grey on the right and bottom.
    const QRect r = PageRect().adjusted(-kPad, -kPad + 1, kPad - 1, kPad - 1);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace uikit
