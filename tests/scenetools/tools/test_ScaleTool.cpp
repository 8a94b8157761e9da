// The scale tool without a view: the arrow keys on elements and pegs (steps
// of 1.3, proportional scaling, keys added or moved at the current frame,
// one undo step each, undone and redone to the stored bytes), keys it
// leaves alone, the factors of a drag on a real drawing narrower than 500
// units, the pivot a peg's scaling does not use, and the hover cursors.
#include "scenetools/SceneCommandTestSupport.h"
#include "scenetools/SceneToolsScene.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "motion/CFunctionBase.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/scale/SP_CanvasScaleTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "support/UndoRoundTrip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

namespace G = SP_ScaleGeometry;
using C = RM_CursorManagerInterface;

// Drives the scale tool through its public calls. The key tests select levels, send key codes
// through Key and read the scales back from the level, often inside UndoRoundTrip, which also
// takes the action through undo and redo. The drag tests use no mouse: they refresh the current
// level, set the handle, the start scales and the modifier flags by hand, then ask for the
// factors. Key acts on the global selection, so that has to be set before it is called.
class ScaleToolKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final 40 is half the side: the drawing is 80 units wide and high, small enough for
        // the tool's 500-unit minimum to apply. Its position (100, 50) does not enter the box,
        // which is in the drawing's own coordinates.
        element = s.Drawing("element", 100, 50, 0, CM_Rgba(200, 20, 20, 255), 40);
        peg = s.Peg("peg", 0, 0, C3DPoint(10, 20, 0));
        s.Bind();
        context.m_project = s.project.get();
        context.m_undoManager = s.project->GetUndoRedoManager();
        context.m_viewType = 1;
    }
    bool Key(int code) { return tool.OnKeyDown(context, PL_Keyboard::Key(code), false); }
    UT_String UndoLabel() { return s.project->GetUndoRedoManager()->GetUndoLabel(); }

    SceneToolsProject s;
    AS_VectorGraphicLevelObj* element = nullptr;
    AS_PegLevelObj* peg = nullptr;
    SP_ToolContext context;
    SP_CanvasScaleTool tool;
};

TEST_F(ScaleToolKeys, TheToolIsNumberFiveInTheRegistry)
{
    const SP_ToolTable::Maker* maker = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kScale);
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<SP_CanvasTool> made((*maker)());
    EXPECT_NE(dynamic_cast<SP_CanvasScaleTool*>(made.get()), nullptr);
}

TEST_F(ScaleToolKeys, ProportionalElementUpSetsBothScalesToOnePointThree)
{
    element->SetProportionalScaling(true);
    // Unequal scales show which axis leads: Up multiplies the vertical 1 by 1.3 and copies the
    // result across, so the horizontal goes from 2 to 1.3 and not to 2.6.
    element->SetPegStaticScaleEW(2);
    element->SetPegStaticScaleNS(1);
    s.Select(element);
    // The first check sees the state after the key, the second the state after the undo, where
    // both old scales must be back. Run ends with the change applied again, which is why the Left
    // key below starts from 1.3.
    UndoRoundTrip(*s.project).Run([&] { EXPECT_TRUE(Key(Qt::Key_Up)); },
                                  {[&] {
                                       EXPECT_DOUBLE_EQ(element->GetPegStaticScaleNS(), 1.3);
                                       EXPECT_DOUBLE_EQ(element->GetPegStaticScaleEW(), 1.3);
                                       EXPECT_EQ(UndoLabel().utf8(), "Scale");
                                   },
                                   [&] {
                                       EXPECT_DOUBLE_EQ(element->GetPegStaticScaleNS(), 1);
                                       EXPECT_DOUBLE_EQ(element->GetPegStaticScaleEW(), 2);
                                   },
                                   {}});
    // Left on a proportional element divides both by 1.3 from the vertical.
    EXPECT_TRUE(Key(Qt::Key_Left));
    EXPECT_DOUBLE_EQ(element->GetPegStaticScaleNS(), 1.0);
    EXPECT_DOUBLE_EQ(element->GetPegStaticScaleEW(), 1.0);
}

