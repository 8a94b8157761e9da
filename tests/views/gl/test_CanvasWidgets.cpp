// The canvas widgets on one shared OpenGL context, the kept frame, the view
// commands and the editor environments.
#include "views/gl/CanvasTestSupport.h"

#include "app/VZSCoreConfig.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/opengl/VS_GLHost.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <QCursor>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Canvas widgets share the application's context, as the program sets up.
const bool s_shared = [] {
    // Qt reads this attribute while the application object is built, so it has to be set before
    // that. The initializer of a namespace-scope constant runs ahead of the body of main, and
    // setAttribute is static and needs no application. Without sharing, a texture name made in one
    // canvas would mean nothing in another.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Takes a point in logical pixels from the top left and scales it to device pixels: at a ratio of
// 2, (50, 58) reads image pixel (100, 116). grabFramebuffer renders the widget before it reads, so
// a call runs the canvas's paint code. The tests that count the view's draws around a call rest on
// this.
QRgb PixelAt(VZSCanvasGL* canvas, QPoint p)
{
    const QImage frame = canvas->grabFramebuffer();
    return frame.pixel(p * canvas->devicePixelRatio());
}

// Texture objects belong to the share group and not to the context that made them, so they live on
// while another context of the group exists. Framebuffer objects are not shared, which is why the
// second view has to build its own to read the texel.
TEST(CanvasWidgets, ATextureMadeInOneViewDrawsInAnotherAfterTheFirstIsGone)
{
    auto first = std::make_unique<CanvasWindow>();
    CanvasWindow second;
    first->canvas->makeCurrent();
    QOpenGLExtraFunctions* f = first->canvas->context()->extraFunctions();
    GLuint texture = 0;
    f->glGenTextures(1, &texture);
    f->glBindTexture(GL_TEXTURE_2D, texture);
    const uint32_t green = 0xff00ff00u; // RGBA bytes 00 ff 00 ff
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &green);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    first->canvas->doneCurrent();
    first.reset();

    // The second view reads the texture back through a framebuffer of its own.
    second.canvas->makeCurrent();
    QOpenGLExtraFunctions* g = second.canvas->context()->extraFunctions();
    EXPECT_TRUE(g->glIsTexture(texture));
    GLuint fbo = 0;
    g->glGenFramebuffers(1, &fbo);
    g->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    g->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    uint8_t rgba[4] = {0, 0, 0, 0};
    g->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A QOpenGLWidget renders into a framebuffer object of its own, so going back to the default
    // means binding this name and not 0.
    g->glBindFramebuffer(GL_FRAMEBUFFER, second.canvas->defaultFramebufferObject());
    g->glDeleteFramebuffers(1, &fbo);
    g->glDeleteTextures(1, &texture);
    second.canvas->doneCurrent();
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[3], 255);
}

TEST(CanvasWidgets, AntialiasingFlagIsWhatWasGranted)
{
    // The preference has to be stored before the common context is made, because the flag compared
    // at the end is the one that stands after CommonContextGLCreate.
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("OpenGLFSAA"), 1);
    ASSERT_TRUE(VZSCanvasGL::CommonContextGLCreate());
    // A software renderer's canvases ask no samples whatever the preference.
    QOffscreenSurface plain;
    plain.create();
    QOpenGLContext asked;
    ASSERT_TRUE(asked.create());
    ASSERT_TRUE(asked.makeCurrent(&plain));
    // glGetString needs a current context and its text belongs to the driver, so it is copied into
    // a QByteArray before doneCurrent. Lower case makes the name checks below independent of
    // capitals.
    const QByteArray renderer =
        QByteArray(reinterpret_cast<const char*>(asked.functions()->glGetString(GL_RENDERER))).toLower();
    asked.doneCurrent();
    const bool software = renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
                          renderer.contains("swrast");
    EXPECT_EQ(VZSCanvasGL::CanvasFormat().samples(), software ? 0 : 4) << renderer.constData();
    // What the driver grants a context of that format, asked independently.
    QOffscreenSurface surface;
    surface.setFormat(VZSCanvasGL::CanvasFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(VZSCanvasGL::CanvasFormat());
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    GLint samples = 0;
    context.functions()->glGetIntegerv(GL_SAMPLES, &samples);
    // The format tells what the context was created with, GL_SAMPLES what the bound framebuffer
    // has. Either one above 1 counts as granted; 1 is no antialiasing. A driver need not meet a
    // request for 4, so the flag is compared with the grant and not with the request.
    const bool granted = context.format().samples() > 1 || samples > 1;
    context.doneCurrent();
    EXPECT_EQ(PR_Preferences::GetInstance()->StartupFullScreenAntiAliasing(), granted);
    PR_Preferences::StoreUserPref(UT_String("Renderer"), UT_String("OpenGLFSAA"), 0);
    EXPECT_EQ(VZSCanvasGL::CanvasFormat().samples(), 0);
    QSurfaceFormat::setDefaultFormat(VZSCanvasGL::CanvasFormat());
}

