/*
 * Builds a working drawing editor inside a test process and takes it apart again. The constructor
 * fills a project, publishes it through process-wide objects (the open project, the global cell
 * iterator, the application's command gateway), pairs the tool managers, and shows a window that
 * it waits on until it can take input. Goto moves the global cell position; MakeDrawing and
 * CurrentDrawing then work on whatever cell that is, and Grab reads back the pixels. Since that
 * state is global, a second fixture alive at the same time would replace the first one's project
 * and position. XTestModifiers stands apart and shares only an X connection with its helpers.
 */
#include "support/EditorFixture.h"

#include "app/VZSGUIConfig.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "canvas/VS_Framework.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "render/VL_View.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/canvas/CCanvasView.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/host/CScrollDrawView.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

// Last: Xlib's macros would break the headers above.
#include "support/XTestLast.h"

std::vector<unsigned char> StoredDrawingRecord(const GR_VectorDrawingObj& drawing)
{
    DB_MemFile file;
    {
        // The store lives in an inner scope, so whatever it does to the file when it ends has
        // happened before the length and buffer are read.
        CPersistentStore store(&file, true);
        drawing.Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// ---------------------------------------------------------------- held keys

namespace {

// One connection to the server for the fake key events.
Display* XDisplay()
{
    // Opened on first use and kept for the life of the process. A failed open is not tried again:
    // the null stays, and SendKeys throws on it.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

// Gives the left-hand key for each modifier, in a fixed order: Shift with Alt gives XK_Shift_L,
// then XK_Alt_L. No modifier gives an empty list.
std::vector<KeySym> KeySyms(Qt::KeyboardModifiers modifiers)
{
    std::vector<KeySym> syms;
    if (modifiers & Qt::ShiftModifier)
        syms.push_back(XK_Shift_L);
    if (modifiers & Qt::ControlModifier)
        syms.push_back(XK_Control_L);
    if (modifiers & Qt::AltModifier)
        syms.push_back(XK_Alt_L);
    if (modifiers & Qt::MetaModifier)
        syms.push_back(XK_Super_L);
    return syms;
}

void SendKeys(Qt::KeyboardModifiers modifiers, bool press)
{
    Display* display = XDisplay();
    // Release also runs in a destructor, but it gets this far only after a Hold whose SendKeys
    // succeeded on this same display, so the throw cannot leave that destructor.
    if (!display)
        throw std::runtime_error("XTestModifiers: no X display");
    for (KeySym sym : KeySyms(modifiers)) {
        // The code is 0 when the server's keyboard map has no such key; that key is skipped, and
        // Hold then waits for a modifier nobody pressed.
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code)
            XTestFakeKeyEvent(display, code, press ? 1 : 0, CurrentTime);
    }
    // Pushes the buffered events out and waits until the server has handled them. Without it they
    // could sit in this connection's buffer while the toolkit polls over its own.
    XSync(display, 0);
}

// The toolkit can report other bits as well, such as the keypad's; masking keeps them out of the
// comparisons.
const Qt::KeyboardModifiers kModifierMask =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

void XTestModifiers::Hold(Qt::KeyboardModifiers modifiers)
{
    // Nothing of the old set stays down: Hold with Shift, then Hold with Control, leaves Control
    // alone held.
    Release();
    modifiers &= kModifierMask;
    if (modifiers == Qt::NoModifier)
        return;
    SendKeys(modifiers, true);
    // Recorded once the keys are sent, so if SendKeys throws, the destructor has nothing to
    // release.
    m_held = modifiers;
    (void)QTest::qWaitFor([&] { return (QGuiApplication::queryKeyboardModifiers() & kModifierMask) == modifiers; }, 5000);
    // The wait gives up after five seconds without a word; this check then records the failure
    // with both values, and the test runs on.
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers() & kModifierMask, modifiers);
}

void XTestModifiers::Release()
{
    if (m_held == Qt::NoModifier)
        return;
    SendKeys(m_held, false);
    // Cleared before the wait, so a later call, such as the destructor's after an explicit
    // Release, sends nothing.
    m_held = Qt::NoModifier;
    (void)QTest::qWaitFor([] { return (QGuiApplication::queryKeyboardModifiers() & kModifierMask) == Qt::NoModifier; },
                    5000);
}

// ---------------------------------------------------------------- the editor

namespace {

// The scene-planning twin: it takes nothing itself, so every message stays
// with the drawing tools.
class SceneTwin : public DT_ToolManager, public virtual SP_ScenePlanningToolManagerInterface {
public:
    SceneTwin() : DT_ToolManager("ScenePlanningToolManager") {}
    bool OnKeyUp(PL_Keyboard::Key) override { return false; }
    bool OnKeyDown(PL_Keyboard::Key, bool, const UT_String&) override { return false; }
    bool HandleToolMessage(DrawingViewToolMessage, PL_Keyboard::Flags, const UT_Point*, float*, int,
                           const PL_Window&) override
    {
        return false;
    }
    void ResetCurrentTool() override {}
    void SetCurrentCursor(const UT_Point&) override {}
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    int GetCurrentToolID() const override { return 0; }
    void OnSceneZoomTool() override {}
    void OnSceneGrabberTool() override {}
    void OnUpdateSceneZoomTool(GUT_CmdUI*) override {}
    void OnUpdateSceneGrabberTool(GUT_CmdUI*) override {}
    void SetCameraView(CSceneViewInterface*) override {}
    void SetTopView(CSceneViewInterface*) override {}
    void SetSideView(CSceneViewInterface*) override {}
    void SetTimelineCommandHandler(TL_TimelineCommandHandlerInterface*) override {}
    SPO_SettingsMgr* GetSettingsMgr() const override { return nullptr; }
};

// The application's command gateway as the editor window answers it.
class EditorGateway : public VZSAppCommandInterface {
public:
    // Remembers the gateway named by _instance and takes its place; the destructor puts that one
    // back, so nested gateways must end in reverse order.
    EditorGateway() : m_previous(_instance) { _instance = this; }
    ~EditorGateway() override { _instance = m_previous; }
    CCanvasViewInterface* CanvasWndWithFocus() override
    {
        // The canvas widget itself must hold the keyboard focus; an active window with the focus
        // on another child still gives null.
        return view && view->GetWidget() && view->GetWidget()->hasFocus() ? view : nullptr;
    }
    bool XSheetInFocus() override { return false; }
    bool DrawingViewInFocus() override { return CanvasWndWithFocus() != nullptr; }
    void EnableTabletContext(bool) override {}
    void RefreshAllEditors(CCanvasViewInterface* except) override
    {
        // A null except refreshes the view; passing the view itself leaves it alone.
        if (view && except != view)
            view->InvalidateCanvas();
    }
    DT_ToolManagerInterface* GetCurrentToolManager() override
    {
        if (!drawing)
            return nullptr;
        // The drawing manager answers while it is the current twin, otherwise the scene twin does.
        if (drawing->IsCurrentToolManager())
            return drawing;
        return scene;
    }
    DT_DrawingToolManagerInterface* GetDrawingToolManager() override { return drawing; }
    UT_Progress* GetSoftenEdgesPars(int&, int&, bool& accepted) override
    {
        // Answers as if the user had declined: the two numbers are left untouched and there is no
        // progress object.
        accepted = false;
        return nullptr;
    }
    bool InPlayback() override { return false; }
    bool LibraryIsVisible() override { return false; }
    void TextToolBrushSizeToolSwapper(bool) override {}

    // The gateway owns none of these three. The fixture clears them before it drops the
    // environment and the tool manager handles.
    CCanvasView* view = nullptr;
    DT_DrawingToolManager* drawing = nullptr;
    SceneTwin* scene = nullptr;

private:
    VZSAppCommandInterface* m_previous;
};

} // namespace

// The gateway is a direct member, so it is installed as soon as Parts is made, before there is a
// project, and removed when Parts goes, after the destructor's body.
struct EditorFixture::Parts {
    std::unique_ptr<CAnimationSetObj> project;
    // These three belong with the project and are not deleted here; they are of no use once it is
    // reset.
    CDopeSheetObj* scene = nullptr;
    AS_DopeSheetLevelObj* vector = nullptr;
    AS_DopeSheetLevelObj* page = nullptr;
    EditorGateway gateway;
    VZS_ToolManagerPtr drawingHandle;
    VZS_ToolManagerPtr sceneHandle;
    // The same object as drawingHandle, kept under its own type for DrawingTools and the gateway.
    DT_DrawingToolManager* drawing = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
    CCanvasView* view = nullptr;
    std::unique_ptr<CScrollDrawView> window;
};

EditorFixture::EditorFixture(Backend backend, QSize canvasSize)
    : m_parts(std::make_unique<Parts>()), m_backend(backend)
{
    Parts& p = *m_parts;
    // The registration outlives the fixture, so a later one in the same process keeps the existing
    // configuration.
    if (!UT_Config<GUT_ConfigGUI>::GetInstance())
        UT_Config<GUT_ConfigGUI>::Register(new VZSGUIConfig);

    // The project: one scene with a vector and a page element.
    p.project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(p.project.get());
    p.project->InitializeEmptyAnim("Scene");
    p.scene = p.project->GetCurrentDopeSheet();
    p.vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Vector"), p.scene->GetNextLevelId());
    p.scene->AddLevel(p.vector, false);
    p.page = AS_PageLevelObj::BuildLevel(UT_String("Page"), p.scene->GetNextLevelId());
    p.scene->AddLevel(p.page, false);
    AS_GlobalCellIteratorObservable.Initialize(p.scene, p.scene->GetSPCompositionOrder());

    // The twin tool managers, the drawing one current.
    p.drawing = new DT_DrawingToolManager(p.project.get());
    auto* scene = new SceneTwin;
    p.drawingHandle = VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(p.drawing)));
    p.sceneHandle = VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(scene)));
    // Each manager must know the other, so both directions are set before one of them is made
    // current.
    p.drawing->SetTwinToolManager(static_cast<DT_ToolManager*>(scene));
    scene->SetTwinToolManager(static_cast<DT_ToolManager*>(p.drawing));
    p.drawing->SetCurrentToolManager(true);
    p.gateway.drawing = p.drawing;
    p.gateway.scene = scene;

    // The back end, then the drawing view as the application makes it.
    // The renderer preference chooses what the canvases paint with, as at the
    // program's start-up: 13 is the QPainter back end.
    if (PR_Preferences* prefs = PR_Preferences::GetInstance())
        prefs->SetRendererType(backend == Backend::OpenGL ? 14 : 13);
    // A process-wide switch, set on every construction and before the view and window exist, so a
    // Painter fixture that follows an OpenGL one does not inherit its choice.
    CScrollDrawView::s_useOpenGL = backend == Backend::OpenGL;
    if (backend == Backend::OpenGL) {
        VS_Framework::CreateOpenGLFramework();
        // Once per program, as the application's start-up does it.
        static const bool s_context = VZSCanvasGL::CommonContextGLCreate();
        (void)s_context;
    } else {
        VS_Framework::CreateCoreGraphicsFramework();
    }
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The test program must have installed the view factory before it makes a fixture.
    if (!factory.canvasViews || !factory.canvasViews->createDrawingView)
        throw std::runtime_error("EditorFixture: the drawing view is not installed");
    CDrawingViewInterface* drawingView = factory.canvasViews->createDrawingView(p.project.get(), "DrawingView");
    p.view = dynamic_cast<CCanvasView*>(drawingView);
    if (!p.view)
        throw std::runtime_error("EditorFixture: the drawing view is no canvas view");
    p.environment = std::make_unique<VZSEditorEnvironment>(
        UT_String(QCoreApplication::translate("MainApplication", "Drawing View")), p.drawingHandle,
        new VL_DrawingView, drawingView);
    // The environment was built with the view; this gives the view its way back to the
    // environment.
    drawingView->SetEnvironment(p.environment.get());
    p.gateway.view = p.view;

    // The host window with the canvas at its fixed size.
    p.window = std::make_unique<CScrollDrawView>(nullptr, "EditorWindow");
    p.window->GetWidget()->setFixedSize(canvasSize);
    p.window->SetEditorEnvironment(p.environment.get());
    // Done before the window is shown, so the first paint already has the vector element's frame 0
    // as its current cell.
    Goto(p.vector, 0);
    p.window->show();
    p.window->activateWindow();
    // Exposed as well as painted: the X server exposes a new window a while
    // after its first paint, and until then an update paints nothing.
    if (!QTest::qWaitFor([&] { return p.view->HasPainted(); }, 20000) ||
        !QTest::qWaitForWindowExposed(p.window->window()->windowHandle(), 20000))
        throw std::runtime_error("EditorFixture: the canvas never painted");
    // The tools ask whether the drawing view has the focus (a stroke into an
    // empty cell stretches the last exposure when it has not), and the X
    // server activates a new window a while after it is shown: wait for it,
    // or a loaded machine gives the first input to an inactive window.
    if (!QTest::qWaitForWindowActive(p.window->window()->windowHandle(), 20000))
        throw std::runtime_error("EditorFixture: the window never became active");
    p.window->giveFocus2ChildWidget();
    // An active window is not enough: this polls the very answer the gateway gives to focus
    // questions, which needs the focus on the canvas widget.
    if (!QTest::qWaitFor([&] { return p.gateway.DrawingViewInFocus(); }, 20000))
        throw std::runtime_error("EditorFixture: the canvas never took the focus");
}

