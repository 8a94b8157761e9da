// The real program with a project open: its two tool palettes are windows
// the window system places where the built-in workspace says, the main
// window carries its toolbar, and closing the project at the end stores the
// workspace preferences (read with jq).
#include "app/document/DocumentTestSupport.h"
#include "app/shell/ProgramRun.h"

#include <QRegularExpression>

namespace {

class WindowProgramWorkspace : public DocumentTest {};

QPoint XPosition(const QString& id)
{
    const QString info = Tool("xwininfo", {"-id", id});
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

TEST_F(WindowProgramWorkspace, AnOpenProjectHasItsPalettesInPlaceAndClosingStoresTheWorkspace)
{
    std::string folder;
    {
        auto doc = SavedProject(dir.file("Walk"));
        PL_FileSpec main = doc->MainFile();
        main.Up();
        folder = main.GetFilePath().ToQString().toStdString();
    }
    ProgramRun run;
    run.Start({QString::fromStdString(folder)});
    const QString mainId = run.FindWindow("^Vorl Zask Studio 5\\.0 - Walk$");
    ASSERT_FALSE(mainId.isEmpty()) << "no main window naming the project";
    const QString drawing = run.FindWindow("^Drawing Tools$");
    const QString scene = run.FindWindow("^Sceneplanning Tools$");
    ASSERT_FALSE(drawing.isEmpty()) << "no drawing palette";
    ASSERT_FALSE(scene.isEmpty()) << "no scene-planning palette";
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && (XPosition(drawing) != QPoint(5, 124) || XPosition(scene) != QPoint(5, 384)))
        QTest::qWait(100);
    EXPECT_EQ(XPosition(drawing), QPoint(5, 124));
    EXPECT_EQ(XPosition(scene), QPoint(5, 384));
    EXPECT_FALSE(Tool("xprop", {"-id", mainId, "_NET_WM_STATE"}).contains("FULLSCREEN"));

    Tool("xdotool", {"windowactivate", "--sync", mainId});
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.Finish()) << "the program did not end when its main window closed";
    EXPECT_EQ(run.ExitCode(), 0) << run.Err().toStdString();
    EXPECT_FALSE(run.Err().contains("ERROR: AddressSanitizer")) << run.Err().toStdString();
    // No workspace of the user's own; the full-screen arrangement and the
    // main window's place (state, then rectangle: 20 bytes) are kept.
    EXPECT_EQ(run.Jq(".[\"UserPosition/\"].dict.layoutCount.int"), "0");
    const QByteArray full = QByteArray::fromHex(run.Jq(".[\"UserPosition/\"].dict.fullScreenDock.string").toLatin1());
    ASSERT_GE(full.size(), 16);
    EXPECT_EQ(full.left(4).toHex(), "a0b0c0d0");
    EXPECT_EQ(full.mid(8, 4).toHex(), "00000004") << "the full-screen docking layout";
    const QByteArray position = QByteArray::fromHex(run.Jq(".[\"UserPosition/\"].dict.mainWindowPos.string").toLatin1());
    EXPECT_EQ(position.size(), 20);
    EXPECT_EQ(run.Jq(".General.dict.StartingLayout.int"), "2");
}

} // namespace
