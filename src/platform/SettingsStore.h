#pragma once
// The application's settings store: typed values by section and entry under
// HKEY_CURRENT_USER\Software\Pelorin Software\Tavlex, with a default returned
// when a value is missing. Every setting of the program goes through here.

#include "platform/PlatformRegistry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

class SettingsStore {
public:
    static constexpr const char* kRootKey = "Software\\Pelorin Software\\Tavlex";

    explicit SettingsStore(PlatformRegistry* registry = nullptr,
                           const QString& rootKey = QString::fromLatin1(kRootKey));

    // The store the application owns; tests may point it elsewhere.
    static SettingsStore& instance();

    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = QString()) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    // Returns false when the value is missing or not binary.
    bool GetProfileBinary(const QString& section, const QString& entry, QByteArray& data) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data);

    bool HasValue(const QString& section, const QString& entry) const;
    bool DeleteValue(const QString& section, const QString& entry);
    bool DeleteSection(const QString& section);
    QStringList Entries(const QString& section) const;

    QString RootKey() const { return m_rootKey; }
    PlatformRegistry& Registry() const;

private:
    QString keyOf(const QString& section) const;
    PlatformRegistry* m_registry;
    QString m_rootKey;
};

} // namespace platform
