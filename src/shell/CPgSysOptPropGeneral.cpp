/*
 * Builds the General options page as fixed-place group boxes of checkboxes plus one digit-only
 * edit, and binds each control to one of the page's int fields in DoDataExchange. SetCtrlId tags
 * every control with its id, and the ids are the only link between the layout and the fields. The
 * owning options sheet fills the fields before the exchange and reads them after it. A control
 * made without an id, or an id left out of DoDataExchange, is never exchanged.
 */
#include "shell/CPgSysOptPropGeneral.h"

#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace shell {

using uikit::SetCtrlId;

CPgSysOptPropGeneral::CPgSysOptPropGeneral() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("General"));
    resize(420, 316);
    // Each group spans the page width less 8 px on both sides (8 + 404 + 8 = 420). The groups
    // stack down the page: Start-Up 4..116, Close 120..166, File 170..238, URL list view 242..310,
    // all within the height of 316.
    auto group = [this](const char* title, int y, int h) {
        auto* g = new QGroupBox(QString::fromLatin1(title), this);
        g->setGeometry(8, y, 404, h);
        return g;
    };
    // Places a checkbox at x 12 inside its group. Callers space the rows 22 px apart: 20, 42, 64,
    // 86.
    auto check = [](QWidget* parent, int id, const QString& text, int y) {
        auto* c = new QCheckBox(text, parent);
        SetCtrlId(c, id);
        c->setGeometry(12, y, 384, 20);
        return c;
    };
    QGroupBox* start = group("&Start-Up", 4, 112);
    check(start, IDC_AUTORUN, QStringLiteral("&Auto-load Tavlex on Windows Start-Up"), 20);
    check(start, IDC_OPENFILE, QStringLiteral("Auto-&Open the last file at the Tavlex Start-Up"), 42);
    check(start, IDC_MINIRUN, QStringLiteral("&Hide to system tray at the Tavlex Start-Up"), 64);
    // The hidden auto-check box below uses the same y of 86 as this row. It does not clash only
    // because it is never shown.
    check(start, IDC_NOSPLASH, QStringLiteral("&Do not show Splash window at the Tavlex Start-Up"), 86);
    // Carried from the settings back to the settings; the user cannot change it.
    check(start, IDC_AUTOCHECK, QStringLiteral("Start the automatic verification plan after a file is opened"), 86)
        ->hide();
    QGroupBox* close = group("&Close", 120, 46);
    check(close, IDC_CLOSEWND, QStringLiteral("Hide to &system tray on closing window(do not exit)"), 20);
    QGroupBox* file = group("&File", 170, 68);
    check(file, IDC_EXPTREE, QStringLiteral("Auto-e&xpand tree at opening file"), 20);
    auto* recentLabel = new QLabel(QStringLiteral("Recent filelist contains:"), file);
    recentLabel->setGeometry(12, 43, 160, 20);
    auto* recent = new QLineEdit(file);
    SetCtrlId(recent, IDC_RECENTNUM);
    recent->setGeometry(176, 42, 48, 22);
    // The validator accepts only digits and also accepts an empty text, so signs cannot be typed.
    // The 1..15 range is checked by the sheet only on OK: "20" passes here but is refused there.
    recent->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), recent));
    recentLabel->setBuddy(recent);
    (new QLabel(QStringLiteral("files"), file))->setGeometry(230, 43, 60, 20);
    QGroupBox* view = group("URL list &view", 242, 68);
    check(view, IDC_LBPREVIEW, QStringLiteral("&Preview URL in Tavlex on Mouse Click"), 20);
    check(view, IDC_LBOPEN, QStringLiteral("Open URL in browser on Mouse Double-click"), 42);
}

// Runs the base exchange first, then one call per control id. Check handles the 0/1 switches and
// Text handles the recent-file count. The hidden IDC_AUTOCHECK box is exchanged too, so its loaded
// value goes back out unchanged.
void CPgSysOptPropGeneral::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_AUTOCHECK, m_bAutoCheck);
    pDX->Check(IDC_AUTORUN, m_bAutoRun);
    pDX->Check(IDC_CLOSEWND, m_bCloseWnd);
    pDX->Check(IDC_EXPTREE, m_bExpTree);
    pDX->Check(IDC_LBOPEN, m_bLBOpenUrl);
    pDX->Check(IDC_LBPREVIEW, m_bLBPreviewUrl);
    pDX->Check(IDC_MINIRUN, m_bMiniRun);
    pDX->Check(IDC_NOSPLASH, m_bNoSplash);
    pDX->Check(IDC_OPENFILE, m_bOpenFile);
    pDX->Text(IDC_RECENTNUM, m_nRecentFileNum);
}

} // namespace shell
