// The element panel under a window manager: what it shows for the selected
// element under each unit preference, what a typed value commits (command,
// data, label, the element afterwards, undo and redo by stored bytes), and
// the edits it refuses or leaves alone.
#include "ScenePanelTestSupport.h"

#include "panels/scene/CElementTabDlg.h"

#include "document/elements/AS_BaseLevelElement.h"
#include "motion/AS_PegLevelObj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <cmath>
#include <functional>

namespace {

using C = DC_UpdateElementCommand;
using U = UT_Coordinate;
// Degrees in one radian, about 57.2958. The angle rows expect commands and model to hold degrees,
// so a typed "1 rad" is checked against this value.
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// Fixture around one drawing, "Tree". A test sets the drawing up through its setters, opens the
// panel on it, types or clicks, then reads the recorded commands, the undo stack and the drawing
// itself. Because the setters do not go through commands, whatever stands in the command list
// comes from the panel.
class WindowElementPanel : public ScenePanelTest {
protected:
    // Gives the three offsets different values, so a swapped or lost axis shows up. An edit of one
    // offset sends all three: with EW edited, the command must still carry y = 10 (NS) and z = 30
    // (FB).
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        element = doc.AddVector("Tree");
        element->SetElementOffsetNS(10);
        element->SetElementOffsetEW(-20);
        element->SetElementOffsetFB(30);
        element->SetElementRotationAngle(15);
        element->SetElementScaleNS(1.5);
        element->SetElementScaleEW(1.5);
        element->SetRotationPivot(VS_Vector(1, 2, 0));
        element->SetScalingPivot(VS_Vector(3, 4, 0));
    }
    // Each test calls this after preparing the element, so the first texts and enabled states come
    // from that preparation.
    CElementTabDlg* ShowPanel() { return Show<CElementTabDlg>("forms/ElementTabDlgForm.ui", element); }
    // A name that matches no widget counts as disabled. The tests that expect a disabled field
    // therefore first check the same name as enabled, which rules out a misspelt one.
    bool Enabled(const char* name) const
    {
        auto* w = panel->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isEnabled();
    }

    // Set by SetUp from the document. The test that deletes and purges the level copies what it
    // needs beforehand and does not use this pointer afterwards.
    AS_VectorGraphicLevelObj* element = nullptr;
};

// One typed edit: the field and text, the preferences in force, the command expected from it and
// the element value expected afterwards.
struct EditRow {
    const char* field;
    const char* typed;
    Units units;
    C::enElementDataType kind;
    const char* label;
    // Offsets: the three sent; other kinds: the one value sent.
    double x, y, z, value;
    // Reads the edited property back from the element, so that the table can mix offsets, angles,
    // pivots and scales. Its result is compared with held.
    std::function<double(AS_BaseLevelElement&)> model;
    double held;
};

