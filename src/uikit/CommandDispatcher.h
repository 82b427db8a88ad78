#pragma once
// The kit's way to the main window and its commands, without knowing the
// shell: the shell registers the main window and a command handler at start.

#include <QWidget>

#include <functional>

namespace uikit {

void SetMainWnd(QWidget* w);
QWidget* GetMainWnd();

// handler(commandId) returns true when it handled the command.
using CommandHandler = std::function<bool(int)>;
void SetCommandHandler(CommandHandler handler);
// Sends a command to the main window; false when nobody handled it.
bool DispatchCommand(int commandId);

} // namespace uikit
