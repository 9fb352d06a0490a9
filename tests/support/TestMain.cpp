// Test entry point shared by every test program: a QApplication and a settings store in a private
// temporary folder, so no test reads or writes the user's settings. Test programs of what a person
// does with the program (NUVIK_TEST_DESKTOP=1) run on a desktop of their own: an X server with a
// window manager, on Qt's xcb platform; every other test program runs on the offscreen platform.
#include "TestDesktop.h"
#include "common/SettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {
bool listingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    TestDesktop desktop;
    if (qEnvironmentVariable("NUVIK_TEST_DESKTOP") == QLatin1String("1") && !listingOnly(argc, argv)) {
        if (!desktop.start())
            return 1;
    }
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || listingOnly(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        QTemporaryDir settingsDir;
        SettingsStore::setDirectory(settingsDir.path());
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    desktop.stop();
    return rc;
}
