#pragma once
// The commands that create, change, move, copy and delete bookmarks and
// folders, registered in the command table; Property, Delete, Move To and
// Rename go to the bookmark list when it has the keyboard focus, else to the
// folder tree.

namespace shell {

class CommandTable;

void RegisterEditCommands(CommandTable& table);

} // namespace shell
