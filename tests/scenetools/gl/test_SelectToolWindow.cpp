// The select tool (tool 1) in the real camera, top and side views (OpenGL
// under Xvfb), driven with mouse and key events and read back from the
// model; every drag undoes and redoes through the round-trip harness. A peg
// dragged moves in the view's own plane; an Alt-drag of an element 10
// pixels down moves it 300 units in depth; the current camera moves in a
// plane 4000 units in front of it; with Shift the object stays on a
// 15-degree ray and the translation line is drawn in the top and side views
// only. Frame points, pivot-linked elements, the field-of-view handle, the
// arrow keys and the hover cursors.
#include "SceneWindowsFixture.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/C3DFunction.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/commands/DC_InteractiveSelectCommand.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
#include "scenetools/select/SP_CanvasSelectTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "support/EditorFixture.h"
#include "support/UndoRoundTrip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

using Cursor = RM_CursorManagerInterface;
using Pick = std::function<bool(CScenePickableInterface*)>;

// Each test builds its own windows and works in the same order: select something, search the view
// for a pixel that picks it, send mouse events at that pixel, then read offsets, undo label and
// undo count back from the model. Pixels are found by picking and not computed, so a test does not
// depend on the layout of the scene. The selection and the current frame live in the global
// AS_GlobalCellIteratorObservable, not in this class.
class SelectWindows {
public:
    SelectWindows()
    {
        // The manager starts on the static transform tool, which holds the
        // select tool off: leave it first.
        w.manager->SelectTool(SP_ScenePlanningToolManager::kSkew);
        w.manager->SelectTool(SP_ScenePlanningToolManager::kSelect);
        // The cast gives null if the manager did not switch to the select tool, so a failed switch
        // shows up as a null tool.
        tool = dynamic_cast<SP_CanvasSelectTool*>(w.manager->GetCurrentTool());
    }

