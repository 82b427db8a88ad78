// Test entry point shared by every test program: each test process gets its
// own temporary home, config, data and runtime folders, the offscreen
// platform and a QApplication, so tests never touch the user's settings.

#include "support/TestEnv.h"

#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Every test starts from the settings a test process starts with, whatever
// the tests before it in the same process stored or deleted: a whole test
// program run as one process finds what each test finds alone.
void StartFromTheProcessSettings() {
    platform::PlatformRegistry& registry = platform::PlatformRegistry::instance();
    for (platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::LocalMachine})
        for (const QString& key : registry.subKeys(hive, QString())) registry.deleteTree(hive, key);
    // Start-ups in tests show no tip of the day unless a test asks for it.
    platform::SettingsStore::instance().WriteProfileInt("Tip", "StartUp", 1);
}

class FreshSettingsPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { StartFromTheProcessSettings(); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavlex_test::TestEnv env; // before anything reads the standard paths
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
    return RUN_ALL_TESTS();
}
