#pragma once
// The synchronisation sheet: its settings page and its list page. It keeps
// nothing: every opening starts from the pages' defaults, and OK and Cancel
// store nothing.

#include "uikit/CPropHostDlg.h"

class CSynPropSheet : public uikit::CPropHostDlg {
    Q_OBJECT
public:
    CSynPropSheet();
    ~CSynPropSheet() override;

protected:
    bool OnInitDialog() override;
    bool OnSheetOK() override { return true; }
    bool OnSheetCancel() override { return CPropHostDlg::OnSheetCancel(); }
    void OnSaveAsDefault() override {}
    void OnSheetHelp() override {}
};
