/*
 * Builds a fixed-size chooser dialog with a path edit, a browse button, an optional subdirectory
 * check box and OK/Cancel, all placed at absolute coordinates. The caller sets the mode fields
 * before DoModal. OnInitDialog then picks the label texts and the check box's visibility from
 * those fields. DoDataExchange moves the path and the check box to m_strPath and m_bIncludeSubdir.
 * Browse opens a directory, save or open picker, chosen by m_bDirMode and m_bExportMode, and
 * writes the choice back with native separators.
 */
#include "impexp/CImpExpDirDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "uikit/DialogButtons.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using uikit::CSkinBitmaps;
using uikit::SetCtrlId;
using uikit::AddOkCancelButtons;
using uikit::OkCancelButtons;

namespace {
constexpr int kDirDlgWidth = 420, kDirDlgHeight = 190;
constexpr int kX = 22, kDirDlgButtonW = 84, kDirDlgButtonH = 26;
} // namespace

CImpExpDirDlg::CImpExpDirDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    setFixedSize(kDirDlgWidth, kDirDlgHeight);
    // Gives a button a filled background in the face colour.
    auto grey = [](QPushButton* b) {
        b->setAutoFillBackground(true);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, FaceColor());
        b->setPalette(pal);
    };
    m_dirLabel = new QLabel(this);
    SetCtrlId(m_dirLabel, IDC_DIR_LABEL);
    m_dirLabel->setGeometry(kX, 58, 300, 18);
    m_pathEdit = new QLineEdit(this);
    SetCtrlId(m_pathEdit, IDC_PATH);
    // Leaves 34 pixels, plus a 12-pixel margin, before the right border: room for the 6-pixel gap
    // and the 28-pixel browse button placed after the edit.
    m_pathEdit->setGeometry(kX, 80, kDirDlgWidth - kRight - 12 - kX - 34, 24);
    m_dirLabel->setBuddy(m_pathEdit);
    m_btnBrowse = new QPushButton(this);
    SetCtrlId(m_btnBrowse, IDC_BROWSE);
    m_btnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnBrowse->setToolTip(QStringLiteral("Browse"));
    // Worked out from the edit's geometry, so a change to the edit's width moves the button with
    // it.
    m_btnBrowse->setGeometry(m_pathEdit->geometry().right() + 6, 79, 28, 26);
    grey(m_btnBrowse);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    m_checkSubdir = new QCheckBox(QStringLiteral("&Include subdirectory"), this);
    SetCtrlId(m_checkSubdir, IDC_INCLUDE_SUBDIR);
    m_checkSubdir->setGeometry(kX, 110, 250, 20);
    // The settings of the hidden button: no task reads them.
    m_settingsLabel = new QLabel(this);
    SetCtrlId(m_settingsLabel, IDC_SETTINGS_LABEL);
    m_settingsLabel->hide();
    m_btnSettings = new QPushButton(this);
    SetCtrlId(m_btnSettings, IDC_SETTINGS);
    m_btnSettings->hide();

    // Puts the buttons 8 pixels above the bottom margin: 190 - kBottom - 26 - 8.
    const int buttonY = kDirDlgHeight - kBottom - kDirDlgButtonH - 8;
    const OkCancelButtons buttons = AddOkCancelButtons(this, kDirDlgWidth - kRight, buttonY, kDirDlgButtonW, kDirDlgButtonH, false);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    grey(m_btnOk);
    grey(m_btnCancel);
}

int CImpExpDirDlg::OnCreate(int cx, int cy) {
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CImpExpDirDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // Read here rather than in the constructor, because the caller sets the mode fields between
    // construction and DoModal.
    m_checkSubdir->setVisible(m_bShowSubdir);
    m_dirLabel->setText(m_bExportMode ? QStringLiteral("&Destination directory:") : QStringLiteral("&Source directory:"));
    m_settingsLabel->setText(m_bExportMode ? QStringLiteral("&Export setting:") : QStringLiteral("&Import setting:"));
    m_btnSettings->setText(m_bExportMode ? QStringLiteral("E&xport setting:") : QStringLiteral("I&mport setting"));
    m_pathEdit->setFocus();
    return false;
}

void CImpExpDirDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Check(IDC_INCLUDE_SUBDIR, m_bIncludeSubdir);
    pDX->Text(IDC_PATH, m_strPath);
}

QString CImpExpDirDlg::FileFilter() const {
    // The pattern serves as both the filter's label and the filter itself; for example, "*.htm"
    // gives "*.htm (*.htm)".
    return QStringLiteral("%1 (%2)").arg(m_strFilePattern, m_strFilePattern);
}

void CImpExpDirDlg::OnBrowse() {
    const QString current = m_pathEdit->text();
    QString chosen;
    // Directory mode takes precedence over export mode; an import file gets an open picker and an
    // export file a save picker.
    if (m_bDirMode)
        chosen = platform::TxGetExistingDirectory(this, QStringLiteral("Select directory:"), current);
    else if (m_bExportMode)
        chosen = platform::TxGetSaveFileName(this, Title(), current, FileFilter());
    else
        chosen = platform::TxGetOpenFileName(this, Title(), current, FileFilter());
    // A cancelled picker returns an empty string, which leaves the typed path unchanged.
    if (!chosen.isEmpty()) m_pathEdit->setText(QDir::toNativeSeparators(chosen));
}