TEST_F(ScaleToolKeys, ElementArrowsScaleOneAxisEach)
{
    element->SetPegStaticScaleEW(2);
    element->SetPegStaticScaleNS(0.5);
    s.Select(element);
    struct Row {
        int key;
        double horizontal, vertical;
    };
    // The rows build on each other, so their order matters: Up takes the vertical from 0.5 to 0.65
    // and Down brings it back, then Right takes the horizontal from 2 to 2.6 and Left brings it
    // back.
    const Row rows[] = {
        {Qt::Key_Up, 2, 0.5 * 1.3},
        {Qt::Key_Down, 2, 0.5},
        {Qt::Key_Right, 2 * 1.3, 0.5},
        {Qt::Key_Left, 2, 0.5},
    };
    for (const Row& r : rows) {
        UndoRoundTrip(*s.project).Run([&] { EXPECT_TRUE(Key(r.key)); });
        EXPECT_NEAR(element->GetPegStaticScaleEW(), r.horizontal, 1e-12) << r.key;
        EXPECT_NEAR(element->GetPegStaticScaleNS(), r.vertical, 1e-12) << r.key;
        EXPECT_EQ(UndoLabel().utf8(), "Scale") << r.key;
    }
}

TEST_F(ScaleToolKeys, PegKeysAreAddedOrMovedInOneStep)
{
    s.Select(peg);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(3);
    CFunctionBase* ns = peg->GetPegScaleNS();
    CFunctionBase* ew = peg->GetPegScaleEW();
    // The frame must start without a key, or the point counts below could not tell an added key
    // from a moved one.
    ASSERT_FALSE(ns->IsKeyPoint(3));
    const int nsPoints = ns->GetPointCount(), ewPoints = ew->GetPointCount();
    const double v = peg->GetPegScaleNSValueAt(3), h = peg->GetPegScaleEWValueAt(3);
    UndoRoundTrip(*s.project).Run([&] { EXPECT_TRUE(Key(Qt::Key_Up)); },
                                  {[&] { EXPECT_EQ(UndoLabel().utf8(), "Scale Peg"); }, {}, {}});
    // Both functions gained a key at the frame (the vertical one scaled).
    EXPECT_TRUE(peg->GetPegScaleNS()->IsKeyPoint(3));
    EXPECT_TRUE(peg->GetPegScaleEW()->IsKeyPoint(3));
    EXPECT_EQ(peg->GetPegScaleNS()->GetPointCount(), nsPoints + 1);
    EXPECT_EQ(peg->GetPegScaleEW()->GetPointCount(), ewPoints + 1);
    EXPECT_NEAR(peg->GetPegScaleNSValueAt(3), v * 1.3, 1e-9);
    EXPECT_NEAR(peg->GetPegScaleEWValueAt(3), h, 1e-9);

    // At a key frame the keys move.
    const size_t steps = s.project->GetUndoRedoManager()->GetUndoCount();
    UndoRoundTrip(*s.project).Run([&] { EXPECT_TRUE(Key(Qt::Key_Left)); });
    EXPECT_EQ(s.project->GetUndoRedoManager()->GetUndoCount(), steps + 1) << "one undo mark";
    EXPECT_EQ(peg->GetPegScaleNS()->GetPointCount(), nsPoints + 1);
    EXPECT_EQ(peg->GetPegScaleEW()->GetPointCount(), ewPoints + 1);
    EXPECT_NEAR(peg->GetPegScaleEWValueAt(3), h / 1.3, 1e-9);
    EXPECT_NEAR(peg->GetPegScaleNSValueAt(3), v * 1.3, 1e-9);

    // A proportional peg copies the changed axis into the other.
    peg->SetProportionalScaling(true);
    // Right turns h / 1.3 back into h and copies it to the vertical, which gives up its own v *
    // 1.3.
    EXPECT_TRUE(Key(Qt::Key_Right));
    EXPECT_NEAR(peg->GetPegScaleEWValueAt(3), h, 1e-9);
    EXPECT_NEAR(peg->GetPegScaleNSValueAt(3), h, 1e-9);
}

TEST_F(ScaleToolKeys, KeysLeftUnhandled)
{
    // Taken before the first key, so that a key reported as unhandled but still leaving an undo
    // step is caught at the end.
    const size_t steps = s.project->GetUndoRedoManager()->GetUndoCount();
    // A mixed selection: an element and a peg.
    s.Select(element);
    AS_GlobalCellIteratorObservable.AddToSelection(
        s.Order()->GetVisIdxFromLevelId(AS_GlobalCellIteratorObservable.GetSelectionGroup(), peg->GetLevelId()));
    EXPECT_FALSE(Key(Qt::Key_Up));
    // Nothing selected.
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    EXPECT_FALSE(Key(Qt::Key_Up));
    // Keys other than the arrows.
    s.Select(element);
    EXPECT_FALSE(Key(Qt::Key_A));
    s.Select(peg);
    EXPECT_FALSE(Key(Qt::Key_PageUp));
    EXPECT_EQ(s.project->GetUndoRedoManager()->GetUndoCount(), steps);
}

