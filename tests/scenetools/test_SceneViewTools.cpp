// The grabber and zoom tools on a real view transform and render context
// (no window): a grab keeps the grabbed scene point under the pointer and a
// drag back restores the view; arrows pan a quarter unit and every key is
// consumed; a zoom click stays a click up to 24 pixels on each axis and
// zooms to the rectangle beyond; Alt zooms out once at the press; a double
// click zooms twice; the tools register under 8 and 9.
#include "SceneToolsScene.h"

#include "edittools/recorders/DT_BezierPathRecorder.h"
#include "motion/SPO_Settings.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/manager/SP_ToolTable.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "scenetools/viewtools/SP_CanvasViewTools.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The current scene view as the tools reach it: counts what they ask.
class CountingView : public CSceneViewInterface {
public:
    // This view offers no graphics of its own. The tools are handed the fixture's CGraphicOps
    // through the context's m_renderContext instead.
    CGraphicOps* GetGrOps() override { return nullptr; }
    void InvalidateCanvas() override { ++invalidations; }
    void SetEnvironment(VZSEditorEnvironmentInterface*) override {}
    bool BuildPickingCanvas() override { return false; }
    CScenePickableInterface* PerformPicking(const UT_Point&, bool) override { return nullptr; }
    void SetDrawSelectionAndDecorationNow(bool) override {}
    void ValidatePosition() override { ++validations; }
    void Repaint() override {}
    // Both counters only grow. GoogleTest builds a new fixture for each TEST_F, so they start at
    // zero in each test, and a test that checks a single step takes a snapshot first and compares
    // the difference.
    int invalidations = 0;
    int validations = 0;
};

const PL_Keyboard::Flags kNone(0);
const PL_Keyboard::Flags kAlt(int(Qt::AltModifier));

// Drives the tools by calling their event methods directly, with a context filled in by hand. The
// context points at members of this fixture, so a change a tool makes to the view or the render
// context can be read straight from view and ops.
class SceneViewTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 400 by 300 window and its matching aspect ratio are repeated in Expected. The two
        // places must stay the same, or the tool's zoom and the reference zoom would be worked out
        // on different transforms.
        ops.SetWindowCoord(0, 0, 400, 300);
        view.SetAspectRatio(400.0 / 300.0);
        view.SetupGraphicOps(ops, 0);
        manager = std::make_unique<SP_ScenePlanningToolManager>(s.project.get(), &settings);
        manager->SetCurrentView(&current);
        context.m_viewParameters = &view;
        context.m_viewType = 1;
        context.m_renderContext = &ops;
        context.m_canvas = &canvas;
        context.m_toolManager = manager.get();
    }
    // Members are destroyed in reverse order, so current goes before manager. Clearing the pointer
    // here keeps the manager from holding a destroyed view while it is torn down.
    void TearDown() override { manager->SetCurrentView(nullptr); }
    // Maps a window pixel through the transform held in ops. It reads ops rather than view, so a
    // pan shows up here only once it has reached the render context.
    GR_Point2d Unzoomed(const UT_Point& p)
    {
        GR_Point2d out;
        ops.DeviceToUnzoomedNormalizedDevice(GR_Point2d(p.x, p.y), out);
        return out;
    }
    // What a zoom of a copy of the view gives.
    VL_CameraView Expected(const std::function<void(VL_CameraView&, CGraphicOps&)>& zoom)
    {
        // The zoom runs on a copy with its own CGraphicOps, which leaves view and ops as they were
        // for the tool. Call this before the tool acts, since the copy starts from the view's
        // state at that moment.
        VL_CameraView copy = view;
        CGraphicOps other;
        other.SetWindowCoord(0, 0, 400, 300);
        copy.SetupGraphicOps(other, 0);
        zoom(copy, other);
        return copy;
    }

    SceneToolsProject s;
    // Built from the project, so s has to be declared above it: members are initialized in
    // declaration order.
    SPO_SettingsMgr settings{s.project.get()};
    std::unique_ptr<SP_ScenePlanningToolManager> manager;
    CountingView current;
    CGraphicOps ops;
    VL_CameraView view;
    CCanvas canvas;
    SP_ToolContext context;
};

} // namespace

