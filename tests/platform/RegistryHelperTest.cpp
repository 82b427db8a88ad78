/*
 * Tests CRegistryHelper, which binds a root handle such as HKEY_CURRENT_USER to a hive of a
 * PlatformRegistry and offers typed reads, writes, listings and deletes shaped like the Windows
 * registry calls. Written values survive reopening the registry, names match without case, and
 * writes do not create missing keys. A missing string leaves the caller's string untouched, but a
 * missing dword reads as 0. Listings append to the caller's list, and deletes follow the
 * registry's sub-key rule. A volatile key works in memory but is never saved.
 */
#include "platform/CRegistryHelper.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(CRegistryHelper, ValuesPersistAcrossInstancesAndLongStringsReadWhole) {
    const QString root = tavlex_test::MakeTempSubdir("reghelper");
    const QString longText(3000, QLatin1Char('x'));
    {
        PlatformRegistry reg(root);
        // Helper writes do not create keys, so the key is made here first.
        reg.createKey(Hive::CurrentUser, "Software\\T");
        CRegistryHelper hkcu(HKEY_CURRENT_USER, &reg);
        EXPECT_TRUE(hkcu.WriteString("Software\\T", "Name", "value"));
        // A string of 3000 characters must come back whole.
        EXPECT_TRUE(hkcu.WriteString("Software\\T", "Long", longText));
        const quint32 n = 42;
        EXPECT_TRUE(hkcu.WriteDWord("Software\\T", "Num", &n));
        // WriteBinary of one character stores four bytes, the character followed by three zeros.
        EXPECT_TRUE(hkcu.WriteBinary("Software\\T", "Flag", 'Y'));
        EXPECT_FALSE(hkcu.WriteString("Software\\Missing", "Name", "v")) << "a missing key is not created";
    }
    PlatformRegistry reg(root);
    CRegistryHelper hkcu(HKEY_CURRENT_USER, &reg);
    QString s = "default";
    // The value name is matched without regard to case.
    hkcu.ReadString("Software\\T", "name", s);
    EXPECT_EQ(s, "value");
    hkcu.ReadString("Software\\T", "Long", s);
    EXPECT_EQ(s, longText);
    s = "default";
    hkcu.ReadString("Software\\T", "Nothing", s);
    hkcu.ReadString("Software\\Missing", "Name", s);
    // Neither a missing value nor a missing key touches the string, so the default stays.
    EXPECT_EQ(s, "default");
    quint32 d = 7;
    hkcu.ReadDWord("Software\\T", "Num", d);
    EXPECT_EQ(d, 42u);
    hkcu.ReadDWord("Software\\T", "Flag", d);
    // The four stored bytes of the binary value are expected to read as the number of 'Y'.
    EXPECT_EQ(d, quint32('Y'));
    hkcu.ReadDWord("Software\\T", "Nothing", d);
    // Unlike ReadString, a missing dword overwrites the output with 0.
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(reg.value(Hive::CurrentUser, "Software\\T", "Flag")->bin, QByteArray("Y\0\0\0", 4));
    EXPECT_FALSE(reg.keyExists(Hive::LocalMachine, "Software\\T")) << "the root chooses the hive";
}

