// The grabber, zoom and rotate tools in the editor window: drags preview on
// the canvas while the view stays as it was, releases change the view's
// offset, zoom step or rotation; the tools work on locked drawings and in
// every element kind, and never touch the document.
#include "ViewToolsSupport.h"

#include "../PaintToolSupport.h"

#include "canvas/VS_Canvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "drawtools/viewtools/DT_CanvasMoveTool.h"
#include "drawtools/viewtools/DT_CanvasRotateTool.h"
#include "drawtools/viewtools/DT_CanvasZoomTool.h"
#include "render/VL_View.h"
#include "views/canvas/CCanvasView.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using M = DT_DrawingToolManager;
using Backend = EditorFixture::Backend;

// Qt reads this attribute when the application object is constructed, so it has to be set before
// that. An initializer at namespace scope does this without a call from any test; the bool exists
// only to give the lambda something to initialize.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Gives each instance a readable suffix, such as
// Backends/ZoomTool.CursorsFollowTheStateAndAlt/Painter, where gtest would otherwise append 0 or
// 1. gtest accepts only letters, digits and underscores here, and the names must differ between
// the parameters.
std::string Name(const testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::OpenGL ? "OpenGL" : "Painter";
}

// An editor with one boxed vector drawing and a chosen tool, built afresh by each test. Its
// gestures go through Qt mouse events on the canvas, so they take the route of real input instead
// of calling the tool directly.
class ViewToolEditor {
public:
    // The frame and its drawing come first because the strokes need a drawing to go into. The tool
    // is selected once the line art is in place, and the closing Grab() paints, so that
    // coordinates read afterwards belong to this state.
    explicit ViewToolEditor(Backend backend, M::ToolEnum tool) : editor(backend)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        // Line art off the centre, so that panning, zooming and turning show.
        std::vector<GR_StrokeData> strokes;
        const CM_ColorId_t ink = painttest::AddColour(editor, CM_Rgba(20, 20, 160, 255))->GetColorId();
        painttest::AddBox(editor, strokes, QRect(40, 30, 90, 60), ink, 4.0);
        painttest::AddStrokes(editor, strokes);
        editor.DrawingTools().SelectTool(tool);
        editor.Grab();
    }

    // Asked of the tool manager on every call and not kept, so a test that goes to another level,
    // or changes tools, works on the view the manager holds at that moment.
    VL_View& View() const { return *editor.DrawingTools().GetViewParameters(); }
    CGraphicOps& Ops() const { return *editor.View().GetGrOps(); }
    // Gives null when no tool is current or when the current one is of another class. The tests
    // therefore assert on the result before using it, which also checks that SelectTool() picked
    // the expected class.
    template <class Tool>
    Tool* Current() const
    {
        return dynamic_cast<Tool*>(editor.DrawingTools().GetDrawingTool());
    }
    // The answer depends on the view at the time of the call: the same pixel gives another drawing
    // point after a pan or zoom. Tests take one reading before the gesture and a second after a
    // Grab(), then compare the two.
    GR_Point2d Model(QPoint p) { return painttest::ToModel(editor, p); }
    UT_UndoRedoManager& Undo() const { return *editor.Project()->GetUndoRedoManager(); }

    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(editor.Canvas(), Qt::LeftButton, m, p); }
    // Uses mouseEvent() because QTest::mouseMove() has no parameter for modifiers, and a drag with
    // Alt must carry Alt in its moves too.
    void Move(QPoint p, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, m, p);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, m, p);
    }
    // The first point is pressed, every later one is moved to, and the last is also released at:
    // {a, b, c} gives press a, move b, move c, release c. A single point gives a press and a
    // release with no move between. The list must not be empty, since front() and back() need an
    // element.
    void Drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers m = {})
    {
        Press(points.front(), m);
        for (size_t i = 1; i < points.size(); ++i)
            Move(points[i], m);
        Release(points.back(), m);
    }
    // Back to the view as made: no pan, no zoom, no turn, painted so.
    void ResetView()
    {
        View().ResetZoom();
        View().ResetViewPosition();
        View().SetRotation(0.0);
        editor.Grab();
    }

    // Declared ahead of the editor, so it is constructed before it and destroyed after it.
    // Reordering these members would change that.
    vtt::Rows rows;
    EditorFixture editor;
    // Filled in the constructor body and not deleted by this class.
    GR_VectorDrawingObj* drawing = nullptr;
};

