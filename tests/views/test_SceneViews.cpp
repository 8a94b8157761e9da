// The camera, top and side views: which manager gets the input, the overlay
// lists and the placement of the drawing entries, wide picking, the scroll
// geometry, the observers, the popup menus and the two camera-view toggles.
#include "SceneViewSupport.h"
#include "ToolTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DInterpolation.h"
#include "motion/SPO_Settings.h"
#include "render/CCanvas.h"
#include "render/VL_View.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/grid/CGridControl.h"
#include "views/scene/CSceneView.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The views with the calls tests look into.
template <class Base>
class Probe : public Base {
public:
    using Base::Base;
    // Counts redraw requests instead of passing them to the base class. Tests read the counter
    // before and after an action and compare the difference, so requests made earlier do not
    // disturb them.
    void InvalidateCanvas() override { ++invalidations; }
    int invalidations = 0;
};

// Captures the popup menu a context event leads to instead of opening it, so the test goes on
// without a user having to close a menu.
class CameraProbe : public Probe<CMainSceneView> {
public:
    using Probe<CMainSceneView>::Probe;
    void Context(const QPoint& global)
    {
        // The local position (5, 5) differs from every global one the tests pass, so a view that
        // placed its menu by the local point would show up in the recorded position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), global);
        contextMenuEvent(&event);
        accepted = event.isAccepted();
    }
    void RunPopupMenu(QMenu* menu, const QPoint& globalPos) override
    {
        ran = menu;
        at = globalPos;
    }
    QMenu* ran = nullptr;
    QPoint at;
    bool accepted = false;
};

// A view whose canvas is larger than the scrolling world.
class HugeView : public CSceneView {
public:
    using CSceneView::CSceneView;
    // Both sizes exceed the 112200 units between the world limits of -56100 and 56100, so no
    // position can keep such a canvas inside the world.
    void GetCanvasDimension(int& w, int& h) const override
    {
        w = 200000;
        h = 150000;
    }
};

