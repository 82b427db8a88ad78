#pragma once
// Internet-shortcut files (".url"): a profile file whose section
// "InternetShortcut" holds the address under the key "URL".

#include "platform/CIniProfile.h"

#include <QString>

// Writes "URL" = address into directory + name + ".url"; other keys of an
// existing file stay. False when the file could not be written (error: why).
// A writer of many may skip the sync of each and sync once at its end.
bool WriteInternetShortcut(const QString& directory, const QString& name, const QString& address,
                           QString* error = nullptr, bool syncEach = true);
// The bookmark of a shortcut file: its name without ".url" and its address
// (empty when the key is missing). False when it is no regular file or does
// not open.
bool ReadInternetShortcut(const QString& path, QString& name, QString& address);
// The address of the shortcut file at the file system's bytes of its path.
bool ReadInternetShortcutAddress(const QByteArray& encodedPath, QString& address);
// The "URL" of the "InternetShortcut" section; empty when there is none.
QString InternetShortcutAddress(const QList<IniSection>& sections);
// Creates parent + name + "/" (or takes it when it is a real directory
// already) and returns that path; "" when there is no such directory.
QString MakeSubDirectory(const QString& parent, const QString& name);
