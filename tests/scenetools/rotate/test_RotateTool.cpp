// The rotate tool without a window: its row in the tool table, the one
// command it keeps for the single current level, when it draws the gizmo,
// the upright test of Alt-drags, the cursors by picked object and held
// keys, and presses that pick nothing.

#include "scenetools/commands/RotateTestSupport.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/rotate/SP_CanvasRotateTool.h"

#include <Qt>

namespace {

// Everything works on one tool, whose state (held keys, camera depth, the command it keeps)
// carries over between the steps of a test. A test that changes such state puts it back before a
// later check that depends on it.
class RotateToolTest : public RotateSceneTest {
protected:
    void SetUp() override
    {
        RotateSceneTest::SetUp();
        tool.SetSettingsMgr(settings.get());
    }
    void SelectTwo(AS_DopeSheetLevelObj* a, AS_DopeSheetLevelObj* b)
    {
        // Select comes first because the second level is added by its index in the selection group
        // current at that moment, looked up from its level id.
        Select(a, 5);
        AS_GlobalCellIteratorObservable.AddToSelection(
            scene->Order()->GetVisIdxFromLevelId(AS_GlobalCellIteratorObservable.GetSelectionGroup(), b->GetLevelId()));
    }
    // The keys held at the last pointer move.
    void Hold(Qt::KeyboardModifiers keys)
    {
        // GetCursor takes no keys, so the tool has to remember them from the last move. They stay
        // held until the next call, which is why tests end an Alt stretch with
        // Hold(Qt::NoModifier).
        const UT_Point at(10, 10);
        tool.OnMouseMove(context, PL_Keyboard::Flags(int(keys.toInt())), &at, nullptr, 1);
    }
    int DrawnCount()
    {
        // Cleared first, so the count covers this one Draw and not the earlier ones.
        canvas->drawn.clear();
        tool.Draw(ops);
        return int(canvas->drawn.size());
    }

    SP_CanvasRotateTool tool;
};

} // namespace

TEST_F(RotateToolTest, TheToolIsNumberFourOfTheTable)
{
    const SP_ToolTable::Maker* maker = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kRotate);
    ASSERT_NE(maker, nullptr);
    // The maker hands over a raw pointer, and the caller owns the new tool.
    std::unique_ptr<SP_CanvasTool> made((*maker)());
    EXPECT_NE(dynamic_cast<SP_CanvasRotateTool*>(made.get()), nullptr);
    // The literal pins the number itself: the lookup above uses the constant and would still
    // succeed if it were renumbered.
    EXPECT_EQ(SP_ScenePlanningToolManager::kRotate, 4);
}

TEST_F(RotateToolTest, OneCommandForTheSingleCurrentLevel)
{
    AS_PegLevelObj* peg = MakePeg("P");
    AS_VectorGraphicLevelObj* element = MakeElement("E", 10, 10);
    AS_CameraLevelObj* camera = scene->Camera("Cam");
    scene->Bind();

    Select(peg, 5);
    DC_InteractiveRotateCommand* first = tool.RotateCommand();
    ASSERT_NE(dynamic_cast<DC_InteractiveRotatePegCommand*>(first), nullptr);
    EXPECT_EQ(first->GetLevel(), peg);
    // Another peg base keeps the command, now on that level.
    Select(element, 5);
    // The same object is given a new level, so a pointer got earlier stays good across this change
    // of selection.
    EXPECT_EQ(tool.RotateCommand(), first);
    EXPECT_EQ(first->GetLevel(), element);
    // A camera gets the bare command, which does nothing.
    Select(camera, 5);
    DC_InteractiveRotateCommand* bare = tool.RotateCommand();
    ASSERT_NE(bare, nullptr);
    // Not being a peg command, this is a different object from the first one, which is not used
    // again from here on.
    EXPECT_EQ(dynamic_cast<DC_InteractiveRotatePegCommand*>(bare), nullptr);
    EXPECT_EQ(bare->GetLevel(), nullptr);
    // Two levels, or none: no command at all.
    SelectTwo(peg, element);
    EXPECT_EQ(tool.RotateCommand(), nullptr);
    // Asked of the tool as well, to show that the kept command is gone and not merely withheld
    // from the caller.
    EXPECT_EQ(tool.GetCommand(), nullptr);
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    EXPECT_EQ(tool.RotateCommand(), nullptr);
    EXPECT_FALSE(tool.InInteractiveMode());
}

