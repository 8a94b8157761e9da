/*
 * Puts one OpenGL canvas in a window and lets a test observe both ends of it: what reaches the
 * tool manager and what the view draws. CanvasWindow makes the manager first, then the view that
 * hands it out through GetToolManager, then the environment that receives both, and last the
 * canvas widget whose delegate is the view. Messages collect in the manager's vectors, while Draw
 * raises the view's counter. Paints from the window system raise that same counter, so a test that
 * compares frame counts calls WaitQuiet before it starts counting.
 */
#pragma once
// A canvas view in a real top-level window on the shared OpenGL context,
// with a tool manager that records every message it gets.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/UT_Rect.h"
#include "render/VL_View.h"
#include "support/WaitFor.h"
#include "views/canvas/CCanvasView.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/canvas/VZSEditorEnvironment.h"
#include "views/tools/DT_ToolManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One HandleToolMessage call copied into plain values, so it can be inspected after the caller's
// arrays are gone. Both vectors are filled in the same loop, so entry i of pressures belongs to
// entry i of points.
struct ToolMessage {
    int kind;
    uint32_t flags;
    std::vector<UT_Point> points;
    std::vector<float> pressures;
};

class RecordingManager : public DT_ToolManager, public virtual DT_DrawingToolManagerInterface {
public:
    RecordingManager() : DT_ToolManager("RecordingManager") {}
    bool OnKeyUp(PL_Keyboard::Key key) override
    {
        keysUp.push_back(key.code());
        return true;
    }
    bool OnKeyDown(PL_Keyboard::Key key, bool, const UT_String& text) override
    {
        keysDown.push_back(key.code());
        texts.push_back(text.ToQString());
        return true;
    }
    bool HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags, const UT_Point* points,
                           float* pressures, int count, const PL_Window&) override
    {
        // The vectors start empty, so a call with a count of zero is still recorded by kind and
        // flags, without either array being read.
        ToolMessage m{int(kind), flags.bits(), {}, {}};
        for (int i = 0; i < count; ++i) {
            m.points.push_back(points[i]);
            m.pressures.push_back(pressures[i]);
        }
        // Stored before the callback runs, so during finds this message already last in the list.
        // If the callback runs an event loop that delivers another message, that one lands behind
        // it: the list is in order of arrival, not of completion.
        messages.push_back(m);
        if (during)
            during(int(kind));
        return true;
    }
    void HandlerProximity(ProximityMessage message, PointerTypeMessage pointer) override
    {
        proximity.emplace_back(int(message), int(pointer));
    }
    void ResetCurrentTool() override {}
    void SetCurrentCursor(const UT_Point&) override { ++cursorUpdates; }
    void OnInteractivePlaybackStart() override {}
    void OnInteractivePlaybackStop() override {}
    // The drawing manager's side the views use.
    int GetDrawingToolID() const override { return 0; }
    bool isGrabbingKeyBoard() const override { return grabbing; }
    bool ToolInUse() const override { return false; }
    void OnCycleZoom() override {}
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&) override {}
    void OnUpdateZoomTool(GUT_CmdUI*) override {}
    void OnUpdateGrabberTool(GUT_CmdUI*) override {}
    void OnZoomTool() override {}
    void OnGrabberTool() override {}
    void SetDrawingView(CCanvasViewInterface* view) override { drawingView = view; }
    CCanvasViewInterface* GetDrawingView() const override { return drawingView; }

    // The order of arrival without points or flags, so a whole sequence can be compared in one
    // expectation.
    std::vector<int> Kinds() const
    {
        std::vector<int> k;
        for (const ToolMessage& m : messages)
            k.push_back(m.kind);
        return k;
    }

    std::vector<ToolMessage> messages;
    // Runs inside each message, as a tool's own work would (an event loop of
    // a message box, say).
    std::function<void(int kind)> during;
    // The message comes first in each pair and the pointer type second.
    std::vector<std::pair<int, int>> proximity;
    std::vector<int> keysDown, keysUp;
    std::vector<QString> texts;
    int cursorUpdates = 0;
    bool grabbing = false;
    CCanvasViewInterface* drawingView = nullptr;
};

