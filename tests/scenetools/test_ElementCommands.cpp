// The element update commands: every kind through the table of the family
// (executed, read back, undone, redone), then flips, proportional scaling,
// refused renames and single-precision pivots.
#include "SceneCommandTestSupport.h"

#include "scenetools/DC_UpdateElementCommand.h"

namespace {

using E = DC_UpdateElementCommand;
using Data = E::stElementData_t;

// The command is aimed at the fixture's element by level id and scene id, so the tests for a
// missing element can use the same constructor with another id.
std::unique_ptr<UT_Command> Element(SceneCommandTest& t, E::enElementDataType kind, const Data& d)
{
    return std::make_unique<E>(t.project.get(), t.element->GetLevelId(), kind, d, t.sceneId());
}

// For the kinds that take one number: an angle, one axis of a pivot, one scale or the skew. The
// other fields of Data keep their defaults.
Data Value(double v)
{
    Data d;
    d.value = v;
    return d;
}

// For the kinds that take three coordinates at once: the offset, a whole pivot and the peg ghost.
// The kinds for one pivot axis read value instead, so they go through Value.
Data Point(double x, double y, double z)
{
    Data d;
    d.x = x;
    d.y = y;
    d.z = z;
    return d;
}

// The reverse is of the same kind and holds what check reads from it.
std::function<void(SceneCommandTest&, UT_Command&)> Reverse(E::enElementDataType kind,
                                                            std::function<void(const Data&)> check)
{
    // Both kind and check are captured by value, because the returned function is kept in a row
    // and runs long after this call has ended.
    return [kind, check](SceneCommandTest&, UT_Command& command) {
        // The cast gives null when the reverse is of another class, and the assertion then leaves
        // the lambda before anything is read through the pointer.
        auto* reverse = dynamic_cast<E*>(&command);
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(reverse->GetKind(), kind);
        // The flip rows pass nullptr, which becomes an empty function. Calling that would throw,
        // so for them the kind is the whole check.
        if (check)
            check(reverse->GetData());
    };
}

// Builds a row whose first function makes a fresh command from its own copy of d each time it is
// called. The reverse check is wrapped by Reverse, so each of these rows also tests the kind of
// the reverse. The notification and the level it concerns are the same for all element kinds.
CommandRow Row(const std::string& name, E::enElementDataType kind, Data d, const std::string& label,
               std::function<void(SceneCommandTest&)> check, std::function<void(const Data&)> reverse)
{
    return {name,
            [kind, d](SceneCommandTest& t) { return Element(t, kind, d); },
            label,
            std::move(check),
            Reverse(kind, std::move(reverse)),
            {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::ElementMoved, nullptr},
            [](SceneCommandTest& t) -> AS_DopeSheetLevelObj* { return t.element; }};
}

// The pivot commands are given the double 0.1, but the pivot keeps floats. The expected vectors
// therefore need 0.1f, since the double 0.1 and 0.1f are different numbers once compared as
// doubles.
const float k01 = 0.1f;

} // namespace

