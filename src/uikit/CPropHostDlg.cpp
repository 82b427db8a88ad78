/*
 * Hosts a property sheet in a skinned dialog with Save as Default, OK, Cancel and Help buttons.
 * AddPage puts each page into the sheet and into m_pages, and the dialog deletes the pages and the
 * sheet in the destructor or in DestroyWindow. OnInitDialog creates the sheet, sizes the dialog
 * around it, centres it, puts skin icons on the buttons and lines them up along the bottom. OK
 * first has the sheet apply, then asks OnSheetOK, and closes only if both agree; Cancel closes
 * when OnSheetCancel agrees.
 */
#include "uikit/CPropHostDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CDlgUnits.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/CKVPropteryPage.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "uikit/CommandDispatcher.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace uikit {

CPropHostDlg::CPropHostDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    // The template's buttons; their places are set in OnInitDialog.
    const int w = CDlgUnits::X(50), wide = CDlgUnits::X(70);
    m_btnSaveDefault = MakeButton(IDC_SAVEDEFAULT, QStringLiteral("&Save as Default"), wide);
    m_btnCancel = MakeButton(platform::IDCANCEL, QStringLiteral("&Cancel"), w);
    m_btnOK = MakeButton(platform::IDOK, QStringLiteral("&Ok"), w);
    m_btnHelp = MakeButton(IDC_HELPBTN, QStringLiteral("&Help"), w);
    // OK is the only default button; MakeButton turns autoDefault off on all four, so moving focus
    // does not change which button is default.
    m_btnOK->setDefault(true);
    m_pSheet = new CKVPropShtCtrl;
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnSaveDefault, &QPushButton::clicked, this, [this] { OnSaveAsDefault(); });
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { OnSheetHelp(); });
}

CPropHostDlg::~CPropHostDlg() {
    // After DestroyWindow, m_pages is empty and m_pSheet is null, so nothing here is deleted
    // twice.
    qDeleteAll(m_pages);
    delete m_pSheet;
}

QPushButton* CPropHostDlg::MakeButton(int id, const QString& text, int width) {
    auto* b = new QPushButton(text, this);
    SetCtrlId(b, id);
    b->setAutoDefault(false);
    b->resize(width, CDlgUnits::Y(14));
    return b;
}

bool CPropHostDlg::AddPage(CKVPropteryPage* page) {
    m_pSheet->AddPage(page);
    m_pages.push_back(page);
    return true;
}

void CPropHostDlg::ActivateAllPages() {
    if (!m_pSheet) return;
    // Going from the last page to the first visits every page and leaves page 0 active.
    for (int i = m_pSheet->GetPageCount() - 1; i >= 0; --i) m_pSheet->SetActivePage(i);
}

CKVPropteryPage* CPropHostDlg::GetPage(int index) const { return m_pSheet ? m_pSheet->GetPage(index) : nullptr; }

bool CPropHostDlg::UpdateAllPages(bool save) {
    if (!m_pSheet) return true;
    // This stops at the first page whose UpdateData fails, so pages with lower indexes are not
    // updated.
    for (int i = m_pSheet->GetPageCount() - 1; i >= 0; --i) {
        CKVPropteryPage* page = m_pSheet->GetPage(i);
        if (page && !page->UpdateData(save)) return false;
    }
    return true;
}

void CPropHostDlg::ShowSaveDefaultButton(bool show) {
    m_bShowSaveDefault = show;
    m_btnSaveDefault->setVisible(show);
}

void CPropHostDlg::ShowHelpButton(bool show) {
    m_bShowHelp = show;
    m_btnHelp->setVisible(show);
    // m_bShifted records whether OK and Cancel have moved right by their own width into Help's
    // place. They move only when that state changes, so repeated calls do not drift them.
    if (show && m_bShifted) {
        m_btnOK->move(m_btnOK->x() - m_btnOK->width(), m_btnOK->y());
        m_btnCancel->move(m_btnCancel->x() - m_btnCancel->width(), m_btnCancel->y());
        m_bShifted = false;
    } else if (!show && !m_bShifted) {
        m_btnOK->move(m_btnOK->x() + m_btnOK->width(), m_btnOK->y());
        m_btnCancel->move(m_btnCancel->x() + m_btnCancel->width(), m_btnCancel->y());
        m_bShifted = true;
    }
}

bool CPropHostDlg::DestroyWindow() {
    qDeleteAll(m_pages);
    // Clearing the list and nulling the sheet leaves the destructor nothing to delete.
    m_pages.clear();
    delete m_pSheet;
    m_pSheet = nullptr;
    return CSkinDialog::DestroyWindow();
}

void CPropHostDlg::DoDataExchange(CDataExchange* pDX) { CSkinDialog::DoDataExchange(pDX); }

