// The rotate command: the arm's angle arithmetic with and without Shift,
// under a mirroring parent, at the peg's last frame; pivot handles of pegs
// and elements (whole-path shifts, keys at the frame, the cases that do
// nothing); moving the pivot through a dragged level, checked by where the
// level ends up; the undo steps and their labels through the round-trip
// harness; the bare base command; handles the last drawing never reached.

#include "RotateTestSupport.h"

namespace {

// Drives the rotate command by picking a handle and placing a world pointer from the gizmo that
// was last drawn. In these tests handle 1 is the pivot, 2 the level's arm and 4 the first child's
// arm. Start gives a command ready for MoveHandle; the tests that drag a level build theirs by
// hand, with a dragged element and a press point in place of a handle.
class RotateCommandTest : public RotateSceneTest {
protected:
    // A command on the level with the gizmo drawn and a handle picked.
    std::unique_ptr<DC_InteractiveRotatePegCommand> Start(AS_DopeSheetLevelObj* level, int handle)
    {
        auto c = std::make_unique<DC_InteractiveRotatePegCommand>(settings.get());
        EXPECT_TRUE(c->SetLevelObj(level));
        c->Initialize(Project(), level);
        c->SetSelectedHandle(handle);
        // The drawing comes last because it places the pivot and the arm end for the level just
        // set. ArmPointer reads both, and the turn of the next move is measured from that arm.
        Draw(*c);
        return c;
    }
    // The pointer placed so that the arm turns by degrees (counter-clockwise
    // in the world is negative: the angle runs from the pointer to the arm).
    VS_Vector ArmPointer(const DC_InteractiveRotatePegCommand& c, double degrees, float stretch = 1.5f)
    {
        // The arm is taken as a vector from the pivot, turned, then made longer. The stretch of
        // 1.5 puts the pointer off the arm's circle, so a test passes only if the distance has no
        // effect on the angle.
        const VS_Vector centre = c.GetPivotWorld();
        return centre + Turned(c.GetArmEnd() - centre, -degrees) * stretch;
    }
};

} // namespace

TEST_F(RotateCommandTest, ArmIncrementsWithAndWithoutShift)
{
    struct Row {
        double increment;
        bool snap;
        double expected;
    };
    // With Shift the turn goes to a multiple of 15. Positive turns go to the nearest one (7.4 to
    // 0, 7.6 to 15, 100 to 105), while negative ones go toward zero (-10 to 0, -20 to -15, -100 to
    // -90), so the two directions do not mirror each other.
    const Row rows[] = {{10, false, 10},  {10, true, 15},  {5, true, 0},      {-10, true, 0},
                        {-20, true, -15}, {-37, false, -37}, {7.4, true, 0},  {7.6, true, 15},
                        {100, true, 105}, {-100, true, -90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.increment);
        SCOPED_TRACE(row.snap);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 25.0);
        Select(peg, 5);
        auto c = Start(peg, 2);
        VS_Vector pointer = ArmPointer(*c, row.increment);
        c->MoveHandle(ops, pointer, row.snap);
        // Shift rounds the turn and not the resulting angle: a turn of 10 becomes 15 and the key
        // 25 + 15 = 40, which is no multiple of 15 itself.
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5), 25.0 + row.expected, 1e-3);
        EXPECT_NEAR(c->GetTotalAngle(), row.expected, 1e-3);
        // Other frames keep their keys.
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(0), 25.0, 1e-9);
    }
}

// The pointer is placed afresh from the drawn arm in each round, so every round asks for 12
// degrees more than the last.
TEST_F(RotateCommandTest, EachMoveAddsTheTurnSinceTheLastDrawing)
{
    AS_PegLevelObj* peg = MakePeg("P", 300, 200, 20, 0.0, C3DPoint(-900, 0, 0));
    Select(peg, 4);
    auto c = Start(peg, 2);
    for (int step = 1; step <= 3; ++step) {
        VS_Vector pointer = ArmPointer(*c, 12);
        c->MoveHandle(ops, pointer, false);
        // The new drawing moves the arm end to the turned arm, which makes it the start of the
        // next turn: the totals run 12, 24, 36. Without it the next pointer would be worked out
        // from the old arm.
        Draw(*c);
        EXPECT_NEAR(c->GetTotalAngle(), 12.0 * step, 1e-3) << step;
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(4), 12.0 * step, 1e-3) << step;
    }
}

