// One entry point for every test program: a QApplication on the offscreen
// platform (set by ctest) so widget and image code can run headless.
//
// The user's real configuration and cache folders are never touched: each run
// gets its own XDG folders under a temporary home. Helper processes that a
// test starts inherit the same folders through the environment.
#include "core/platform/PL_GraphicsDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// A test program may make the application object itself (the shell's tests
// make the program's own); the others get a plain one.
QApplication* VzMakeTestApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // A TMPDIR that names no folder gives an empty temporary path, and every
    // test folder would be made in the root folder.
    if (QDir::tempPath().isEmpty() || QDir::tempPath() == QLatin1String("/")) {
        std::fprintf(stderr, "TMPDIR (%s) names no folder for the tests' files\n", qgetenv("TMPDIR").constData());
        return 1;
    }
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("VZ_TEST_HOME")) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vztest-home-XXXXXX");
        // Without it every folder below would be a folder of the root.
        if (!home->isValid()) {
            std::fprintf(stderr, "no temporary home for the tests: %s\n", qPrintable(home->errorString()));
            return 1;
        }
        const QByteArray root = home->path().toUtf8();
        qputenv("VZ_TEST_HOME", root);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        QDir().mkpath(home->path() + "/runtime");
        QFile::setPermissions(home->path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The documents folder holds the global template library, which a
        // project save writes: shared by test programs running at once, two
        // saves wrote its catalog at the same time and one failed.
        QDir().mkpath(home->path() + "/config");
        QDir().mkpath(home->path() + "/Documents");
        QFile dirs(home->path() + "/config/user-dirs.dirs");
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + root + "/Documents\"\n");
    }

    std::unique_ptr<QApplication> app(VzMakeTestApplication ? VzMakeTestApplication(argc, argv)
                                                            : new QApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    PL_KeepGraphicsDriverLoaded();
    // Proves the leak check runs with the options the tests use.
    if (!qEnvironmentVariableIsEmpty("VZ_TEST_LEAK_ON_PURPOSE")) {
        static char* volatile block = new char[64];
        block = nullptr;
    }
    return result;
}
