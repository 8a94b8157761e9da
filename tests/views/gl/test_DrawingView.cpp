// The drawing view in a real window on a real project and drawing tool
// manager: its overlay list and draw order, the current drawing washed out
// under shown strokes, the scroll geometry, the status bar, the observers,
// the colour edit, the popup menu and the scene-background command.
#include "views/ToolTestSupport.h"
#include "views/gl/CanvasTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "render/CGraphicOpsRend.h"
#include "render/overlays/GR_OnionSkin.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "views/canvas/CCanvasObjAdapter.h"
#include "views/canvas/CDrawingView.h"
#include "views/canvas/CStaticLightTableInterface.h"
#include "views/grid/CGridControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// What the overlay list drew, in order.
std::vector<std::string>& Log()
{
    // One log for the whole program, written by the recording tools and light tables below. A
    // window's first paint writes to it as well, so a test clears it right before the draw it
    // wants to examine.
    static std::vector<std::string> log;
    return log;
}

// A tool that says when it draws the current drawing and its feedback, and
// which wash the current drawing was drawn under (-1 for none).
class DrawingTool : public RecordingTool {
public:
    using RecordingTool::RecordingTool;
    // The wash is read from the transform that is active during this very call, since the view
    // takes it off again after the drawing. A missing transform, or one of another class, makes
    // the cast null and is recorded as -1.
    bool DrawCurrentDrawing(CGraphicOps& ops) override
    {
        Log().push_back("current drawing");
        const auto* wash = dynamic_cast<const GR_GraphicOpsWashColorTransform*>(ops.GetColorTransform());
        lastWash = wash ? wash->GetFactor() : -1.0f;
        return drawsCurrent;
    }
    void Draw(CGraphicOps&) override { Log().push_back("tool feedback"); }

    // Starts at a value that is neither -1 nor 0.85, so a tool that was never asked to draw cannot
    // pass for either result.
    float lastWash = 0.0f;
    bool drawsCurrent = true;
};

class DrawingToolTable {
public:
    // Fills the shared tool table with a recording tool for each listed id; 14 and 17 get no row.
    // The lambda runs later, when a tool is asked for, so it holds its own copy of the id. Rows
    // are cleared on both sides, so no test leaves its tools to the next.
    DrawingToolTable()
    {
        DT_ToolTable& table = DT_ToolTable::Instance();
        table.Clear();
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25})
            table.AddRow(1, id, [id](DT_ToolContext& context) -> CDrawTool* {
                return new DrawingTool(&context, id, MaskOfTool(id), true);
            });
    }
    ~DrawingToolTable() { DT_ToolTable::Instance().Clear(); }
};

class LightTable : public CStaticLightTableInterface {
public:
    void SetCanvas(CCanvas* c) override { canvas = c; }
    void DrawUnderlay(CGraphicOps& ops) override
    {
        Log().push_back("light table under");
        // The renderer's canvas is bound only for the length of a window paint, so it has to be
        // noted from inside the drawing call; looking at it afterwards would give null. Of can
        // answer null too, and drawnOn is then null.
        const CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
        drawnOn = part ? part->GetVisualCanvas() : nullptr;
    }
    void DrawOverlay(CGraphicOps&) override { Log().push_back("light table over"); }
    // The result serves as an identity: it is compared with what the view hands out and is not
    // dereferenced here. It does not point to a real control object.
    DS_StaticLightTableControl* GetControl() override { return reinterpret_cast<DS_StaticLightTableControl*>(this); }
    CCanvas* canvas = nullptr;
    VS_Canvas* drawnOn = nullptr;
};

// Installs a light-table maker for its lifetime.
class LightTableMaker {
public:
    // The installed function captures this, so the destructor replaces it with an empty one before
    // the object goes. The tests declare the maker ahead of the window, which is therefore
    // destroyed first. made points to the latest table and does not own it.
    LightTableMaker()
    {
        CStaticLightTableInterface::InstallMaker([this] {
            made = new LightTable;
            return made;
        });
    }
    ~LightTableMaker() { CStaticLightTableInterface::InstallMaker({}); }
    LightTable* made = nullptr;
};

class Manager : public DT_DrawingToolManager {
public:
    using DT_DrawingToolManager::DT_DrawingToolManager;
    using DT_DrawingToolManager::SetToolInUse;
};

class TestDrawingView : public CDrawingView {
public:
    using CDrawingView::CDrawingView;
    void ShowStatus(const UT_String& first, const UT_String& second) override
    {
        status.emplace_back(first.ToQString(), second.ToQString());
    }
    void InvalidateCanvas() override
    {
        ++invalidations;
        CDrawingView::InvalidateCanvas();
    }
    std::vector<std::pair<QString, QString>> status;
    int invalidations = 0;
};