TEST_F(RotateCommandTest, APointerOnThePivotLeavesTheRotation)
{
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 33.0);
    Select(peg, 5);
    auto c = Start(peg, 2);
    const KeyList before = Keys(peg->GetPegRotationAngle());
    // A pointer exactly on the pivot has no direction, so no angle can be taken from it. The move
    // hands back the arm end and leaves keys and total alone, with Shift held too.
    VS_Vector pointer = c->GetPivotWorld();
    const VS_Vector returned = c->MoveHandle(ops, pointer, true);
    EXPECT_EQ(returned, c->GetArmEnd());
    EXPECT_EQ(Keys(peg->GetPegRotationAngle()), before);
    EXPECT_EQ(c->GetTotalAngle(), 0.0);
}

// The pointer is turned by 10 degrees in the world in both passes. A mirror above the peg reverses
// the sense of rotation, so the peg's own key has to go to -10 for the arm to follow the pointer.
TEST_F(RotateCommandTest, AMirroringParentTurnsTheOtherWay)
{
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        Reset();
        AS_PegLevelObj* parent = MakePeg("Parent", 150, 0);
        if (mirrored)
            parent->SetPegStaticScaleEW(-1.0);
        AS_PegLevelObj* peg = MakePeg("Child", 40, 60);
        Parent(peg, parent);
        Select(peg, 5);
        auto c = Start(peg, 2);
        VS_Vector pointer = ArmPointer(*c, 10);
        c->MoveHandle(ops, pointer, false);
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5), mirrored ? -10.0 : 10.0, 1e-3);
    }
}

TEST_F(RotateCommandTest, NoLastKeySnapAtThePegsLastFrame)
{
    SnapPref snap(true);
    struct Row {
        int frame;
        bool last;
        double key8, key9; // after the drag, previewed and recorded alike
    };
    // At frame 9, the last of ten, the turn of 10 changes that key alone: 20 + 10 = 30, and frame
    // 8 stays at 20. At frame 8 the closing key is carried along and both become 30.
    for (const Row& row : {Row{9, true, 20.0, 30.0}, Row{8, false, 30.0, 30.0}}) {
        SCOPED_TRACE(row.frame);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 0, 0, 10);
        // Equal values at 8 and 9 form the hold at the end that the snap acts on.
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {8, 20.0}, {9, 20.0}});
        Select(peg, row.frame);
        auto c = Start(peg, 2);
        VS_Vector pointer = ArmPointer(*c, 10);
        c->MoveHandle(ops, pointer, false);
        EXPECT_EQ(c->IsLastFrame(), row.last);
        EXPECT_NEAR(peg->GetPegRotationAngle()->ValueAt(8), row.key8, 1e-3) << "preview";
        EXPECT_NEAR(peg->GetPegRotationAngle()->ValueAt(9), row.key9, 1e-3) << "preview";
        // Recording works separately from the preview, so the same two keys are read again after
        // it.
        c->Finalize(context);
        EXPECT_EQ(UndoLabel(), "Rotate Peg");
        EXPECT_NEAR(peg->GetPegRotationAngle()->ValueAt(8), row.key8, 1e-3) << "recorded";
        EXPECT_NEAR(peg->GetPegRotationAngle()->ValueAt(9), row.key9, 1e-3) << "recorded";
    }
}

// No MoveHandle comes between press and release. A step is recorded all the same, so a bare click
// on the arm shows up in the undo list with unchanged keys.
TEST_F(RotateCommandTest, AReleaseWithoutChangeStillRecordsRotatePeg)
{
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 12.0);
    Select(peg, 5);
    const KeyList before = Keys(peg->GetPegRotationAngle());
    UndoRoundTrip trip(*Project());
    const auto r = trip.Run([&] {
        auto c = Start(peg, 2);
        c->Finalize(context);
        EXPECT_FALSE(c->IsActive());
        EXPECT_EQ(c->GetRotationCopy(), nullptr) << "the copies went back or away";
    });
    EXPECT_TRUE(r.recorded);
    EXPECT_EQ(UndoLabel(), "Rotate Peg");
    EXPECT_EQ(Keys(peg->GetPegRotationAngle()), before);
}

