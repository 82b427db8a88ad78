/*
 * Lets the user turn the monitor on and pick its target folder in a fixed-size dialog with a check
 * box, a read-only path, a browse button and OK/Cancel. The folder id is kept both in m_lFolderId
 * and as the path edit's user data: OnInitDialog copies the field into the edit, browsing updates
 * both, and OnOK checks the edit's copy. DoDataExchange moves the check state and path text
 * between the controls and the public members. OK is refused with a message while the folder id is
 * not positive.
 */
#include "views/CMonitorSettingDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "util/DialogUtil.h"
#include "views/CSelectFolderDlg.h"
#include "uikit/DialogButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using uikit::CSkinBitmaps;

namespace {
constexpr int kMonitorWidth = 380, kMonitorHeight = 180;
constexpr int kMonitorButtonW = 84, kMonitorButtonH = 26;

// Gives the button the skin dialog's face colour as its button colour.
void Grey(QPushButton* b) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, uikit::CSkinDialog::FaceColor());
    b->setPalette(pal);
}
} // namespace

CMonitorSettingDlg::CMonitorSettingDlg(CQDDBConnect* connection, QWidget* parent)
    : CSkinDialog(IDD, parent), m_pConnection(connection) {
    setFixedSize(kMonitorWidth, kMonitorHeight);
    const int x0 = kLeft + 12;
    auto* enable = new QCheckBox(QStringLiteral("&Enable monitor"), this);
    uikit::SetCtrlId(enable, IDC_ENABLE);
    enable->setGeometry(x0, kTop + 10, 200, 22);
    auto* label = new QLabel(QStringLiteral("&Folder:"), this);
    label->setGeometry(x0, kTop + 44, 50, 22);
    auto* path = new QLineEdit(this);
    uikit::SetCtrlId(path, IDC_FOLDER_PATH);
    path->setReadOnly(true);
    // The path width leaves 12 pixels of margin and 32 for the browse button, which sits 6 pixels
    // after it and is 26 wide.
    const int pathX = x0 + 54, pathW = kMonitorWidth - kRight - 12 - 32 - pathX;
    path->setGeometry(pathX, kTop + 44, pathW, 22);
    label->setBuddy(path);
    m_btnBrowse = new QPushButton(this);
    uikit::SetCtrlId(m_btnBrowse, IDC_BROWSE);
    m_btnBrowse->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnBrowse->setToolTip(QStringLiteral("Select folder"));
    m_btnBrowse->setGeometry(pathX + pathW + 6, kTop + 43, 26, 24);
    Grey(m_btnBrowse);

    // OK and Cancel are anchored to the right margin, 10 pixels above the bottom margin.
    const uikit::OkCancelButtons buttons =
        uikit::AddOkCancelButtons(this, kMonitorWidth - kRight, kMonitorHeight - kBottom - kMonitorButtonH - 10, kMonitorButtonW, kMonitorButtonH, true);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
}

CMonitorSettingDlg::~CMonitorSettingDlg() = default;

int CMonitorSettingDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Monitor setting"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CMonitorSettingDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    SetDlgItemUserData(this, IDC_FOLDER_PATH, m_lFolderId);
    return true;
}

void CMonitorSettingDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Check(IDC_ENABLE, m_bMonitor);
    pDX->Text(IDC_FOLDER_PATH, m_strFolderPath);
}

void CMonitorSettingDlg::OnBrowseFolder() {
    CSelectFolderDlg dlg(m_pConnection, this);
    dlg.SetFolderId(GetDlgItemUserData(this, IDC_FOLDER_PATH));
    // Cancelling the folder dialog leaves the path, user data and id unchanged.
    if (dlg.DoModal() != platform::IDOK) return;
    if (auto* path = uikit::FindCtrlAs<QLineEdit>(this, IDC_FOLDER_PATH)) path->setText(dlg.GetFolderPath());
    SetDlgItemUserData(this, IDC_FOLDER_PATH, dlg.GetFolderId());
    m_lFolderId = dlg.GetFolderId();
}

void CMonitorSettingDlg::OnOK() {
    // The default id of -1 blocks OK until a folder is chosen or SetFolderId gave a positive id.
    if (GetDlgItemUserData(this, IDC_FOLDER_PATH) <= 0) {
        platform::TxMessageBox(QStringLiteral("You must select a folder!"), QStringLiteral("Tavlex"), platform::MB_OK,
                               this);
        return;
    }
    CSkinDialog::OnOK();
}
