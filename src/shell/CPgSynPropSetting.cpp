/*
 * Builds the settings page of the synchronisation sheet as two group boxes at fixed positions: one
 * holds the automatic check box with an interval combo box, the other holds two check boxes for
 * closing and opening files. DoDataExchange pairs each control, found by its id, with one member:
 * the three boxes as check states and the combo box as a selected index.
 */
#include "shell/CPgSynPropSetting.h"

#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

CPgSynPropSetting::CPgSynPropSetting() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Synchronization settings"));
    resize(470, 210);
    auto* autoGroup = new QGroupBox(QStringLiteral("Automatic synchronization"), this);
    uikit::SetCtrlId(autoGroup, IDC_GROUP_AUTO);
    autoGroup->setGeometry(10, 8, 450, 90);
    auto* autoBox = new QCheckBox(QStringLiteral("&Specify automatic synchronization"), this);
    uikit::SetCtrlId(autoBox, IDC_AUTO);
    autoBox->setGeometry(22, 30, 330, 22);
    auto* every = new QLabel(QStringLiteral("Synchronize addresses automatically every"), this);
    every->setGeometry(22, 62, 290, 22);
    auto* interval = new QComboBox(this);
    uikit::SetCtrlId(interval, IDC_INTERVAL);
    interval->setGeometry(316, 62, 60, 22);
    every->setBuddy(interval);
    (new QLabel(QStringLiteral("minutes"), this))->setGeometry(384, 62, 60, 22);

    auto* whenGroup = new QGroupBox(QStringLiteral("Synchronize with files"), this);
    uikit::SetCtrlId(whenGroup, IDC_GROUP_WHEN);
    whenGroup->setGeometry(10, 108, 450, 90);
    auto* onClose = new QCheckBox(QStringLiteral("Synchronize when a file is &closed"), this);
    uikit::SetCtrlId(onClose, IDC_ON_CLOSE);
    onClose->setGeometry(22, 132, 330, 22);
    auto* onOpen = new QCheckBox(QStringLiteral("Synchronize when a file is &opened"), this);
    uikit::SetCtrlId(onOpen, IDC_ON_OPEN);
    onOpen->setGeometry(22, 162, 330, 22);
}

void CPgSynPropSetting::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_AUTO, m_bAutoSyn);
    pDX->Check(IDC_ON_CLOSE, m_bSynOnClose);
    pDX->Check(IDC_ON_OPEN, m_bSynOnOpen);
    // An index of -1, the member's starting value, stands for no selected item.
    pDX->CBIndex(IDC_INTERVAL, m_nInterval);
}
