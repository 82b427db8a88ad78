/*
 * Tests CProtectedString, which seals strings under a key held in a file, opens them again, tells
 * sealed text from clear text, and reads and writes sealed settings through SettingsStore. The key
 * file is expected to be made by the first Encrypt, with 32 bytes and owner-only rights. The tests
 * check a round trip, that sealing the same text twice gives different output, that a legacy clear
 * value passes through, and that a wrong, short or absent key or an altered value fails. They also
 * check that reading a clear setting rewrites it in sealed form.
 */
#include "platform/CProtectedString.h"

#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::CProtectedString;

namespace {

TEST(CProtectedString, RoundTripsUnderAPrivateKey) {
    const QString keyFile = tavlex_test::MakeTempSubdir("prot") + "/protect.key";
    // The key file does not exist yet; Encrypt is expected to create it.
    CProtectedString prot(keyFile);
    // The cases include the empty string and characters outside ASCII.
    for (const QString& secret : {QString("s3cret"), QString(), QString::fromUtf8("p\u00E4ss w\u20ACrd")}) {
        QString sealed, opened;
        ASSERT_TRUE(prot.Encrypt(secret, sealed)) << prot.LastError().toStdString();
        EXPECT_TRUE(CProtectedString::IsProtected(sealed));
        // The empty secret is skipped, because every string contains the empty string.
        EXPECT_TRUE(secret.isEmpty() || !sealed.contains(secret));
        // A fresh instance on the same file opens the value, so the key comes from the file and
        // not only from memory.
        EXPECT_TRUE(CProtectedString(keyFile).Decrypt(sealed, opened));
        EXPECT_EQ(opened, secret);
    }
    QString a, b;
    prot.Encrypt("same", a);
    prot.Encrypt("same", b);
    EXPECT_NE(a, b) << "each value has its own nonce";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // Only the owner may read or write the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
}

TEST(CProtectedString, LegacyClearValueIsReadAsItIs) {
    CProtectedString prot(tavlex_test::MakeTempSubdir("prot") + "/protect.key");
    QString out;
    EXPECT_FALSE(CProtectedString::IsProtected("plain password"));
    // Text without the sealed form is returned as it is, and Decrypt reports success.
    EXPECT_TRUE(prot.Decrypt("plain password", out));
    EXPECT_EQ(out, "plain password");
}

TEST(CProtectedString, WrongOrDamagedKeyAndValueFail) {
    const QString dir = tavlex_test::MakeTempSubdir("prot");
    QString sealed;
    ASSERT_TRUE(CProtectedString(dir + "/one.key").Encrypt("secret", sealed));

    QString out = "x";
    CProtectedString other(dir + "/two.key");
    QString unused;
    // This makes two.key exist, so the Decrypt below fails on a wrong key rather than a missing
    // one.
    ASSERT_TRUE(other.Encrypt("other", unused));   // makes a second key
    EXPECT_FALSE(other.Decrypt(sealed, out));
    // A failed Decrypt also empties the output, which was "x" before.
    EXPECT_TRUE(out.isEmpty());

    // A key file of 5 bytes instead of 32.
    QFile damaged(dir + "/short.key");
    damaged.open(QIODevice::WriteOnly);
    damaged.write("short");
    damaged.close();
    CProtectedString shortKey(dir + "/short.key");
    EXPECT_FALSE(shortKey.Decrypt(sealed, out));
    // Encrypt also refuses, rather than writing a new key over the short one.
    EXPECT_FALSE(shortKey.Encrypt("x", out)) << "a damaged key is not replaced silently";

    EXPECT_FALSE(CProtectedString(dir + "/absent.key").Decrypt(sealed, out)) << "no key, no clear text";

    CProtectedString one(dir + "/one.key");
    QString tampered = sealed;
    // A character inside the text carries six whole bits (the last ones may be padding).
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(one.Decrypt(tampered, out));
    // Text with the sealed prefix but characters that cannot be decoded fails.
    EXPECT_FALSE(one.Decrypt("prot1:%%%", out));
    // The unaltered value still opens with the same key, so the failures above come from the
    // changes alone.
    EXPECT_TRUE(one.Decrypt(sealed, out));
    EXPECT_EQ(out, "secret");
}

TEST(CProtectedString, LegacySettingIsWrittenBackProtected) {
    const QString dir = tavlex_test::MakeTempSubdir("prot");
    platform::PlatformRegistry reg(dir);
    platform::SettingsStore store(&reg);
    // The setting is stored as clear text, the way a legacy value would be.
    store.WriteProfileString("SystemOption", "MailPwd", "old clear");
    CProtectedString prot(dir + "/protect.key");
    QString out;
    // Reading returns the clear text and writes the setting back in sealed form.
    ASSERT_TRUE(prot.ReadSetting(store, "SystemOption", "MailPwd", out));
    EXPECT_EQ(out, "old clear");
    const QString stored = store.GetProfileString("SystemOption", "MailPwd");
    EXPECT_TRUE(CProtectedString::IsProtected(stored));
    EXPECT_FALSE(stored.contains("old clear"));
    // The second read opens the sealed value that the first read stored.
    ASSERT_TRUE(prot.ReadSetting(store, "SystemOption", "MailPwd", out));
    EXPECT_EQ(out, "old clear");

    ASSERT_TRUE(prot.WriteSetting(store, "SystemOption", "ProxyPwd", "p"));
    EXPECT_TRUE(CProtectedString::IsProtected(store.GetProfileString("SystemOption", "ProxyPwd")));
    ASSERT_TRUE(prot.ReadSetting(store, "SystemOption", "ProxyPwd", out));
    EXPECT_EQ(out, "p");
    // A missing setting reads as success with an empty string.
    ASSERT_TRUE(prot.ReadSetting(store, "SystemOption", "Missing", out));
    EXPECT_EQ(out, "");
}

} // namespace
