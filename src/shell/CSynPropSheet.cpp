/*
 * OnInitDialog adds the setting and list pages, titles the window, runs the base init, then
 * activates every page and pushes the fields into the controls.
 */
#include "shell/CSynPropSheet.h"

#include "shell/CPgSynPropList.h"
#include "shell/CPgSynPropSetting.h"

CSynPropSheet::CSynPropSheet() : CPropHostDlg(nullptr) { SetTitle(QStringLiteral("URL synchronization")); }

CSynPropSheet::~CSynPropSheet() = default;

bool CSynPropSheet::OnInitDialog() {
    AddPage(new CPgSynPropSetting);
    AddPage(new CPgSynPropList);
    setWindowTitle(Title());
    // The pages must already be added when the base init runs.
    if (!CPropHostDlg::OnInitDialog()) return false;
    ActivateAllPages();
    UpdateAllPages(false);
    return true;
}
