#pragma once
// Path and file helpers shared by many parts of the program.

#include <QString>

// The folder part of a path: everything up to and including the last "/"
// (empty when there is none). ":" and "\" are ordinary characters of a name here.
QString GetPathFolder(const QString& path);
// Buffer form: when buffer is null or holds fewer than the size needed
// (length plus terminator), returns the size needed and copies nothing;
// otherwise copies the folder part with a terminating 0 and returns 0.
int GetPathFolder(const QString& path, QChar* buffer, int bufferSize);
// The extension with its dot, and the file name without it.
QString GetPathExt(const QString& path);
QString GetPathTitle(const QString& path);

// True when the path names a file or folder, or a wildcard in its last part
// matches at least one entry.
bool FileExists(const QString& path);

// The full path of the program file.
QString GetModulePath();
// A file the program ships (tips, help, templates): beside the program file,
// then in ../share/tavlex/. Empty when neither has it.
QString FindProgramFile(const QString& name);
// Where the program writes its own files (the check log): the application
// data folder, created when missing.
QString GetDataFilePath(const QString& name);

// A file name made from a bookmark or folder name: the characters / \ : * ? " < > |
// and control characters become "_", and a name that is empty, "." or ".."
// becomes fallback, so the file stays inside the folder it is written to.
QString SafeFileName(const QString& name, const QString& fallback);
