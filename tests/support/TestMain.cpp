// Test entry point shared by every test program: each test process gets its
// own temporary home, config, data and runtime folders, the offscreen
// platform and a QApplication, so tests never touch the user's settings.

#include "support/TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tavlex_test::TestEnv env; // before anything reads the standard paths
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    return RUN_ALL_TESTS();
}
