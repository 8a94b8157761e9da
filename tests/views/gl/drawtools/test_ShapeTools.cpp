// The line, rectangle and ellipse tools in the editor window: Shift and Alt
// constraints read from keys held at the X server, feedback that follows a
// released Shift at once, chained lines, ordered corners, the stored shapes
// undone and redone byte for byte, the ellipse against cairo's, and shapes
// aligned with the screen in a rotated view.
#include "DrawToolsSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "drawtools/pencil/DT_PenTool.h"
#include "drawtools/pick/DT_PickTool.h"
#include "drawtools/shapes/CLineTool.h"
#include "drawtools/shapes/DT_RectTool.h"
#include "support/WaitFor.h"
#include "views/canvas/CCanvasView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace {

using M = DT_DrawingToolManager;
using Backend = EditorFixture::Backend;

// Runs while statics are initialised, before main() and so before an application object can exist.
// Qt takes the sharing attribute into account only when it is set before the application is
// constructed, so setting it inside a test would come too late.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The on-curve points of the strokes, in device pixels, rounded to 1/100.
std::set<std::pair<long, long>> DeviceCorners(const dtt::ToolEditor& t, const std::vector<GR_StrokeData>& strokes)
{
    // A set, so a corner met more than once, by two strokes or by a path returning to its start,
    // counts once and the order of drawing does not matter. Whole pixels go in; the two checks
    // below fail for a point more than 0.05 off a whole pixel, so rounding cannot hide a slightly
    // displaced corner.
    std::set<std::pair<long, long>> corners;
    for (const GR_StrokeData& s : strokes)
        for (unsigned k = 0; k < s.GetNumPointsOnCurve(); ++k) {
            const QPointF d = t.ToDevice(s.GetPoint(s.GetOnCurveIndex(k)));
            corners.insert({std::lround(d.x()), std::lround(d.y())});
            EXPECT_NEAR(d.x(), std::round(d.x()), 0.05);
            EXPECT_NEAR(d.y(), std::round(d.y()), 0.05);
        }
    return corners;
}

// Returns the strokes of the first layer of the given type and records a failure unless there is
// exactly one. It uses EXPECT because a function that returns a value cannot use ASSERT. With no
// such layer the result is empty, so callers must check it before they index into it.
std::vector<GR_StrokeData> OnlyLayer(const GR_VectorDrawingObj& drawing, GR_Layer::LayerType type)
{
    const auto layers = dtt::LayersOfType(drawing, type);
    EXPECT_EQ(layers.size(), 1u);
    return layers.empty() ? std::vector<GR_StrokeData>() : dtt::StrokesOf(*layers[0]);
}

// The parameter is the canvas backend, so the instantiation at the end of the namespace runs each
// TEST_P once with OpenGL and once with the painter.
class ShapeTools : public testing::TestWithParam<Backend> {};

TEST_P(ShapeTools, EachShapeAddsOneLayerOfItsTypeUndoneAndRedoneExactly)
{
    struct Case {
        M::ToolEnum tool;
        GR_Layer::LayerType type;
        const char* label;
    };
    // Each row gets a new ToolEditor inside the loop, so the undo counts and the lone layer that
    // OnlyLayer expects start afresh for each tool.
    for (const Case& c : {Case{M::kLine, GR_Layer::Line, "Line Tool"},
                          Case{M::kRectangle, GR_Layer::Rectangle, "Rectangle Tool"},
                          Case{M::kEllipse, GR_Layer::Ellipse, "Ellipse Tool"}}) {
        SCOPED_TRACE(c.label);
        dtt::ToolEditor t(GetParam(), c.tool);
        t.SetPen(5, 2, t.ink);
        GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
        ASSERT_NE(drawing, nullptr);
        // Both the stored bytes and the undo count are taken after MakeDrawing, so whatever
        // creating the drawing does to them is not mistaken for the shape's doing.
        const auto before = StoredDrawingRecord(*drawing);
        const size_t steps = t.Undo().GetUndoCount();
        t.Drag({{80, 60}, {150, 120}, {220, 180}});
        const auto strokes = OnlyLayer(*drawing, c.type);
        ASSERT_FALSE(strokes.empty());
        for (const GR_StrokeData& s : strokes) {
            EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
            EXPECT_FLOAT_EQ(s.GetLineStyle().GetThickness(), 5.0f);
        }
        // The count must have grown by exactly one. This is an ASSERT because the Undo below is
        // meant to take back the shape: with two steps one Undo would take back half of it, with
        // none it would reach an earlier action.
        ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String(c.label));
        // Taken before the undo, as the reference for the redo: redoing must bring back the same
        // bytes and not merely a shape that looks alike.
        const auto after = StoredDrawingRecord(*drawing);
        ASSERT_TRUE(t.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*drawing) == before);
        ASSERT_TRUE(t.Undo().Redo());
        EXPECT_TRUE(StoredDrawingRecord(*drawing) == after);
    }
}

