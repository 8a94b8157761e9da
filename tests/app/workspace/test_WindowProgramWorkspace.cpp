// The real program with a project open: its two tool palettes live inside
// the main window (no window of their own), the main window stays within the
// screen, and closing the project at the end stores the workspace
// preferences (read with jq).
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

TEST_F(WindowProgramWorkspace, AnOpenProjectHasItsPalettesInsideTheMainWindowAndClosingStoresTheWorkspace)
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
    // The palettes live inside the main window: no window of their own, and
    // the main window within the screen.
    EXPECT_TRUE(run.FindWindow("^Drawing Tools$", QString(), 2000).isEmpty()) << "a drawing palette window";
    EXPECT_TRUE(run.FindWindow("^Sceneplanning Tools$", QString(), 2000).isEmpty()) << "a scene palette window";
    const QPoint corner = XPosition(mainId);
    const QString info = Tool("xwininfo", {"-id", mainId});
    const int height = QRegularExpression("Height:\\s+(\\d+)").match(info).captured(1).toInt();
    const int screen = QRegularExpression("Height:\\s+(\\d+)").match(Tool("xwininfo", {"-root"})).captured(1).toInt();
    EXPECT_GT(height, 0);
    EXPECT_LE(corner.y() + height, screen);
    EXPECT_FALSE(Tool("xprop", {"-id", mainId, "_NET_WM_STATE"}).contains("FULLSCREEN"));

    ASSERT_TRUE(run.Activate(mainId)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.FinishPastQuitMessage())
        << "the program did not end when its main window closed; " << run.HangReport().toStdString();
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
