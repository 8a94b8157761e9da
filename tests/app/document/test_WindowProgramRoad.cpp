// The real program on the main road's end: started with a saved project
// folder as its argument, as a desktop starts it for a chosen file; its main
// window names the project (read through the window manager), the recent
// list it stores names it, and it ends cleanly when the window closes.
#include "app/document/DocumentTestSupport.h"
#include "app/shell/ProgramRun.h"

namespace {

class WindowProgramRoad : public DocumentTest {};

TEST_F(WindowProgramRoad, OpensTheSavedFolderGivenAsArgumentAndExitsCleanly)
{
    std::string folder;
    {
        auto doc = SavedProject(dir.file("Walk"));
        PL_FileSpec main = doc->MainFile();
        main.Up();
        folder = main.GetFilePath().ToQString().toStdString();
    }
    const FolderSnapshot saved = Snapshot(folder);

    ProgramRun run;
    run.Env().insert("QT_LOGGING_RULES", "vz.startup.debug=true");
    run.Start({QString::fromStdString(folder)});
    const QString id = run.FindWindow("^Vorl Zask Studio 5\\.0 - Walk$");
    ASSERT_FALSE(id.isEmpty()) << "no main window naming the project";
    EXPECT_EQ(Tool("xdotool", {"getwindowname", id}), "Vorl Zask Studio 5.0 - Walk");

    ASSERT_TRUE(run.Activate(id)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.FinishPastQuitMessage())
        << "the program did not end when its main window closed; " << run.HangReport().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err().toStdString();
    EXPECT_TRUE(run.Err().contains("vz.startup: Done new document")) << run.Err().toStdString();
    EXPECT_FALSE(run.Err().contains("ERROR: AddressSanitizer")) << run.Err().toStdString();
    // Opened, never changed: nothing asked, nothing written into the project.
    EXPECT_TRUE(Snapshot(folder) == saved) << Differences(Snapshot(folder), saved);
    // The list it stored at exit names the project's main file first (an
    // alias record, stored as bytes).
    const QByteArray record = QByteArray::fromHex(run.Jq(".[\"Recent Files List\"].dict.File0.data").toLatin1());
    EXPECT_TRUE(record.contains(QByteArray::fromStdString(folder + "/Walk.vzp"))) << record.toStdString();
}

} // namespace
