// The select and motion-point tools' drags: an element, a peg, a peg ghost,
// a camera and its field of view, a motion-path point and a level's own key.
// A drag that changed nothing records nothing and leaves the press's bytes.

#include "DragCommandSupport.h"

#include "render/scene/AS_LevelVisitors.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/commands/DC_InteractiveSelectCommand.h"

#include <algorithm>

namespace {

// Drives the interactive select and motion-point commands as the tools do: a press (Initialize),
// some moves (ChangePosition or ChangeFOV) and a release (Finalize). Drags that change something
// run inside UndoRoundTrip, whose hooks check the scene and the undo label after the release and
// the old values after the undo. Drags that should leave no trace compare the scene's bytes from
// before the press with those after the release, and expect an empty undo stack. The selection and
// the current frame must be set before the press, because they decide which frame a key goes to
// and whether a level's range is widened.
class SelectDragTest : public DragCommandTest {
protected:
    AS_VectorGraphicLevelObj* Element(const char* name, double x, double y, double z)
    {
        auto* element = scene->Drawing(name, x, y, z, CM_Rgba(0, 150, 0, 255));
        scene->Bind();
        return element;
    }
    static std::vector<int> Frames(C3DFunction* path) { return PathFrames(path); }
    static UT_String Label(const char* text) { return DC_SceneCommand::Translate(text); }
    // Returns the first key exactly on the frame, or nullptr when there is none, with no
    // interpolation. Callers in hooks check the result with ASSERT_NE before they dereference it;
    // a failing ASSERT leaves only that lambda, not the whole test.
    static const C3DFunctionPoint* KeyAt(C3DFunction* path, int frame)
    {
        for (const C3DFunctionPoint* p : path->GetPointList())
            if (p->GetFrame() == frame)
                return p;
        return nullptr;
    }
};

// Each axis is compared on its own with an absolute tolerance, which absorbs the float arithmetic
// of matrices and paths. A NaN coordinate makes its comparison false, so it can't pass as near.
bool Near(const VS_Vector& a, double x, double y, double z, double eps = 1e-3)
{
    return std::abs(a.x - x) < eps && std::abs(a.y - y) < eps && std::abs(a.z - z) < eps;
}

} // namespace

TEST_F(SelectDragTest, PressAndReleaseWithoutAMoveAddsNoStep)
{
    // 10.1 has no exact float form. If the release wrote the float start position back into the
    // double offset, the stored bytes would differ and the comparison at the end would fail.
    auto* element = Element("Element", 10.1, 5, 0);
    AS_PegLevelObj* peg = MakePeg("Peg");
    AS_CameraLevelObj* camera = scene->Camera("Camera");
    scene->Bind();
    Select({element}, 3);
    // Taken once the whole scene and the selection are set up, so that only the presses and
    // releases below can cause a difference.
    const UndoRoundTrip::Bytes before = Bytes();
    DC_InteractiveSelectElementCommand onElement(nullptr);
    DC_InteractiveSelectPegCommand onPeg(nullptr, false, nullptr);
    DC_InteractiveSelectCameraCommand onCamera(nullptr);
    // Handle 0 is the field-of-view handle, so this covers a press on it that never calls
    // ChangeFOV.
    onCamera.SetSelectedHandle(0);
    // The three commands run through their common base class, one complete press and release after
    // the other. The byte comparison after the loop therefore covers all three together.
    for (auto [command, level] : std::initializer_list<std::pair<DC_InteractiveSelectCommand*, AS_DopeSheetLevelObj*>>{
             {&onElement, element}, {&onPeg, peg}, {&onCamera, camera}}) {
        command->Initialize(Project(), level);
        EXPECT_TRUE(command->IsActive());
        command->Finalize(context);
        EXPECT_FALSE(command->IsActive());
    }
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
    EXPECT_TRUE(Bytes() == before);
}

