// The real program: started as a user starts it, its window found and
// closed through the window manager (xdotool, xprop), its stored
// preferences read with jq after it ended. The window tests (Window*) run
// on Xvfb under openbox; the early failure needs no window.
#include "app/shell/AppTestSupport.h"
#include "app/shell/ProgramRun.h"

#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The start-up steps, logged on the error output as "vz.startup: <step>".
const QString kStartupSteps = QStringLiteral("vz.startup.debug=true");

// Each line appears, in this order.
void ExpectLinesInOrder(const QString& out, const QStringList& lines)
{
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = out.indexOf(line, at);
        ASSERT_GE(found, 0) << line.toStdString() << " (in order) in:\n" << out.toStdString();
        at = found + line.size();
    }
}

TEST(ProgramRunning, AFailureBeforeThePreferencesLoadLeavesTheStoredValuesAsTheyWere)
{
    ProgramRun run;
    run.Seed([] {
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
        PR_Preferences::StoreUserPref(UT_String("Shortcut"), UT_String("OnQuit"), UT_String("Ctrl+Shift+Q"));
        PR_Preferences::StoreUserPref(UT_String("General"), UT_String("onionSkinPrev"), 3);
    });
    const QByteArray before = run.StoreBytes();
    ASSERT_FALSE(before.isEmpty());
    run.Env().insert("VZ_RESOURCES", run.PrefsFolder() + "/no-such-resources");
    run.Env().insert("QT_QPA_PLATFORM", "offscreen");
    run.Env().insert("QT_LOGGING_RULES", kStartupSteps);
    run.Start();
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.ExitCode(), 255) << run.Err().toStdString();
    EXPECT_TRUE(run.Err().contains("Resource folder not found")) << run.Err().toStdString();
    EXPECT_TRUE(run.Err().contains("vz.startup: start processEvents()")) << run.Err().toStdString();
    EXPECT_FALSE(run.Err().contains("Loaded preferences"));
    EXPECT_EQ(run.StoreBytes(), before) << "the destructor stored what was never loaded";
    EXPECT_EQ(run.Jq(".Renderer.dict.Type.int"), "13");
    EXPECT_EQ(run.Jq(".Shortcut.dict.OnQuit.string"), "Ctrl+Shift+Q");
    EXPECT_EQ(run.Jq(".Shortcut.dict.CloseActiveWindow"), "null");
}

TEST(WindowProgram, ShowsItsTitledMainWindowQuitsWithZeroAndStoresWhatTheRunSet)
{
    ProgramRun run;
    run.Seed([] {
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 13);
        PR_Preferences::StoreUserPref(UT_String("Shortcut"), UT_String("OnQuit"), UT_String("Ctrl+Shift+Q"));
    });
    run.Env().insert("QT_LOGGING_RULES", kStartupSteps);
    run.Start();
    const QString id = run.FindWindow("^Vorl Zask Studio 5\\.0$");
    ASSERT_FALSE(id.isEmpty()) << "no main window";
    EXPECT_EQ(Tool("xprop", {"-id", id, "_NET_WM_NAME"}), "_NET_WM_NAME(UTF8_STRING) = \"Vorl Zask Studio 5.0\"");
    EXPECT_TRUE(Tool("xprop", {"-id", id, "WM_CLASS"}).contains("vzstudio"));

    // Closed as a user closes it: the window manager's close key.
    ASSERT_TRUE(run.Activate(id)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.FinishPastQuitMessage())
        << "the program did not end when its main window closed; " << run.HangReport().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err().toStdString();

    ExpectLinesInOrder(run.Err(), {"vz.startup: start processEvents()\n", "vz.startup: done processEvents()\n",
                                   "vz.startup: Start ManageStartup\n", "vz.startup: Loaded preferences\n",
                                   "vz.startup: Check for media framework\n", "vz.startup: Start Init application\n",
                                   "vz.startup: Finish init application\n", "vz.startup: Load Actions\n",
                                   "vz.startup: Apply style sheet\n"});
    EXPECT_EQ(run.Out(), "") << "the steps are logged, never printed as output";
    // What the user had stays; what the run read with its defaults is stored.
    EXPECT_EQ(run.Jq(".Renderer.dict.Type.int"), "13");
    EXPECT_EQ(run.Jq(".Renderer.dict.bitmapRAMPercent.int"), "20");
    EXPECT_EQ(run.Jq(".Shortcut.dict.OnQuit.string"), "Ctrl+Shift+Q");
    EXPECT_EQ(run.Jq(".Shortcut.dict.CloseActiveWindow.string"), "Ctrl+W");
    EXPECT_EQ(run.Jq(".General.dict | has(\"onionSkinEnabled\")"), "true");
}