TEST(CRegistryHelper, EnumeratesKeysAndValues) {
    PlatformRegistry reg(tavlex_test::MakeTempSubdir("reghelper"));
    reg.createKey(Hive::LocalMachine, "A\\Empty");
    reg.createKey(Hive::LocalMachine, "A\\Second");
    reg.setValue(Hive::LocalMachine, "A", "s", RegValue::fromString("x"));
    reg.setValue(Hive::LocalMachine, "A", "d", RegValue::fromDWord(1));
    reg.setValue(Hive::LocalMachine, "A", "b", RegValue::fromBinary("z"));
    CRegistryHelper hklm(HKEY_LOCAL_MACHINE, &reg);

    QStringList keys{"kept"};
    // EnumKeys appends to the list and returns only how many keys it found, so the earlier entry
    // "kept" stays in front.
    EXPECT_EQ(hklm.EnumKeys("A", keys), 2);
    EXPECT_EQ(keys, (QStringList{"kept", "Empty", "Second"}));
    QStringList none;
    EXPECT_EQ(hklm.EnumKeys("A\\Empty", none), 0);
    // Both an empty key and a missing key give 0 and add nothing.
    EXPECT_EQ(hklm.EnumKeys("Nowhere", none), 0);
    EXPECT_TRUE(none.isEmpty());

    QMap<QString, quint32> types;
    QStringList names;
    // Names come in the order written, and each is mapped to its Windows type constant.
    EXPECT_EQ(hklm.EnumValues("A", &types, &names), 3);
    EXPECT_EQ(names, (QStringList{"s", "d", "b"}));
    EXPECT_EQ(types.value("s"), quint32(REG_SZ));
    EXPECT_EQ(types.value("d"), quint32(REG_DWORD));
    EXPECT_EQ(types.value("b"), quint32(REG_BINARY));
    // Both outputs may be null when only the count is wanted.
    EXPECT_EQ(hklm.EnumValues("A", nullptr, nullptr), 3);
    EXPECT_EQ(hklm.EnumValues("Nowhere", &types, &names), 0);
}

TEST(CRegistryHelper, DeletesValuesKeysAndTrees) {
    const QString root = tavlex_test::MakeTempSubdir("reghelper");
    PlatformRegistry reg(root);
    reg.createKey(Hive::CurrentUser, "P\\K\\Sub");
    reg.setValue(Hive::CurrentUser, "P", "v", RegValue::fromString("x"));
    CRegistryHelper hkcu(HKEY_CURRENT_USER, &reg);

    // "V" removes the value written as "v".
    EXPECT_TRUE(hkcu.DeleteValue("P", "V"));
    EXPECT_FALSE(reg.value(Hive::CurrentUser, "P", "v").has_value());
    // DeleteKey(parent, child) refuses a child that still has sub-keys.
    EXPECT_FALSE(hkcu.DeleteKey("P", "K")) << "a key with sub-keys stays";
    EXPECT_TRUE(reg.keyExists(Hive::CurrentUser, "P\\K\\Sub"));
    EXPECT_TRUE(hkcu.DeleteKey("P\\K", "Sub"));
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "P\\K\\Sub"));

    reg.createKey(Hive::CurrentUser, "P\\K\\Deep\\Deeper");
    // DeleteTree returns Windows error codes: ERROR_SUCCESS when it removes the tree,
    // ERROR_FILE_NOT_FOUND when the key is already gone.
    EXPECT_EQ(hkcu.DeleteTree("P"), ERROR_SUCCESS);
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "P"));
    EXPECT_EQ(hkcu.DeleteTree("P"), ERROR_FILE_NOT_FOUND);
    // A reopened registry confirms the delete reached the hive file.
    PlatformRegistry reopened(root);
    EXPECT_FALSE(reopened.keyExists(Hive::CurrentUser, "P"));
}

TEST(CRegistryHelper, VolatileKeyIsNeverWritten) {
    const QString root = tavlex_test::MakeTempSubdir("reghelper");
    {
        PlatformRegistry reg(root);
        reg.createKey(Hive::CurrentUser, "V");
        CRegistryHelper hkcu(HKEY_CURRENT_USER, &reg);
        // The volatile key is made under V, which already exists.
        EXPECT_TRUE(hkcu.CreateVolatileKey("V", "Mem"));
        // Writes inside the volatile key succeed and read back in this instance.
        EXPECT_TRUE(hkcu.WriteString("V\\Mem", "x", "y"));
        QString s;
        hkcu.ReadString("V\\Mem", "x", s);
        EXPECT_EQ(s, "y");
        // An ordinary write afterwards is saved; the volatile key still is not.
        EXPECT_TRUE(hkcu.WriteString("V", "kept", "z"));
    }
    PlatformRegistry reg(root);
    EXPECT_TRUE(reg.keyExists(Hive::CurrentUser, "V"));
    // After reopening, V and its saved value are there but Mem is not.
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "V\\Mem"));
    QString kept;
    CRegistryHelper(HKEY_CURRENT_USER, &reg).ReadString("V", "kept", kept);
    EXPECT_EQ(kept, "z");
}

} // namespace
