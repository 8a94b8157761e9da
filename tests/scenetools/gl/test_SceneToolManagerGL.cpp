// The scene tool manager behind real camera, top and side views on OpenGL,
// with recording tools under every tool number: the drag threshold, the
// overrides held by Space, Control and Command (modifiers held at the X
// server), the focus lost with Space held, playback, the repaints, and the
// cursor images the tools name.
#include "SceneCommandTestSupport.h"
#include "SceneToolTestSupport.h"

#include "app/VZSGUIConfig.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/VS_Framework.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_Config.h"
#include "gui/resource/RM_CursorManager.h"
#include "render/VL_View.h"
#include "support/EditorFixture.h"
#include "support/WaitFor.h"
#include "views/SceneViewSupport.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/host/CScrollDrawView.h"
#include "views/scene/CSceneView.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using M = SP_ScenePlanningToolManager;

// The views with their repaints counted.
template <class Base>
class Counted : public Base {
public:
    using Base::Base;
    // Counts and then forwards, so the view still repaints as usual. The override also catches
    // calls made from inside the base classes.
    void InvalidateCanvas() override
    {
        ++invalidations;
        Base::InvalidateCanvas();
    }
    int invalidations = 0;
};

// Builds the scene manager, its drawing twin and three shown views, and gives the tests short
// helpers for input and for the state of the tools. The input helpers address the camera view; the
// other two views are clicked directly where a test needs them.
class SceneToolWindows : public SceneCommandTest {
protected:
    // The order matters: the recording table comes before the manager, the note-taking adapter
    // maker before the views, and the environments before the windows that show them.
    void SetUp() override
    {
        SceneCommandTest::SetUp();
        // The configuration outlives a single test, so it is registered only when there is none
        // yet.
        if (!UT_Config<GUT_ConfigGUI>::GetInstance())
            UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);
        CScrollDrawView::s_useOpenGL = true;
        VS_Framework::CreateOpenGLFramework();
        // A function-local static runs its initialiser once, so the tests of one process share the
        // common context instead of creating it again.
        static const bool s_context = VZSCanvasGL::CommonContextGLCreate();
        (void)s_context;
        PL_Keyboard::InstallSpaceBarTracker();