// "Move Drawing" puts back both the offsets (not float-exact) and the ghost.
TEST_F(SelectDragTest, AnElementDragRecordsMoveDrawing)
{
    // None of the three offsets is exactly representable as a float, while the command works with
    // float points. The exact comparisons after the undo hold only if the original doubles are put
    // back, not the float start position.
    auto* element = Element("Element", 10.1, 5.3, 0.7);
    element->SetPegGhostPosition(VS_Vector(2, 3, 0));
    Select({element}, 3);
    DC_InteractiveSelectElementCommand command(nullptr);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Move Drawing");
        // The last of the two moves wins: 20.5 and 1.25 come from the second point, and both are
        // exact in float, so equality can be tested without a tolerance.
        EXPECT_EQ(element->GetOffsetEW(), float(20.5));
        EXPECT_EQ(element->GetOffsetFB(), float(1.25));
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(element->GetOffsetEW(), 10.1);
        EXPECT_EQ(element->GetOffsetNS(), 5.3);
        EXPECT_EQ(element->GetOffsetFB(), 0.7);
        EXPECT_EQ(element->GetPegGhostPosition(), VS_Vector(2, 3, 0));
    };
    UndoRoundTrip(*Project()).Run(
        [&] {
            // The start position and the start ghost can be read as soon as the press is done; the
            // position is already narrowed to float here.
            command.Initialize(Project(), element);
            EXPECT_EQ(command.GetStartPosition().x, float(10.1));
            EXPECT_EQ(command.GetStartGhost().y, 3.0f);
            // Listening begins after the press, so the list holds just the notifications of the
            // moves: two moves, two equal entries, with none merged or doubled.
            Listen(true);
            command.ChangePosition(C3DPoint(15, 6, 1));
            command.ChangePosition(C3DPoint(20.5f, -4, 1.25f));
            EXPECT_EQ(Heard(), (Heard_t(2, {29, element})));
            Listen(false);
            // The changed flag is set by the moves and cleared by the release, so it must be read
            // before Finalize.
            EXPECT_TRUE(command.HasChanged());
            command.Finalize(context);
            EXPECT_FALSE(command.HasChanged());
        },
        hooks);
}

TEST_F(SelectDragTest, APegDragRecordsMovePeg)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    peg->SetOffsetEW(1.1);
    Select({peg}, 3);
    // With no ghost element and the flag off, the command drags the peg itself. Passing an element
    // turns the same class into a ghost drag, and the flag then decides whether the ghost or the
    // element moves.
    DC_InteractiveSelectPegCommand command(nullptr, false, nullptr);
    EXPECT_TRUE(command.CanMoveFB());
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Move Peg");
        // The point's y goes to the north-south offset: (5, 6, 7) gives 6. The undo hook looks at
        // the east-west offset instead, whose 1.1 would not survive a trip through float.
        EXPECT_EQ(peg->GetOffsetNS(), 6.0);
    };
    hooks.afterUndo = [&] { EXPECT_EQ(peg->GetOffsetEW(), 1.1); };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            Listen(true);
            command.ChangePosition(C3DPoint(5, 6, 7));
            EXPECT_EQ(Heard(), (Heard_t{{30, peg}}));
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