// The drawing view of an environment named "Drawing View" with a real drawing
// tool manager, in a top-level window; its overlay list draws on a raster
// canvas of the window's size.
class DrawingWindow {
public:
    // The default render view is made anew for each call and handed to the environment, which
    // deletes it together with the drawing view. With show false the window is fully wired but has
    // not painted, which suits tests that count invalidations or set the window coordinates
    // themselves.
    explicit DrawingWindow(bool show = true, VL_View* renderView = new VL_DrawingView)
    {
        Log().clear();
        manager = new Manager(project.project.get());
        manager->SetTwinToolManager(static_cast<VZS_ToolManager*>(&twin));
        twin.SetTwinToolManager(static_cast<VZS_ToolManager*>(manager));
        manager->SetCurrentToolManager(true);
        view = new TestDrawingView(project.project.get(), "DrawingView");
        environment = std::make_unique<VZSEditorEnvironment>(
            UT_String(QCoreApplication::translate("MainApplication", "Drawing View")),
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(manager)), renderView, view);
        view->SetEnvironment(environment.get());
        manager->SetDrawingView(view);
        top = std::make_unique<QWidget>();
        top->resize(240, 200);
        auto* layout = new QVBoxLayout(top.get());
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new VZSCanvasGL(top.get());
        layout->addWidget(canvas);
        canvas->delegate = view;
        paper.Create(240, 200, 32);
        view->SetVisualCanvas(&paper);
        view->SetCanvasWidget(canvas);
        // Has to come after the environment, the tool manager, the raster canvas and the widget
        // are in place: this call fills the overlay list, whose entries point to the manager and
        // the controls, and binds those controls to the list.
        view->OnInitialUpdate();
        if (show)
            Show();
    }
    void Show()
    {
        top->show();
        top->activateWindow();
        VZ_WAIT_TRUE(view->HasPainted());
    }
    ~DrawingWindow()
    {
        // The manager is held by the environment, so it must be told to let go of the current
        // drawing before the environment is reset. The environment takes the view with it, and the
        // widgets go last.
        manager->SetCurrentDrawing(nullptr);
        environment.reset();
        top.reset();
    }
    DrawingTool* Tool() const { return dynamic_cast<DrawingTool*>(manager->GetDrawingTool()); }
    VL_View* RenderView() const { return environment->GetView(); }

    // The order of these members matters: the project and the tool table exist before the
    // constructor body makes the manager, and as members are destroyed in reverse, they are still
    // there when the environment and the widgets go.
    GatewayDouble gateway;
    ToolProject project;
    DrawingToolTable table;
    PlainManager twin{"ScenePlanningToolManager"};
    SR_BitMapCanvasQImage paper;
    Manager* manager = nullptr;
    TestDrawingView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
    std::unique_ptr<QWidget> top;
    VZSCanvasGL* canvas = nullptr;
};

// Gives null when entry i is missing the expected adapter type, so the null checks in the list
// test also check the type. This form is for entries that call a chosen member function of their
// object; ObjectAt is for entries that stand for the object as a whole.
template <class T>
const CCanvasObjFunctionAdapter<T>* FunctionAt(CCanvas* list, size_t i)
{
    return dynamic_cast<const CCanvasObjFunctionAdapter<T>*>(list->GetCanvasObj(i));
}

template <class T>
const CCanvasObjAdapter<T>* ObjectAt(CCanvas* list, size_t i)
{
    return dynamic_cast<const CCanvasObjAdapter<T>*>(list->GetCanvasObj(i));
}

// ---------------------------------------------------------------- overlay list