    // A view that is neither the camera nor the top view is taken for the side view. The casts
    // give both branches of the conditional one pointer type.
    VL_View* Params(CSceneView* view)
    {
        if (view == w.camera)
            return w.cameraParams;
        return view == w.top ? static_cast<VL_View*>(w.topParams) : static_cast<VL_View*>(w.sideParams);
    }
    CGraphicOps& Ops(CSceneView* view) { return *view->GetGrOps(); }
    // Picking and the world-to-device conversions go through the view's graphic ops, so these are
    // set up for the current frame after the draw. Call it again after a zoom and before the next
    // pick; the grabbed image itself is dropped.
    void Show(CSceneView* view)
    {
        SceneWindows::Grab(view);
        Params(view)->SetupGraphicOps(Ops(view), AS_GlobalCellIteratorObservable.GetCurrentFrame());
    }
    // A point of the view whose wide pick (as a press makes it) is what the
    // test wants.
    std::optional<QPoint> Find(CSceneView* view, const Pick& wanted)
    {
        // Rows are scanned from the top, so the answer is the topmost match and, within its row,
        // the leftmost. A pixel counts only if both picks agree, and the second pick runs only
        // where the first one matched. A margin of 4 pixels is left out on each side, and a view
        // with nothing suitable gives nullopt, which callers must test before they use the point.
        Show(view);
        const QSize size = view->GetWidget()->size();
        for (int y = 4; y < size.height() - 4; ++y)
            for (int x = 4; x < size.width() - 4; ++x)
                if (wanted(view->PerformPicking(UT_Point(x, y), false)) &&
                    wanted(view->PerformPicking(UT_Point(x, y), true)))
                    return QPoint(x, y);
        return std::nullopt;
    }
    // The peg's own mark lies within a few pixels of its path's frame
    // marks, which a wide pick prefers: zoom in about it until a press on
    // it takes the peg.
    std::optional<QPoint> FindPeg(CSceneView* view, AS_DopeSheetLevelObj* peg)
    {
        // Each pass looks for a pixel that a press would accept and, failing that, zooms in one
        // step about the peg. The marks move apart on screen with each step until the peg wins the
        // wide pick. After six zooms the search gives up. The view stays zoomed on return, so the
        // point holds for that zoom only, and pixel distances measured earlier no longer apply.
        for (int i = 0; i < 6; ++i) {
            if (std::optional<QPoint> at = Find(view, PegOf(peg)))
                return at;
            std::optional<QPoint> near;
            Show(view);
            const QSize size = view->GetWidget()->size();
            // This scan uses the narrow pick alone and covers the whole widget, edges included.
            // The test of near in both loop conditions stops them at the first hit.
            for (int y = 0; y < size.height() && !near; ++y)
                for (int x = 0; x < size.width() && !near; ++x)
                    if (PegOf(peg)(view->PerformPicking(UT_Point(x, y), false)))
                        near = QPoint(x, y);
            // If even the narrow pick misses the peg, there is no point to zoom about, and further
            // passes would see the same picture.
            if (!near)
                return std::nullopt;
            // The zoom keeps the found pixel fixed, so the peg stays in the view while its
            // neighbours move away from it.
            Params(view)->ZoomInWithFixedPoint(&Ops(view), UT_Point(near->x(), near->y()),
                                               AS_GlobalCellIteratorObservable.GetCurrentFrame());
        }
        return std::nullopt;
    }
    static Pick PegOf(AS_DopeSheetLevelObj* peg)
    {
        // The peg pointer is captured by value, so the matcher can outlive this call. An empty
        // pixel yields a null object, for which dynamic_cast gives null and the matcher answers
        // false. The matchers below rely on the same rule.
        return [peg](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickablePegLevelObj*>(o);
            return p && p->GetLevelObj() == peg;
        };
    }
    static Pick ElementOf(AS_DopeSheetLevelObj* element)
    {
        return [element](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableBaseLevelObj*>(o);
            return p && p->GetLevelObj() == element;
        };
    }
    static Pick CameraOf(AS_DopeSheetLevelObj* camera)
    {
        return [camera](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableCameraLevelObj*>(o);
            return p && p->GetLevelObj() == camera;
        };
    }
    static Pick FramePointOf(AS_DopeSheetLevelObj* peg, bool current)
    {
        // Points that belong to an element are refused, which leaves those of the peg's own path.
        // The last comparison matches two booleans: with current false, a point whose frame is not
        // CURRENT_FRAME gives false == false and is accepted, while the current frame's point is
        // refused.
        return [peg, current](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableFramePointObj*>(o);
            return p && p->GetPeg() == peg && !p->GetElement() &&
                   (p->GetFrame() == AS_CellIterator::CURRENT_FRAME) == current;
        };
    }
    static Pick Handle(int id)
    {
        return [id](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableHandle*>(o);
            return p && p->GetHandle() == id;
        };
    }

