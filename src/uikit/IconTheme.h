#pragma once
// The program's icon theme "tavlex": an index of its own (built in) that
// draws on the Tango icons Debian ships, so tool bars and menus look the
// same whatever the desktop's theme is.

#include <QIcon>
#include <QString>

namespace uikit {

inline constexpr const char* kIconThemeName = "tavlex";

// Makes "tavlex" the icon theme of the program; safe to call more than once.
void InstallIconTheme();
// The theme's icon of that name; a null icon when the theme has none.
QIcon ThemeIcon(const QString& name);

} // namespace uikit