TEST_F(RotateToolTest, WhenTheGizmoIsDrawn)
{
    AS_PegLevelObj* peg = MakePeg("P", 100, 50, 20, 30.0, C3DPoint(-900, 0, 0));
    AS_VectorGraphicLevelObj* element = MakeElement("E", 10, 10);
    Select(peg, 5);
    tool.SetCurrentCameraDepth(1e6f);
    EXPECT_GT(DrawnCount(), 5);
    ASSERT_NE(tool.GetCommand(), nullptr);
    EXPECT_FALSE(tool.GetCommand()->IsPickingPass());
    // The depth went in as a float. One million is below 2^24, so it is held exactly and can be
    // compared for equality.
    EXPECT_EQ(tool.GetCommand()->GetDepthLimit(), 1e6);
    // Behind the camera's depth: nothing.
    tool.SetCurrentCameraDepth(-1.0f);
    EXPECT_EQ(DrawnCount(), 0);
    // Put back first, or the zero counts below could come from the depth instead of the selected
    // points.
    tool.SetCurrentCameraDepth(1e6f);
    // A selected path point or frame point hides it.
    AS_GlobalCellIteratorObservable.SelectSplinePoint(peg, 0);
    EXPECT_EQ(DrawnCount(), 0);
    Select(peg, 5);
    AS_GlobalCellIteratorObservable.SelectFramePoint(peg, 2);
    EXPECT_EQ(DrawnCount(), 0);
    Select(peg, 5);
    // The gizmo returns once the peg alone is selected, which shows that the zeros above came from
    // the points and not from state left behind.
    EXPECT_GT(DrawnCount(), 5);
    // So does a rotation that follows the path.
    peg->SetRotationOrientedToPath(true);
    EXPECT_EQ(DrawnCount(), 0);
    peg->SetRotationOrientedToPath(false);
    // Two levels: nothing.
    SelectTwo(peg, element);
    EXPECT_EQ(DrawnCount(), 0);
}

TEST_F(RotateToolTest, DraggingNeedsTenDegreesFromUpright)
{
    struct Row {
        double animated, fixed;
        bool turned;
    };
    // What counts is the sum of both rotations, taken as the shortest turn from upright, with ten
    // itself included. So 350 is -10 and turned, 350.1 is -9.9 and not; 20 + 345 = 365 leaves 5,
    // not turned; 750 leaves 30, turned.
    const Row rows[] = {{0, 0, false},   {5, 0, false},  {-5, 0, false},   {355, 0, false}, {9.9, 0, false},
                        {10, 0, true},   {30, 0, true},  {-30, 0, true},   {350, 0, true},  {350.1, 0, false},
                        {300, 60, false}, {20, 345, false}, {365, 0, false}, {750, 0, true},  {20, 10, true}};
    EXPECT_FALSE(tool.CheckForDraggingAngle(nullptr));
    for (const Row& row : rows) {
        // Both values are traced because 20 occurs twice as the animated one, with opposite
        // results.
        SCOPED_TRACE(row.animated);
        SCOPED_TRACE(row.fixed);
        Reset();
        AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, row.animated);
        peg->SetPegStaticRotation(row.fixed);
        Select(peg, 5);
        EXPECT_EQ(tool.CheckForDraggingAngle(peg), row.turned);
    }
}