    // A press, moves through the middle to the end, and a release; the
    // modifiers ride on every event (and are held at the X server by the caller).
    void Press(CSceneView* view, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view->GetWidget(), Qt::LeftButton, mods, at);
    }
    void Move(CSceneView* view, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* widget = view->GetWidget();
        // A move changes no button, hence NoButton, but the left button is listed as held so that
        // the event reads as part of a drag. The event is built by hand because QTest::mouseMove
        // has no parameter for modifiers.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, mods);
        // As the window system's: the view takes its pointer from those only.
        // (sendEvent would clear the mark: notify as QTest does).
        QSpontaneKeyEvent::setSpontaneous(&move);
        QApplication::instance()->notify(widget, &move);
    }
    void Release(CSceneView* view, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(view->GetWidget(), Qt::LeftButton, mods, at);
    }
    void Drag(CSceneView* view, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The halfway move gives the tool an intermediate position, so a result that wrongly added
        // up the moves would differ from one measured from the press. The release comes at the
        // last move's position and adds no travel.
        Press(view, from, mods);
        Move(view, (from + to) / 2, mods);
        Move(view, to, mods);
        Release(view, to, mods);
    }
    VS_Vector Offsets(AS_PegLevelBase* level)
    {
        // East-west, north-south and front-back become x, y and z. The values are narrowed to
        // float, so an axis that was not touched compares exactly equal, while computed distances
        // need a tolerance.
        return VS_Vector(float(level->GetOffsetEW()), float(level->GetOffsetNS()), float(level->GetOffsetFB()));
    }
    std::string UndoLabel() { return w.s.project->GetUndoRedoManager()->GetUndoLabel().ToQString().toStdString(); }
    size_t UndoCount() { return w.s.project->GetUndoRedoManager()->GetUndoCount(); }
    AS_CameraLevelObj* CurrentCamera() { return dynamic_cast<AS_CameraLevelObj*>(w.s.scene->GetCurrentCamera()); }
    // The second camera becomes the scene's and every view's camera: the
    // camera view then shows it with its field-of-view handle.
    AS_CameraLevelObj* LookThroughSecondCamera()
    {
        w.s.scene->SetCurrentCamera(w.camera2);
        w.cameraParams->SetCamera(w.camera2);
        w.topParams->SetCamera(w.camera2);
        w.sideParams->SetCamera(w.camera2);
        return w.camera2;
    }

    // The windows own the manager and its tools; the tool pointer below is borrowed and must not
    // be used after they are gone.
    SceneWindows w;
    SP_CanvasSelectTool* tool = nullptr;
};

} // namespace

// The drag has a part on both screen axes, 25 across and 18 up, so both axes of the view's plane
// have to change. The third axis must keep exactly its old value: in the top view x and z differ
// and y compares equal.
TEST(SelectToolWindow, APegDraggedMovesInThePlaneOfTheView)
{
    struct Case {
        const char* name;
        int view; // 1 camera, 2 side, 3 top
        bool x, y, z;
    };
    const Case cases[] = {
        {"camera view: x and y", 1, true, true, false},
        {"side view: z and y", 2, false, true, true},
        {"top view: z and x", 3, true, false, true},
    };
    for (const Case& c : cases) {
        // Fresh windows for each case keep the zoom from FindPeg and the finished drag out of the
        // next one.
        SelectWindows k;
        ASSERT_NE(k.tool, nullptr);
        CSceneView* view = c.view == 1 ? k.w.camera : c.view == 2 ? k.w.side : k.w.top;
        k.w.s.Select(k.w.peg1);
        const std::optional<QPoint> at = k.FindPeg(view, k.w.peg1);
        ASSERT_TRUE(at) << c.name << ": the peg shows";
        const VS_Vector before = k.Offsets(k.w.peg1);
        VS_Vector after;
        UndoRoundTrip trip(*k.w.s.project);
        UndoRoundTripHooks hooks;
        // The offsets are taken right after the drag, because the round trip goes on to undo and
        // redo it.
        hooks.afterDo = [&] { after = k.Offsets(k.w.peg1); };
        trip.Run([&] { k.Drag(view, *at, *at + QPoint(25, -18)); }, hooks);
        EXPECT_EQ(k.UndoLabel(), "Move Peg") << c.name;
        EXPECT_EQ(after.x != before.x, c.x) << c.name;
        EXPECT_EQ(after.y != before.y, c.y) << c.name;
        EXPECT_EQ(after.z != before.z, c.z) << c.name;
        EXPECT_FALSE(k.tool->InInteractiveMode());
    }
}

