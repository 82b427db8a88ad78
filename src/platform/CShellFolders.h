#pragma once
// The shell's special folders by their Windows names. A value stored under
// the shell-folder key of our registry wins; otherwise "Desktop" and
// "Start Menu" are the desktop's own folders, and the others ("Favorites",
// "History", "AppData", ...) have no counterpart here and are empty.

#include <QString>

namespace platform {

class CShellFolders {
public:
    static constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

    static QString Get(const QString& name);
};

} // namespace platform