TEST_F(RotateCommandTest, ARotationUndoesAndRedoesIncludingTheWidenedRange)
{
    AS_PegLevelObj* peg = MakePeg("P", 10, 20, 10, 5.0);
    // The peg has ten frames, 0 to 9. Editing at 14 widens it to 14 + 1 = 15 frames, and undo has
    // to take that back together with the keys.
    Select(peg, 14); // beyond the peg's last frame
    UndoRoundTrip trip(*Project());
    trip.Run([&] {
        // The press happens inside the round trip, so that a range widened by it falls between the
        // stored states.
        auto c = Start(peg, 2);
        for (double step : {8.0, 9.0}) {
            VS_Vector pointer = ArmPointer(*c, step);
            c->MoveHandle(ops, pointer, false);
            // Drawn between the moves so that the turns add up: 8 + 9 = 17, on top of the 5
            // degrees already keyed.
            Draw(*c);
        }
        c->Finalize(context);
        EXPECT_EQ(peg->GetPegDuration(), 15);
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(14), 5.0 + 17.0, 1e-3);
    });
    EXPECT_EQ(UndoLabel(), "Rotate Peg");
}

TEST_F(RotateCommandTest, PegPivotHandleShiftsThePathOrKeysTheFrame)
{
    struct Row {
        const char* name;
        bool keyed;
        bool snap;
        int frame;
        std::vector<int> frames; // of the pivot path after the move
        bool shifted;            // every key moved by the same amount
    };
    // Without Shift a keyed path moves as a whole, here by (600, 350) - (3, -2) = (597, 352). With
    // Shift only the key at the frame changes, and it is added if there is none. An empty path has
    // nothing to shift, so it gets a key even without Shift.
    const Row rows[] = {
        {"keys: whole path shifted", true, false, 5, {0, 19}, true},
        {"Shift: key added at the frame", true, true, 5, {0, 5, 19}, false},
        {"Shift on a key: that key moved", true, true, 0, {0, 19}, false},
        {"empty path: key added", false, false, 5, {5}, false},
    };
    const C3DPoint oldPivot(3, -2, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 100, 50, 20, 30.0, oldPivot);
        // MakePeg has keyed the path, so the row for an empty one clears it first.
        if (!row.keyed)
            SetPathKeys(peg->GetPegPivotPoint(), {});
        Select(peg, row.frame);
        const VS_Vector world(700, 400, 0);
        const C3DPoint expected(600, 350, 0); // less the peg's offset
        UndoRoundTrip trip(*Project());
        trip.Run([&] {
            auto c = Start(peg, 1);
            VS_Vector pointer = world;
            const VS_Vector returned = c->MoveHandle(ops, pointer, row.snap);
            // For a peg the move hands back the world pointer as it came, unlike an element, which
            // gives back a point in its own space.
            EXPECT_EQ(returned, world);
            EXPECT_TRUE(c->IsPivotMoved());
            C3DFunction* path = peg->GetPegPivotPoint();
            EXPECT_EQ(PathFrames(path), row.frames);
            const VS_Vector at = peg->GetPegPivotPointValueAt(row.frame, false);
            EXPECT_NEAR(at.x, expected.x, 1e-2);
            EXPECT_NEAR(at.y, expected.y, 1e-2);
            EXPECT_NEAR(at.z, 0.0, 1e-6);
            if (row.keyed) {
                // Both keys began at the old pivot, so the last one tells the two ways apart: it
                // moves along when the path is shifted and keeps (3, -2) when the edit is for one
                // frame.
                const C3DPoint last = path->GetPointList().back()->GetPosition();
                if (row.shifted) {
                    EXPECT_NEAR(last.x, expected.x, 1e-2);
                    EXPECT_NEAR(last.y, expected.y, 1e-2);
                } else {
                    EXPECT_EQ(last, oldPivot) << "the other keys stay";
                }
            }
            c->Finalize(context);
            EXPECT_NEAR(peg->GetPegPivotPointValueAt(row.frame, false).x, expected.x, 1e-2) << "recorded";
        });
        EXPECT_EQ(UndoLabel(), "Move Pivot Point");
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(row.frame), 30.0, 1e-9) << "the rotation stays";
    }
}