TEST_F(ScaleToolKeys, ScalePegFunctionUpdate)
{
    CFunctionBase* ns = peg->GetPegScaleNS();
    // The caller owns the returned function. A frame without a key gains one, a frame with a key
    // has its value replaced, negative values are kept, and null in gives null out.
    std::unique_ptr<CFunctionBase> added(SP_CanvasScaleTool::ScalePeg(ns, 2, 3.5));
    ASSERT_TRUE(added);
    EXPECT_NE(added.get(), ns);
    EXPECT_TRUE(added->IsKeyPoint(2));
    EXPECT_NEAR(added->ValueAt(2), 3.5, 1e-12);
    EXPECT_FALSE(ns->IsKeyPoint(2)) << "the peg's own function is left alone";
    std::unique_ptr<CFunctionBase> moved(SP_CanvasScaleTool::ScalePeg(added.get(), 2, -1.25));
    EXPECT_EQ(moved->GetPointCount(), added->GetPointCount());
    EXPECT_NEAR(moved->ValueAt(2), -1.25, 1e-12);
    EXPECT_EQ(SP_CanvasScaleTool::ScalePeg(nullptr, 2, 1), nullptr);
}

TEST_F(ScaleToolKeys, FactorsOfANarrowDrawing)
{
    // The drawing is 80 units wide and high around its own origin: its box
    // becomes [-40, 460] x [-40, 460] about the scaling pivot at the origin.
    s.Select(element);
    // The tool keeps a current level of its own, so it is refreshed after the selection changes
    // and before the factors are asked for.
    tool.RefreshCurrentLevel();
    ASSERT_EQ(tool.GetCurrentLevel(), element);
    CDRect box;
    tool.SetExtendedBBox(box, element);
    EXPECT_EQ(box.left, -40);
    EXPECT_EQ(box.bottom, -40);
    EXPECT_EQ(box.right, 460);
    EXPECT_EQ(box.top, 460);
    VS_Vector pivot(0, 0, 0), vertical, horizontal, corner;
    tool.SetHdlElementCoordinate(box, pivot, vertical, horizontal, corner);
    // Edge handles sit in the middle of the far edges, at (-40 + 460) / 2 = 210. The far edges are
    // those at 460, as the near ones are only 40 from the pivot.
    EXPECT_EQ(horizontal, VS_Vector(460, 210, 0));
    EXPECT_EQ(vertical, VS_Vector(210, 460, 0));
    EXPECT_EQ(corner, VS_Vector(460, 460, 0));

    struct Row {
        int handle;
        VS_Vector point;
        bool shift;
        double vertical, horizontal;
    };
    // Each free factor is the pointer's distance from the pivot over 460: 230 gives 0.5, -115
    // gives -0.25, and 0 becomes -0.001 instead of a scale of zero. In the Shift row the
    // horizontal 2 drives and the vertical follows the start ratio, 2 * 2 / 1 = 4.
    const Row rows[] = {
        {G::kHorizontalEdge, VS_Vector(230, 0, 0), false, 1, 0.5},
        {G::kVerticalEdge, VS_Vector(0, 920, 0), false, 2, 1},
        {G::kHorizontalEdge, VS_Vector(-115, 5, 0), false, 1, -0.25},
        {G::kHorizontalEdge, VS_Vector(0, 5, 0), false, 1, -0.001},
        {G::kCorner, VS_Vector(920, 230, 0), false, 0.5, 2},
        {G::kCorner, VS_Vector(920, 230, 0), true, 4, 2}, // Shift with start scales 1 (h) and 2 (v)
    };
    for (const Row& r : rows) {
        tool.SetSelectedHandle(r.handle);
        // Start scales and flags stay in the tool between calls, so they are set afresh for each
        // row.
        tool.SetStartScales(1, 1);
        if (r.shift)
            tool.SetStartScales(1, 2);
        tool.SetLastFlags(PL_Keyboard::Flags(r.shift ? int(Qt::ShiftModifier) : 0));
        double v = 0, h = 0;
        VS_Vector p = r.point;
        tool.SetScaleFactor(v, h, p);
        EXPECT_NEAR(v, r.vertical, 1e-6) << r.handle << " " << r.point.x;
        EXPECT_NEAR(h, r.horizontal, 1e-6) << r.handle << " " << r.point.x;
    }
    // Proportional scaling: |vertical| = |horizontal| whichever handle.
    element->SetProportionalScaling(true);
    tool.SetSelectedHandle(G::kHorizontalEdge);
    tool.SetLastFlags(PL_Keyboard::Flags(0));
    double v = 0, h = 0;
    // The horizontal factor is -690 / 460 = -1.5. The vertical would be 230 / 460 = 0.5, but only
    // its sign survives and its size becomes 1.5. The start scales 1 and 2 left by the last row
    // play no part once Shift is cleared.
    VS_Vector p(-690, 230, 0);
    tool.SetScaleFactor(v, h, p);
    EXPECT_NEAR(h, -1.5, 1e-6);
    EXPECT_NEAR(v, 1.5, 1e-6);
}

