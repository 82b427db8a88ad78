/*
 * Tests PlatformRegistry, a file-backed store of hives that hold keys and typed values, and
 * SettingsStore, which reads and writes profile entries through it. Each test works in a fresh
 * temporary folder. Persistence is shown by letting one registry go out of scope and opening
 * another on the same folder. The tests cover lookups that ignore case, volatile keys, the rules
 * for deleting keys, hive files that fail to parse or open being renamed to ".damaged" before a
 * rewrite, and hand-edited dword values outside their range. One test covers the fake message
 * seam's queued answers.
 */
#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;

TEST(PlatformRegistry, ValuesPersistAcrossInstancesAndMatchWithoutCase) {
    const QString root = tavlex_test::MakeTempSubdir("reg");
    {
        // The scope ends this instance before the second one opens, so the second sees only what
        // reached the hive files.
        PlatformRegistry reg(root);
        ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "Name", RegValue::fromString("x")));
        ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "Num", RegValue::fromDWord(7)));
        ASSERT_TRUE(reg.setValue(Hive::LocalMachine, "Software\\A", "Bin", RegValue::fromBinary("\x01\x02")));
        // The third argument makes the key volatile. Its value is stored for this instance only
        // and is expected to be missing after reopening.
        ASSERT_TRUE(reg.createKey(Hive::CurrentUser, "Software\\Mem", true));
        ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\Mem", "V", RegValue::fromDWord(1)));
    }
    PlatformRegistry reg(root);
    // The key path and the value name are looked up in a different case than they were written in.
    EXPECT_EQ(reg.value(Hive::CurrentUser, "software\\a", "NAME")->str, "x");
    EXPECT_EQ(reg.value(Hive::CurrentUser, "Software\\A", "Num")->dword, 7u);
    EXPECT_EQ(reg.value(Hive::LocalMachine, "Software\\A", "Bin")->bin, QByteArray("\x01\x02"));
    // Hives are separate: "Name" was written to CurrentUser only, so LocalMachine has no such
    // value.
    EXPECT_FALSE(reg.value(Hive::LocalMachine, "Software\\A", "Name").has_value());
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "Software\\Mem")) << "volatile keys are not written";
    // Exactly the two names written to that key, in this order.
    EXPECT_EQ(reg.valueNames(Hive::CurrentUser, "Software\\A"), (QStringList{"Name", "Num"}));
}

TEST(PlatformRegistry, DeleteKeyRefusesSubKeysDeleteTreeDoesNot) {
    PlatformRegistry reg(tavlex_test::MakeTempSubdir("reg"));
    // createKey also makes the missing keys A and A\B on the way down.
    reg.createKey(Hive::CurrentUser, "A\\B\\C");
    // B still holds C, so deleteKey refuses. Once C is gone, deleting it succeeds.
    EXPECT_FALSE(reg.deleteKey(Hive::CurrentUser, "A\\B"));
    EXPECT_TRUE(reg.deleteKey(Hive::CurrentUser, "A\\B\\C"));
    reg.createKey(Hive::CurrentUser, "A\\B\\D");
    // deleteTree removes A together with B and its remaining sub-key D.
    EXPECT_TRUE(reg.deleteTree(Hive::CurrentUser, "A"));
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "A"));
}

TEST(SettingsStore, DefaultsAndTypedValues) {
    PlatformRegistry reg(tavlex_test::MakeTempSubdir("reg"));
    SettingsStore store(&reg);
    // Nothing has been written yet, so the default comes back.
    EXPECT_EQ(store.GetProfileInt("SystemOption", "RecentFileNum", 10), 10);
    store.WriteProfileInt("SystemOption", "RecentFileNum", 4);
    // Section and entry names match without regard to case.
    EXPECT_EQ(store.GetProfileInt("systemoption", "recentfilenum", 10), 4);
    EXPECT_EQ(store.GetProfileString("General", "X", "def"), "def");
    store.WriteProfileString("General", "X", "v");
    EXPECT_EQ(store.GetProfileString("General", "X"), "v");
    // A store built with only a registry keeps its sections under a fixed key path in the
    // CurrentUser hive.
    EXPECT_TRUE(reg.keyExists(Hive::CurrentUser, "Software\\Pelorin Software\\Tavlex\\General"));
}

// A number setting written as text (a hand-edited hive, an older version)
// reads as its number when it is one, and as the default otherwise: a
// width of "abc" is not a width of 0.
TEST(SettingsStore, ANumberWrittenAsTextReadsAsItsNumberOrTheDefault) {
    PlatformRegistry reg(tavlex_test::MakeTempSubdir("reg"));
    SettingsStore store(&reg);
    const struct {
        const char* text;
        int read;
    } cases[] = {
        {"abc", 77}, {"", 77}, {"  ", 77}, {"12abc", 77}, {"0", 0}, {" 42 ", 42}, {"-3", -3},
    };
    // Each text is stored as a string and read back as a number with a default of 77. For example,
    // "12abc" gives 77 because trailing letters are not allowed, while " 42 " gives 42 because
    // surrounding blanks are allowed.
    for (const auto& c : cases) {
        ASSERT_TRUE(store.WriteProfileString("Columns", "Width", QString::fromLatin1(c.text)));
        EXPECT_EQ(store.GetProfileInt("Columns", "Width", 77), c.read) << '"' << c.text << '"';
    }
}