TEST_F(RotateToolTest, CursorsByPickedObjectAndHeldKeys)
{
    using C = RM_CursorManagerInterface;
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 30.0);
    AS_PegLevelObj* upright = MakePeg("Upright");
    AS_VectorGraphicLevelObj* child = MakeElement("Child", 10, 10);
    AS_VectorGraphicLevelObj* loose = MakeElement("Loose", 10, 10);
    AS_CameraLevelObj* camera = scene->Camera("Cam");
    AS_VectorGraphicLevelObj* orphan = MakeElement("Orphan", 0, 0);
    Parent(child, peg);
    Select(peg, 5);

    // The ids are written out: 1 and 7 must give the drag cursor, 2 and 8 the rotate cursor.
    // Renumbering the handles means changing them here too.
    SP_PickableHandle pivot(1, 0), arm(2, 0), childPivot(7, 0), childArm(8, 0);
    SP_PickablePegLevelObj pegPick(peg, false), uprightPick(upright, false);
    SP_PickableBaseLevelObj childPick(child), loosePick(loose);
    SP_PickableCameraLevelObj cameraPick(camera);
    SP_PickableSplinePointObj pointPick(peg, 0);

    EXPECT_EQ(tool.GetCursor(context, nullptr), C::kArrow);
    EXPECT_EQ(tool.GetCursor(context, &arm), C::kRotateC);
    EXPECT_EQ(tool.GetCursor(context, &childArm), C::kRotateC);
    EXPECT_EQ(tool.GetCursor(context, &pivot), C::kDrag);
    EXPECT_EQ(tool.GetCursor(context, &childPivot), C::kDrag);
    EXPECT_EQ(tool.GetCursor(context, &cameraPick), C::kArrow) << "a camera is not turned";
    EXPECT_EQ(tool.GetCursor(context, &pegPick), C::kArrow) << "the current level, turned, without Alt";
    EXPECT_EQ(tool.GetCursor(context, &pointPick), C::kArrow);
    EXPECT_EQ(tool.GetCursor(context, &childPick), C::kSelect);
    EXPECT_EQ(tool.GetCursor(context, &uprightPick), C::kSelect);
    Hold(Qt::AltModifier);
    EXPECT_EQ(tool.GetCursor(context, &pegPick), C::kDrag);
    EXPECT_EQ(tool.GetCursor(context, &childPick), C::kDrag) << "Alt on a descendant of a turned level";
    // Alt makes no difference here, as this element does not hang below the selected peg.
    EXPECT_EQ(tool.GetCursor(context, &loosePick), C::kSelect);
    Hold(Qt::NoModifier);
    // The current level upright: a plain select.
    Select(upright, 5);
    EXPECT_EQ(tool.GetCursor(context, &uprightPick), C::kSelect);
    Parent(loose, upright);
    Select(upright, 5);
    Hold(Qt::AltModifier);
    // The parent is at 0 degrees, under the ten-degree limit, so Alt has nothing to drag and the
    // child gives neither the drag nor the select cursor.
    EXPECT_EQ(tool.GetCursor(context, &loosePick), C::kArrow) << "Alt on a child of an upright level";
    Hold(Qt::NoModifier);
    // In peg-only mode a drawing without a peg parent cannot be chosen.
    settings->SetPegOnlyMode(true);
    SP_PickableBaseLevelObj orphanPick(orphan);
    EXPECT_EQ(tool.GetCursor(context, &orphanPick), C::kArrow);
    // Its parent peg can be chosen in its place, so the child still offers a select.
    EXPECT_EQ(tool.GetCursor(context, &childPick), C::kSelect);
    // Outside the camera view: the arrow.
    context.m_viewType = 3;
    // The same handle gave the rotate cursor above; only the view type differs.
    EXPECT_EQ(tool.GetCursor(context, &arm), C::kArrow);
    // The hover cursors over drawings and links, and no drag under way.
    EXPECT_EQ(tool.GetDrawingHoverCursor(child), C::kDrag);
    EXPECT_EQ(tool.GetLinkHoverCursor(), C::kDrag);
    EXPECT_EQ(tool.GetInteractiveCursor(context, UT_Point(0, 0)), C::kArrow);
}

TEST_F(RotateToolTest, PressesThatPickNothingStartNothing)
{
    AS_PegLevelObj* peg = MakePeg("P", 0, 0, 20, 30.0);
    Select(peg, 5);
    // Compared once after all the rounds, so a change left by a press in one view type still shows
    // at the end.
    const auto before = Bytes();
    for (int viewType : {1, 2, 3}) {
        SCOPED_TRACE(viewType);
        context.m_viewType = viewType;
        tool.OnLButtonDown(context, PL_Keyboard::Flags(0), UT_Point(100, 100), 1.0f);
        EXPECT_FALSE(tool.InInteractiveMode());
        ASSERT_NE(tool.GetCommand(), nullptr);
        // The press does make the command for the selected peg, but -1 says that no handle was
        // hit, so no drag starts.
        EXPECT_EQ(tool.GetCommand()->GetSelectedHandle(), -1);
        const UT_Point to(160, 40);
        // The move and release still arrive after a press that started nothing. They go 60 units
        // each way, far enough for a wrongly started rotation to alter the peg.
        tool.OnMouseMove(context, PL_Keyboard::Flags(0), &to, nullptr, 1);
        tool.OnLButtonUp(context, PL_Keyboard::Flags(0), to);
        tool.ResetTool(context);
    }
    // False tells the caller that the tool did not use the arrow key.
    EXPECT_FALSE(tool.OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Left), false));
    EXPECT_EQ(Bytes(), before);
}