TEST_F(SceneViewTools, TheToolTableMakesTheGrabberUnderEightAndTheZoomUnderNine)
{
    const SP_ToolTable::Maker* grabber = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kGrabber);
    const SP_ToolTable::Maker* zoom = SP_ToolTable::Instance().Find(SP_ScenePlanningToolManager::kZoom);
    // These two stop the test on failure, because the makers are dereferenced just below.
    ASSERT_NE(grabber, nullptr);
    ASSERT_NE(zoom, nullptr);
    // Calling a maker hands over a new tool, which the unique_ptr deletes.
    std::unique_ptr<SP_CanvasTool> g((*grabber)()), z((*zoom)());
    EXPECT_NE(dynamic_cast<SP_CanvasGrabberTool*>(g.get()), nullptr);
    EXPECT_NE(dynamic_cast<SP_CanvasZoomTool*>(z.get()), nullptr);
    // The literal 8 and 9 pin the numbers themselves, while the lookups above go through the named
    // constants. A null tool makes dynamic_cast give null, so a missing tool fails the check
    // instead of crashing.
    EXPECT_NE(dynamic_cast<SP_CanvasGrabberTool*>(manager->GetTool(8)), nullptr);
    EXPECT_NE(dynamic_cast<SP_CanvasZoomTool*>(manager->GetTool(9)), nullptr);
}

TEST_F(SceneViewTools, AGrabKeepsTheGrabbedPointUnderThePointerAndADragBackRestoresTheView)
{
    // Starting zoomed and off centre shows that the grab works from the present view and not just
    // from a default one.
    view.SetZoomLevel(3);
    view.SetupGraphicOps(ops, 0);
    view.SetViewOffset(0.1, -0.2);
    SP_CanvasGrabberTool grabber;
    EXPECT_EQ(grabber.GetInteractiveCursor(context, UT_Point()), 12);
    EXPECT_FALSE(grabber.InInteractiveMode());

    const UT_Point press(200, 150);
    grabber.OnLButtonDown(context, kNone, press, 1.0f);
    EXPECT_EQ(grabber.GetInteractiveCursor(context, UT_Point()), 11);
    EXPECT_TRUE(grabber.InInteractiveMode());
    // Read after the press, so it is the mapping the drag starts from. Each later move has to
    // bring this same point under the new pixel.
    const GR_Point2d grabbed = Unzoomed(press);

    // The repeated (120, 40) checks that a move of zero distance causes no drift, and (399, 0)
    // reaches a corner of the window.
    const UT_Point moves[] = {{230, 170}, {120, 40}, {120, 40}, {399, 0}};
    for (const UT_Point& p : moves) {
        // The leading (1, 1) is a decoy: the view must follow the last point of a batch, so using
        // the first one would put the wrong scene point under p.
        const UT_Point batch[] = {UT_Point(1, 1), p};
        grabber.OnMouseMove(context, kNone, batch, nullptr, 2);
        const GR_Point2d under = Unzoomed(p);
        EXPECT_NEAR(under.x, grabbed.x, 1e-5) << p.x << "," << p.y;
        EXPECT_NEAR(under.y, grabbed.y, 1e-5) << p.x << "," << p.y;
    }
    // Four batches of two points give 4, not 8: the count goes by batch, and the batch that
    // repeats a point counts too. The total also includes the press, which therefore adds nothing.
    EXPECT_EQ(current.validations, 4);
    EXPECT_EQ(current.invalidations, 4);

    // Returning to the press pixel must give back the starting offset whatever path the pointer
    // took, so errors may not add up from move to move.
    const UT_Point back[] = {press};
    grabber.OnMouseMove(context, kNone, back, nullptr, 1);
    EXPECT_NEAR(view.GetViewOffset().x, 0.1, 1e-5);
    EXPECT_NEAR(view.GetViewOffset().y, -0.2, 1e-5);
    EXPECT_EQ(view.GetZoomLevel(), 3);

    grabber.OnLButtonUp(context, kNone, press);
    EXPECT_EQ(grabber.GetInteractiveCursor(context, UT_Point()), 12);
    EXPECT_FALSE(grabber.InInteractiveMode());

    // Resetting ends a grab under way.
    grabber.OnLButtonDown(context, kNone, press, 1.0f);
    // No release comes before this, so the reset alone has to leave the grab and bring back the
    // idle cursor.
    grabber.ResetTool(context);
    EXPECT_FALSE(grabber.InInteractiveMode());
    EXPECT_EQ(grabber.GetInteractiveCursor(context, UT_Point()), 12);
}

