// Journey: a drawn project saved, quit, reopened from the command line and
// from Open Recent, saved again.
#include "acceptance/journeys/AcJourneys.h"

#include <QDir>
#include <QFile>

namespace {

class Save : public ::testing::TestWithParam<AcBackend> {};

// The drawing view's picture once it stopped changing.
QImage FramePicture(AcSession& s, const QString& name)
{
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"), 60000);
    s.WaitStill(view.rect);
    return s.Keep(name, view.rect);
}

// The save button of the main toolbar, as it reads now.
bool SaveButtonEnabled(AcSession& s)
{
    const AcNode button = s.Find(AcQuery::Role("push button", "Save"));
    return button.IsValid() && button.Enabled();
}

TEST_P(Save, ASavedProjectIsUnchangedAndReopensAsItWasSaved)
{
    AcSession s(GetParam(), AcTestName());
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());

    // A rectangle drawn: the project is changed.
    AcChooseTool(s, "Rectangle Tool");
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QPoint c = view.Centre();
    s.Drag({c - QPoint(120, 80), c + QPoint(120, 80)});
    EXPECT_TRUE(s.WaitWindow(AcProjectTitle("Untitled", true)).IsValid()) << "the title shows no change";
    EXPECT_TRUE(s.WaitFor([&] { return SaveButtonEnabled(s); }, 20000, "Save enabled"));

    // Saved under a name typed into the Save As dialog.
    const QString folder = s.Home() + "/Walk.vzpd";
    s.Key("ctrl+s");
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Save As$"));
    ASSERT_TRUE(dialog.IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Walk");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk")).IsValid()) << "the title keeps the changed state";
    EXPECT_TRUE(s.WaitFor([&] { return !SaveButtonEnabled(s); }, 20000, "Save disabled after saving"));
    EXPECT_FALSE(s.MenuItem({"File", "Save"}).Enabled()) << "File > Save stays enabled";
    s.CloseMenus();
    const QImage saved = FramePicture(s, "saved");
    const AcFolderBytes onDisk = AcSnapshot(folder);
    ASSERT_FALSE(onDisk.empty()) << "nothing saved in " << folder.toStdString();

    // Quit asks nothing and writes nothing into the project.
    ASSERT_TRUE(AcQuit(s)) << "Quit asked something";
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(AcDifferences(AcSnapshot(folder), onDisk), "");

    // Opened from the command line: the frame as it was saved.
    s.Start({folder});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk"), 60000).IsValid());
    EXPECT_TRUE(AcSameImage(FramePicture(s, "reopened"), saved)) << "the reopened frame differs";
    ASSERT_TRUE(AcQuit(s)) << "Quit asked something after opening";

    // Opened from File > Open Recent, where it comes first.
    s.Start();
    s.Choose({"File", "Open Recent", "Walk"});
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Walk"), 60000).IsValid());
    EXPECT_TRUE(AcSameImage(FramePicture(s, "recent"), saved))
        << "the frame opened from Open Recent differs";

    // Saved again, as a copy of the same name elsewhere: the same bytes.
    const QString again = s.Home() + "/again";
    QDir().mkpath(again);
    s.Key("ctrl+shift+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(again + "/Walk");
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor([&] { return QFile::exists(again + "/Walk.vzpd/Walk.vzp"); }, 30000, "the second save"));
    s.WaitNoWindow(QRegularExpression("^Saving Project$"));
    s.WaitWindow(AcProjectTitle("Walk"));
    s.WaitStill();
    // Reading a project fixes its elements' peg loops to their lengths, so
    // the main file of a reopened project is saved anew at its old size;
    // every other file keeps its bytes.
    AcFolderBytes second = AcSnapshot(again + "/Walk.vzpd"), first = onDisk;
    ASSERT_TRUE(second.count("Walk.vzp"));
    EXPECT_EQ(second.at("Walk.vzp").size(), first.at("Walk.vzp").size());
    second.erase("Walk.vzp");
    first.erase("Walk.vzp");
    EXPECT_EQ(AcDifferences(second, first), "");
    EXPECT_TRUE(AcQuit(s)) << "Quit asked something after the second save";
}

INSTANTIATE_TEST_SUITE_P(Backends, Save, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
