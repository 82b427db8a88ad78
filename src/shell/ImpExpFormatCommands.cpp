/*
 * Binds the import and export commands of the further formats to their handlers in the command
 * table. Most commands build a task of the matching format and hand it to CImpExpCommand::Run with
 * an ImpExpCommandSpec that holds the chooser's title, file pattern and flags. Some also pass a
 * callback, which is given the chooser and the task, to copy a choice into the task or ask for CSV
 * columns. The HTML-link and typed-address imports run their own steps instead, and both end in
 * AfterImport.
 */
#include "shell/ImpExpFormatCommands.h"

#include "impexp/CCsvFieldDlg.h"
#include "impexp/CExportCsv.h"
#include "impexp/CExportIEFavorites.h"
#include "impexp/CExportMosaic.h"
#include "impexp/CExportOpera.h"
#include "impexp/CImpExpCommand.h"
#include "impexp/CImpExpDirDlg.h"
#include "impexp/CImportBookmarkFile.h"
#include "impexp/CImportCsv.h"
#include "impexp/CImportHtmlDlg.h"
#include "impexp/CImportIEFavorites.h"
#include "impexp/CImportMosaic.h"
#include "impexp/CImportOpera.h"
#include "impexp/CImportRowWriter.h"
#include "impexp/CTypedUrlReader.h"
#include "platform/MessageSeam.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