// ---------------------------------------------------------------- grabber

class GrabberTool : public testing::TestWithParam<Backend> {};

TEST_P(GrabberTool, ADragPreviewsThePanAndTheReleaseMovesTheOffsetByTheDrag)
{
    ViewToolEditor t(GetParam(), M::kGrabber);
    auto* grabber = t.Current<DT_CanvasMoveTool>();
    ASSERT_NE(grabber, nullptr);
    EXPECT_TRUE(grabber->IsSupportingFeature(CDrawTool::kViewTool));
    EXPECT_FALSE(grabber->IsSupportingFeature(CDrawTool::kPageElements));
    const GR_Point2d offset = t.View().GetViewOffset();
    const QImage before = t.editor.Grab();
    // The stored record and the undo count are both taken before the drag. Comparing them at the
    // end catches a changed drawing as well as an undo step added without any change.
    const auto record = StoredDrawingRecord(*t.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    const QPoint press(100, 100), release(170, 145);
    // Must be read before the press: once the pan has happened, the same pixel stands for a
    // different drawing point.
    const GR_Point2d grabbed = t.Model(press);

    EXPECT_EQ(grabber->GetCursor(UT_Point(press.x(), press.y())), RM_CursorManagerInterface::kHandOpen);
    t.Press(press);
    EXPECT_EQ(grabber->GetCursor(UT_Point(press.x(), press.y())), RM_CursorManagerInterface::kHandClose);
    t.Move({130, 120});
    t.Move(release);
    // Two moves were sent. The check is a lower bound, so additional previews do not fail it.
    EXPECT_GE(grabber->GetPreviewCount(), 2u);
    // Only a preview: the view has not moved.
    EXPECT_EQ(t.View().GetViewOffset().x, offset.x);
    EXPECT_EQ(t.View().GetViewOffset().y, offset.y);
    // Taken while the button is still down, since the release replaces the preview with the real
    // view. The image can be null, which is why the comparison further down is conditional.
    const QImage preview = vtt::Shown(t.editor);
    t.Release(release);
    EXPECT_FALSE(grabber->IsActive());

    // Painted before Model() is called again, so that the reading below uses the panned view.
    const QImage after = t.editor.Grab();
    EXPECT_NE(t.View().GetViewOffset().x, offset.x);
    EXPECT_NE(t.View().GetViewOffset().y, offset.y);
    // The drawing point grabbed at the press now lies under the release.
    const GR_Point2d under = t.Model(release);
    const double unit = painttest::Unit(t.editor);
    EXPECT_NEAR(under.x, grabbed.x, 0.5 * unit);
    EXPECT_NEAR(under.y, grabbed.y, 0.5 * unit);
    EXPECT_GT(vtt::DifferentPixels(before, after), 200);
    if (!preview.isNull()) {
        // The preview showed the view as the release left it.
        EXPECT_LT(vtt::DifferentPixels(preview, after), 40);
    }
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
}

// The end position alone must decide the pan. The offset is compared exactly and the images with
// tolerance 0 and no differing pixel, so any remainder left by the three moves in between would
// show.
TEST_P(GrabberTool, ADragBackToThePressPointLeavesTheViewAsItWas)
{
    ViewToolEditor t(GetParam(), M::kGrabber);
    const GR_Point2d offset = t.View().GetViewOffset();
    const QImage before = t.editor.Grab();
    t.Drag({{120, 90}, {180, 150}, {60, 40}, {120, 90}});
    EXPECT_EQ(t.View().GetViewOffset().x, offset.x);
    EXPECT_EQ(t.View().GetViewOffset().y, offset.y);
    EXPECT_EQ(vtt::DifferentPixels(before, t.editor.Grab(), 0), 0);
}

TEST_P(GrabberTool, PansALockedDrawingWithoutTouchingIt)
{
    ViewToolEditor t(GetParam(), M::kGrabber);
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    ASSERT_NE(it.GetDrawing(), nullptr);
    it.GetDrawing()->LockDrawing(true);
    // Confirms that the lock set through the iterator is the one the tool manager sees. Without
    // this the test could pass on a drawing that was not locked at all.
    ASSERT_TRUE(t.editor.DrawingTools().IsLocked());
    const auto record = StoredDrawingRecord(*t.drawing);
    const GR_Point2d grabbed = t.Model({200, 60});
    t.Drag({{200, 60}, {150, 90}, {100, 130}});
    t.editor.Grab();
    const GR_Point2d under = t.Model({100, 130});
    EXPECT_NEAR(under.x, grabbed.x, 0.5 * painttest::Unit(t.editor));
    EXPECT_NEAR(under.y, grabbed.y, 0.5 * painttest::Unit(t.editor));
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
    it.GetDrawing()->LockDrawing(false);
}

// Zoom and rotate are only looked up by class for each element kind; the grabber is also dragged,
// to show that panning works there.
TEST_P(GrabberTool, TheViewToolsExistForBitmapSoundAndMediaElements)
{
    ViewToolEditor t(GetParam(), M::kGrabber);
    CDopeSheetObj* scene = t.editor.Scene();
    AS_DopeSheetLevelObj* bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("B"), scene->GetNextLevelId());
    scene->AddLevel(bitmap, false);
    AS_DopeSheetLevelObj* sound = AS_SoundLevel::BuildLevel(UT_String("S"), scene->GetNextLevelId());
    scene->AddLevel(sound, false);
    AS_DopeSheetLevelObj* media = AS_MediaLinkLevelObj::BuildLevel(UT_String("M"), scene->GetNextLevelId());
    scene->AddLevel(media, false);
    struct Kind {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int toolType;
    };
    for (const Kind& k : {Kind{"bitmap", bitmap, 2}, Kind{"sound", sound, 3}, Kind{"media", media, 4}}) {
        SCOPED_TRACE(k.name);
        // Going to the level is what changes the tool type, so it precedes the lookups. The
        // grabber is then selected again for the new kind.
        t.editor.Goto(k.level, 0);
        ASSERT_EQ(t.editor.DrawingTools().GetToolType(), k.toolType);
        EXPECT_NE(dynamic_cast<DT_CanvasZoomTool*>(t.editor.DrawingTools().GetTool(k.toolType, M::kZoom)), nullptr);
        EXPECT_NE(dynamic_cast<DT_CanvasRotateTool*>(t.editor.DrawingTools().GetTool(k.toolType, M::kCanvasRotate)),
                  nullptr);
        t.editor.DrawingTools().SelectTool(M::kGrabber);
        ASSERT_NE(t.Current<DT_CanvasMoveTool>(), nullptr);
        // Clears the pan of the previous round. Otherwise the last check, that the offset is no
        // longer 0, could be met by an earlier drag.
        t.ResetView();
        const GR_Point2d grabbed = t.Model({80, 80});
        t.Drag({{80, 80}, {120, 100}, {160, 150}});
        t.editor.Grab();
        const GR_Point2d under = t.Model({160, 150});
        EXPECT_NEAR(under.x, grabbed.x, 0.5 * painttest::Unit(t.editor));
        EXPECT_NEAR(under.y, grabbed.y, 0.5 * painttest::Unit(t.editor));
        EXPECT_NE(t.View().GetViewOffset().x, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GrabberTool, testing::Values(Backend::OpenGL, Backend::Painter), Name);

// ---------------------------------------------------------------- zoom

class ZoomTool : public testing::TestWithParam<Backend> {};

// The table pins down when a drag still counts as a click: staying within the square is enough
// even if it ends 6 pixels away, and so is ending close to the press after leaving the square. In
// the last row (130,140) is well outside, but (101,102) is only 1 and 2 pixels from the press, so
// it zooms one step.
TEST_P(ZoomTool, ClicksAndShortDragsZoomOneStepAboutTheReleasePoint)
{
    ViewToolEditor t(GetParam(), M::kZoom);
    auto* zoom = t.Current<DT_CanvasZoomTool>();
    ASSERT_NE(zoom, nullptr);
    struct Gesture {
        const char* what;
        std::vector<QPoint> points;  // press, moves, release
        bool alt;
        // The zoom level expected after the gesture, counted from 0: positive is in, negative is
        // out.
        int steps;
    } gestures[] = {
        {"click", {{200, 80}}, false, 1},
        {"click with Alt", {{90, 170}}, true, -1},
        {"drag of 3 pixels", {{150, 100}, {152, 102}, {153, 103}}, false, 1},
        {"drag of 3 pixels with Alt", {{150, 100}, {153, 97}}, true, -1},
        {"drag within the 9-pixel square, ending 6 pixels away", {{100, 100}, {106, 106}}, false, 1},
        {"drag out of the square and back within 3 pixels", {{100, 100}, {130, 140}, {101, 102}}, false, 1},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        // The expected levels are absolute. Without the reset the second gesture, one step out,
        // would end at 0 and not at -1.
        t.ResetView();
        const QPoint at = g.points.back();
        const GR_Point2d fixed = t.Model(at);
        // Alt is supplied twice, as a held key and in the modifiers of the mouse events, so both
        // ways of asking for it agree during the gesture.
        XTestModifiers held(g.alt ? Qt::AltModifier : Qt::NoModifier);
        const Qt::KeyboardModifiers mods = g.alt ? Qt::AltModifier : Qt::NoModifier;
        if (g.points.size() == 1)
            QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, mods, at);
        else
            t.Drag(g.points, mods);
        EXPECT_FALSE(zoom->IsActive());
        EXPECT_FALSE(zoom->HasRecorder());
        held.Release();
        EXPECT_EQ(t.View().GetZoomLevel(), g.steps);
        t.editor.Grab();
        // The drawing point under the release stays there (read back through
        // the render context as the view now paints).
        const GR_Point2d now = t.Model(at);
        // Read after the zoom, so the tolerance is in units of the view being checked.
        const double unit = painttest::Unit(t.editor);
        EXPECT_NEAR(now.x, fixed.x, unit);
        EXPECT_NEAR(now.y, fixed.y, unit);
    }
}

TEST_P(ZoomTool, ADragOutOfTheSquareEndingFarAwayZoomsOntoItsRectangle)
{
    ViewToolEditor t(GetParam(), M::kZoom);
    auto* zoom = t.Current<DT_CanvasZoomTool>();
    ASSERT_NE(zoom, nullptr);
    t.ResetView();
    const QPoint a(60, 50), b(140, 110);
    // All three points are read before the press, in the unzoomed view. The rectangle is 80 by 60
    // pixels and its centre is at (100,80).
    const GR_Point2d ma = t.Model(a), mb = t.Model(b), centre = t.Model((a + b) / 2);
    t.Press(a);
    // 30 and 20 pixels from the press, which is outside the click square, so the gesture now
    // counts as a rectangle drag.
    t.Move({90, 70});
    EXPECT_TRUE(zoom->HasMoved());
    EXPECT_TRUE(zoom->HasRecorder());
    EXPECT_EQ(zoom->GetCursor(UT_Point(90, 70)), RM_CursorManagerInterface::kZoomIn);
    t.Move(b);
    EXPECT_EQ(t.View().GetZoomLevel(), 0);
    // Asked with a point above and to the left of the press at (60,50). The corners must still
    // come out in order, from (40,30) to (60,50), with the press as the bottom right one.
    const UT_Rect rect = zoom->GetWindowProportionalRect(UT_Point(40, 30));
    EXPECT_EQ(rect.topLeft.x, 40);
    EXPECT_EQ(rect.topLeft.y, 30);
    EXPECT_EQ(rect.bottomRight.x, a.x());
    EXPECT_EQ(rect.bottomRight.y, a.y());
    t.Release(b);
    t.editor.Grab();
    EXPECT_GT(t.View().GetZoomLevel(), 0);
    // The rectangle's centre came to the window's centre, and the rectangle
    // now fills the window on one side within one zoom step.
    const UT_Point c = t.Ops().GetWindowCoord().CenterPoint();
    const QPoint middle(c.x, c.y);
    const GR_Point2d shown = t.Model(middle);
    const double unit = painttest::Unit(t.editor);
    EXPECT_NEAR(shown.x, centre.x, 1.5 * unit);
    EXPECT_NEAR(shown.y, centre.y, 1.5 * unit);
    // The old corners are mapped back through the new view, giving the share of the canvas that
    // the rectangle now takes in each direction. Only the larger share is checked, because the
    // rectangle and the canvas need not have the same proportions.
    const QPointF da = painttest::ToDevice(t.editor, ma), db = painttest::ToDevice(t.editor, mb);
    const double fx = std::fabs(db.x() - da.x()) / t.editor.Canvas()->width();
    const double fy = std::fabs(db.y() - da.y()) / t.editor.Canvas()->height();
    EXPECT_LE(std::max(fx, fy), 1.01);
    EXPECT_GT(std::max(fx, fy), 0.74);
}

TEST_P(ZoomTool, ADoubleClickAddsOneStepAndTheDrawingViewStopsAt17InAnd7Out)
{
    ViewToolEditor t(GetParam(), M::kZoom);
    t.ResetView();
    const QPoint p(160, 120);
    QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, p);
    EXPECT_EQ(t.View().GetZoomLevel(), 1);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), t.editor.Canvas()->mapToGlobal(QPointF(p)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent directly, so the canvas gets exactly one double-click event, which takes the level from
    // 1 to 2. The release that follows must not add another step.
    QCoreApplication::sendEvent(t.editor.Canvas(), &dbl);
    EXPECT_EQ(t.View().GetZoomLevel(), 2);
    t.Release(p);
    EXPECT_EQ(t.View().GetZoomLevel(), 2);

    // From level 2, 15 clicks reach 17 and the other 5 must change nothing. Below, 24 clicks with
    // Alt lead from 17 to -7 and the remaining 6 must again have no effect.
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, p);
    t.editor.Grab();
    EXPECT_EQ(t.View().GetZoomLevel(), 17);
    XTestModifiers alt(Qt::AltModifier);
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, p);
    alt.Release();
    t.editor.Grab();
    EXPECT_EQ(t.View().GetZoomLevel(), -7);
}

