/*
 * Gives a QDialog the create, initialise, run and destroy cycle of a framework dialog. DoModal
 * calls Create, which runs OnCreate and then OnInitDialog; exec runs the dialog, and DestroyWindow
 * follows unless the window was already destroyed. Enter, Esc and the close box all go through
 * OnOK or OnCancel, so a subclass validates in one place. m_bEnding marks the hides caused by
 * ending or destroying, so hideEvent reports only other hides to OnShowWindow.
 */
#include "uikit/CTxDialog.h"

#include "platform/MessageSeam.h"
#include "uikit/CommandDispatcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

namespace uikit {

CTxDialog::CTxDialog(int templateId, QWidget* parent) : QDialog(parent), m_nTemplateId(templateId) {}

CTxDialog::~CTxDialog() = default;

bool CTxDialog::Create() {
    // A second call runs neither OnCreate nor OnInitDialog again; it only reports whether the
    // window still stands.
    if (m_bCreated) return !m_bDestroyed;
    m_bCreated = true;
    m_bDestroyed = false;
    if (OnCreate(width(), height()) == -1) {
        m_bDestroyed = true;
        return false;
    }
    OnInitDialog();
    return !m_bDestroyed;
}

int CTxDialog::DoModal() {
    if (!Create()) return -1;
    // A dialog made without a parent belongs to the dialog in front, else to
    // the main window, as a framework dialog does: the window manager keeps
    // it above its owner.
    if (!parentWidget()) {
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner || owner == this || !owner->isVisible()) owner = GetMainWnd();
        if (owner && owner->window() != this && owner->isVisible()) {
            // winId forces a native window, so windowHandle is not null and the owner can be set
            // before exec shows the dialog.
            winId();
            if (QWindow* h = windowHandle()) h->setTransientParent(owner->window()->windowHandle());
        }
    }
    m_bInModal = true;
    const int result = exec();
    m_bInModal = false;
    // Skipped when OnInitDialog or a handler already destroyed the window during the run.
    if (!m_bDestroyed) DestroyWindow();
    return result;
}

bool CTxDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool CTxDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFail;
}

void CTxDialog::EndDialog(int result) { done(result); }

void CTxDialog::done(int r) {
    // The earlier value is restored rather than cleared, so a done called from inside
    // DestroyWindow leaves DestroyWindow's own flag set.
    const bool was = m_bEnding;
    m_bEnding = true;
    QDialog::done(r);
    m_bEnding = was;
}

void CTxDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(platform::IDOK);
}

void CTxDialog::OnCancel() { EndDialog(platform::IDCANCEL); }

bool CTxDialog::DestroyWindow() {
    if (isVisible()) {
        const bool was = m_bEnding;
        m_bEnding = true;
        if (m_bInModal) done(-1);
        hide();
        m_bEnding = was;
    }
    m_bDestroyed = true;
    return true;
}

void CTxDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) OnShowWindow(true);
}

void CTxDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!e->spontaneous() && !m_bEnding) OnShowWindow(false);
}

void CTxDialog::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) OnActivate(isActiveWindow() ? WA_ACTIVE : WA_INACTIVE);
}

void CTxDialog::closeEvent(QCloseEvent* e) {
    // The window's close box and Alt+F4 act as Cancel.
    e->ignore();
    OnCancel();
}

} // namespace uikit