TEST_F(SceneCommandTest, ElementKindsRoundTripThroughUndoAndRedo)
{
    Data named;
    // Data holds only a pointer to the name, and the rows copy that pointer. The string has to
    // outlive each command made from it.
    static const UT_String newName("Shrub");
    named.name = &newName;
    Data typed;
    typed.elementType = static_cast<AS_BaseLevelElement::enElementType_t>(3);
    Data keep;
    // Only the flag is set. The horizontal scale of 2.0 that the row expects comes from the
    // element's own vertical scale, not from this data.
    keep.keepProportions = true;

    // The expected numbers rest on the fixture's starting state: rotation pivot (1, 2, 3), scaling
    // pivot (4, 5, 6), peg ghost (7, 8, 9), horizontal scale 1.5 and vertical scale 2. Each
    // reverse must hold the old value of what its command changed, so a row has to start from that
    // state and not from what an earlier row left.
    std::vector<CommandRow> rows = {
        Row("offset", E::eElementOffset, Point(3, 4, 5), "Move Drawing",
            [](SceneCommandTest& t) {
                // Fixes the mapping of the axes: x goes to EW, y to NS and z to FB.
                EXPECT_EQ(t.element->GetOffsetEW(), 3);
                EXPECT_EQ(t.element->GetOffsetNS(), 4);
                EXPECT_EQ(t.element->GetOffsetFB(), 5);
            },
            [](const Data& r) { EXPECT_EQ(r.x, 0); EXPECT_EQ(r.y, 0); EXPECT_EQ(r.z, 0); }),
        Row("rotation", E::eElementRotation, Value(30), "Rotate",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetPegStaticRotation(), 30); },
            [](const Data& r) { EXPECT_EQ(r.value, 0); }),
        Row("rotation pivot y", E::eElementRotationPivotY, Value(0.1), "Move Rotation Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetRotationPivot(), VS_Vector(1, k01, 3)); },
            [](const Data& r) { EXPECT_EQ(r.value, 2); }),
        Row("rotation pivot x", E::eElementRotationPivotX, Value(0.1), "Move Rotation Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetRotationPivot(), VS_Vector(k01, 2, 3)); },
            [](const Data& r) { EXPECT_EQ(r.value, 1); }),
        Row("rotation pivot z", E::eElementRotationPivotZ, Value(0.1), "Move Rotation Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetRotationPivot(), VS_Vector(1, 2, k01)); },
            [](const Data& r) { EXPECT_EQ(r.value, 3); }),
        Row("rotation pivot", E::eElementRotationPivot, Point(-1, -2, -3), "Move Rotation Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetRotationPivot(), VS_Vector(-1, -2, -3)); },
            [](const Data& r) { EXPECT_EQ(r.x, 1); EXPECT_EQ(r.y, 2); EXPECT_EQ(r.z, 3); }),
        Row("scaling pivot y", E::eElementScalingPivotY, Value(0.5), "Move Scaling Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetScalingPivot(), VS_Vector(4, 0.5f, 6)); },
            [](const Data& r) { EXPECT_EQ(r.value, 5); }),
        Row("scaling pivot x", E::eElementScalingPivotX, Value(0.5), "Move Scaling Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetScalingPivot(), VS_Vector(0.5f, 5, 6)); },
            [](const Data& r) { EXPECT_EQ(r.value, 4); }),
        Row("scaling pivot z", E::eElementScalingPivotZ, Value(0.5), "Move Scaling Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetScalingPivot(), VS_Vector(4, 5, 0.5f)); },
            [](const Data& r) { EXPECT_EQ(r.value, 6); }),
        Row("scaling pivot", E::eElementScalingPivot, Point(0, 0, 1), "Move Scaling Pivot",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetScalingPivot(), VS_Vector(0, 0, 1)); },
            [](const Data& r) { EXPECT_EQ(r.x, 4); EXPECT_EQ(r.y, 5); EXPECT_EQ(r.z, 6); }),
        Row("peg ghost", E::eElementPegGhost, Point(1, 1, 1), "Move Peg Ghost",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetPegGhostPosition(), VS_Vector(1, 1, 1)); },
            [](const Data& r) { EXPECT_EQ(r.x, 7); EXPECT_EQ(r.y, 8); EXPECT_EQ(r.z, 9); }),
        Row("flip vertical", E::eElementFlipVertical, Data(), "Flip Vertical",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetPegStaticScaleNS(), -2.0); },
            nullptr),
        Row("flip horizontal", E::eElementFlipHorizontal, Data(), "Flip Horizontal",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetPegStaticScaleEW(), -1.5); },
            nullptr),
        Row("scale vertical", E::eElementScaleNS, Value(3), "Scale",
            [](SceneCommandTest& t) {
                // With proportional scaling off, only the axis named by the kind changes. The
                // linked case has its own test below.
                EXPECT_EQ(t.element->GetPegStaticScaleNS(), 3);
                EXPECT_EQ(t.element->GetPegStaticScaleEW(), 1.5) << "not proportional: the other axis stays";
            },
            [](const Data& r) { EXPECT_EQ(r.value, 2); }),
        Row("scale horizontal", E::eElementScaleEW, Value(4), "Scale",
            [](SceneCommandTest& t) {
                EXPECT_EQ(t.element->GetPegStaticScaleEW(), 4);
                EXPECT_EQ(t.element->GetPegStaticScaleNS(), 2);
            },
            [](const Data& r) { EXPECT_EQ(r.value, 1.5); }),
        Row("element type", E::eElementType, typed, "Change Element Type",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetElementType(), 3); },
            [](const Data& r) { EXPECT_EQ(r.elementType, AS_BaseLevelElement::kDefaultElement); }),
        Row("keep proportions", E::eElementKeepProportions, keep, "Keep Proportions",
            [](SceneCommandTest& t) {
                // The horizontal scale goes from 1.5 to the vertical 2.0 as the flag goes on.
                // Clearing the flag alone would not bring 1.5 back, so the reverse has to carry
                // both the old flag and the old scale.
                EXPECT_TRUE(t.element->GetProportionalScaling());
                EXPECT_EQ(t.element->GetPegStaticScaleEW(), 2.0);
            },
            [](const Data& r) { EXPECT_FALSE(r.keepProportions); EXPECT_EQ(r.value, 1.5); }),
        Row("rename", E::eElementRename, named, "",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetLevelName(), "Shrub"); },
            [](const Data& r) { ASSERT_NE(r.name, nullptr); EXPECT_EQ(*r.name, "Tree"); }),
        Row("skew", E::eElementSkew, Value(12), "Shear Peg",
            [](SceneCommandTest& t) { EXPECT_EQ(t.element->GetPegStaticSkewing(), 12); },
            [](const Data& r) { EXPECT_EQ(r.value, 0); }),
    };
    // A kind added to the command without a row here makes this count fail. The check must come
    // before the next row is pushed, because that row belongs to another class and is not one of
    // the counted kinds.
    ASSERT_EQ(rows.size(), size_t(E::kKindCount));
    // Both scales at once: its own class, notified as a scale change.
    rows.push_back({"both scales",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
                        // The horizontal scale comes first, then the vertical. The negative one
                        // shows that signs are taken as given here, with no carrying over from the
                        // old scale.
                        return std::make_unique<DC_UpdateElementProportionalScaling>(
                            t.project.get(), t.element->GetLevelId(), -3.0, 6.0, t.sceneId());
                    },
                    "Scale",
                    [](SceneCommandTest& t) {
                        EXPECT_EQ(t.element->GetPegStaticScaleEW(), -3.0);
                        EXPECT_EQ(t.element->GetPegStaticScaleNS(), 6.0);
                    },
                    [](SceneCommandTest&, UT_Command& c) {
                        // The reverse is of this same class and holds both old scales, 1.5 and
                        // 2.0, so one undo restores the two axes together.
                        auto* r = dynamic_cast<DC_UpdateElementProportionalScaling*>(&c);
                        ASSERT_NE(r, nullptr);
                        EXPECT_EQ(r->GetScaleEW(), 1.5);
                        EXPECT_EQ(r->GetScaleNS(), 2.0);
                    },
                    {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::CameraChanged, nullptr},
                    [](SceneCommandTest& t) -> AS_DopeSheetLevelObj* { return t.element; }});
    // The table hands over plain UT_Command references, so the label is reached through the
    // concrete class. The second cast is to a reference: a command of neither class throws
    // std::bad_cast and fails the test instead of giving an empty label.
    RunCommandTable(*this, rows, [](UT_Command& c) {
        if (auto* e = dynamic_cast<E*>(&c))
            return e->GetLabel().utf8();
        return dynamic_cast<DC_UpdateElementProportionalScaling&>(c).GetLabel().utf8();
    });
}

