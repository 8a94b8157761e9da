// Journey: the project's libraries saved with the project, the global
// libraries' menu command, and the close question for changed libraries.
#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

class LibrarySave : public ::testing::TestWithParam<AcBackend> {};

// The files a snapshot holds that another lacks or holds with other bytes.
QStringList Changed(const AcFolderBytes& now, const AcFolderBytes& before)
{
    QStringList changed;
    for (const auto& [path, bytes] : now) {
        const auto it = before.find(path);
        if (it == before.end() || it->second != bytes)
            changed << path;
    }
    return changed;
}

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
    // The project is unchanged: one question, about the global library alone.
    const AcSession::Message question = s.WaitMessage(30000);
    ASSERT_TRUE(question.IsValid()) << "closing asked nothing about the changed libraries";
    EXPECT_TRUE(question.text.contains("global library")) << question.text.toStdString();
    EXPECT_FALSE(question.text.contains("document")) << question.text.toStdString();
    const AcNode dontSave = s.WaitNode(AcQuery::Role("push button", "Don't Save"), 30000);
    ASSERT_TRUE(dontSave.IsValid());
    s.Keep("question");
    s.Click(dontSave);
    EXPECT_TRUE(AcFinishQuit(s)) << "the program did not quit";
}

// Changed libraries are written by the project's own save, the global ones
// alone by Library > Save Global Libraries, and a quit with library changes
// not yet saved asks the save question.
TEST_P(LibrarySave, ChangedLibrariesSaveWithTheProjectOrOnTheirOwn)
{
    AcSession s(GetParam(), AcTestName());
    QDir().mkpath(s.Home() + "/Documents");
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const QString globalFolder = s.Home() + "/Documents/Vorl Zask Studio - Global Library 5.0";
    auto makeImage = [&](const QString& name, QColor colour) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = s.Home() + "/" + name;
        return image.save(path) ? path : QString();
    };
    const QString sky = makeImage("Sky.png", Qt::blue), grass = makeImage("Grass.png", Qt::green),
                  sun = makeImage("Sun.png", Qt::yellow);
    ASSERT_FALSE(sky.isEmpty() || grass.isEmpty() || sun.isEmpty());

    const QString project = s.Home() + "/Walk.vzpd";
    s.Choose({"File", "Save As..."});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Walk");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk"), 60000).IsValid()) << "the save did not complete";
    ASSERT_TRUE(s.WaitFor([&] { return QFile::exists(project + "/Walk.vzp"); }, 30000, "the main file"));
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitStill();
    const AcFolderBytes firstSave = AcSnapshot(project);
    const AcFolderBytes firstGlobals = AcSnapshot(globalFolder);
    ASSERT_TRUE(firstSave.count("Templates/Local.vzc"));
    ASSERT_TRUE(firstGlobals.count("Global.vzc"));

    s.Choose({"Window", "Library"});
    s.WaitStill();
    const AcNode list = s.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    ASSERT_TRUE(list.IsValid()) << "no library window";
    const AcNode local = s.WaitNode(AcQuery::Role("", "Local"), 10000);
    const AcNode global = s.WaitNode(AcQuery::Role("", "Global"), 10000);
    ASSERT_TRUE(local.IsValid() && global.IsValid());

    // An image in the local library: nothing is written until File > Save,
    // which writes the library inside the project's save.
    ASSERT_TRUE(AcImportIntoLibrary(s, local, list, sky)) << "the image was not imported into the local library";
    s.WaitStill();
    EXPECT_EQ(AcDifferences(AcSnapshot(project), firstSave), "") << "the import wrote the project";
    s.Choose({"File", "Save"});
    ASSERT_TRUE(s.WaitFor([&] { return AcFileBytes(project + "/Templates/Local.vzc") != firstSave.at("Templates/Local.vzc"); },
                          60000, "the local library saved"));
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitStill();
    const AcFolderBytes secondSave = AcSnapshot(project);
    QStringList written = Changed(secondSave, firstSave);
    EXPECT_TRUE(written.contains("Templates/Local.vzc")) << written.join(", ").toStdString();
    bool itemFile = false;
    for (const QString& path : written)
        itemFile |= path.startsWith("Templates/") && path != "Templates/Local.vzc" &&
                    secondSave.at(path).size() > 0;
    EXPECT_TRUE(itemFile) << "no item file beside the library: " << written.join(", ").toStdString();
    for (const auto& [path, bytes] : secondSave)
        EXPECT_FALSE(path.endsWith(".new") || path.endsWith(".deleted")) << path.toStdString();
    EXPECT_EQ(AcDifferences(AcSnapshot(globalFolder), firstGlobals), "") << "the unchanged global library was written";

    // An image in the global library: Library > Save Global Libraries writes
    // it and leaves the project alone.
    ASSERT_TRUE(AcImportIntoLibrary(s, global, list, grass)) << "the image was not imported into the global library";
    s.WaitStill();
    EXPECT_EQ(AcDifferences(AcSnapshot(globalFolder), firstGlobals), "") << "the import wrote the global library";
    s.Choose({"Library", "Save Global Libraries"});
    ASSERT_TRUE(s.WaitFor([&] { return AcFileBytes(globalFolder + "/Global.vzc") != firstGlobals.at("Global.vzc"); },
                          60000, "the global library saved"));
    s.WaitStill();
    written = Changed(AcSnapshot(globalFolder), firstGlobals);
    EXPECT_GE(written.size(), 2) << "no item file beside the global library: " << written.join(", ").toStdString();
    EXPECT_EQ(AcDifferences(AcSnapshot(project), secondSave), "") << "saving the global libraries wrote the project";

    // A change not yet saved: quitting asks; not saving writes nothing.
    ASSERT_TRUE(AcImportIntoLibrary(s, local, list, sun)) << "the second image was not imported";
    s.WaitStill();
    s.Choose({"File", "Quit"});
    const AcNode dontSave = s.WaitNode(AcQuery::Role("push button", "Don't Save"), 30000);
    ASSERT_TRUE(dontSave.IsValid()) << "quitting asked nothing about the changed library";
    s.Keep("question");
    s.Click(dontSave);
    EXPECT_TRUE(AcFinishQuit(s)) << "the program did not quit";
    EXPECT_EQ(AcDifferences(AcSnapshot(project), secondSave), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, LibrarySave, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
