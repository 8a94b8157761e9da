// Which file an open loads for the path it was given.
#include "app/commands/VZS_ProjectPath.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds a temporary tree of folders and files, then runs VZS_ResolveProjectPath over a table of
// given and expected paths. A .vzpd folder yields the .vzp file that shares its name, or failing
// that another .vzp file inside it; a path with nothing to offer comes back as it was given.
TEST(ProjectPath, FolderStandsForItsMainFile)
{
    TestTempDir tmp;
    auto touch = [&](const std::string& name) {
        QFile f(QString::fromStdString(tmp.file(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    auto mkdir = [&](const std::string& name) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp.file(name)))); };
    mkdir("Walk.vzpd");
    touch("Walk.vzpd/Walk.vzp");
    // A second candidate, so the first case shows that the matching name wins.
    touch("Walk.vzpd/Other.vzp");
    mkdir("Renamed.vzpd");
    touch("Renamed.vzpd/notes.txt");
    mkdir("Renamed.vzpd/Sub.vzp"); // a folder is no main file
    // The upper-case extension makes the fallback prove that it ignores case.
    touch("Renamed.vzpd/OLD.VZP");
    mkdir("Empty.vzpd");
    touch("Empty.vzpd/readme.txt");
    mkdir("Plain");
    touch("Plain/Plain.vzp");
    mkdir("Dir.vzpd/Dir.vzp"); // main name taken by a folder
    touch("Cat.rvp");

    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Walk.vzpd", "Walk.vzpd/Walk.vzp"},
        {"Renamed.vzpd", "Renamed.vzpd/OLD.VZP"},
        {"Empty.vzpd", "Empty.vzpd"},
        {"Plain", "Plain"},
        {"Dir.vzpd", "Dir.vzpd"},
        {"Walk.vzpd/Walk.vzp", "Walk.vzpd/Walk.vzp"},
        {"Cat.rvp", "Cat.rvp"},
        {"Missing.vzpd", "Missing.vzpd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const PL_FileSpec given(UT_String(tmp.file(c.given)));
        EXPECT_EQ(VZS_ResolveProjectPath(given).GetFilePath().utf8(), tmp.file(c.expected));
    }
    // An empty spec stays invalid.
    EXPECT_FALSE(VZS_ResolveProjectPath(PL_FileSpec()).IsValid());
}

} // namespace