TEST_F(WindowElementPanel, TypedValuesBuildTheirCommandsTable)
{
    // Expected values in fields, inches or centimetres come from the World conversion instead of
    // literals, so the rows do not depend on the size of a field.
    const double ew2 = World(2, U::eEastWestFields);
    const double s3 = World(-3, U::eNorthSouthFields);
    const auto offEW = [](AS_BaseLevelElement& e) { return e.GetOffsetEW(); };
    const auto offNS = [](AS_BaseLevelElement& e) { return e.GetOffsetNS(); };
    const auto offFB = [](AS_BaseLevelElement& e) { return e.GetOffsetFB(); };
    const auto rot = [](AS_BaseLevelElement& e) { return e.GetPegStaticRotation(); };
    // Units are coordinate, angle and show, in that order. Going by the rows, coordinate 0 reads a
    // bare number as centimetres, 1 as inches, 2 as world units and 3 as the axis's own fields;
    // angle 0 is degrees and 1 radians. A typed unit overrides the preference: "1 in" under
    // coordinate 2 is one inch. Letters may be lower case ("3 s"), a comma works as the decimal
    // sign ("3,25" gives 3.25), and scales are clamped to 9999 either way.
    const EditRow rows[] = {
        {"offsetEW", "2", {3, 0, true}, C::eElementOffset, "Move Drawing", ew2, 10, 30, 0, offEW, ew2},
        {"offsetNS", "3 S", {3, 0, true}, C::eElementOffset, "Move Drawing", -20, s3, 30, 0, offNS, s3},
        {"offsetNS", "3 s", {3, 0, false}, C::eElementOffset, "Move Drawing", -20, s3, 30, 0, offNS, s3},
        {"offsetFB", "12 wu", {3, 0, true}, C::eElementOffset, "Move Drawing", -20, 10, 12, 0, offFB, 12},
        // Another coordinate unit leaves the fields in their axis units.
        {"offsetEW", "2", {7, 0, true}, C::eElementOffset, "Move Drawing", ew2, 10, 30, 0, offEW, ew2},
        {"offsetEW", "1.5", {0, 0, true}, C::eElementOffset, "Move Drawing", World(1.5, U::eCentimeters), 10, 30,
         0, offEW, World(1.5, U::eCentimeters)},
        {"offsetNS", "2", {1, 0, true}, C::eElementOffset, "Move Drawing", -20, World(2, U::eInches), 30, 0, offNS,
         World(2, U::eInches)},
        {"offsetFB", "7", {2, 0, true}, C::eElementOffset, "Move Drawing", -20, 10, 7, 0, offFB, 7},
        {"offsetEW", "1 in", {2, 0, true}, C::eElementOffset, "Move Drawing", World(1, U::eInches), 10, 30, 0,
         offEW, World(1, U::eInches)},
        {"rotation", "45", {3, 0, true}, C::eElementRotation, "Rotate", 0, 0, 0, 45, rot, 45},
        {"rotation", "1 rad", {3, 0, true}, C::eElementRotation, "Rotate", 0, 0, 0, kDeg, rot, kDeg},
        {"rotation", "0.5", {3, 1, true}, C::eElementRotation, "Rotate", 0, 0, 0, 0.5 * kDeg, rot, 0.5 * kDeg},
        {"skew", "10", {3, 0, true}, C::eElementSkew, "Shear Peg", 0, 0, 0, 10,
         [](AS_BaseLevelElement& e) { return e.GetPegStaticSkewing(); }, 10},
        {"rotPivotNS", "5", {2, 0, true}, C::eElementRotationPivotY, "Move Rotation Pivot", 0, 0, 0, 5,
         [](AS_BaseLevelElement& e) { return e.GetRotationPivot().y; }, 5},
        {"rotPivotEW", "-6", {2, 0, true}, C::eElementRotationPivotX, "Move Rotation Pivot", 0, 0, 0, -6,
         [](AS_BaseLevelElement& e) { return e.GetRotationPivot().x; }, -6},
        {"scalePivotNS", "1 N", {3, 0, true}, C::eElementScalingPivotY, "Move Scaling Pivot", 0, 0, 0,
         World(1, U::eNorthSouthFields), [](AS_BaseLevelElement& e) { return e.GetScalingPivot().y; },
         World(1, U::eNorthSouthFields)},
        {"scalePivotEW", "8 wu", {3, 0, true}, C::eElementScalingPivotX, "Move Scaling Pivot", 0, 0, 0, 8,
         [](AS_BaseLevelElement& e) { return e.GetScalingPivot().x; }, 8},
        {"scaleNS", "2.5", {3, 0, true}, C::eElementScaleNS, "Scale", 0, 0, 0, 2.5,
         [](AS_BaseLevelElement& e) { return e.GetPegStaticScaleNS(); }, 2.5},
        {"scaleEW", "3,25", {3, 0, true}, C::eElementScaleEW, "Scale", 0, 0, 0, 3.25,
         [](AS_BaseLevelElement& e) { return e.GetPegStaticScaleEW(); }, 3.25},
        {"scaleNS", "20000", {3, 0, true}, C::eElementScaleNS, "Scale", 0, 0, 0, 9999,
         [](AS_BaseLevelElement& e) { return e.GetPegStaticScaleNS(); }, 9999},
        {"scaleEW", "-20000", {3, 0, true}, C::eElementScaleEW, "Scale", 0, 0, 0, -9999,
         [](AS_BaseLevelElement& e) { return e.GetPegStaticScaleEW(); }, -9999},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    int n = 0;
    for (const EditRow& row : rows) {
        // The trace is built before n is incremented, so the row number it prints counts from
        // zero.
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed + " row " + std::to_string(n));
        // Each row starts from the same element.
        element->SetElementOffsetNS(10);
        // Without these resets, "3 s" would follow "3 S" on an element already at that offset, and
        // an unchanged value builds no command. Rotation, skew and pivots are not reset, so a new
        // row for one of them must type a value that differs from what the rows before it left
        // behind.
        element->SetElementOffsetEW(-20);
        element->SetElementOffsetFB(30);
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        // Needed after the setters and the new preference, so that the text is typed into a field
        // showing this row's start value in this row's unit.
        panel->Refresh();
        commands.clear();
        // Spreads the three ways of committing over the table: row 0 uses Return, row 1 leaves the
        // field, row 2 does both, row 3 is back to Return. Inserting a row shifts the way used by
        // all rows after it.
        const Commit commit = n % 3 == 0 ? Commit::Return : n % 3 == 1 ? Commit::FocusOut : Commit::ReturnThenFocusOut;
        ++n;
        // Performs the edit, then undoes and redoes it. The edit is in force again when Run
        // returns, which the undo label and model checks below rely on.
        UndoRoundTrip(*doc.project).Run([&] { Type(row.field, row.typed, commit); });
        // Exactly one, even for Return followed by leaving the field, and with the undo and redo
        // already done. It must be an ASSERT because the next line indexes the list.
        ASSERT_EQ(commands.size(), 1u);
        const RecordedCommand& r = commands[0];
        ASSERT_TRUE(r.elementKind.has_value());
        EXPECT_EQ(*r.elementKind, row.kind);
        EXPECT_EQ(r.label, row.label);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), row.label);
        // An offset command carries a whole position, with EW as x, NS as y and FB as z. The other
        // kinds carry a single number, so their rows leave x, y and z at 0 and those are not
        // compared.
        if (row.kind == C::eElementOffset) {
            EXPECT_NEAR(r.element.x, row.x, 1e-6);
            EXPECT_NEAR(r.element.y, row.y, 1e-6);
            EXPECT_NEAR(r.element.z, row.z, 1e-6);
        } else {
            EXPECT_NEAR(r.element.value, row.value, 1e-6);
        }
        EXPECT_FALSE(r.element.keepProportions);
        // The value read back from the element gets a wider tolerance, 1e-4, than the value in the
        // command, 1e-6.
        EXPECT_NEAR(row.model(*element), row.held, 1e-4);
        // Empties the undo stack before the element is changed directly again, so the next row's
        // round trip and undo label concern that row's command alone.
        Undo().ClearAll();
        element->SetElementScaleNS(1.5);
        element->SetElementScaleEW(1.5);
    }
}