TEST_P(ZoomTool, CursorsFollowTheStateAndAlt)
{
    ViewToolEditor t(GetParam(), M::kZoom);
    auto* zoom = t.Current<DT_CanvasZoomTool>();
    ASSERT_NE(zoom, nullptr);
    const UT_Point p(100, 100);
    EXPECT_EQ(zoom->GetCursor(p), RM_CursorManagerInterface::kZoomIn);
    {
        // GetCursor() is given only a point, so it has to learn of Alt from the held key and not
        // from an event. The braces end this object's life before the plain press below.
        XTestModifiers alt(Qt::AltModifier);
        EXPECT_EQ(zoom->GetCursor(p), RM_CursorManagerInterface::kZoomOut);
        // An Alt press zooms out at once; the tool is idle again.
        t.ResetView();
        t.Press({100, 100}, Qt::AltModifier);
        EXPECT_FALSE(zoom->IsActive());
        EXPECT_EQ(t.View().GetZoomLevel(), -1);
        EXPECT_EQ(zoom->GetCursor(p), RM_CursorManagerInterface::kZoomOut);
        t.Release({100, 100}, Qt::AltModifier);
        // The press has already zoomed, so the release must not zoom a second time.
        EXPECT_EQ(t.View().GetZoomLevel(), -1);
    }
    t.Press({100, 100});
    EXPECT_TRUE(zoom->IsActive());
    EXPECT_EQ(zoom->GetCursor(p), RM_CursorManagerInterface::kZoomIn);
    t.Release({100, 100});
    EXPECT_EQ(zoom->GetCursor(p), RM_CursorManagerInterface::kZoomIn);
}

