/*
 * Both constructors give the page a grey background with CSkinDialog's field colours.
 * EnsureCreated runs OnInitDialog once, which by default loads the data into the controls with
 * UpdateData(false).
 */
#include "uikit/CKVPropteryPage.h"

#include "uikit/CSkinDialog.h"

namespace uikit {

CKVPropteryPage::CKVPropteryPage(int templateId, QWidget* parent) : QWidget(parent), m_nTemplateId(templateId) {
    InitLook();
}

CKVPropteryPage::CKVPropteryPage() { InitLook(); }

CKVPropteryPage::~CKVPropteryPage() = default;

void CKVPropteryPage::InitLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    CSkinDialog::SetFieldColors(pal);
    setPalette(pal);
    setAutoFillBackground(true);
}

bool CKVPropteryPage::EnsureCreated() {
    if (m_bCreated) return true;
    // Set before OnInitDialog, so a nested call returns at once instead of initialising again.
    m_bCreated = true;
    OnInitDialog();
    return true;
}

bool CKVPropteryPage::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // False when any exchange step set m_bFail.
    return !dx.m_bFail;
}

} // namespace uikit
