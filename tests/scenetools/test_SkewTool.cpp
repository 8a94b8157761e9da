// The skew tool's geometry and rules without a window: the skew about the
// pivot for the top and bottom handles (stretch and tilt), a pointer on the
// pivot's height, a handle on it (no change, nothing non-finite), the box
// around the rotation pivot, which selections may be skewed, the cursors,
// and the tool's row in the manager's table.
#include "SceneToolsScene.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/skew/SP_CanvasSkewTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/geometry/GR_Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Cursor = RM_CursorManagerInterface;

// Checks the skew tool by calling it directly. The plain tests give SkewAbout a pivot, a press
// point and a pointer, then read the matrix it fills. The fixture tests build one small level tree
// and ask the tool which selections it allows, which pivot command it holds, which box it computes
// and which cursor it shows. The tool reads the global selection, so a check that depends on it
// sets it first.
struct SkewCase {
    const char* name;
    VS_Vector pivot, press, pointer;
    // The image of the press point must be the pointer (unless degenerate).
    bool follows;
    double stretch;  // k
    int lean;        // sign of the vertical axis' x part
};

// Row 1 is the image of the vertical unit axis: its length is the stretch and the sign of its x
// part is the lean. A drag of 150 to the right from 200 above the pivot gives (0.75, 1, 0).
VS_Vector Axis(const VS_Matrix& m) { return VS_Vector(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2)); }

} // namespace

TEST(SkewTool, TheSkewTurnsAndStretchesTheVerticalAxisAboutThePivot)
{
    const VS_Vector p(100, 50, 7);
    // The sideways move from press to pointer is divided by the height of the press point over the
    // pivot, so 150 at height 200 gives a slant of 0.75 and a length of sqrt(0.75² + 1²) = 1.25.
    // Below the pivot that height is -200, so the same drag to the right gives -0.75 and the top
    // leans left. In the last row x does not change, so the handle's own offset of 60 causes no
    // lean.
    const SkewCase cases[] = {
        {"top handle straight up by its distance", p, p + VS_Vector(0, 200, 0), p + VS_Vector(0, 400, 0), true, 2.0, 0},
        {"top handle to the right", p, p + VS_Vector(0, 200, 0), p + VS_Vector(150, 200, 0), true, 1.25, +1},
        {"top handle to the left", p, p + VS_Vector(0, 200, 0), p + VS_Vector(-150, 200, 0), true, 1.25, -1},
        {"bottom handle straight down by its distance", p, p + VS_Vector(0, -200, 0), p + VS_Vector(0, -400, 0), true,
         2.0, 0},
        {"bottom handle to the right tilts the top left", p, p + VS_Vector(0, -200, 0), p + VS_Vector(150, -200, 0),
         true, 1.25, -1},
        {"a handle off the vertical through the pivot", p, p + VS_Vector(60, 200, 0), p + VS_Vector(60, 300, 0), true,
         1.5, 0},
    };
    for (const SkewCase& c : cases) {
        VS_Matrix m;
        SP_CanvasSkewTool::SkewAbout(c.pivot, c.press, c.pointer, m);
        const VS_Vector moved = m.TransformVector(c.press);
        EXPECT_NEAR(moved.x, c.pointer.x, 1e-3) << c.name;
        EXPECT_NEAR(moved.y, c.pointer.y, 1e-3) << c.name;
        EXPECT_NEAR(Axis(m).Magnitude(), c.stretch, 1e-5) << c.name;
        if (c.lean == 0)
            EXPECT_NEAR(Axis(m).x, 0.0, 1e-6) << c.name;
        else
            EXPECT_EQ(Axis(m).x > 0 ? 1 : -1, c.lean) << c.name;
        // The horizontal axis and the pivot stay.
        EXPECT_FLOAT_EQ(m.Get(0, 0), 1.0f) << c.name;
        EXPECT_FLOAT_EQ(m.Get(0, 1), 0.0f) << c.name;
        // The axis checks cannot see a wrong translation, so the pivot, which lies away from the
        // origin, is mapped as well and must come back to its place.
        const VS_Vector still = m.TransformVector(c.pivot);
        EXPECT_NEAR(still.x, c.pivot.x, 1e-3) << c.name;
        EXPECT_NEAR(still.y, c.pivot.y, 1e-3) << c.name;
    }
}

