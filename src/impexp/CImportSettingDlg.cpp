/*
 * Builds the "Import setting" dialog's controls, moves its three member values to and from the
 * check boxes and the radio group, and keeps the two scope radios enabled only while the
 * ignore-duplicates box is checked.
 */
#include "impexp/CImportSettingDlg.h"

#include "impexp/SettingDlgLayout.h"
#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QRadioButton>

// The two scope radios are indented by 20 and the first starts checked. Toggling the ignore box
// re-runs UpdateStates, so the radios follow it at once.
CImportSettingDlg::CImportSettingDlg(QWidget* parent) : CSkinDialog(IDD, parent) {
    SettingDlgLayout layout(this, 330, 210);
    auto* ignore = layout.Check(IDC_IGNORE_DUPLICATES, QStringLiteral("&Ignore duplicate bookmarks"));
    layout.Radio(IDC_IN_FILE, QStringLiteral("Duplicates across the whole &file"), true, 20);
    layout.Radio(IDC_IN_FOLDER, QStringLiteral("Duplicates within the target f&older"), false, 20);
    layout.Check(IDC_ONLY_NEW, QStringLiteral("Import only &new bookmarks"));
    layout.Buttons();
    connect(ignore, &QCheckBox::toggled, this, [this] { UpdateStates(); });
}

int CImportSettingDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Import setting"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CImportSettingDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // Sets the radios' enabled state on open, since the toggle signal only covers later changes.
    UpdateStates();
    return true;
}

void CImportSettingDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Radio(IDC_IN_FILE, m_nDuplicateScope);
    pDX->Check(IDC_IGNORE_DUPLICATES, m_bIgnoreDuplicates);
    pDX->Check(IDC_ONLY_NEW, m_bOnlyNew);
}

void CImportSettingDlg::UpdateStates() {
    const bool on = uikit::FindCtrlAs<QCheckBox>(this, IDC_IGNORE_DUPLICATES)->isChecked();
    // Only the two scope radios follow the box; IDC_ONLY_NEW stays enabled either way.
    for (int id : {IDC_IN_FILE, IDC_IN_FOLDER}) uikit::FindCtrl(this, id)->setEnabled(on);
}
