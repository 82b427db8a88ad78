#pragma once
// The "Folder property" dialog: one folder's name, parent, keywords and
// note on its "Edit" page. The caller fills the record (a new folder's from
// DefTypeProperty), shows the dialog and reads the record back after OK;
// the dialog never touches the bookmark file.

#include "uikit/CPropHostDlg.h"
#include "views/FolderPropRecord.h"

class CPgTypePropEdit;

class CTypePropSheet : public uikit::CPropHostDlg {
    Q_OBJECT
public:
    CTypePropSheet();
    ~CTypePropSheet() override;

    void LoadDefaults() { m_record.LoadDefaults(); }
    // Takes the page's values and writes all of DefTypeProperty.
    void SaveDefaults();
    void RecordToPages();
    void PagesToRecord();
    bool Validate();

    int m_nExisting = 0;   // 0: a new folder, 1: an existing one
    FolderPropRecord m_record;

    CPgTypePropEdit* EditPage() const { return m_pEdit; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    bool OnSheetOK() override;
    bool OnSheetCancel() override { return CPropHostDlg::OnSheetCancel(); }
    void OnSheetHelp() override {}
    void OnSaveAsDefault() override { SaveDefaults(); }

private:
    CPgTypePropEdit* m_pEdit = nullptr;
};
