/*
 * Builds the "Export setting" dialog's controls in code. DoDataExchange moves the two check boxes
 * and the two radio groups into the int members; each group is bound by its first button's id. The
 * two match radios are enabled only while the Overwrite box is checked. This is set once after
 * initialisation and again on each toggle.
 */
#include "impexp/CExportSettingDlg.h"

#include "impexp/SettingDlgLayout.h"
#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QRadioButton>

CExportSettingDlg::CExportSettingDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    SettingDlgLayout layout(this, 330, 290);
    auto* overwrite = layout.Check(IDC_OVERWRITE, QStringLiteral("&Overwrite bookmarks that exist already"));
    layout.Radio(IDC_SAME_NAME, QStringLiteral("Same &name"), true, 20);
    layout.Radio(IDC_SAME_ADDRESS, QStringLiteral("Same &address"), false, 20);
    layout.Check(IDC_ONLY_NEW, QStringLiteral("Export only n&ew bookmarks"));
    layout.Radio(IDC_SINGLE_DIR, QStringLiteral("Into a &single directory"), true, 0);
    layout.Radio(IDC_DIR_TREE, QStringLiteral("Into a directory &tree"), false, 0);
    layout.Buttons();
    // Every toggle of Overwrite enables or disables the same-name and same-address radios.
    connect(overwrite, &QCheckBox::toggled, this, [this] { UpdateStates(); });
}

int CExportSettingDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Export setting"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CExportSettingDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // Runs after the base initialisation, so the match radios start in step with the Overwrite
    // box.
    UpdateStates();
    return true;
}

void CExportSettingDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Check(IDC_OVERWRITE, m_bOverwrite);
    pDX->Check(IDC_ONLY_NEW, m_bOnlyNew);
    // The layout radios form one group, and the value 0 or 1 follows the meanings given in the
    // header.
    pDX->Radio(IDC_SINGLE_DIR, m_nLayout);
    pDX->Radio(IDC_SAME_NAME, m_nMatch);
}

void CExportSettingDlg::UpdateStates() {
    const bool on = uikit::FindCtrlAs<QCheckBox>(this, IDC_OVERWRITE)->isChecked();
    for (int id : {IDC_SAME_NAME, IDC_SAME_ADDRESS}) uikit::FindCtrl(this, id)->setEnabled(on);
}
