#pragma once
// The web preview of the main window: the URL info pane, the browse tool
// bar and the preview tabs in their places, and the browse, preview and
// recent-URL commands in the command table.

namespace shell {

class CMainFrame;
class CommandTable;

void InstallPreviewPanes(CMainFrame* frame);
void RegisterPreviewCommands(CommandTable& table);

} // namespace shell