// Builds three views around one pair of recording tool managers. The camera view alone gets pixel
// canvases to draw and pick in; the other two are used for geometry, notifications and input
// routing.
class SceneViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The instance must be set before the views exist, because their popup menus look up the
        // actions loaded into it by the next statement.
        UI_Accelerators::SetInstance(&accelerators);
        // The popup menus name actions of the program's action file.
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), accelerators, &actionOwner);
        settings = std::make_unique<SPO_SettingsMgr>(project.project.get());
        scene = new RecordingSceneTwin;
        drawing = new RecordingDrawingTwin;
        // Each twin is wrapped in a handle that the fixture keeps. Every environment is built from
        // these two handles, so they have to be filled before the first call of Environment.
        sceneHandle = VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(scene)));
        drawingHandle =
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(drawing)));
        // The twins are linked both ways, so either manager can reach the other one.
        drawing->SetTwinToolManager(static_cast<DT_ToolManager*>(scene));
        scene->SetTwinToolManager(static_cast<DT_ToolManager*>(drawing));
        // With row vectors the left factor applies first: the drawing point (10, 0) moves to (40,
        // -20) and is then doubled to (80, -40). Swapping the factors would give (50, -20)
        // instead.
        scene->placement = VS_Matrix::CreateTranslate(VS_Vector(30, -20, 0)) *
                           VS_Matrix::CreateScale(VS_Vector(2, 2, 1));

        camera = new CameraProbe(project.project.get(), settings.get(), true, "CameraView");
        top = new Probe<CSceneView>(project.project.get(), settings.get(), false, "TopView");
        side = new Probe<CSceneView>(project.project.get(), settings.get(), false, "SideView");
        // Each view needs its environment before OnInitialUpdate below, since the adapter made for
        // a view is tied to the render view that the environment holds.
        cameraEnv = Environment("Camera View", new VL_CameraView, camera);
        topEnv = Environment("Top View", new VL_TopView, top);
        sideEnv = Environment("Side View", new VL_SideView, side);
        scene->SetCameraView(camera);
        scene->SetTopView(top);
        scene->SetSideView(side);
        drawing->view = camera;

        // The order of this list is the order in which the scene twin records its adapters: the
        // overlay test expects the camera view's at index 0 and the top view's at index 1.
        for (CSceneView* v : {static_cast<CSceneView*>(camera), static_cast<CSceneView*>(top),
                              static_cast<CSceneView*>(side)}) {
            // The window has the size of the two pixel canvases, 400 by 300, so device points and
            // canvas pixels coincide.
            v->GetGrOps()->SetWindowCoord(0, 0, 400, 300);
            v->OnInitialUpdate();
        }
        camera->GetCanvas()->SetWindow(PL_Window(), &shown);
        camera->SetVisualPickingCanvas(&picking);
        // Fetched only after the first update. View and adapter must be given the same picking
        // canvas, because the adapter paints its marks there and the view reads them back.
        adapter = static_cast<StandInSceneAdapter*>(camera->GetSceneCanvasAdapter());
        adapter->pickingCanvas = &picking;
    }
    void TearDown() override
    {
        // The environments are released while the accelerator instance is still set; only then is
        // the global pointer cleared.
        cameraEnv.reset();
        topEnv.reset();
        sideEnv.reset();
        // The accelerators are a member of this fixture, so a pointer left in place would dangle
        // as soon as the test object is destroyed.
        UI_Accelerators::SetInstance(nullptr);
    }
    // Joins a canvas to a new environment in both directions. The canvas gets a plain pointer, so
    // the caller has to hold the returned object for as long as the canvas is used.
    std::unique_ptr<VZSEditorEnvironment> Environment(const char* name, VL_View* view, CSceneView* canvas)
    {
        auto env = std::make_unique<VZSEditorEnvironment>(UT_String(name), drawingHandle, sceneHandle, view, canvas);
        canvas->SetEnvironment(env.get());
        return env;
    }
    // The drawing twin current with a drawing tool (or not).
    void DrawingCurrent(bool current, int toolId = 5)
    {
        // A tool id of 0 means no drawing tool in these tests, while the default 5 is simply one
        // that counts as a drawing tool.
        drawing->toolId = toolId;
        drawing->SetCurrentToolManager(current);
    }
    // Calls the observer method of the views directly, without going through an observable. Only
    // the camera and top views are told, so a test of the side view's reaction would have to call
    // it itself.
    void Notify(AS_DopeSheetUpdateData::Category category, AS_DopeSheetUpdateData::enNotifKind kind,
                AS_DopeSheetLevelObj* level = nullptr)
    {
        AS_DopeSheetUpdateData data;
        data.m_category = category;
        data.m_kind = kind;
        data.m_level = level;
        data.m_scene = project.scene;
        for (CSceneView* v : {static_cast<CSceneView*>(camera), static_cast<CSceneView*>(top)})
            v->OnUpdateDopeSheetObj(data);
    }

    ToolProject project;
    QObject actionOwner;
    UI_Accelerators accelerators;
    std::unique_ptr<SPO_SettingsMgr> settings;
    RecordingSceneTwin* scene = nullptr;
    RecordingDrawingTwin* drawing = nullptr;
    VZS_ToolManagerPtr sceneHandle, drawingHandle;
    CameraProbe* camera = nullptr;
    Probe<CSceneView>* top = nullptr;
    Probe<CSceneView>* side = nullptr;
    std::unique_ptr<VZSEditorEnvironment> cameraEnv, topEnv, sideEnv;
    // Members are destroyed in reverse order, so these canvases go before the environment pointers
    // declared above. TearDown has already emptied those by then.
    PixelCanvas shown{400, 300};
    PixelCanvas picking{400, 300};
    // Borrowed from the camera view and usable only while that view exists.
    StandInSceneAdapter* adapter = nullptr;
};

TEST_F(SceneViews, InputGoesToTheDrawingTwinOnlyInTheCameraViewWithADrawingToolCurrent)
{
    struct Row {
        bool drawingCurrent;
        int toolId;
        bool cameraToDrawing;
    };
    // The rows drop one condition at a time: first both hold, then the tool is no drawing tool,
    // then the drawing twin is not current.
    for (const Row& row : {Row{true, 5, true}, Row{true, 0, false}, Row{false, 5, false}}) {
        // The trace packs both inputs into one number: 15 for the first row, 10 for the second and
        // 5 for the third.
        SCOPED_TRACE(row.drawingCurrent * 10 + row.toolId);
        DrawingCurrent(row.drawingCurrent, row.toolId);
        // Asking a view for its tool manager also makes that view the scene manager's current one.
        // Starting from null shows whether this happened.
        scene->current = nullptr;
        DT_ToolManager* expectCamera =
            row.cameraToDrawing ? static_cast<DT_ToolManager*>(drawing) : static_cast<DT_ToolManager*>(scene);
        EXPECT_EQ(camera->GetToolManager(), expectCamera);
        // When the drawing twin gets the input, the scene manager must not be told of a new
        // current view, so the null set above has to survive.
        EXPECT_EQ(scene->current, row.cameraToDrawing ? nullptr : static_cast<CSceneViewInterface*>(camera));
        EXPECT_EQ(top->GetToolManager(), static_cast<DT_ToolManager*>(scene));
        EXPECT_EQ(scene->current, static_cast<CSceneViewInterface*>(top));
        EXPECT_EQ(side->GetToolManager(), static_cast<DT_ToolManager*>(scene));
        EXPECT_EQ(scene->current, static_cast<CSceneViewInterface*>(side));
    }
}

