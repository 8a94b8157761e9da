// The motion-point tool (tool 7) in the real camera, top and side views
// (OpenGL under Xvfb), driven with mouse events and read back from the
// model: Alt- and Shift-clicks on the drawn path add points, dragging a
// child of the peg moves the path point in the view's plane, and the hover
// cursors over the path and its points. Every recorded step undoes and
// redoes through the round-trip harness.
#include "SceneWindowsFixture.h"

#include "core/platform/PL_Keyboard.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "motion/C3DFunction.h"
#include "gui/commands/GUT_CmdUI.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/motion/SP_CanvasControlPointTool.h"
#include "scenetools/picking/SP_PickableLevelObj.h"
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
#include <vector>

namespace {

using Cursor = RM_CursorManagerInterface;
using Pick = std::function<bool(CScenePickableInterface*)>;

// Every test below builds one of these for itself, so no scene or undo history carries over
// between tests. A constructor cannot hold a gtest ASSERT, so a failed tool lookup is left as a
// null tool, and the tests check that before they do anything else.
class MotionWindows {
public:
    MotionWindows()
    {
        // Leave the static transform tool the manager starts on first.
        w.manager->SelectTool(SP_ScenePlanningToolManager::kSkew);
        // The tool is looked up only after it has been selected: the cast reads the manager's
        // current tool and gives null for a tool of another class.
        w.manager->SelectTool(SP_ScenePlanningToolManager::kMotionPoints);
        tool = dynamic_cast<SP_CanvasControlPointTool*>(w.manager->GetCurrentTool());
    }

    // A view that is neither the camera nor the top view is taken to be the side view, so pass one
    // of these three.
    VL_View* Params(CSceneView* view)
    {
        if (view == w.camera)
            return w.cameraParams;
        // Both branches are cast to the shared base because the two pointers have different types
        // and the conditional needs one.
        return view == w.top ? static_cast<VL_View*>(w.topParams) : static_cast<VL_View*>(w.sideParams);
    }
    CGraphicOps& Ops(CSceneView* view) { return *view->GetGrOps(); }
    // Draws the view and then loads its graphic ops for the current frame. Set the frame first:
    // the picks and the device conversions that follow work with what is loaded here.
    void Show(CSceneView* view)
    {
        SceneWindows::Grab(view);
        Params(view)->SetupGraphicOps(Ops(view), AS_GlobalCellIteratorObservable.GetCurrentFrame());
    }
    // Scans row by row from the top and returns the first pixel that satisfies wanted with both
    // values of the picking flag, so a pixel that only one kind of pick accepts is passed over.
    // Without a match the result is empty, which callers must assert before using it.
    std::optional<QPoint> Find(CSceneView* view, const Pick& wanted)
    {
        Show(view);
        const QSize size = view->GetWidget()->size();
        // Four pixels are left out at each border, so a drag or click does not start right at the
        // edge of the widget.
        for (int y = 4; y < size.height() - 4; ++y)
            for (int x = 4; x < size.width() - 4; ++x)
                if (wanted(view->PerformPicking(UT_Point(x, y), false)) &&
                    wanted(view->PerformPicking(UT_Point(x, y), true)))
                    return QPoint(x, y);
        return std::nullopt;
    }
    // The path itself (or one of its frame marks other than the current
    // frame's) of the peg, as a press picks it.
    static Pick PathOf(AS_DopeSheetLevelObj* peg)
    {
        // The peg is captured by value, so the predicate outlives this call. A pick that hit
        // nothing arrives as null, fails both casts and gives false.
        return [peg](CScenePickableInterface* o) {
            if (auto* p = dynamic_cast<SP_PickablePegLevelObj*>(o))
                return p->GetLevelObj() == peg;
            // A frame mark counts as path only if it belongs to this peg, carries no element and
            // is not the mark that stands for the current frame.
            if (auto* f = dynamic_cast<SP_PickableFramePointObj*>(o))
                return f->GetPeg() == peg && !f->GetElement() && f->GetFrame() != AS_CellIterator::CURRENT_FRAME;
            return false;
        };
    }
    // The point is an index into the path's point list, counted from 0: in the path of
    // StraightPath, index 1 is the end at frame 9.
    static Pick PointOf(AS_DopeSheetLevelObj* peg, int point)
    {
        return [peg, point](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableSplinePointObj*>(o);
            return p && p->GetPeg() == peg && p->GetPoint() == point;
        };
    }
    static Pick ElementOf(AS_DopeSheetLevelObj* element)
    {
        // Matches the level that was hit by identity, so another drawing lying over this one at a
        // pixel makes that pixel unsuitable.
        return [element](CScenePickableInterface* o) {
            auto* p = dynamic_cast<SP_PickableBaseLevelObj*>(o);
            return p && p->GetLevelObj() == element;
        };
    }
    // A pixel of the view on the peg's path whose hit frame (the tool's own
    // hit test) lies in [lo, hi], and a press there picks the path.
    std::optional<QPoint> FindOnPath(CSceneView* view, AS_PegLevelObj* peg, double lo, double hi, double& frame)
    {
        Show(view);
        w.manager->SetCurrentView(view);
        w.s.Select(peg);
        // The hit test below is called directly, without a mouse event, so the matrices are loaded
        // by hand. This has to come after the view, its ops and the selection are set, since the
        // context is taken from the manager at this moment.
        tool->SetMatrices(w.manager->GetToolContext());
        const Pick onPath = PathOf(peg);
        const QSize size = view->GetWidget()->size();
        for (int y = 4; y < size.height() - 4; ++y)
            for (int x = 4; x < size.width() - 4; ++x) {
                C3DPoint hit;
                double t = 0;
                // The curve test comes first and discards pixels off the path or outside [lo, hi];
                // the pick is made only for those left.
                if (!tool->FindInDiscretizedCurve(UT_Point(x, y), hit, t) || t < lo || t > hi)
                    continue;
                // A pixel on the curve can still pick something else, such as a path point or a
                // drawing, and a click there would not count as a click on the path.
                if (onPath(view->PerformPicking(UT_Point(x, y), true))) {
                    // Written only on success; when the result is empty the caller's frame keeps
                    // its old value.
                    frame = t;
                    return QPoint(x, y);
                }
            }
        return std::nullopt;
    }

