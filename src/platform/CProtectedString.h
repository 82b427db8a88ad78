#pragma once
// Protection of secrets kept in the settings (passwords): "prot1:" followed
// by base64 of nonce, AES-256-GCM cipher text and tag, under a random key of
// this user kept in a file only the user may read, beside the hive files.
// A value without the prefix is a legacy clear value and is read as it is.

#include <QByteArray>
#include <QString>

namespace platform {

class SettingsStore;

class CProtectedString {
public:
    // keyFile: the key's file; empty for "protect.key" in the registry root.
    explicit CProtectedString(const QString& keyFile = QString());

    static bool IsProtected(const QString& value);
    // The protected form; false (and out empty) when the key is unavailable.
    bool Encrypt(const QString& plain, QString& out);
    // The clear text of a protected value, or a legacy value as it is; false
    // (and out empty) when a protected value cannot be opened with this key.
    bool Decrypt(const QString& value, QString& out);

    // A protected setting of the settings store. A legacy clear value is
    // returned as it is and written back protected. False when the stored
    // value cannot be opened (out then empty).
    bool ReadSetting(SettingsStore& store, const QString& section, const QString& entry, QString& out);
    bool WriteSetting(SettingsStore& store, const QString& section, const QString& entry, const QString& plain);

    QString KeyFile() const { return m_keyFile; }
    QString LastError() const { return m_error; }

    static constexpr const char* kPrefix = "prot1:";

private:
    bool LoadKey(bool create);

    QString m_keyFile;
    QByteArray m_key;
    QString m_error;
};

} // namespace platform