TEST_F(SceneViews, OverlayListsHaveTheirEntriesAndFirstOverlayIndex)
{
    EXPECT_EQ(camera->GetCanvas()->Count(), 7u);
    // The overlay start is the index of the first overlay entry: with 7 entries and a start of 6,
    // only the last one belongs to the overlay. The other views have 4 entries and a start of 3.
    EXPECT_EQ(camera->GetCanvas()->GetOverlayStart(), 6u);
    ASSERT_NE(camera->GetGridControl(), nullptr);
    ASSERT_NE(camera->GetOnionSkinControl(), nullptr);
    for (CSceneView* v : {static_cast<CSceneView*>(top), static_cast<CSceneView*>(side)}) {
        EXPECT_EQ(v->GetCanvas()->Count(), 4u);
        EXPECT_EQ(v->GetCanvas()->GetOverlayStart(), 3u);
        EXPECT_EQ(v->GetGridControl(), nullptr);
    }
    // One adapter per view, made for its render view; the onion skin in the
    // camera view only. A second first update keeps the lists.
    ASSERT_EQ(scene->adapters.size(), 3u);
    EXPECT_EQ(scene->adapters[0]->view, cameraEnv->GetView());
    EXPECT_EQ(scene->adapters[0]->onionSkin, camera->GetOnionSkinControl());
    EXPECT_EQ(scene->adapters[1]->view, topEnv->GetView());
    EXPECT_EQ(scene->adapters[1]->onionSkin, nullptr);
    // A view that appended its entries again would now hold 14 of them and would have asked the
    // scene twin for a fourth adapter.
    camera->OnInitialUpdate();
    EXPECT_EQ(camera->GetCanvas()->Count(), 7u);
    EXPECT_EQ(scene->adapters.size(), 3u);
}

TEST_F(SceneViews, AValidDrawingContextNeedsEveryCondition)
{
    struct Row {
        const char* name;
        bool current;
        int toolId;
        AS_DopeSheetLevelObj* level;
        bool decorations;
        bool valid;
    };
    // The first two rows are the valid ones, a vector and a page level. Each later row changes a
    // single input of the first, so a failure names the condition that was not checked.
    for (const Row& row : {Row{"all", true, 5, project.vector, true, true},
                           Row{"page", true, 5, project.page, true, true},
                           Row{"bitmap", true, 5, project.bitmap, true, false},
                           Row{"sound", true, 5, project.sound, true, false},
                           Row{"scene twin current", false, 5, project.vector, true, false},
                           Row{"no drawing tool", true, 0, project.vector, true, false},
                           Row{"decorations off", true, 5, project.vector, false, false}}) {
        SCOPED_TRACE(row.name);
        DrawingCurrent(row.current, row.toolId);
        project.Choose(row.level);
        camera->SetDrawSelectionAndDecorationNow(row.decorations);
        EXPECT_EQ(camera->IsValidDrawingContext(), row.valid);
        // The top and side views refuse even in the rows where the camera view accepts, so the
        // kind of view is a condition of its own.
        EXPECT_FALSE(top->IsValidDrawingContext());
        EXPECT_FALSE(side->IsValidDrawingContext());
    }
}