TEST_F(SceneViewTools, GrabberArrowsPanAQuarterUnitAndEveryKeyIsConsumed)
{
    struct Case {
        int key;
        double dx, dy;
    };
    // The offset moves against the arrow on x: from 0.5, Left gives 0.75 and Right gives 0.25. On
    // y, Up gives 0.25 and Down gives 0.75. The last three keys pan nothing but must still return
    // true.
    const Case cases[] = {{Qt::Key_Up, 0, -0.25},   {Qt::Key_Down, 0, 0.25}, {Qt::Key_Left, 0.25, 0},
                          {Qt::Key_Right, -0.25, 0}, {Qt::Key_A, 0, 0},       {Qt::Key_Shift, 0, 0},
                          {Qt::Key_Escape, 0, 0}};
    SP_CanvasGrabberTool grabber;
    for (const Case& c : cases) {
        // Set again for each key, so the steps do not add up and each case stands by itself.
        view.SetViewOffset(0.5, 0.5);
        const int validations = current.validations;
        EXPECT_TRUE(grabber.OnKeyDown(context, PL_Keyboard::Key(c.key), false)) << c.key;
        EXPECT_NEAR(view.GetViewOffset().x, 0.5 + c.dx, 1e-12) << c.key;
        EXPECT_NEAR(view.GetViewOffset().y, 0.5 + c.dy, 1e-12) << c.key;
        // One validation per key, including the keys that leave the offset alone.
        EXPECT_EQ(current.validations, validations + 1);
    }
}

TEST_F(SceneViewTools, AZoomClickStaysAClickUpTo24PixelsAndZoomsToTheRectangleBeyond)
{
    struct Case {
        UT_Point release;
        bool click;
    };
    const UT_Point press(100, 80);
    // Each axis is measured by itself from the press at (100, 80). A release at (124, 80) is 24
    // away and a click, while (125, 80) is 25 away and a drag. (76, 104) is 24 off on both axes,
    // about 34 along the diagonal, and still a click. The drags include a rectangle of zero
    // height, one of zero width and one drawn up and to the left.
    const Case cases[] = {{UT_Point(124, 80), true},  {UT_Point(76, 104), true},   {UT_Point(124, 56), true},
                          {UT_Point(125, 80), false}, {UT_Point(100, 105), false}, {UT_Point(300, 250), false},
                          {UT_Point(20, 10), false}};
    for (const Case& c : cases) {
        // Assigned in place, so the context's pointer to view stays valid. The new value has lost
        // the aspect ratio and must be set up with ops again.
        view = VL_CameraView();
        view.SetAspectRatio(400.0 / 300.0);
        view.SetupGraphicOps(ops, 0);
        UT_Rect rect(press.x, press.y, c.release.x, c.release.y);
        // Puts the corners in order for drags up or left: a release at (20, 10) gives left 20, top
        // 10, right 100, bottom 80.
        rect.NormalizeRect();
        // Worked out before the tool touches the view. A click keeps the release point fixed, not
        // the press point.
        const VL_CameraView expected = Expected([&](VL_CameraView& v, CGraphicOps& o) {
            if (c.click)
                v.ZoomInWithFixedPoint(&o, c.release, 0);
            else
                v.ZoomToRect(&o, rect);
        });
        SP_CanvasZoomTool zoom;
        EXPECT_EQ(zoom.GetInteractiveCursor(context, UT_Point()), 44);
        zoom.OnLButtonDown(context, kNone, press, 1.0f);
        EXPECT_TRUE(zoom.InInteractiveMode());
        ASSERT_NE(zoom.GetRecorder(), nullptr);
        // The first point lies within the click distance and must not decide anything; the second
        // is where the pointer ends up.
        const UT_Point batch[] = {UT_Point(101, 81), c.release};
        zoom.OnMouseMove(context, kNone, batch, nullptr, 2);
        EXPECT_EQ(zoom.IsClick(c.release), c.click);
        // The recorder follows the batch's last point.
        EXPECT_EQ(zoom.GetRecorder()->GetPoints(),
                  (std::vector<UT_Point>{rect.TopLeft(), UT_Point(rect.Left(), rect.Bottom()), rect.BottomRight(),
                                         UT_Point(rect.Right(), rect.Top()), rect.TopLeft()}));
        const int validations = current.validations;
        zoom.OnLButtonUp(context, kNone, c.release);
        EXPECT_FALSE(zoom.InInteractiveMode());
        EXPECT_EQ(zoom.GetRecorder(), nullptr);
        EXPECT_EQ(current.validations, validations + 1);
        EXPECT_EQ(view.GetZoomLevel(), expected.GetZoomLevel()) << c.release.x << "," << c.release.y;
        EXPECT_NEAR(view.GetViewOffset().x, expected.GetViewOffset().x, 1e-9);
        EXPECT_NEAR(view.GetViewOffset().y, expected.GetViewOffset().y, 1e-9);
        // Only a click has a level known in advance, one step in from a new view. For a rectangle
        // the level is whatever ZoomToRect gives.
        if (c.click) {
            EXPECT_EQ(view.GetZoomLevel(), 1);
        }
    }
}