TEST(DrawingView, TheOverlayListHoldsTheNineDrawersInOrderWithFirstOverlaySix)
{
    LightTableMaker maker;
    DrawingWindow win(false);
    ASSERT_NE(maker.made, nullptr);
    CCanvas* list = win.view->GetCanvas();
    ASSERT_EQ(list->Count(), 9u);
    // Entries 0 to 5 are the grid and light table underlays, the automatic light table, the onion
    // skin, the current drawing and the tools' drawing overlay. Entries 6 to 8 are the light table
    // and grid overlays and the tool manager, and they can be drawn alone from this index.
    EXPECT_EQ(list->GetOverlayStart(), 6u);
    CGridControl* grid = win.view->GetGridControl();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWorldSize(), 5000);
    CStaticLightTableInterface* slt = maker.made;
    DT_DrawingToolManager* tools = win.manager;

    const auto* g0 = FunctionAt<CGridControl>(list, 0);
    ASSERT_NE(g0, nullptr);
    EXPECT_EQ(g0->GetObject(), grid);
    EXPECT_EQ(g0->GetFunction(), &CGridControl::DrawUnderlay);
    const auto* s1 = FunctionAt<CStaticLightTableInterface>(list, 1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->GetObject(), slt);
    EXPECT_EQ(s1->GetFunction(), &CStaticLightTableInterface::DrawUnderlay);
    const auto* a2 = ObjectAt<CAutoLightTableControl>(list, 2);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->GetObject(), win.view->GetAutoLightTableControl());
    const auto* o3 = ObjectAt<COnionSkinControl>(list, 3);
    ASSERT_NE(o3, nullptr);
    EXPECT_EQ(o3->GetObject(), win.view->GetOnionSkinControl());
    EXPECT_NE(o3->GetObject(), nullptr);
    auto* current = dynamic_cast<VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter*>(list->GetCanvasObj(4));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, win.view->GetCellIteratorCanvasAdapter());
    EXPECT_EQ(current->GetToolManager(), tools);
    EXPECT_FALSE(current->m_drawFlag);
    const auto* d5 = FunctionAt<DT_DrawingToolManager>(list, 5);
    ASSERT_NE(d5, nullptr);
    EXPECT_EQ(d5->GetObject(), tools);
    EXPECT_EQ(d5->GetFunction(), &DT_DrawingToolManager::DrawDrawingOverlay);
    const auto* s6 = FunctionAt<CStaticLightTableInterface>(list, 6);
    ASSERT_NE(s6, nullptr);
    EXPECT_EQ(s6->GetObject(), slt);
    EXPECT_EQ(s6->GetFunction(), &CStaticLightTableInterface::DrawOverlay);
    const auto* g7 = FunctionAt<CGridControl>(list, 7);
    ASSERT_NE(g7, nullptr);
    EXPECT_EQ(g7->GetObject(), grid);
    EXPECT_EQ(g7->GetFunction(), &CGridControl::DrawOverlay);
    const auto* t8 = ObjectAt<DT_DrawingToolManager>(list, 8);
    ASSERT_NE(t8, nullptr);
    EXPECT_EQ(t8->GetObject(), tools);

    // The controls are bound to the list; a disconnect unbinds them and a
    // second attachment binds them again without refilling the list.
    EXPECT_EQ(slt->GetControl(), win.view->GetStaticLightTableControl());
    EXPECT_EQ(maker.made->canvas, list);
    EXPECT_EQ(win.view->GetOnionSkinControl()->GetCanvas(), list);
    EXPECT_EQ(win.view->GetAutoLightTableControl()->GetCanvas(), list);
    win.view->OnDisconnect();
    EXPECT_EQ(maker.made->canvas, nullptr);
    EXPECT_EQ(win.view->GetOnionSkinControl()->GetCanvas(), nullptr);
    EXPECT_EQ(win.view->GetAutoLightTableControl()->GetCanvas(), nullptr);
    win.view->OnInitialUpdate();
    EXPECT_EQ(list->Count(), 9u);
    // The same adapter pointer at index 4 shows that the second attachment kept the entries; a
    // refill would have doubled the count or replaced this object.
    EXPECT_EQ(list->GetCanvasObj(4), current);
    EXPECT_EQ(maker.made->canvas, list);
}

TEST(DrawingView, TheListDrawsBottomToTopAndAToolLayerIsCoveredByTheLastThreeOnly)
{
    LightTableMaker maker;
    DrawingWindow win;
    ASSERT_NE(win.Tool(), nullptr);
    // The window's first paint has already written to the log. Of the nine entries, just the light
    // table and the tool record themselves, so a full draw gives four lines; from index 6 on, two
    // of them remain, entries 6 and 8.
    Log().clear();
    win.view->Draw(*win.view->GetGrOps());
    EXPECT_EQ(Log(), (std::vector<std::string>{"light table under", "current drawing", "light table over",
                                               "tool feedback"}));
    Log().clear();
    ASSERT_TRUE(win.view->GetCanvas()->DrawFrom(*win.view->GetGrOps(), win.view->GetCanvas()->GetOverlayStart()));
    EXPECT_EQ(Log(), (std::vector<std::string>{"light table over", "tool feedback"}));
}

TEST(DrawingView, WithoutALightTableMakerNothingOfItIsDrawn)
{
    DrawingWindow win;
    EXPECT_EQ(win.view->GetStaticLightTable(), nullptr);
    EXPECT_EQ(win.view->GetStaticLightTableControl(), nullptr);
    Log().clear();
    win.view->Draw(*win.view->GetGrOps());
    EXPECT_EQ(Log(), (std::vector<std::string>{"current drawing", "tool feedback"}));
}

// The wash lies around the drawing of the current drawing alone and depends on the manager's
// stroke flag, which the command toggles. Comparing the transform before and after shows that the
// draw leaves nothing behind in the shared graphics object.
TEST(DrawingView, TheCurrentDrawingIsWashedAtPoint85WhileStrokesAreShown)
{
    DrawingWindow win;
    CGraphicOps& ops = *win.view->GetGrOps();
    GR_GraphicOpsColorTransform* before = ops.GetColorTransform();
    ASSERT_FALSE(win.manager->GetShowStroke());
    win.view->Draw(ops);
    EXPECT_EQ(win.Tool()->lastWash, -1.0f);

    win.manager->OnCommandShowHideStroke();
    ASSERT_TRUE(win.manager->GetShowStroke());
    win.view->Draw(ops);
    EXPECT_FLOAT_EQ(win.Tool()->lastWash, 0.85f);
    // The scope gives the previous transform back.
    EXPECT_EQ(ops.GetColorTransform(), before);
    win.manager->OnCommandShowHideStroke();
    EXPECT_FALSE(win.manager->GetShowStroke());
}

// ---------------------------------------------------------------- render context