TEST(SkewTool, APointerOnThePivotsHeightCollapsesTheAxisWithoutTilt)
{
    const VS_Vector p(0, 0, 0), a(0, 300, 0);
    VS_Matrix m;
    // The height of 300 becomes 0 while the horizontal axis keeps its length of 1, so the
    // resulting matrix is flat and has no inverse.
    SP_CanvasSkewTool::SkewAbout(p, a, VS_Vector(0, 0, 0), m);
    EXPECT_FLOAT_EQ(Axis(m).x, 0.0f);
    EXPECT_FLOAT_EQ(Axis(m).y, 0.0f) << "k = 0";
    EXPECT_FLOAT_EQ(m.Get(0, 0), 1.0f);
}

TEST(SkewTool, AHandleOnThePivotsHeightChangesNothing)
{
    // |A - R| is 0: nothing to divide by, the identity, every entry finite.
    const VS_Vector p(40, -20, 5);
    for (const VS_Vector& pointer : {VS_Vector(90, 80, 5), VS_Vector(40, -20, 5), VS_Vector(-1e6f, 3e5f, 5)}) {
        VS_Matrix m;
        // Scaling by 3 first shows that SkewAbout writes the identity itself: if it returned early
        // and left the matrix alone, the comparison below would fail.
        m.ScaleMatrix(3.0f);
        SP_CanvasSkewTool::SkewAbout(p, VS_Vector(140, -20, 5), pointer, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(m[i])) << i;
        EXPECT_TRUE(m == VS_Matrix::CreateIdentity());
    }
}

class SkewToolRules : public ::testing::Test {
protected:
    SkewToolRules()
    {
        red = s.Drawing("red", 0, 0, 0, CM_Rgba(200, 0, 0, 255));
        parent = s.Peg("parent", 0, 0, C3DPoint(0, 0, 0));
        child = s.Peg("child", 0, 0, C3DPoint(0, 0, 0));
        lonely = s.Peg("lonely", 0, 0, C3DPoint(0, 0, 0));
        green = s.Drawing("green", 0, 0, 0, CM_Rgba(0, 200, 0, 255));
        camera = s.Camera("cam");
        // The selection rules tested below rest on this shape: parent holds red and child, child
        // holds green, and lonely holds nothing.
        s.Parent(red, parent);
        s.Parent(child, parent);
        s.Parent(green, child);
        s.Bind();
    }
    // Looks up both visible indices in the current selection group and sets them in one call, so
    // the pair becomes the whole selection.
    void SelectTwo(AS_DopeSheetLevelObj* a, AS_DopeSheetLevelObj* b)
    {
        const auto group = AS_GlobalCellIteratorObservable.GetSelectionGroup();
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdxCol{
            s.Order()->GetVisIdxFromLevelId(group, a->GetLevelId()),
            s.Order()->GetVisIdxFromLevelId(group, b->GetLevelId())});
    }

    SceneToolsProject s;
    AS_VectorGraphicLevelObj *red = nullptr, *green = nullptr;
    AS_PegLevelObj *parent = nullptr, *child = nullptr, *lonely = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    SP_CanvasSkewTool tool;
};

TEST_F(SkewToolRules, OnlyElementsAndPegsWithChildrenAndNoSelectedParentAreSkewed)
{
    struct Case {
        const char* name;
        std::function<void()> select;
        bool valid;
    };
    // Each row sets its whole selection on the shared fixture. The peg named child passes because
    // green hangs under it. It is refused together with parent, although each is valid alone,
    // while child and red pass together because they are siblings.
    const Case cases[] = {
        {"an element", [&] { s.Select(red); }, true},
        {"a peg with children", [&] { s.Select(parent); }, true},
        {"a peg with a peg child", [&] { s.Select(child); }, true},
        {"a childless peg", [&] { s.Select(lonely); }, false},
        {"a camera", [&] { s.Select(camera); }, false},
        {"a peg and its parent", [&] { SelectTwo(parent, child); }, false},
        {"a peg and an element", [&] { SelectTwo(child, red); }, true},
        {"nothing", [&] { AS_GlobalCellIteratorObservable.resetSelection(); }, false},
    };
    for (const Case& c : cases) {
        c.select();
        EXPECT_EQ(tool.ValidateExistingSelection(), c.valid) << c.name;
    }
}

