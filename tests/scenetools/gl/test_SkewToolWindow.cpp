// The skew tool (tool 6) in the real camera, top and side views (OpenGL
// under Xvfb), driven with mouse and key events: the top handle dragged up by
// its own distance from the pivot doubles the vertical axis without tilt,
// dragged sideways tilts it towards the pointer, and the bottom handle tilts
// the other way; the recorded peg matrices take the pressed handle's point
// under the pointer, and the drag undoes and redoes as one "Transform" step.
// The widgets show for one peg with children or two sibling ones (the
// current one's), not for a peg whose parent is selected or a childless peg,
// nor for a pivot behind the camera (which is still drawn). Keys are eaten;
// a release in another view leaves the drag to the camera view.
#include "SceneWindowsFixture.h"

#include "document/elements/AS_PegLevelBase.h"
#include "motion/SP_Utils.h"
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"
#include "scenetools/commands/DC_InteractiveRotateCommand.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/skew/SP_CanvasSkewTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "support/UndoRoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float Length(const VS_Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
VS_Vector Axis(const VS_Matrix& m) { return VS_Vector(m.Get(1, 0), m.Get(1, 1), m.Get(1, 2)); }

class SkewWindows {
public:
    SkewWindows()
    {
        w.manager->SelectTool(SP_ScenePlanningToolManager::kSkew);
        tool = dynamic_cast<SP_CanvasSkewTool*>(w.manager->GetCurrentTool());
    }

    CGraphicOps& Ops() { return *w.camera->GetGrOps(); }
    QWidget* Widget() { return w.camera->GetWidget(); }
    SP_ToolContext& Context() { return w.manager->GetToolContext(); }

    // Draws the camera view and leaves its transform on its render context.
    void Show()
    {
        SceneWindows::Grab(w.camera);
        w.cameraParams->SetupGraphicOps(Ops(), AS_GlobalCellIteratorObservable.GetCurrentFrame());
    }
    // Zooms in about the world point until a 250-unit step spans many pixels.
    void ZoomAbout(const VS_Vector& world)
    {
        for (int i = 0; i < 5; ++i) {
            const QPoint p = Device(world);
            w.cameraParams->ZoomInWithFixedPoint(&Ops(), UT_Point(p.x(), p.y()), 0);
            Show();
        }
    }
    QPoint Device(const VS_Vector& world)
    {
        VS_Vector d;
        Ops().WorldToDevice(world, d);
        return QPoint(int(std::lround(d.x)), int(std::lround(d.y)));
    }
    // A pointer position in world space at the depth the tool lifts it to.
    VS_Vector World(const QPoint& p)
    {
        VS_Vector world;
        Ops().DeviceToWorld(VS_Vector(float(p.x()), float(p.y()), tool->GetDevicePivot(Context()).z), world);
        return world;
    }
    // The level's full matrix at the current frame.
    static VS_Matrix Full(AS_PegLevelBase* level)
    {
        const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
        VS_Matrix own, parents;
        level->GetMatrix(own, frame);
        SP_Utils::GetParentMatrix(parents, frame, dynamic_cast<AS_DopeSheetLevelObj*>(level));
        return own * parents;
    }
    // A skew handle of the level's box in world space.
    VS_Vector Handle(AS_PegLevelBase* level, bool top)
    {
        CDRect box;
        tool->SetExtendedBBox(box, level);
        const float x = float((box.left + box.right) / 2);
        return Full(level).TransformVector(VS_Vector(x, float(top ? box.top : box.bottom), 0));
    }
    // The skew handle picked at the point, if any.
    bool HandleAt(const QPoint& p)
    {
        Show();
        auto* handle = dynamic_cast<SP_PickableHandle*>(w.camera->PerformPicking(UT_Point(p.x(), p.y()), false));
        return handle && handle->GetHandle() == SP_CanvasSkewTool::kSkewHandle;
    }
    void Press(const QPoint& p) { QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void Move(const QPoint& p) { QTest::mouseMove(Widget(), p); }
    void Release(const QPoint& p) { QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, p); }
    // Selects both levels, the second current.
    void SelectTwo(AS_DopeSheetLevelObj* a, AS_DopeSheetLevelObj* b)
    {
        const auto group = AS_GlobalCellIteratorObservable.GetSelectionGroup();
        AS_SPCompositionOrder* order = w.s.Order();
        const AS_COVisIdx ia = order->GetVisIdxFromLevelId(group, a->GetLevelId());
        const AS_COVisIdx ib = order->GetVisIdxFromLevelId(group, b->GetLevelId());
        AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdxCol{ia, ib});
        AS_GlobalCellIteratorObservable.SetCurrentPos(AS_GlobalCellIteratorObservable.GetCurrentFrame(), ib);
    }

    SceneWindows w;
    SP_CanvasSkewTool* tool = nullptr;
};