        // In place before the factory runs, so the manager is served with recording tools.
        // TearDown drops it only after both manager handles.
        tools = std::make_unique<RecordingSceneToolTable>();
        // The scene manager the application makes for a project.
        const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        // A failure here ends SetUp and skips the test body, but TearDown still runs, so it has to
        // cope with members that were never filled.
        ASSERT_TRUE(factory.twinToolManagers && factory.twinToolManagers->newScenePlanning);
        VZS_ToolManager* made = factory.twinToolManagers->newScenePlanning(project.get(), settings.get());
        manager = dynamic_cast<M*>(made);
        ASSERT_NE(manager, nullptr);
        sceneHandle = VZS_ToolManagerPtr(made);
        drawing = new RecordingDrawingTwin;
        drawingHandle =
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(drawing)));
        // The two managers are linked in both directions before any view or environment is made.
        drawing->SetTwinToolManager(static_cast<DT_ToolManager*>(manager));
        manager->SetTwinToolManager(static_cast<VZS_ToolManager*>(drawing));
        manager->SetCurrentToolManager(true);

        // The views ask the manager for their scene adapter: noted here, then
        // made by whatever maker the library installed.
        savedMaker = M::s_makeSceneCanvasAdapter;
        // The lambda holds a pointer to this fixture, so TearDown must put the saved maker back
        // before the fixture is destroyed.
        M::s_makeSceneCanvasAdapter = [this](M* m, DT_DrawingToolManager* d, SPO_SettingsMgr* s, VL_View* v,
                                             COnionSkinControl* o) -> CSceneCanvasAdapterInterface* {
            adapters.push_back({m, s, v, o});
            // The request is noted first, so it is on record even when no maker is installed and
            // the view gets null.
            return savedMaker ? savedMaker(m, d, s, v, o) : nullptr;
        };
        camera = new Counted<CMainSceneView>(project.get(), settings.get(), true, "CameraView");
        top = new Counted<CSceneView>(project.get(), settings.get(), false, "TopView");
        side = new Counted<CSceneView>(project.get(), settings.get(), false, "SideView");
        // Environments and windows are both made in the order camera, top, side. The test of the
        // adapters reads its entries 0, 1 and 2 by that order.
        cameraEnv = Environment("Camera View", new VL_CameraView, camera);
        topEnv = Environment("Top View", new VL_TopView, top);
        sideEnv = Environment("Side View", new VL_SideView, side);
        manager->SetCameraView(camera);
        manager->SetTopView(top);
        manager->SetSideView(side);
        // The windows are 240 by 180 and start at (0, 0), (300, 0) and (0, 260), which leaves gaps
        // of 60 and 80 pixels between their contents, so none covers another.
        cameraWindow = Show(*cameraEnv, camera, "CameraWindow", QPoint(0, 0));
        topWindow = Show(*topEnv, top, "TopWindow", QPoint(300, 0));
        sideWindow = Show(*sideEnv, side, "SideWindow", QPoint(0, 260));
        // The camera view takes the focus because the key helpers send to it.
        Canvas()->activateWindow();
        Canvas()->setFocus();
        // Empties the log, so a test does not find entries left by the setting up.
        tools->Take();
    }
    void TearDown() override
    {
        // The modifiers are held at the X server and would otherwise stay down for the next test.
        held.Release();
        // Windows go before environments, because each window was given a plain pointer to its
        // environment.
        cameraWindow.reset();
        topWindow.reset();
        sideWindow.reset();
        cameraEnv.reset();
        topEnv.reset();
        sideEnv.reset();
        // The managers are let go while the recording table still exists, as their tools come from
        // it.
        drawingHandle = VZS_ToolManagerPtr();
        sceneHandle = VZS_ToolManagerPtr();
        tools.reset();
        M::s_makeSceneCanvasAdapter = savedMaker;
        SceneCommandTest::TearDown();
    }
    // The canvas gets a plain pointer to the environment, so the caller must keep the returned
    // object for as long as the canvas uses it. Moving the unique_ptr into a member does not
    // change that address.
    std::unique_ptr<VZSEditorEnvironment> Environment(const char* name, VL_View* view, CSceneView* canvas)
    {
        auto env = std::make_unique<VZSEditorEnvironment>(UT_String(name), drawingHandle, sceneHandle, view, canvas);
        canvas->SetEnvironment(env.get());
        return env;
    }
    // Size and environment are set before the window is shown, so the first paint already has
    // both. The wait lasts up to 20 seconds; a view that never paints fails the test, but the
    // window is still returned.
    std::unique_ptr<CScrollDrawView> Show(VZSEditorEnvironment& env, CSceneView* view, const char* name, QPoint at)
    {
        auto window = std::make_unique<CScrollDrawView>(nullptr, name);
        window->GetWidget()->setFixedSize(QSize(240, 180));
        window->SetEditorEnvironment(&env);
        window->move(at);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->HasPainted(); }, 20000)) << name << " never painted";
        return window;
    }
    QWidget* Canvas() const { return camera->GetWidget(); }
    RecordingSceneTool* Tool(int n) const { return RecordingSceneToolTable::Of(*manager, n); }
    // Finds the number by comparing pointers with tools 1 to 10. The result is text, so it
    // compares directly with the tables and reads well in a failure; "none" means that no number
    // matched.
    std::string Current() const
    {
        for (int n = 1; n <= 10; ++n)
            if (manager->GetCurrentTool() == Tool(n))
                return std::to_string(n);
        return "none";
    }
    void Press(QPoint p) { QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, p); }
    void Move(QPoint p) { QTest::mouseMove(Canvas(), p); }
    void Release(QPoint p) { QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, p); }
    // A move with no button, delivered now (QTest would warp the X pointer
    // and let the server send the move later).
    void Hover(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(Canvas()->mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&move);
        // sendEvent returns after the widget has handled the move, so the cursor can be read on
        // the next line.
        QCoreApplication::sendEvent(Canvas(), &move);
    }
    void SpaceDown() { QTest::keyPress(Canvas(), Qt::Key_Space); }
    void SpaceUp() { QTest::keyRelease(Canvas(), Qt::Key_Space); }
    // The order is top, side, camera, which is also what the index printed by a failing repaint
    // test refers to.
    std::array<int, 3> Repaints() const { return {top->invalidations, side->invalidations, camera->invalidations}; }

    // The recorded calls of the tools, as text. Take returns them and empties the log, so each
    // comparison covers what happened since the previous Take.
    std::unique_ptr<RecordingSceneToolTable> tools;
    // The manager and the drawing twin are plain pointers for the tests' convenience; the two
    // handles below keep the objects, and these must not be used after TearDown has cleared the
    // handles.
    M* manager = nullptr;
    RecordingDrawingTwin* drawing = nullptr;
    VZS_ToolManagerPtr sceneHandle, drawingHandle;
    Counted<CMainSceneView>* camera = nullptr;
    Counted<CSceneView>* top = nullptr;
    Counted<CSceneView>* side = nullptr;
    std::unique_ptr<VZSEditorEnvironment> cameraEnv, topEnv, sideEnv;
    std::unique_ptr<CScrollDrawView> cameraWindow, topWindow, sideWindow;
    XTestModifiers held;
    // The maker found at SetUp; the replacement forwards to it and TearDown reinstalls it.
    M::AdapterMaker savedMaker;
    // What the maker was asked with. The pointers are kept for comparison and are not owned.
    struct Adapter {
        M* manager;
        SPO_SettingsMgr* settings;
        VL_View* view;
        COnionSkinControl* onionSkin;
    };
    std::vector<Adapter> adapters;
};

