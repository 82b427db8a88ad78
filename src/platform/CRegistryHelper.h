#pragma once
// Direct access to keys of the registry hives, for keys outside the program's
// own settings (other programs' keys, the start-up key, clearing our key as a
// whole). Every operation works on an existing sub-key of the root: when the
// sub-key is missing, the operation does nothing.

#include "platform/PlatformRegistry.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

using HKEY = Hive;
inline constexpr Hive HKEY_CURRENT_USER = Hive::CurrentUser;
inline constexpr Hive HKEY_LOCAL_MACHINE = Hive::LocalMachine;

// Registry value types and result codes, with their Windows values.
enum : quint32 { REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };
enum : long { ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_WRITE_FAULT = 29 };

class CRegistryHelper {
public:
    // registry: the hives to work on; nullptr for the process-wide registry.
    explicit CRegistryHelper(HKEY root, PlatformRegistry* registry = nullptr);
    virtual ~CRegistryHelper();

    // Leaves value unchanged when the key or a string value of that name is
    // missing. Values of any length are read whole.
    void ReadString(const QString& subKey, const QString& name, QString& value) const;
    // The write operations return whether the value was stored.
    bool WriteString(const QString& subKey, const QString& name, const QString& value);
    bool DeleteValue(const QString& subKey, const QString& name);
    // Deletes subKey\keyName; refused when that key has sub-keys.
    bool DeleteKey(const QString& subKey, const QString& keyName);
    // Deletes the sub-key with everything under it.
    long DeleteTree(const QString& subKey);
    // Appends the sub-key names; returns their number (0 when the key is missing).
    int EnumKeys(const QString& subKey, QStringList& keys) const;
    // Records each value's type in types and appends its name to names (either
    // may be null); returns the number of values.
    int EnumValues(const QString& subKey, QMap<QString, quint32>* types, QStringList* names) const;
    // value becomes 0 when no 4-byte value can be read.
    void ReadDWord(const QString& subKey, const QString& name, quint32& value) const;
    bool WriteDWord(const QString& subKey, const QString& name, const quint32* value);
    // A 4-byte binary value: the character, then three zero bytes.
    bool WriteBinary(const QString& subKey, const QString& name, char c);
    // A key kept in memory only, never written to the hive file.
    bool CreateVolatileKey(const QString& subKey, const QString& newKeyName);

    HKEY Root() const { return m_root; }

private:
    PlatformRegistry& Reg() const;
    bool Opens(const QString& subKey) const;
    static QString Join(const QString& subKey, const QString& name);

    HKEY m_root;
    PlatformRegistry* m_registry;
};

} // namespace platform