    void Press(CSceneView* view, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view->GetWidget(), Qt::LeftButton, mods, at);
    }
    void Move(CSceneView* view, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* widget = view->GetWidget();
        // Qt describes a drag with no button as the cause of the move and the left button in the
        // held set; with an empty held set this would be a hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, mods);
        // As the window system's (sendEvent would clear the mark).
        QSpontaneKeyEvent::setSpontaneous(&move);
        // The call is synchronous, so the tool has dealt with the move by the time it returns and
        // the model can be read at once.
        QApplication::instance()->notify(widget, &move);
    }
    void Release(CSceneView* view, const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(view->GetWidget(), Qt::LeftButton, mods, at);
    }
    // The modifier travels in both mouse events. The tests also hold an XTestModifiers around the
    // click, so the keyboard state agrees with the events.
    void Click(CSceneView* view, const QPoint& at, Qt::KeyboardModifiers mods)
    {
        Press(view, at, mods);
        Release(view, at, mods);
    }
    std::string UndoLabel() { return w.s.project->GetUndoRedoManager()->GetUndoLabel().ToQString().toStdString(); }
    size_t UndoCount() { return w.s.project->GetUndoRedoManager()->GetUndoCount(); }
    // Undo puts back a copy of the path: always ask the peg.
    C3DFunction* Path() { return w.peg1->GetPegMotionPath(); }
    // peg1's path straight across the top view, from frame 0 to frame 9.
    void StraightPath()
    {
        // The path is fetched once and used only within this function, where no undo can swap it
        // for a copy.
        C3DFunction* path = Path();
        path->clearAllPoints();
        short n = 0;
        // Both x and z run from -1500 to 1500 while y stays 0, so the path is a diagonal in the
        // plane the top view shows.
        path->AddPoint(false, C3DPoint(-1500, 0, -1500), 0, n, true, false, 0);
        path->AddPoint(false, C3DPoint(1500, 0, 1500), 9, n, true, false, 0);
        // Done after the last point is in, because the tool's hit test searches the discretized
        // curve and not the point list.
        path->DiscretizeCurve(true);
    }