TEST(CanvasWidgets, FocusDoesNotRepaintAndTheRouterFindsTheView)
{
    CanvasWindow win;
    win.WaitQuiet();
    // Both counters are taken after WaitQuiet, or paints left over from showing the window would
    // be charged to the focus change. They count different things: the canvas can paint its kept
    // frame without asking the view to draw.
    const int draws = win.view->draws;
    const int paints = win.canvas->ViewPaintCount();
    win.canvas->setFocus(Qt::OtherFocusReason);
    QTest::qWait(300);
    EXPECT_EQ(win.view->draws, draws);
    EXPECT_EQ(win.canvas->ViewPaintCount(), paints);

    QObject* delegate = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(win.canvas, "GetDelegate", Q_ARG(QObject**, &delegate)));
    EXPECT_EQ(delegate, win.view);
    EXPECT_EQ(win.canvas->GetCanvasView(), static_cast<CCanvasViewInterface*>(win.view));
}

TEST(CanvasWidgets, ADirectDrawingShowsWithoutTheViewAndAnInvalidationRedraws)
{
    CanvasWindow win;
    win.WaitQuiet();
    EXPECT_EQ(qRed(PixelAt(win.canvas, QPoint(50, 50))), 255);
    const int draws = win.view->draws;

    // A tool draws a segment straight into the widget between paints.
    VS_GLHost* host = VS_GLHost::ForWidget(win.canvas);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->MakeCurrent());
    QOpenGLFunctions* f = host->Context()->functions();
    f->glEnable(GL_SCISSOR_TEST);
    const qreal dpr = win.canvas->devicePixelRatio();
    const int h = int(win.canvas->height() * dpr);
    // glScissor counts from the bottom left in device pixels, so y is turned round: logical rows
    // 56 to 60 start at h - 60 * dpr and are 4 * dpr tall. With columns 40 to 70 the segment
    // covers (50, 58) and leaves (50, 30) red. The scissor also limits glClear, which would
    // otherwise turn the whole widget blue.
    f->glScissor(int(40 * dpr), h - int(60 * dpr), int(30 * dpr), int(4 * dpr));
    f->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    f->glDisable(GL_SCISSOR_TEST);
    host->Present();
    QTest::qWait(50);
    const QRgb onSegment = PixelAt(win.canvas, QPoint(50, 58));
    EXPECT_EQ(qBlue(onSegment), 255);
    EXPECT_EQ(qRed(onSegment), 0);
    EXPECT_EQ(qRed(PixelAt(win.canvas, QPoint(50, 30))), 255);
    // The pixel reads above ran paints of the canvas, yet the view was not asked to draw: what
    // they showed came from the kept frame.
    EXPECT_EQ(win.view->draws, draws);

    // An invalidation has the view draw again: the segment is gone.
    win.view->InvalidateCanvas();
    // No wait is needed, because the grab itself paints, and after the invalidation that paint has
    // the view draw its red over the segment.
    const QRgb after = PixelAt(win.canvas, QPoint(50, 58));
    EXPECT_GT(win.view->draws, draws);
    EXPECT_EQ(qRed(after), 255);
    EXPECT_EQ(qBlue(after), 0);
}

