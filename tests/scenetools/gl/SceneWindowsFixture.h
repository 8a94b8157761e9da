/*
 * Sets up a small working session in one constructor, in order of dependency: OpenGL, levels, tool
 * managers, views, environments and last the windows, each waited for until it has painted.
 * Managers, views and environments reach each other through raw pointers, so the destructor first
 * detaches the views from the manager and then drops windows before environments. Grab and
 * Reference give two pictures of the same view, one from its live widget and one drawn afresh by
 * the raster engine, in one size for comparison.
 */
#pragma once
// The camera, top and side views in canvas windows on OpenGL (Xvfb), made
// as the application makes them, with the real scene tool manager as the
// scene twin (current) and a recording drawing twin. The scene: two
// elements under two pegs with motion paths, a second camera beside the
// default one, a sound and a parameter group; the first element is current
// and selected.

#include "scenetools/SceneToolsScene.h"

#include "app/VZSGUIConfig.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_Framework.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "motion/SPO_Settings.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/overlay/SP_SceneCanvasAdapter.h"
#include "support/OffscreenCanvas.h"
#include "support/WaitFor.h"
#include "views/SceneViewSupport.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/host/CScrollDrawView.h"
#include "views/scene/CSceneView.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QTest>

#include <memory>

class SceneWindows {
public:
    SceneWindows()
    {
        // The configuration is a singleton shared by the whole process, so one is registered only
        // when none is there yet.
        if (!UT_Config<GUT_ConfigGUI>::GetInstance())
            UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        // Set before the windows are made further down; it is a global and stays on after this
        // object is gone.
        CScrollDrawView::s_useOpenGL = true;
        VS_Framework::CreateOpenGLFramework();
        // A static local, so the common context is created once per process and later instances
        // reuse it.
        static const bool s_context = VZSCanvasGL::CommonContextGLCreate();
        (void)s_context;

        // The default camera's frame spans about 5,000 units.
        red = s.Drawing("red", 0, 0, 300, CM_Rgba(220, 30, 30, 255), 600);
        blue = s.Drawing("blue", 400, 900, 700, CM_Rgba(30, 30, 220, 255), 450);
        peg1 = s.Peg("peg1", -600, 300, C3DPoint(900, 600, 200));
        peg2 = s.Peg("peg2", 1400, -1200, C3DPoint(-750, 450, 500));
        s.Parent(red, peg1);
        s.Parent(blue, peg2);
        camera2 = s.Camera("camera2");
        camera2->SetPositionEW(2500);
        camera2->SetPositionFB(-4000);
        sound = s.Sound("sound");
        param = s.Param("param");
        s.Bind();
        s.Select(red);

        // The manager and the views take the raw settings pointer, so settings is declared ahead
        // of the tool manager handles and is destroyed after them.
        settings = std::make_unique<SPO_SettingsMgr>(s.project.get());
        manager = new SP_ScenePlanningToolManager(s.project.get(), settings.get());
        drawing = new RecordingDrawingTwin;
        sceneHandle =
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager)));
        drawingHandle =
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(drawing)));
        drawing->SetTwinToolManager(static_cast<DT_ToolManager*>(manager));
        manager->SetTwinToolManager(static_cast<DT_ToolManager*>(drawing));
        manager->SetCurrentToolManager(true);

        const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        CSceneViewInterface* c = factory.canvasViews->createMainSceneView(s.project.get(), settings.get(), true,
                                                                          "CameraView");
        CSceneViewInterface* t = factory.canvasViews->createSceneView(s.project.get(), settings.get(), false, "TopView");
        CSceneViewInterface* d = factory.canvasViews->createSceneView(s.project.get(), settings.get(), false,
                                                                      "SideView");
        camera = dynamic_cast<CSceneView*>(c);
        top = dynamic_cast<CSceneView*>(t);
        side = dynamic_cast<CSceneView*>(d);
        cameraParams = new VL_CameraView;
        cameraParams->SetCamera(dynamic_cast<AS_CameraLevelObj*>(s.scene->GetCurrentCamera()));
        // Every scene view looks through the scene's camera, as a scene change binds it.
        topParams = new VL_TopView;
        topParams->SetCamera(cameraParams->GetCamera());
        sideParams = new VL_SideView;
        sideParams->SetCamera(cameraParams->GetCamera());
        cameraEnv = std::make_unique<VZSEditorEnvironment>(UT_String("Camera View"), drawingHandle, sceneHandle,
                                                           cameraParams, c);
        topEnv = std::make_unique<VZSEditorEnvironment>(UT_String("Top View"), drawingHandle, sceneHandle, topParams, t);
        sideEnv =
            std::make_unique<VZSEditorEnvironment>(UT_String("Side View"), drawingHandle, sceneHandle, sideParams, d);
        // Each environment was built with its view, and now the view gets its environment: the
        // link runs both ways and has to stand before Show paints.
        c->SetEnvironment(cameraEnv.get());
        t->SetEnvironment(topEnv.get());
        d->SetEnvironment(sideEnv.get());
        manager->SetCameraView(c);
        manager->SetTopView(t);
        manager->SetSideView(d);
        drawing->view = camera;

        // The windows are 300 wide, so x positions of 40, 340 and 640 set them edge to edge, and
        // none is meant to cover another while it waits for its paint.
        cameraWindow = Show(*cameraEnv, camera, "CameraWindow", 40);
        topWindow = Show(*topEnv, top, "TopWindow", 340);
        sideWindow = Show(*sideEnv, side, "SideWindow", 640);
        manager->SetCurrentView(c);
    }
    ~SceneWindows()
    {
        // The views are taken from the manager while they still exist, the current one first. The
        // manager itself is released only after this body, with its handle.
        manager->SetCurrentView(nullptr);
        manager->SetCameraView(nullptr);
        manager->SetTopView(nullptr);
        manager->SetSideView(nullptr);
        // The windows go before the environments, because each was given a raw pointer to its own.
        cameraWindow.reset();
        topWindow.reset();
        sideWindow.reset();
        cameraEnv.reset();
        topEnv.reset();
        sideEnv.reset();
    }
    SceneWindows(const SceneWindows&) = delete;
    SceneWindows& operator=(const SceneWindows&) = delete;

    // Hands the window to the caller. A view that has not painted within 20 seconds records a
    // failure, but the window is still returned and the constructor goes on.
    std::unique_ptr<CScrollDrawView> Show(VZSEditorEnvironment& env, CSceneView* view, const char* name, int x)
    {
        auto window = std::make_unique<CScrollDrawView>(nullptr, name);
        // The size is fixed before show, so that the first paint already has the final size.
        window->GetWidget()->setFixedSize(QSize(300, 240));
        window->SetEditorEnvironment(&env);
        window->move(x, 40);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->HasPainted(); }, 20000)) << name << " never painted";
        return window;
    }

    // Repaints the view now and returns its canvas widget's picture.
    static QImage Grab(CSceneView* view)
    {
        // The canvas is marked stale first, so the picture shows the scene as it is at the time of
        // the call.
        view->InvalidateCanvas();
        view->Repaint();
        // The canvas itself, without the transparent overlay child over it.
        if (auto* gl = qobject_cast<QOpenGLWidget*>(view->GetWidget()))
            return gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        // Reached when the widget is not an OpenGL one. Both paths end in RGB32, which carries no
        // alpha, so callers get one format either way.
        return view->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The view's scene drawn by a fresh adapter offscreen on Qt's raster
    // engine (the QPainter canvas), of the same size, background and settings.
    QImage Reference(CSceneView* view)
    {
        const QSize size = view->GetWidget()->size();
        OffscreenCanvas surface(OffscreenCanvas::Kind::Painter, unsigned(size.width()), unsigned(size.height()),
                                OffscreenCanvas::Framework::Leave);
        VS_Canvas* paper = surface.canvas();
        VS_RGBA background = view->GetCanvas()->GetCanvas()->GetBackground();
        // The background is made opaque to match Grab, whose RGB32 picture has no alpha.
        background.alpha = 255;
        paper->SetBackground(background);
        CGraphicOps ops;
        CGraphicOpsRend::Of(ops)->m_adaptor = CGraphicOpsRend::DefaultRenderer();
        ops.SetWindowCoord(0, 0, size.width(), size.height());
        ops.SetRenderMode(false);
        ops.AttachPalettes(s.scene->GetPalList(), s.scene->GetDopeSheetId());
        ops.SetDrawMode(1);
        // These are the live view's own parameters, not a copy. Drawing offscreen through them can
        // change them, which is why they are set up again from the view before returning.
        VL_View* params = view->GetEnvironment()->GetView();
        // Only the camera view passes its onion skin control; the top and side pictures are drawn
        // without one.
        SP_SceneCanvasAdapter adapter(manager, nullptr, settings.get(), params,
                                      view == camera ? view->GetOnionSkinControl() : nullptr);
        {
            // The inner scope ends the binding of ops to the canvas before the picture is read.
            GR_GraphicOpsCanvas bound(ops, paper);
            paper->BeginDraw(true, true, false);
            paper->SetSmoothing(false);
            paper->SetTransparency(true);
            adapter.Draw(ops);
            paper->EndDraw(false);
        }
        const QImage image = surface.Image();
        // Puts the view's own transform back on its view parameters.
        params->SetupGraphicOps(*view->GetGrOps(), AS_GlobalCellIteratorObservable.GetCurrentFrame());
        return image;
    }

    // Declared first and so destroyed last: the settings, managers and views were all made from
    // its project.
    SceneToolsProject s;
    AS_VectorGraphicLevelObj* red = nullptr;
    AS_VectorGraphicLevelObj* blue = nullptr;
    AS_PegLevelObj* peg1 = nullptr;
    AS_PegLevelObj* peg2 = nullptr;
    AS_CameraLevelObj* camera2 = nullptr;
    AS_SoundLevel* sound = nullptr;
    AS_ParamGroupLevel* param = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
    SP_ScenePlanningToolManager* manager = nullptr; // owned by sceneHandle
    RecordingDrawingTwin* drawing = nullptr;         // owned by drawingHandle
    VZS_ToolManagerPtr sceneHandle, drawingHandle;
    CSceneView* camera = nullptr;
    CSceneView* top = nullptr;
    CSceneView* side = nullptr;
    VL_CameraView* cameraParams = nullptr;
    VL_TopView* topParams = nullptr;
    VL_SideView* sideParams = nullptr;
    std::unique_ptr<VZSEditorEnvironment> cameraEnv, topEnv, sideEnv;
    std::unique_ptr<CScrollDrawView> cameraWindow, topWindow, sideWindow;
};
