// The real program started with the start page as its start-up behaviour:
// the page shows inside the main window, the name typed on it and Return
// make the new project.
#include "app/shell/AppTestSupport.h"
#include "app/shell/ProgramRun.h"

#include "core/settings/PR_Preferences.h"

namespace {

TEST(WindowProgramStartPage, TheStartPageShowsInTheMainWindowAndMakesTheTypedProject)
{
    ProgramRun run;
    run.Seed([] { PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 0); });
    run.Start();
    const QString main = run.FindWindow("^Vorl Zask Studio 5\\.0$");
    ASSERT_FALSE(main.isEmpty()) << "no main window\n" << run.Err().toStdString();
    // Docking: the page is part of the main window, not a window of its own.
    QTest::qWait(500);
    EXPECT_TRUE(run.FindWindow("^Welcome$", QString(), 500).isEmpty());
    Tool("xdotool", {"windowactivate", "--sync", main});
    // The name field has the focus with "Untitled" selected.
    Tool("xdotool", {"key", "--clearmodifiers", "ctrl+a"});
    Tool("xdotool", {"type", "--delay", "30", "Walk"});
    Tool("xdotool", {"key", "--clearmodifiers", "Return"});
    const QString named = run.FindWindow("^Vorl Zask Studio 5\\.0 - Walk$");
    EXPECT_FALSE(named.isEmpty()) << "no project named Walk\n" << run.Err().toStdString();
}

} // namespace