// The horizontal scale runs 1.5, -1.5, 1.5, -1.5, 1.5. Only the first flip goes through the
// manager. The second is executed and reversed by hand, so the history still holds just the first
// one at the end.
TEST_F(SceneCommandTest, TwoFlipsGiveBackTheScaleAndUndoingAFlipFlipsAgain)
{
    auto flip = Element(*this, E::eElementFlipHorizontal, Data());
    // The manager is given a plain pointer and flip keeps ownership of the command.
    ASSERT_TRUE(manager()->ExecuteCommand(flip.get(), UT_String("Flip Horizontal")));
    EXPECT_EQ(element->GetPegStaticScaleEW(), -1.5);
    auto again = Element(*this, E::eElementFlipHorizontal, Data());
    // Execute returns the reverse, which the caller owns. Called this way, nothing is added to the
    // manager's history.
    std::unique_ptr<UT_Command> reverse(again->Execute());
    EXPECT_EQ(element->GetPegStaticScaleEW(), 1.5);
    ASSERT_NE(reverse, nullptr);
    // A flip is its own inverse, so the reverse is a flip as well and needs no stored scale.
    EXPECT_EQ(dynamic_cast<E&>(*reverse).GetKind(), E::eElementFlipHorizontal);
    // The unnamed pointer takes the reverse of the reverse and deletes it at the end of the
    // statement.
    std::unique_ptr<UT_Command>(reverse->Execute()); // undoing the second flip flips again
    EXPECT_EQ(element->GetPegStaticScaleEW(), -1.5);
    // Undo negates the scale that is there at that moment. It gives 1.5 only because the second
    // flip was taken back first; from 1.5 it would have given -1.5.
    ASSERT_TRUE(manager()->Undo());
    EXPECT_EQ(element->GetPegStaticScaleEW(), 1.5);
}