INSTANTIATE_TEST_SUITE_P(Backends, ZoomTool, testing::Values(Backend::OpenGL, Backend::Painter), Name);

// ---------------------------------------------------------------- rotate

class RotateTool : public testing::TestWithParam<Backend> {};

TEST_P(RotateTool, ADragTurnsTheViewByTheAngleBetweenThePressAndReleaseDirections)
{
    ViewToolEditor t(GetParam(), M::kCanvasRotate);
    auto* rotate = t.Current<DT_CanvasRotateTool>();
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::kRotate);
    const UT_Rect& window = t.Ops().GetWindowCoord();
    // Tool messages and the render context's window share device pixels.
    const QPoint c(window.CenterPoint().x, window.CenterPoint().y);
    struct Turn {
        // Offsets in pixels with y pointing down, so {0, -60} lies straight above the centre.
        QPoint from, to;  // from the centre
    } turns[] = {
        {{60, 0}, {0, -60}},
        {{60, 0}, {0, 60}},
        {{40, 40}, {70, 0}},
        {{-50, 10}, {30, -70}},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(testing::Message() << turn.to.x() << "," << turn.to.y());
        t.ResetView();
        const QImage before = t.editor.Grab();
        const QPoint press = c + turn.from, release = c + turn.to;
        t.Press(press);
        t.Move((press + release) / 2);
        t.Move(release);
        // As with the grabber, moving only previews: the stored rotation stays exactly 0 until the
        // release.
        EXPECT_EQ(t.View().GetRotation(), 0.0);
        const QImage preview = vtt::Shown(t.editor);
        t.Release(release);
        // The press angle minus the release angle. For {60, 0} to {0, -60} that is 0 - (-90) = 90
        // degrees. The last row gives about 168.7 - (-66.8) = 235.5, so the view has to hold the
        // plain difference, not one wrapped to -124.5.
        const double expected = (std::atan2(double(turn.from.y()), double(turn.from.x())) -
                                 std::atan2(double(turn.to.y()), double(turn.to.x()))) *
                                180.0 / 3.14159265358979;
        EXPECT_NEAR(t.View().GetRotation(), expected, 1e-3);
        const QImage after = t.editor.Grab();
        EXPECT_GT(vtt::DifferentPixels(before, after), 100);
        if (!preview.isNull()) {
            // The preview showed the turned view with the gizmo. The preview
            // draws the gizmo with the objects and again as the tool's
            // feedback: on the QPainter canvas its antialiased edges come out
            // up to a quarter of the range darker than in the plain frame.
            EXPECT_GT(vtt::PixelsOf(preview, qRgb(183, 49, 49)), 300);
            const int tolerance = GetParam() == EditorFixture::Backend::Painter ? 72 : 40;
            EXPECT_LT(vtt::DifferentPixels(preview, after, tolerance), 60);
        }
    }
}

