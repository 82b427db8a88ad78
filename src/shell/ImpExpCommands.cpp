/*
 * Registers the handlers of the import, export and compress commands, along with the format
 * commands of ImpExpFormatCommands. Each command body builds its task object and hands it to
 * CImpExpCommand with a spec that gives the dialog's title and either a file pattern or a folder
 * to export into. Compress first asks the folder tree for the modify password.
 */
#include "shell/ImpExpCommands.h"

#include "impexp/CCompressFileTask.h"
#include "impexp/CExportChm.h"
#include "impexp/CExportHtml.h"
#include "impexp/CExportNetscape.h"
#include "impexp/CImpExpCommand.h"
#include "impexp/CImportNetscape.h"
#include "shell/CommandTable.h"
#include "shell/ImpExpFormatCommands.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"

namespace shell {

void ImportNetscape() {
    CImportNetscape task;
    CImpExpCommand::Run(ImpExpCommandSpec::Import("Import Netscape bookmarks", "*.htm"), task);
}

void ExportNetscape() {
    CExportNetscape task;
    CImpExpCommand::Run(ImpExpCommandSpec::ExportFile("Export with Netscape bookmarks", "*.htm"), task);
}

void ExportHtml() {
    CExportHtml task;
    CImpExpCommand::Run(ImpExpCommandSpec::ExportDir("Export with HTML file"), task);
}

void ExportChm() {
    CExportChm task;
    CImpExpCommand::Run(ImpExpCommandSpec::ExportDir("Export with CHM file"), task);
}

void CompressFile() {
    CTabClassView* tree = ::GetFolderTreeView();
    // With no folder tree, or when the password check fails, nothing runs.
    if (!tree || !tree->CheckModifyPassword()) return;
    CCompressFileTask task;
    // Compress uses a default spec; the dialog's only prompt is the directory label.
    CImpExpCommand::RunTaskDialog(ImpExpCommandSpec(), task, QStringLiteral("Directory:"));
}

void RegisterImpExpCommands(CommandTable& t) {
    t.SetHandler(ID_IMPORT_NETSCAPE, [] { ImportNetscape(); });
    t.SetHandler(ID_EXPORT_NETSCAPE, [] { ExportNetscape(); });
    t.SetHandler(ID_EXPORT_HTML, [] { ExportHtml(); });
    t.SetHandler(ID_EXPORT_CHM, [] { ExportChm(); });
    t.SetHandler(ID_COMPRESS_FILE, [] { CompressFile(); });
    // Commands kept for their ids; they do nothing.
    for (int id : {ID_IMPORT_NETSCAPE_HISTORY, ID_IMPORT_OPERA_HISTORY, ID_EXPORT_XML, ID_EXPORT_NAVIGATION_SITE})
        t.SetHandler(id, [] {});
    RegisterImpExpFormatCommands(t);
}

} // namespace shell