TEST_F(SceneViews, DrawingEntriesDrawUnderTheAdaptersPlacementInAValidContextOnly)
{
    DrawingCurrent(true);
    CGraphicOps& ops = *camera->GetGrOps();
    // Starting from the identity means that whatever matrix is found after Draw was set during
    // that call.
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    camera->Draw(ops);
    // Draw leaves the placement in the graphic operations instead of restoring the old matrix, and
    // the press handled below relies on it.
    EXPECT_EQ(ops.GetModelMatrix(), scene->placement);
    EXPECT_GE(adapter->draws, 1);

    // A press then reaches the drawing twin at the drawing coordinates the
    // placement gives: the placement moves a drawing point by (30, -20), then
    // doubles it (row vectors), so the world point is undone the other way.
    const UT_Point press(120, 90);
    GR_Point2d world;
    ops.DeviceToWorld(press, world);
    // This undoes the placement in reverse order, the doubling first and then the shift. The world
    // point (80, -40) gives 80 / 2 - 30 = 10 and -40 / 2 + 20 = 0, the drawing point (10, 0).
    const GR_Point2d expected(world.x / 2 - 30, world.y / 2 + 20);
    ASSERT_EQ(camera->GetToolManager(), static_cast<DT_ToolManager*>(drawing));
    // Points and pressures are passed as parallel arrays with one count, here a single element
    // each.
    float pressure = 1.0f;
    camera->GetToolManager()->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &press,
                                                &pressure, 1, PL_Window());
    // Asserted, not just expected, because the next lines index the first message.
    ASSERT_EQ(drawing->messages.size(), 1u);
    EXPECT_NEAR(drawing->messages[0].model.x, expected.x, 1e-4);
    EXPECT_NEAR(drawing->messages[0].model.y, expected.y, 1e-4);

    // Outside a valid context the entries leave the matrix as the adapter left it.
    camera->SetDrawSelectionAndDecorationNow(false);
    // A translation by (7, 7) cannot be confused with the scene twin's placement, so the final
    // matrix tells which of the two was applied last.
    adapter->placement = VS_Matrix::CreateTranslate(VS_Vector(7, 7, 0));
    ops.SetModelMatrix(VS_Matrix::CreateIdentity());
    camera->Draw(ops);
    EXPECT_EQ(ops.GetModelMatrix(), adapter->placement) << "only the stand-in adapter set it";
    EXPECT_NE(ops.GetModelMatrix(), scene->placement);

    // Without its camera view the scene manager lets no view draw its list.
    scene->camera = nullptr;
    // The adapter has already drawn in this test, so only an unchanged count shows that the last
    // Draw skipped it.
    const int before = adapter->draws;
    camera->Draw(ops);
    EXPECT_EQ(adapter->draws, before);
}

TEST_F(SceneViews, DrawOnTopIsToldToTheAdapterAndToggledThroughTheToolSettings)
{
    // The stand-in drawing twin is no drawing tool manager: nothing is told,
    // and the toggle's state is left alone.
    camera->Draw(*camera->GetGrOps());
    EXPECT_TRUE(adapter->drawingOnTop.empty());
    GUT_CmdUI untouched;
    // The command starts out checked: a handler that wrote false, and not only one that wrote
    // true, would be noticed.
    untouched.SetCheck(true, true);
    camera->OnUpdateShowCurrentDrawingOnTop(&untouched);
    EXPECT_TRUE(untouched.IsChecked());

    // With the drawing tool manager of the library.
    RecordingToolTable tools;
    auto* manager = new DT_DrawingToolManager(project.project.get());
    VZS_ToolManagerPtr handle(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager)));
    // A second camera view is needed because the fixture's one is bound to the recording drawing
    // twin through its environment.
    auto* view = new CameraProbe(project.project.get(), settings.get(), true, "CameraView");
    auto env = std::make_unique<VZSEditorEnvironment>(UT_String("Camera View"), handle, sceneHandle,
                                                      new VL_CameraView, view);
    // The environment comes first again: the first update finds the drawing tool manager through
    // it and hands it to the new adapter.
    view->SetEnvironment(env.get());
    view->OnInitialUpdate();
    view->GetCanvas()->SetWindow(PL_Window(), &shown);
    auto* own = static_cast<StandInSceneAdapter*>(view->GetSceneCanvasAdapter());
    EXPECT_EQ(own->drawingTools, manager);
    DT_ToolsSettings* toolSettings = manager->GrabToolSettings();
    ASSERT_NE(toolSettings, nullptr);
    for (bool on : {true, false}) {
        // Set explicitly in each pass, since the toggle at the end of the previous pass has
        // already flipped the setting.
        toolSettings->SetDrawOnTop(on);
        view->Draw(*view->GetGrOps());
        // Calling back() on an empty vector is undefined, so the test has to stop here if nothing
        // was told.
        ASSERT_FALSE(own->drawingOnTop.empty());
        EXPECT_EQ(own->drawingOnTop.back(), on);
        GUT_CmdUI cmd;
        view->OnUpdateShowCurrentDrawingOnTop(&cmd);
        EXPECT_EQ(cmd.IsChecked(), on);
        EXPECT_EQ(cmd.IsCheckedInMenu(), on);
        const int before = view->invalidations;
        view->OnShowCurrentDrawingOnTop();
        EXPECT_EQ(toolSettings->GetDrawOnTop(), !on);
        // One toggle asks for exactly one redraw, of the view that handled the command.
        EXPECT_EQ(view->invalidations, before + 1);
    }
    // The view's environment is released while the tool manager handle and the tool table declared
    // above are still alive.
    env.reset();
}

