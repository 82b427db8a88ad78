#pragma once
// Program shortcuts as desktop entry files.

#include <QString>

// Result codes with their Windows values.
enum : long { S_OK = 0, E_FAIL = long(qint32(0x80004005u)) };

// Writes a desktop entry at linkPath (a ".lnk" ending becomes ".desktop", and
// ".desktop" is added when missing) that starts target, with the description
// as its comment. An existing entry is replaced. Returns S_OK or E_FAIL.
long AddDesktopShortcut(const QString& targetPath, const QString& linkPath, const QString& description);
// The file name AddDesktopShortcut writes for linkPath.
QString DesktopEntryPath(const QString& linkPath);
// One argument of an Exec line, quoted where the desktop entry rules need it.
QString QuoteExecArgument(const QString& argument);
