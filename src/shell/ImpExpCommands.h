#pragma once
// The import, export and compress commands of the folder tree: their
// handlers in the command table.

namespace shell {

class CommandTable;

void RegisterImpExpCommands(CommandTable& table);

// The command bodies, on the main window's folder tree.
void ImportNetscape();
void ExportNetscape();
void ExportHtml();
void ExportChm();
void CompressFile();

} // namespace shell