    SceneWindows w;
    // Not owned: it points at the tool held by the manager inside w and is valid only as long as w
    // is.
    SP_CanvasControlPointTool* tool = nullptr;
};

} // namespace

TEST(MotionPointToolWindow, AnAltClickOnThePathAddsAKeyAtTheRoundedFrameOnceOnly)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    k.StraightPath();
    double t = 0;
    // The range straddles 4.5, so the hit may round either way; the test therefore works out the
    // expected frame from t and does not assume 4 or 5.
    const std::optional<QPoint> at = k.FindOnPath(k.w.top, k.w.peg1, 4.4, 4.6, t);
    ASSERT_TRUE(at) << "the path between frames 4.4 and 4.6 shows in the top view";
    // Rounds half up: 4.47 gives floor(4.97) = 4, and 4.52 gives floor(5.02) = 5.
    const int rounded = int(std::floor(t + 0.5));
    // A result of -1 means that no key sits at that frame. Without this the check after the click
    // could be met by a key that was there before.
    ASSERT_EQ(k.Path()->GetKeyPointNumber(rounded), -1);
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    int key = -1;
    size_t points = 0;
    // Runs while the added point is in place. It asks for the path afresh, and the variables it
    // fills by reference are checked once the round trip is over.
    hooks.afterDo = [&] {
        key = k.Path()->GetKeyPointNumber(rounded);
        points = k.Path()->GetPointList().size();
        EXPECT_EQ(k.UndoLabel(), "Add Point");
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectionType(), uint32_t(AS_CellIterator::kSplinePoint));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), key);
    };
    // Undo must take away the key itself and not merely the selection of it.
    hooks.afterUndo = [&] { EXPECT_EQ(k.Path()->GetKeyPointNumber(rounded), -1); };
    {
        // The block bounds how long Alt is held, so the hit searches further down run without it.
        XTestModifiers alt(Qt::AltModifier);
        trip.Run([&] { k.Click(k.w.top, *at, Qt::AltModifier); }, hooks);
    }
    ASSERT_GE(key, 0) << "a key at frame " << rounded;
    EXPECT_EQ(points, 3u);
    // The round trip ends with the step redone, so the new key is there to inspect. Being locked
    // in time is what sets a key apart from the control point that a Shift-click adds.
    EXPECT_TRUE(k.Path()->GetFunctionPoint(short(key))->GetLockedInTime());
    EXPECT_DOUBLE_EQ(k.Path()->GetFunctionPoint(short(key))->GetFrame(), double(rounded));

    // Beside the new key, on a part of the path that rounds to its frame:
    // nothing is added and nothing recorded.
    double near = 0;
    // For a key at 5 this looks between 4.55 and 4.8, which still rounds to 5 but stays a little
    // away from the key, so the click lands on the path and not on the point.
    std::optional<QPoint> occupied = k.FindOnPath(k.w.top, k.w.peg1, rounded - 0.45, rounded - 0.2, near);
    // If no such pixel shows before the key, the mirrored range is tried: for a key at 5, 5.2 to
    // 5.45, where floor(5.45 + 0.5) is also 5.
    if (!occupied)
        occupied = k.FindOnPath(k.w.top, k.w.peg1, rounded + 0.2, rounded + 0.45, near);
    ASSERT_TRUE(occupied) << "the path near the key shows";
    ASSERT_EQ(int(std::floor(near + 0.5)), rounded);
    // The stored bytes cover the project and the count covers the undo stack; both are needed,
    // since an empty step would leave the bytes equal.
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = k.UndoCount();
    {
        XTestModifiers alt(Qt::AltModifier);
        k.Click(k.w.top, *occupied, Qt::AltModifier);
    }
    EXPECT_TRUE(trip.Store() == before);
    EXPECT_EQ(k.UndoCount(), steps);
    EXPECT_EQ(k.Path()->GetPointList().size(), 3u);
}

