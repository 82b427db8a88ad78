// Test entry point shared by every test program: each test process gets its
// own temporary home, config, data and runtime folders, the offscreen
// platform and a QApplication, so tests never touch the user's settings.

#include "support/TestEnv.h"

#include "platform/SettingsStore.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavlex_test::TestEnv env; // before anything reads the standard paths
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    // Start-ups in tests show no tip of the day unless a test asks for it.
    platform::SettingsStore::instance().WriteProfileInt("Tip", "StartUp", 1);
    return RUN_ALL_TESTS();
}
