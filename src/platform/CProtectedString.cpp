/*
 * Seals and opens secret settings with AES-256-GCM under a 32-byte per-user key kept in a file.
 * Encrypt and Decrypt both get the key through LoadKey, which keeps it in m_key after the first
 * success. Only the Encrypt path may create the key file, so reading never makes a new key. The
 * stored text is the prefix followed by base64 of a 12-byte nonce, the cipher text and a 16-byte
 * tag. ReadSetting and WriteSetting join this with the settings store.
 */
#include "platform/CProtectedString.h"

#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace platform {

namespace {
// Decrypt splits stored data with these same sizes, so values already written depend on them.
constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Writes the new key to a private temporary file and links it into place, so
// that two processes creating the key at once end up with the same one.
bool WriteNewKey(const QString& path, const QByteArray& key) {
    const QByteArray target = QFile::encodeName(path);
    // The process id keeps concurrent writers apart, and a leftover temporary file of the same
    // name is removed so that O_EXCL can succeed.
    const QByteArray temp = target + ".tmp" + QByteArray::number(qint64(::getpid()));
    ::unlink(temp.constData());
    // Mode 0600 keeps the key readable by its owner only.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure, and fsync puts the key on disk before it becomes visible
    // under its real name.
    bool ok = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // Unlike rename, link never replaces a file. If another process linked its key first, EEXIST
    // counts as success and LoadKey then reads that key, so both processes end with the same one.
    if (ok)
        ok = ::link(temp.constData(), target.constData()) == 0 || errno == EEXIST;
    ::unlink(temp.constData());
    return ok;
}
} // namespace

CProtectedString::CProtectedString(const QString& keyFile) : m_keyFile(keyFile) {
    if (m_keyFile.isEmpty())
        m_keyFile = QDir(PlatformRegistry::instance().rootDir()).filePath(QStringLiteral("protect.key"));
}

bool CProtectedString::IsProtected(const QString& value) {
    return value.startsWith(QLatin1String(kPrefix));
}

bool CProtectedString::LoadKey(bool create) {
    if (m_key.size() == kKeyLen)
        return true;
    QFile file(m_keyFile);
    // Only a missing file leads to a new key; a file that exists but is unreadable or damaged is
    // reported and never replaced.
    if (!file.exists()) {
        if (!create) {
            m_error = QStringLiteral("The key file \"%1\" does not exist.").arg(m_keyFile);
            return false;
        }
        QByteArray key(kKeyLen, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyLen) != 1) {
            m_error = QStringLiteral("No random key could be made.");
            return false;
        }
        QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
        if (!WriteNewKey(m_keyFile, key)) {
            m_error = QStringLiteral("The key file \"%1\" cannot be written.").arg(m_keyFile);
            return false;
        }
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The key file \"%1\" cannot be read.").arg(m_keyFile);
        return false;
    }
    // Reading one byte more than the key also catches an overlong file. A 33-byte file gives 33
    // bytes and a 10-byte file gives 10, and both are reported as damaged.
    const QByteArray key = file.read(kKeyLen + 1);
    if (key.size() != kKeyLen) {
        m_error = QStringLiteral("The key file \"%1\" is damaged.").arg(m_keyFile);
        return false;
    }
    m_key = key;
    return true;
}

bool CProtectedString::Encrypt(const QString& plain, QString& out) {
    out.clear();
    if (!LoadKey(true))
        return false;
    const QByteArray clear = plain.toUtf8();
    QByteArray nonce(kNonceLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen) != 1) {
        m_error = QStringLiteral("No random nonce could be made.");
        return false;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(clear.size() + 16, '\0');
    int len = 0, total = 0;
    bool ok = ctx
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData())) == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                             reinterpret_cast<const unsigned char*>(clear.constData()), int(clear.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) == 1;
    total += len;
    QByteArray tag(kTagLen, '\0');
    // The tag exists only after EncryptFinal.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
    if (!ok) {
        m_error = QStringLiteral("The value could not be protected.");
        return false;
    }
    cipher.truncate(total);
    // The bytes are nonce, cipher text, then tag. For example, the 3-byte text "abc" gives 12+3+16
    // = 31 bytes, which base64 turns into 44 characters after the prefix.
    out = QLatin1String(kPrefix) + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool CProtectedString::Decrypt(const QString& value, QString& out) {
    out.clear();
    // An empty value also passes through here with success.
    if (!IsProtected(value)) {
        out = value;
        return true;
    }
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(int(qstrlen(kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Invalid base64, or fewer than 28 bytes (nonce plus tag, the size of a sealed empty text), is
    // reported as damage before any key is needed.
    if (!decoded || decoded.decoded.size() < kNonceLen + kTagLen) {
        m_error = QStringLiteral("The protected value is damaged.");
        return false;
    }
    // Opening never creates a key: a missing key file fails here instead of making a new key that
    // could not open the value.
    if (!LoadKey(false))
        return false;
    const QByteArray& all = decoded.decoded;
    const QByteArray nonce = all.left(kNonceLen);
    const QByteArray tag = all.right(kTagLen);
    const QByteArray cipher = all.mid(kNonceLen, all.size() - kNonceLen - kTagLen);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray clear(cipher.size() + 16, '\0');
    int len = 0, total = 0;
    bool ok = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData())) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1;
    total = len;
    // The expected tag must be set before DecryptFinal, which fails when the tag does not match,
    // as with another user's key or altered data; out then stays empty.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen,
                                   const_cast<char*>(tag.constData())) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + total, &len) == 1;
    if (!ok) {
        m_error = QStringLiteral("The protected value cannot be opened with this user's key.");
        return false;
    }
    total += len;
    clear.truncate(total);
    out = QString::fromUtf8(clear);
    return true;
}

bool CProtectedString::ReadSetting(SettingsStore& store, const QString& section, const QString& entry,
                                   QString& out) {
    const QString stored = store.GetProfileString(section, entry);
    if (!Decrypt(stored, out))
        return false;
    // Only a non-empty legacy value is rewritten in sealed form. A failure to seal or store it is
    // ignored, so the caller still gets the clear value and the next read tries again.
    if (!stored.isEmpty() && !IsProtected(stored)) {
        QString sealed;
        if (Encrypt(out, sealed))
            store.WriteProfileString(section, entry, sealed);
    }
    return true;
}

bool CProtectedString::WriteSetting(SettingsStore& store, const QString& section, const QString& entry,
                                    const QString& plain) {
    QString sealed;
    // Nothing is stored when sealing fails.
    return Encrypt(plain, sealed) && store.WriteProfileString(section, entry, sealed);
}

} // namespace platform