// Without Alt the ghost follows the pointer inside the element's box as drawn
// (the square's corners through the element's matrix), at the element's depth.
TEST_F(SelectDragTest, APegGhostStaysInsideTheElementsBox)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    auto* element = Element("Element", 10, 5, 2);
    // Rotation and uneven scale make the drawn box differ from the drawing's own box, so a clamp
    // that ignored the element's matrix would miss the expected limits.
    element->SetPegStaticRotation(30);
    element->SetPegStaticScaleEW(1.5);
    element->SetPegGhostPosition(VS_Vector(1, 1, 0));
    Parent(element, peg);
    Select({peg}, 3);
    // The matrix is read once, before the drag, and used for all the checks below. That is valid
    // only because a ghost drag without Alt leaves the element where it is, which the offset check
    // near the end confirms.
    VS_Matrix m;
    element->GetMatrix(m, 3);
    // The drawn box: the square of half side 40 (its outline may add a
    // little), through the element's matrix.
    AS_BaseLevelElementGetBBoxVisitor visitor(3);
    element->Accept(visitor);
    const GR_Box2d own = visitor.GetBox();
    // Guards the premise of the test: the own box reaches at least 40 and may exceed it only by
    // the outline. An empty or wrong box would otherwise make the limits computed below
    // meaningless.
    ASSERT_LE(own.GetMax().x, 42);
    ASSERT_GE(own.GetMax().x, 40);
    ASSERT_LE(own.GetMin().y, -40);
    // The limits start far outside the scene and are narrowed by the four transformed corners. The
    // result is the upright rectangle around the rotated box, which is what the pointer is clamped
    // to.
    double lowX = 1e9, highX = -1e9, lowY = 1e9, highY = -1e9;
    for (double x : {own.GetMin().x, own.GetMax().x})
        for (double y : {own.GetMin().y, own.GetMax().y}) {
            const VS_Vector c = m.TransformVector(VS_Vector(float(x), float(y), 0));
            lowX = std::min(lowX, double(c.x));
            highX = std::max(highX, double(c.x));
            lowY = std::min(lowY, double(c.y));
            highY = std::max(highY, double(c.y));
        }

    DC_InteractiveSelectPegCommand command(nullptr, false, element);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { EXPECT_EQ(UndoLabel(), "Move Peg Ghost"); };
    hooks.afterUndo = [&] { EXPECT_EQ(element->GetPegGhostPosition(), VS_Vector(1, 1, 0)); };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            // The ghost is stored in the element's own space, while the command reports its start
            // in scene space, so the stored (1, 1, 0) has to go through the matrix before the two
            // can be compared.
            const VS_Vector start = m.TransformVector(VS_Vector(1, 1, 0));
            EXPECT_TRUE(Near(VS_Vector(command.GetStartPosition().x, command.GetStartPosition().y,
                                       command.GetStartPosition().z),
                             start.x, start.y, start.z));
            Listen(true);
            struct Case {
                double x, y, wantX, wantY;
            };
            // The first case leaves the box on both axes and ends at its corner. The second leaves
            // it only in x, so x becomes lowX while y stays 12. The third lies inside and is kept
            // as it is.
            for (const Case& c : {Case{1000, -1000, highX, lowY}, Case{-500, 12, lowX, 12}, Case{12, 6, 12, 6}}) {
                // The pointer's depth of 99 must have no effect: the check below expects depth 2,
                // the element's own, in every case.
                command.ChangePosition(C3DPoint(float(c.x), float(c.y), 99));
                const VS_Vector drawn = m.TransformVector(element->GetPegGhostPosition());
                // The tolerance is wider than the default because the position is carried from
                // scene space into the element's space and back in float.
                EXPECT_TRUE(Near(drawn, c.wantX, c.wantY, 2, 1e-2))
                    << drawn.x << " " << drawn.y << " " << drawn.z << " for " << c.x << " " << c.y;
            }
            // The notifications name the peg, although the value that changes is stored on the
            // element.
            EXPECT_EQ(Heard(), (Heard_t(3, {30, peg})));
            Listen(false);
            EXPECT_EQ(element->GetOffsetEW(), 10.0) << "the element stays";
            command.Finalize(context);
        },
        hooks);
}

// With Alt the element moves so that its ghost follows the pointer.
TEST_F(SelectDragTest, APegGhostWithAltMovesTheElement)
{
    AS_PegLevelObj* peg = MakePeg("Peg");
    auto* element = Element("Element", 10, 5, 2);
    element->SetPegGhostPosition(VS_Vector(1, 1, 0));
    Parent(element, peg);
    Select({peg}, 3);
    // The flag set to true stands for Alt. The step is then labelled like a direct drag of the
    // element, "Move Drawing", and not like a ghost move.
    DC_InteractiveSelectPegCommand command(nullptr, true, element);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(UndoLabel(), "Move Drawing");
        // Here the matrix has to be fetched again after the drag, since the element itself has
        // moved. The ghost then appears at the pointer's (30, 40), while the depth stays at the
        // element's 2 although the pointer passed 0.
        VS_Matrix m;
        element->GetMatrix(m, 3);
        EXPECT_TRUE(Near(m.TransformVector(element->GetPegGhostPosition()), 30, 40, 2));
    };
    hooks.afterUndo = [&] {
        EXPECT_EQ(element->GetOffsetEW(), 10.0);
        EXPECT_EQ(element->GetOffsetNS(), 5.0);
    };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            EXPECT_TRUE(command.IsMoveElement());
            command.ChangePosition(C3DPoint(30, 40, 0));
            command.Finalize(context);
        },
        hooks);
}

TEST_F(SelectDragTest, ACameraDragRecordsMoveCamera)
{
    AS_CameraLevelObj* camera = scene->Camera("Camera");
    scene->Bind();
    // Another value without an exact float form, so the exact check after the undo shows that the
    // stored double comes back.
    camera->SetPositionEW(0.1);
    Select({camera}, 3);
    DC_InteractiveSelectCameraCommand command(nullptr);
    // The handle chosen before the press selects the kind of drag: handle 1 moves the camera and
    // allows depth, while handle 0 changes the field of view and refuses depth.
    command.SetSelectedHandle(1);
    EXPECT_TRUE(command.CanMoveFB());
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { EXPECT_EQ(UndoLabel(), "Move Camera"); };
    hooks.afterUndo = [&] { EXPECT_EQ(camera->GetPositionEW(), 0.1); };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), camera);
            Listen(true);
            command.ChangePosition(C3DPoint(1, 2, 3));
            EXPECT_EQ(Heard(), (Heard_t{{31, camera}}));
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