TEST(MotionPointToolWindow, AShiftClickOnThePathAddsAControlPointAtTheFractionalFrame)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    k.StraightPath();
    double t = 0;
    // The range 4.4 to 4.6 holds no whole frame, so a fractional result below cannot come about by
    // chance.
    const std::optional<QPoint> at = k.FindOnPath(k.w.top, k.w.peg1, 4.4, 4.6, t);
    ASSERT_TRUE(at);
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { EXPECT_EQ(k.UndoLabel(), "Add Point"); };
    {
        XTestModifiers shift(Qt::ShiftModifier);
        trip.Run([&] { k.Click(k.w.top, *at, Qt::ShiftModifier); }, hooks);
    }
    ASSERT_EQ(k.Path()->GetPointList().size(), 3u);
    // The new point's frame lies between the ends at 0 and 9, so it takes index 1 and pushes the
    // old last point to index 2.
    const C3DFunctionPoint* added = k.Path()->GetFunctionPoint(1);
    EXPECT_FALSE(added->GetLockedInTime());
    // The click is on the very pixel that gave t, so the frame should come out the same and not
    // rounded to 4 or 5.
    EXPECT_NEAR(added->GetFrame(), t, 1e-6);
    EXPECT_NE(added->GetFrame(), std::floor(added->GetFrame()));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), 1);
}

