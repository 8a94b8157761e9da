// The peg panel under a window manager: each field and toggle with the peg
// command it builds, its label and the peg afterwards (undone and redone by
// stored bytes), the loop and frame labels, and the angle units.
#include "ScenePanelTestSupport.h"

#include "panels/scene/CPegTabDlg.h"

#include "motion/AS_PegLevelObj.h"
#include "motion/CCatmullCurve.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace {

using C = DC_UpdatePegCommand;
// Degrees in one radian, about 57.2958. Peg rotations are sent in degrees, so 0.5 typed in radians
// is expected as about 28.6479.
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// Fixture around one peg of 24 frames. Tests change the peg directly, open the panel on it, type
// or click, and then compare the recorded peg commands with the peg itself.
class WindowPegPanel : public ScenePanelTest {
protected:
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), doc.scene->GetNextLevelId(), 24);
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // with a peg that the scene did not accept.
        ASSERT_TRUE(doc.scene->AddLevel(peg, false));
        peg->SetPegStaticRotation(15);
        peg->SetPegStaticScaleNS(1.5);
        peg->SetPegStaticScaleEW(1.5);
    }
    CPegTabDlg* ShowPanel() { return Show<CPegTabDlg>("forms/PegTabDlgForm.ui", peg); }
    // Finds a control by both type and object name, and gives null if either does not match.
    template <class W>
    W* Child(const char* name) const
    {
        return panel->findChild<W*>(QString::fromLatin1(name));
    }
    // Clicks near the left edge, where check boxes and radio buttons have their indicator. Qt
    // ignores a click on the empty part of a wide button of this kind.
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

    AS_PegLevelObj* peg = nullptr;
};

// One edit and the peg command expected from it. Fields are judged by value with the flag false;
// toggles send value 0 with the flag true.
struct PegRow {
    const char* what;
    // A field and the text typed into it, or a control to click (typed null).
    const char* typed;
    Units units;
    C::enPegDataType kind;
    const char* label;
    double value;
    bool flag;
    std::function<double(AS_PegLevelObj&)> model;
    double held;
};

TEST_F(WindowPegPanel, EditsBuildTheirCommandsTable)
{
    const auto scaleEW = [](AS_PegLevelObj& p) { return p.GetPegStaticScaleEW(); };
    const auto scaleNS = [](AS_PegLevelObj& p) { return p.GetPegStaticScaleNS(); };
    const auto rotation = [](AS_PegLevelObj& p) { return p.GetPegStaticRotation(); };
    // The peg is not reset between rows, so their order matters: the scale rows must stay ahead of
    // "propScale", since ticking that box disables the EW scale field. The toggles all start off
    // and are clicked once, which is why their flag and their held value of 1 mean "on".
    const PegRow rows[] = {
        {"scaleEW", "2", {3, 0, true}, C::ePegStaticScaleEW, "Scale Peg", 2, false, scaleEW, 2},
        {"scaleEW", "20000", {3, 0, true}, C::ePegStaticScaleEW, "Scale Peg", 9999, false, scaleEW, 9999},
        {"scaleNS", "0,75", {3, 0, true}, C::ePegStaticScaleNS, "Scale Peg", 0.75, false, scaleNS, 0.75},
        {"scaleNS", "-20000", {3, 0, true}, C::ePegStaticScaleNS, "Scale Peg", -9999, false, scaleNS, -9999},
        {"rotation", "30", {3, 0, true}, C::ePegStaticRotation, "Rotate Peg", 30, false, rotation, 30},
        {"rotation", "1 rad", {3, 0, true}, C::ePegStaticRotation, "Rotate Peg", kDeg, false, rotation, kDeg},
        {"rotation", "0.5", {3, 1, false}, C::ePegStaticRotation, "Rotate Peg", 0.5 * kDeg, false, rotation,
         0.5 * kDeg},
        {"skewing", "12 deg", {3, 1, true}, C::ePegStaticSkewing, "Shear Peg", 12, false,
         [](AS_PegLevelObj& p) { return p.GetPegStaticSkewing(); }, 12},
        {"propScale", nullptr, {3, 0, true}, C::ePegKeepProportions, "Keep Proportions", 0, true,
         [](AS_PegLevelObj& p) { return p.GetProportionalScaling() ? 1.0 : 0.0; }, 1},
        {"radioButton2", nullptr, {3, 0, true}, C::ePegPivotType, "Change Pivot Type", 0, true,
         [](AS_PegLevelObj& p) { return p.GetPivotAppliesToScaling() ? 1.0 : 0.0; }, 1},
        {"constantZ", nullptr, {3, 0, true}, C::ePegConstantZ, "Peg Constant Z", 0, true,
         [](AS_PegLevelObj& p) {
             // A motion path of another type would read as 0 here. The ASSERT before the loop
             // makes sure the peg has this curve type, so a 0 can only mean that the setting is
             // off.
             auto* curve = dynamic_cast<CCatmullCurve*>(p.GetPegMotionPath());
             return curve && curve->IsConstantZ() ? 1.0 : 0.0;
         },
         1},
        {"orientRotation", nullptr, {3, 0, true}, C::ePegRotationOrientedToPath, "Rotation oriented to path", 0,
         true, [](AS_PegLevelObj& p) { return p.IsRotationOrientedToPath() ? 1.0 : 0.0; }, 1},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_NE(dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath()), nullptr);
    int n = 0;
    for (const PegRow& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " <- " + (row.typed ? row.typed : "click"));
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        panel->Refresh();
        commands.clear();
        // Alternates the way of committing: row 0 presses Return and then leaves the field, row 1
        // only leaves it. Click rows advance the count as well but do not use the result.
        const Commit commit = n++ % 2 ? Commit::FocusOut : Commit::ReturnThenFocusOut;
        UndoRoundTrip(*doc.project).Run([&] {
            if (row.typed)
                Type(row.what, row.typed, commit);
            else
                Click(Child<QWidget>(row.what));
        });
        // One command per row, counted after the round trip, so undo and redo must not record
        // further ones.
        ASSERT_EQ(commands.size(), 1u);
        const RecordedCommand& r = commands[0];
        ASSERT_TRUE(r.pegKind.has_value());
        EXPECT_EQ(*r.pegKind, row.kind);
        EXPECT_EQ(r.label, row.label);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), row.label);
        EXPECT_NEAR(r.peg.value, row.value, 1e-6);
        EXPECT_EQ(r.peg.flag1, row.flag);
        // These edits all set a fixed value, so the command must not carry a function.
        EXPECT_EQ(r.peg.function, nullptr);
        EXPECT_NEAR(row.model(*peg), row.held, 1e-6);
        Undo().ClearAll();
    }
}

