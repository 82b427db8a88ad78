#include "shell/ImpExpCommands.h"

#include "impexp/CCompressFileTask.h"
#include "impexp/CExportChm.h"
#include "impexp/CExportHtml.h"
#include "impexp/CExportNetscape.h"
#include "impexp/CImpExpCommand.h"
#include "impexp/CImportNetscape.h"
#include "shell/CommandTable.h"
#include "shell/ImpExpFormatCommands.h"
#include "views/CTabClassView.h"

namespace shell {

namespace {
enum : int {
    ID_IMPORT_NETSCAPE = 32778, ID_IMPORT_NETSCAPE_HISTORY = 32783, ID_IMPORT_OPERA_HISTORY = 32784,
    ID_EXPORT_NETSCAPE = 32786, ID_EXPORT_HTML = 32789, ID_EXPORT_CHM = 32848, ID_EXPORT_XML = 32841, ID_EXPORT_NAVIGATION_SITE = 32847, ID_COMPRESS_FILE = 32861
};

ImpExpCommandSpec ImportSpec(const char* title, const char* pattern) {
    ImpExpCommandSpec spec;
    spec.gate = true;
    spec.exportMode = false;
    spec.dirMode = false;
    spec.title = QString::fromLatin1(title);
    spec.pattern = QString::fromLatin1(pattern);
    spec.lock = ImpExpCommandSpec::LockTreeAndList;
    spec.refreshAfter = true;
    return spec;
}

ImpExpCommandSpec ExportFileSpec(const char* title, const char* pattern) {
    ImpExpCommandSpec spec;
    spec.exportMode = true;
    spec.dirMode = false;
    spec.title = QString::fromLatin1(title);
    spec.pattern = QString::fromLatin1(pattern);
    return spec;
}
ImpExpCommandSpec ExportDirSpec(const char* title) {
    ImpExpCommandSpec spec;
    spec.exportMode = true;
    spec.dirMode = true;
    spec.title = QString::fromLatin1(title);
    return spec;
}
} // namespace

void ImportNetscape() {
    CImportNetscape task;
    CImpExpCommand::Run(ImportSpec("Import Netscape bookmarks", "*.htm"), task);
}

void ExportNetscape() {
    CExportNetscape task;
    CImpExpCommand::Run(ExportFileSpec("Export with Netscape bookmarks", "*.htm"), task);
}

void ExportHtml() {
    CExportHtml task;
    CImpExpCommand::Run(ExportDirSpec("Export with HTML file"), task);
}

void ExportChm() {
    CExportChm task;
    CImpExpCommand::Run(ExportDirSpec("Export with CHM file"), task);
}

void CompressFile() {
    CTabClassView* tree = GetFolderTreeView();
    if (!tree || !tree->CheckModifyPassword()) return;
    CCompressFileTask task;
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