struct Drag {
    VS_Vector a, pivot, r, pointer;
    VS_Matrix skew;
    float reach = 0;
};

// Presses the handle, moves by (dx, dy) times the handle's distance from the
// pivot and reads the skew the tool computes there; the release is left to
// the caller.
Drag PressAndMove(SkewWindows& k, bool top, float dx, float dy)
{
    Drag d;
    const QPoint press = k.Device(k.Handle(k.w.peg1, top));
    k.Press(press);
    EXPECT_EQ(k.tool->GetSelectedHandle(), SP_CanvasSkewTool::kSkewHandle);
    EXPECT_TRUE(k.tool->InInteractiveMode());
    d.a = k.tool->GetPressWorldPoint();
    DC_InteractiveRotateCommand* pivot = k.tool->GetPivotCommand();
    EXPECT_NE(pivot, nullptr);
    d.pivot = pivot ? pivot->GetPivotWorld() : VS_Vector();
    d.r = VS_Vector(d.a.x, d.pivot.y, d.pivot.z);
    d.reach = Length(d.a - d.r);
    const QPoint to = k.Device(d.a + VS_Vector(dx * d.reach, dy * d.reach, 0));
    k.Move(to);
    d.pointer = k.World(to);
    k.tool->SkewingHandle(d.skew, d.pointer, k.Context());
    return d;
}

} // namespace

TEST(SkewToolWindow, TheTopHandleDraggedUpByItsDistanceDoublesTheVerticalAxisWithoutTilt)
{
    SkewWindows k;
    ASSERT_NE(k.tool, nullptr);
    k.w.s.Select(k.w.peg1);
    k.Show();
    k.ZoomAbout(k.tool->GetWorldBasePivot());
    // One pixel in world units near the pivot, for the tolerances.
    const float pixel = Length(k.World(QPoint(101, 100)) - k.World(QPoint(100, 100)));
    UndoRoundTrip trip(*k.w.s.project);
    Drag d;
    trip.Run([&] {
        d = PressAndMove(k, true, 0, 1);
        k.Release(k.Device(d.a + VS_Vector(0, d.reach, 0)));
    });
    ASSERT_GT(d.reach, 20 * pixel) << "the handle lies well above the pivot";
    EXPECT_NEAR(d.skew.Get(1, 1), 2.0, 2 * pixel / d.reach) << "k = 2";
    EXPECT_NEAR(d.skew.Get(1, 0), 0.0, 2 * pixel / d.reach) << "no tilt";
    EXPECT_FLOAT_EQ(d.skew.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(d.skew.Get(0, 1), 0.0f);
    const VS_Vector moved = d.skew.TransformVector(d.a);
    EXPECT_NEAR(moved.x, d.pointer.x, 0.05 * pixel);
    EXPECT_NEAR(moved.y, d.pointer.y, 0.05 * pixel);
    // The pivot stays where it is.
    const VS_Vector still = d.skew.TransformVector(d.pivot);
    EXPECT_NEAR(still.y, d.pivot.y, 1e-2);
    EXPECT_EQ(k.w.s.project->GetUndoRedoManager()->GetUndoLabel().ToQString().toStdString(), "Transform");
    EXPECT_FALSE(k.tool->InInteractiveMode());
}

TEST(SkewToolWindow, SidewaysTheTopHandleTiltsTowardsThePointerAndThePegMatricesFollow)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    k.ZoomAbout(k.tool->GetWorldBasePivot());
    const float pixel = Length(k.World(QPoint(101, 100)) - k.World(QPoint(100, 100)));
    VS_Matrix inverse;
    ASSERT_TRUE(inverse.MatrixInverse(SkewWindows::Full(k.w.peg1)));
    // Along the handle's circle about R, 30 degrees to the right: a tilt
    // with no stretch, which the skew function holds alone.
    const float sx = 0.5f, sy = std::sqrt(3.0f) / 2 - 1;
    UndoRoundTrip trip(*k.w.s.project);
    Drag d;
    VS_Vector local;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        // The pressed point of the peg now lies under the pointer.
        const VS_Vector mapped = SkewWindows::Full(k.w.peg1).TransformVector(local);
        EXPECT_NEAR(mapped.x, d.pointer.x, 2 * pixel);
        EXPECT_NEAR(mapped.y, d.pointer.y, 2 * pixel);
    };
    trip.Run([&] {
        d = PressAndMove(k, true, sx, sy);
        local = inverse.TransformVector(d.a);
        k.Release(k.Device(d.a + VS_Vector(sx * d.reach, sy * d.reach, 0)));
    }, hooks);
    // The vertical axis leans 30 degrees to +x.
    EXPECT_NEAR(std::atan2(d.skew.Get(1, 0), d.skew.Get(1, 1)) * 180 / 3.14159265358979, 30.0, 3.0);
    EXPECT_NEAR(Length(Axis(d.skew)), 1.0, 2 * pixel / d.reach);
    EXPECT_EQ(k.w.s.project->GetUndoRedoManager()->GetUndoLabel().ToQString().toStdString(), "Transform");
}