// The kept frame is copied out of the widget only when the canvas touches
// the widget's framebuffer again or reads the front: whatever the order of
// draws, presents, front reads and plain paints, the widget shows the frame
// last presented and the front holds it.
TEST(CanvasWidgets, TheKeptFrameIsTheFrameLastPresentedWhateverTheOrder)
{
    // Draw changes the widget's framebuffer without making the result the kept frame,
    // DrawAndPresent does both, Paint runs an ordinary widget repaint, and ReadFront samples the
    // band at x in the front framebuffer at that point of the sequence.
    enum Kind { Draw, DrawAndPresent, Paint, ReadFront };
    struct Step {
        Kind kind;
        int x = 0; // a 20 x 6 band at (x, 56) in logical pixels, drawn blue
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> shownBlue, shownNot; // bands shown blue / not after a last paint
    };
    // In the second case band 20 is presented and band 120 only drawn, so the paint puts the kept
    // frame back and 120 is red again. In the last case 120 is drawn first, and the present that
    // follows 20 keeps the whole framebuffer, so both stay blue: a present covers everything drawn
    // before it, not just the last band.
    const std::vector<Case> cases = {
        {"presented then painted", {{DrawAndPresent, 20}, {Paint}}, {20}, {120}},
        {"drawn without presenting is undone", {{DrawAndPresent, 20}, {Draw, 120}, {Paint}}, {20}, {120}},
        {"two presents in a row", {{DrawAndPresent, 20}, {DrawAndPresent, 120}}, {20, 120}, {}},
        {"front read at once", {{DrawAndPresent, 20}, {ReadFront, 20}, {Draw, 120}, {Paint}}, {20}, {120}},
        {"paints between presents", {{DrawAndPresent, 20}, {Paint}, {Paint}, {DrawAndPresent, 120}, {Paint}},
         {20, 120}, {}},
        {"unpresented band then a present", {{Draw, 120}, {DrawAndPresent, 20}, {Paint}}, {20, 120}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasWindow win;
        win.WaitQuiet();
        VS_GLHost* host = VS_GLHost::ForWidget(win.canvas);
        ASSERT_NE(host, nullptr);
        const qreal dpr = win.canvas->devicePixelRatio();
        const int h = int(win.canvas->height() * dpr);
        auto band = [&](int x) {
            ASSERT_TRUE(host->MakeCurrent());
            QOpenGLFunctions* f = host->Context()->functions();
            f->glEnable(GL_SCISSOR_TEST);
            // The band covers logical rows 56 to 62, so its lower edge in OpenGL's bottom-up count
            // is h - 62 * dpr. For x = 20 its middle is (30, 59), the point sampled later.
            f->glScissor(int(x * dpr), h - int(62 * dpr), int(20 * dpr), int(6 * dpr));
            f->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            f->glClear(GL_COLOR_BUFFER_BIT);
            f->glDisable(GL_SCISSOR_TEST);
        };
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Draw:
                band(step.x);
                break;
            case DrawAndPresent:
                band(step.x);
                host->Present();
                break;
            case Paint:
                // update() asks Qt for a repaint and does not invalidate the view, so the canvas
                // can answer with the kept frame. The paint is posted and needs the event loop,
                // hence the short wait.
                win.canvas->update();
                QTest::qWait(30);
                break;
            case ReadFront: {
                // Straight after the present, with the context still current.
                QOpenGLExtraFunctions* f = host->Context()->extraFunctions();
                const unsigned front = host->FrontFramebuffer();
                ASSERT_NE(front, 0u);
                unsigned char rgba[4] = {0, 0, 0, 0};
                f->glBindFramebuffer(GL_READ_FRAMEBUFFER, front);
                // For x = 20 at a ratio of 1 this reads column 30, row h - 59, the middle of the
                // band. The bytes come in RGBA order, so rgba[2] is blue and rgba[0] red.
                f->glReadPixels(int((step.x + 10) * dpr), h - int(59 * dpr), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
                f->glBindFramebuffer(GL_READ_FRAMEBUFFER, host->BackFramebuffer());
                EXPECT_EQ(rgba[2], 255);
                EXPECT_EQ(rgba[0], 0);
                break;
            }
            }
        }
        win.canvas->update();
        QTest::qWait(30);
        for (int x : c.shownBlue) {
            const QRgb p = PixelAt(win.canvas, QPoint(x + 10, 59));
            EXPECT_EQ(qBlue(p), 255) << x;
            EXPECT_EQ(qRed(p), 0) << x;
        }
        for (int x : c.shownNot) {
            const QRgb p = PixelAt(win.canvas, QPoint(x + 10, 59));
            EXPECT_EQ(qRed(p), 255) << x;
        }
        // The front holds what is shown.
        ASSERT_TRUE(host->MakeCurrent());
        // The grabs above went through the widget, so the context had to be made current again
        // before these direct calls, which read the front itself and not what the widget shows.
        QOpenGLExtraFunctions* f = host->Context()->extraFunctions();
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, host->FrontFramebuffer());
        for (int x : c.shownBlue) {
            unsigned char rgba[4] = {0, 0, 0, 0};
            f->glReadPixels(int((x + 10) * dpr), h - int(59 * dpr), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            EXPECT_EQ(rgba[2], 255) << "front " << x;
        }
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, host->BackFramebuffer());
    }
}