TEST(DrawingView, TheRendererDrawsWithTheEnvironmentsViewAndLosesTheCanvasOnDisconnect)
{
    LightTableMaker maker;
    DrawingWindow win;
    CGraphicOpsRend* part = CGraphicOpsRend::Of(*win.view->GetGrOps());
    ASSERT_NE(part, nullptr);
    // A paint draws on the list's canvas and gives the previous one back.
    EXPECT_EQ(maker.made->drawnOn, &win.paper);
    // The two ways of drawing differ here. A paint of the window puts back the canvas that was
    // bound before, which is null. A direct call of Draw, as below, leaves the list's canvas bound
    // until OnDisconnect clears it.
    EXPECT_EQ(part->GetVisualCanvas(), nullptr);
    EXPECT_EQ(part->m_view, win.RenderView());
    EXPECT_TRUE(win.view->GetGrOps()->IsInDrawingMode());
    win.view->Draw(*win.view->GetGrOps());
    EXPECT_EQ(part->GetVisualCanvas(), &win.paper);
    win.view->OnDisconnect();
    EXPECT_EQ(part->GetVisualCanvas(), nullptr);
    win.view->SetEnvironment(nullptr);
    EXPECT_EQ(part->m_view, nullptr);
    win.view->SetEnvironment(win.environment.get());
    EXPECT_EQ(part->m_view, win.RenderView());
}

// ---------------------------------------------------------------- scroll geometry