TEST_F(SceneToolWindows, TheViewsUseTheManagerAndItsCameraView)
{
    EXPECT_EQ(camera->GetSceneToolManager(), static_cast<CSceneToolManagerInterface*>(manager));
    // Each view had the manager make its scene adapter, the camera view's
    // with the onion skin.
    ASSERT_EQ(adapters.size(), 3u);
    // Entry 0 belongs to the camera view, the first to be set up, and is the one expected to carry
    // an onion skin.
    EXPECT_EQ(adapters[0].manager, manager);
    EXPECT_EQ(adapters[0].settings, settings.get());
    EXPECT_EQ(adapters[0].view, cameraEnv->GetView());
    EXPECT_NE(adapters[0].onionSkin, nullptr);
    EXPECT_EQ(adapters[1].view, topEnv->GetView());
    EXPECT_EQ(adapters[1].onionSkin, nullptr);
    EXPECT_EQ(adapters[2].view, sideEnv->GetView());
    EXPECT_EQ(adapters[2].manager, manager);
    Press(QPoint(40, 40));
    Release(QPoint(40, 40));
    EXPECT_EQ(manager->GetCurrentView(), static_cast<CSceneViewInterface*>(camera));
    // A reference, not a copy, so the checks after later clicks see the context as the manager has
    // updated it.
    const SP_ToolContext& context = manager->GetToolContext();
    // The view kinds are 1 for the camera view, 2 for the side view and 3 for the top view.
    EXPECT_EQ(context.m_viewType, 1);
    EXPECT_EQ(context.m_viewParameters, cameraEnv->GetView());
    EXPECT_EQ(context.m_renderContext, camera->GetGrOps());
    EXPECT_EQ(context.m_canvas, camera->GetCanvas());
    EXPECT_EQ(tools->Take(), (Strings{"3 down 40,40", "3 up 40,40"}));
    // The tool was handed the manager's own context object, not a copy of it.
    EXPECT_EQ(Tool(3)->lastContext, &manager->GetToolContext());

    // A click in the top view makes it current, with its kind.
    QTest::mouseClick(top->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(manager->GetCurrentView(), static_cast<CSceneViewInterface*>(top));
    EXPECT_EQ(context.m_viewType, 3);
    EXPECT_EQ(context.m_viewParameters, topEnv->GetView());
    QTest::mouseClick(side->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(context.m_viewType, 2);
    // Losing the view keeps the kind.
    manager->SetCurrentView(nullptr);
    // The pointers into the lost view are cleared, while the kind stays at 2 from the click in the
    // side view.
    EXPECT_EQ(context.m_viewParameters, nullptr);
    EXPECT_EQ(context.m_canvas, nullptr);
    EXPECT_EQ(context.m_viewType, 2);
}

TEST_F(SceneToolWindows, MovesReachTheToolOnlyBeyondThreePixels)
{
    struct Row {
        int dx, dy;
        bool moves;
    };
    // The rows separate a straight-line distance from a limit on each axis. (3, 0) has the squared
    // length 9 and stays a click; (3, 1) has 10 and drags, although neither axis exceeds 3; (-2,
    // 2) has 8 and does not.
    const std::vector<Row> rows = {{3, 0, false}, {3, 1, true}, {0, -3, false}, {-2, 2, false},
                                   {-2, -3, true}, {4, 0, true},  {0, 0, false}};
    const QPoint press(60, 50);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.dx) + "," + std::to_string(row.dy));
        const QPoint to = press + QPoint(row.dx, row.dy);
        Press(press);
        Move(to);
        // Read before the release, while the press is still going on.
        EXPECT_EQ(manager->IsDragging(), row.moves);
        Release(to);
        // The press and the release reach the tool in each row, and the release carries the final
        // position even when the move was held back.
        Strings expected{"3 down 60,50"};
        if (row.moves)
            expected.push_back("3 move " + std::to_string(to.x()) + "," + std::to_string(to.y()) + " x1");
        expected.push_back("3 up " + std::to_string(to.x()) + "," + std::to_string(to.y()));
        EXPECT_EQ(tools->Take(), expected);
    }
}