TEST_F(SceneViews, WidePickingPrefersHigherPrioritiesThenEarlierOffsetsThenTheCentre)
{
    using Mark = StandInSceneAdapter::Mark;
    // The expected names are for a wide pick and for a pick of the exact pixel; an empty name
    // means that nothing is hit.
    struct Row {
        const char* name;
        std::vector<Mark> marks;
        const char* wide;
        const char* narrow;
    };
    const int x = 50, y = 40;
    // Wide picking reaches two pixels in each direction. In the first row the mark at (48, 40) has
    // priority 3 and beats the one at (50, 40) with priority 1, while a narrow pick sees only the
    // latter. In the second row both neighbours have priority 2 and the offset tried first
    // decides.
    const std::vector<Row> rows = {
        {"higher two pixels left", {{x, y, 1, "low"}, {x - 2, y, 3, "high"}}, "high", "low"},
        {"equal neighbours: earlier offset", {{x + 1, y, 2, "right"}, {x, y - 1, 2, "above"}}, "above", ""},
        {"centre wins ties", {{x, y, 2, "centre"}, {x - 1, y, 2, "left"}}, "centre", "centre"},
        {"lower neighbour loses", {{x, y, 3, "centre"}, {x + 1, y + 1, 2, "diag"}}, "centre", "centre"},
        {"corner alone", {{x - 2, y - 2, 1, "corner"}}, "corner", ""},
        {"three pixels away is out of reach", {{x + 3, y, 9, "far"}}, "", ""},
        {"nothing", {}, "", ""},
    };
    // The cast yields null both for a null pick and for a foreign type, so either one turns into
    // the empty name.
    auto name = [](CScenePickableInterface* p) {
        auto* s = dynamic_cast<ScenePickable*>(p);
        return std::string(s ? s->name : "");
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        adapter->marks = row.marks;
        // Drawing the shown canvas gives it a new stamp. Without this step the picking image of
        // the previous row would be reused and the new marks would never be painted.
        shown.BeginDraw(true, false, false); // the view drew: the picking image is stale
        shown.EndDraw(false);
        EXPECT_EQ(name(camera->PerformPicking(UT_Point(x, y), true)), row.wide);
        EXPECT_EQ(name(camera->PerformPicking(UT_Point(x, y), false)), row.narrow);
    }
}

TEST_F(SceneViews, ThePickingImageIsRebuiltOncePerDrawingStamp)
{
    adapter->marks = {{10, 10, 1, "a"}};
    EXPECT_NE(camera->PerformPicking(UT_Point(10, 10), false), nullptr);
    EXPECT_NE(camera->PerformPicking(UT_Point(10, 10), true), nullptr);
    EXPECT_TRUE(camera->BuildPickingCanvas());
    // Two picks and an explicit build share one rendering, because the shown canvas was not drawn
    // in between.
    EXPECT_EQ(adapter->pickingDraws, 1);
    camera->Draw(*camera->GetGrOps()); // draws the shown canvas again
    EXPECT_NE(camera->PerformPicking(UT_Point(10, 10), false), nullptr);
    EXPECT_EQ(adapter->pickingDraws, 2);
    // Rendering the picking image switches the pick mode on; it has to be off again afterwards, or
    // the next normal draw would run in picking mode.
    EXPECT_EQ(camera->GetGrOps()->m_pickMode, CGraphicOps::NoPicking);

    // Without a picking canvas nothing can be picked.
    camera->SetVisualPickingCanvas(nullptr);
    // The shown canvas is drawn again so that the image built earlier is out of date and cannot
    // answer the pick.
    camera->Draw(*camera->GetGrOps());
    EXPECT_FALSE(camera->BuildPickingCanvas());
    EXPECT_EQ(camera->PerformPicking(UT_Point(10, 10), true), nullptr);
}