TEST_F(SceneCommandTest, ProportionalScalingKeepsEachAxisSign)
{
    // The setters prepare the state outside the history. They do not link the axes even with the
    // flag on, which is how opposite signs and, further down, different magnitudes can be set up.
    element->SetElementProportionalScaling(true);
    element->SetElementScaleEW(-1.0);
    element->SetElementScaleNS(1.0);
    UndoRoundTrip(*project).RunCommand(Element(*this, E::eElementScaleNS, Value(2)), UT_String("Scale"),
                                       {[&] {
                                            // The vertical scale goes from 1 to 2 and the
                                            // horizontal one takes the magnitude 2 with its own
                                            // minus sign, giving -2.
                                            EXPECT_EQ(element->GetPegStaticScaleNS(), 2.0);
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -2.0) << "stays mirrored";
                                        },
                                        [&] {
                                            EXPECT_EQ(element->GetPegStaticScaleNS(), 1.0);
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -1.0);
                                        }, {}});
    // Scales of different magnitudes (set both at once) come back as they were.
    element->SetElementScaleEW(-1.0);
    // This case tells an equal magnitude from an equal ratio. Going from 3 to 2 vertically makes
    // the horizontal scale -2.0, whereas scaling -1 by two thirds would give about -0.67.
    element->SetElementScaleNS(3.0);
    UndoRoundTrip(*project).RunCommand(Element(*this, E::eElementScaleNS, Value(2)), UT_String("Scale"),
                                       {[&] { EXPECT_EQ(element->GetPegStaticScaleEW(), -2.0); },
                                        [&] {
                                            // The reverse must hold both old scales. Applying the
                                            // rule of equal magnitudes to the vertical 3.0 would
                                            // give -3.0 horizontally, not the -1.0 that was there.
                                            EXPECT_EQ(element->GetPegStaticScaleNS(), 3.0);
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -1.0);
                                        },
                                        {}});
    // Scaling the horizontal axis keeps the vertical one's sign too.
    element->SetElementScaleNS(-1.0);
    // The axis named by the kind takes the value with the sign given, so a negative horizontal
    // scale becomes 3.0. Only the other axis keeps its sign: -1 becomes -3.
    std::unique_ptr<UT_Command>(Element(*this, E::eElementScaleEW, Value(3))->Execute());
    EXPECT_EQ(element->GetPegStaticScaleEW(), 3.0);
    EXPECT_EQ(element->GetPegStaticScaleNS(), -3.0);
}