TEST(MotionPointToolWindow, DraggingAChildMovesThePathPointInThePlaneOfTheView)
{
    struct Case {
        const char* name;
        int view; // 1 camera, 2 side, 3 top
        bool x, y, z;
    };
    // The three flags name the axes that must change. The remaining one is the view's depth axis,
    // which has to stay exactly as it was.
    const Case cases[] = {
        {"camera view: x and y", 1, true, true, false},
        {"side view: y and z", 2, false, true, true},
        {"top view: x and z", 3, true, false, true},
    };
    // Each case gets a new scene, so the path point moved by one drag is back at its start for the
    // next.
    for (const Case& c : cases) {
        MotionWindows k;
        ASSERT_NE(k.tool, nullptr);
        CSceneView* view = c.view == 1 ? k.w.camera : c.view == 2 ? k.w.side : k.w.top;
        // The path's key at frame 5 is the point moved.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(5);
        k.w.manager->SetCurrentView(view);
        // The peg is selected and the child is what gets pressed: the drag grabs the child but
        // edits the path of the selected peg.
        k.w.s.Select(k.w.peg1);
        const std::optional<QPoint> at = k.Find(view, MotionWindows::ElementOf(k.w.red));
        ASSERT_TRUE(at) << c.name << ": the child shows";
        k.w.s.Select(k.w.peg1);
        const VS_Vector before = k.w.peg1->GetPegMotionPathValueAt(5);
        // Kept to show that the drag moves the child through the peg's path and leaves the child's
        // own offsets alone.
        const VS_Vector redBefore(float(k.w.red->GetOffsetEW()), float(k.w.red->GetOffsetNS()),
                                  float(k.w.red->GetOffsetFB()));
        // The pointer's travel on the plane of the point's depth (the peg
        // has no parents and the child none below it: world travel is path
        // travel).
        const QPoint to = *at + QPoint(25, -18);
        CGraphicOps& ops = k.Ops(view);
        // Path values are relative to the peg's offsets, so these are added to get the point's
        // place in the world.
        const VS_Vector world = before + VS_Vector(float(k.w.peg1->GetOffsetEW()), float(k.w.peg1->GetOffsetNS()),
                                                   float(k.w.peg1->GetOffsetFB()));
        VS_Vector depth, a, b;
        // Only the depth of the projected point is used. Both pointer pixels are taken back to the
        // world at that depth, because in a perspective view the distance covered by one pixel
        // depends on it.
        ops.WorldToDevice(world, depth);
        ops.DeviceToWorld(VS_Vector(float(at->x()), float(at->y()), depth.z), a);
        ops.DeviceToWorld(VS_Vector(float(to.x()), float(to.y()), depth.z), b);
        const VS_Vector travel = b - a;
        VS_Vector after;
        UndoRoundTrip trip(*k.w.s.project);
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] { after = k.w.peg1->GetPegMotionPathValueAt(5); };
        trip.Run([&] {
            k.Press(view, *at);
            EXPECT_EQ(k.tool->GetChild(), k.w.red) << c.name;
            EXPECT_NE(k.tool->GetChildCommand(), nullptr) << c.name;
            // A stop about halfway. The path point must end where the full offset of (25, -18)
            // puts it, so adding the two offsets together would overshoot.
            k.Move(view, *at + QPoint(12, -9));
            k.Move(view, to);
            k.Release(view, to);
        }, hooks);
        // The comparison is exact on purpose: an axis that should not move must keep its value to
        // the last bit, with no drift from the conversions.
        EXPECT_EQ(after.x != before.x, c.x) << c.name << " " << after.x - before.x;
        EXPECT_EQ(after.y != before.y, c.y) << c.name << " " << after.y - before.y;
        EXPECT_EQ(after.z != before.z, c.z) << c.name << " " << after.z - before.z;
        const double span = std::sqrt(double(travel.x) * travel.x + double(travel.y) * travel.y +
                                      double(travel.z) * travel.z);
        // The tolerance below is 2% of this length, so a travel of 500 units allows an error of
        // 10. A travel near zero would leave nothing to compare.
        ASSERT_GT(span, 1.0) << c.name;
        const VS_Vector moved = after - before;
        if (c.x)
            EXPECT_NEAR(moved.x, travel.x, 0.02 * span) << c.name;
        if (c.y)
            EXPECT_NEAR(moved.y, travel.y, 0.02 * span) << c.name;
        if (c.z)
            EXPECT_NEAR(moved.z, travel.z, 0.02 * span) << c.name;
        EXPECT_FLOAT_EQ(float(k.w.red->GetOffsetEW()), redBefore.x) << c.name << ": the child itself stays";
        EXPECT_FLOAT_EQ(float(k.w.red->GetOffsetNS()), redBefore.y) << c.name;
        EXPECT_FLOAT_EQ(float(k.w.red->GetOffsetFB()), redBefore.z) << c.name;
        // The child command exists only during the drag; one left behind would mean that the
        // release did not finish it.
        EXPECT_EQ(k.tool->GetChildCommand(), nullptr);
        EXPECT_FALSE(k.tool->InInteractiveMode());
    }
}

