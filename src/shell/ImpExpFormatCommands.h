#pragma once
// The import and export commands of the further formats: Opera and Mosaic
// hotlists, favorites folders, CSV text, another bookmark file, the links
// of an HTML page and the typed addresses.

namespace shell {

class CommandTable;

void RegisterImpExpFormatCommands(CommandTable& table);

// The command bodies, on the main window's folder tree.
void ImportBookmarkFile();
void ImportIEFavorites();
void ImportOpera();
void ImportMosaic();
void ImportHtmlLinks();
void ImportCsv();
void ImportIETypedUrls();
void ExportIEFavorites();
void ExportOpera();
void ExportMosaic();
void ExportCsv();

} // namespace shell