TEST_F(SceneCommandTest, TurningProportionalScalingOnCopiesTheVerticalMagnitude)
{
    // Both scales are negative here. The horizontal result is the vertical magnitude 2.0 under the
    // horizontal minus sign, so -2.0; the table row covers the case of two positive scales.
    element->SetElementScaleEW(-1.5);
    element->SetElementScaleNS(-2.0);
    Data on;
    on.keepProportions = true;
    UndoRoundTrip(*project).RunCommand(Element(*this, E::eElementKeepProportions, on), UT_String("Keep Proportions"),
                                       {[&] {
                                            EXPECT_TRUE(element->GetProportionalScaling());
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -2.0)
                                                << "the vertical magnitude, the horizontal sign";
                                        },
                                        [&] {
                                            // Undo has two things to put back, the flag and the
                                            // old horizontal scale, since turning the flag on
                                            // changed both.
                                            EXPECT_FALSE(element->GetProportionalScaling());
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -1.5);
                                        }, {}});
}

TEST_F(SceneCommandTest, TurningProportionalScalingOffIsUndoneToTheScalesItHad)
{
    // Proportional, with magnitudes set apart by a both-scales command.
    element->SetElementProportionalScaling(true);
    // The magnitudes 1.5 and 2.0 differ while the flag is on. Undo has to return to exactly this
    // state, which the flag alone does not determine.
    element->SetElementScaleEW(-1.5);
    element->SetElementScaleNS(2.0);
    Data off;
    // When the flag goes off, value gives the magnitude for the horizontal axis, which keeps its
    // sign: 4 turns -1.5 into -4.0. keepProportions stays at its default, false.
    off.value = 4;
    UndoRoundTrip(*project).RunCommand(Element(*this, E::eElementKeepProportions, off), UT_String("Keep Proportions"),
                                       {[&] {
                                            EXPECT_FALSE(element->GetProportionalScaling());
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -4.0);
                                        },
                                        [&] {
                                            // Undo turns the flag on again but must not copy the
                                            // vertical magnitude as an ordinary switch-on does.
                                            // That would give -2.0 instead of the stored -1.5.
                                            EXPECT_TRUE(element->GetProportionalScaling());
                                            EXPECT_EQ(element->GetPegStaticScaleEW(), -1.5);
                                        },
                                        {}});
}