TEST_F(SceneToolWindows, ABatchIsMeasuredByItsLastPoint)
{
    // A real click makes the camera view current, so that the messages handed straight to the
    // manager below have a view to work in.
    Press(QPoint(50, 50));
    Release(QPoint(50, 50));
    tools->Take();
    const PL_Window window(Canvas());
    struct Row {
        std::vector<UT_Point> batch;
        Strings log;
    };
    // The last point alone decides. In the second row the first point is 4 pixels away but the
    // last only 1, so the batch is held back. In the fourth the last point is (-3, -1) from the
    // press, squared length 10, and the tool gets the batch of three, including the two points
    // that never left the press.
    const std::vector<Row> rows = {
        {{UT_Point(51, 50), UT_Point(54, 50)}, {"3 down 50,50", "3 move 54,50 x2"}},
        {{UT_Point(54, 50), UT_Point(51, 50)}, {"3 down 50,50"}},
        {{UT_Point(60, 60), UT_Point(52, 52)}, {"3 down 50,50"}},
        {{UT_Point(50, 50), UT_Point(50, 50), UT_Point(47, 49)}, {"3 down 50,50", "3 move 47,49 x3"}},
    };
    for (const Row& row : rows) {
        UT_Point press(50, 50);
        float pressure = 1;
        manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &press, &pressure, 1,
                                   window);
        std::vector<float> pressures(row.batch.size(), 1.0f);
        // The manager reports a move as handled even when the threshold keeps it from the tool.
        EXPECT_TRUE(manager->HandleToolMessage(DT_ToolManager::kMove, PL_Keyboard::Flags(0), row.batch.data(),
                                               pressures.data(), int(row.batch.size()), window));
        EXPECT_EQ(tools->Take(), row.log);
        // No button release is sent in this loop, so the reset ends the press before the next row.
        // What it logs is thrown away.
        manager->ResetCurrentTool();
        tools->Take();
    }
    // Once dragging, every move goes through, also one back at the press.
    UT_Point press(50, 50);
    float pressure = 1;
    manager->HandleToolMessage(DT_ToolManager::kLeftButtonDown, PL_Keyboard::Flags(0), &press, &pressure, 1, window);
    UT_Point far(60, 50);
    manager->HandleToolMessage(DT_ToolManager::kMove, PL_Keyboard::Flags(0), &far, &pressure, 1, window);
    // This point is at distance 0 from the press and still arrives: the threshold is tested until
    // it is first passed, not for each move afterwards.
    manager->HandleToolMessage(DT_ToolManager::kMove, PL_Keyboard::Flags(0), &press, &pressure, 1, window);
    manager->HandleToolMessage(DT_ToolManager::kLeftDoubleClick, PL_Keyboard::Flags(0), &press, &pressure, 1, window);
    manager->HandleToolMessage(DT_ToolManager::kRightButtonUp, PL_Keyboard::Flags(0), &far, &pressure, 1, window);
    EXPECT_EQ(tools->Take(),
              (Strings{"3 down 50,50", "3 move 60,50 x1", "3 move 50,50 x1", "3 dbl 50,50", "3 rup 60,50"}));
}

