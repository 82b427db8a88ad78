// Entry point of the real-window tests: the private home folders of every
// test program, then a real display with a window manager for this process,
// then the application on it. Listing the tests starts no display.

#include "platform/SettingsStore.h"
#include "support/RealDisplay.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavlex_test::TestEnv env;
    tavlex_test::RealDisplay display;   // outlives the application
    if (!GTEST_FLAG_GET(list_tests)) display.Start();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName("Pelorin Software");
        QApplication::setApplicationName("Tavlex");
        platform::SettingsStore::instance().WriteProfileInt("Tip", "StartUp", 1);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