// One display case: the preferences, a setter that puts a value on the element, and the exact text
// the field must then show.
struct ShownRow {
    Units units;
    const char* field;
    std::function<void(AS_BaseLevelElement&)> set;
    const char* text;
};

TEST_F(WindowElementPanel, ShownTextsFollowTheUnitPreferencesTable)
{
    const double e35 = World(3.5, U::eEastWestFields);
    // Numbers are rounded to two decimals with trailing zeros dropped: 1.257 shows as 1.26, and 45
    // degrees, 0.7854 radians, as 0.79. In field units the sign turns into a letter, so a negative
    // EW offset reads "3.5 W". Scales have no unit but keep a trailing space, which belongs to the
    // expected text. Angle unit 5 shows radians, just as 1 does.
    const ShownRow rows[] = {
        {{2, 0, true}, "offsetFB", [](AS_BaseLevelElement& e) { e.SetElementOffsetFB(12); }, "12 wu"},
        {{2, 0, false}, "offsetFB", [](AS_BaseLevelElement& e) { e.SetElementOffsetFB(12); }, "12"},
        {{2, 0, false}, "offsetNS", [](AS_BaseLevelElement& e) { e.SetElementOffsetNS(-2.25); }, "-2.25"},
        {{3, 0, true}, "offsetEW", [e35](AS_BaseLevelElement& e) { e.SetElementOffsetEW(e35); }, "3.5 E"},
        {{3, 0, true}, "offsetEW", [e35](AS_BaseLevelElement& e) { e.SetElementOffsetEW(-e35); }, "3.5 W"},
        {{3, 0, true}, "offsetNS", [](AS_BaseLevelElement& e) { e.SetElementOffsetNS(World(-1, U::eNorthSouthFields)); },
         "1 S"},
        {{3, 0, true}, "offsetFB", [](AS_BaseLevelElement& e) { e.SetElementOffsetFB(World(2.1, U::eForwardBackFields)); },
         "2.1 F"},
        {{1, 0, true}, "offsetEW", [](AS_BaseLevelElement& e) { e.SetElementOffsetEW(World(2, U::eInches)); }, "2 in"},
        {{0, 0, true}, "offsetEW", [](AS_BaseLevelElement& e) { e.SetElementOffsetEW(World(4.5, U::eCentimeters)); },
         "4.5 cm"},
        {{2, 0, true}, "rotPivotEW", [](AS_BaseLevelElement& e) { e.SetRotationPivot(VS_Vector(1.25, 0, 0)); },
         "1.25 wu"},
        {{3, 0, true}, "rotation", [](AS_BaseLevelElement& e) { e.SetElementRotationAngle(90); }, "90 deg"},
        {{3, 1, true}, "rotation", [](AS_BaseLevelElement& e) { e.SetElementRotationAngle(90); }, "1.57 rad"},
        // Angles show their unit whatever the preference.
        {{3, 1, false}, "skew", [](AS_BaseLevelElement& e) { e.SetElementSkewAngle(45); }, "0.79 rad"},
        {{3, 5, false}, "skew", [](AS_BaseLevelElement& e) { e.SetElementSkewAngle(45); }, "0.79 rad"},
        {{3, 0, true}, "scaleNS", [](AS_BaseLevelElement& e) { e.SetElementScaleNS(1.5); }, "1.5 "},
        {{3, 0, true}, "scaleNS", [](AS_BaseLevelElement& e) { e.SetElementScaleNS(2); }, "2 "},
        {{3, 0, true}, "scaleNS", [](AS_BaseLevelElement& e) { e.SetElementScaleNS(1.257); }, "1.26 "},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    for (const ShownRow& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + row.text);
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        // The element is not reset between rows. That is enough here because each row sets the
        // very property whose field it reads.
        row.set(*element);
        panel->Refresh();
        EXPECT_EQ(Text(row.field), row.text);
    }
    // Holds for the whole table: writing texts into the fields must not be mistaken for an edit.
    EXPECT_TRUE(commands.empty());
}