// A point at the centre has no direction, so no angle can be formed from it. ComputeRotation()
// reports this by returning false, and the whole gesture must leave the rotation at 0, whether the
// centre is where it starts or where it ends.
TEST_P(RotateTool, APressExactlyAtTheCentreTurnsNothing)
{
    ViewToolEditor t(GetParam(), M::kCanvasRotate);
    auto* rotate = t.Current<DT_CanvasRotateTool>();
    ASSERT_NE(rotate, nullptr);
    const UT_Rect& window = t.Ops().GetWindowCoord();
    const QPoint c(window.CenterPoint().x, window.CenterPoint().y);
    t.Press(c);
    EXPECT_EQ(rotate->GetCentre().x, window.CenterPoint().x);
    EXPECT_EQ(rotate->GetCentre().y, window.CenterPoint().y);
    float angle = 1.0f;
    EXPECT_FALSE(rotate->ComputeRotation(UT_Point(c.x() + 50, c.y() + 20), angle));
    t.Move(c + QPoint(50, 20));
    t.Release(c + QPoint(50, 20));
    EXPECT_EQ(t.View().GetRotation(), 0.0);
    // Ending at the centre turns nothing either.
    t.Drag({c + QPoint(50, 0), c + QPoint(20, 20), c});
    EXPECT_EQ(t.View().GetRotation(), 0.0);
}