// In both set-ups the pointer comes back unchanged and the pivot path is left alone, though the
// handle can still be picked and moved.
TEST_F(RotateCommandTest, PivotHandlesThatDoNothing)
{
    for (const char* name : {"pivot applies to scaling", "peg carries the viewing camera"}) {
        SCOPED_TRACE(name);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 100, 50);
        // The trace name also picks the set-up, so the text here and in the list above must stay
        // the same.
        if (std::string(name) == "pivot applies to scaling") {
            peg->SetPivotAppliesToScaling(true);
        } else {
            AS_CameraLevelObj* camera = scene->Camera("Carried");
            Parent(camera, peg);
            // The view now looks through a camera that hangs under the peg being edited.
            Look(camera);
        }
        Select(peg, 5);
        const std::vector<int> frames = PathFrames(peg->GetPegPivotPoint());
        const VS_Vector before = peg->GetPegPivotPointValueAt(5, true);
        auto c = Start(peg, 1);
        VS_Vector pointer(700, 400, 0);
        // Shift is held because it would add a key at frame 5, where the path has none; a move
        // that got through would then show in the list of frames as well as in the value.
        EXPECT_EQ(c->MoveHandle(ops, pointer, true), VS_Vector(700, 400, 0));
        EXPECT_EQ(PathFrames(peg->GetPegPivotPoint()), frames);
        EXPECT_EQ(peg->GetPegPivotPointValueAt(5, true), before);
    }
}

TEST_F(RotateCommandTest, ElementPivotHandleMovesTheRotationPivot)
{
    AS_PegLevelObj* parent = MakePeg("Parent", 50, -20);
    AS_VectorGraphicLevelObj* element = MakeElement("E", 200, 100);
    Parent(element, parent);
    element->SetRotationPivot(VS_Vector(1, 2, 7));
    Select(element, 5);
    UndoRoundTrip trip(*Project());
    trip.Run([&] {
        auto c = Start(element, 1);
        // The offsets of both levels come off the pointer: 500 - 50 - 200 = 250 and 300 + 20 - 100
        // = 220.
        VS_Vector pointer(500, 300, 0);
        const VS_Vector returned = c->MoveHandle(ops, pointer, false);
        // The point handed back is in the element's own space.
        EXPECT_NEAR(returned.x, 250, 1e-2);
        EXPECT_NEAR(returned.y, 220, 1e-2);
        EXPECT_NEAR(element->GetRotationPivot().x, 250, 1e-2);
        EXPECT_NEAR(element->GetRotationPivot().y, 220, 1e-2);
        EXPECT_EQ(element->GetRotationPivot().z, 7.0f) << "only x and y follow the pointer";
        c->Finalize(context);
        EXPECT_NEAR(element->GetRotationPivot().x, 250, 1e-2) << "recorded";
    });
    EXPECT_EQ(UndoLabel(), "Move Rotation Pivot");
}