// A tool asks for a redraw through its canvas's window (CCanvas::Invalidate):
// the OpenGL widget must have its view draw again, not show its kept frame,
// or a drawing changed by the tool shows only after something else redraws.
TEST(CanvasWidgets, AnInvalidationThroughTheWindowRedrawsTheView)
{
    CanvasWindow win;
    win.WaitQuiet();
    const int draws = win.view->draws;
    const int paints = win.canvas->ViewPaintCount();
    // The request enters through the platform window wrapper and not through the view, and the
    // repaint may come later, hence the wait. Both counters must rise: a paint alone could be the
    // kept frame.
    PL_Window(win.canvas).Invalidate();
    VZ_WAIT_TRUE(win.canvas->ViewPaintCount() > paints && win.view->draws > draws);
}

TEST(CanvasViewCommands, ZoomRotationCentreAndReset)
{
    struct Row {
        const char* env;
        VL_View* (*make)();
        double afterThirteen;
    };
    const Row rows[] = {
        {"Drawing View", [] { return static_cast<VL_View*>(new VL_DrawingView); }, -390.0},
        {"Camera View", [] { return static_cast<VL_View*>(new VL_CameraView); }, -390.0},
        {"Top View", [] { return static_cast<VL_View*>(new VL_TopView); }, 0.0},
        {"Side View", [] { return static_cast<VL_View*>(new VL_SideView); }, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.env);
        CanvasWindow win(row.env, row.make());
        VL_View* view = win.view->GetViewParameters();
        ASSERT_NE(view, nullptr);
        const int level = view->GetZoomLevel();
        win.view->OnCanvasZoomIn();
        win.view->OnCanvasZoomIn();
        EXPECT_EQ(view->GetZoomLevel(), level + 2);
        win.view->OnCanvasZoomOut();
        EXPECT_EQ(view->GetZoomLevel(), level + 1);
        win.view->OnResetCanvasZoom();
        EXPECT_EQ(view->GetZoomLevel(), 0);
        // Each clockwise step takes 30 degrees off and the angle is not wrapped: 13 steps give
        // -390, not -30. One step back then gives -360, which looks like 0 but is stored as -360.
        // The top and side views do not turn, so their expected angle is 0 at both points.
        for (int i = 0; i < 13; ++i)
            win.view->OnCanvasRotateClockwise();
        EXPECT_DOUBLE_EQ(view->GetRotation(), row.afterThirteen);
        win.view->OnCanvasRotateCounterClockwise();
        EXPECT_DOUBLE_EQ(view->GetRotation(), row.afterThirteen == 0.0 ? 0.0 : -360.0);
        win.view->OnResetCanvasRotation();
        EXPECT_DOUBLE_EQ(view->GetRotation(), 0.0);
    }
}