TEST_F(ScaleToolKeys, APegPivotOutsideScalingSitsAtTheOrigin)
{
    C3DFunction* pivotPath = peg->GetPegPivotPoint();
    ASSERT_NE(pivotPath, nullptr);
    pivotPath->clearAllPoints();
    // Two keys at the same place keep the pivot at (70, 80), whether the first or the last of them
    // is read.
    for (int frame : {0, 9}) {
        short n = 0;
        pivotPath->AddPoint(false, C3DPoint(70, 80, 0), frame, n, true, false, 0);
    }
    s.Select(peg);
    tool.RefreshCurrentLevel();
    // The flag works the opposite way from the skew tool's box: off puts this box at the origin,
    // on moves it to the pivot. There (70, 80) is the lower left corner and not the centre, so
    // right is 570 and top is 580.
    peg->SetPivotAppliesToScaling(false);
    CDRect box;
    tool.SetExtendedBBox(box, peg);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 0);
    EXPECT_EQ(box.right, 500);
    EXPECT_EQ(box.top, 500);
    EXPECT_EQ(SP_CanvasScaleTool::ScalingPivot(peg, 0), VS_Vector(0, 0, 0));
    EXPECT_FALSE(SP_CanvasScaleTool::IsPivotMovable(peg));

    peg->SetPivotAppliesToScaling(true);
    tool.SetExtendedBBox(box, peg);
    EXPECT_EQ(box.left, 70);
    EXPECT_EQ(box.bottom, 80);
    EXPECT_EQ(box.right, 570);
    EXPECT_EQ(box.top, 580);
    EXPECT_TRUE(SP_CanvasScaleTool::IsPivotMovable(peg));
    // An element's pivot is always movable: its scaling pivot, z dropped.
    element->SetScalingPivot(VS_Vector(5, 6, 7));
    EXPECT_EQ(SP_CanvasScaleTool::ScalingPivot(element, 0), VS_Vector(5, 6, 0));
    EXPECT_TRUE(SP_CanvasScaleTool::IsPivotMovable(element));
}

TEST_F(ScaleToolKeys, HoverCursors)
{
    s.Select(element);
    // The second value is the handle's angle in degrees: 44 lies in the sector from 37.5 to 52.5
    // and gets the 45-degree cursor, while -0.5 lies in the one around 0. Handle number 7 gets no
    // cursor of its own, only the arrow.
    SP_PickableHandle pivot(G::kPivot, 0.0), corner(G::kCorner, 44.0), edge(G::kHorizontalEdge, -0.5),
        other(7, 0.0);
    EXPECT_EQ(tool.GetCursor(context, &pivot), int(C::kDrag));
    EXPECT_EQ(tool.GetCursor(context, &corner), int(C::kResize45));
    EXPECT_EQ(tool.GetCursor(context, &edge), int(C::kResize0));
    EXPECT_EQ(tool.GetCursor(context, &other), int(C::kArrow));
    EXPECT_EQ(tool.GetCursor(context, nullptr), int(C::kArrow));
    SP_PickableBaseLevelObj self(element);
    SP_PickablePegLevelObj otherPeg(peg, false);
    EXPECT_EQ(tool.GetCursor(context, &self), int(C::kArrow));
    EXPECT_EQ(tool.GetCursor(context, &otherPeg), int(C::kSelect));
    // Only the camera view has furniture.
    context.m_viewType = 3;
    EXPECT_EQ(tool.GetCursor(context, &pivot), int(C::kArrow));
}

} // namespace