TEST_P(RotateTool, TheGizmoIsDrawnInTheViewAndTurnsWithIt)
{
    ViewToolEditor t(GetParam(), M::kCanvasRotate);
    auto* rotate = t.Current<DT_CanvasRotateTool>();
    ASSERT_NE(rotate, nullptr);
    const QImage upright = t.editor.Grab();
    const int red = vtt::PixelsOf(upright, qRgb(183, 49, 49));
    EXPECT_GT(red, 300);
    // Set on the view directly, without a drag, so the gizmo is shown to follow the view's
    // rotation and not the tool's own gesture.
    t.View().SetRotation(90.0);
    const QImage turned = t.editor.Grab();
    // Turning changes the antialiased edges, so the count may differ by a quarter: a count of 400
    // upright allows 300 to 500 turned.
    EXPECT_NEAR(vtt::PixelsOf(turned, qRgb(183, 49, 49)), red, red / 4);
    EXPECT_GT(vtt::DifferentPixels(upright, turned), 100);
    // Mode 1 draws the gizmo in another colour, so the red pixels must all but vanish while the
    // blue ones appear.
    rotate->SetGizmoMode(1);
    const QImage arrows = t.editor.Grab();
    EXPECT_LT(vtt::PixelsOf(arrows, qRgb(183, 49, 49)), 20);
    EXPECT_GT(vtt::PixelsOf(arrows, qRgb(49, 49, 183)), 100);
}

INSTANTIATE_TEST_SUITE_P(Backends, RotateTool, testing::Values(Backend::OpenGL, Backend::Painter), Name);

} // namespace
