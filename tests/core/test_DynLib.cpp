/*
 * Checks how library paths are built from a name and how a library is then opened, searched for
 * functions and closed. Paths are compared with the running program's own folder, and the test
 * library has to lie there before the tests run. A refused open is recognised by a null handle, in
 * most places together with the text left in DllError.
 */
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_DynamicLibrary.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {
// canonicalFilePath resolves links and gives an empty string for a folder that does not exist, so
// the comparisons below expect resolved paths.
QString programFolder()
{
    return QFileInfo(QString::fromStdString(PL_Bundle::ExecutableFolder())).canonicalFilePath();
}
} // namespace

TEST(DynLib, PathsLieInTheProgramsFolder)
{
    const QString folder = programFolder();
    EXPECT_EQ(oswUtil::libraryFolders().front(), folder);
    EXPECT_EQ(oswUtil::getDynamicLibPath("libvz_test_dynlib"), folder + "/libvz_test_dynlib");
    EXPECT_EQ(oswUtil::getDynamicLibPath("libvz_test_dynlib.so"), folder + "/libvz_test_dynlib.so");
    EXPECT_EQ(DllBuildFrameworkName(nullptr), folder + "/dummy");
    EXPECT_EQ(DllBuildFrameworkName("libpanda"), folder + "/libpanda");
    // A name that climbs out of the folder gives an empty path instead of a joined one.
    EXPECT_EQ(oswUtil::getDynamicLibPath("../elsewhere/lib"), QString());
}

TEST(DynLib, OpensTheTestLibraryAndResolvesItsFunctions)
{
    void* handle = DllOpen(DllBuildFrameworkName("libvz_test_dynlib"));
    ASSERT_NE(handle, nullptr) << DllError().toStdString();
    EXPECT_TRUE(DllError().isEmpty());
    // DllSymbol returns an untyped address, so these signatures have to match the library's
    // functions exactly.
    auto add = reinterpret_cast<int (*)(int, int)>(DllSymbol(handle, "vz_test_dynlib_add"));
    auto name = reinterpret_cast<const char* (*)()>(DllSymbol(handle, "vz_test_dynlib_name"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_STREQ(name(), "vz_test_dynlib");
    EXPECT_EQ(DllSymbol(handle, "no_such_function"), nullptr);
    EXPECT_FALSE(DllError().isEmpty());
    EXPECT_EQ(DllClose(handle), 0);
    EXPECT_EQ(DllClose(nullptr), -1);
}

TEST(DynLib, RefusesLibrariesOutsideTheInstallation)
{
    // A name that already carries the extension gets it twice and is not found.
    EXPECT_EQ(DllOpen(DllBuildFrameworkName("libvz_test_dynlib.so")), nullptr);
    EXPECT_FALSE(DllError().isEmpty());
    // No search by bare name.
    EXPECT_EQ(DllOpen("libm"), nullptr);
    EXPECT_TRUE(DllError().contains("absolute"));
    EXPECT_EQ(DllOpen(""), nullptr);

    // The same library copied elsewhere, or a link to that copy, is refused.
    TestTempDir tmp;
    const QString original = programFolder() + "/libvz_test_dynlib.so";
    const QString copy = QString::fromStdString(tmp.file("libvz_test_dynlib.so"));
    ASSERT_TRUE(QFile::copy(original, copy));
    // The path goes in without .so because opening appends it; the copy therefore keeps the full
    // file name.
    EXPECT_EQ(DllOpen(QString::fromStdString(tmp.file("libvz_test_dynlib"))), nullptr);
    EXPECT_TRUE(DllError().contains("library folders"));
    ASSERT_TRUE(QFile::link(copy, QString::fromStdString(tmp.file("liblinked.so"))));
    EXPECT_EQ(DllOpen(QString::fromStdString(tmp.file("liblinked"))), nullptr);
}