TEST_F(SceneViews, ScrollGeometryFollowsTheScaleZoomAndRotation)
{
    const double K = CSceneView::ScrollScale();
    EXPECT_NEAR(K, 56.12318541, 1e-8);
    int min = 0, max = 0;
    top->GetWorldHorizontalMinMaxRange(min, max);
    // The world is symmetric about zero and has the same limits in both directions, whatever the
    // shape of the window.
    EXPECT_EQ(min, -56100);
    EXPECT_EQ(max, 56100);
    top->GetWorldVerticalMinMaxRange(min, max);
    EXPECT_EQ(min, -56100);
    EXPECT_EQ(max, 56100);

    VL_View* view = topEnv->GetView();
    for (int level : {0, 3, -4}) {
        SCOPED_TRACE(level);
        view->SetZoomLevel(level);
        const double zoom = view->GetCurrentZoomFactor();
        // Narrowed to float before the truncations below, so that the expected integers are cut
        // from the same rounded value.
        const float s = float(K / zoom);
        int w = 0, h = 0;
        top->GetGrOps()->SetWindowCoord(0, 0, 400, 300);
        top->GetCanvasDimension(w, h);
        // The longer window side gets the full size and the shorter one its share. For a zoom
        // factor of 1, s is about 56.12, so a window of 400 by 300 gives w = 56 and h = int(42.09)
        // = 42.
        EXPECT_EQ(w, int(s));
        EXPECT_EQ(h, int(s * 300.0f / 400.0f));
        // With a portrait window the roles swap: the height takes the full size and the width is
        // scaled down.
        top->GetGrOps()->SetWindowCoord(0, 0, 300, 400);
        top->GetCanvasDimension(w, h);
        EXPECT_EQ(h, int(s));
        EXPECT_EQ(w, int(s * 300.0f / 400.0f));
        // The scroll step shrinks as the zoom grows but never falls below 1: a factor of 80 gives
        // 2, 150 gives 1, and 400 would give 0 and is raised to 1.
        const int n = int(200.0 / zoom);
        EXPECT_EQ(top->GetHorizontalUnitIncrement(), n >= 2 ? n : 1);
        EXPECT_EQ(top->GetVerticalUnitIncrement(), n >= 2 ? n : 1);
    }

    // Positions: the offset is scaled by 40 K and turned by the rotation.
    view->SetZoomLevel(0);
    for (double rotation : {0.0, 90.0, -30.0}) {
        SCOPED_TRACE(rotation);
        view->SetRotation(rotation);
        top->SetCanvasPosition(1000, 500);
        // The offset is turned against the view's rotation. Position (1000, 500) gives (-1000,
        // 500) unrotated and (500, 1000) at 90 degrees, before the division by 40 K, which is
        // about 2244.9.
        const double r = -rotation * 3.14159265358979323846 / 180.0;
        const double vx = -1000 * std::cos(r) - 500 * std::sin(r);
        const double vy = -1000 * std::sin(r) + 500 * std::cos(r);
        EXPECT_NEAR(view->GetViewOffset().x, vx / (40 * K), 1e-9);
        EXPECT_NEAR(view->GetViewOffset().y, vy / (40 * K), 1e-9);
        int x = 0, y = 0;
        top->GetCanvasPosition(x, y);
        // Positions are integers while the offset is floating point, so a round trip may be off by
        // one.
        EXPECT_NEAR(x, 1000, 1);
        EXPECT_NEAR(y, 500, 1);
        // In a rotated view one scroll axis can affect both offset components. Setting the
        // horizontal position must therefore recompute the offset from both coordinates and keep
        // the vertical one.
        top->SetHorizontalCanvasPosition(-200);
        top->GetCanvasPosition(x, y);
        EXPECT_NEAR(x, -200, 1);
        EXPECT_NEAR(y, 500, 1);
        top->SetVerticalCanvasPosition(300);
        top->GetCanvasPosition(x, y);
        EXPECT_NEAR(x, -200, 1);
        EXPECT_NEAR(y, 300, 1);
    }
    // The count runs from the construction of the view, so it covers the zoom and rotation changes
    // above as well.
    EXPECT_EQ(top->invalidations, 0) << "setting the position requests no redraw";
}

TEST_F(SceneViews, ValidatePositionClampsIntoTheRangeTheMinimumLast)
{
    VL_View* view = topEnv->GetView();
    view->SetRotation(0);
    view->SetZoomLevel(0);
    int w = 0, h = 0;
    top->GetGrOps()->SetWindowCoord(0, 0, 400, 300);
    top->GetCanvasDimension(w, h);
    // One coordinate lies above its maximum and the other below its minimum, so a single call
    // exercises both clamps.
    top->SetCanvasPosition(60000, -70000);
    top->ValidatePosition();
    int x = 0, y = 0;
    top->GetCanvasPosition(x, y);
    // The position is the canvas's near edge, so its upper limit is the world's maximum less the
    // canvas width.
    EXPECT_NEAR(x, 56100 - w, 1);
    EXPECT_NEAR(y, -56100, 1);

    // Inside the range nothing moves.
    top->SetCanvasPosition(100, 200);
    const GR_Point2d before = view->GetViewOffset();
    top->ValidatePosition();
    // Compared exactly: a position inside the range must not drift through a conversion to
    // integers and back.
    EXPECT_EQ(view->GetViewOffset().x, before.x);
    EXPECT_EQ(view->GetViewOffset().y, before.y);

    // A canvas larger than the world lands at the minimum.
    auto* huge = new HugeView(project.project.get(), settings.get(), false, "TopView");
    auto env = Environment("Top View", new VL_TopView, huge);
    // The upper limits are 56100 - 200000 = -143900 and 56100 - 150000 = -93900, both below the
    // minimum. Clamping to the maximum first and to the minimum last therefore ends at -56100; the
    // other order would leave the position outside the world.
    huge->SetCanvasPosition(3000, -4000);
    huge->ValidatePosition();
    huge->GetCanvasPosition(x, y);
    EXPECT_NEAR(x, -56100, 1);
    EXPECT_NEAR(y, -56100, 1);
}