TEST_F(SceneToolWindows, SpaceDuringADragTakesTheGrabberOnlyAtTheRelease)
{
    manager->OnTransformTool();
    tools->Take();
    Press(QPoint(60, 60));
    // The key itself goes to the transform tool, as "2 key 32" in the log below; only the change
    // of tool is put off.
    SpaceDown();
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    Move(QPoint(80, 70));
    EXPECT_EQ(Current(), "2");
    Release(QPoint(80, 70));
    // The release is delivered to the transform tool first, and then the grabber takes over. In
    // the log "2 up" therefore comes before "2 enterOverride".
    EXPECT_EQ(Current(), "8");
    EXPECT_TRUE(manager->IsOverrideActive());
    // An override leaves the selected number alone. GetCurrentToolID still names the transform
    // tool, while GetCurrentTool already returns the grabber.
    EXPECT_EQ(manager->GetCurrentToolID(), M::kTransform);
    EXPECT_EQ(manager->GetSelectedTool(), Tool(2));
    EXPECT_EQ(Tool(8)->GetSettingsMgr(), settings.get());
    EXPECT_EQ(tools->Take(),
              (Strings{"2 down 60,60", "2 key 32", "2 move 80,70 x1", "2 up 80,70", "2 enterOverride"}));

    // Releasing Space gives the transform tool back; the grabber is reset
    // and left although it was never entered.
    SpaceUp();
    // The way back has a fixed order: the remembered tool hears that the override ends, the
    // grabber is reset and left, the remembered tool is entered, and only then does it get the key
    // release.
    EXPECT_EQ(Current(), "2");
    EXPECT_FALSE(manager->IsOverrideActive());
    EXPECT_EQ(tools->Take(), (Strings{"2 exitOverride", "8 reset", "8 exit", "2 enter", "2 keyup 32"}));
}