// The peg turns its child about the pivot by A, so moving the pivot by d moves the child by d x (I
// - A). To keep the child under the pointer the command has to solve this for d. At 30 degrees the
// pivot travels about 1.9 times as far as the child; at 5 degrees it would be about 11.5 times,
// and there the level is expected to stay where it is.
TEST_F(RotateCommandTest, MovingThePivotThroughADraggedLevel)
{
    struct Row {
        double rotation;
        bool follows;
    };
    for (const Row& row : {Row{30, true}, Row{-30, true}, Row{200, true}, Row{5, false}, Row{-5, false}}) {
        SCOPED_TRACE(row.rotation);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 100, -50, 20, row.rotation, C3DPoint(40, 30, 0));
        AS_VectorGraphicLevelObj* child = MakeElement("C", 300, 120);
        Parent(child, peg);
        Select(peg, 5);
        // The child's origin stands for the whole level: its world position before and after shows
        // whether the level followed the pointer.
        const VS_Vector start = World(child, 5).TransformVector(VS_Vector(0, 0, 0));
        // The press point is given in device coordinates, while the pointer passed to MoveHandle
        // is in world units.
        const VS_Vector press = Device(start);
        const VS_Vector target = start + VS_Vector(150, -90, 0);
        UndoRoundTrip trip(*Project());
        trip.Run([&] {
            auto c = std::make_unique<DC_InteractiveRotatePegCommand>(settings.get());
            ASSERT_TRUE(c->SetLevelObj(peg));
            // The level has to be set first, as the dragged element is checked against it. No
            // handle is picked here: with a dragged element the move goes to the pivot.
            ASSERT_TRUE(c->SetDraggedElement(child));
            EXPECT_TRUE(c->IsDraggingLevel());
            c->Initialize(Project(), peg);
            c->SetPressPoint(press.x, press.y);
            // Two moves stop part of the way and the third ends on the target. What the earlier
            // ones did to the pivot must not add to the final position.
            for (float t : {0.3f, 0.7f, 1.0f}) {
                VS_Vector pointer = start + (target - start) * t;
                c->MoveHandle(ops, pointer, false);
            }
            c->Finalize(context);
        });
        // The label is the same for the rows of 5 and -5 degrees, so a release is recorded even
        // when the level did not follow.
        EXPECT_EQ(UndoLabel(), "Move Pivot Point");
        const VS_Vector end = World(child, 5).TransformVector(VS_Vector(0, 0, 0));
        const VS_Vector expected = row.follows ? target : start;
        EXPECT_NEAR(end.x, expected.x, 0.5);
        EXPECT_NEAR(end.y, expected.y, 0.5);
        EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5), row.rotation, 1e-9) << "the rotation stays";
    }
}

// Here the level is its own dragged element and the turn is its static rotation of 45 degrees. The
// pivot that moves is the element's rotation pivot, which is why the step has the other label.
TEST_F(RotateCommandTest, AnElementDraggedByItsOwnPivot)
{
    AS_PegLevelObj* parent = MakePeg("Parent", -80, 40);
    AS_VectorGraphicLevelObj* element = MakeElement("E", 200, 100);
    Parent(element, parent);
    element->SetPegStaticRotation(45);
    element->SetRotationPivot(VS_Vector(10, 20, 0));
    Select(element, 5);
    const VS_Vector start = World(element, 5).TransformVector(VS_Vector(0, 0, 0));
    const VS_Vector press = Device(start);
    const VS_Vector target = start + VS_Vector(-120, 60, 0);
    UndoRoundTrip trip(*Project());
    trip.Run([&] {
        auto c = std::make_unique<DC_InteractiveRotatePegCommand>(settings.get());
        ASSERT_TRUE(c->SetLevelObj(element));
        ASSERT_TRUE(c->SetDraggedElement(element));
        c->Initialize(Project(), element);
        c->SetPressPoint(press.x, press.y);
        VS_Vector pointer = target;
        c->MoveHandle(ops, pointer, false);
        c->Finalize(context);
    });
    EXPECT_EQ(UndoLabel(), "Move Rotation Pivot");
    const VS_Vector end = World(element, 5).TransformVector(VS_Vector(0, 0, 0));
    EXPECT_NEAR(end.x, target.x, 0.5);
    EXPECT_NEAR(end.y, target.y, 0.5);
}