// Draws a plain colour and counts its frames.
class PaintedView : public CCanvasView {
public:
    PaintedView(CAnimationSetObj* document, bool sceneBackground, const char* name, DT_ToolManager* tools)
        : CCanvasView(document, sceneBackground, name), tools(tools)
    {
    }
    DT_ToolManager* GetToolManager() override { return tools; }
    void Draw(CGraphicOps&) override
    {
        // Counted before the context is looked up, so a call with no current context still counts
        // although nothing is cleared.
        ++draws;
        if (QOpenGLContext* gl = QOpenGLContext::currentContext()) {
            QOpenGLFunctions* f = gl->functions();
            f->glClearColor(red, 0.0f, 0.0f, 1.0f);
            f->glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    DT_ToolManager* tools;
    int draws = 0;
    float red = 1.0f;
};

// A top-level window with one OpenGL canvas whose view belongs to an
// environment of the given name and render view.
class CanvasWindow {
public:
    // A default argument is evaluated anew for each call, so every window that omits renderView
    // gets its own VL_DrawingView. With show false everything is connected but stays hidden until
    // ShowAndPaint.
    explicit CanvasWindow(const char* envName = "Drawing View", VL_View* renderView = new VL_DrawingView,
                          CAnimationSetObj* document = nullptr, bool sceneBackground = true, bool show = true)
    {
        manager = new RecordingManager;
        // A QPointer turns null when its object is destroyed, so a test can ask whether the
        // manager is gone without touching the raw pointer.
        managerGuard = manager;
        view = new PaintedView(document, sceneBackground, "TestView", manager);
        environment = std::make_unique<VZSEditorEnvironment>(
            UT_String(QCoreApplication::translate("MainApplication", envName)),
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager))),
            renderView, view);
        view->SetEnvironment(environment.get());
        top = std::make_unique<QWidget>();
        top->resize(240, 200);
        auto* layout = new QVBoxLayout(top.get());
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new VZSCanvasGL(top.get());
        layout->addWidget(canvas);
        // View and canvas have to know each other before OnInitialUpdate, and all of it precedes
        // show, so the first paint already finds its view.
        canvas->delegate = view;
        view->SetCanvasWidget(canvas);
        view->OnInitialUpdate();
        if (show) {
            top->show();
            top->activateWindow();
            ShowAndPaint();
        }
    }
    void ShowAndPaint()
    {
        top->show();
        VZ_WAIT_TRUE(view->HasPainted());
    }
    // Until the window's own paints (exposure, activation) are over: a busy
    // machine delivers them late, and they would count as the test's.
    void WaitQuiet()
    {
        QElapsedTimer clock;
        clock.start();
        int draws = view->draws, paints = canvas->ViewPaintCount();
        qint64 since = 0;
        // Ends after 300 ms in which neither counter moved, or after 10 s in total. A paint
        // noticed at 120 ms sets since to 120, so the loop then runs until at least 420 ms.
        while (clock.elapsed() - since < 300 && clock.elapsed() < 10000) {
            QTest::qWait(20);
            if (view->draws != draws || canvas->ViewPaintCount() != paints) {
                draws = view->draws;
                paints = canvas->ViewPaintCount();
                since = clock.elapsed();
            }
        }
    }
    ~CanvasWindow()
    {
        // The environment goes while the canvas still exists; deleting top then deletes its child
        // canvas. Left to the members' reverse order of declaration, top would be destroyed first.
        environment.reset();
        top.reset();
    }

    RecordingManager* manager = nullptr;
    QPointer<QObject> managerGuard;
    PaintedView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
    std::unique_ptr<QWidget> top;
    VZSCanvasGL* canvas = nullptr;
};
