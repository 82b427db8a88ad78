#include "shell/OptionsCommands.h"

#include "shell/CSysOptPropSheet.h"
#include "shell/CommandTable.h"
#include "views/CViewStyleDlg.h"

namespace shell {

namespace {
constexpr int ID_VIEW_STYLE = 32812, ID_OPTIONS = 32823;
} // namespace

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