TEST_F(WindowPegPanel, KeepProportionsThenAScaleEdit)
{
    // Unequal scales, so that the EW scale can be seen to follow. With proportions on, typing 4
    // for NS makes both the EW field and the peg's EW scale 4.
    peg->SetPegStaticScaleEW(2);
    peg->SetPegStaticScaleNS(3);
    ASSERT_NE(ShowPanel(), nullptr);
    auto* box = Child<QCheckBox>("propScale");
    Click(box);
    EXPECT_FALSE(Field("scaleEW")->isEnabled());
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].label, "Keep Proportions");
    EXPECT_TRUE(peg->GetProportionalScaling());
    Type("scaleNS", "4");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].label, "Scale Peg");
    EXPECT_EQ(Text("scaleEW"), "4 ");
    EXPECT_EQ(peg->GetPegStaticScaleEW(), 4);

    UndoRoundTrip(*doc.project).Run([&] { Click(box); });
    // The command list is not cleared in this test: 0 is the tick, 1 the scale edit and 2 the
    // untick. The untick carries the current EW scale, 4, together with a false flag.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_FALSE(commands[2].peg.flag1);
    EXPECT_EQ(commands[2].peg.value, 4);
    EXPECT_EQ(commands[2].peg.function, nullptr);
    EXPECT_TRUE(Field("scaleEW")->isEnabled());
}

TEST_F(WindowPegPanel, TheTickedPivotRadioStillSendsItsCommand)
{
    ASSERT_NE(ShowPanel(), nullptr);
    auto* origin = Child<QRadioButton>("radioButton1");
    ASSERT_TRUE(origin->isChecked());
    // Clicking a radio button that is already checked changes nothing in it, but Qt still reports
    // the click. The command goes out with the flag false and the peg keeps its setting.
    UndoRoundTrip(*doc.project).Run([&] { Click(origin); });
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(*commands[0].pegKind, C::ePegPivotType);
    EXPECT_EQ(commands[0].label, "Change Pivot Type");
    EXPECT_FALSE(commands[0].peg.flag1);
    EXPECT_FALSE(peg->GetPivotAppliesToScaling());
}