TEST_F(RotateCommandTest, ASingularTurnMovesNoPivot)
{
    // Turned half round, mirrored and flattened: A - I has no inverse.
    AS_PegLevelObj* peg = MakePeg("P", 100, -50, 20, 180.0, C3DPoint(40, 30, 0));
    // The mirror cancels the half turn along x and the zero scale flattens y, so A = diag(1, 0)
    // and A - I = diag(0, -1), whose determinant is 0. A half turn alone would give -2 on the
    // diagonal and could be solved. The angle is far from the small turns that are ignored, so
    // only the missing inverse can stop the move.
    SetKeys(peg->GetPegScaleEW(), {{0, -1.0}, {19, -1.0}});
    SetKeys(peg->GetPegScaleNS(), {{0, 0.0}, {19, 0.0}});
    AS_VectorGraphicLevelObj* child = MakeElement("C", 300, 120);
    Parent(child, peg);
    Select(peg, 5);
    const auto before = Bytes();
    DC_InteractiveRotatePegCommand c(settings.get());
    ASSERT_TRUE(c.SetLevelObj(peg));
    ASSERT_TRUE(c.SetDraggedElement(child));
    c.Initialize(Project(), peg);
    c.SetPressPoint(200, 150);
    VS_Vector pointer(900, -700, 0);
    c.MoveHandle(ops, pointer, false);
    // No Finalize has run, so this compares the live document straight after the move: not even a
    // preview may have been written.
    EXPECT_EQ(Bytes(), before);
}

// The tree is peg, inner, deep, with stranger outside it. Null clears the dragged element and
// counts as success. A level outside the tree is refused and the earlier choice stays, whether
// that was nothing or deep.
TEST_F(RotateCommandTest, DraggedLevelsMustLieBelowTheLevel)
{
    AS_PegLevelObj* peg = MakePeg("P");
    AS_PegLevelObj* inner = MakePeg("Inner");
    AS_VectorGraphicLevelObj* deep = MakeElement("Deep", 0, 0);
    AS_VectorGraphicLevelObj* stranger = MakeElement("Stranger", 0, 0);
    Parent(inner, peg);
    Parent(deep, inner);
    Select(peg, 0);
    DC_InteractiveRotatePegCommand c(settings.get());
    ASSERT_TRUE(c.SetLevelObj(peg));
    EXPECT_TRUE(c.SetDraggedElement(nullptr));
    EXPECT_FALSE(c.IsDraggingLevel());
    EXPECT_FALSE(c.SetDraggedElement(stranger));
    EXPECT_FALSE(c.IsDraggingLevel()) << "left as it was";
    EXPECT_TRUE(c.SetDraggedElement(deep)) << "a grandchild through a nested peg";
    EXPECT_TRUE(c.IsDraggingLevel());
    EXPECT_FALSE(c.SetDraggedElement(stranger));
    EXPECT_TRUE(c.IsDraggingLevel()) << "left as it was";
    // The level itself is accepted too, which is what dragging an element by its own pivot relies
    // on.
    EXPECT_TRUE(c.SetDraggedElement(peg));
    EXPECT_TRUE(c.SetDraggedElement(nullptr));
    EXPECT_FALSE(c.IsDraggingLevel());
}

TEST_F(RotateCommandTest, AChildHandleTheLastDrawingNeverReachedIsIgnored)
{
    // Switched on before Start, because the drawing made there collects the child arm ends.
    settings->SetShowElementArms(true);
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 10.0);
    AS_VectorGraphicLevelObj* child = MakeElement("C", 700, 300);
    Parent(child, peg);
    Select(peg, 5);
    auto c = Start(peg, 2);
    // The child arms are numbered from handle 4 on, so with one child 4 is valid and 5 is the
    // first past the end. The check also guards the index 0 used further down.
    ASSERT_EQ(c->GetChildArmEnds().size(), 1u);
    const KeyList before = Keys(peg->GetPegRotationAngle());
    // For these handles the move returns the pointer as given, and the pivot query still answers
    // with the drawn pivot.
    for (int handle : {5, 6, 8, 40}) {
        SCOPED_TRACE(handle);
        c->SetSelectedHandle(handle);
        VS_Vector pointer(-400, 250, 0);
        EXPECT_EQ(c->MoveHandle(ops, pointer, false), VS_Vector(-400, 250, 0));
        EXPECT_EQ(c->GetPivotWorldCoordinates(ops), c->GetPivotWorld());
        EXPECT_EQ(Keys(peg->GetPegRotationAngle()), before);
    }
    // The child's own arm (handle 4) turns the level about the pivot.
    c->SetSelectedHandle(4);
    const VS_Vector centre = c->GetPivotWorld();
    // Turned by -20, the pointer asks for +20 degrees, in the same sense as in ArmPointer, so the
    // key goes from 10 to 30.
    VS_Vector pointer = centre + Turned(c->GetChildArmEnds()[0] - centre, -20);
    c->MoveHandle(ops, pointer, false);
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5), 30.0, 1e-3);
}

