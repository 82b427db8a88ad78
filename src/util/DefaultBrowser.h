#pragma once
// The desktop's default handler of http addresses: the Exec line of the
// desktop entry that "xdg-mime query default x-scheme-handler/http" names.

#include <QString>

// The command, at most 512 characters; empty when no handler can be found.
// Waits for the desktop's answer (CDefaultBrowserQuery asks without waiting).
QString GetDefaultHttpHandlerCommand();
// The command of the desktop entry id that xdg-mime named; empty when the id names none.
QString DefaultHttpHandlerFromId(const QString& id);
// The Exec value of the [Desktop Entry] group of a desktop file; empty when it has none.
QString ReadDesktopEntryExec(const QString& desktopFile);