TEST_F(SkewToolRules, APivotCommandExistsForExactlyOneLevel)
{
    s.Select(parent);
    DC_InteractiveRotateCommand* first = tool.RotateCommand();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tool.RotateCommand(), first) << "kept for the same level";
    // With two levels there is no single pivot to edit, so both getters return null and a caller
    // has to check the result.
    SelectTwo(parent, red);
    EXPECT_EQ(tool.RotateCommand(), nullptr);
    EXPECT_EQ(tool.GetPivotCommand(), nullptr);
    s.Select(red);
    EXPECT_NE(tool.RotateCommand(), nullptr);
    // The pivot handle is passed on to the pivot command, while the skew handle reaches that
    // command as -1, meaning none of its own is selected. Choosing a handle does not start a drag.
    tool.SetSelectedHandle(SP_CanvasSkewTool::kPivotHandle);
    EXPECT_EQ(tool.GetPivotCommand()->GetSelectedHandle(), SP_CanvasSkewTool::kPivotHandle);
    tool.SetSelectedHandle(SP_CanvasSkewTool::kSkewHandle);
    EXPECT_EQ(tool.GetPivotCommand()->GetSelectedHandle(), -1);
    EXPECT_FALSE(tool.InInteractiveMode());
}

TEST_F(SkewToolRules, TheBoxIsA500UnitSquareAroundTheRotationPivot)
{
    red->SetRotationPivot(VS_Vector(30, -40, 0));
    // The far-off scaling pivot exposes a mix-up: a box built from it would be centred on 900
    // instead of 30.
    red->SetScalingPivot(VS_Vector(900, 900, 0));
    parent->SetConstantPivot(VS_Vector(-70, 20, 0));
    struct Case {
        const char* name;
        AS_PegLevelBase* level;
        bool pivotScales;
        double cx, cy;
    };
    const Case cases[] = {
        {"element: its rotation pivot", red, false, 30, -40},
        {"peg: its pivot", parent, false, -70, 20},
        {"peg whose pivot scales: the origin", parent, true, 0, 0},
        {"no level: the origin", nullptr, false, 0, 0},
    };
    // Half of 500 goes to each side, so red at (30, -40) gives left -220, right 280, top 210 and
    // bottom -290. The flag is set again for each row so that none inherits it from the row
    // before.
    for (const Case& c : cases) {
        parent->SetPivotAppliesToScaling(c.pivotScales);
        CDRect box;
        tool.SetExtendedBBox(box, c.level);
        EXPECT_DOUBLE_EQ(box.left, c.cx - 250) << c.name;
        EXPECT_DOUBLE_EQ(box.right, c.cx + 250) << c.name;
        EXPECT_DOUBLE_EQ(box.top, c.cy + 250) << c.name;
        EXPECT_DOUBLE_EQ(box.bottom, c.cy - 250) << c.name;
    }
}

TEST_F(SkewToolRules, CursorsOnlyInTheCameraView)
{
    SP_ToolContext context;
    s.Select(parent);
    SP_PickableHandle skew(SP_CanvasSkewTool::kSkewHandle, 0), pivot(SP_CanvasSkewTool::kPivotHandle, 0);
    SP_PickablePegLevelObj current(parent, false), other(lonely, false);
    SP_PickableCameraLevelObj cam(camera);
    struct Case {
        const char* name;
        int view;
        SP_PickableObject* picked;
        int cursor;
    };
    // View 1 is the camera view. The skew handle and the other peg appear again in views 3 and 2,
    // where the view outweighs what was picked.
    const Case cases[] = {
        {"nothing", 1, nullptr, Cursor::kArrow},
        {"a skew handle", 1, &skew, Cursor::kResize0},
        {"the pivot", 1, &pivot, Cursor::kDrag},
        {"the current level", 1, &current, Cursor::kArrow},
        {"another peg", 1, &other, Cursor::kSelect},
        {"a camera", 1, &cam, Cursor::kArrow},
        {"a skew handle in the top view", 3, &skew, Cursor::kArrow},
        {"another peg in the side view", 2, &other, Cursor::kArrow},
    };
    for (const Case& c : cases) {
        context.m_viewType = c.view;
        EXPECT_EQ(tool.GetCursor(context, c.picked), c.cursor) << c.name;
    }
    EXPECT_EQ(tool.GetInteractiveCursor(context, UT_Point()), Cursor::kArrow) << "no drag";
    EXPECT_EQ(tool.GetPegHoverCursor(false), Cursor::kDrag);
    EXPECT_EQ(tool.GetDrawingHoverCursor(red), Cursor::kDrag);
    EXPECT_TRUE(tool.OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Up), false));
    EXPECT_TRUE(tool.OnKeyUp(context, PL_Keyboard::Key(Qt::Key_A)));
}

TEST(SkewTool, IsToolSixOfTheManagersTable)
{
    const SP_ToolTable::Maker* maker = SP_ToolTable::Instance().Find(6);
    ASSERT_NE(maker, nullptr);
    std::unique_ptr<SP_CanvasTool> made((*maker)());
    EXPECT_NE(dynamic_cast<SP_CanvasSkewTool*>(made.get()), nullptr);
}
