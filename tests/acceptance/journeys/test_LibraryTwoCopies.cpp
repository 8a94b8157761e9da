// Journey: two running copies of the program on one global library. The
// first holds it writable; the second is told that the library is in use
// and has it read-only; what each saves survives the other.
#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace ac_two_copies {

class LibraryTwoCopies : public ::testing::TestWithParam<AcBackend> {};

const char* const kGlobalFolder = "/Documents/Vorl Zask Studio - Global Library 5.0";

// Whether the catalog file names the item (names are stored as UTF-16).
bool CatalogNames(const QString& catalog, const QString& item)
{
    const QByteArray name(reinterpret_cast<const char*>(item.utf16()), item.size() * 2);
    return AcFileBytes(catalog).contains(name);
}

// Saves the open project under a new name in HOME, as a user does.
bool SaveProjectAs(AcSession& s, const QString& name)
{
    s.Key("ctrl+shift+s");
    if (!s.WaitWindow(QRegularExpression("^Save As$")).IsValid())
        return false;
    s.Key("ctrl+a");
    s.Type(s.Home() + "/" + name);
    s.Key("Return");
    if (!s.WaitWindow(AcProjectTitle(name), 60000).IsValid())
        return false;
    const QString main = s.Home() + "/" + name + ".vzpd/" + name + ".vzp";
    const bool saved = s.WaitFor([&] { return QFile::exists(main); }, 30000, "the main file");
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitStill();
    return saved;
}

TEST_P(LibraryTwoCopies, TheSecondCopyIsToldAndBothCopiesWorkSurvives)
{
    AcSession first(GetParam(), AcTestName() + "_first");
    AcSession second(GetParam(), AcTestName() + "_second");
    // One documents folder, so one global library location, for both.
    QDir().mkpath(first.Home() + "/Documents");
    ASSERT_TRUE(QFile::link(first.Home() + "/Documents", second.Home() + "/Documents"));
    const QString catalog = first.Home() + kGlobalFolder + "/Global.vzc";
    auto makeImage = [&](const QString& name, QColor colour) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = first.Home() + "/" + name;
        return image.save(path) ? path : QString();
    };
    const QString sky = makeImage("Sky.png", Qt::blue), sun = makeImage("Sun.png", Qt::yellow);
    ASSERT_FALSE(sky.isEmpty() || sun.isEmpty());

    // The first copy: its project saved, an image put into the global
    // library and the global libraries saved.
    ASSERT_TRUE(AcStartWithNewProject(first).IsValid());
    ASSERT_TRUE(SaveProjectAs(first, "First")) << "the first copy's project was not saved";
    first.Choose({"Window", "Library"});
    first.WaitStill();
    const AcNode list = first.WaitNode(AcQuery::Role("", "Library Items"), 30000);
    const AcNode global = first.WaitNode(AcQuery::Role("", "Global"), 10000);
    ASSERT_TRUE(list.IsValid() && global.IsValid()) << "no library window in the first copy";
    ASSERT_TRUE(AcImportIntoLibrary(first, global, list, sky)) << "the image was not imported";
    first.Choose({"Library", "Save Global Libraries"});
    ASSERT_TRUE(first.WaitFor([&] { return CatalogNames(catalog, "Sky.png"); }, 60000, "the global library saved"));
    first.WaitStill();
    EXPECT_TRUE(QFile::exists(first.Home() + kGlobalFolder + "/Global.lock"))
        << "the first copy does not hold the library";

    // The second copy: told, as its project's libraries open, that the
    // global library is in use and read-only here.
    second.Start();
    const AcNode create = second.WaitNode(AcQuery::Role("push button", "Create"), 60000);
    ASSERT_TRUE(create.IsValid());
    second.Click(create);
    const AcSession::Message told = second.WaitMessage(60000);
    ASSERT_TRUE(told.IsValid()) << "the second copy was not told that the library is in use";
    second.Keep("told");
    EXPECT_TRUE(told.text.contains("read-only")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("Global.lock")) << told.text.toStdString();
    second.Key("Return");
    ASSERT_TRUE(second.WaitWindow(AcProjectTitle("Untitled"), 60000).IsValid());
    second.WaitStill();
    const QByteArray beforeSecond = AcFileBytes(catalog);
    ASSERT_TRUE(SaveProjectAs(second, "Second")) << "the second copy's project was not saved";
    EXPECT_EQ(AcFileBytes(catalog), beforeSecond) << "the second copy wrote the library the first holds";

    // The first copy goes on and saves again.
    ASSERT_TRUE(AcImportIntoLibrary(first, global, list, sun)) << "the second image was not imported";
    first.Choose({"Library", "Save Global Libraries"});
    ASSERT_TRUE(first.WaitFor([&] { return CatalogNames(catalog, "Sun.png"); }, 60000, "the global library saved again"));
    first.WaitStill();
    const AcFolderBytes library = AcSnapshot(first.Home() + kGlobalFolder);

    // Both copies end; each one's saved work is there.
    ASSERT_TRUE(AcQuit(second, true)) << "the second copy asked something on quitting";
    EXPECT_EQ(AcDifferences(AcSnapshot(first.Home() + kGlobalFolder), library), "")
        << "the second copy's quit changed the library";
    first.Choose({"File", "Save"});
    first.WaitStill();
    ASSERT_TRUE(AcQuit(first, true)) << "the first copy asked something on quitting";
    EXPECT_TRUE(CatalogNames(catalog, "Sky.png") && CatalogNames(catalog, "Sun.png"));
    EXPECT_FALSE(QFile::exists(first.Home() + kGlobalFolder + "/Global.lock")) << "the lock outlived its copy";
    for (const QString& project : {first.Home() + "/First.vzpd/First.vzp", second.Home() + "/Second.vzpd/Second.vzp"})
        EXPECT_TRUE(QFile::exists(project)) << project.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryTwoCopies, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace ac_two_copies