TEST(MessageSeam, FakeAnswersFromQueueThenDefault) {
    // While the fake exists, TxMessageBox goes to it. A queued answer is used first; after that
    // the answer depends on the buttons: IDYES for MB_YESNO and IDOK for a plain box.
    tavlex_test::FakeMessageSeam seam;
    seam.QueueAnswer(IDNO);
    EXPECT_EQ(TxMessageBox("q?", "warning", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(TxMessageBox("q?", "warning", MB_YESNO), IDYES);
    EXPECT_EQ(TxMessageBox("done"), IDOK);
    // Every box is recorded with its caption, whichever way it was answered.
    ASSERT_EQ(seam.boxes.size(), 3u);
    EXPECT_EQ(seam.boxes[0].caption, "warning");
}

TEST(PlatformRegistry, DamagedHiveIsKeptAsideBeforeItIsRewritten) {
    const QString root = tavlex_test::MakeTempSubdir("reg");
    const QString hive = root + "/HKEY_CURRENT_USER.json";
    // The hive file exists but does not parse.
    ASSERT_TRUE(tavlex_test::WriteTestFile(hive, "{ not json"));
    PlatformRegistry reg(root);
    // A hive that does not parse reads as empty.
    EXPECT_FALSE(reg.keyExists(Hive::CurrentUser, "Software"));
    // The first save moves the unparsable file to ".damaged" before writing, so its bytes are kept
    // unchanged.
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "V", RegValue::fromDWord(1)));
    QFile aside(hive + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));
}

// A hive that is there but cannot be opened is put aside too: the next save
// writes a fresh hive in its place and the old settings are still there.
TEST(PlatformRegistry, AHiveThatCannotBeOpenedIsKeptAsideBeforeItIsRewritten) {
    // Root can open a file of mode 0, so the hive could not be made unopenable.
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a file of mode 0";
    const QString root = tavlex_test::MakeTempSubdir("reg");
    const QString hive = root + "/HKEY_CURRENT_USER.json";
    const QByteArray kept = R"({"name": "", "keys": [], "values": []})";
    ASSERT_TRUE(tavlex_test::WriteTestFile(hive, kept));
    // Empty permissions make the existing hive unopenable for this user.
    ASSERT_TRUE(QFile::setPermissions(hive, QFileDevice::Permissions()));
    // takeProblems drains a list shared by all registries. This call throws away anything an
    // earlier test left behind.
    PlatformRegistry::takeProblems();
    PlatformRegistry reg(root);
    const auto problems = PlatformRegistry::takeProblems();
    // Opening reports exactly one problem, and its text names the file the hive is moved to.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, PlatformRegistry::Problem::Unreadable);
    EXPECT_TRUE(problems[0].text.contains(hive + ".damaged")) << problems[0].text.toStdString();
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "V", RegValue::fromDWord(1)));
    // The moved file keeps mode 0, so owner rights are given back before it is read.
    ASSERT_TRUE(QFile::setPermissions(hive + ".damaged", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QFile aside(hive + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), kept);
}

TEST(PlatformRegistry, DWordsOutsideTheirRangeInAHandEditedHiveAreDropped) {
    const QString root = tavlex_test::MakeTempSubdir("reg");
    ASSERT_TRUE(tavlex_test::WriteTestFile(root + "/HKEY_CURRENT_USER.json", R"({"name": "", "keys": [
        {"name": "S", "keys": [], "values": [
            {"name": "huge", "type": "dword", "data": 1e300},
            {"name": "below", "type": "dword", "data": -1e20},
            {"name": "fraction", "type": "dword", "data": 2.5},
            {"name": "text", "type": "dword", "data": "12"},
            {"name": "top", "type": "dword", "data": 4294967295},
            {"name": "minusOne", "type": "dword", "data": -1},
            {"name": "seven", "type": "dword", "data": 7}]}]})"));
    PlatformRegistry reg(root);
    // A dword must be a whole JSON number in the 32-bit unsigned range; fractions, text and
    // out-of-range numbers are dropped. The test expects -1 to read as 4294967295, the same 32
    // bits as the largest value.
    const struct {
        const char* name;
        std::optional<quint32> want;
    } cases[] = {
        {"huge", std::nullopt}, {"below", std::nullopt}, {"fraction", std::nullopt}, {"text", std::nullopt},
        {"top", 4294967295u},   {"minusOne", 4294967295u}, {"seven", 7u},
    };
    for (const auto& c : cases) {
        const auto v = reg.value(Hive::CurrentUser, "S", c.name);
        EXPECT_EQ(v.has_value(), c.want.has_value()) << c.name;
        if (v && c.want) { EXPECT_EQ(v->dword, *c.want) << c.name; }
    }
    // A dropped value also reads as the default through SettingsStore.
    SettingsStore store(&reg, "");
    EXPECT_EQ(store.GetProfileInt("S", "huge", 3), 3);
}
