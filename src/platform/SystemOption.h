#pragma once
// The program-wide options: one value of the settings section SystemOption.
// Numbers default to 0 and texts to "" when the value is missing; readers
// that need another default read the settings store themselves.

#include <QString>

namespace platform {
inline constexpr const char* kSystemOption = "SystemOption";
}

int GetSystemOptionInt(const QString& name);
void SetSystemOptionInt(const QString& name, int value);
QString GetSystemOptionString(const QString& name);
void SetSystemOptionString(const QString& name, const QString& value);