TEST(MotionPointToolWindow, AnAltDragOfAChildTenPixelsDownMovesThePathPoint300UnitsInDepth)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(5);
    k.w.manager->SetCurrentView(k.w.camera);
    k.w.s.Select(k.w.peg1);
    const std::optional<QPoint> at = k.Find(k.w.camera, MotionWindows::ElementOf(k.w.red));
    ASSERT_TRUE(at);
    k.w.s.Select(k.w.peg1);
    const VS_Vector before = k.w.peg1->GetPegMotionPathValueAt(5);
    VS_Vector after;
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] { after = k.w.peg1->GetPegMotionPathValueAt(5); };
    XTestModifiers alt(Qt::AltModifier);
    trip.Run([&] {
        k.Press(k.w.camera, *at, Qt::AltModifier);
        // A failed ASSERT here leaves only the lambda, so the round trip goes on without the moves
        // and the release.
        ASSERT_EQ(k.tool->GetChild(), k.w.red);
        EXPECT_EQ(k.tool->GetCursor(k.w.manager->GetToolContext(),
                                    dynamic_cast<SP_PickableObject*>(
                                        k.w.camera->PerformPicking(UT_Point(at->x(), at->y()), true))),
                  Cursor::kSizeVer);
        k.Move(k.w.camera, *at + QPoint(7, 4), Qt::AltModifier);
        // The final position is 3 pixels across and 10 down from the press; only the 10 count. The
        // depth follows from the whole offset, giving 300 units at 30 per pixel, and not the 420
        // that adding the stop at 4 pixels would give.
        k.Move(k.w.camera, *at + QPoint(3, 10), Qt::AltModifier);
        k.Release(k.w.camera, *at + QPoint(3, 10), Qt::AltModifier);
    }, hooks);
    EXPECT_NEAR(after.z - before.z, 10 * SP_CanvasControlPointTool::kDepthPerPixel, 1e-3);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST(MotionPointToolWindow, APathThroughTheCamerasPlaneIsHitOnlyInFrontOfIt)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    AS_CameraLevelObj* camera = k.w.cameraParams->GetCamera();
    ASSERT_NE(camera, nullptr);
    // A straight path through the camera's plane beside the eye, from well
    // in front of it to well behind it.
    const double eye = camera->GetPositionFB() - k.w.peg1->GetOffsetFB();
    // The peg's offset is taken off because path points are stored relative to it; without this
    // the path would miss the camera's plane.
    const float x0 = float(camera->GetPositionEW() - k.w.peg1->GetOffsetEW());
    const float y0 = float(camera->GetPositionNS() - k.w.peg1->GetOffsetNS());
    C3DFunction* path = k.Path();
    path->clearAllPoints();
    short n = 0;
    // Smaller z is in front of the camera. Between the two ends z passes the eye halfway, at frame
    // 4.5, where x is x0 - 300 and y is y0 + 200, so the path goes by beside the eye and not
    // through it.
    path->AddPoint(false, C3DPoint(x0 - 900, y0 - 200, float(eye - 4000)), 0, n, true, false, 0);
    path->AddPoint(false, C3DPoint(x0 + 300, y0 + 600, float(eye + 4000)), 9, n, true, false, 0);
    path->DiscretizeCurve(true);
    k.Show(k.w.camera);
    k.w.manager->SetCurrentView(k.w.camera);
    k.w.s.Select(k.w.peg1);
    k.tool->SetMatrices(k.w.manager->GetToolContext());
    const QSize size = k.w.camera->GetWidget()->size();
    int hits = 0;
    // The whole widget is scanned without a margin, since a wrongly projected point from behind
    // the camera could turn up anywhere.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            C3DPoint hit;
            double t = 0;
            if (!k.tool->FindInDiscretizedCurve(UT_Point(x, y), hit, t))
                continue;
            ++hits;
            EXPECT_LE(hit.z, eye + 1e-3) << "at " << x << "," << y << " frame " << t;
            // The half of the path after frame 4.5 lies behind the eye, so a later frame is a hit
            // that cannot be seen.
            EXPECT_LE(t, 4.5 + 1e-6) << "at " << x << "," << y;
        }
    // Without this the checks in the loop would pass if the path were not hit at all.
    EXPECT_GT(hits, 0) << "the part in front of the camera is hit";
}

