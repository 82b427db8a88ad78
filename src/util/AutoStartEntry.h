#pragma once
// The program's entry in the desktop's start-up list: a desktop entry
// "Tavlex.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart), which starts the program file.

#include <QString>

QString AutoStartEntryPath();
// Writes (or replaces) the entry; false when it cannot be written.
bool WriteAutoStartEntry(const QString& programPath);
// Removes the entry; true when none is left.
bool RemoveAutoStartEntry();
bool HasAutoStartEntry();