// Covers two reasons for building nothing, a text that cannot be read and a value that equals the
// current one. In both cases the field goes back to the element's own text.
TEST_F(WindowElementPanel, UnreadableOrUnchangedTextsBuildNothing)
{
    UnitPreferences prefs(2, 0, true);
    element->SetElementOffsetFB(12);
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_EQ(Text("offsetFB"), "12 wu");
    const size_t before = Undo().GetUndoCount();
    {
        // Catches the message that the unreadable offset raises. It lives in its own block, so the
        // edits further down run without it.
        RecordingMessages messages;
        Type("offsetFB", "5 xyz");
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unknown Format"});
    }
    EXPECT_EQ(Text("offsetFB"), "12 wu");
    // Different text but the same number, 12, so only the display is normalised.
    Type("offsetFB", "12.000 wu");
    EXPECT_EQ(Text("offsetFB"), "12 wu");
    // 0.0009 away from the held 12, yet treated as unchanged. The exact comparison with 12 further
    // down confirms that the small difference did not reach the element either.
    Type("offsetFB", "12.0009");
    EXPECT_EQ(Text("offsetFB"), "12 wu");
    // An angle with another unit word is ignored silently.
    Type("rotation", "30 zz", Commit::FocusOut);
    EXPECT_EQ(Text("rotation"), "15 deg");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), before);
    EXPECT_DOUBLE_EQ(element->GetOffsetFB(), 12);

    // Return, then leaving the field: one command.
    Type("offsetFB", "13", Commit::ReturnThenFocusOut);
    // Return has already committed 13, so leaving the field finds nothing new to send.
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    EXPECT_EQ(Text("offsetFB"), "13 wu");
}