TEST(MotionPointToolWindow, OfTwoCrossingsUnderThePointerTheOneNearerTheEyeTakesTheKey)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    AS_CameraLevelObj* camera = k.w.cameraParams->GetCamera();
    ASSERT_NE(camera, nullptr);
    // Frames 0 to 3 cross the line of sight near the camera, frames 6 to 9
    // cross it the other way far from it: their pictures cross at the middle.
    const float eye = float(camera->GetPositionFB() - k.w.peg1->GetOffsetFB());
    const float x0 = float(camera->GetPositionEW() - k.w.peg1->GetOffsetEW());
    const float y0 = float(camera->GetPositionNS() - k.w.peg1->GetOffsetNS());
    C3DFunction* path = k.Path();
    path->clearAllPoints();
    short n = 0;
    // The near stretch reaches 400 across at depth 2000 and the far one 1200 at depth 6000. Both
    // ratios are 0.2, so they look equally wide, and their opposite slopes make the pictures
    // cross.
    path->AddPoint(false, C3DPoint(x0 - 400, y0 - 150, eye - 2000), 0, n, true, false, 0);
    path->AddPoint(false, C3DPoint(x0 + 400, y0 + 150, eye - 2000), 3, n, true, false, 0);
    path->AddPoint(false, C3DPoint(x0 + 1200, y0 - 450, eye - 6000), 6, n, true, false, 0);
    path->AddPoint(false, C3DPoint(x0 - 1200, y0 + 450, eye - 6000), 9, n, true, false, 0);
    path->DiscretizeCurve(true);
    k.Show(k.w.camera);
    k.w.manager->SetCurrentView(k.w.camera);
    k.w.s.Select(k.w.peg1);
    k.tool->SetMatrices(k.w.manager->GetToolContext());
    const Pick onPath = MotionWindows::PathOf(k.w.peg1);
    const QSize size = k.w.camera->GetWidget()->size();
    std::optional<QPoint> at;
    double nearFrame = 0;
    for (int y = 4; y < size.height() - 4 && !at; ++y)
        for (int x = 4; x < size.width() - 4 && !at; ++x) {
            // This lists the candidates under the pixel before one is chosen, which is how the
            // test knows that both stretches are really there to choose from.
            std::vector<SP_CanvasControlPointTool::stSelection_t> candidates;
            k.tool->FindPoints(UT_Point(x, y), candidates);
            bool nearHit = false, farHit = false;
            for (const auto& c : candidates) {
                // The limits keep clear of the points at frames 0 and 3, and any frame between
                // them rounds to 1 or 2, where no key exists yet.
                nearHit = nearHit || (c.frame > 0.5 && c.frame < 2.5);
                // Frames in this range round to 7 or 8, the two frames that the last check finds
                // free of keys.
                farHit = farHit || (c.frame > 6.5 && c.frame < 8.5);
            }
            C3DPoint hit;
            double t = 0;
            if (nearHit && farHit && k.tool->FindInDiscretizedCurve(UT_Point(x, y), hit, t) &&
                onPath(k.w.camera->PerformPicking(UT_Point(x, y), true))) {
                at = QPoint(x, y);
                nearFrame = t;
            }
        }
    ASSERT_TRUE(at) << "the two crossings show under one pixel";
    EXPECT_LT(nearFrame, 3.0) << "the hit test takes the nearer crossing";
    const int rounded = int(std::floor(nearFrame + 0.5));
    UndoRoundTrip trip(*k.w.s.project);
    UndoRoundTripHooks hooks;
    int key = -1;
    hooks.afterDo = [&] { key = k.Path()->GetKeyPointNumber(rounded); };
    {
        XTestModifiers alt(Qt::AltModifier);
        trip.Run([&] { k.Click(k.w.camera, *at, Qt::AltModifier); }, hooks);
    }
    EXPECT_GE(key, 0) << "a key at frame " << rounded;
    // Four points were laid down, so five means that the click added one key and not one for each
    // crossing.
    EXPECT_EQ(k.Path()->GetPointList().size(), 5u);
    for (int f : {7, 8})
        EXPECT_EQ(k.Path()->GetKeyPointNumber(f), -1) << "no key at the far crossing's frame " << f;
}

