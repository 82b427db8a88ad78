/*
 * Forwards each registry operation to a PlatformRegistry under a fixed root hive, but only after
 * Opens confirms that the sub-key exists. On a missing sub-key a call reads nothing, returns zero
 * or false, or gives ERROR_FILE_NOT_FOUND. Child key paths are built by Join, and values are
 * mapped between RegValue types and the Windows type codes.
 */
#include "platform/CRegistryHelper.h"

namespace platform {

CRegistryHelper::CRegistryHelper(HKEY root, PlatformRegistry* registry) : m_root(root), m_registry(registry) {}

CRegistryHelper::~CRegistryHelper() = default;

// Chosen on each call, so a helper made with nullptr follows whatever the process-wide instance is
// at that moment.
PlatformRegistry& CRegistryHelper::Reg() const {
    return m_registry ? *m_registry : PlatformRegistry::instance();
}

bool CRegistryHelper::Opens(const QString& subKey) const { return Reg().keyExists(m_root, subKey); }

// Joins with one backslash: "Run" and "App" give "Run\App". A sub-key that already ends in a
// backslash gets no second one, and an empty sub-key yields the name alone.
QString CRegistryHelper::Join(const QString& subKey, const QString& name) {
    if (subKey.isEmpty())
        return name;
    if (subKey.endsWith(QLatin1Char('\\')))
        return subKey + name;
    return subKey + QLatin1Char('\\') + name;
}

void CRegistryHelper::ReadString(const QString& subKey, const QString& name, QString& value) const {
    if (!Opens(subKey))
        return;
    const auto v = Reg().value(m_root, subKey, name);
    if (v && v->type == RegType::String)
        value = v->str;
}

bool CRegistryHelper::WriteString(const QString& subKey, const QString& name, const QString& value) {
    return Opens(subKey) && Reg().setValue(m_root, subKey, name, RegValue::fromString(value));
}

bool CRegistryHelper::DeleteValue(const QString& subKey, const QString& name) {
    return Opens(subKey) && Reg().deleteValue(m_root, subKey, name);
}

bool CRegistryHelper::DeleteKey(const QString& subKey, const QString& keyName) {
    return Opens(subKey) && !keyName.isEmpty() && Reg().deleteKey(m_root, Join(subKey, keyName));
}

long CRegistryHelper::DeleteTree(const QString& subKey) {
    if (!Opens(subKey))
        return ERROR_FILE_NOT_FOUND;
    return Reg().deleteTree(m_root, subKey) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

int CRegistryHelper::EnumKeys(const QString& subKey, QStringList& keys) const {
    if (!Opens(subKey))
        return 0;
    const QStringList found = Reg().subKeys(m_root, subKey);
    keys += found;
    return int(found.size());
}

int CRegistryHelper::EnumValues(const QString& subKey, QMap<QString, quint32>* types, QStringList* names) const {
    if (!Opens(subKey))
        return 0;
    const QStringList found = Reg().valueNames(m_root, subKey);
    for (const QString& name : found) {
        if (types) {
            const auto v = Reg().value(m_root, subKey, name);
            // Any value that is neither DWord nor Binary, or that cannot be read, is recorded as
            // REG_SZ.
            quint32 type = REG_SZ;
            if (v && v->type == RegType::DWord)
                type = REG_DWORD;
            else if (v && v->type == RegType::Binary)
                type = REG_BINARY;
            types->insert(name, type);
        }
        if (names)
            names->append(name);
    }
    return int(found.size());
}

void CRegistryHelper::ReadDWord(const QString& subKey, const QString& name, quint32& value) const {
    value = 0;
    if (!Opens(subKey))
        return;
    const auto v = Reg().value(m_root, subKey, name);
    if (!v)
        return;
    if (v->type == RegType::DWord) {
        value = v->dword;
    } else if (v->type == RegType::Binary && v->bin.size() == 4) {
        const auto* b = reinterpret_cast<const uchar*>(v->bin.constData());
        value = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
}

bool CRegistryHelper::WriteDWord(const QString& subKey, const QString& name, const quint32* value) {
    // A null value pointer stores nothing and returns false before the key is checked.
    return value && Opens(subKey) && Reg().setValue(m_root, subKey, name, RegValue::fromDWord(*value));
}

bool CRegistryHelper::WriteBinary(const QString& subKey, const QString& name, char c) {
    // Written as the char followed by three zero bytes, so ReadDWord returns the char's byte
    // value; for example, '\x05' reads back as 5.
    QByteArray bytes(4, '\0');
    bytes[0] = c;
    return Opens(subKey) && Reg().setValue(m_root, subKey, name, RegValue::fromBinary(bytes));
}

bool CRegistryHelper::CreateVolatileKey(const QString& subKey, const QString& newKeyName) {
    return Opens(subKey) && !newKeyName.isEmpty() && Reg().createKey(m_root, Join(subKey, newKeyName), true);
}

} // namespace platform
