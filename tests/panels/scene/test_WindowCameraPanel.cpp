// The camera panel under a window manager: offsets and the field of view as
// typed, each commit checked against the camera afterwards and undone and
// redone by stored bytes; the panel always ends showing what the camera
// holds (a clipped field of view, the state after an undo).
#include "ScenePanelTestSupport.h"

#include "panels/scene/CCameraTabDlg.h"

#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"

#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace {

using C = DC_UpdateCameraCommand;
using U = UT_Coordinate;

// Puts a camera with a known position into the scene for the base class's panel helpers to work
// on. Tests change the camera either through the panel, which yields commands, or directly, to set
// up a state or to act behind the panel's back.
class WindowCameraPanel : public ScenePanelTest {
protected:
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), doc.scene->GetNextLevelId(), 10, 640, 480);
        ASSERT_TRUE(doc.scene->AddLevel(camera, false));
        // The two offsets differ in size and sign, so an edit that mixed up the axes or lost the
        // untouched one would show.
        camera->SetPositionNS(10);
        camera->SetPositionEW(-20);
    }
    CCameraTabDlg* ShowPanel() { return Show<CCameraTabDlg>("forms/CameraTabDlgForm.ui", camera); }
    QRadioButton* Radio(const char* name) const { return panel->findChild<QRadioButton*>(name); }
    // Clicks near the left edge at half height, where the round mark sits. A radio button reacts
    // only on its mark and label, so the centre of a wide one could miss.
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

    AS_CameraLevelObj* camera = nullptr;
};

// Offset rows use ew, ns and fb, field-of-view rows only fov; the others are left at 0 and not
// compared. The fov is the value asked for in degrees, before the camera clips it.
struct CameraRow {
    const char* field;
    const char* typed;
    Units units;
    C::enCameraDataType kind;
    const char* label;
    double ew, ns, fb, fov;
    const char* shownAfter;
};