EditorFixture::~EditorFixture()
{
    Parts& p = *m_parts;
    // The window goes first, while the environment it was given still exists.
    p.window.reset();
    p.gateway.view = nullptr;
    p.environment.reset();
    p.gateway.drawing = nullptr;
    p.gateway.scene = nullptr;
    p.drawing = nullptr;
    p.drawingHandle = VZS_ToolManagerPtr();
    p.sceneHandle = VZS_ToolManagerPtr();
    // The global iterator outlives the fixture, so its order, selection and position are reset
    // while the scene they refer to is still there.
    AS_GlobalCellIteratorObservable.ResetCompOrder();
    AS_GlobalCellIteratorObservable.resetSelection();
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
    // Cleared before the project is deleted, so the global pointer does not name a dead object.
    CAnimationSetObj::SetOpenProject(nullptr);
    p.project.reset();
}

CAnimationSetObj* EditorFixture::Project() const
{
    return m_parts->project.get();
}

CDopeSheetObj* EditorFixture::Scene() const
{
    return m_parts->scene;
}

AS_DopeSheetLevelObj* EditorFixture::Vector() const
{
    return m_parts->vector;
}

AS_DopeSheetLevelObj* EditorFixture::Page() const
{
    return m_parts->page;
}

DT_DrawingToolManager& EditorFixture::DrawingTools() const
{
    return *m_parts->drawing;
}