TEST_F(WindowPegPanel, ScaleAtTheLimitIsSentAgain)
{
    peg->SetPegStaticScaleEW(9999);
    ASSERT_NE(ShowPanel(), nullptr);
    // 20000 is clamped to 9999, which the peg already holds, and the command is sent all the same.
    // The element panel differs here: it sends nothing in that case.
    Type("scaleEW", "20000");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].peg.value, 9999);
    EXPECT_EQ(Text("scaleEW"), "9999 ");
}

TEST_F(WindowPegPanel, LabelsShowFramesAndLoop)
{
    // Start frame 0 in the model is shown as 1, and 4 later as 5. The duration is shown as it is.
    peg->SetStartFrame(0);
    ASSERT_NE(ShowPanel(), nullptr);
    auto* p = static_cast<CPegTabDlg*>(panel);
    EXPECT_EQ(Child<QLabel>("start")->text(), "1");
    EXPECT_EQ(p->ShownStartFrame(), 1);
    EXPECT_EQ(Child<QLabel>("duration")->text(), QString::number(peg->GetPegDuration()));
    EXPECT_EQ(p->ShownDuration(), peg->GetPegDuration());
    EXPECT_EQ(Child<QLabel>("name")->text(), peg->GetDecoratedLevelName().ToQString());
    EXPECT_EQ(Child<QLabel>("looped")->text(), "Not Looped");
    peg->SetLoopFlag(true);
    // Ties the loop text to the length given in SetUp; "Looped over 24 frames" depends on it.
    ASSERT_EQ(peg->PegRange(), 24);
    peg->SetStartFrame(4);
    panel->Refresh();
    EXPECT_EQ(Child<QLabel>("looped")->text(), "Looped over 24 frames");
    EXPECT_EQ(Child<QLabel>("start")->text(), "5");
}

TEST_F(WindowPegPanel, AngleUnitsAndHiddenUnitsTable)
{
    struct Row {
        Units units;
        double rotation, skewing;
        const char* rotationText;
        const char* skewingText;
    };
    // Hiding units affects the rotation but not the skewing, which keeps "deg" or "rad" in each
    // row. Angle unit 2 also shows radians: 180 degrees reads "3.14".
    const Row rows[] = {
        {{3, 0, true}, 90, 10, "90 deg", "10 deg"},
        {{3, 0, false}, 90, 10, "90", "10 deg"},
        {{3, 1, true}, 90, 45, "1.57 rad", "0.79 rad"},
        {{3, 1, false}, 90, 45, "1.57", "0.79 rad"},
        {{3, 2, false}, 180, 45, "3.14", "0.79 rad"},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rotationText);
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        peg->SetPegStaticRotation(row.rotation);
        peg->SetPegStaticSkewing(row.skewing);
        panel->Refresh();
        EXPECT_EQ(Text("rotation"), row.rotationText);
        EXPECT_EQ(Text("skewing"), row.skewingText);
    }
    // A bare number is read in the unit shown.
    UnitPreferences prefs(3, 1, false);
    // Puts the rotation field into radians without a unit. The typed "1" then means one radian, is
    // sent as about 57.2958 degrees and is shown again as a plain "1".
    panel->Refresh();
    Type("rotation", "1");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_NEAR(commands[0].peg.value, kDeg, 1e-9);
    EXPECT_EQ(Text("rotation"), "1");
    Type("skewing", "3 zz");
    // Still the one command from the rotation: an unknown unit word adds none.
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(WindowPegPanel, AnEditOfAPegThatWentIsDropped)
{
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_GE(doc.scene->DeleteLevel(peg->GetLevelId(), false), 0);
    // After the purge the peg is gone from the scene while the panel is still open on it. Both a
    // field and a toggle are tried, as neither may build a command.
    doc.scene->PurgeDeletedLevels();
    Type("rotation", "40");
    Click(Child<QWidget>("constantZ"));
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowPegPanel, RefreshesNeverExecuteACommand)
{
    ASSERT_NE(ShowPanel(), nullptr);
    SendEveryNotification();
    // Changed directly on the peg, so the toggles can learn of it only through the notifications
    // that follow. The checks below make sure that they did change, since an empty command list
    // would prove little if the panel had not refreshed.
    peg->SetProportionalScaling(true);
    peg->SetPivotAppliesToScaling(true);
    peg->SetRotationOrientedToPath(true);
    dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath())->SetConstantZ(true);
    SendEveryNotification();
    EXPECT_TRUE(Child<QCheckBox>("propScale")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>("radioButton2")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("orientRotation")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("constantZ")->isChecked());
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

} // namespace
