/*
 * Maps settings onto registry values: each section is a sub-key of the root key in
 * HKEY_CURRENT_USER and each entry a value in it. Every call finds the registry again through
 * Registry(), so a store made without one follows PlatformRegistry::instance(). Reads convert
 * between string and DWord where they can and return the caller's default for missing or
 * unconvertible values.
 */
#include "platform/SettingsStore.h"

namespace platform {

SettingsStore::SettingsStore(PlatformRegistry* registry, const QString& rootKey)
    : m_registry(registry), m_rootKey(rootKey) {}

SettingsStore& SettingsStore::instance() {
    // Bound to PlatformRegistry::instance() on every call, so a test that
    // resets the registry root is followed at once.
    static SettingsStore store;
    return store;
}

PlatformRegistry& SettingsStore::Registry() const {
    return m_registry ? *m_registry : PlatformRegistry::instance();
}

QString SettingsStore::keyOf(const QString& section) const {
    // An empty section names the root key itself; otherwise the section is appended after a
    // backslash, so "Window" becomes kRootKey\Window.
    return section.isEmpty() ? m_rootKey : m_rootKey + "\\" + section;
}

int SettingsStore::GetProfileInt(const QString& section, const QString& entry, int defaultValue) const {
    auto v = Registry().value(Hive::CurrentUser, keyOf(section), entry);
    if (!v) return defaultValue;
    // The cast keeps the bits, so -1 written as 0xFFFFFFFF reads back as -1.
    if (v->type == RegType::DWord) return int(v->dword);
    if (v->type == RegType::String) {
        bool ok = false;
        // Surrounding spaces are ignored: " 42 " gives 42, while "4x" gives the default.
        const int n = v->str.trimmed().toInt(&ok);
        return ok ? n : defaultValue;
    }
    return defaultValue;
}

bool SettingsStore::WriteProfileInt(const QString& section, const QString& entry, int value) {
    return Registry().setValue(Hive::CurrentUser, keyOf(section), entry, RegValue::fromDWord(quint32(value)));
}

QString SettingsStore::GetProfileString(const QString& section, const QString& entry,
                                        const QString& defaultValue) const {
    auto v = Registry().value(Hive::CurrentUser, keyOf(section), entry);
    if (!v) return defaultValue;
    if (v->type == RegType::String) return v->str;
    // The DWord is unsigned here, so a stored -1 reads as "4294967295".
    if (v->type == RegType::DWord) return QString::number(v->dword);
    return defaultValue;
}

bool SettingsStore::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    return Registry().setValue(Hive::CurrentUser, keyOf(section), entry, RegValue::fromString(value));
}

bool SettingsStore::GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const {
    auto v = Registry().value(Hive::CurrentUser, keyOf(section), entry);
    // No conversion into binary is made; data is left untouched on failure.
    if (!v || v->type != RegType::Binary) return false;
    data = v->bin;
    return true;
}

bool SettingsStore::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data) {
    return Registry().setValue(Hive::CurrentUser, keyOf(section), entry, RegValue::fromBinary(data));
}

bool SettingsStore::HasValue(const QString& section, const QString& entry) const {
    return Registry().value(Hive::CurrentUser, keyOf(section), entry).has_value();
}

bool SettingsStore::DeleteValue(const QString& section, const QString& entry) {
    return Registry().deleteValue(Hive::CurrentUser, keyOf(section), entry);
}

bool SettingsStore::DeleteSection(const QString& section) {
    // Sub-keys go too; an empty section removes the whole root key.
    return Registry().deleteTree(Hive::CurrentUser, keyOf(section));
}

QStringList SettingsStore::Entries(const QString& section) const {
    return Registry().valueNames(Hive::CurrentUser, keyOf(section));
}

} // namespace platform
