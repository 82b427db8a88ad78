#pragma once
// The commands of the browser and shell tools, the capture from browsers and
// the clipboard, the synchronisation sheet and the linked-page exports.

namespace shell {

class CommandTable;

void RegisterBrowserToolsCommands(CommandTable& table);

} // namespace shell