TEST(DrawingView, ScrollGeometryFollowsZoomAndWindowShape)
{
    DrawingWindow win(false);
    VL_View* render = win.RenderView();
    struct Row {
        double factor;
        int w, h;
        int width, height, increment;
    };
    // The longer side of the window gets the world size 5000 divided by the factor, the shorter
    // one its share by the window's shape, and fractions are cut. For factor 100 and 400 x 300
    // this is 50 and 37.5, so 37; for factor 2 and 200 x 400 the height is 2500 and the width
    // 1250. The increments match 200 divided by the factor: 0.94 gives 212.8, so 212, and 101
    // gives 1.98, so 1.
    const Row rows[] = {
        {100.0, 400, 300, 50, 37, 2},   {101.0, 400, 300, 49, 37, 1},   {1.0, 400, 300, 5000, 3750, 200},
        {1.0, 300, 300, 5000, 5000, 200}, {0.94, 300, 300, 5319, 5319, 212}, {2.0, 200, 400, 1250, 2500, 100},
        {150.0, 300, 200, 33, 22, 1},   {66.0, 200, 200, 75, 75, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.factor << " " << row.w << "x" << row.h);
        // With zoom level 0 the base zoom is the whole scale, so the row's factor arrives
        // unchanged in GetScale. The window below starts at (10, 20) to show that its size counts
        // and not its corner.
        render->CurrentViewPoint().baseZoom = row.factor;
        render->SetZoomLevel(0);
        win.view->GetGrOps()->SetWindowCoord(10, 20, 10 + row.w, 20 + row.h);
        EXPECT_DOUBLE_EQ(win.view->GetScale(), row.factor);
        int width = 0, height = 0;
        win.view->GetCanvasDimension(width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        EXPECT_EQ(win.view->GetHorizontalUnitIncrement(), row.increment);
        EXPECT_EQ(win.view->GetVerticalUnitIncrement(), row.increment);
    }
    int min = 0, max = 0;
    win.view->GetWorldHorizontalMinMaxRange(min, max);
    EXPECT_EQ(min, -5000);
    EXPECT_EQ(max, 5000);
    static_cast<VL_DrawingView*>(render)->m_fieldSize = 3000;
    win.view->GetWorldVerticalMinMaxRange(min, max);
    EXPECT_EQ(min, -3000);
    EXPECT_EQ(max, 3000);
    EXPECT_EQ(win.view->GetWorldSize(), 3000.0);
}

TEST(DrawingView, AnyOtherRenderViewHasTheWorldSize5000)
{
    DrawingWindow win(false, new VL_CameraView);
    EXPECT_EQ(win.view->GetWorldSize(), 5000.0);
    int min = 0, max = 0;
    win.view->GetWorldHorizontalMinMaxRange(min, max);
    EXPECT_EQ(min, -5000);
    EXPECT_EQ(max, 5000);
}

TEST(DrawingView, PositionsRoundTripUnderRotation)
{
    DrawingWindow win(false);
    VL_View* render = win.RenderView();
    // Unrotated: the offset is the position over the world size, x mirrored.
    win.view->SetCanvasPosition(1000, -500);
    // 1000 / 5000 is 0.2 and turns to -0.2 because x is mirrored; -500 / 5000 is -0.1 and keeps
    // its sign.
    EXPECT_NEAR(render->GetViewOffset().x, -0.2, 1e-12);
    EXPECT_NEAR(render->GetViewOffset().y, -0.1, 1e-12);
    // A quarter turn clockwise (-90 degrees) turns (-x, y) back by +90 degrees.
    render->SetRotation(-90.0);
    win.view->SetCanvasPosition(1000, -500);
    // The unrotated offset (-0.2, -0.1) turned by +90 degrees maps (x, y) to (-y, x), which gives
    // (0.1, -0.2).
    EXPECT_NEAR(render->GetViewOffset().x, 0.1, 1e-12);
    EXPECT_NEAR(render->GetViewOffset().y, -0.2, 1e-12);

    // The angles include one beyond a full turn, since the view stores rotation unwrapped. Each
    // position set must invalidate exactly once, and reading it back in whole numbers may be off
    // by 1.
    for (double angle : {0.0, 30.0, -90.0, 135.0, -390.0}) {
        render->SetRotation(angle);
        for (const UT_Point& p : {UT_Point(0, 0), UT_Point(1234, -777), UT_Point(-4000, 2500), UT_Point(17, 3)}) {
            SCOPED_TRACE(testing::Message() << angle << " " << p.x << "," << p.y);
            const int invalidations = win.view->invalidations;
            win.view->SetCanvasPosition(p.x, p.y);
            EXPECT_EQ(win.view->invalidations, invalidations + 1);
            int x = 0, y = 0;
            win.view->GetCanvasPosition(x, y);
            EXPECT_LE(std::abs(x - p.x), 1);
            EXPECT_LE(std::abs(y - p.y), 1);
        }
    }
    render->SetRotation(30.0);
    win.view->SetCanvasPosition(200, 300);
    // Under a rotation of 30 degrees both parts of the stored offset depend on both coordinates.
    // Setting one coordinate therefore has to keep the other: (200, 300) becomes (-600, 300), and
    // then (-600, 900).
    win.view->SetHorizontalCanvasPosition(-600);
    int x = 0, y = 0;
    win.view->GetCanvasPosition(x, y);
    EXPECT_LE(std::abs(x + 600), 1);
    EXPECT_LE(std::abs(y - 300), 1);
    win.view->SetVerticalCanvasPosition(900);
    win.view->GetCanvasPosition(x, y);
    EXPECT_LE(std::abs(x + 600), 1);
    EXPECT_LE(std::abs(y - 900), 1);
}

// ---------------------------------------------------------------- status bar

// The status texts of a device point as the view's render context maps it.
std::pair<QString, QString> Expected(DrawingWindow& win, QPoint p)
{
    GR_Point2d world;
    win.view->GetGrOps()->DeviceToWorld(UT_Point(p.x(), p.y()), world);
    // Rounding to steps of 1/1024 comes before int(), which cuts towards zero; otherwise a value a
    // hair below a whole number would show one unit less.
    world.Round(0.0009765625);
    return {QStringLiteral("X = %1").arg(int(world.x)), QStringLiteral("Y = %1").arg(int(world.y))};
}

TEST(DrawingView, TheStatusBarFollowsMovesWithoutAButtonOnly)
{
    DrawingWindow win;
    // Showing the window may already have written a status, so the list is emptied and the sizes
    // awaited below count from here.
    win.view->status.clear();
    const QPoint centre(win.canvas->width() / 2, win.canvas->height() / 2);
    QTest::mouseMove(win.canvas, centre);
    VZ_WAIT_EQ(win.view->status.size(), size_t(1));
    EXPECT_EQ(win.view->status.back(), Expected(win, centre));
    // The centre is the origin, within a pixel (about 44 world units).
    EXPECT_LE(std::abs(win.view->status.back().first.mid(4).toInt()), 50);
    EXPECT_LE(std::abs(win.view->status.back().second.mid(4).toInt()), 50);

    // Right of and above the centre: x grows to the right, y upwards.
    const QPoint rightUp = centre + QPoint(60, -40);
    QTest::mouseMove(win.canvas, rightUp);
    VZ_WAIT_EQ(win.view->status.size(), size_t(2));
    EXPECT_EQ(win.view->status.back(), Expected(win, rightUp));
    EXPECT_GT(win.view->status.back().first.mid(4).toInt(), 100);
    EXPECT_GT(win.view->status.back().second.mid(4).toInt(), 100);

    // With the button down the status stays.
    QTest::mousePress(win.canvas, Qt::LeftButton, {}, centre);
    // These moves come with the button held and must leave the count at 2. As nothing is expected
    // to happen, a fixed wait gives a wrongly written status time to arrive; the move after the
    // release then brings the count to 3.
    QTest::mouseMove(win.canvas, centre + QPoint(10, 10));
    QTest::mouseMove(win.canvas, centre + QPoint(20, 20));
    QTest::qWait(50);
    EXPECT_EQ(win.view->status.size(), size_t(2));
    QTest::mouseRelease(win.canvas, Qt::LeftButton, {}, centre + QPoint(20, 20));
    QTest::mouseMove(win.canvas, centre - QPoint(30, 30));
    VZ_WAIT_EQ(win.view->status.size(), size_t(3));
    EXPECT_EQ(win.view->status.back(), Expected(win, centre - QPoint(30, 30)));

    // A key release and the zoom commands write it at the pointer.
    QCursor::setPos(win.canvas->mapToGlobal(centre));
    // The key and the zoom commands carry no position, so the real pointer has to be over the
    // centre, not just the synthetic mouse events. The key click adds one entry although it is a
    // press and a release, and the three zoom commands add one each: 4 + 3 = 7.
    VZ_WAIT_TRUE(win.canvas->mapFromGlobal(QCursor::pos()) == centre);
    win.canvas->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(win.canvas, Qt::Key_F12);
    VZ_WAIT_EQ(win.view->status.size(), size_t(4));
    EXPECT_EQ(win.view->status.back(), Expected(win, centre));
    win.view->OnCanvasZoomIn();
    win.view->OnCanvasZoomOut();
    win.view->OnResetCanvasZoom();
    EXPECT_EQ(win.view->status.size(), size_t(7));
}

TEST(DrawingView, NoStatusBeforeTheFirstPaint)
{
    DrawingWindow win(false);
    // The window was never shown, so the view has not painted, and the call has to return without
    // writing a text.
    win.view->UpdateStatusBar(UT_Point(10, 10));
    EXPECT_TRUE(win.view->status.empty());
}

// ---------------------------------------------------------------- observers

TEST(DrawingView, PreferenceAndSceneChangesRepaintButNeverKind6)
{
    DrawingWindow win(false);
    using D = AS_DopeSheetUpdateData;
    struct Row {
        int category;
        D::enNotifKind kind;
        bool repaints;
    };
    // For the scene category the kind decides: changed and renamed repaint, changing and added do
    // not. The preferences category repaints without a kind, but not with CurrentSceneChanging.
    // The drawing level, level, timing, settings and composition rows ask for nothing from this
    // call.
    const Row rows[] = {
        {D::SceneCategory, D::CurrentSceneChanging, false},   {D::SceneCategory, D::CurrentSceneChanged, true},
        {D::SceneCategory, D::SceneRenamed, true},            {D::SceneCategory, D::SceneAdded, false},
        {D::PreferencesCategory, D::NoKind, true},            {D::PreferencesCategory, D::CurrentSceneChanging, false},
        {D::DrawingLevelCategory, D::DrawingAdded, false},    {D::LevelCategory, D::LevelsRemoved, false},
        {D::TimingCategory, D::TimingChanged, false},         {D::TimingCategory, D::CurrentSceneChanging, false},
        {D::AnimSettingsCategory, D::NoKind, false},          {D::CompositionOrderCategory, D::NoKind, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.category << "/" << int(row.kind));
        D data;
        data.m_category = row.category;
        data.m_kind = row.kind;
        data.m_scene = win.project.scene;
        const int before = win.view->invalidations;
        win.view->OnUpdateDopeSheetObj(data);
        EXPECT_EQ(win.view->invalidations - before, row.repaints ? 1 : 0);
    }
    // Through the document's channel, and the cursor's (the drawing tools,
    // which repaint their view on both, look elsewhere).
    win.manager->SetDrawingView(nullptr);
    // The tools no longer point to this view, so a rise of exactly 1 is the view's own answer to
    // the notification and not the tools' repaint of their view.
    int before = win.view->invalidations;
    win.project.project->GetDopeSheetNotifProxy()->NotifyPreferences(nullptr);
    EXPECT_EQ(win.view->invalidations, before + 1);
    before = win.view->invalidations;
    AS_CellIteratorObserverData moved(AS_CellIteratorObserverData::FrameMoved);
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, moved);
    EXPECT_EQ(win.view->invalidations, before + 1);
}