TEST(CanvasViewCommands, CentreOnMouseAndResetAndTheCoreSwitch)
{
    CanvasWindow win;
    VL_View* view = win.view->GetViewParameters();
    // Outside the widget: nothing.
    QCursor::setPos(win.canvas->mapToGlobal(QPoint(win.canvas->width() + 40, win.canvas->height() + 40)));
    // The command takes no position and depends on where the pointer is. The pointer can arrive
    // after setPos has returned, so the test waits until Qt reports it in place.
    VZ_WAIT_TRUE(!win.canvas->rect().contains(win.canvas->mapFromGlobal(QCursor::pos())));
    win.view->OnCenterOnMouse();
    EXPECT_EQ(view->GetViewOffset().x, 0.0);
    EXPECT_EQ(view->GetViewOffset().y, 0.0);
    QCursor::setPos(win.canvas->mapToGlobal(QPoint(win.canvas->width() - 10, 10)));
    VZ_WAIT_TRUE(win.canvas->rect().contains(win.canvas->mapFromGlobal(QCursor::pos())));
    win.view->OnCenterOnMouse();
    const GR_Point2d centred = view->GetViewOffset();
    EXPECT_NE(centred.x, 0.0);
    EXPECT_NE(centred.y, 0.0);
    // The right edge comes to the middle: the view moves left.
    EXPECT_LT(centred.x, 0.0);
    win.view->OnResetCanvasCenter();
    EXPECT_EQ(view->GetViewOffset().x, 0.0);

    win.view->OnCanvasZoomIn();
    win.view->OnCanvasRotateClockwise();
    win.view->OnResetCanvasTransform();
    EXPECT_EQ(view->GetZoomLevel(), 0);
    EXPECT_EQ(view->GetRotation(), 0.0);

    // Core switch 7 stops every view command.
    struct Locked : VZSCoreConfig {
        void Init(BoolMap& b, IntMap& i, StringMap& s) override
        {
            // The base class fills the maps first and this entry is written last, so it stands
            // over any value the base gave the same key.
            VZSCoreConfig::Init(b, i, s);
            b[UT_ConfigCore::kBool7_MoveZoomOverrideKey] = true;
        }
    };
    UT_Config<UT_ConfigCore>::Register(new Locked);
    win.view->OnCanvasZoomIn();
    win.view->OnCanvasRotateClockwise();
    win.view->OnCenterOnMouse();
    EXPECT_EQ(view->GetZoomLevel(), 0);
    EXPECT_EQ(view->GetRotation(), 0.0);
    EXPECT_EQ(view->GetViewOffset().x, 0.0);
    struct Unlocked : VZSCoreConfig {
        void Init(BoolMap& b, IntMap& i, StringMap& s) override
        {
            VZSCoreConfig::Init(b, i, s);
            b[UT_ConfigCore::kBool7_MoveZoomOverrideKey] = false;
        }
    };
    // The configuration reaches beyond this window, so the switch is registered off again. This
    // shows that the commands come back and keeps later tests from running locked.
    UT_Config<UT_ConfigCore>::Register(new Unlocked);
    win.view->OnCanvasZoomIn();
    EXPECT_EQ(view->GetZoomLevel(), 1);
}

TEST(CanvasViewCommands, BackgroundColourTable)
{
    CAnimationSetObj project;
    project.InitializeEmptyAnim("Scene");
    CDopeSheetObj* scene = project.GetCurrentDopeSheet();
    ASSERT_NE(scene, nullptr);
    const VS_RGBA sceneColour(12, 34, 56, 255);
    scene->SetBackgroundColor(sceneColour);
    struct Row {
        const char* env;
        VL_View* (*make)();
        bool useScene;
        int useSceneBGColor;
        int useSceneBGColorInSV;
        bool expectScene;
    };
    // The camera rows show the scene's colour with useSceneBGColor on and lose it when
    // useSceneBGColorInSV is on as well. The drawing rows read the first preference the other way
    // round: 0 gives the scene's colour, 1 the view's own. The top view keeps its own colour even
    // though it has a scene.
    const Row rows[] = {
        {"Camera View", [] { return static_cast<VL_View*>(new VL_CameraView); }, true, 1, 0, true},
        {"Camera View", [] { return static_cast<VL_View*>(new VL_CameraView); }, true, 1, 1, false},
        {"Camera View", [] { return static_cast<VL_View*>(new VL_CameraView); }, false, 0, 0, false},
        {"Drawing View", [] { return static_cast<VL_View*>(new VL_DrawingView); }, true, 0, 0, true},
        {"Drawing View", [] { return static_cast<VL_View*>(new VL_DrawingView); }, true, 1, 0, false},
        {"Top View", [] { return static_cast<VL_View*>(new VL_TopView); }, true, 0, 0, false},
        {"Side View", [] { return static_cast<VL_View*>(new VL_SideView); }, false, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.env << " " << row.useScene << row.useSceneBGColor
                                        << row.useSceneBGColorInSV);
        PR_Preferences::GetInstance()->m_useSceneBGColor = row.useSceneBGColor != 0;
        PR_Preferences::GetInstance()->m_useSceneBGColorInSV = row.useSceneBGColorInSV != 0;
        CanvasWindow win(row.env, row.make(), &project, row.useScene, false);
        const VS_RGBA expected =
            row.expectScene ? sceneColour : win.view->GetViewParameters()->GetBackgroundColor();
        EXPECT_TRUE(win.view->CanvasBackgroundColor() == expected);
        if (!row.expectScene)
            EXPECT_FALSE(win.view->CanvasBackgroundColor() == sceneColour);
    }
    // The preferences are one shared instance, so the values of the last row would otherwise carry
    // over into later tests.
    PR_Preferences::GetInstance()->m_useSceneBGColor = true;
    PR_Preferences::GetInstance()->m_useSceneBGColorInSV = false;
}

