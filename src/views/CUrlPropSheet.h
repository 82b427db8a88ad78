#pragma once
// The "URL property" dialog: one bookmark on four pages (Edit, Add-on,
// Advance, Actions). The caller fills the record (a new bookmark's from
// DefUrlProperty), shows the dialog and reads the record back after OK;
// "Save as Default" writes the shown values as the defaults of new
// bookmarks. The dialog never touches the bookmark file.

#include "uikit/CPropHostDlg.h"
#include "views/UrlPropRecord.h"

class CPgUrlPropAction;
class CPgUrlPropAddon;
class CPgUrlPropAdvance;
class CPgUrlPropEdit;

class CUrlPropSheet : public uikit::CPropHostDlg {
    Q_OBJECT
public:
    CUrlPropSheet();
    ~CUrlPropSheet() override;

    void LoadDefaults() { m_record.LoadDefaults(); }
    // Takes every page's values and writes all of DefUrlProperty; no checks.
    void SaveDefaults();
    void RecordToPages();
    void PagesToRecord();
    // The first failing check shows its message; false keeps the dialog open.
    bool Validate();

    int m_nExisting = 0;   // 0: a new bookmark, 1: an existing one
    bool m_bReadOnly = false;   // shown only: the pages and OK are off
    UrlPropRecord m_record;

    CPgUrlPropEdit* EditPage() const { return m_pEdit; }
    CPgUrlPropAddon* AddonPage() const { return m_pAddon; }
    CPgUrlPropAdvance* AdvancePage() const { return m_pAdvance; }
    CPgUrlPropAction* ActionPage() const { return m_pAction; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    bool OnSheetOK() override;
    bool OnSheetCancel() override { return CPropHostDlg::OnSheetCancel(); }
    void OnSheetHelp() override {}
    void OnSaveAsDefault() override { SaveDefaults(); }

private:
    CPgUrlPropEdit* m_pEdit = nullptr;
    CPgUrlPropAddon* m_pAddon = nullptr;
    CPgUrlPropAdvance* m_pAdvance = nullptr;
    CPgUrlPropAction* m_pAction = nullptr;
};