TEST_F(SceneToolWindows, OverrideKeysTable)
{
    // Super plays Control and Ctrl plays Command (PL_Keyboard).
    const Qt::KeyboardModifiers Control = Qt::MetaModifier, Command = Qt::ControlModifier;
    // A row selects a tool, holds modifiers with or without Space, and names the tool that should
    // be current. The same number as the selected one means that no override applies.
    struct Row {
        const char* name;
        int selected;
        Qt::KeyboardModifiers modifiers;
        bool space;
        const char* current;
    };
    const std::vector<Row> rows = {
        {"Space: the grabber", 3, Qt::NoModifier, true, "8"},
        {"Space and Control: the zoom tool", 3, Control, true, "9"},
        {"Space, Control and Option: still the zoom tool", 5, Control | Qt::AltModifier, true, "9"},
        {"Space, Control and Shift: nothing", 3, Control | Qt::ShiftModifier, true, "3"},
        {"Space and Option: nothing", 3, Qt::AltModifier, true, "3"},
        {"Space and Command: nothing", 4, Command, true, "4"},
        {"Command under static transform: nothing", 3, Command, false, "3"},
        {"Command under transform: nothing", 2, Command, false, "2"},
        {"Command under rotate: select", 4, Command, false, "1"},
        {"Command and Shift under scale: select", 5, Command | Qt::ShiftModifier, false, "1"},
        {"Command and Control under rotate: nothing", 4, Command | Control, false, "4"},
        {"Control alone: nothing", 6, Control, false, "6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        manager->SelectTool(static_cast<M::ToolEnum>(row.selected));
        // The modifiers go down before the key event, because the manager looks at them when a key
        // arrives.
        held.Hold(row.modifiers);
        // F13 has no meaning of its own here; it gives the manager an occasion to look at the
        // modifiers without Space.
        if (row.space)
            SpaceDown();
        else
            QTest::keyClick(Canvas(), Qt::Key_F13);
        EXPECT_EQ(Current(), row.current);
        EXPECT_EQ(manager->GetCurrentToolID(), row.selected);
        // An override counts as active exactly when the current tool differs from the selected
        // one.
        EXPECT_EQ(manager->IsOverrideActive(), std::string(row.current) != std::to_string(row.selected));
        // Everything let go: the selected tool again at the next key.
        if (row.space)
            SpaceUp();
        // Space goes up while the modifiers are still held, and what remains may be a combination
        // of its own: under rotate, Command alone calls for select. So the modifiers are released
        // too and one more key is sent before the selected tool is expected back.
        held.Release();
        QTest::keyClick(Canvas(), Qt::Key_F13);
        EXPECT_EQ(Current(), std::to_string(row.selected));
        EXPECT_FALSE(manager->IsOverrideActive());
        tools->Take();
    }
}

TEST_F(SceneToolWindows, LosingTheFocusWithSpaceHeldEndsTheGrabber)
{
    // The application is first made active, so that the later step to inactive is a real change of
    // state. The flush delivers the queued state change, and the wait covers the rest.
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
    QWindowSystemInterface::flushWindowSystemEvents();
    VZ_WAIT_TRUE(QGuiApplication::applicationState() == Qt::ApplicationActive);
    SpaceDown();
    ASSERT_EQ(Current(), "8");
    tools->Take();
    // The application is left with Space down; its release goes elsewhere.
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationInactive);
    QWindowSystemInterface::flushWindowSystemEvents();
    VZ_WAIT_TRUE(QGuiApplication::applicationState() != Qt::ApplicationActive);
    // The tracked state of Space must be cleared as well, or the key would still seem held on
    // return.
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed());
    EXPECT_EQ(Current(), "3");
    EXPECT_FALSE(manager->IsOverrideActive());
    // There is no "3 keyup 32" at the end, unlike after an ordinary release of Space, because no
    // key release was delivered.
    EXPECT_EQ(tools->Take(), (Strings{"3 exitOverride", "8 reset", "8 exit", "3 enter"}));

    // Back in the application, a click goes to the selected tool.
    QWindowSystemInterface::handleApplicationStateChanged(Qt::ApplicationActive);
    QWindowSystemInterface::flushWindowSystemEvents();
    VZ_WAIT_TRUE(QGuiApplication::applicationState() == Qt::ApplicationActive);
    Press(QPoint(20, 20));
    Release(QPoint(20, 20));
    EXPECT_EQ(tools->Take(), (Strings{"3 down 20,20", "3 up 20,20"}));
    // Space works again.
    SpaceDown();
    EXPECT_EQ(Current(), "8");
    SpaceUp();
    EXPECT_EQ(Current(), "3");
}