// Clamping comes before the comparison with the held value. With 9999 held, 20000 becomes 9999 and
// nothing is sent; -20000 becomes -9999, which differs, and makes the first command.
TEST_F(WindowElementPanel, ScalesAreClampedAndAHeldLimitSendsNothing)
{
    element->SetElementScaleNS(9999);
    ASSERT_NE(ShowPanel(), nullptr);
    Type("scaleNS", "20000");
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Text("scaleNS"), "9999 ");
    Type("scaleNS", "-20000");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].element.value, -9999);
    EXPECT_EQ(element->GetPegStaticScaleNS(), -9999);
}

TEST_F(WindowElementPanel, KeepProportionsTogglesTheEastWestScale)
{
    // The scales differ in size and sign to show what ticking the box does: EW takes the size of
    // NS but keeps its own sign, so -2 beside 3 becomes -3.
    element->SetElementScaleEW(-2);
    element->SetElementScaleNS(3);
    ASSERT_NE(ShowPanel(), nullptr);
    auto* box = panel->findChild<QCheckBox*>("propScale");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Enabled("scaleEW"));
    UndoRoundTrip(*doc.project).Run([&] {
        // Qt toggles a check box only when the click lands on its indicator or label. The point is
        // therefore near the left edge, since the centre of a wide box can be empty. The check
        // below it runs inside the edit, before the undo; the one after Run sees the state after
        // the redo.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_FALSE(Enabled("scaleEW"));
    });
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(*commands[0].elementKind, C::eElementKeepProportions);
    EXPECT_TRUE(commands[0].element.keepProportions);
    EXPECT_EQ(commands[0].label, "Keep Proportions");
    EXPECT_TRUE(element->GetProportionalScaling());
    EXPECT_EQ(element->GetPegStaticScaleEW(), -3);
    EXPECT_FALSE(Enabled("scaleEW"));

    commands.clear();
    UndoRoundTrip(*doc.project).Run([&] { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); });
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_FALSE(commands[0].element.keepProportions);
    // Unticking sends the EW scale as it now stands, -3, and not the -2 it had before the box was
    // ticked.
    EXPECT_EQ(commands[0].element.value, -3);
    EXPECT_FALSE(element->GetProportionalScaling());
    EXPECT_TRUE(Enabled("scaleEW"));
}

TEST_F(WindowElementPanel, ADrawingUnderAPegUsingItsPivotLocksItsPlacement)
{
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), doc.scene->GetNextLevelId(), 10);
    ASSERT_TRUE(doc.scene->AddLevel(peg, false));
    AS_SPCompositionOrder* order = doc.scene->GetSPCompositionOrder();
    // ChangeParent works on positions in the order, so both are looked up from the level ids once
    // the peg has been added.
    ASSERT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(element->GetLevelId()),
                                    order->GetIdxFromLevelId(peg->GetLevelId())));
    // Comes after the peg is added and the drawing placed under it, so the iterator is initialised
    // with the finished hierarchy.
    AS_GlobalCellIteratorObservable.Initialize(doc.scene, order);
    ASSERT_NE(ShowPanel(), nullptr);
    // Having a peg as parent locks nothing by itself; all twelve controls start enabled. This also
    // proves the names used in the loops below.
    for (const char* name : {"rotation", "skew", "offsetNS", "offsetEW", "offsetFB", "scaleNS", "propScale",
                             "rotPivotNS", "rotPivotEW", "scalePivotNS", "scalePivotEW", "scaleEW"})
        EXPECT_TRUE(Enabled(name)) << name;
    peg->SetUseDrawingPivot(true);
    panel->Refresh();
    for (const char* name : {"rotation", "skew", "offsetNS", "offsetEW", "offsetFB", "scaleNS", "propScale"})
        EXPECT_FALSE(Enabled(name)) << name;
    // The pivots stay editable while the placement is locked. The EW scale stays enabled too, as
    // it follows the proportions setting, which the last step turns on.
    for (const char* name : {"rotPivotNS", "rotPivotEW", "scalePivotNS", "scalePivotEW", "scaleEW"})
        EXPECT_TRUE(Enabled(name)) << name;
    element->SetElementProportionalScaling(true);
    panel->Refresh();
    EXPECT_FALSE(Enabled("scaleEW"));
}