TEST_P(ShapeTools, ALineWithShiftEndsOnTheNearest15DegreeDirectionWithTheDraggedLength)
{
    dtt::ToolEditor t(GetParam(), M::kLine);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    // Shift is given in two places: this object holds the key itself, while the modifier passed to
    // Drag travels with the mouse events. The two agree here so that the tool sees a consistent
    // state however it asks.
    XTestModifiers held(Qt::ShiftModifier);
    // 80 across and 30 down: 20.6 degrees, so 15 degrees at length 85.4.
    t.Drag({{100, 120}, {140, 135}, {180, 150}}, Qt::ShiftModifier);
    held.Release();
    const auto strokes = OnlyLayer(*drawing, GR_Layer::Line);
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].GetNumPoints(), 2u);
    const QPointF a = t.ToDevice(strokes[0].GetPoint(0));
    const QPointF b = t.ToDevice(strokes[0].GetPoint(1));
    // The dragged length is kept and only the direction changes: hypot(80, 30) is 85.44. Along 15
    // degrees that is 82.53 across and 22.11 down; the offsets are cut to whole pixels, 82 and 22,
    // so the line ends at (182, 142) and not at the pointer's (180, 150).
    const double length = std::hypot(80.0, 30.0);
    EXPECT_NEAR(a.x(), 100, 0.05);
    EXPECT_NEAR(a.y(), 120, 0.05);
    EXPECT_NEAR(b.x(), 100 + std::trunc(length * std::cos(M_PI / 12)), 0.05);
    EXPECT_NEAR(b.y(), 120 + std::trunc(length * std::sin(M_PI / 12)), 0.05);
}

TEST_P(ShapeTools, ReleasingShiftMidDragUpdatesTheFeedbackAtOnce)
{
    dtt::ToolEditor t(GetParam(), M::kLine);
    t.editor.MakeDrawing();
    auto* line = dynamic_cast<CLineTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(line, nullptr);
    XTestModifiers held(Qt::ShiftModifier);
    t.Press({100, 120}, Qt::ShiftModifier);
    t.Move({180, 150}, Qt::ShiftModifier);
    // The same drag as in the test above, so the same constrained end: 100 + 82 and 120 + 22.
    EXPECT_EQ(line->GetFeedbackEnd(), UT_Point(182, 142));
    // The count is remembered so that the later comparison proves the feedback was drawn again.
    // The end point alone could have been recomputed without anything reaching the canvas.
    const unsigned drawn = line->GetFeedbackCount();
    held.Release();
    // No pointer move: the key going up redraws the feedback by itself.
    VZ_WAIT_TRUE(line->GetFeedbackEnd() == UT_Point(180, 150));
    EXPECT_GT(line->GetFeedbackCount(), drawn);
    // Pressing it again constrains again.
    held.Hold(Qt::ShiftModifier);
    // The pointer has stayed at (180, 150) all along, so the tool has to derive the constrained
    // end again from the last pointer position. The wait is needed because key changes arrive
    // asynchronously.
    VZ_WAIT_TRUE(line->GetFeedbackEnd() == UT_Point(182, 142));
    held.Release();
    VZ_WAIT_TRUE(line->GetFeedbackEnd() == UT_Point(180, 150));
    // Shift is up by now and the event carries no modifier, so the stored line must end at the
    // pointer itself. This checks that the stroke added agrees with the last feedback and not with
    // an earlier, constrained one.
    t.Release({180, 150});
    EXPECT_FALSE(line->IsPressed());
    const auto strokes = OnlyLayer(*t.editor.CurrentDrawing(), GR_Layer::Line);
    ASSERT_EQ(strokes.size(), 1u);
    const QPointF b = t.ToDevice(strokes[0].GetPoint(1));
    EXPECT_NEAR(b.x(), 180, 0.05);
    EXPECT_NEAR(b.y(), 150, 0.05);
}