TEST_F(SceneToolWindows, PlaybackIgnoresMessagesAndShowsTheArrow)
{
    // A bitmap cursor is chosen on purpose, so the arrow shown during playback can be told apart
    // from it.
    Tool(3)->cursor = RM_CursorManagerInterface::kSelect;
    Hover(QPoint(30, 30));
    EXPECT_EQ(Canvas()->cursor().shape(), Qt::BitmapCursor);
    manager->OnInteractivePlaybackStart();
    tools->Take();
    Press(QPoint(30, 30));
    Move(QPoint(50, 50));
    Release(QPoint(50, 50));
    const UT_Point p(50, 50);
    float pressure = 1;
    // The messages are refused, not just kept from the tool: the manager returns false, whereas it
    // returns true for a move held back by the threshold.
    EXPECT_FALSE(manager->HandleToolMessage(DT_ToolManager::kLeftDoubleClick, PL_Keyboard::Flags(0), &p, &pressure,
                                            1, PL_Window(Canvas())));
    EXPECT_TRUE(tools->Take().empty());
    Hover(QPoint(31, 31));
    EXPECT_EQ(Canvas()->cursor().shape(), Qt::ArrowCursor);
    manager->OnInteractivePlaybackStop();
    Hover(QPoint(32, 32));
    EXPECT_EQ(Canvas()->cursor().shape(), Qt::BitmapCursor);
    Press(QPoint(30, 30));
    Release(QPoint(30, 30));
    // The press and drag made during playback leave nothing behind; the first click afterwards is
    // logged as an ordinary one.
    EXPECT_EQ(tools->Take(), (Strings{"3 down 30,30", "3 up 30,30"}));
    // Without a current tool (select is inactive under 3): the arrow.
    manager->SelectTool(M::kSelect);
    // SelectTool accepts the request, yet there is no current tool afterwards, so the manager has
    // nobody to ask for a cursor.
    ASSERT_EQ(manager->GetCurrentTool(), nullptr);
    Hover(QPoint(33, 33));
    EXPECT_EQ(Canvas()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SceneToolWindows, GrabberAndZoomMovesDoNotRepaintTheThreeViews)
{
    // The tools are chosen through the manager's own commands, kept as member pointers so that one
    // loop can run them.
    struct Row {
        void (M::*select)();
        bool movesRepaint;
    };
    const std::vector<Row> rows = {
        {&M::OnSceneGrabberTool, false},
        {&M::OnSceneZoomTool, false},
        {&M::OnStaticTransformTool, true},
        {&M::OnRotateTool, true},
    };
    for (const Row& row : rows) {
        (manager->*row.select)();
        SCOPED_TRACE(manager->GetCurrentToolID());
        // The counters are never set back, so each step is compared with the counts just before
        // it.
        const auto start = Repaints();
        Press(QPoint(40, 40));
        // A press repaints each of the three views once, whichever tool is current and although
        // only the camera view was clicked.
        const auto pressed = Repaints();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pressed[i], start[i] + 1) << i;
        // The first move is (20, 10) from the press, well past the threshold, so both moves reach
        // the tool. For the tools that repaint, each move adds one, hence 2.
        Move(QPoint(60, 50));
        Move(QPoint(70, 60));
        const auto moved = Repaints();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(moved[i], pressed[i] + (row.movesRepaint ? 2 : 0)) << i;
        // The release repaints the three views once more, also after a grabber or zoom drag that
        // did not repaint them on the way.
        Release(QPoint(70, 60));
        const auto released = Repaints();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(released[i], moved[i] + 1) << i;
    }
}

