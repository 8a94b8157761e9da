// The onion skin and automatic light table of the application: the counts
// and cycles held while the onion skin is off, the menu twins' texts and
// check marks, the repaints of the drawing and camera views, the on state
// kept in the preference store across runs while the counts are not, and
// the three stored toggles.
#include "app/commands/AppCommandSupport.h"
#include "app/document/VZSDocument.h"

#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_CmdUI.h"
#include "support/TempDir.h"

namespace {

using Update = void (MainApplication::*)(GUT_CmdUI*);
using Command = void (MainApplication::*)();

// Runs an update slot on an item whose three properties are set beforehand, and returns the item.
// Whatever the slot leaves alone keeps its seed: enabled, checked, and the text "untouched". An
// unchecked result therefore means the slot cleared the check.
GUT_CmdUI Ask(Update update)
{
    GUT_CmdUI cmd;
    cmd.SetEnabled(true);
    cmd.SetCheck(true);
    cmd.SetText(UT_String("untouched"));
    (App()->*update)(&cmd);
    return cmd;
}

// Copies the rendering preferences before a test and puts them back after it, since they are one
// shared object that the commands and the tests write to.
class OnionSkin : public AppCommandTest {
protected:
    void SetUp() override
    {
        AppCommandTest::SetUp();
        m_prefs = *PR_PrefsRend::GetInstance();
        // Gives a known start: off, with one previous and one next drawing. Later expectations
        // count from these, such as two next-drawing cycles ending at 3.
        App()->SetOnionSkinState(false, 1, 1);
    }
    // The saved preferences go back before the base fixture is taken down, so a changed value does
    // not reach the next test.
    void TearDown() override
    {
        *PR_PrefsRend::GetInstance() = m_prefs;
        AppCommandTest::TearDown();
    }
    PR_PrefsRend m_prefs;
};

// One row for a menu count: the command that chooses it, the slot that shows it, the side it
// belongs to and the number of drawings it stands for.
struct CountCommand {
    Command command;
    Update update;
    bool previous;
    int value;
};
const CountCommand kCounts[] = {
    {&MainApplication::OnPreviousDrawingNone, &MainApplication::OnUpdatePreviousDrawingNone, true, 0},
    {&MainApplication::OnPreviousDrawingOne, &MainApplication::OnUpdatePreviousDrawingOne, true, 1},
    {&MainApplication::OnPreviousDrawingTwo, &MainApplication::OnUpdatePreviousDrawingTwo, true, 2},
    {&MainApplication::OnPreviousDrawingThree, &MainApplication::OnUpdatePreviousDrawingThree, true, 3},
    {&MainApplication::OnNextDrawingNone, &MainApplication::OnUpdateNextDrawingNone, false, 0},
    {&MainApplication::OnNextDrawingOne, &MainApplication::OnUpdateNextDrawingOne, false, 1},
    {&MainApplication::OnNextDrawingTwo, &MainApplication::OnUpdateNextDrawingTwo, false, 2},
    {&MainApplication::OnNextDrawingThree, &MainApplication::OnUpdateNextDrawingThree, false, 3},
};

TEST_F(OnionSkin, CountsAndCyclesAreDisabledWhileOffAndComeBackWhenTurnedOn)
{
    for (const CountCommand& c : kCounts)
        EXPECT_FALSE(Ask(c.update).IsEnabled()) << c.value;
    EXPECT_FALSE(Ask(&MainApplication::OnUpdatePreviousDrawingCycle).IsEnabled());
    EXPECT_FALSE(Ask(&MainApplication::OnUpdateNextDrawingCycle).IsEnabled());
    // The stored count is 1 here. The getter answers 0 because the onion skin is off.
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 0) << "the renderers see none while off";

    // Counts chosen while off are kept.
    App()->OnPreviousDrawingTwo();
    // Both choices are accepted without showing: the getter goes on answering 0 until the onion
    // skin is turned on, and then gives 2 and 3.
    App()->OnNextDrawingThree();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 0);
    App()->OnTurnOnOffOnion();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 2);
    EXPECT_EQ(App()->GetOnionSkinNextDrawing(), 3);
    for (const CountCommand& c : kCounts) {
        const GUT_CmdUI cmd = Ask(c.update);
        EXPECT_TRUE(cmd.IsEnabled()) << c.value;
        // The two sides are compared separately. The row for two drawings is checked on the
        // previous side and unchecked on the next side, where three was chosen.
        const int chosen = c.previous ? 2 : 3;
        EXPECT_EQ(cmd.IsChecked(), c.value == chosen) << c.value;
        // An item has two check states, one for a button and one for a menu. The count items set
        // both, unlike the on/off button, which sets only the first.
        EXPECT_EQ(cmd.IsCheckedInMenu(), c.value == chosen) << "in menus too";
    }
    EXPECT_TRUE(Ask(&MainApplication::OnUpdatePreviousDrawingCycle).IsEnabled());
}