// A constant field of view takes the clipped value; an animated one a key
// at the frame, written or moved, unclipped.
TEST_F(SelectDragTest, TheFieldOfViewHandleRecordsChangeFOV)
{
    // The frame is the current one during the drag, and keys is the number of keys expected
    // afterwards. That count is read only in the animated cases; the constant case compares the
    // entire key list instead.
    struct Case {
        const char* name;
        bool constant;
        int frame;
        size_t keys;
    };
    // The function starts with keys at frames 0 and 9. Frame 3 has none, so the drag adds a third;
    // frame 9 has one, so its value changes and the count stays at two.
    for (const Case& c : {Case{"constant", true, 3, 2}, Case{"new key", false, 3, 3}, Case{"moved key", false, 9, 2}}) {
        SCOPED_TRACE(c.name);
        Reset();
        AS_CameraLevelObj* camera = scene->Camera("Camera");
        scene->Bind();
        camera->SetConstantFOV(c.constant);
        SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {9, 60.0}});
        Select({camera}, c.frame);
        // Copied before the press, to serve as the expected list after the undo and, for a
        // constant field of view, after the drag as well.
        const KeyList keys = Keys(camera->GetFOVFunction());
        DC_InteractiveSelectCameraCommand command(nullptr);
        command.SetSelectedHandle(0);
        EXPECT_FALSE(command.CanMoveFB());
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(UndoLabel(), "Change FOV");
            if (c.constant) {
                // The last move asks for 200, which is beyond the limit, so the constant value
                // ends at kMaxFOV. The animated branch below looks for a key holding exactly
                // 200.0.
                EXPECT_EQ(camera->GetFOV(), AS_CameraLevelObj::kMaxFOV);
                EXPECT_EQ(Keys(camera->GetFOVFunction()), keys);
            } else {
                // An animated drag writes only to the function: the constant value keeps its 30,
                // just as the constant drag leaves the keys alone.
                EXPECT_EQ(camera->GetFOV(), 30.0);
                const KeyList now = Keys(camera->GetFOVFunction());
                EXPECT_EQ(now.size(), c.keys);
                EXPECT_NE(std::find(now.begin(), now.end(), std::make_pair(c.frame, 200.0)), now.end());
            }
        };
        hooks.afterUndo = [&] {
            EXPECT_EQ(camera->GetFOV(), 30.0);
            EXPECT_EQ(Keys(camera->GetFOVFunction()), keys);
        };
        UndoRoundTrip(*Project()).Run(
            [&] {
                command.Initialize(Project(), camera);
                Listen(true);
                command.ChangeFOV(120);
                command.ChangeFOV(200);
                // Both moves notify, including the one whose value is clipped in the constant
                // case.
                EXPECT_EQ(Heard(), (Heard_t(2, {32, camera})));
                Listen(false);
                EXPECT_TRUE(command.IsFOVMode());
                command.Finalize(context);
            },
            hooks);
    }
}

// A point dragged away and back records nothing, and the range widening of
// the press is taken back with it.
TEST_F(SelectDragTest, APathPointDraggedBackRecordsNothing)
{
    // The peg starts at frame 8 but the current frame is 4, so the press has to move its start
    // back to 4. This gives the release something to take back even when the point itself ends
    // where it began.
    AS_PegLevelObj* peg = MakePeg("Peg", 8, 10);
    Select({peg}, 4);
    const UndoRoundTrip::Bytes before = Bytes();
    C3DFunctionPoint* point = peg->GetPegMotionPath()->GetFunctionPoint(1);
    ASSERT_NE(point, nullptr);
    DC_InteractiveSelectSplinePointCommand command(nullptr, point);
    EXPECT_EQ(command.GetPointNumber(), 1);
    command.Initialize(Project(), peg);
    EXPECT_EQ(peg->GetStartFrame(), 4);
    const C3DPoint start = command.GetStartPosition();
    EXPECT_EQ(start.x, 40.0f);
    command.ChangePosition(C3DPoint(50, 50, 0));
    // The point is fetched from the path again by its index, so the check reads what the path now
    // holds.
    EXPECT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition().x, 50.0f);
    // Returning to the very position the command reported makes the point equal to its start
    // without any rounding, which is what lets the release see no change.
    command.ChangePosition(start);
    command.Finalize(context);
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
    // Equal bytes also mean that the start frame is 8 again, since the press had changed it to 4.
    EXPECT_TRUE(Bytes() == before);
}