TEST(WindowProgram, AFailingMediaCheckShowsItsMessageThenExitsWithMinusOne)
{
    // The media framework's codec library looks missing to the program.
    ProgramRun run;
    run.Env().insert("VZ_MEDIA_HIDE_LIBRARIES", "libavcodec");
    run.Env().insert("QT_LOGGING_RULES", kStartupSteps);
    run.Start();

    // A message dialog (the splash has gone), and the program waits for its answer.
    const QString box = run.FindWindow(QString(), "_NET_WM_WINDOW_TYPE_DIALOG");
    ASSERT_FALSE(box.isEmpty()) << "no message";
    EXPECT_FALSE(run.Finish(500)) << "ended without waiting for the message";
    Tool("xdotool", {"windowactivate", "--sync", box});
    Tool("xdotool", {"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.ExitCode(), 255) << run.Err().toStdString();
    EXPECT_TRUE(run.Err().contains("media framework missing")) << run.Err().toStdString();
    EXPECT_TRUE(run.Err().contains("vz.startup: Check for media framework")) << run.Err().toStdString();
    EXPECT_FALSE(run.Err().contains("Start Init application")) << "no window after a failed check";
}

TEST(WindowProgram, StyleShowsTheStyleSheetEditor)
{
    ProgramRun run;
    run.Start({"style"});
    const QString editor = run.FindWindow("^Style Sheet Editor$");
    EXPECT_FALSE(editor.isEmpty()) << "no style-sheet editor";
    const QString main = run.FindWindow("^Vorl Zask Studio 5\\.0$");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(run.Activate(main)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.FinishPastQuitMessage()) << run.HangReport().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err().toStdString();
}

// The preferences dialog reached as a user reaches it, from the application
// menu; OK saves a stored renderer type without an item as the first item's
// (13), and the exit stores it.
TEST(WindowProgram, PreferencesOpenFromTheirShortcutAndWhatOKSavedIsStoredAtExit)
{
    ProgramRun run;
    run.Seed([] {
        PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("Type"), 15);
        PR_Preferences::StoreUserPref(UT_String("Template"), UT_String("name"), UT_String("Ann"));
    });
    run.Start();
    const QString main = run.FindWindow("^Vorl Zask Studio 5\\.0$");
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    // Ctrl+Comma, through the program's one key handler.
    ASSERT_TRUE(run.Activate(main)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "ctrl+comma"});
    const QString dialog = run.FindWindow("^Preferences$");
    ASSERT_FALSE(dialog.isEmpty()) << "no preferences dialog";
    ASSERT_TRUE(run.Activate(dialog)) << "the preferences dialog never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "Return"});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && !run.FindWindow("^Preferences$", QString(), 200).isEmpty())
        QTest::qWait(100);
    ASSERT_TRUE(run.Activate(main)) << "the main window never had the focus";
    Tool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
    ASSERT_TRUE(run.FinishPastQuitMessage()) << run.HangReport().toStdString();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err().toStdString();
    EXPECT_EQ(run.Jq(".Renderer.dict.Type.int"), "13");
    EXPECT_EQ(run.Jq(".Template.dict.name.string"), "Ann");
}

} // namespace