TEST_F(OnionSkin, CyclingFromThreeGivesNoneWithItsCheckInTheMenu)
{
    App()->OnTurnOnOffOnion();
    App()->OnPreviousDrawingThree();
    // The cycle wraps after the highest count: 3 goes to 0, which is a count of none and does not
    // turn the onion skin off.
    App()->OnPreviousDrawingCycle();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 0);
    const GUT_CmdUI none = Ask(&MainApplication::OnUpdatePreviousDrawingNone);
    EXPECT_TRUE(none.IsCheckedInMenu());
    EXPECT_FALSE(Ask(&MainApplication::OnUpdatePreviousDrawingThree).IsChecked());
    // The cycle item takes no check of its own. It was seeded as checked, so its slot must clear
    // it.
    EXPECT_FALSE(Ask(&MainApplication::OnUpdatePreviousDrawingCycle).IsChecked());
    App()->OnNextDrawingCycle();
    App()->OnNextDrawingCycle();
    EXPECT_EQ(App()->GetOnionSkinNextDrawing(), 3) << "1, 2, 3";
}

TEST_F(OnionSkin, ADrawingGestureHoldsTheCounts)
{
    App()->OnTurnOnOffOnion();
    drawing()->current = true;
    drawing()->toolId = 5; // a drawing tool chosen in a scene view keeps the commands
    drawing()->inUse = true;
    // The guard asks the current tool manager. If another one were current, the flag set above
    // would have no bearing on the commands and the checks below would mean nothing.
    ASSERT_EQ(App()->GetCurrentToolManager(), drawing());
    App()->OnPreviousDrawingThree();
    App()->OnNextDrawingCycle();
    // Still the starting count, which is visible because the onion skin is on.
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 1);
    EXPECT_EQ(App()->GetOnionSkinNextDrawing(), 1);
    EXPECT_FALSE(Ask(&MainApplication::OnUpdateNextDrawingCycle).IsEnabled());
    // The count items stay enabled although their commands are ignored during the gesture. Only
    // running the command shows the hold.
    EXPECT_TRUE(Ask(&MainApplication::OnUpdateNextDrawingThree).IsEnabled()) << "only the cycles say so";
    // The same command works once the gesture ends, so it was the gesture that held it and not the
    // tool id.
    drawing()->inUse = false;
    App()->OnPreviousDrawingThree();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 3);
}

TEST_F(OnionSkin, TheMenuTwinReadsTheStateTheButtonShowsPressed)
{
    App()->OnTurnOnOffOnion();
    // The button shows the state twice: pressed while on, and with a text naming what the next
    // click does. The menu item has the text alone, without a check.
    const GUT_CmdUI button = Ask(&MainApplication::OnUpdateTurnOnOffOnion);
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_TRUE(button.IsChecked()) << "pressed";
    EXPECT_FALSE(button.IsCheckedInMenu());
    EXPECT_EQ(button.GetText(), "Turn Off Onion Skin");
    const GUT_CmdUI menu = Ask(&MainApplication::OnUpdateTurnOnOffOnionMenu);
    EXPECT_FALSE(menu.IsChecked());
    EXPECT_EQ(menu.GetText(), "Turn Off Onion Skin");
    // The menu command flips the same state as the button, so the text returns to "Turn On".
    App()->OnTurnOnOffOnionMenu();
    EXPECT_EQ(Ask(&MainApplication::OnUpdateTurnOnOffOnionMenu).GetText(), "Turn On Onion Skin");

    const GUT_CmdUI table = Ask(&MainApplication::OnUpdateAutoLightTableMenu);
    EXPECT_EQ(table.GetText(), "Turn On &Auto LightTable") << "an action shows it without the &";
    EXPECT_FALSE(table.IsChecked());
    App()->OnAutoLightTableMenu();
    EXPECT_TRUE(App()->AutoLightTableEnabled());
    const GUT_CmdUI tableButton = Ask(&MainApplication::OnUpdateAutoLightTable);
    EXPECT_TRUE(tableButton.IsChecked());
    EXPECT_EQ(tableButton.GetText(), "Turn Off &Auto LightTable");
}

TEST_F(OnionSkin, WithoutADocumentTheOnionItemReadsTurnOnDisabled)
{
    // Turned on first, so that the "Turn On" text below comes from the closed document and not
    // from the onion skin being off.
    App()->OnTurnOnOffOnion(); // on
    CloseDocument();
    const GUT_CmdUI menu = Ask(&MainApplication::OnUpdateTurnOnOffOnionMenu);
    EXPECT_FALSE(menu.IsEnabled());
    EXPECT_EQ(menu.GetText(), "Turn On Onion Skin");
    const GUT_CmdUI table = Ask(&MainApplication::OnUpdateAutoLightTable);
    EXPECT_FALSE(table.IsEnabled());
    EXPECT_EQ(table.GetText(), "untouched") << "the light table leaves its text";
    for (Update u : {&MainApplication::OnUpdateShowOutlineOnSelection, &MainApplication::OnUpdateSnapLastKeyFrame,
                     &MainApplication::OnUpdatePreviousDrawingOne})
        EXPECT_FALSE(Ask(u).IsEnabled());
    App()->OnPreviousDrawingThree();
    // The onion skin is still on without a document, so the getter gives the real count, 1, and
    // not the 0 it gives while off.
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 1) << "no document: no count change";
}

