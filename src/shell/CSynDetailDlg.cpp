/*
 * Lays out the synchronisation details dialog at a fixed size: a browser combo, two rows of label,
 * edit and browse button, import and export checkboxes with setting buttons, and OK/Cancel from
 * AddOkCancelButtons. Every control is tagged with its id. Only the two setting buttons get
 * handlers here; the combo and browse buttons get none. The skin title and the window title are
 * set when the dialog is created.
 */
#include "shell/CSynDetailDlg.h"

#include "impexp/CExportSettingDlg.h"
#include "impexp/CImportSettingDlg.h"
#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "uikit/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using uikit::CSkinBitmaps;

namespace {
// The dialog cannot be resized, so all geometry below is absolute.
constexpr int kSynDetailWidth = 420, kSynDetailHeight = 270;
constexpr int kSynDetailButtonW = 84, kSynDetailButtonH = 26;
} // namespace

CSynDetailDlg::CSynDetailDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    setFixedSize(kSynDetailWidth, kSynDetailHeight);
    // editW leaves 12 px of margin and 34 px on the right for a 28 px browse button plus a 6 px
    // gap.
    const int x0 = kLeft + 12, labelW = 110, editX = x0 + labelW, editW = kSynDetailWidth - kRight - 12 - 34 - editX;
    // Lays out a label, its edit and a "..." button on row y, tagging the edit and the button with
    // the given ids.
    auto row = [&](int y, const QString& label, int editId, int browseId) {
        auto* l = new QLabel(label, this);
        l->setGeometry(x0, y, labelW, 22);
        auto* e = new QLineEdit(this);
        uikit::SetCtrlId(e, editId);
        e->setGeometry(editX, y, editW, 22);
        l->setBuddy(e);
        auto* b = new QPushButton(QStringLiteral("..."), this);
        uikit::SetCtrlId(b, browseId);
        b->setGeometry(editX + editW + 6, y, 28, 22);
    };
    // Rows fall at kTop+10 (browser), +42 (directory), +74 (folder), +110 (import) and +140
    // (export).
    int y = kTop + 10;
    auto* browserLabel = new QLabel(QStringLiteral("&Browser:"), this);
    browserLabel->setGeometry(x0, y, labelW, 22);
    auto* browser = new QComboBox(this);
    uikit::SetCtrlId(browser, IDC_BROWSER);
    browser->setGeometry(editX, y, editW, 22);
    browserLabel->setBuddy(browser);
    row(y += 32, QStringLiteral("&Outside directory:"), IDC_DIRECTORY, IDC_BROWSE_DIR);
    row(y += 32, QStringLiteral("&Folder:"), IDC_FOLDER, IDC_BROWSE_FOLDER);

    y += 36;
    auto* doImport = new QCheckBox(QStringLiteral("Perform &import"), this);
    uikit::SetCtrlId(doImport, IDC_DO_IMPORT);
    doImport->setGeometry(x0, y, 150, 22);
    auto* importSetting = new QPushButton(QStringLiteral("I&mport setting..."), this);
    uikit::SetCtrlId(importSetting, IDC_IMPORT_SETTING);
    // The setting buttons start 20 px right of the 150 px checkboxes.
    importSetting->setGeometry(x0 + 170, y, 130, 24);
    y += 30;
    auto* doExport = new QCheckBox(QStringLiteral("Perform &export"), this);
    uikit::SetCtrlId(doExport, IDC_DO_EXPORT);
    doExport->setGeometry(x0, y, 150, 22);
    auto* exportSetting = new QPushButton(QStringLiteral("E&xport setting..."), this);
    uikit::SetCtrlId(exportSetting, IDC_EXPORT_SETTING);
    exportSetting->setGeometry(x0 + 170, y, 130, 24);

    // The buttons are anchored at the right inset, 10 px above the bottom inset.
    const uikit::OkCancelButtons buttons =
        uikit::AddOkCancelButtons(this, kSynDetailWidth - kRight, kSynDetailHeight - kBottom - kSynDetailButtonH - 10, kSynDetailButtonW, kSynDetailButtonH, true);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    connect(importSetting, &QPushButton::clicked, this, [this] { OnImportSetting(); });
    connect(exportSetting, &QPushButton::clicked, this, [this] { OnExportSetting(); });
}

CSynDetailDlg::~CSynDetailDlg() = default;

// Sets the skin title and the window title to the same text before the base creation runs.
int CSynDetailDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("网址同步详细信息"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

// What the setting dialogs hold is not kept.
void CSynDetailDlg::OnImportSetting() {
    // A modal dialog on the stack. Its result is discarded.
    CImportSettingDlg dlg(this);
    dlg.DoModal();
}

void CSynDetailDlg::OnExportSetting() {
    CExportSettingDlg dlg(this);
    dlg.DoModal();
}