TEST(MotionPointToolWindow, HoverCursorsOverThePathAndItsPoints)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    k.StraightPath();
    SP_ToolContext& context = k.w.manager->GetToolContext();
    for (CSceneView* view : {k.w.top, k.w.camera}) {
        k.w.manager->SetCurrentView(view);
        k.w.s.Select(k.w.peg1);
        const std::optional<QPoint> point = k.Find(view, MotionWindows::PointOf(k.w.peg1, 1));
        ASSERT_TRUE(point) << "the last path point shows";
        double t = 0;
        const std::optional<QPoint> path = k.FindOnPath(view, k.w.peg1, 3.0, 6.0, t);
        ASSERT_TRUE(path) << "the path shows";
        const bool cameraView = view == k.w.camera;
        // No modifier is passed to GetCursor, so the Alt and Shift results below rest on the
        // keyboard state that XTestModifiers holds.
        auto cursorAt = [&](const QPoint& p) {
            return k.tool->GetCursor(context, dynamic_cast<SP_PickableObject*>(
                                                  view->PerformPicking(UT_Point(p.x(), p.y()), true)));
        };
        EXPECT_EQ(cursorAt(*point), Cursor::kDrag);
        EXPECT_EQ(cursorAt(*path), Cursor::kArrow);
        {
            XTestModifiers alt(Qt::AltModifier);
            EXPECT_EQ(cursorAt(*point), cameraView ? Cursor::kSizeVer : Cursor::kDrag)
                << "only the camera view moves in depth";
            EXPECT_EQ(cursorAt(*path), Cursor::kAddKeyPoint);
            EXPECT_EQ(k.tool->GetInteractiveCursor(context, UT_Point()), Cursor::kAddKeyPoint);
        }
        {
            // Shift gets its own block, after the one for Alt has ended, so the two are not down
            // together.
            XTestModifiers shift(Qt::ShiftModifier);
            EXPECT_EQ(cursorAt(*path), Cursor::kAddControlPoint);
        }
    }
}

// While an override is current (Space held: the grabber), Paste goes to the
// tool selected by number: the motion-point tool pastes onto its point.
TEST(MotionPointToolWindow, PasteDuringTheGrabberOverrideGoesToTheSelectedTool)
{
    MotionWindows k;
    ASSERT_NE(k.tool, nullptr);
    ASSERT_GE(k.Path()->GetPointList().size(), 2u);
    k.w.s.Select(k.w.peg1);
    AS_GlobalCellIteratorObservable.SelectSplinePoint(k.w.peg1, 1);
    SP_SplinePointClipboardInfo info;
    // The three values differ in size and sign, so a swapped axis or a lost minus shows up in the
    // result.
    info.m_x = 110.0f;
    info.m_y = -220.0f;
    info.m_z = 330.0f;
    info.m_scaleEW = info.m_scaleNS = 1.0f;
    ASSERT_TRUE(SP_SplinePointClipboard::Put(info));
    k.w.manager->SetCurrentView(k.w.camera);
    // Installed before the key is pressed, since the tracker has to see the press for
    // IsSpacePressed to report it.
    PL_Keyboard::InstallSpaceBarTracker();
    QWidget* canvas = k.w.camera->GetWidget();
    // The canvas is made the active, focused widget before the key goes to it.
    canvas->activateWindow();
    canvas->setFocus();
    QTest::keyPress(canvas, Qt::Key_Space);
    ASSERT_TRUE(PL_Keyboard::IsSpacePressed());
    ASSERT_TRUE(k.w.manager->IsOverrideActive());
    // During the override the current tool and the selected tool differ; paste has to follow the
    // selected one.
    EXPECT_NE(k.w.manager->GetCurrentTool(), k.tool);
    EXPECT_EQ(k.w.manager->GetSelectedTool(), k.tool);
    GUT_CmdUI item;
    k.w.manager->updatePaste(&item);
    EXPECT_TRUE(item.IsEnabled());
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        EXPECT_EQ(k.w.s.project->GetUndoRedoManager()->GetUndoLabel().utf8(), "&Paste Point");
        const C3DPoint p = k.Path()->GetFunctionPoint(1)->GetPosition();
        // The clipboard holds world positions and the path holds values relative to the peg: with
        // an offset of 10, a pasted x of 110 would be stored as 100.
        EXPECT_NEAR(p.x, 110.0 - k.w.peg1->GetOffsetEW(), 1e-3);
        EXPECT_NEAR(p.y, -220.0 - k.w.peg1->GetOffsetNS(), 1e-3);
        EXPECT_NEAR(p.z, 330.0 - k.w.peg1->GetOffsetFB(), 1e-3);
    };
    UndoRoundTrip(*k.w.s.project).Run([&] { k.w.manager->paste(); }, hooks);
    // Letting go of Space ends the override, and the motion-point tool becomes current again
    // without being selected anew.
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_FALSE(k.w.manager->IsOverrideActive());
    EXPECT_EQ(k.w.manager->GetCurrentTool(), k.tool);
}