// Cells changed so that the cursor's cell shows another drawing (an undone
// paste) redraw the view even while the drawing tools draw in another view;
// timing news that leave an empty element empty ask for nothing.
TEST(DrawingView, ACellShowingAnotherDrawingRepaintsWhereverTheToolsDraw)
{
    DrawingWindow win;
    using D = AS_DopeSheetUpdateData;
    win.manager->SetDrawingView(nullptr);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(win.project.vector);
    ASSERT_NE(level, nullptr);
    const auto notify = [&] {
        win.project.project->GetDopeSheetNotifProxy()->NotifyTiming(nullptr, D::TimingChanged,
                                                                     AS_GlobalCellIteratorObservable);
    };
    const auto repainted = [&] {
        const int paints = win.canvas->ViewPaintCount();
        win.canvas->Update();
        VZ_WAIT_TRUE(win.canvas->ViewPaintCount() > paints);
    };
    int before = win.view->invalidations;
    // The cell is empty before and after, so this notification must not invalidate. It sets the
    // base line for the two changes below, which are sent through the same call and differ only in
    // what the cell shows.
    notify();
    EXPECT_EQ(win.view->invalidations, before) << "nothing changed";

    level->CreateCells(0, false, 1);
    const DopeSheetDrawingId made = level->CreateDrawing();
    level->SetCellDrawingId(made, 0u, 1);
    notify();
    EXPECT_GT(win.view->invalidations, before) << "the cell shows a drawing now";

    // The drawing has to be painted once before it is taken away, so that the view has shown it
    // and the empty cell is a change. The count is taken again after that paint.
    repainted();
    level->SetCellDrawingId(DopeSheetDrawingId(), 0u, 1);
    before = win.view->invalidations;
    notify();
    EXPECT_GT(win.view->invalidations, before) << "the cell is empty again";
}