TEST_F(WindowCameraPanel, TypedValuesBuildTheirCommandsTable)
{
    const double fb0 = AS_CameraLevelObj::DefaultDistance();
    // A bare number is read in the preferred unit and a typed unit overrides it: "0.5" under
    // radians is 28.65 degrees, while "1 rad" under degrees is 57.3. South is negative, so "1.5 S"
    // becomes -1.5 fields. Each offset row changes one axis and expects the other two to keep
    // their values. With units hidden an offset shows as "3", but an angle keeps its "deg".
    const CameraRow rows[] = {
        {"offsetEW", "2", {3, 0, true}, C::eCameraOffset, "Move Camera", World(2, U::eEastWestFields), 10, fb0, 0,
         "2 E"},
        {"offsetNS", "1.5 S", {3, 0, true}, C::eCameraOffset, "Move Camera", -20, World(-1.5, U::eNorthSouthFields),
         fb0, 0, "1.5 S"},
        {"offsetFB", "100", {2, 0, true}, C::eCameraOffset, "Move Camera", -20, 10, 100, 0, "100 wu"},
        {"offsetEW", "3", {0, 0, false}, C::eCameraOffset, "Move Camera", World(3, U::eCentimeters), 10, fb0, 0,
         "3"},
        {"offsetNS", "-8 WU", {2, 0, true}, C::eCameraOffset, "Move Camera", -20, -8, fb0, 0, "-8 wu"},
        {"staticFOV", "45", {3, 0, true}, C::eCameraFOV, "Change FOV", 0, 0, 0, 45, "45 deg"},
        {"staticFOV", "1 rad", {3, 0, false}, C::eCameraFOV, "Change FOV", 0, 0, 0, 57.29577951308232, "57.3 deg"},
        {"staticFOV", "0.5", {3, 1, true}, C::eCameraFOV, "Change FOV", 0, 0, 0, 28.64788975654116, "0.5 rad"},
        // The camera clips what it is given, and the panel shows it.
        {"staticFOV", "200", {3, 0, true}, C::eCameraFOV, "Change FOV", 0, 0, 0, 200, "150 deg"},
        {"staticFOV", "2", {3, 0, true}, C::eCameraFOV, "Change FOV", 0, 0, 0, 2, "10 deg"},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    for (const CameraRow& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed);
        // Each row starts from the same camera, since the expected values of the untouched axes
        // are the ones set here.
        camera->SetPositionNS(10);
        camera->SetPositionEW(-20);
        camera->SetPositionFB(fb0);
        camera->SetFOV(30);
        // Set before the refresh, so that the text remembered as shownBefore is already in this
        // row's units.
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        panel->Refresh();
        const std::string shownBefore = Text(row.field);
        commands.clear();
        UndoRoundTripHooks hooks;
        // Undo and redo change the camera without any typing, so these checks prove that the panel
        // follows the model and doesn't just keep the text that was entered.
        hooks.afterUndo = [&] { EXPECT_EQ(Text(row.field), shownBefore); };
        hooks.afterRedo = [&] { EXPECT_EQ(Text(row.field), row.shownAfter); };
        // Return commits the text and the loss of focus would commit it again; exactly one command
        // may come out of the two.
        UndoRoundTrip(*doc.project).Run([&] { Type(row.field, row.typed, Commit::ReturnThenFocusOut); }, hooks);
        ASSERT_EQ(commands.size(), 1u);
        const RecordedCommand& r = commands[0];
        ASSERT_TRUE(r.cameraKind.has_value());
        EXPECT_EQ(*r.cameraKind, row.kind);
        EXPECT_EQ(r.label, row.label);
        EXPECT_EQ(Text(row.field), row.shownAfter);
        if (row.kind == C::eCameraOffset) {
            EXPECT_NEAR(r.camera.offsetEW, row.ew, 1e-6);
            EXPECT_NEAR(r.camera.offsetNS, row.ns, 1e-6);
            EXPECT_NEAR(r.camera.offsetFB, row.fb, 1e-6);
            EXPECT_NEAR(camera->GetPositionEW(), row.ew, 1e-6);
            EXPECT_NEAR(camera->GetPositionNS(), row.ns, 1e-6);
            EXPECT_NEAR(camera->GetPositionFB(), row.fb, 1e-6);
        } else {
            // The command carries the value as typed and the camera does the clipping: for "200"
            // the command holds 200, while the camera ends at 150.
            EXPECT_NEAR(r.camera.value, row.fov, 1e-6);
            EXPECT_TRUE(r.camera.constantFOV);
            EXPECT_TRUE(r.cameraHasFunction);
            EXPECT_NEAR(camera->GetFOV(), camera->ClipFOV(row.fov), 1e-9);
        }
        Undo().ClearAll();
    }
}

TEST_F(WindowCameraPanel, ModeRadiosSwitchOnlyToTheOtherMode)
{
    ASSERT_NE(ShowPanel(), nullptr);
    QRadioButton* isStatic = Radio("radioButton1");
    QRadioButton* animated = Radio("radioButton2");
    ASSERT_TRUE(isStatic && animated);
    EXPECT_TRUE(isStatic->isChecked());
    EXPECT_TRUE(Field("staticFOV")->isEnabled());
    EXPECT_EQ(Text("staticFOV"), "30 deg");

    // The camera is already in this mode, so the click must leave no command and no undo step.
    Click(isStatic);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);

    UndoRoundTripHooks hooks;
    hooks.afterUndo = [&] {
        EXPECT_TRUE(isStatic->isChecked());
        EXPECT_TRUE(Field("staticFOV")->isEnabled());
    };
    UndoRoundTrip(*doc.project).Run([&] { Click(animated); }, hooks);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(*commands[0].cameraKind, C::eCameraFOV);
    EXPECT_EQ(commands[0].label, "Camera Mode");
    EXPECT_FALSE(commands[0].camera.constantFOV);
    // The switch to animated passes on the current field of view, so the 30 degrees are still
    // there when the last click goes back to static.
    EXPECT_DOUBLE_EQ(commands[0].camera.value, 30);
    EXPECT_TRUE(commands[0].cameraHasFunction);
    EXPECT_FALSE(camera->IsConstantFOV());
    EXPECT_FALSE(Field("staticFOV")->isEnabled());
    EXPECT_TRUE(animated->isChecked());

    Click(animated);
    // Still one command: clicking the active mode adds none, and neither did the undo and redo of
    // the round trip.
    EXPECT_EQ(commands.size(), 1u);
    Click(isStatic);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_TRUE(commands[1].camera.constantFOV);
    EXPECT_TRUE(camera->IsConstantFOV());
    EXPECT_TRUE(Field("staticFOV")->isEnabled());
    EXPECT_EQ(Text("staticFOV"), "30 deg");
}

