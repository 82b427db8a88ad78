// Test entry point shared by every test program: each test process gets its
// own temporary home, config, data and runtime folders, the offscreen
// platform and a QApplication, so tests never touch the user's settings.

#include "support/TestEnv.h"

#include "platform/PlatformRegistry.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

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

// Under the sanitizer, with TAVLEX_SANITIZER_REPORTS naming a folder, a
// report of this process goes to a file there named after the test it runs
// (scripts/test.sh --sanitize fails the run on any such file, also when the
// test passed on its second run).
void SendSanitizerReportsToTheTestsFile(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
    const QByteArray dir = qgetenv("TAVLEX_SANITIZER_REPORTS");
    if (dir.isEmpty()) return;
    QByteArray name = "tests";
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--gtest_filter=")) name = arg.mid(15);
        else if (arg == "--gtest_list_tests") name = "list";
    }
    for (char& c : name)
        if (c == '/' || c == '*' || c == ':' || c == '?') c = '_';
    static const QByteArray path = dir + '/' + name;   // the runtime keeps the pointer
    __sanitizer_set_report_path(path.constData());
#else
    (void)argc;
    (void)argv;
#endif
}

} // namespace

int main(int argc, char** argv) {
    SendSanitizerReportsToTheTestsFile(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    tavlex_test::TestEnv env; // before anything reads the standard paths
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Pelorin Software");
    QApplication::setApplicationName("Tavlex");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
    return RUN_ALL_TESTS();
}
