/*
 * Thin wrappers that read and write one value in the SystemOption section of the shared settings
 * store, with 0 or an empty string as the default; write results are discarded.
 */
#include "platform/SystemOption.h"

#include "platform/SettingsStore.h"

namespace {
QString Section() { return QString::fromLatin1(platform::kSystemOption); }
} // namespace

int GetSystemOptionInt(const QString& name) {
    return platform::SettingsStore::instance().GetProfileInt(Section(), name, 0);
}

void SetSystemOptionInt(const QString& name, int value) {
    platform::SettingsStore::instance().WriteProfileInt(Section(), name, value);
}

QString GetSystemOptionString(const QString& name) {
    return platform::SettingsStore::instance().GetProfileString(Section(), name, QString());
}

void SetSystemOptionString(const QString& name, const QString& value) {
    platform::SettingsStore::instance().WriteProfileString(Section(), name, value);
}