TEST_F(WindowCameraPanel, LabelsShowNameAndTruncatedResolution)
{
    camera->SetWidth(720);
    // A half that would show as 487 if it were rounded; the label must cut it to 486.
    camera->SetHeight(486.5);
    ASSERT_NE(ShowPanel(), nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("resolution")->text(), "720 x 486");
    EXPECT_EQ(panel->findChild<QLabel*>("name")->text(), camera->GetDecoratedLevelName().ToQString());
}

TEST_F(WindowCameraPanel, UnreadableOrUnchangedTextsBuildNothing)
{
    UnitPreferences prefs(2, 0, true);
    // Set before the panel is shown, so that its first text is already "12 wu".
    camera->SetPositionFB(12);
    ASSERT_NE(ShowPanel(), nullptr);
    {
        // The inner block limits the recorder to this one edit, so the list holds only the message
        // that this text caused.
        RecordingMessages messages;
        Type("offsetFB", "5 qq");
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unknown Format"});
    }
    EXPECT_EQ(Text("offsetFB"), "12 wu");
    // Reads as 12 at the precision the field shows, so it counts as unchanged: no command is built
    // and the text goes back to "12 wu".
    Type("offsetFB", "12.0004 WU", Commit::FocusOut);
    EXPECT_EQ(Text("offsetFB"), "12 wu");
    Type("staticFOV", "50 zz");
    EXPECT_EQ(Text("staticFOV"), "30 deg");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowCameraPanel, AnEditOfACameraThatWentIsDropped)
{
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_GE(doc.scene->DeleteLevel(camera->GetLevelId(), false), 0);
    // After the purge the camera pointer must not be used any more. The test goes on only through
    // the panel, whose edits must find that their camera is gone.
    doc.scene->PurgeDeletedLevels();
    Type("offsetEW", "4");
    Click(Radio("radioButton2"));
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowCameraPanel, RefreshesNeverExecuteACommand)
{
    ASSERT_NE(ShowPanel(), nullptr);
    SendEveryNotification();
    // Changed on the camera directly, so only the notifications that follow can bring the radio
    // buttons in line. Setting them from a refresh must not be taken for a user's click, which
    // would execute a command.
    camera->SetConstantFOV(false);
    SendEveryNotification();
    EXPECT_FALSE(Radio("radioButton1")->isChecked());
    EXPECT_TRUE(Radio("radioButton2")->isChecked());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

} // namespace

namespace {

// A field of view beyond what the camera takes changes nothing when the
// camera already holds the limit; the field still shows the limit.
TEST_F(WindowCameraPanel, TheHeldLimitIsShownWhenTheCameraKeepsIt)
{
    camera->SetFOV(150);
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_EQ(Text("staticFOV"), "150 deg");
    Type("staticFOV", "200");
    // The command is executed although the camera ends where it was. The field can't wait for a
    // changed value to be redrawn, or it would go on showing the typed 200.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].camera.value, 200);
    EXPECT_EQ(camera->GetFOV(), 150);
    EXPECT_EQ(Text("staticFOV"), "150 deg");
}

} // namespace