TEST_F(SelectDragTest, APathPointDragRecordsMovePoint)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 8, 10);
    Select({peg}, 4);
    DC_InteractiveSelectSplinePointCommand command(nullptr, peg->GetPegMotionPath()->GetFunctionPoint(1));
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo()->GetUndoLabel(), DC_UpdateSplinePointCommand::GetLabel(DC_UpdateSplinePointCommand::eSplinePointMove));
        EXPECT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition().y, -7.0f);
        EXPECT_EQ(peg->GetStartFrame(), 4);
    };
    // One undo has to bring back both parts of the step: the range widened by the press (start 4
    // back to 8) and the point's position (y of -7 back to 20).
    hooks.afterUndo = [&] {
        EXPECT_EQ(peg->GetStartFrame(), 8);
        EXPECT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition().y, 20.0f);
    };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), peg);
            Listen(true);
            command.ChangePosition(C3DPoint(12, -3, 0));
            command.ChangePosition(C3DPoint(12, -7, 0));
            EXPECT_EQ(Heard(), (Heard_t(2, {30, peg})));
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

// No key at the current frame: the drag adds one ("Add Point"), once however
// many moves; with a key there the drag moves it.
TEST_F(SelectDragTest, TheCurrentFrameKeyIsAddedWhenThereIsNone)
{
    // The peg covers frames 0 to 19. Frame 6 lies between the path's keys and gets a new one;
    // frame 19 already has the path's second key, which is moved instead.
    for (int frame : {6, 19}) {
        SCOPED_TRACE(frame);
        Reset();
        AS_PegLevelObj* peg = MakePeg("Peg", 0, 20);
        Select({peg}, frame);
        const std::vector<int> frames = Frames(peg->GetPegMotionPath());
        const bool keyThere = frame == 19;
        // With no point handed in, the command looks for a key at the current frame itself. After
        // the press it reports the key's index, 1 for frame 19, or -1 when there is none.
        DC_InteractiveSelectSplinePointCommand command(nullptr, nullptr);
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            EXPECT_EQ(Undo()->GetUndoLabel(),
                      keyThere ? DC_UpdateSplinePointCommand::GetLabel(DC_UpdateSplinePointCommand::eSplinePointMove)
                               : Label("Add Point"));
            EXPECT_EQ(Frames(peg->GetPegMotionPath()).size(), frames.size() + (keyThere ? 0 : 1));
            const C3DFunctionPoint* key = KeyAt(peg->GetPegMotionPath(), frame);
            ASSERT_NE(key, nullptr);
            EXPECT_TRUE(key->GetPosition().x == 5 && key->GetPosition().y == 5 && key->GetPosition().z == 0);
        };
        hooks.afterUndo = [&] { EXPECT_EQ(Frames(peg->GetPegMotionPath()), frames); };
        UndoRoundTrip(*Project()).Run(
            [&] {
                command.Initialize(Project(), peg);
                EXPECT_EQ(command.IsNoKeyAtStart(), !keyThere);
                EXPECT_EQ(command.GetPointNumber(), keyThere ? 1 : -1);
                // The moves go to 5/3, 10/3 and 15/3, so the last one is exactly 5 and the hook
                // can compare without a tolerance. Counting the keys after each move shows that
                // the first adds the key and the later ones reuse it.
                for (int move = 1; move <= 3; ++move) {
                    command.ChangePosition(C3DPoint(float(move) * 5 / 3, float(move) * 5 / 3, 0));
                    EXPECT_EQ(Frames(peg->GetPegMotionPath()).size(), frames.size() + (keyThere ? 0 : 1));
                }
                EXPECT_EQ(command.IsKeyAdded(), !keyThere);
                command.Finalize(context);
            },
            hooks);
    }
}

