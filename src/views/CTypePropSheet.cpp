/*
 * Runs the folder property dialog around m_record, using one edit page. On init the page is added,
 * filled from the record (from defaults for a new folder) and its controls refreshed. OK validates
 * the input, copies the page back into the record and then lets the host finish. Save-as-default
 * copies the controls into the record and stores the record as the defaults.
 */
#include "views/CTypePropSheet.h"

#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "views/CPgTypePropEdit.h"

CTypePropSheet::CTypePropSheet() : CPropHostDlg(nullptr) {}

CTypePropSheet::~CTypePropSheet() = default;

int CTypePropSheet::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Folder property"));
    setWindowTitle(Title());
    return CPropHostDlg::OnCreate(cx, cy);
}

bool CTypePropSheet::OnInitDialog() {
    m_pEdit = new CPgTypePropEdit;
    AddPage(m_pEdit);
    CPropHostDlg::OnInitDialog();
    ActivateAllPages();
    RecordToPages();
    return true;
}

void CTypePropSheet::RecordToPages() {
    // For a new folder, the defaults replace whatever the caller put into m_record.
    if (m_nExisting == 0) LoadDefaults();
    m_pEdit->m_strName = m_record.strName;
    m_pEdit->m_strParentPath = m_record.strParentPath;
    m_pEdit->SetParentId(m_record.lParentId);
    m_pEdit->m_lFolderId = m_record.lTypeId;
    m_pEdit->SetKeywords(m_record.strKeywords);
    // Only 'Y' ticks the box; 'N', a blank or any other character leaves it clear.
    m_pEdit->m_bNeedPwd = m_record.cNeedPwd == QLatin1Char('Y') ? 1 : 0;
    m_pEdit->m_strNotes = m_record.strNotes;
    UpdateAllPages(false);
}

void CTypePropSheet::PagesToRecord() {
    m_record.strName = m_pEdit->m_strName;
    m_record.strParentPath = m_pEdit->m_strParentPath;
    m_record.lParentId = m_pEdit->GetParentId();
    m_record.strKeywords = m_pEdit->GetKeywords();
    // Written back as a Y/N character, the reverse of the mapping in RecordToPages.
    m_record.cNeedPwd = QLatin1Char(BoolToYN(m_pEdit->m_bNeedPwd != 0));
    m_record.strNotes = m_pEdit->m_strNotes;
}

bool CTypePropSheet::Validate() {
    // UpdateAllPages(true) moves control values into the page members, and a failed exchange stops
    // the OK.
    if (!UpdateAllPages(true)) return false;
    if (m_pEdit->m_strName.isEmpty()) {
        platform::TxMessageBox(QStringLiteral("Please enter folder name!"), QString(), platform::MB_OK, this);
        return false;
    }
    return true;
}

bool CTypePropSheet::OnSheetOK() {
    if (!Validate()) return false;
    PagesToRecord();
    return CPropHostDlg::OnSheetOK();
}

void CTypePropSheet::SaveDefaults() {
    // m_record itself is changed here, so the page's values remain in it even if the dialog is
    // cancelled afterwards.
    UpdateAllPages(true);
    PagesToRecord();
    m_record.SaveDefaults();
}