VZSEditorEnvironment& EditorFixture::Environment() const
{
    return *m_parts->environment;
}

CScrollDrawView& EditorFixture::Window() const
{
    return *m_parts->window;
}

CCanvasView& EditorFixture::View() const
{
    return *m_parts->view;
}

QWidget* EditorFixture::Canvas() const
{
    return m_parts->window->GetWidget();
}

void EditorFixture::Goto(AS_DopeSheetLevelObj* level, int frame)
{
    AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
    // Columns are positions in the composition order, not level ids, so the id is looked up on
    // each call. The level must belong to this scene.
    const AS_COVisIdx column =
        m_parts->scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(it.GetSelectionGroup(), level->GetLevelId());
    // Both corners are the same cell: Goto(Page(), 3) selects frame 3 of the page's column alone.
    // Observers are told after selection and position are both set.
    it.SetSelection(frame, column, frame, column);
    it.SetCurrentPos(frame, column);
    it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
}

GR_VectorDrawingObj* EditorFixture::MakeDrawing()
{
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    if (!cell)
        return nullptr;
    // The iterator's call supplies the cell's object; this one makes the drawing inside it that
    // GetDrawingObj returns below.
    cell->CreateDrawing();
    AS_GlobalCellIteratorObservable.UpdateAllObserver(
        nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    // Null also when the new drawing is of another kind than a vector one; the cell keeps it all
    // the same.
    return dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
}

GR_VectorDrawingObj* EditorFixture::CurrentDrawing() const
{
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.GetDrawing();
    // Makes nothing: an empty cell, or one with another kind of drawing, gives null.
    return cell ? dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
}

QImage EditorFixture::Grab()
{
    QWidget* canvas = Canvas();
    m_parts->view->InvalidateCanvas();
    // The widget's real type decides, not the back end asked for.
    if (auto* gl = qobject_cast<QOpenGLWidget*>(canvas)) {
        gl->repaint();
        return gl->grabFramebuffer();
    }
    // What the window shows: the QPainter back end paints straight onto the
    // widget, which a redirected grab would not see.
    canvas->repaint();
    QCoreApplication::processEvents();
    QWidget* top = canvas->window();
    // The screen grab takes the top-level window's id, so the canvas is cut out by its offset
    // there: at (0, 30) with 320 by 240, it takes rows 30 to 269.
    const QPoint at = canvas->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->screen();
    // The caller gets a null image when the window has no screen.
    if (!screen)
        return QImage();
    return screen->grabWindow(top->winId(), at.x(), at.y(), canvas->width(), canvas->height()).toImage();
}