TEST(DrawingView, AColourEditResetsTheDrawingKeyAndTheDrawingState)
{
    DrawingWindow win;
    AS_DopeSheetDrawingObj drawing;
    win.manager->SetCurrentDrawing(&drawing);
    const AS_DrawingKey key = win.manager->GetCurrentDrawingId();
    ASSERT_FALSE(key.IsEmpty());
    VZT_BaseDrawingView::GlobalCellIteratorCanvasAdapter* current = win.view->GetCellIteratorCanvasAdapter();
    ASSERT_NE(current, nullptr);
    // The drawing was set after the window's first paint, so the adapter has no key yet. The draw
    // below stores the key and sets the draw mode to 1; those two are what the colour edit must
    // undo.
    EXPECT_TRUE(current->GetDrawingKey().IsEmpty());
    win.view->Draw(*win.view->GetGrOps());
    EXPECT_EQ(current->GetDrawingKey(), key);
    EXPECT_EQ(win.view->GetGrOps()->GetDrawMode(), 1);

    const int before = win.view->invalidations;
    CM_ColorUpdateData data{};
    CM_GlobalColorEditorObservable.UpdateAllObserver(nullptr, data);
    // An empty key means that the adapter no longer takes the drawing for the one already drawn,
    // so a changed colour cannot be hidden behind an unchanged drawing id.
    EXPECT_TRUE(current->GetDrawingKey().IsEmpty());
    EXPECT_EQ(win.view->GetGrOps()->GetDrawMode(), 0);
    EXPECT_EQ(win.view->invalidations, before + 1);
    // The next paint draws the drawing again under its key.
    win.view->Draw(*win.view->GetGrOps());
    EXPECT_EQ(current->GetDrawingKey(), key);
    // The drawing is a local declared after the window and is destroyed before it. The window's
    // destructor would let go of it too late, so the manager has to drop its pointer here.
    win.manager->SetCurrentDrawing(nullptr);
}

TEST(DrawingView, CentringOnThePointerWaitsForTheToolToFinish)
{
    DrawingWindow win;
    QCursor::setPos(win.canvas->mapToGlobal(QPoint(win.canvas->width() - 10, 10)));
    VZ_WAIT_TRUE(win.canvas->rect().contains(win.canvas->mapFromGlobal(QCursor::pos())));
    win.manager->SetToolInUse(true);
    // While a tool is in use the command does nothing, and the offset stays 0. It is given again
    // once the tool is done, and the point near the right edge then moves the view left.
    win.view->OnCenterOnMouse();
    EXPECT_EQ(win.RenderView()->GetViewOffset().x, 0.0);
    win.manager->SetToolInUse(false);
    win.view->OnCenterOnMouse();
    EXPECT_LT(win.RenderView()->GetViewOffset().x, 0.0);
}

TEST(DrawingView, TheTargetAspectIsTheGridsAndInputGoesToTheDrawingTools)
{
    DrawingWindow win(false);
    EXPECT_DOUBLE_EQ(win.view->GetTargetAspectRatio(), 1.3333333333333333);
    win.view->OnNormalGrid();
    EXPECT_DOUBLE_EQ(win.view->GetTargetAspectRatio(), 1.0);
    EXPECT_EQ(win.view->GetToolManager(), static_cast<DT_ToolManager*>(win.manager));
}

// ---------------------------------------------------------------- commands and menus

TEST(DrawingView, TheSceneBackgroundCommandTogglesTextTickAndColour)
{
    DrawingWindow win(false);
    PR_Preferences* preferences = PR_Preferences::GetInstance();
    preferences->m_useSceneBGColor = true;
    const VS_RGBA sceneColour(10, 120, 30, 255);
    win.project.scene->SetBackgroundColor(sceneColour);
    EXPECT_FALSE(win.view->CanvasBackgroundColor() == sceneColour);

    GUT_CmdUI shown;
    win.view->OnUpdateShowSceneBGColor(&shown);
    // The preference works the other way round from the command's name: while it is on, the
    // drawing view shows its own colour, and the text still says Hide with no tick. Switching it
    // off shows the scene's colour, the text Show and the tick.
    EXPECT_EQ(shown.GetText().ToQString(), QStringLiteral("Hide &Scene Background Colour"));
    EXPECT_FALSE(shown.IsChecked());

    win.manager->SetDrawingView(nullptr);
    const int before = win.view->invalidations;
    win.view->OnShowSceneBGColor();
    EXPECT_FALSE(preferences->m_useSceneBGColor);
    // The preferences notification reached the view: it repainted on the
    // scene's colour.
    EXPECT_EQ(win.view->invalidations, before + 1);
    EXPECT_TRUE(win.view->CanvasBackgroundColor() == sceneColour);
    EXPECT_TRUE(win.paper.GetBackground() == sceneColour);
    GUT_CmdUI hidden;
    win.view->OnUpdateShowSceneBGColor(&hidden);
    EXPECT_EQ(hidden.GetText().ToQString(), QStringLiteral("Show &Scene Background Colour"));
    EXPECT_TRUE(hidden.IsChecked());
    EXPECT_TRUE(hidden.IsCheckedInMenu());

    win.view->OnShowSceneBGColor();
    EXPECT_TRUE(preferences->m_useSceneBGColor);
    EXPECT_FALSE(win.paper.GetBackground() == sceneColour);
}

// The program's registry of commands, from its action file.
class Registry {
public:
    Registry() : m_previous(UI_Accelerators::GetInstance())
    {
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &m_owner);
        UI_Accelerators::SetInstance(&registry);
    }
    ~Registry() { UI_Accelerators::SetInstance(m_previous); }