TEST(SelectToolWindow, AnAltDragOfAnElementTenPixelsDownMovesIt300UnitsInDepth)
{
    SelectWindows k;
    k.w.s.Select(k.w.red);
    const std::optional<QPoint> at = k.Find(k.w.camera, SelectWindows::ElementOf(k.w.red));
    ASSERT_TRUE(at);
    const VS_Vector before = k.Offsets(k.w.red);
    // Alt is also held at the X server, since the tool can read the keyboard's state as well as
    // the event's modifiers. The object is declared before the round trip and so is destroyed
    // after it, which keeps Alt down for the whole run.
    XTestModifiers alt(Qt::AltModifier);
    UndoRoundTrip trip(*k.w.s.project);
    VS_Vector after;
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { after = k.Offsets(k.w.red); };
    trip.Run([&] {
        k.Press(k.w.camera, *at, Qt::AltModifier);
        k.Move(k.w.camera, *at + QPoint(0, 5), Qt::AltModifier);
        k.Move(k.w.camera, *at + QPoint(0, 10), Qt::AltModifier);
        k.Release(k.w.camera, *at + QPoint(0, 10), Qt::AltModifier);
    }, hooks);
    // Ten pixels giving 300 units means 30 units a pixel, so the first move of 5 pixels accounts
    // for 150 and the second brings the total to 300. Downward is positive depth, and the sideways
    // offsets must not change.
    EXPECT_NEAR(after.z - before.z, 300.0, 1e-3);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_EQ(k.UndoLabel(), "Move Drawing");
}

TEST(SelectToolWindow, TheCurrentCameraMovesInAPlane4000UnitsInFrontOfIt)
{
    SelectWindows k;
    AS_CameraLevelObj* camera = k.LookThroughSecondCamera();
    ASSERT_EQ(k.CurrentCamera(), camera);
    k.w.s.Select(camera);
    const std::optional<QPoint> at = k.Find(k.w.camera, SelectWindows::CameraOf(camera));
    ASSERT_TRUE(at) << "the current camera is pickable in the camera view";
    const QPoint to = *at + QPoint(-30, 20);
    // The pointer's travel on the plane 4000 units in front of the camera.
    CGraphicOps& ops = k.Ops(k.w.camera);
    VS_Vector depth, a, b;
    // The projection is needed only for the device depth of the plane, so x and y can be 0. Both
    // pointer pixels are then taken back to the world at that depth, and b minus a is the travel
    // expected. This has to happen before the drag: the view looks through the very camera that
    // moves, so the projection changes with it.
    ops.WorldToDevice(VS_Vector(0, 0, float(camera->GetPositionFB() - 4000.0)), depth);
    ops.DeviceToWorld(VS_Vector(float(at->x()), float(at->y()), depth.z), a);
    ops.DeviceToWorld(VS_Vector(float(to.x()), float(to.y()), depth.z), b);
    const double ew = camera->GetPositionEW(), ns = camera->GetPositionNS(), fb = camera->GetPositionFB();
    double movedEW = 0, movedNS = 0, movedFB = 0;
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        movedEW = camera->GetPositionEW() - ew;
        movedNS = camera->GetPositionNS() - ns;
        movedFB = camera->GetPositionFB() - fb;
    };
    trip.Run([&] { k.Drag(k.w.camera, *at, to); }, hooks);
    // The tolerance is 2% of the travel, so a travel of 100 units allows an error of 2. The span
    // must exceed 1 first, or a collapsed projection would let a camera that never moved pass.
    const double span = std::hypot(b.x - a.x, b.y - a.y);
    ASSERT_GT(span, 1.0);
    EXPECT_NEAR(movedEW, b.x - a.x, 0.02 * span);
    EXPECT_NEAR(movedNS, b.y - a.y, 0.02 * span);
    EXPECT_DOUBLE_EQ(movedFB, 0.0);
    EXPECT_EQ(k.UndoLabel(), "Move Camera");
}