TEST_F(WindowElementPanel, LabelsShowNameAnnotationStartAndDuration)
{
    ASSERT_NE(ShowPanel(), nullptr);
    auto* name = panel->findChild<QLabel*>("elementName");
    auto* start = panel->findChild<QLabel*>("elementStartFrame");
    auto* duration = panel->findChild<QLabel*>("elementDuration");
    ASSERT_TRUE(name && start && duration);
    // Taken before the level becomes a note, because the last check expects this same name behind
    // the "Annotation-" prefix.
    const QString decorated = element->GetDecoratedLevelName().ToQString();
    EXPECT_EQ(name->text(), decorated);
    // Frames count from zero in the model and from one on the label, so first frame 0 must read
    // "1". The duration is a count and is shown unshifted.
    ASSERT_EQ(element->FirstFrame(), 0);
    EXPECT_EQ(start->text(), "1");
    EXPECT_EQ(duration->text(), QString::number(element->Range()));
    AS_SPCompositionOrder* order = doc.scene->GetSPCompositionOrder();
    order->SetNoteLevel(order->GetIdxFromLevelId(element->GetLevelId()), true);
    panel->Refresh();
    EXPECT_EQ(name->text(), "Annotation-" + decorated);
}

TEST_F(WindowElementPanel, ElementTypeComboSendsItsIndexUpToTwo)
{
    ASSERT_NE(ShowPanel(), nullptr);
    auto* combo = panel->findChild<QComboBox*>("elementType");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setFocus(Qt::TabFocusReason);
    // Focus may arrive later than the call that asks for it, and the key presses below need it.
    VZ_WAIT_TRUE(combo->hasFocus());
    // Two steps, index 0 to 1 to 2, and each sends its own command. The second one is examined.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(*commands[1].elementKind, C::eElementType);
    EXPECT_EQ(commands[1].label, "Change Element Type");
    EXPECT_EQ(commands[1].element.elementType, 2);
    EXPECT_EQ(element->GetElementType(), 2);
    // Adds an entry at index 3, beyond the last type. Choosing it sends type 0, and the combo
    // returns to index 0, which is why the next Down arrives at 1.
    combo->addItem("Beyond");
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[2].element.elementType, 0);
    EXPECT_EQ(element->GetElementType(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    UndoRoundTrip(*doc.project).Run([&] { QTest::keyClick(combo, Qt::Key_Down); });
    EXPECT_EQ(element->GetElementType(), 1);
}

// The panel stays open on a level that has been deleted and purged. Typing and clicking must then
// neither build a command nor add an undo step.
TEST_F(WindowElementPanel, AnEditOfAnElementThatWentIsDropped)
{
    ASSERT_NE(ShowPanel(), nullptr);
    const DopeSheetLevelId id = element->GetLevelId();
    ASSERT_GE(doc.scene->DeleteLevel(id, false), 0);
    doc.scene->PurgeDeletedLevels();
    // Counted after the deletion, so that only the edits below can change it.
    const size_t before = Undo().GetUndoCount();
    Type("offsetFB", "44 wu");
    auto* box = panel->findChild<QCheckBox*>("propScale");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), before);
}

TEST_F(WindowElementPanel, RefreshesNeverExecuteACommand)
{
    // Set before the panel opens, so the box starts ticked; clearing it later makes the next
    // refresh untick it. Neither change of the box may count as a click.
    element->SetElementProportionalScaling(true);
    ASSERT_NE(ShowPanel(), nullptr);
    const size_t before = Undo().GetUndoCount();
    SendEveryNotification();
    element->SetElementProportionalScaling(false);
    SendEveryNotification();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), before);
}

} // namespace