private:
    // Parent of the actions loaded from the file. It is declared before the registry and so
    // destroyed after it, which means the registry never outlives its actions.
    QObject m_owner;

public:
    UI_Accelerators registry;

private:
    UI_Accelerators* m_previous;
};

QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    // Cuts the label at the tab, where a shortcut text starts, and drops the mnemonic marks, so
    // that "Cu&t\tCtrl+X" compares as "Cut".
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text().section('\t', 0, 0).remove('&');
    return texts;
}

TEST(DrawingView, ThePopupMenuIsTheDrawingMenuOfTheFileAndRunsAtTheClick)
{
    // The registry has to be installed before the window is built and stay until the window is
    // gone, because the view takes its menu from the instance that is set.
    Registry registry;
    DrawingWindow win;
    QMenu* menu = win.view->GetDrawingPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("drawing"));
    const QStringList texts = Texts(menu);
    for (const char* t : {"Cut", "Copy", "Paste", "Paste Special...", "Select All", "Transform", "Arrange", "Group",
                          "Show Strokes", "Grid", "View", "Scene Background Colour"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << ": " << texts.join('|').toStdString();
    // The camera menu the same file makes is gone at once.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* m = qobject_cast<QMenu*>(w))
            EXPECT_NE(m->title(), QStringLiteral("camera"));

    // A context-menu event runs the menu at its global position; its items
    // ask the view along the command chain from the focused canvas.
    GUT_NullTarget::Init();
    win.canvas->setFocus(Qt::MouseFocusReason);
    VZ_WAIT_TRUE(GUT_NullTarget::GetFocusWidget() == win.canvas);
    PR_Preferences::GetInstance()->m_useSceneBGColor = true;
    QMenu* shown = nullptr;
    QPoint shownAt;
    std::vector<std::pair<QString, bool>> items; // shown text, enabled
    QTimer poll;
    poll.setInterval(10);
    // Sending the context-menu event does not return while the menu is open, so the menu is
    // examined from a timer that fires inside its event loop. Position, texts and states are
    // copied while the popup is up, since the labels are set for showing, and closing it lets
    // sendEvent return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = popup;
            shownAt = popup->pos();
            for (const QAction* a : popup->actions())
                items.emplace_back(a->text().section('\t', 0, 0).remove('&'), a->isEnabled());
            popup->close();
        }
    });
    poll.start();
    // Closes a popup that the poll did not recognise as a menu, so that the test fails instead of
    // hanging. The call is tied to poll and lapses when that is destroyed.
    QTimer::singleShot(3000, &poll, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPoint local(50, 60);
    const QPoint global = win.canvas->mapToGlobal(local);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, global);
    event.ignore();
    QApplication::sendEvent(win.canvas, &event);
    poll.stop();
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(shown, menu);
    QStringList shownTexts;
    // Both start at the opposite of what is expected, so an item missing from the menu fails the
    // test.
    bool sceneItemEnabled = false, groupEnabled = true;
    for (const auto& item : items) {
        shownTexts << item.first;
        if (item.first == QStringLiteral("Hide Scene Background Colour"))
            sceneItemEnabled = item.second;
        if (item.first == QStringLiteral("Group"))
            groupEnabled = item.second;
    }
    // The view's update slot gave the text; the drawing commands nobody
    // answers yet are off.
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("Hide Scene Background Colour"))) << shownTexts.join('|').toStdString();
    EXPECT_TRUE(sceneItemEnabled);
    EXPECT_FALSE(groupEnabled);
    // At the click, moved up only as far as the screen needs.
    EXPECT_LE(std::abs(shownAt.x() - global.x()), 2);
    EXPECT_LE(shownAt.y(), global.y() + 2);
}

TEST(DrawingView, WithoutARegistryThereIsNoMenuAndAClickShowsNothing)
{
    UI_Accelerators* previous = UI_Accelerators::GetInstance();
    // The instance has to be empty before the window is built, as that is when the menu would be
    // made. With no menu the event returns at once, so no timer is needed to close anything. The
    // previous registry is put back at the end for later tests.
    UI_Accelerators::SetInstance(nullptr);
    DrawingWindow win;
    EXPECT_EQ(win.view->GetDrawingPopupMenu(), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), win.canvas->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(win.canvas, &event);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    UI_Accelerators::SetInstance(previous);
}

TEST(DrawingView, TheFactoryMakesTheDrawingViewUnderItsName)
{
    ToolProject project;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.canvasViews && factory.canvasViews->createDrawingView);
    std::unique_ptr<CDrawingViewInterface> made(factory.canvasViews->createDrawingView(project.project.get(),
                                                                                        "DrawingView"));
    auto* view = dynamic_cast<CDrawingView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("DrawingView"));
    // The factory only constructs the view: the overlay list stays empty until OnInitialUpdate
    // fills it, while the graphics object is in drawing mode from the start.
    EXPECT_EQ(view->GetCanvas()->Count(), 0u);
    EXPECT_TRUE(view->GetGrOps()->IsInDrawingMode());
    EXPECT_EQ(view->GetGrOps()->GetDrawMode(), 1);
}

} // namespace
