#include "shell/OptionsCommands.h"

#include "shell/CSysOptPropSheet.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"
#include "views/CViewStyleDlg.h"

namespace shell {

void RegisterOptionsCommands(CommandTable& t) {
    t.SetHandler(ID_OPTIONS, [] {
        CSysOptPropSheet sheet;
        sheet.DoModal();   // the dialog stores what it edits
    });
    t.SetHandler(ID_VIEW_STYLE, [] {
        CViewStyleDlg dlg;
        dlg.DoModal();   // applies what it stores
    });
}

} // namespace shell