TEST_P(ShapeTools, AltChainsANewLineToTheEndOfTheLastButNotAfterAReset)
{
    dtt::ToolEditor t(GetParam(), M::kLine);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    auto* line = dynamic_cast<CLineTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(line, nullptr);
    // A newly selected tool has no previous end to chain to. This state decides whether Alt has an
    // effect, so it is checked before the first drag and again after it.
    EXPECT_TRUE(line->IsFirstLine());
    {
        // The first line ignores Alt.
        XTestModifiers alt(Qt::AltModifier);
        t.Drag({{50, 50}, {120, 60}}, Qt::AltModifier);
    }
    EXPECT_EQ(line->GetStartPoint(), UT_Point(50, 50));
    EXPECT_FALSE(line->IsFirstLine());
    {
        XTestModifiers alt(Qt::AltModifier);
        // The press at (200, 100) is replaced by the end of the first line, (120, 60), while the
        // end of the drag, (220, 150), is used as it is.
        t.Drag({{200, 100}, {220, 150}}, Qt::AltModifier);
    }
    EXPECT_EQ(line->GetStartPoint(), UT_Point(120, 60));
    // The reset makes the tool forget the last end, so the next line starts at its own press
    // although Alt is held: (60, 180) and not (220, 150).
    line->ResetTool();
    {
        XTestModifiers alt(Qt::AltModifier);
        t.Drag({{60, 180}, {100, 200}}, Qt::AltModifier);
    }
    EXPECT_EQ(line->GetStartPoint(), UT_Point(60, 180));

    // Three lines, the second from the first's end.
    std::set<std::pair<long, long>> all;
    for (GR_Layer* layer : dtt::LayersOfType(*drawing, GR_Layer::Line))
        for (const auto& p : DeviceCorners(t, dtt::StrokesOf(*layer)))
            all.insert(p);
    EXPECT_EQ(dtt::LayersOfType(*drawing, GR_Layer::Line).size(), 3u);
    // Three lines have six ends but only five distinct points, because (120, 60) belongs to two of
    // them. The ignored press at (200, 100) must not appear, which shows that the stored line is
    // chained and not just the tool's start point.
    const std::set<std::pair<long, long>> expected = {{50, 50}, {120, 60}, {220, 150}, {60, 180}, {100, 200}};
    EXPECT_EQ(all, expected);
}

TEST_P(ShapeTools, ARectangleWithShiftAndAltIsASquareCentredOnThePress)
{
    dtt::ToolEditor t(GetParam(), M::kRectangle);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    {
        XTestModifiers held(Qt::ShiftModifier | Qt::AltModifier);
        t.Drag({{160, 120}, {175, 125}, {190, 130}}, Qt::ShiftModifier | Qt::AltModifier);
    }
    const auto strokes = OnlyLayer(*drawing, GR_Layer::Rectangle);
    ASSERT_FALSE(strokes.empty());
    // The drag is 30 across and 10 down. Shift takes the larger extent for both axes and Alt
    // mirrors it about the press at (160, 120), so x runs from 130 to 190 and y from 90 to 150.
    const std::set<std::pair<long, long>> square = {{190, 150}, {190, 90}, {130, 90}, {130, 150}};
    EXPECT_EQ(DeviceCorners(t, strokes), square);
    // Corners alone would not show that the sides are straight. On a square of half side 30 about
    // the centre, the larger of the two axis distances is 30 at each point of the outline, so
    // samples along the strokes are held to that.
    for (const GR_Point2d& p : dtt::Sample(strokes, 8)) {
        const QPointF d = t.ToDevice(p);
        EXPECT_NEAR(std::max(std::abs(d.x() - 160), std::abs(d.y() - 120)), 30.0, 0.05);
    }
}

TEST_P(ShapeTools, DraggingUpLeftGivesTheRectangleOfDraggingDownRightStartingAtTheLargerCorner)
{
    dtt::ToolEditor t(GetParam(), M::kRectangle);
    auto* rect = dynamic_cast<DT_RectTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(rect, nullptr);
    std::vector<GR_StrokeData> shapes[2];
    // The same two corners in opposite order, so both drags span one box and differ only in
    // direction.
    const std::pair<QPoint, QPoint> drags[2] = {{{200, 160}, {120, 100}}, {{120, 100}, {200, 160}}};
    for (int i = 0; i < 2; ++i) {
        // Each drag gets a cell and a drawing of its own, so OnlyLayer finds a single rectangle
        // each time. The tool stays selected across the move, which keeps the rect pointer usable.
        t.editor.Goto(t.editor.Vector(), i);
        GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
        t.Press(drags[i].first);
        t.Move(drags[i].second);
        ASSERT_NE(rect->GetPath(), nullptr);
        ASSERT_EQ(rect->GetPath()->GetNumPoints(), 5u);
        // The path starts at (200, 160), the corner with the larger x and y, whether that was the
        // press or the release point. It exists only during the drag: after the release GetPath is
        // null again.
        const QPointF first = t.ToDevice(rect->GetPath()->GetPoint(0));
        EXPECT_NEAR(first.x(), 200, 0.05);
        EXPECT_NEAR(first.y(), 160, 0.05);
        t.Release(drags[i].second);
        EXPECT_EQ(rect->GetPath(), nullptr);
        shapes[i] = OnlyLayer(*drawing, GR_Layer::Rectangle);
    }
    // The sizes are compared with ASSERT because the loop indexes both lists. The paths are then
    // compared exactly, without a tolerance, so the corners must be put in order before they are
    // converted and stored.
    ASSERT_EQ(shapes[0].size(), shapes[1].size());
    for (size_t k = 0; k < shapes[0].size(); ++k)
        EXPECT_TRUE(shapes[0][k].GetPath() == shapes[1][k].GetPath());
}

