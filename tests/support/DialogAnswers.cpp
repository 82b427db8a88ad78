/*
 * Builds answers that a ModalAnswerer runs on a modal dialog. Each answer checks the dialog's
 * type, fills in or selects what the test asked for through the dialog's controls, then clicks its
 * OK button.
 */
#include "support/DialogAnswers.h"

#include "platform/MessageSeam.h"
#include "uikit/ControlIds.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CPgTypePropEdit.h"
#include "views/CPgUrlPropEdit.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlPropSheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

namespace tavlex_test {

ModalAnswerer::Answer ChooseFolder(long folderId) {
    return [folderId](QDialog* d) {
        auto* dlg = qobject_cast<CSelectFolderDlg*>(d);
        // ASSERT_NE returns from the lambda when the dialog is of another type, so nothing is
        // selected or clicked.
        ASSERT_NE(dlg, nullptr);
        EXPECT_NE(dlg->parentWidget(), nullptr) << "the chooser has the window that opened it as its owner";
        // Every matching item becomes current in turn, so the last match wins; 0 picks the root
        // item, which is never asked for a folder id.
        for (QTreeWidgetItemIterator it(dlg->FolderTree()); *it; ++it)
            if ((folderId == 0 && *it == dlg->RootItem()) ||
                (*it != dlg->RootItem() && CFolderTreeCtrl::ItemFolderId(*it) == folderId))
                dlg->FolderTree()->setCurrentItem(*it);
        uikit::FindCtrlAs<QPushButton>(dlg, platform::IDOK)->click();
    };
}

ModalAnswerer::Answer EditBookmarkAndOk(const QString& name, const QString& address) {
    return [name, address](QDialog* d) {
        auto* sheet = qobject_cast<CUrlPropSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        uikit::FindCtrlAs<QLineEdit>(sheet->EditPage(), CPgUrlPropEdit::IDC_NAME)->setText(name);
        // A null address leaves the field as the sheet filled it; an empty one clears it.
        if (!address.isNull())
            uikit::FindCtrlAs<QLineEdit>(sheet->EditPage(), CPgUrlPropEdit::IDC_ADDRESS)->setText(address);
        sheet->OkButton()->click();
    };
}

ModalAnswerer::Answer NameFolderAndOk(const QString& name) {
    return [name](QDialog* d) {
        auto* sheet = qobject_cast<CTypePropSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        uikit::FindCtrlAs<QLineEdit>(sheet->EditPage(), CPgTypePropEdit::IDC_NAME)->setText(name);
        sheet->OkButton()->click();
    };
}

} // namespace tavlex_test