TEST(SelectToolWindow, WithShiftTheObjectStaysOnA15DegreeRayAndTheLineShowsOutsideTheCameraView)
{
    for (bool top : {true, false}) {
        SelectWindows k;
        CSceneView* view = top ? k.w.top : k.w.side;
        k.w.s.Select(k.w.peg1);
        const std::optional<QPoint> at = k.FindPeg(view, k.w.peg1);
        ASSERT_TRUE(at);
        const VS_Vector before = k.Offsets(k.w.peg1);
        XTestModifiers shift(Qt::ShiftModifier);
        k.Press(view, *at, Qt::ShiftModifier);
        k.Move(view, *at + QPoint(20, 6), Qt::ShiftModifier);
        k.Move(view, *at + QPoint(41, 13), Qt::ShiftModifier);
        // The checks from here on run with the button still down, because the press point, the
        // current point and the line belong to a drag in progress.
        ASSERT_TRUE(k.tool->IsMoving());
        // The ray from the press, in the view's pixels.
        VS_Vector from, to;
        // The ray is constrained on screen and not in the world, so both points are projected back
        // to pixels before the angle is taken.
        k.Ops(view).WorldToDevice(k.tool->GetPressWorldPoint(), from);
        k.Ops(view).WorldToDevice(k.tool->GetCurrentWorldPoint(), to);
        const double degrees = std::atan2(to.y - from.y, to.x - from.x) * 180.0 / 3.14159265358979;
        // The remainder is the signed distance to the nearest multiple of 15. The raw pointer at
        // (41, 13) lies at about 17.6 degrees, which leaves 2.6 and would fail, so the test passes
        // only if the tool has turned the point onto the ray. The length check below rules out an
        // angle taken from a point that hardly moved.
        EXPECT_NEAR(std::remainder(degrees, 15.0), 0.0, 0.5) << degrees;
        EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 30.0);
        // The flag tells about the latest draw, so each view is grabbed just before it is asked.
        // The second grab must turn the answer back to false.
        SceneWindows::Grab(view);
        EXPECT_TRUE(k.tool->DrewTranslationLine()) << (top ? "top" : "side");
        SceneWindows::Grab(k.w.camera);
        EXPECT_FALSE(k.tool->DrewTranslationLine()) << "the camera view has a current camera";
        // The peg follows the constrained pointer in the view's two axes.
        const VS_Vector moved = k.Offsets(k.w.peg1) - before;
        const VS_Vector travel = k.tool->GetCurrentWorldPoint() - k.tool->GetPressWorldPoint();
        // The top view's axes are x and z and the side view's are y and z. The peg must follow the
        // constrained point on those two, not the raw pointer, and stay exactly still on the
        // third.
        if (top) {
            EXPECT_NEAR(moved.x, travel.x, 0.5);
            EXPECT_NEAR(moved.z, travel.z, 0.5);
            EXPECT_FLOAT_EQ(moved.y, 0.0f);
        } else {
            EXPECT_NEAR(moved.y, travel.y, 0.5);
            EXPECT_NEAR(moved.z, travel.z, 0.5);
            EXPECT_FLOAT_EQ(moved.x, 0.0f);
        }
        k.Release(view, *at + QPoint(41, 13), Qt::ShiftModifier);
        EXPECT_EQ(k.UndoLabel(), "Move Peg");
    }
}

TEST(SelectToolWindow, APressOnAnotherFramesPointSelectsItAndMovesNothing)
{
    SelectWindows k;
    k.w.s.Select(k.w.peg1);
    const std::optional<QPoint> at = k.Find(k.w.top, SelectWindows::FramePointOf(k.w.peg1, false));
    ASSERT_TRUE(at) << "the path's frame points show";
    UndoRoundTrip trip(*k.w.s.project);
    // The stored bytes show whether the model changed, and the undo count shows whether a step was
    // added even without a change. Both are taken after the selection and the search, so only the
    // gesture is measured.
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = k.UndoCount();
    k.Press(k.w.top, *at);
    // These are checked between press and release: the press alone changes the selection, and with
    // no command created the moves that follow have nothing to drive.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kFramePoint));
    EXPECT_NE(AS_GlobalCellIteratorObservable.GetSelectedFramePoint(), AS_CellIterator::CURRENT_FRAME);
    EXPECT_EQ(k.tool->GetSelectCommand(), nullptr);
    k.Move(k.w.top, *at + QPoint(15, 15));
    k.Move(k.w.top, *at + QPoint(30, 30));
    k.Release(k.w.top, *at + QPoint(30, 30));
    EXPECT_TRUE(trip.Store() == before);
    EXPECT_EQ(k.UndoCount(), steps);
}