// The move writes into the peg's live keys, so dropping the command does not take the preview
// back. The undo list is filled by Finalize, which is not reached here.
TEST_F(RotateCommandTest, ACommandDeletedMidDragFreesItsCopiesAndRecordsNothing)
{
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 0.0);
    Select(peg, 5);
    const size_t undoCount = Undo()->GetUndoCount();
    {
        // Leaving this block destroys the command while it still holds both copies and a step that
        // has not been recorded.
        auto c = Start(peg, 2);
        VS_Vector pointer = ArmPointer(*c, 20);
        c->MoveHandle(ops, pointer, false);
        EXPECT_NE(c->GetRotationCopy(), nullptr);
        EXPECT_NE(c->GetPivotCopy(), nullptr);
        EXPECT_NE(c->GetUndoStep(), nullptr);
    }
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5), 20.0, 1e-3) << "the preview stays";
    EXPECT_EQ(Undo()->GetUndoCount(), undoCount);
}

// The base class takes no level, not even a peg, and hands pointers back untouched. It does keep
// the picked handle, -1 until one is set, and the active flag between Initialize and Finalize.
TEST_F(RotateCommandTest, TheBareCommandDoesNothing)
{
    AS_PegLevelObj* peg = MakePeg("P");
    Select(peg, 5);
    DC_InteractiveRotateCommand c(settings.get());
    EXPECT_EQ(c.GetSelectedHandle(), -1);
    EXPECT_FALSE(c.SetLevelObj(peg));
    c.SetSelectedHandle(2);
    EXPECT_EQ(c.GetSelectedHandle(), 2);
    c.Draw(ops, true);
    c.DrawOnlyPivot(ops);
    EXPECT_TRUE(canvas->drawn.empty());
    VS_Vector p(3, 4, 5);
    EXPECT_EQ(c.MoveHandle(ops, p, true), VS_Vector(3, 4, 5));
    EXPECT_EQ(c.GetPivotWorldCoordinates(ops), VS_Vector(0, 0, 0));
    EXPECT_FALSE(c.SetDraggedElement(peg));
    EXPECT_FALSE(c.IsDraggingLevel());
    const auto before = Bytes();
    c.Initialize(Project(), peg);
    EXPECT_TRUE(c.IsActive());
    c.Finalize(context);
    EXPECT_FALSE(c.IsActive());
    // The whole stored project is compared, so a release with no level set may not change the
    // document.
    EXPECT_EQ(Bytes(), before);
}

TEST_F(RotateCommandTest, OnlyPegsAndElementsAreTaken)
{
    AS_PegLevelObj* peg = MakePeg("P");
    AS_VectorGraphicLevelObj* element = MakeElement("E", 0, 0);
    AS_CameraLevelObj* camera = scene->Camera("Cam");
    DC_InteractiveRotatePegCommand c(settings.get());
    EXPECT_TRUE(c.SetLevelObj(peg));
    EXPECT_EQ(c.GetPeg(), peg);
    EXPECT_TRUE(c.SetLevelObj(element));
    EXPECT_EQ(c.GetLevel(), element);
    // A refused level also clears the one held before, so the command has neither level nor peg
    // afterwards. SetDraggedElement differs here, as it keeps its old value when it refuses.
    EXPECT_FALSE(c.SetLevelObj(camera));
    EXPECT_EQ(c.GetLevel(), nullptr);
    EXPECT_EQ(c.GetPeg(), nullptr);
    EXPECT_FALSE(c.SetLevelObj(nullptr));
}
