/*
 * Keeps the main window and the command handler in file-level state. The QPointer makes GetMainWnd
 * return nullptr once the registered window is destroyed.
 */
#include "uikit/CommandDispatcher.h"

#include <QPointer>

namespace uikit {

namespace {
QPointer<QWidget> g_mainWnd;
CommandHandler g_handler;
} // namespace

void SetMainWnd(QWidget* w) { g_mainWnd = w; }
QWidget* GetMainWnd() { return g_mainWnd.data(); }

void SetCommandHandler(CommandHandler handler) { g_handler = std::move(handler); }

bool DispatchCommand(int commandId) {
    // With no handler registered, every command reports as unhandled.
    return g_handler ? g_handler(commandId) : false;
}

} // namespace uikit
