// Journey: the project's libraries saved with the project, the global
// libraries' menu command, and the close question for changed libraries.
#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QFile>

namespace {

class LibrarySave : public ::testing::TestWithParam<AcBackend> {};

// Saving under a new name writes the project's local library into its
// "Templates" folder inside the same save, and the default global library
// into the global library location (the documents folder by default).
TEST_P(LibrarySave, SaveAsWritesTheLibrariesWithTheProject)
{
    AcSession s(GetParam(), AcTestName());
    QDir().mkpath(s.Home() + "/Documents");
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    // The global libraries' command sits in the Library menu.
    const AcNode saveGlobals = s.MenuItem({"Library", "Save Global Libraries"});
    EXPECT_TRUE(saveGlobals.IsValid()) << "no Library > Save Global Libraries";
    s.CloseMenus();

    // An unchanged project is saved through Save As.
    const QString project = s.Home() + "/Walk.vzpd";
    s.Key("ctrl+shift+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Walk");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk"), 60000).IsValid()) << "the save did not complete";
    // The save commits its files together: once the main file is there, so
    // are the libraries.
    ASSERT_TRUE(s.WaitFor([&] { return QFile::exists(project + "/Walk.vzp"); }, 30000, "the main file"));
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitStill();
    const AcFolderBytes saved = AcSnapshot(project);
    EXPECT_TRUE(saved.count("Templates/Local.vzc")) << "no local library in the project";
    // Only committed files: no temporaries of the save are left.
    for (const auto& [path, bytes] : saved)
        EXPECT_FALSE(path.endsWith(".new") || path.endsWith(".deleted")) << path.toStdString();
    const QString global = s.Home() + "/Documents/Vorl Zask Studio - Global Library 5.0/Global.vzc";
    EXPECT_TRUE(QFile::exists(global)) << "no default global library";

    ASSERT_TRUE(AcQuit(s, true)) << "Quit asked something";
    EXPECT_EQ(s.ExitCode(), 0);

    // Opened again, the local library comes from the project and a quit
    // writes nothing.
    s.Start({project});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk"), 60000).IsValid());
    s.WaitStill();
    ASSERT_TRUE(AcQuit(s, true)) << "Quit asked something after opening";
    EXPECT_EQ(AcDifferences(AcSnapshot(project), saved), "");
}

// A library listed in the preferences that cannot be opened: a warning at
// start, and the list of global libraries now differs from what was
// recorded, so closing asks the save question.
TEST_P(LibrarySave, ChangedGlobalLibrariesAskBeforeClosing)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("Template", "GlobalTemplateCount", 1);
    // A run after the first: the first run opens the shipped library and
    // records the list of global libraries anew.
    s.SeedPreference("FirstRun", "", QStringLiteral("false"));
    s.Start();
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    ASSERT_TRUE(create.IsValid());
    s.Click(create);
    // The project's libraries open with it.
    const AcSession::Message warning = s.WaitMessage(60000);
    ASSERT_TRUE(warning.IsValid()) << "no warning for the library that is gone";
    EXPECT_TRUE(warning.text.contains("Cannot open library")) << warning.text.toStdString();
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Untitled"), 60000).IsValid());
    s.WaitStill();
    s.Choose({"File", "Quit"});
    const AcNode dontSave = s.WaitNode(AcQuery::Role("push button", "Don't Save"), 30000);
    ASSERT_TRUE(dontSave.IsValid()) << "closing asked nothing about the changed libraries";
    s.Keep("question");
    s.Click(dontSave);
    if (s.WaitNode(AcQuery::Role("push button", "Don't Save"), 5000).IsValid())
        s.Click(s.WaitNode(AcQuery::Role("push button", "Don't Save")));
    EXPECT_TRUE(AcFinishQuit(s)) << "the program did not quit";
}

INSTANTIATE_TEST_SUITE_P(Backends, LibrarySave, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