TEST_F(SceneViewTools, AnAltPressZoomsOutOnceAndItsReleaseAddsNothing)
{
    SP_CanvasZoomTool zoom;
    const UT_Point press(150, 90);
    // Taken before the press, because the press itself changes the view.
    const VL_CameraView expected =
        Expected([&](VL_CameraView& v, CGraphicOps& o) { v.ZoomOutWithFixedPoint(&o, press, 0); });
    zoom.OnLButtonDown(context, kAlt, press, 1.0f);
    EXPECT_EQ(zoom.GetRecorder(), nullptr);
    EXPECT_EQ(view.GetZoomLevel(), -1);
    EXPECT_NEAR(view.GetViewOffset().x, expected.GetViewOffset().x, 1e-9);
    EXPECT_NEAR(view.GetViewOffset().y, expected.GetViewOffset().y, 1e-9);
    // This point is 150 and 160 pixels from the press, far enough to be a drag after a plain
    // press. After an Alt press, neither the move nor the release may zoom again.
    const UT_Point far[] = {UT_Point(300, 250)};
    zoom.OnMouseMove(context, kAlt, far, nullptr, 1);
    zoom.OnLButtonUp(context, kAlt, UT_Point(300, 250));
    EXPECT_EQ(view.GetZoomLevel(), -1);
    EXPECT_FALSE(zoom.InInteractiveMode());

    // A plain click with Alt at the release zooms out too.
    zoom.OnLButtonDown(context, kNone, press, 1.0f);
    // The flags at the release decide the direction here, since the press had none. The level goes
    // from -1 to -2.
    zoom.OnLButtonUp(context, kAlt, press);
    EXPECT_EQ(view.GetZoomLevel(), -2);
}

TEST_F(SceneViewTools, ADoubleClickZoomsTwiceAndARightReleaseOrAKeyChangesNothing)
{
    SP_CanvasZoomTool zoom;
    const double before = view.GetCurrentZoomFactor();
    const UT_Point at(200, 150);
    // What the view sends for a double click: press, release, double click, release.
    zoom.OnLButtonDown(context, kNone, at, 1.0f);
    zoom.OnLButtonUp(context, kNone, at);
    zoom.OnLButtonDblClk(context, kNone, at);
    zoom.OnLButtonUp(context, kNone, at);
    // Brings the zoom factor up to date with the level before it is read below.
    view.CalcZoomFactor();
    EXPECT_EQ(view.GetZoomLevel(), 2);
    // One level is a factor of 4/3, so two levels give 16/9, about 1.78.
    EXPECT_NEAR(view.GetCurrentZoomFactor() / before, (4.0 / 3.0) * (4.0 / 3.0), 1e-9);

    zoom.OnRButtonUp(context, kNone, at);
    // The zoom tool consumes keys as the grabber does. The level check below covers the right
    // release and both keys together.
    EXPECT_TRUE(zoom.OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Up), false));
    EXPECT_TRUE(zoom.OnKeyDown(context, PL_Keyboard::Key(Qt::Key_Alt), false));
    EXPECT_EQ(view.GetZoomLevel(), 2);

    // Resetting ends a press without zooming.
    zoom.OnLButtonDown(context, kNone, at, 1.0f);
    // The level was 2 before this press and is 3 after the reset.
    zoom.ResetTool(context);
    EXPECT_FALSE(zoom.InInteractiveMode());
    EXPECT_EQ(view.GetZoomLevel(), 3) << "the reset releases at the last point: a click";
}