namespace shell {

namespace {
// The columns of the CSV commands; false when the user called it off.
bool AskCsvFields(QStringList& fields) {
    // The list is assigned only on OK, so on cancel the caller's list stays as it was.
    CCsvFieldDlg dlg;
    if (dlg.DoModal() != platform::IDOK) return false;
    fields = dlg.GetFields();
    return true;
}

// After a dialog-less or dialog-only import: the list shows what came in,
// the change counter moves once, and failures are told.
void AfterImport(CImpExpTask& task) {
    // The tree is whatever the task was given; when it has none, only the counter step is skipped.
    CTabClassView* tree = task.GetTree();
    if (CTavlexView* list = ::GetTavlexView()) list->RefreshList();
    // The counter moves only when the task reports a changed file, so an import that wrote nothing
    // leaves it alone.
    if (tree && task.HasChangedFile()) tree->IncModifyTimes();
    // Called on every path, success or not; what it shows comes from the task's error state.
    CImpExpCommand::ReportError(task);
}

// Imports the typed addresses through a row writer bound to this task. It succeeds only when
// Finish commits and no row failed; otherwise the sink's first error is stored on the task for
// AfterImport to report.
class CImportTypedUrls : public CImpExpTask {
public:
    bool Run() override {
        CImportRowWriter sink(*this);
        CTypedUrlReader::Read(sink);
        const bool committed = sink.Finish();
        if (sink.Failures() > 0 || !committed) SetError(sink.FirstError());
        return committed && sink.Failures() == 0;
    }
};
} // namespace

void ImportBookmarkFile() {
    CImportBookmarkFile task;
    CImpExpCommand::Run(ImpExpCommandSpec::Import("Tavlex file", "*.tx"), task);
}

void ImportIEFavorites() {
    CImportIEFavorites task;
    ImpExpCommandSpec spec = ImpExpCommandSpec::Import("Import IE bookmarks", "*.url");
    // The callback below reads m_bIncludeSubdir from the chooser, so that box is shown here.
    spec.dirMode = true;
    spec.showSubdir = true;
    spec.countFirst = true;
    CImpExpCommand::Run(spec, task, [&task](CImpExpDirDlg& chooser, CImpExpTask&) {
        // The chooser's flag is an integer, turned into a bool by the != 0.
        task.SetIncludeSubdir(chooser.m_bIncludeSubdir != 0);
        return true;
    });
}

void ImportOpera() {
    CImportOpera task;
    CImpExpCommand::Run(ImpExpCommandSpec::Import("Import Opera hotlist", "*.adr"), task);
}

void ImportMosaic() {
    CImportMosaic task;
    CImpExpCommand::Run(ImpExpCommandSpec::Import("Import Mosaic hotlist", "*.hot"), task);
}

void ImportCsv() {
    CImportCsv task;
    ImpExpCommandSpec spec = ImpExpCommandSpec::Import("Import URLs from CVS", "*.csv");
    // Only the CSV import among these sets a lock on the spec.
    spec.lock = ImpExpCommandSpec::LockList;
    CImpExpCommand::Run(spec, task, [&task](CImpExpDirDlg&, CImpExpTask&) {
        QStringList fields;
        // A cancelled column dialog makes the callback return false and leaves the task's fields
        // unset.
        if (!AskCsvFields(fields)) return false;
        task.SetFields(fields);
        return true;
    });
}

void ImportHtmlLinks() {
    CTabClassView* tree = ::GetFolderTreeView();
    // Without a folder tree, or when the modify-password check fails, the command ends with no
    // message.
    if (!tree || !tree->CheckModifyPassword()) return;
    CImpExpDirDlg chooser;
    chooser.SetTitle(QStringLiteral("Import URLs from HTML"));
    chooser.m_bExportMode = false;
    chooser.m_bDirMode = false;
    chooser.SetFilePattern(QStringLiteral("*.htm"));
    if (chooser.DoModal() != platform::IDOK) return;
    CImportHtmlDlg dlg;
    dlg.SetTree(tree);
    // The target is the item and folder selected now, before either dialog runs.
    dlg.SetTarget(tree->GetSelectedItem(), tree->GetSelectedFolderId());
    dlg.SetFilePath(chooser.m_strPath);
    // A short page is read before the dialog shows; a long one goes on
    // reading in the dialog, whose Cancel ends it.
    if (dlg.LoadLinks(100)) dlg.DoModal();
    // Runs whether or not the dialog was shown, so links read before a failed load are still
    // counted and reported.
    AfterImport(dlg);
}

void ImportIETypedUrls() {
    CTabClassView* tree = ::GetFolderTreeView();
    if (!tree || !tree->CheckModifyPassword()) return;
    // With no addresses, a message is shown and no task is made, so there is no refresh and no
    // error report.
    if (CTypedUrlReader::Addresses().isEmpty()) {
        platform::TxMessageBox(QStringLiteral("No typed Internet Explorer addresses were found."),
                               QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    CImportTypedUrls task;
    task.SetTree(tree);
    task.SetTarget(tree->GetSelectedItem(), tree->GetSelectedFolderId());
    // The return value of Run is not kept; the error set inside Run is what AfterImport reports.
    task.Run();
    AfterImport(task);
}

void ExportIEFavorites() {
    CExportIEFavorites task;
    // ExportDir takes no file pattern.
    CImpExpCommand::Run(ImpExpCommandSpec::ExportDir("Export with IE bookmarks"), task);
}

void ExportOpera() {
    CExportOpera task;
    CImpExpCommand::Run(ImpExpCommandSpec::ExportFile("Export with Opera hotlist", "*.adr"), task);
}

void ExportMosaic() {
    CExportMosaic task;
    CImpExpCommand::Run(ImpExpCommandSpec::ExportFile("Export with Mosaic hotlist", "*.hot"), task);
}

void ExportCsv() {
    CExportCsv task;
    // As in the CSV import, the callback asks for the columns and returns false when the user
    // cancels.
    CImpExpCommand::Run(ImpExpCommandSpec::ExportFile("Export with CSV file", "*.csv"), task,
                        [&task](CImpExpDirDlg&, CImpExpTask&) {
                            QStringList fields;
                            if (!AskCsvFields(fields)) return false;
                            task.SetFields(fields);
                            return true;
                        });
}

// Each id gets a capture-less lambda that calls the command body above, so a handler holds no
// state between runs.
void RegisterImpExpFormatCommands(CommandTable& t) {
    t.SetHandler(ID_IMPORT_TAVLEX_FILE, [] { ImportBookmarkFile(); });
    t.SetHandler(ID_IMPORT_IE, [] { ImportIEFavorites(); });
    t.SetHandler(ID_IMPORT_OPERA, [] { ImportOpera(); });
    t.SetHandler(ID_IMPORT_MOSAIC, [] { ImportMosaic(); });
    t.SetHandler(ID_IMPORT_HTML, [] { ImportHtmlLinks(); });
    t.SetHandler(ID_IMPORT_CSV, [] { ImportCsv(); });
    t.SetHandler(ID_IMPORT_TYPED_URLS, [] { ImportIETypedUrls(); });
    t.SetHandler(ID_EXPORT_IE, [] { ExportIEFavorites(); });
    t.SetHandler(ID_EXPORT_OPERA, [] { ExportOpera(); });
    t.SetHandler(ID_EXPORT_MOSAIC, [] { ExportMosaic(); });
    t.SetHandler(ID_EXPORT_CSV, [] { ExportCsv(); });
}

} // namespace shell
