// The real program asked to start with the New Project dialog: the dialog
// shows over the main window with the animation preferences' values, and
// what the user types there names the new project.
#include "app/shell/AppTestSupport.h"
#include "app/shell/ProgramRun.h"

#include "core/settings/PR_Preferences.h"

namespace {

TEST(WindowProgramNewProject, TheStartActionRunsTheDialogAndTheTypedNameMakesTheProject)
{
    ProgramRun run;
    run.Seed([] {
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 3);
    });
    run.Start();
    const QString dialog = run.FindWindow("^New Project$");
    ASSERT_FALSE(dialog.isEmpty()) << "no New Project dialog\n" << run.Err().toStdString();
    Tool("xdotool", {"windowactivate", "--sync", dialog});
    // The name field has the focus with "Untitled" selected.
    Tool("xdotool", {"key", "--clearmodifiers", "ctrl+a"});
    Tool("xdotool", {"type", "--delay", "30", "Intro"});
    Tool("xdotool", {"key", "--clearmodifiers", "Return"});
    const QString main = run.FindWindow("^Vorl Zask Studio 5\\.0 - Intro$");
    EXPECT_FALSE(main.isEmpty()) << "no project named Intro";
}

} // namespace
