#pragma once
// The version resource of a Windows executable file (PE32 or PE32+), read as
// plain bytes: the block of the first RT_VERSION resource, exactly as the
// Windows version functions hand it back.

#include <QByteArray>
#include <QString>

namespace platform {

// The size of the file's version block; 0 when the file cannot be read, is
// no PE file or has no version resource.
unsigned GetFileVersionInfoSize(const QString& path);
// The version block into data; false on any failure (data is then empty).
bool GetFileVersionInfo(const QString& path, QByteArray& data);

} // namespace platform