bool CPropHostDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // With no sheet, the dialog is torn down and initialisation stops.
    if (!m_pSheet) {
        DestroyWindow();
        return false;
    }
    // The check against GetPageIndex keeps pages already added by AddPage from entering the sheet
    // twice.
    for (CKVPropteryPage* page : m_pages)
        if (page && m_pSheet->GetPageIndex(page) < 0) m_pSheet->AddPage(page);
    if (!m_pSheet->Create(this)) {
        DestroyWindow();
        return false;
    }
    // The dialog is the sheet plus 20 pixels wide and 85 high, and the sheet sits at (7, 45)
    // inside it.
    const QSize size = m_pSheet->size() + QSize(20, 85);
    setFixedSize(size);
    LayoutSkin(size.width(), size.height());
    m_pSheet->move(7, 45);

    // Centre on the owner (or the screen when there is none).
    QWidget* owner = parentWidget() ? parentWidget()->window() : GetMainWnd();
    // A hidden owner is not used; the dialog falls back to the primary screen's available area.
    QRect around = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (around.isEmpty())
        if (QScreen* s = QGuiApplication::primaryScreen()) around = s->availableGeometry();
    // For example, an area of (0, 0, 1920, 1080) has centre (959, 539), so a 400x300 dialog moves
    // to (759, 389).
    if (!around.isEmpty()) move(around.center() - QPoint(size.width() / 2, size.height() / 2));

    struct {
        QPushButton* button;
        int bitmap;
    } const faces[] = {{m_btnSaveDefault, CSkinBitmaps::IDB_SAVEDEFAULT},
                       {m_btnOK, CSkinBitmaps::IDB_OK},
                       {m_btnCancel, CSkinBitmaps::IDB_CANCEL},
                       {m_btnHelp, CSkinBitmaps::IDB_HELP}};
    for (const auto& f : faces) {
        f.button->setIcon(QIcon(CSkinBitmaps::Load(f.bitmap)));
        f.button->setIconSize(QSize(16, 16));
        // As wide as the icon and the text need, so that neither is cut.
        f.button->resize(f.button->size().expandedTo(f.button->sizeHint()));
        QPalette pal = f.button->palette();
        pal.setColor(QPalette::Button, FaceColor());
        f.button->setPalette(pal);
    }
    // The buttons sit 38 pixels above the bottom. OK, Cancel and Help are right-aligned with
    // 5-pixel gaps and sized by OK's width W: with cx 400 and W 80, they land at 133, 218 and 303.
    const int y = size.height() - 38, cx = size.width(), W = m_btnOK->width();
    m_btnSaveDefault->move(17, y);
    m_btnOK->move(cx - 17 - 3 * W - 10, y);
    m_btnCancel->move(cx - 17 - 2 * W - 5, y);
    m_btnHelp->move(cx - 17 - W, y);
    for (const auto& f : faces) {
        // Raising keeps the buttons above the sheet and skin widgets created earlier.
        f.button->raise();
        f.button->update();
    }
    // Save as Default starts hidden, and a later ShowSaveDefaultButton(true) brings it back.
    ShowSaveDefaultButton(false);
    return true;
}

void CPropHostDlg::OnShowWindow(bool show) {
    CSkinDialog::OnShowWindow(show);
    // Help's visibility is applied again on each show, which also shifts OK and Cancel when Help
    // is hidden.
    ShowHelpButton(m_bShowHelp);
}

void CPropHostDlg::OnActivate(int state) {
    ShowActiveLook(state != WA_INACTIVE);
    if (!m_pSheet) return;
    // Both kinds of activation reach the sheet as WA_CLICKACTIVE.
    const int sheetState = (state == WA_ACTIVE || state == WA_CLICKACTIVE) ? WA_CLICKACTIVE : WA_INACTIVE;
    // The queued call runs after this activation is handled, and the QPointer makes it do nothing
    // if the sheet was deleted in the meantime.
    QPointer<CKVPropShtCtrl> sheet = m_pSheet;
    QMetaObject::invokeMethod(
        this, [sheet, sheetState] { if (sheet) sheet->OnActivate(sheetState); }, Qt::QueuedConnection);
}

void CPropHostDlg::OnOK() {
    // A page that refused its data has shown why; asking again would repeat the message.
    if (m_pSheet && !m_pSheet->PressButton(PSBTN_APPLYNOW)) return;
    // The dialog closes only when OnSheetOK also agrees.
    if (OnSheetOK()) CSkinDialog::OnOK();
}

void CPropHostDlg::OnCancel() {
    if (OnSheetCancel()) CSkinDialog::OnCancel();
}

} // namespace uikit
