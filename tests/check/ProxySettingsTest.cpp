#include "check/CProxySettings.h"
#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxySettings, ReadsTheSystemOptionsWithDefaults) {
    CProxySettings none = CProxySettings::Read();
    EXPECT_FALSE(none.useProxy);
    EXPECT_TRUE(none.server.isEmpty());
    EXPECT_EQ(none.port, 0);

    auto& store = platform::SettingsStore::instance();
    const QString s = QStringLiteral("SystemOption");
    store.WriteProfileInt(s, QStringLiteral("HttpProxy"), 1);
    store.WriteProfileString(s, QStringLiteral("SvrName"), QStringLiteral("proxy.lan"));
    store.WriteProfileInt(s, QStringLiteral("SvrPort"), 3128);
    store.WriteProfileString(s, QStringLiteral("UserName"), QStringLiteral("pu"));
    store.WriteProfileString(s, QStringLiteral("Passwd"), QStringLiteral("pp"));
    CProxySettings set = CProxySettings::Read();
    EXPECT_TRUE(set.useProxy);
    EXPECT_EQ(set.server, QStringLiteral("proxy.lan"));
    EXPECT_EQ(set.port, 3128);
    EXPECT_EQ(set.user, QStringLiteral("pu"));
    EXPECT_EQ(set.password, QStringLiteral("pp"));
    // The legacy clear password was stored back protected and still reads the same.
    EXPECT_TRUE(platform::CProtectedString::IsProtected(store.GetProfileString(s, QStringLiteral("Passwd"))));
    EXPECT_EQ(CProxySettings::Read().password, QStringLiteral("pp"));
}

} // namespace