// The motion-point tool on an element: its own key at the frame, moved by
// the displacement handed in (the element is its own peg).
TEST_F(SelectDragTest, AByChildDragOnAnElementAddsItsKey)
{
    auto* element = Element("Element", 10, 5, 0);
    element->SetPegDuration(10);
    SetPathKeys(element->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {9, C3DPoint(9, 0, 0)}});
    Select({element}, 3);
    // Read before the drag, because the key added later changes the path. The expected position is
    // this value plus the displacement, so the test needn't assume how the path interpolates.
    const VS_Vector onPath = element->GetPegMotionPathValueAt(3);
    // The frame is known before Initialize is called, so the selection at frame 3 has to be in
    // place before the command is constructed.
    DC_InteractiveSelectSplinePointByChildCommand command(nullptr);
    EXPECT_EQ(command.GetFrame(), 3);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(Undo()->GetUndoLabel(), Label("Add Point"));
        const C3DFunctionPoint* key = KeyAt(element->GetPegMotionPath(), 3);
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(Near(VS_Vector(key->GetPosition().x, key->GetPosition().y, key->GetPosition().z), onPath.x + 2,
                         onPath.y + 4, onPath.z))
            << "the path's point at the frame moved by (2, 4, 0)";
    };
    UndoRoundTrip(*Project()).Run(
        [&] {
            command.Initialize(Project(), element);
            EXPECT_EQ(command.GetPeg(), element);
            EXPECT_TRUE(command.IsAddKey());
            // A displacement starts from zero, so the point passed to ChangePosition below is
            // added to the path's value instead of replacing it.
            EXPECT_EQ(command.GetStartPosition().x, 0.0f) << "the element being its own peg, a displacement";
            Listen(true);
            command.ChangePosition(C3DPoint(2, 4, 0));
            EXPECT_EQ(Heard(), (Heard_t{{30, element}}));
            Listen(false);
            command.Finalize(context);
        },
        hooks);
}

TEST_F(SelectDragTest, AByChildDragOnACameraChangesNothing)
{
    AS_CameraLevelObj* camera = scene->Camera("Camera");
    scene->Bind();
    Select({camera}, 3);
    const UndoRoundTrip::Bytes before = Bytes();
    DC_InteractiveSelectSplinePointByChildCommand command(nullptr);
    command.Initialize(Project(), camera);
    // A camera yields no peg, so the later calls have nothing to work on and must cope with that
    // null.
    EXPECT_EQ(command.GetPeg(), nullptr);
    Listen(true);
    command.ChangePosition(C3DPoint(5, 5, 5));
    command.Finalize(context);
    // Checked after the release, so neither the move nor the release may have sent a notification.
    EXPECT_TRUE(Heard().empty());
    Listen(false);
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
    EXPECT_TRUE(Bytes() == before);
}

// Deleted or started again mid-drag, the commands free what they captured
// (LeakSanitizer) and record nothing.
TEST_F(SelectDragTest, ReplacedOrDeletedMidDragLeaksNothing)
{
    AS_PegLevelObj* peg = MakePeg("Peg", 8, 10);
    AS_CameraLevelObj* camera = scene->Camera("Camera");
    scene->Bind();
    // An animated field of view makes ChangeFOV write keys, so the command has a changed function
    // to look after when it is interrupted.
    camera->SetConstantFOV(false);
    Select({peg}, 4);
    {
        auto fov = std::make_unique<DC_InteractiveSelectCameraCommand>(nullptr);
        fov->Initialize(Project(), camera);
        fov->ChangeFOV(50);
        // A second press without a release replaces the state captured by the first. The end of
        // the block then destroys the command while the second drag is still open.
        fov->Initialize(Project(), camera);
        fov->ChangeFOV(60);
    }
    {
        auto point = std::make_unique<DC_InteractiveSelectSplinePointCommand>(nullptr, nullptr);
        // Frame 4 lies before the peg's start at 8, so this press also widens the range, and the
        // moves add a key because no point was given.
        point->Initialize(Project(), peg);
        point->ChangePosition(C3DPoint(1, 2, 3));
        point->Initialize(Project(), peg);
        point->ChangePosition(C3DPoint(1, 2, 4));
    }
    {
        auto child = std::make_unique<DC_InteractiveSelectSplinePointByChildCommand>(nullptr);
        child->Initialize(Project(), peg);
        child->ChangePosition(C3DPoint(1, 2, 3));
        // No move follows this second press, so the command is destroyed holding only what the
        // press itself captured.
        child->Initialize(Project(), peg);
    }
    EXPECT_EQ(Undo()->GetUndoCount(), 0u);
}