TEST(SkewToolWindow, AFartherSidewaysDragTiltsTheAxisTowardsThePointer)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    k.ZoomAbout(k.tool->GetWorldBasePivot());
    VS_Matrix inverse;
    ASSERT_TRUE(inverse.MatrixInverse(SkewWindows::Full(k.w.peg1)));
    const Drag d = PressAndMove(k, true, 1, 0);
    const VS_Vector local = inverse.TransformVector(d.a);
    k.Release(k.Device(d.a + VS_Vector(d.reach, 0, 0)));
    // The handle's point now lies on the ray from the pivot's height through the pointer.
    const VS_Vector mapped = SkewWindows::Full(k.w.peg1).TransformVector(local) - d.r;
    const VS_Vector towards = d.pointer - d.r;
    EXPECT_NEAR(std::atan2(mapped.x, mapped.y), std::atan2(towards.x, towards.y), 0.05);
    EXPECT_GT(mapped.x, d.reach / 2) << "the top went right";
}

TEST(SkewToolWindow, TheBottomHandleDraggedRightTiltsTheTopToTheLeft)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    k.ZoomAbout(k.tool->GetWorldBasePivot());
    const VS_Vector top = k.Handle(k.w.peg1, true);
    VS_Matrix inverse;
    ASSERT_TRUE(inverse.MatrixInverse(SkewWindows::Full(k.w.peg1)));
    const VS_Vector topLocal = inverse.TransformVector(top);
    const Drag d = PressAndMove(k, false, 1, 0);
    EXPECT_LT(d.a.y, d.pivot.y) << "the bottom handle";
    EXPECT_LT(d.skew.Get(1, 0), -0.5f) << "the vertical axis leans to -x";
    k.Release(k.Device(d.a + VS_Vector(d.reach, 0, 0)));
    EXPECT_LT(SkewWindows::Full(k.w.peg1).TransformVector(topLocal).x, top.x - d.reach / 2);
    EXPECT_EQ(k.w.s.project->GetUndoRedoManager()->GetUndoLabel().ToQString().toStdString(), "Transform");
}

TEST(SkewToolWindow, TheWidgetsShowForValidSelectionsOnly)
{
    SkewWindows k;
    // A peg under peg1 with an element of its own, and a peg without children.
    AS_PegLevelObj* inner = k.w.s.Peg("inner", 200, -100, C3DPoint(0, 0, 0));
    AS_PegLevelObj* lonely = k.w.s.Peg("lonely", -1500, -900, C3DPoint(0, 0, 0));
    AS_VectorGraphicLevelObj* green = k.w.s.Drawing("green", 0, 0, 100, CM_Rgba(30, 200, 30, 255), 100);
    k.w.s.Parent(green, inner);
    k.w.s.Parent(inner, k.w.peg1);
    k.w.s.Bind();
    k.w.s.Select(k.w.peg1);
    k.Show();

    struct Case {
        const char* name;
        std::function<void()> select;
        AS_PegLevelBase* shown;   // whose handle is picked, or null
        AS_PegLevelBase* probed;  // where to look
    };
    const Case cases[] = {
        {"one peg with children", [&] { k.w.s.Select(k.w.peg1); }, k.w.peg1, k.w.peg1},
        {"an element", [&] { k.w.s.Select(k.w.blue); }, k.w.blue, k.w.blue},
        {"two sibling pegs: the current one's", [&] { k.SelectTwo(k.w.peg1, k.w.peg2); }, k.w.peg2, k.w.peg2},
        {"two sibling pegs: not the other one's", [&] { k.SelectTwo(k.w.peg1, k.w.peg2); }, nullptr, k.w.peg1},
        {"a peg whose parent is selected", [&] { k.SelectTwo(k.w.peg1, inner); }, nullptr, inner},
        {"a childless peg", [&] { k.w.s.Select(lonely); }, nullptr, lonely},
    };
    for (const Case& c : cases) {
        c.select();
        k.Show();
        const bool picked = k.HandleAt(k.Device(k.Handle(c.probed, true)));
        EXPECT_EQ(picked, c.shown != nullptr) << c.name;
        EXPECT_EQ(k.tool->DrewWidgets(), c.shown != nullptr || std::string(c.name).find("other") != std::string::npos)
            << c.name;
    }
    // With two levels selected there is no pivot to drag: a press on the
    // shown handle starts nothing.
    k.SelectTwo(k.w.peg1, k.w.peg2);
    k.Show();
    const QPoint handle = k.Device(k.Handle(k.w.peg2, true));
    k.Press(handle);
    EXPECT_FALSE(k.tool->InInteractiveMode());
    k.Release(handle);
}

