#pragma once
// Background checking in the main window: the check, suspend and queue
// commands of the folder tree, the check progress and the logs, and the
// bookmark list's status commands; the frame's check hooks.

namespace shell {

class CMainFrame;

void RegisterCheckCommands(CMainFrame* frame);

} // namespace shell