TEST_P(ShapeTools, AZeroWidthRectangleAddsAStrokeAReleaseOnThePressAddsNone)
{
    dtt::ToolEditor t(GetParam(), M::kRectangle);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    const size_t steps = t.Undo().GetUndoCount();
    // What counts is where the release falls and not how far the pointer went in between: it ends
    // on the press, so no layer, not even an empty one, and no undo step may remain.
    t.Drag({{150, 150}, {170, 170}, {150, 150}});
    EXPECT_EQ(drawing->GetLayerCount(), 0);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    // The width is 0 but the height is 100, so the release differs from the press and the shape is
    // kept. A test for an empty area would wrongly drop it.
    t.Drag({{100, 50}, {100, 100}, {100, 150}});
    EXPECT_FALSE(OnlyLayer(*drawing, GR_Layer::Rectangle).empty());
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
    // The line tool alike: back on the press point, nothing.
    t.editor.DrawingTools().SelectTool(M::kLine);
    t.Drag({{40, 40}, {90, 90}, {40, 40}});
    EXPECT_TRUE(dtt::LayersOfType(*drawing, GR_Layer::Line).empty());
    // Still the one step of the zero width rectangle; the line tool has added none.
    EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
}

TEST_P(ShapeTools, TheEllipseMatchesCairosEllipseInTheSameBox)
{
    dtt::ToolEditor t(GetParam(), M::kEllipse);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    t.Drag({{60, 50}, {160, 120}, {260, 190}});
    const auto strokes = OnlyLayer(*drawing, GR_Layer::Ellipse);
    ASSERT_FALSE(strokes.empty());
    // Ours: every stroke's cubics in device pixels, joined in order.
    QPainterPath outline;
    for (const GR_StrokeData& s : strokes) {
        const unsigned n = s.GetNumPointsOnCurve();
        // n on-curve points bound n - 1 cubics, hence k + 1 < n, which also skips a stroke with no
        // points without wrapping the unsigned count.
        for (unsigned k = 0; k + 1 < n; ++k) {
            GR_Bezier2d c;
            s.GetBezier(int(k), c);
            const QPointF p0 = t.ToDevice(s.GetPoint(s.GetOnCurveIndex(k)));
            // Only the first point opens the subpath. Later starts are joined with lineTo, which
            // has no length where arcs meet, so all strokes form one outline that can be filled; a
            // moveTo for each would leave separate open pieces.
            if (outline.elementCount() == 0)
                outline.moveTo(p0);
            else
                outline.lineTo(p0);
            const unsigned from = s.GetOnCurveIndex(k), to = s.GetOnCurveIndex(k + 1);
            // Between two on-curve points a cubic has two control points, so the indices differ by
            // 3. The reads at from + 1 and from + 2 below are valid only under this condition.
            ASSERT_EQ(to - from, 3u) << "cubic arcs only";
            outline.cubicTo(t.ToDevice(s.GetPoint(from + 1)), t.ToDevice(s.GetPoint(from + 2)),
                            t.ToDevice(s.GetPoint(to)));
        }
    }
    outline.closeSubpath();
    const int w = 320, h = 240;
    QImage ours(w, h, QImage::Format_ARGB32);
    ours.fill(Qt::transparent);
    {
        QPainter p(&ours);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(outline, Qt::black);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_save(cr);
    // The box runs from (60, 50) to (260, 190), so its centre is (160, 120) and its radii are 100
    // and 70. The unit circle is moved and scaled to that.
    cairo_translate(cr, 160, 120);
    cairo_scale(cr, 100, 70);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    // Cairo requires a flush before the pixels of a surface are read directly, since drawing may
    // still be pending.
    cairo_surface_flush(surface);
    const unsigned char* ref = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the byte of (x, y) is at y * stride + x, with one byte per pixel in
    // the A8 format. The data belongs to the surface, so it is destroyed only after the loop.
    const int stride = cairo_image_surface_get_stride(surface);
    long both = 0, either = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both images hold antialiased coverage, so 128 takes a pixel as inside when about
            // half of it is covered, by the same measure on both sides.
            const bool a = qAlpha(ours.pixel(x, y)) >= 128;
            const bool b = ref[y * stride + x] >= 128;
            both += a && b;
            either += a || b;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The ellipse covers about pi * 100 * 70 = 21991 pixels. The bound rules out two blank images,
    // which would agree perfectly and divide by zero below; the ratio then allows roughly 110
    // pixels of disagreement along the edge.
    ASSERT_GT(either, 20000);
    EXPECT_GT(double(both) / double(either), 0.995) << both << " of " << either;
}

TEST_P(ShapeTools, InAViewRotated30DegreesARectanglesCornersAreTheDragsDeviceCorners)
{
    dtt::ToolEditor t(GetParam(), M::kRectangle);
    GR_VectorDrawingObj* drawing = t.editor.MakeDrawing();
    t.editor.View().OnCanvasRotateClockwise();
    t.editor.Grab();  // the view's render context takes the turn when it paints
    t.Drag({{100, 80}, {160, 120}, {220, 170}});
    const auto strokes = OnlyLayer(*drawing, GR_Layer::Rectangle);
    ASSERT_FALSE(strokes.empty());
    // The same axis-aligned corners as in an unturned view: the box is formed in device pixels and
    // its corners are converted to model units afterwards.
    const std::set<std::pair<long, long>> corners = {{220, 170}, {220, 80}, {100, 80}, {100, 170}};
    EXPECT_EQ(DeviceCorners(t, strokes), corners);
    // In model units the sides are turned: a device-vertical side is not
    // model-vertical.
    const GR_Point2d a = t.ToModel({220, 170}), b = t.ToModel({220, 80});
    // The angle between the right side and the model's vertical axis, from its horizontal and
    // vertical extents. It would be 0 without the rotation, and the absolute values make it
    // independent of the direction of the turn.
    const double angle = std::atan2(std::abs(b.x - a.x), std::abs(b.y - a.y)) * 180.0 / M_PI;
    EXPECT_NEAR(angle, 30.0, 0.5);
}

TEST(DrawToolRows, TheMenuSlotsMakeThePencilShapeAndDropperToolsCurrent)
{
    dtt::ToolEditor t(Backend::Painter, M::kPencil);
    M& tools = t.editor.DrawingTools();
    struct Case {
        void (M::*slot)();
        int id;
        int cursor;
        std::function<bool(CDrawTool*)> is;
    };
    // The pencil is current at the start and comes last, so each slot really has to change the
    // tool. The rectangle row also rules out CEllipseTool, so an ellipse tool cannot pass for a
    // rectangle tool.
    const std::vector<Case> cases = {
        {&M::OnLineTool, M::kLine, 14, [](CDrawTool* x) { return dynamic_cast<CLineTool*>(x) != nullptr; }},
        {&M::OnRectangleTool, M::kRectangle, 13,
         [](CDrawTool* x) { return dynamic_cast<DT_RectTool*>(x) && !dynamic_cast<CEllipseTool*>(x); }},
        {&M::OnEllipseTool, M::kEllipse, 16, [](CDrawTool* x) { return dynamic_cast<CEllipseTool*>(x) != nullptr; }},
        {&M::OnDropperTool, M::kDropper, 25, [](CDrawTool* x) { return dynamic_cast<DT_PickTool*>(x) != nullptr; }},
        {&M::OnPencilTool, M::kPencil, 18, [](CDrawTool* x) { return dynamic_cast<DT_PenTool*>(x) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        (tools.*c.slot)();
        EXPECT_EQ(tools.GetDrawingToolID(), c.id);
        ASSERT_TRUE(c.is(tools.GetDrawingTool()));
        EXPECT_EQ(tools.GetDrawingTool()->GetCursor(UT_Point(0, 0)), c.cursor);
        // The dropper is the one tool of the five that must report true here.
        EXPECT_EQ(tools.GetDrawingTool()->LockedDrawingAware(), c.id == M::kDropper);
    }
}

// The lambda names the instances OpenGL and Painter in place of the default index, so a failure or
// a test filter shows the backend.
INSTANTIATE_TEST_SUITE_P(Backends, ShapeTools, testing::Values(Backend::OpenGL, Backend::Painter),
                         [](const auto& info) { return info.param == Backend::OpenGL ? "OpenGL" : "Painter"; });

} // namespace