TEST(SelectToolWindow, AfterDraggingTheCurrentFramePointItsKeyIsTheSelectedPathPoint)
{
    SelectWindows k;
    // The frame is set before the selection and the search, because Find prepares the view for the
    // current frame and looks for that frame's point.
    AS_GlobalCellIteratorObservable.SetCurrentFrame(2);
    k.w.s.Select(k.w.peg1);
    const std::optional<QPoint> at = k.Find(k.w.top, SelectWindows::FramePointOf(k.w.peg1, true));
    ASSERT_TRUE(at) << "the current frame's point shows";
    ASSERT_NE(k.w.peg1->GetPegMotionPath(), nullptr);
    C3DFunction* path = k.w.peg1->GetPegMotionPath();
    // The path counts its frames from the peg's start: for a peg that starts at frame 1, frame 2
    // is relative frame 1. A result of -1 means no key there, so a key found after the drag must
    // come from the drag.
    const int relative = 2 - k.w.peg1->GetStartFrame();
    ASSERT_EQ(path->GetKeyPointNumber(relative), -1) << "no key at frame 2 yet";
    UndoRoundTrip trip(*k.w.s.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = k.UndoCount();
    k.Drag(k.w.top, *at, *at + QPoint(30, 20));
    const int key = k.w.peg1->GetPegMotionPath()->GetKeyPointNumber(relative);
    ASSERT_NE(key, -1) << "the drag keyed the path at the frame";
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), key);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), k.w.peg1);
    // Adding the key and moving it make a single step, so the one undo below has to restore the
    // stored bytes completely.
    EXPECT_EQ(k.UndoCount(), steps + 1);
    EXPECT_TRUE(k.w.s.project->GetUndoRedoManager()->Undo());
    EXPECT_TRUE(trip.Store() == before) << "undo takes the added key back";
    EXPECT_EQ(k.w.peg1->GetPegMotionPath()->GetKeyPointNumber(relative), -1);
}