TEST_F(SceneViews, DopeSheetNotificationsRedrawBindCamerasAndDirtyPegPaths)
{
    Notify(AS_DopeSheetUpdateData::SceneCategory, AS_DopeSheetUpdateData::CurrentSceneChanging);
    EXPECT_EQ(camera->invalidations, 0);
    EXPECT_EQ(top->invalidations, 0);

    // Scene kind 1 unbinds the camera, kinds 2 and 5 bind the scene's current one.
    auto* sceneCamera = dynamic_cast<AS_CameraLevelObj*>(project.scene->GetCurrentCamera());
    ASSERT_NE(sceneCamera, nullptr);
    // The removing notice comes before each binding kind, so the camera is null beforehand and
    // cannot be a leftover of the previous step. Only the first entry names std::pair; the braced
    // ones convert to the type deduced from it.
    for (auto [kind, bound] : {std::pair{AS_DopeSheetUpdateData::SceneRemoving, false},
                               {AS_DopeSheetUpdateData::SceneRemoved, true},
                               {AS_DopeSheetUpdateData::SceneRemoving, false},
                               {AS_DopeSheetUpdateData::CurrentSceneChanged, true}}) {
        const int before = camera->invalidations;
        Notify(AS_DopeSheetUpdateData::SceneCategory, kind);
        EXPECT_EQ(cameraEnv->GetView()->GetCamera(), bound ? sceneCamera : nullptr) << kind;
        EXPECT_EQ(topEnv->GetView()->GetCamera(), bound ? sceneCamera : nullptr) << kind;
        EXPECT_EQ(camera->invalidations, before + 1);
    }

    // A motion point changed on a peg: its path is computed again.
    auto* peg = AS_PegLevelObj::BuildPeg(UT_String("P"), project.scene->GetNextLevelId(), 10);
    ASSERT_TRUE(project.scene->AddLevel(peg, false));
    C3DFunction* path = peg->GetPegMotionPath();
    ASSERT_NE(path, nullptr);
    // Evaluating the path computes it and clears its dirty flag. The assertion below secures this
    // starting point, without which the later checks would prove nothing.
    path->ValueAt(1.0);
    ASSERT_FALSE(path->IsDirty());
    Notify(AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::CameraChanged, peg);
    EXPECT_FALSE(path->IsDirty()) << "another kind";
    // The right kind with a drawing level instead of the peg: the notice concerns another element,
    // so the peg's path must stay as it is.
    Notify(AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::SplinePointChanged, project.vector);
    EXPECT_FALSE(path->IsDirty()) << "another element";
    // Read only now, because the two notifications above may have asked for redraws themselves.
    const int before = top->invalidations;
    Notify(AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::SplinePointChanged, peg);
    EXPECT_TRUE(path->IsDirty());
    EXPECT_EQ(top->invalidations, before + 1);

    // Every other notification redraws.
    const int count = top->invalidations;
    Notify(AS_DopeSheetUpdateData::TimingCategory, AS_DopeSheetUpdateData::TimingChanged);
    Notify(AS_DopeSheetUpdateData::PreferencesCategory, AS_DopeSheetUpdateData::NoKind);
    EXPECT_EQ(top->invalidations, count + 2);
}

TEST_F(SceneViews, CellAndSettingsNotificationsRedrawByKind)
{
    // Going through the kinds by number covers the silent ones too: 1 and 7 cause no redraw, while
    // 0 and 2 to 6 cause one each.
    for (int kind = 0; kind <= 7; ++kind) {
        const int before = top->invalidations;
        AS_CellIteratorObserverData data(static_cast<AS_CellIteratorObserverData::State>(kind));
        top->OnUpdateCellIterator(data);
        const bool redraws = kind == 0 || (kind >= 2 && kind <= 6);
        EXPECT_EQ(top->invalidations, before + (redraws ? 1 : 0)) << kind;
    }
    for (int kind = 0; kind <= 10; ++kind) {
        const int before = top->invalidations;
        top->OnUpdateSPSettings(SPO_SettingsUpdateData(kind));
        // Kinds 6, 7 and 8 are the silent ones here; 0 to 5 and 9 and 10 redraw.
        const bool redraws = kind < 6 || kind > 8;
        EXPECT_EQ(top->invalidations, before + (redraws ? 1 : 0)) << kind;
    }
    // The settings manager reaches the views.
    const int before = camera->invalidations;
    // Unlike the direct calls above, this goes through the settings manager and so proves that the
    // view is registered with it. Kind 2 is one of those that redraw.
    settings->UpdateAllObserver(nullptr, SPO_SettingsUpdateData(2));
    EXPECT_EQ(camera->invalidations, before + 1);
}