// A render view that says when it dies.
class WatchedView : public VL_DrawingView {
public:
    // The destructor writes through this pointer, so the bool must outlive the view; the test
    // declares its flags before the environments that delete the views.
    explicit WatchedView(bool* gone) : m_gone(gone) {}
    ~WatchedView() override { *m_gone = true; }

private:
    bool* m_gone;
};

TEST(EditorEnvironment, DeletingItDeletesItsViewsButNotSharedToolManagers)
{
    auto* drawing = new RecordingManager;
    auto* scene = new RecordingManager;
    QPointer<QObject> drawingAlive(drawing), sceneAlive(scene);
    VZS_ToolManagerPtr drawingHandle(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(drawing)));
    VZS_ToolManagerPtr sceneHandle(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(scene)));

    bool firstViewGone = false;
    bool secondViewGone = false;
    auto* firstCanvas = new PaintedView(nullptr, true, "First", drawing);
    QPointer<QObject> firstCanvasAlive(firstCanvas);
    auto first = std::make_unique<VZSEditorEnvironment>(UT_String("Drawing View"), drawingHandle,
                                                        new WatchedView(&firstViewGone), firstCanvas);
    auto second = std::make_unique<VZSEditorEnvironment>(UT_String("Camera View"), drawingHandle, sceneHandle,
                                                         new WatchedView(&secondViewGone), nullptr);
    EXPECT_EQ(first->GetDrawingToolManager(), static_cast<DT_DrawingToolManagerInterface*>(drawing));
    EXPECT_EQ(first->GetScenePlanningToolManager(), nullptr);
    EXPECT_EQ(first->GetCanvasView(), static_cast<CCanvasViewInterface*>(firstCanvas));
    // The local handles hold the managers too. Dropping them leaves the environments as the
    // holders, so the resets below decide when the managers die.
    drawingHandle = VZS_ToolManagerPtr();
    sceneHandle = VZS_ToolManagerPtr();

    // The first environment's render view and canvas view go with it, but the drawing manager is
    // still held by the second one and stays.
    first.reset();
    EXPECT_TRUE(firstViewGone);
    EXPECT_TRUE(firstCanvasAlive.isNull());
    EXPECT_FALSE(secondViewGone);
    EXPECT_FALSE(drawingAlive.isNull());
    EXPECT_FALSE(sceneAlive.isNull());

    second.reset();
    EXPECT_TRUE(secondViewGone);
    EXPECT_TRUE(drawingAlive.isNull());
    EXPECT_TRUE(sceneAlive.isNull());
}

} // namespace

namespace {

TEST(EditorEnvironment, TheShellMakesEnvironmentsThroughTheFactory)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.editorEnvironments.has_value());
    auto* manager = new RecordingManager;
    QPointer<QObject> alive(manager);
    VZS_ToolManagerPtr handle(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager)));
    auto* view = new VL_TopView;
    // The same manager goes into both environments, so it has to survive the reset of the first
    // and die with the second.
    std::unique_ptr<VZSEditorEnvironmentInterface> top(
        factory.editorEnvironments->createScene(UT_String("Top View"), handle, handle, view, nullptr));
    std::unique_ptr<VZSEditorEnvironmentInterface> drawing(factory.editorEnvironments->createDrawing(
        UT_String("Drawing View"), handle, new VL_DrawingView, nullptr));
    handle = VZS_ToolManagerPtr();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetName().ToQString(), QString("Top View"));
    EXPECT_EQ(top->GetView(), view);
    EXPECT_EQ(top->GetHost(), nullptr);
    EXPECT_EQ(drawing->GetScenePlanningToolManager(), nullptr);
    EXPECT_EQ(drawing->GetDrawingToolManager(), static_cast<DT_DrawingToolManagerInterface*>(manager));
    top.reset();
    EXPECT_FALSE(alive.isNull());
    drawing.reset();
    EXPECT_TRUE(alive.isNull());
}

} // namespace
