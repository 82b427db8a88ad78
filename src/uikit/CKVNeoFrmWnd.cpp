#include "uikit/CKVNeoFrmWnd.h"

#include "uikit/CSkinBar.h"
#include "uikit/CWndAnimEffect.h"

#include <QEvent>
#include <QGridLayout>
#include <QMainWindow>

namespace uikit {

CKVNeoFrmWnd::CKVNeoFrmWnd(QWidget* parent) : QWidget(parent) {
    // No system caption or border: the skin bars stand in for them.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setMinimumWidth(kMinWidth);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_top = new CSkinBar(CSkinBar::TopBar, this, this);
    m_left = new CSkinBar(CSkinBar::LeftBar, this, this);
    m_right = new CSkinBar(CSkinBar::RightBar, this, this);
    m_bottom = new CSkinBar(CSkinBar::BottomBar, this, this);
    m_inner = new QMainWindow(this);
    // A main window is a top-level window by construction; this one lives inside the skin.
    m_inner->setWindowFlags(Qt::Widget);
    m_inner->setObjectName(QStringLiteral("innerWindow"));

    // Docked in the order top, left, right, bottom: the top bar spans the
    // whole width, the side bars run down to the bottom edge.
    grid->addWidget(m_top, 0, 0, 1, 3);
    grid->addWidget(m_left, 1, 0, 2, 1);
    grid->addWidget(m_inner, 1, 1);
    grid->addWidget(m_right, 1, 2, 2, 1);
    grid->addWidget(m_bottom, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

CKVNeoFrmWnd::~CKVNeoFrmWnd() = default;

void CKVNeoFrmWnd::SetTopMost(bool on) {
    m_topMost = on;
    if (((windowFlags() & Qt::WindowStaysOnTopHint) != 0) == on) return;
    const bool wasVisible = isVisible();
    const QRect geo = geometry();
    // Changing the flags hides the window; put it back without moving it,
    // and without effects: to the user the window never went.
    ++m_nQuietShows;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (wasVisible) {
        setGeometry(geo);
        show();
    }
    --m_nQuietShows;
}

void CKVNeoFrmWnd::OnSysCommand(int sc) {
    switch (sc) {
    case SC_CLOSE: close(); break;
    case SC_MAXIMIZE: showMaximized(); break;
    case SC_RESTORE: showNormal(); break;
    case SC_MINIMIZE: showMinimized(); break;
    default: break;
    }
}

bool CKVNeoFrmWnd::DestroyWindow() {
    PlayCloseEffect();
    hide();
    deleteLater();
    return true;
}

void CKVNeoFrmWnd::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) m_top->ShowActiveLook(isActiveWindow());
    if (e->type() == QEvent::WindowStateChange) m_top->LayoutPieces();
}

void CKVNeoFrmWnd::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_bClosed = false;
    if (m_nQuietShows == 0) PlayShowEffect(true);
}

void CKVNeoFrmWnd::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (m_nQuietShows == 0 && !m_bClosed) PlayShowEffect(false);
}

void CKVNeoFrmWnd::PlayShowEffect(bool) {
    // The same opening effect as the skinned dialogs, shown or hidden alike.
    CWndAnimEffect effect;
    effect.RunToOpen(frameGeometry());
}

void CKVNeoFrmWnd::PlayCloseEffect() {
    if (!isVisible()) return;
    m_bClosed = true;
    const QRect r = frameGeometry().adjusted(-2, -2, 2, 2);
    const QPoint c = r.center();
    CWndAnimEffect effect;
    effect.ZoomRect(r, QRect(c.x() - 10, c.y() - 10, 20, 20), 10);
}

} // namespace uikit