TEST_F(SceneViews, TheTargetAspectComesFromTheCamera)
{
    auto* sceneCamera = dynamic_cast<AS_CameraLevelObj*>(project.scene->GetCurrentCamera());
    ASSERT_NE(sceneCamera, nullptr);
    // Without a camera there is no size to divide, and the ratio falls back to 1.
    cameraEnv->GetView()->SetCamera(nullptr);
    EXPECT_EQ(camera->GetTargetAspectRatio(), 1.0);
    cameraEnv->GetView()->SetCamera(sceneCamera);
    sceneCamera->SetWidth(640);
    sceneCamera->SetHeight(480);
    EXPECT_DOUBLE_EQ(camera->GetTargetAspectRatio(), 4.0 / 3.0);
    sceneCamera->SetWidth(1920);
    sceneCamera->SetHeight(1080);
    EXPECT_DOUBLE_EQ(camera->GetTargetAspectRatio(), 16.0 / 9.0);
}

TEST_F(SceneViews, TheCameraViewRunsTheDrawingOrTheCameraMenuByDrawingContext)
{
    ASSERT_NE(camera->GetCameraPopupMenu(), nullptr);
    ASSERT_NE(camera->GetDrawingPopupMenu(), nullptr);
    EXPECT_NE(camera->GetCameraPopupMenu(), camera->GetDrawingPopupMenu());
    DrawingCurrent(true);
    camera->Context(QPoint(300, 200));
    EXPECT_EQ(camera->ran, camera->GetDrawingPopupMenu());
    EXPECT_EQ(camera->at, QPoint(300, 200));
    // Qt offers an ignored context menu event to the parent widget, so the view has to accept it
    // or a second menu could follow.
    EXPECT_TRUE(camera->accepted);
    DrawingCurrent(false);
    camera->Context(QPoint(310, 210));
    EXPECT_EQ(camera->ran, camera->GetCameraPopupMenu());
    // The drawing twin is current again but the sound level cannot be drawn on. The camera menu
    // shows that the choice follows the full drawing context and not just the current manager.
    DrawingCurrent(true);
    project.Choose(project.sound);
    camera->Context(QPoint(310, 210));
    EXPECT_EQ(camera->ran, camera->GetCameraPopupMenu());
}

TEST_F(SceneViews, SceneBackgroundToggleAndItsTexts)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The preferences are a singleton shared with other tests. This test uses only non-fatal
    // checks, so the line that restores the value is reached even after a failure.
    const bool saved = prefs->m_useSceneBGColorInSV;
    for (bool start : {false, true}) {
        prefs->m_useSceneBGColorInSV = start;
        GUT_CmdUI cmd;
        camera->OnUpdateShowSceneBGColor(&cmd);
        EXPECT_EQ(cmd.IsChecked(), start);
        // The state is not repeated as a tick in the menu, unlike the drawing-on-top toggle, where
        // both follow the setting.
        EXPECT_FALSE(cmd.IsCheckedInMenu());
        EXPECT_EQ(cmd.GetText().ToQString(),
                  start ? QString("Show &Scene Background Colour") : QString("Hide &Scene Background Colour"));
        const int before = top->invalidations;
        camera->OnShowSceneBGColor();
        EXPECT_EQ(prefs->m_useSceneBGColorInSV, !start);
        EXPECT_EQ(top->invalidations, before + 1) << "the preferences notice reaches every view";
    }
    prefs->m_useSceneBGColorInSV = saved;
}

TEST_F(SceneViews, CentreOnMouseWaitsForAToolInUse)
{
    VL_View* view = cameraEnv->GetView();
    // The offset is not zero, so a reset of the view would be noticed as well as a move to the
    // mouse. 0.25 is exact in binary, which allows the comparison for equality.
    view->SetViewOffset(0.25, 0.25);
    drawing->inUse = true;
    camera->OnCenterOnMouse();
    EXPECT_EQ(view->GetViewOffset().x, 0.25);
    EXPECT_EQ(view->GetViewOffset().y, 0.25);
}

} // namespace
