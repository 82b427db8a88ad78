#pragma once
// The commands of the options, the view style and the file properties.

namespace shell {

class CommandTable;

void RegisterOptionsCommands(CommandTable& table);

} // namespace shell
