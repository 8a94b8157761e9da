// The scene views in canvas windows on OpenGL: a click goes to the manager
// the view chooses (the drawing tools only in the camera view with a
// drawing tool chosen), at the drawing coordinates the scene places the
// current drawing at.
#include "app/VZSGUIConfig.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/VS_Framework.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "motion/SPO_Settings.h"
#include "render/VL_View.h"
#include "support/WaitFor.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/SceneViewSupport.h"
#include "views/ToolTestSupport.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/host/CScrollDrawView.h"
#include "views/playback/CInteractivePlaybackControl.h"
#include "views/scene/CSceneView.h"
#include "document/drawings/AS_CellIteratorObservable.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SceneWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration is kept for the whole process, so it is registered by the first test
        // that finds none and left alone by the later ones.
        if (!UT_Config<GUT_ConfigGUI>::GetInstance())
            UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        // The back end is chosen before any view or window of the fixture is made.
        CScrollDrawView::s_useOpenGL = true;
        VS_Framework::CreateOpenGLFramework();
        // A function-local static, so the common context is created once for the process and not
        // again for each test.
        static const bool s_context = VZSCanvasGL::CommonContextGLCreate();
        (void)s_context;

        settings = std::make_unique<SPO_SettingsMgr>(project.project.get());
        scene = new RecordingSceneTwin;
        drawing = new RecordingDrawingTwin;
        // The handles refer to the same objects as the raw pointers; the environments take the
        // handles, while the tests read the recordings through the raw pointers.
        sceneHandle = VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(scene)));
        drawingHandle =
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(drawing)));
        drawing->SetTwinToolManager(static_cast<DT_ToolManager*>(scene));
        scene->SetTwinToolManager(static_cast<DT_ToolManager*>(drawing));
        // Drawing points are moved first and then scaled, so the drawing's origin lands at (10 *
        // 4, 5 * 4) = (40, 20) in the scene. The click test inverts this as world / 4 minus the
        // offset.
        scene->placement = VS_Matrix::CreateTranslate(VS_Vector(10, 5, 0)) * VS_Matrix::CreateScale(VS_Vector(4, 4, 1));
        drawing->toolId = 5;
        drawing->SetCurrentToolManager(true);

        // The views as the application makes them.
        const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests may use the
        // views without checking them for null.
        ASSERT_TRUE(factory.canvasViews && factory.canvasViews->createMainSceneView &&
                    factory.canvasViews->createSceneView);
        CSceneViewInterface* cameraView =
            factory.canvasViews->createMainSceneView(project.project.get(), settings.get(), true, "CameraView");
        CSceneViewInterface* topView =
            factory.canvasViews->createSceneView(project.project.get(), settings.get(), false, "TopView");
        camera = dynamic_cast<CMainSceneView*>(cameraView);
        top = dynamic_cast<CSceneView*>(topView);
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(top, nullptr);
        // The top view must not be a main scene view, since the two are expected to choose
        // different managers for the same click.
        ASSERT_EQ(dynamic_cast<CMainSceneView*>(topView), nullptr);
        cameraEnv = std::make_unique<VZSEditorEnvironment>(UT_String("Camera View"), drawingHandle, sceneHandle,
                                                           new VL_CameraView, cameraView);
        topEnv = std::make_unique<VZSEditorEnvironment>(UT_String("Top View"), drawingHandle, sceneHandle,
                                                        new VL_TopView, topView);
        cameraView->SetEnvironment(cameraEnv.get());
        topView->SetEnvironment(topEnv.get());
        scene->SetCameraView(cameraView);
        scene->SetTopView(topView);
        drawing->view = camera;

        // Shown last: Show waits for a first paint, and the views need their environments and
        // managers by then.
        cameraWindow = Show(*cameraEnv, camera, "CameraWindow");
        topWindow = Show(*topEnv, top, "TopWindow");
    }
    void TearDown() override
    {
        // The windows go before the environments, because each window was given a plain pointer to
        // its environment. Resetting an empty pointer does nothing, so this also works after a
        // SetUp that stopped early.
        cameraWindow.reset();
        topWindow.reset();
        cameraEnv.reset();
        topEnv.reset();
    }
    std::unique_ptr<CScrollDrawView> Show(VZSEditorEnvironment& env, CSceneView* view, const char* name)
    {
        auto window = std::make_unique<CScrollDrawView>(nullptr, name);
        // A fixed size keeps the click positions used by the tests inside the view.
        window->GetWidget()->setFixedSize(QSize(240, 180));
        window->SetEditorEnvironment(&env);
        window->show();
        window->activateWindow();
        // Waits up to 20 seconds for the view to paint, so that clicks and grabs do not reach an
        // unpainted canvas. A timeout is recorded as a failure, but the window is still returned.
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->HasPainted(); }, 20000)) << name << " never painted";
        return window;
    }
    void Click(CSceneView* view, QPoint at)
    {
        view->GetWidget()->activateWindow();
        QTest::mouseClick(view->GetWidget(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Declared first and so destroyed last: the settings manager was made with a plain pointer to
    // the project inside it.
    ToolProject project;
    std::unique_ptr<SPO_SettingsMgr> settings;
    RecordingSceneTwin* scene = nullptr;
    RecordingDrawingTwin* drawing = nullptr;
    VZS_ToolManagerPtr sceneHandle, drawingHandle;
    CMainSceneView* camera = nullptr;
    CSceneView* top = nullptr;
    std::unique_ptr<VZSEditorEnvironment> cameraEnv, topEnv;
    std::unique_ptr<CScrollDrawView> cameraWindow, topWindow;
};

TEST_F(SceneWindows, AClickGoesToTheManagerTheViewChooses)
{
    // The drawing tools are current with a tool: the camera view gives them
    // the click, at the drawing coordinates of the scene's placement.
    Click(camera, QPoint(60, 50));
    // One click arrives as two messages, kinds 0 and 1. The wait is needed because they need not
    // have arrived when mouseClick returns.
    VZ_WAIT_EQ(drawing->messages.size(), 2u);
    EXPECT_EQ(drawing->messages[0].kind, 0);
    EXPECT_EQ(drawing->messages[1].kind, 1);
    EXPECT_EQ(drawing->messages[0].device.x, 60);
    EXPECT_EQ(drawing->messages[0].device.y, 50);
    EXPECT_TRUE(scene->messages.empty());
    CGraphicOps& ops = *camera->GetGrOps();
    EXPECT_EQ(ops.GetModelMatrix(), scene->placement);
    GR_Point2d world;
    ops.DeviceToWorld(UT_Point(60, 50), world);
    // Undoes the placement: a world x of 100, for example, is 100 / 4 - 10 = 15 in the drawing.
    EXPECT_NEAR(drawing->messages[0].model.x, world.x / 4 - 10, 1e-3);
    EXPECT_NEAR(drawing->messages[0].model.y, world.y / 4 - 5, 1e-3);

    // The same click in the top view goes to the scene tools, told that the
    // top view is current.
    Click(top, QPoint(60, 50));
    VZ_WAIT_EQ(scene->messages.size(), 2u);
    EXPECT_EQ(scene->messages[0].first, 0);
    // The current view is recorded at the moment the message arrives, so a view set too late would
    // show up here.
    EXPECT_EQ(scene->currentAtMessage[0], static_cast<CSceneViewInterface*>(top));
    EXPECT_EQ(drawing->messages.size(), 2u);

    // With the scene tools current the camera view goes to them too.
    drawing->SetCurrentToolManager(false);
    Click(camera, QPoint(70, 40));
    // The count runs on from the top view's click, so this click's messages are at indices 2 and
    // 3.
    VZ_WAIT_EQ(scene->messages.size(), 4u);
    EXPECT_EQ(scene->currentAtMessage[2], static_cast<CSceneViewInterface*>(camera));
    EXPECT_EQ(scene->messages[2].second.x, 70);
    EXPECT_EQ(drawing->messages.size(), 2u);
}

TEST_F(SceneWindows, PickingWorksOnTheWindowsPickingCanvas)
{
    // The host window gives the view its picking canvas; a build there draws
    // the adapter once in the scene-picking mode.
    ASSERT_NE(camera->GetVisualPickingCanvas(), nullptr);
    StandInSceneAdapter* adapter = static_cast<StandInSceneAdapter*>(camera->GetSceneCanvasAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(camera->BuildPickingCanvas());
    EXPECT_EQ(adapter->pickingDraws, 1);
    // The second build succeeds without drawing again, so the canvas already built is reused while
    // nothing has changed.
    EXPECT_TRUE(camera->BuildPickingCanvas());
    EXPECT_EQ(adapter->pickingDraws, 1);
}

TEST_F(SceneWindows, PlayingTheSceneAdvancesTheFramesTheCameraViewShows)
{
    // The stand-in scene shows its frame as a colour: frame 0 red, frame 1 blue.
    auto* adapter = static_cast<StandInSceneAdapter*>(camera->GetSceneCanvasAdapter());
    ASSERT_NE(adapter, nullptr);
    adapter->paint = [](CGraphicOps&) {
        QOpenGLContext* gl = QOpenGLContext::currentContext();
        if (!gl)
            return;
        const bool first = AS_GlobalCellIteratorObservable.GetCurrentFrame() == 0;
        gl->functions()->glClearColor(first ? 1.0f : 0.0f, 0.0f, first ? 0.0f : 1.0f, 1.0f);
        gl->functions()->glClear(GL_COLOR_BUFFER_BIT);
    };
    settings->SetPlaybackFreeRange(true);
    settings->SetPlaybackStartFrame(0);
    settings->SetPlaybackEndFrame(1);
    // The frame is set and the canvas invalidated before playing, so the view repaints with the
    // new paint function from a known start.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
    camera->InvalidateCanvas();

    CInteractivePlaybackControl control(nullptr, settings.get());
    control.OnPlay();
    // The ticks are given by hand, one frame at a time.
    control.FrameTimer()->stop();
    control.IdleTimer()->stop();
    // Reads the middle pixel of a fresh grab, away from anything drawn at the edges.
    auto centre = [&] {
        const QImage image = camera->GetWidget()->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    control.OnTimeOut();
    VZ_WAIT_TRUE(centre() == QColor(255, 0, 0));
    const QImage first = camera->GetWidget()->grab().toImage();
    // The first tick left frame 0 on show. The idle call and the next tick together bring frame 1,
    // and the idle call after that finds the range used up and ends playback.
    control.OnIdle();
    control.OnTimeOut();
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 1);
    VZ_WAIT_TRUE(centre() == QColor(0, 0, 255));
    const QImage second = camera->GetWidget()->grab().toImage();
    EXPECT_NE(first, second);
    control.OnIdle();
    EXPECT_FALSE(control.InPlayback()) << "the range ends at frame 1";
}

} // namespace
