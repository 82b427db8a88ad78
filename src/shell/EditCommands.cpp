#include "shell/EditCommands.h"

#include "check/CMapiMail.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "views/CPgUrlPropAction.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

namespace shell {

void RegisterEditCommands(CommandTable& t) {
    CommandConditions& c = t.Conditions();
    auto onList = [&c] { return c.focusOnList && c.focusOnList(); };
    auto list = [] { return ::GetTavlexView(); };
    auto tree = [] { return ::GetFolderTreeView(); };

    // By the pane with the focus: the list's operation, else the tree's.
    auto byFocus = [&t, onList, list, tree](int id, auto listOp, auto treeOp) {
        t.SetHandler(id, [onList, list, tree, listOp, treeOp] {
            if (onList()) {
                if (CTavlexView* l = list()) listOp(l);
            } else if (CTabClassView* v = tree()) {
                treeOp(v);
            }
        });
    };
    byFocus(ID_EDIT_PROPERTY, [](CTavlexView* l) { l->EditUrlProperties(); },
            [](CTabClassView* v) { v->EditFolderProperties(); });
    byFocus(ID_EDIT_DELETE, [](CTavlexView* l) { l->DeleteSelectedUrls(); },
            [](CTabClassView* v) { v->DeleteFolder(); });
    byFocus(ID_MOVE_TO_FOLDER, [](CTavlexView* l) { l->MoveSelectedUrls(); },
            [](CTabClassView* v) { v->MoveFolder(); });
    byFocus(ID_EDIT_RENAME, [](CTavlexView* l) { l->EditSelectedLabel(); },
            [](CTabClassView* v) { v->EditSelectedLabel(); });
    // The tree renames in place too: Rename takes the table's rule for both panes.
    t.SetEnableRule(ID_EDIT_RENAME, {});

    auto listCmd = [&t, list](int id, auto op) {
        t.SetHandler(id, [list, op] {
            if (CTavlexView* l = list()) op(l);
        });
    };
    listCmd(ID_NEW_BOOKMARK, [](CTavlexView* l) { l->NewBookmark(); });
    listCmd(ID_COPY_TO_FOLDER, [](CTavlexView* l) { l->CopySelectedUrls(); });
    listCmd(ID_COPY_AS_TEXT, [](CTavlexView* l) { l->CopyUrlsAsText(); });
    listCmd(ID_COPY_AS_HTML, [](CTavlexView* l) { l->CopyUrlsAsHtml(); });
    t.SetHandler(ID_NEW_FOLDER, [tree] {
        if (CTabClassView* v = tree()) v->NewFolder();
    });

    // The copies go through the application's clipboard object; the mail
    // test of the bookmark properties opens the mail program.
    if (CTavlexApp* app = CTavlexApp::Instance()) CTavlexView::SetClipboard(&app->Clipboard());
    CPgUrlPropAction::SetMailTester([](const QString& address) {
        CMapiMail mail;   // tells the user itself when no mail program is there
        mail.AddRecipient(address);
        mail.Send(CMapiMail::MAPI_DIALOG);
    });
}

} // namespace shell