TEST_F(SceneToolWindows, TheCursorImagesOfTheSceneTools)
{
    // A row pairs a cursor number with what the widget should show. Where a file is named, the
    // picture and its hot spot are compared too.
    struct Row {
        int number;
        const char* file; // null: a shape of the toolkit
        Qt::CursorShape shape;
    };
    const std::vector<Row> rows = {
        {1, nullptr, Qt::ArrowCursor},           {2, "select.png", Qt::BitmapCursor},
        {3, "drag.png", Qt::BitmapCursor},       {5, "rotate_c.png", Qt::BitmapCursor},
        {7, nullptr, Qt::SizeHorCursor},         {9, nullptr, Qt::SizeVerCursor},
        {11, "handclose.png", Qt::BitmapCursor}, {12, "handopen.png", Qt::BitmapCursor},
        {43, "zoomout.png", Qt::BitmapCursor},   {44, "zoomin.png", Qt::BitmapCursor},
        {49, "AddKeyPoint.png", Qt::BitmapCursor}, {50, "add_control_point.png", Qt::BitmapCursor},
        {51, "resize0.png", Qt::BitmapCursor},   {52, "resize15.png", Qt::BitmapCursor},
        {53, "resize30.png", Qt::BitmapCursor},  {54, "resize45.png", Qt::BitmapCursor},
        {55, "resize60.png", Qt::BitmapCursor},  {56, "resize75.png", Qt::BitmapCursor},
        {57, "resize90.png", Qt::BitmapCursor},  {58, "resizem15.png", Qt::BitmapCursor},
        {59, "resizem30.png", Qt::BitmapCursor}, {60, "resizem45.png", Qt::BitmapCursor},
        {61, "resizem60.png", Qt::BitmapCursor}, {62, "resizem75.png", Qt::BitmapCursor},
    };
    auto* cursors = dynamic_cast<RM_CursorManager*>(RM_CursorManagerInterface::m_instance);
    ASSERT_NE(cursors, nullptr);
    // Gives each row a position of its own: the first hover is at x = 23, the second at 26, and
    // the 24th at 92, still inside the view.
    int step = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        // Hovering asks the tool; a drag asks for the interactive cursor.
        Tool(3)->cursor = row.number;
        Hover(QPoint(20 + 3 * ++step, 40));
        const QCursor shown = Canvas()->cursor();
        ASSERT_EQ(shown.shape(), row.shape);
        if (!row.file)
            continue;
        // Read from the source tree. A missing or unreadable file gives a null image, and the
        // assertion below then names the file.
        const QImage expected(QString(VZ_SOURCE_ROOT "/resources/cursors/macos/") + row.file);
        ASSERT_FALSE(expected.isNull()) << row.file;
        // Both images are brought to one pixel format, since QImage counts images of different
        // formats as different even when they look the same.
        EXPECT_EQ(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
        const RM_CursorManager::CursorDef* def =
            cursors->GetCursorDef(static_cast<RM_CursorManagerInterface::Cursor>(row.number));
        ASSERT_NE(def, nullptr);
        // The hot spot comes from the cursor table, not from the picture, so it is checked
        // separately and must also lie inside the picture.
        EXPECT_EQ(shown.hotSpot(), QPoint(def->hotX, def->hotY));
        EXPECT_TRUE(QRect(QPoint(0, 0), expected.size()).contains(shown.hotSpot()));
    }
    // During a drag the interactive cursor counts.
    Tool(3)->cursor = RM_CursorManagerInterface::kSelect;
    Tool(3)->interactiveCursor = RM_CursorManagerInterface::kHandClose;
    // No hover follows, so the press itself has to change the cursor from the hover image to the
    // interactive one.
    Press(QPoint(30, 30));
    const QImage hand(QString(VZ_SOURCE_ROOT "/resources/cursors/macos/handclose.png"));
    EXPECT_EQ(Canvas()->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              hand.convertToFormat(QImage::Format_ARGB32));
    // The release has to bring the hover cursor back in the same way, without waiting for a
    // further move.
    Release(QPoint(30, 30));
    // Released, the hover cursor again.
    const QImage select(QString(VZ_SOURCE_ROOT "/resources/cursors/macos/select.png"));
    EXPECT_EQ(Canvas()->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              select.convertToFormat(QImage::Format_ARGB32));
}

} // namespace

namespace {

TEST_F(SceneToolWindows, OneOverrideReplacingAnotherRemembersTheOneReplaced)
{
    SpaceDown();
    ASSERT_EQ(Current(), "8");
    // Without a drag the change comes first, so the Space key is delivered to the grabber. During
    // a drag it went to the tool in use.
    EXPECT_EQ(tools->Take(), (Strings{"3 enterOverride", "8 key 32"}));
    // Control joins Space: the zoom tool replaces the grabber, which is the
    // one remembered now.
    held.Hold(Qt::MetaModifier);
    // Holding Control alone is not noticed until a key arrives, so a neutral one is sent.
    QTest::keyClick(Canvas(), Qt::Key_F13);
    EXPECT_EQ(Current(), "9");
    // Two things are remembered separately: the tool object that was replaced, now the grabber,
    // and the number selected by the user, still static transform.
    EXPECT_EQ(manager->GetSelectedTool(), Tool(8));
    EXPECT_EQ(manager->GetCurrentToolID(), M::kStaticTransform);
    // Everything let go: the tool selected by number comes back.
    held.Release();
    // Control is released first, so that the release of Space finds nothing held and ends the
    // override outright.
    SpaceUp();
    EXPECT_EQ(Current(), "3");
    const Strings log = tools->Take();
    // Only the last five entries are compared. What was logged when Control joined comes earlier
    // and is left open, and a failure prints the full length.
    const Strings tail(log.end() - 5, log.end());
    // The end of the override is told to tool 8, the one remembered, but tool 3 is entered,
    // because the way back follows the selected number.
    EXPECT_EQ(tail, (Strings{"8 exitOverride", "9 reset", "9 exit", "3 enter", "3 keyup 32"})) << log.size();
}

} // namespace