TEST(SelectToolWindow, AnElementWhosePegUsesTheDrawingsPivotStartsNothingAndShowsTheArrow)
{
    SelectWindows k;
    // The flag is set before the bytes are stored, so it belongs to the state that must stay
    // unchanged.
    k.w.peg1->SetUseDrawingPivot(true);
    k.w.s.Select(k.w.red);
    const std::optional<QPoint> at = k.Find(k.w.camera, SelectWindows::ElementOf(k.w.red));
    ASSERT_TRUE(at);
    UndoRoundTrip trip(*k.w.s.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = k.UndoCount();
    k.Press(k.w.camera, *at);
    EXPECT_EQ(k.tool->GetSelectCommand(), nullptr);
    k.Move(k.w.camera, *at + QPoint(20, 0));
    k.Move(k.w.camera, *at + QPoint(40, 0));
    k.Release(k.w.camera, *at + QPoint(40, 0));
    EXPECT_TRUE(trip.Store() == before);
    EXPECT_EQ(k.UndoCount(), steps);
    // The pickables are made by hand so that the cursor can be asked for without a pointer
    // position. Blue is the counterpart: it still gets the drag cursor, so the arrow comes from
    // red's peg and not from elements in general.
    SP_PickableBaseLevelObj red(k.w.red);
    SP_PickableBaseLevelObj blue(k.w.blue);
    EXPECT_EQ(k.tool->GetCursor(k.w.manager->GetToolContext(), &red), Cursor::kArrow);
    EXPECT_EQ(k.tool->GetCursor(k.w.manager->GetToolContext(), &blue), Cursor::kDrag);
}

TEST(SelectToolWindow, TheFieldOfViewHandleChangesTheFieldOfView)
{
    SelectWindows k;
    AS_CameraLevelObj* camera = k.LookThroughSecondCamera();
    k.w.s.Select(camera);
    const std::optional<QPoint> at = k.Find(k.w.camera, SelectWindows::Handle(SP_CanvasSelectTool::kFOVHandle));
    ASSERT_TRUE(at) << "the view camera's field-of-view handle shows";
    const double fov = camera->GetFOVValueAt(0);
    const double ew = camera->GetPositionEW(), ns = camera->GetPositionNS();
    // Starting from the old value makes the test fail if the drag changes nothing or the hook is
    // not run. Only the size of the change is checked, not its direction.
    double changed = fov;
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { changed = camera->GetFOVValueAt(0); };
    trip.Run([&] { k.Drag(k.w.camera, *at, *at + QPoint(40, 0)); }, hooks);
    EXPECT_GT(std::abs(changed - fov), 1.0);
    EXPECT_EQ(k.UndoLabel(), "Change FOV");
    EXPECT_DOUBLE_EQ(camera->GetPositionEW(), ew) << "the camera stays";
    EXPECT_DOUBLE_EQ(camera->GetPositionNS(), ns) << "the camera stays";
}

TEST(SelectToolWindow, ArrowKeysMoveTheSelectionOneStepAPress)
{
    SelectWindows k;
    QWidget* widget = k.w.camera->GetWidget();
    // The manager picks the view for a key by focus, and activation by the window system arrives
    // later, hence the wait before the first key.
    widget->window()->raise();
    widget->window()->activateWindow();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
    VZ_WAIT_TRUE(widget->hasFocus());
    ASSERT_EQ(k.w.manager->GetViewWithFocus(), static_cast<CSceneViewInterface*>(k.w.camera));
    // Zoom factor 1: a step of 5 pixels is 5 units.
    k.w.cameraParams->CurrentViewPoint().baseZoom = 1.0;
    k.w.cameraParams->SetZoomLevel(0);
    // The distances below rely on this factor: pixels and units are equal only at 1.
    ASSERT_DOUBLE_EQ(k.w.cameraParams->GetCurrentZoomFactor(), 1.0);
    struct Case {
        const char* name;
        std::function<void()> select;
        std::function<VS_Vector()> position;
        const char* label;
    };
    AS_CameraLevelObj* camera2 = k.w.camera2;
    const Case cases[] = {
        {"peg", [&] { k.w.s.Select(k.w.peg1); }, [&] { return k.Offsets(k.w.peg1); }, "Move Peg"},
        {"element", [&] { k.w.s.Select(k.w.blue); }, [&] { return k.Offsets(k.w.blue); }, "Move Drawing"},
        {"camera", [&] { k.w.s.Select(camera2); },
         [&] {
             return VS_Vector(float(camera2->GetPositionEW()), float(camera2->GetPositionNS()),
                              float(camera2->GetPositionFB()));
         },
         "Move Camera"},
    };
    for (const Case& c : cases) {
        c.select();
        const VS_Vector start = c.position();
        const size_t steps = k.UndoCount();
        {
            // The inner block lets go of Shift before the Right presses, which must move the plain
            // 5 pixels each and not the 50 of a Shift press.
            XTestModifiers shift(Qt::ShiftModifier);
            QTest::keyClick(widget, Qt::Key_Up, Qt::ShiftModifier);
        }
        EXPECT_NEAR(c.position().y - start.y, 50.0, 1e-3) << c.name << ": Shift-Up is 50 pixels at zoom 1";
        EXPECT_EQ(k.UndoCount(), steps + 1) << c.name;
        EXPECT_EQ(k.UndoLabel(), c.label) << c.name;
        QTest::keyClick(widget, Qt::Key_Right);
        QTest::keyClick(widget, Qt::Key_Right);
        EXPECT_NEAR(c.position().x - start.x, 10.0, 1e-3) << c.name;
        // One Shift-Up and two Rights make three steps. The undo then takes back the last Right
        // only, so x goes from 10 to 5.
        EXPECT_EQ(k.UndoCount(), steps + 3) << c.name << ": each press its own step";
        EXPECT_TRUE(k.w.s.project->GetUndoRedoManager()->Undo());
        EXPECT_NEAR(c.position().x - start.x, 5.0, 1e-3) << c.name;
    }
    // A path point through its update command.
    k.w.s.Select(k.w.peg1);
    AS_GlobalCellIteratorObservable.SelectSplinePoint(k.w.peg1, 0);
    VS_Vector point;
    double frame = 0;
    ASSERT_TRUE(AS_GlobalCellIteratorObservable.GetSelectedSplinePoint(point, frame));
    QTest::keyClick(widget, Qt::Key_Left);
    VS_Vector moved;
    ASSERT_TRUE(AS_GlobalCellIteratorObservable.GetSelectedSplinePoint(moved, frame));
    EXPECT_NEAR(moved.x - point.x, -5.0, 1e-3);
    EXPECT_EQ(k.UndoLabel(), DC_UpdateSplinePointCommand::GetLabel(DC_UpdateSplinePointCommand::eSplinePointMove)
                                 .ToQString()
                                 .toStdString());

    // Not during a press, and not for selections without an offset.
    k.w.s.Select(k.w.blue);
    const std::optional<QPoint> at = k.Find(k.w.camera, SelectWindows::ElementOf(k.w.blue));
    ASSERT_TRUE(at);
    const size_t steps = k.UndoCount();
    k.Press(k.w.camera, *at);
    // The press has already created its command, so the key below really arrives in the middle of
    // a gesture. It is reported as handled, yet the offset must stay as it was.
    ASSERT_NE(k.tool->GetSelectCommand(), nullptr);
    const VS_Vector held = k.Offsets(k.w.blue);
    EXPECT_TRUE(k.tool->OnKeyDown(k.w.manager->GetToolContext(), PL_Keyboard::Key(Qt::Key_Up), false));
    EXPECT_EQ(k.Offsets(k.w.blue).y, held.y);
    k.Release(k.w.camera, *at);
    // A press released without a move, even with a key in between, leaves no undo step.
    EXPECT_EQ(k.UndoCount(), steps);
    AS_GlobalCellIteratorObservable.SetSelection(k.w.sound);
    // A sound has no offset to move, so the key is not consumed and the result is false, unlike
    // the key during a press above.
    EXPECT_FALSE(k.tool->OnKeyDown(k.w.manager->GetToolContext(), PL_Keyboard::Key(Qt::Key_Up), false));
    EXPECT_EQ(k.UndoCount(), steps);
}

TEST(SelectToolWindow, OverACameraWithAltInTheCameraViewTheVerticalResizeCursor)
{
    SelectWindows k;
    SP_ToolContext& context = k.w.manager->GetToolContext();
    SP_PickableCameraLevelObj camera(k.w.camera2);
    SP_PickablePegLevelObj peg(k.w.peg2, false);
    k.w.manager->SetCurrentView(k.w.camera);
    EXPECT_EQ(k.tool->GetCursor(context, &camera), Cursor::kDrag);
    {
        // GetCursor is given no modifiers, so the key held at the X server is what makes the
        // difference between these checks and the one before.
        XTestModifiers alt(Qt::AltModifier);
        EXPECT_EQ(k.tool->GetCursor(context, &camera), Cursor::kSizeVer);
        EXPECT_EQ(k.tool->GetCursor(context, &peg), Cursor::kSizeVer);
        EXPECT_EQ(k.tool->GetInteractiveCursor(context, UT_Point()), Cursor::kSizeVer);
        // Alt is still held here and only the current view changes, which shows that the resize
        // cursor depends on both.
        k.w.manager->SetCurrentView(k.w.top);
        EXPECT_EQ(k.tool->GetCursor(context, &camera), Cursor::kDrag) << "only the camera view moves in depth";
    }
    SP_PickableHandle fov(SP_CanvasSelectTool::kFOVHandle, 0);
    EXPECT_EQ(k.tool->GetCursor(context, &fov), Cursor::kSizeHor);
    EXPECT_EQ(k.tool->GetCursor(context, nullptr), Cursor::kArrow);
}