TEST_F(SceneCommandTest, RefusedRenamesChangeNothingAndKeepTheHistory)
{
    // The peg gets a lower-case name so that "Peg" and "PEG" clash with it only if case is
    // ignored. It is set before the state is stored and so is part of the comparison.
    peg->SetLevelName(UT_String("peg"));
    // An undo and a redo step to keep.
    auto move = Element(*this, E::eElementOffset, Point(1, 0, 0));
    ASSERT_TRUE(manager()->ExecuteCommand(move.get(), UT_String("Move Drawing")));
    auto rotate = Element(*this, E::eElementRotation, Value(10));
    ASSERT_TRUE(manager()->ExecuteCommand(rotate.get(), UT_String("Rotate")));
    // Leaves one step to undo, the move, and one to redo, the rotation. A refused command must
    // disturb neither.
    ASSERT_TRUE(manager()->Undo());
    const auto before = UndoRoundTrip(*project).Store();

    // "Peg" is taken by another level. "tree" and "TREE" differ from the element's own name only
    // in case, and "Tree" is that name. The rest contain a slash or a colon, or are empty.
    for (const char* name : {"Peg", "tree", "TREE", "Tree", "a/b", "a:b", ""}) {
        SCOPED_TRACE(name);
        // The data points at this string, so it is declared before the command and outlives it.
        const UT_String wanted(name);
        Data d;
        d.name = &wanted;
        E rename(project.get(), element->GetLevelId(), E::eElementRename, d, sceneId());
        ExpectRefused(rename, rename.GetLabel());
        EXPECT_EQ(element->GetLevelName(), "Tree");
    }
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
    // ValidName judges the name passed to it, so these commands are made with empty data. "Bush"
    // is free; "PEG" clashes with the peg's lower-case name.
    EXPECT_TRUE(E(project.get(), element->GetLevelId(), E::eElementRename, Data(), sceneId()).ValidName(UT_String("Bush")));
    EXPECT_FALSE(E(project.get(), element->GetLevelId(), E::eElementRename, Data(), sceneId()).ValidName(UT_String("PEG")));
    // The redo step survives only if no refused rename emptied the redo list, as an executed
    // command would have done.
    ASSERT_TRUE(manager()->Redo());
    EXPECT_EQ(element->GetPegStaticRotation(), 10);
}

TEST_F(SceneCommandTest, APivotIsStoredAndReversedInSinglePrecision)
{
    std::unique_ptr<UT_Command>(Element(*this, E::eElementRotationPivotX, Value(0.1))->Execute());
    EXPECT_EQ(element->GetRotationPivot().x, 0.1f);
    // The second command only serves to get a reverse that has recorded the pivot left by the
    // first.
    std::unique_ptr<UT_Command> reverse(Element(*this, E::eElementRotationPivotX, Value(0.7))->Execute());
    ASSERT_NE(reverse, nullptr);
    const double recorded = dynamic_cast<E&>(*reverse).GetData().value;
    // The old pivot is read back as a float and widened to double. It equals double(0.1f), about
    // 0.1000000015, and not the 0.1 that was asked for.
    EXPECT_EQ(recorded, double(0.1f));
    EXPECT_NE(recorded, 0.1);
    std::unique_ptr<UT_Command>(reverse->Execute());
    // Widening a float to double and narrowing it again loses nothing, so undo restores the very
    // same float.
    EXPECT_EQ(element->GetRotationPivot().x, 0.1f);
}

TEST_F(SceneCommandTest, ElementCommandsOnAMissingElementChangeNothing)
{
    auto move = Element(*this, E::eElementOffset, Point(1, 0, 0));
    // One real command goes in first, so the count at the end can show that the history was
    // neither added to nor emptied.
    ASSERT_TRUE(manager()->ExecuteCommand(move.get(), UT_String("Move Drawing")));
    const auto before = UndoRoundTrip(*project).Store();
    // A peg is no element; an unknown id names nothing.
    for (DopeSheetLevelId id : {peg->GetLevelId(), DopeSheetLevelId(999)}) {
        E offset(project.get(), id, E::eElementOffset, Point(5, 5, 5), sceneId());
        // For a command that did nothing, ExecuteCommand returns false and records no reverse;
        // ChangedNothing lets the caller see the same on the command itself.
        EXPECT_FALSE(manager()->ExecuteCommand(&offset, offset.GetLabel()));
        EXPECT_TRUE(offset.ChangedNothing());
        DC_UpdateElementProportionalScaling both(project.get(), id, 2, 2, sceneId());
        EXPECT_FALSE(manager()->ExecuteCommand(&both, both.GetLabel()));
        EXPECT_TRUE(both.ChangedNothing());
    }
    // The single step is the move made at the start.
    EXPECT_EQ(manager()->GetUndoCount(), 1u);
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
}