TEST(SkewToolWindow, APivotBehindTheCameraIsDrawnWithoutBoxAndHandles)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    EXPECT_TRUE(k.tool->DrewWidgets());
    AS_CameraLevelObj* viewCamera = k.w.cameraParams->GetCamera();
    ASSERT_NE(viewCamera, nullptr);
    k.w.peg1->SetOffsetFB(viewCamera->GetPositionFB() + 1000.0);
    k.Show();
    DC_InteractiveRotateCommand* pivot = k.tool->GetPivotCommand();
    ASSERT_NE(pivot, nullptr);
    EXPECT_GT(pivot->GetPivotWorld().z, viewCamera->GetPositionFB()) << "the pivot was drawn, behind the camera";
    EXPECT_FALSE(k.tool->DrewWidgets());
}

TEST(SkewToolWindow, ArrowKeysDoNothingAndAreNotPassedOn)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    UndoRoundTrip trip(*k.w.s.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = k.w.s.project->GetUndoRedoManager()->GetUndoCount();
    const GR_Point2d offset = k.w.cameraParams->GetViewOffset();
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
        EXPECT_TRUE(k.w.manager->OnKeyDown(PL_Keyboard::Key(key), false, UT_String())) << key;
        k.Widget()->setFocus();
        QTest::keyClick(k.Widget(), Qt::Key(key));
        QTest::keyClick(k.Widget(), Qt::Key(key), Qt::ShiftModifier);
    }
    EXPECT_TRUE(trip.Store() == before);
    EXPECT_EQ(k.w.s.project->GetUndoRedoManager()->GetUndoCount(), steps);
    EXPECT_EQ(k.w.cameraParams->GetViewOffset().x, offset.x);
    EXPECT_EQ(k.w.cameraParams->GetViewOffset().y, offset.y);
}

TEST(SkewToolWindow, AReleaseInAnotherViewLeavesTheDragToTheCameraView)
{
    SkewWindows k;
    k.w.s.Select(k.w.peg1);
    k.Show();
    k.ZoomAbout(k.tool->GetWorldBasePivot());
    UT_UndoRedoManager* undo = k.w.s.project->GetUndoRedoManager();
    const size_t steps = undo->GetUndoCount();
    const double skewBefore = k.w.peg1->GetPegSkewingAngleValueAt(0);
    const Drag d = PressAndMove(k, true, 1, 0);
    const QPoint to = k.Device(d.a + VS_Vector(d.reach, 0, 0));

    k.w.manager->SetCurrentView(k.w.top);
    k.tool->OnLButtonUp(k.Context(), PL_Keyboard::Flags(0), UT_Point(to.x(), to.y()));
    EXPECT_TRUE(k.tool->InInteractiveMode()) << "the top view's release ends nothing";
    EXPECT_EQ(undo->GetUndoCount(), steps);

    k.w.manager->SetCurrentView(k.w.camera);
    k.tool->OnLButtonUp(k.Context(), PL_Keyboard::Flags(0), UT_Point(to.x(), to.y()));
    EXPECT_FALSE(k.tool->InInteractiveMode());
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    EXPECT_EQ(undo->GetUndoLabel().ToQString().toStdString(), "Transform");
    EXPECT_GT(std::abs(k.w.peg1->GetPegSkewingAngleValueAt(0) - skewBefore), 1.0) << "the drag's skew was kept";
    QTest::mouseRelease(k.Widget(), Qt::LeftButton, Qt::NoModifier, to);
}
