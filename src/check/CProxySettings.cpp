/*
 * Reads the HTTP proxy options from the SystemOption section of the settings store into a
 * CProxySettings value and passes them whole to a CUrlChecker; only the password goes through the
 * protecting reader.
 */
#include "check/CProxySettings.h"

#include "check/CUrlChecker.h"
#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"

CProxySettings CProxySettings::Read() {
    const QString section = QStringLiteral("SystemOption");
    auto& store = platform::SettingsStore::instance();
    CProxySettings s;
    // Any nonzero HttpProxy turns the proxy on; a missing entry reads as 0, off.
    s.useProxy = store.GetProfileInt(section, QStringLiteral("HttpProxy"), 0) != 0;
    s.server = store.GetProfileString(section, QStringLiteral("SvrName"), QString());
    s.port = store.GetProfileInt(section, QStringLiteral("SvrPort"), 0);
    s.user = store.GetProfileString(section, QStringLiteral("UserName"), QString());
    s.password = ReadProtectedString(section, QStringLiteral("Passwd"));
    return s;
}

void CProxySettings::ApplyTo(CUrlChecker& engine) const {
    engine.SetProxy(useProxy, server, port, user, password);
}

QString CProxySettings::ReadProtectedString(const QString& section, const QString& entry) {
    // A clear value left by an older installation is read and stored back protected.
    QString value;
    platform::CProtectedString protector;
    // A failed read gives an empty string, never whatever value holds.
    if (!protector.ReadSetting(platform::SettingsStore::instance(), section, entry, value)) return QString();
    return value;
}