TEST_F(OnionSkin, TheLightTableRepaintsOnlyTheDrawingViewTheOnionSkinBoth)
{
    // Both views must be hosted before their repaints can be counted.
    ASSERT_NE(App()->DrawingEnvironment()->GetHost(), nullptr);
    ASSERT_NE(App()->CameraEnvironment()->GetHost(), nullptr);
    // The repaints so far are taken as a baseline, and the checks look only at what each command
    // adds.
    const int drawingBefore = Invalidations(DrawingCanvas());
    const int cameraBefore = Invalidations(CameraCanvas());
    App()->OnAutoLightTable();
    EXPECT_EQ(Invalidations(DrawingCanvas()), drawingBefore + 1);
    EXPECT_EQ(Invalidations(CameraCanvas()), cameraBefore) << "the camera view keeps its picture";
    App()->OnTurnOnOffOnion();
    EXPECT_EQ(Invalidations(DrawingCanvas()), drawingBefore + 2);
    EXPECT_EQ(Invalidations(CameraCanvas()), cameraBefore + 1);
    App()->OnShowOutlineOnSelection();
    App()->OnSnapLastKeyFrame();
    EXPECT_EQ(Invalidations(CameraCanvas()), cameraBefore + 1) << "these two repaint nothing";
    App()->OnShowOutlineOnOnionSkin();
    EXPECT_EQ(Invalidations(CameraCanvas()), cameraBefore + 2);
    // Flips the three stored toggles a second time, which returns each to the value it had before
    // the test.
    App()->OnShowOutlineOnSelection();
    App()->OnSnapLastKeyFrame();
    App()->OnShowOutlineOnOnionSkin();
}

TEST_F(OnionSkin, StoredTogglesFlipTheirPreferenceWithAMenuCheck)
{
    // The table pairs each command and slot with a pointer to the member it flips, so one loop can
    // check the three toggles in the same way.
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const struct {
        Command command;
        Update update;
        bool PR_Preferences::*value;
    } toggles[] = {
        {&MainApplication::OnShowOutlineOnSelection, &MainApplication::OnUpdateShowOutlineOnSelection,
         &PR_Preferences::m_outlineOnSelection},
        {&MainApplication::OnShowOutlineOnOnionSkin, &MainApplication::OnUpdateShowOutlineOnOnionSkin,
         &PR_Preferences::m_outlineOnOnionSkin},
        {&MainApplication::OnSnapLastKeyFrame, &MainApplication::OnUpdateSnapLastKeyFrame,
         &PR_Preferences::m_shouldSnapLastFrame},
    };
    for (const auto& t : toggles) {
        // Read first so that the test works from either starting value. The second run of the
        // command below then puts it back.
        const bool before = prefs->*t.value;
        (App()->*t.command)();
        EXPECT_EQ(prefs->*t.value, !before);
        const GUT_CmdUI cmd = Ask(t.update);
        EXPECT_TRUE(cmd.IsEnabled());
        EXPECT_EQ(cmd.IsCheckedInMenu(), !before);
        (App()->*t.command)();
        EXPECT_EQ(prefs->*t.value, before);
    }
}

TEST_F(OnionSkin, TheOnStateLastsAcrossRunsTheCountsComeFromThePreferences)
{
    TestTempDir store;
    // Sends the preference store to a temporary folder before the first load, so the test neither
    // reads nor writes the user's own settings.
    UserSettings::SetStoreFolders(store.file("user"), store.file("machine"));
    PR_PrefsRend* prefs = PR_PrefsRend::GetInstance();
    // The first run: stored off with one earlier and two later drawings.
    ASSERT_TRUE(prefs->LoadAllPreferences());
    prefs->m_onionSkinEnabled = 0;
    prefs->m_onionSkinPrev = 1;
    prefs->m_onionSkinNext = 2;
    // Carries the preference values into the application's own state. Setting the members alone
    // would not change what the getters answer.
    App()->UpdateOnionSkinSettings();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 0);
    App()->OnTurnOnOffOnion();
    // Changes the count in the application but not in the preferences, where it stays 1. The on
    // state does reach them, and the store below saves both.
    App()->OnPreviousDrawingThree();
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 3);
    ASSERT_TRUE(prefs->StoreAllPreferences());

    // The next run reads the store afresh.
    prefs->m_onionSkinEnabled = 0;
    prefs->m_onionSkinPrev = 0;
    prefs->m_onionSkinNext = 0;
    App()->SetOnionSkinState(false, 0, 0);
    ASSERT_TRUE(prefs->LoadAllPreferences());
    App()->UpdateOnionSkinSettings();
    // A count other than 0 also proves that the on state came back, since the getter answers 0
    // while the onion skin is off.
    EXPECT_EQ(App()->GetOnionSkinPreviousDrawing(), 1) << "the stored count, not 3";
    EXPECT_EQ(App()->GetOnionSkinNextDrawing(), 2);
    UserSettings::SetStoreFolders("", "");
}

} // namespace
