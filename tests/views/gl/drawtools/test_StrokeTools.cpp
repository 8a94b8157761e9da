// The close gap, paint unpainted, stroke and cutting stroke tools in the
// editor window, driven with QTest mouse events: what each adds to or
// changes in the drawing, the undo step it records (undone and redone byte
// for byte), the Show Strokes hint and the cursors.
#include "DrawToolsSupport.h"
#include "ViewToolsSupport.h"

#include "../PaintToolSupport.h"
#include "views/DrawingEditSupport.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/colour/CM_ColorDefs.h"
#include "drawtools/closegap/DT_CloseGapTool.h"
#include "drawtools/unpainted/DT_PaintUnpaintedTool.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/GR_Color.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using M = DT_DrawingToolManager;
using Backend = EditorFixture::Backend;

// Set from a static initialiser because Qt needs the attribute before the application object is
// constructed; by the time a test body runs that moment has passed.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Hints() compares the recorded messages with this text, and the suppression test passes it as the
// text to silence. It must match the tools' message character for character, or the expected hints
// would be counted as 0.
const char* const kHint =
    "You have added a stroke to the drawing but it will not be visible unless you activate Show Strokes from "
    "the View menu.";

// An editor prepared for one test: a drawing in cell 0, three colours, gap bridging and Show
// Strokes off, and the requested tool selected. For its lifetime it replaces the process-wide pen
// in force with its own, so two of them should not overlap other than strictly nested.
class StrokeEditor {
public:
    explicit StrokeEditor(M::ToolEnum tool, Backend backend = Backend::Painter) : editor(backend)
    {
        // The pen in force is reached through a global pointer. The old value is saved first so
        // that the destructor can put it back.
        m_previous = GR_GlobalPenStyleObservable().m_penInForce;
        GR_GlobalPenStyleObservable().m_penInForce = &pen;
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = painttest::AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        red = painttest::AddColour(editor, CM_Rgba(230, 20, 20, 255))->GetColorId();
        green = painttest::AddColour(editor, CM_Rgba(20, 200, 20, 255))->GetColorId();
        // The pen is green while the paint colour chosen at the end of the constructor is red, so
        // a test can tell which of the two a tool took: strokes of the stroke tool must be green,
        // fills red.
        pen.SetColorID(green);
        // With bridging off, an outline with an opening encloses no area. The gap tests depend on
        // this to show that it was the closing stroke that made the area paintable.
        painttest::Context(editor).GetSettings()->m_gapValue = DT_ToolsSettings::kGapDisabled;
        ShowStrokes(false);
        editor.DrawingTools().SelectTool(tool);
        painttest::UseColour(editor, red);
    }
    ~StrokeEditor()
    {
        // Suppressed messages are remembered outside this object, so the test that silences the
        // hint would silence it for later tests too. Each editor therefore clears the list when it
        // goes.
        ShowMeAllAnnoyingMessageAgain();
        // The body of a destructor runs before the members are destroyed, so the global pointer
        // stops referring to pen while pen still exists.
        GR_GlobalPenStyleObservable().m_penInForce = m_previous;
    }

    void ShowStrokes(bool on) { editor.DrawingTools().GrabToolSettings()->SetShowStrokes(on); }
    // Converts a canvas pixel to the drawing's model coordinates, in which strokes are stored and
    // contours are searched.
    GR_Point2d M_(int x, int y) { return painttest::ToModel(editor, QPoint(x, y)); }
    UT_UndoRedoManager& Undo() const { return *editor.Project()->GetUndoRedoManager(); }
    // Gives the colour id of the area around a canvas pixel. The result 0 has two meanings, no
    // closed area there or an area without a fill, so a test that expects 0 cannot tell them apart
    // by this alone.
    int FillIdAt(int x, int y)
    {
        GR_Contour* c = drawing->FindContainingContour(M_(x, y));
        UT_SharedPtr<GR_Color> colour = c ? c->GetInsideColor() : UT_SharedPtr<GR_Color>();
        return colour ? int(colour->GetColorID().Value()) : 0;
    }
    int Id(const CM_ColorId_t& c) const { return int(c.Value()); }
    // Builds a stroke through canvas points, each appended as an on-curve point, so the segments
    // between them are straight. An empty list gives a stroke with the style but no points, which
    // callers use when the points come from a vector.
    GR_StrokeData Line(std::initializer_list<QPoint> points)
    {
        GR_StrokeData d;
        for (const QPoint& p : points)
            d.GetPath().Append(painttest::ToModel(editor, p), true);
        // The thickness is stored in model units, so 3 pixels are multiplied by the model length
        // of one pixel.
        d.SetLineStyle(
            GR_LineStyle(GR_LineStyle::ThickLine, ink, float(3.0 * painttest::Unit(editor)), true));
        return d;
    }
    GR_Layer* Add(std::initializer_list<GR_StrokeData> strokes) { return painttest::AddStrokes(editor, strokes); }
    // A free-hand drag with one pointer sample per point.
    void Drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = {})
    {
        // The first point is the press, so the loop starts at 1 and the list must not be empty.
        // The last point is sent twice, as a move and as the release, so the release adds no new
        // position.
        QTest::mousePress(editor.Canvas(), Qt::LeftButton, mods, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseEvent(QTest::MouseMove, editor.Canvas(), Qt::NoButton, mods, points[i]);
        QTest::mouseRelease(editor.Canvas(), Qt::LeftButton, mods, points.back());
    }
    // Counts the recorded messages that are the Show Strokes hint in text, kind and being
    // suppressible. A message with the right words but of another kind is not counted, so a test
    // would then miss its hint.
    int Hints() const
    {
        int n = 0;
        for (const auto& m : messages.told)
            n += m.text == kHint && m.suppressible && m.type == UT_MessageHandler::kInformation;
        return n;
    }
    // The drawing's layers of a type.
    std::vector<GR_Layer*> Layers(GR_Layer::LayerType type) const { return dtt::LayersOfType(*drawing, type); }

    // Members are constructed in this order and destroyed in reverse. The rows and the message
    // recorder thus exist before the editor and outlive it, so messages raised while it starts or
    // closes still find the recorder. The pen comes after the editor and is gone before it, one
    // more reason to restore the global pointer in the destructor.
    vtt::Rows rows;
    vtt::RecordingMessages messages;
    EditorFixture editor;
    CPenStyle pen;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink, red, green;

private:
    CPenStyle* m_previous = nullptr;
};

// Points every few pixels from a to b (both included), none at a tie.
std::vector<QPoint> Line(QPoint a, QPoint b, int n)
{
    std::vector<QPoint> out;
    // Gives n + 1 points, and n must be at least 1 because it divides. Multiplying before dividing
    // keeps the integer error under one pixel and makes the last point exactly b: from x 150 to
    // 170 in 12 steps the values run 150, 151, 153, 155 and so on up to 170.
    for (int i = 0; i <= n; ++i)
        out.emplace_back(a.x() + (b.x() - a.x()) * i / n, a.y() + (b.y() - a.y()) * i / n);
    return out;
}

// Whether p is an on-curve point of a stroke of the layer.
bool IsAnchorOf(const GR_Layer& layer, const GR_Point2d& p)
{
    // The points are compared for equality without a tolerance. An end that merely lies close to
    // the line art does not count; the closing stroke has to share the exact coordinates of a
    // point of the path.
    for (const GR_VectorStroke* s : layer.GetStrokes()) {
        const GR_BezierPath2d& path = s->GetPath();
        for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k)
            if (path.GetPoint(path.GetOnCurveIndex(k)) == p)
                return true;
    }
    return false;
}

// ---------------------------------------------------------------- close gap

// The diagonal line across the top gap between (110, 60) and (130, 60).
std::vector<QPoint> AcrossTheTopGap()
{
    // The path crosses y 60 near x 120, halfway over the opening. Its sample (118, 57) is about
    // 8.5 pixels from the left end and (122, 62) about 8.2 from the right end, so it passes near
    // both ends without touching either.
    return {{107, 42}, {110, 47}, {114, 52}, {118, 57}, {122, 62}, {125, 67}, {129, 72}, {133, 77}};
}

// One row of the table below. An inside of (0, 0) stands for no area, and the checks on painting
// are skipped for it.
struct GapCase {
    const char* what;
    std::vector<std::vector<QPoint>> strokes;  // line art, one polyline per stroke
    std::vector<QPoint> line;                  // the tool's drag
    size_t closing;                            // closing strokes expected
    QPoint inside;                             // a point of the area the closing closes
};

std::vector<GapCase> GapCases()
{
    // In the first three rows the gap is the sole opening of the outline and 20 pixels wide: from
    // x 110 to 130 on top, or from (60, 160) down to the line at y 180. The last row has three
    // upright strokes 40 pixels apart, which give two closing strokes but enclose nothing.
    return {
        {"a gap between the ends of two strokes",
         {{{110, 60}, {40, 60}, {40, 180}, {110, 180}}, {{130, 60}, {200, 60}, {200, 180}, {110, 180}}},
         AcrossTheTopGap(),
         1,
         {120, 120}},
        {"a gap between the end of one stroke and the middle of another",
         {{{60, 160}, {60, 60}, {200, 60}, {200, 180}}, {{40, 180}, {220, 180}}},
         Line({60, 141}, {60, 177}, 18),
         1,
         {120, 120}},
        {"a gap between the two ends of one open stroke",
         {{{110, 60}, {40, 60}, {40, 180}, {200, 180}, {200, 60}, {130, 60}}},
         AcrossTheTopGap(),
         1,
         {120, 120}},
        {"a line across three strokes",
         {{{80, 40}, {80, 200}}, {{120, 40}, {120, 200}}, {{160, 40}, {160, 200}}},
         {{62, 120}, {67, 120}, {72, 120}, {77, 120}, {82, 120}, {87, 120}, {92, 120}, {97, 120}, {102, 120},
          {107, 120}, {112, 120}, {117, 120}, {122, 120}, {127, 120}, {132, 120}, {137, 120}, {142, 120},
          {147, 120}, {152, 120}, {157, 120}, {162, 120}, {167, 120}, {172, 120}, {177, 120}},
         2,
         {0, 0}},
    };
}

TEST(CloseGapTool, ALineAcrossAGapAddsClosingStrokesJoiningTheNearestPointsThenPaintFillsTheArea)
{
    for (const GapCase& c : GapCases()) {
        SCOPED_TRACE(c.what);
        StrokeEditor t(M::kCloseGap);
        auto* tool = dynamic_cast<DT_CloseGapTool*>(t.editor.DrawingTools().GetDrawingTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::kStroke);
        std::vector<GR_StrokeData> art;
        for (const auto& polyline : c.strokes) {
            // The empty list supplies the line style; the polyline's points follow in the loop.
            // All strokes are added in one call and so share a layer, which the anchor checks
            // below read as layer 0.
            GR_StrokeData d = t.Line({});
            for (const QPoint& p : polyline)
                d.GetPath().Append(painttest::ToModel(t.editor, p), true);
            art.push_back(d);
        }
        GR_Layer* lineArt = painttest::AddStrokes(t.editor, art);
        ASSERT_NE(lineArt, nullptr);
        if (c.inside != QPoint(0, 0)) {
            // Open: the paint bucket finds no area there.
            EXPECT_EQ(t.FillIdAt(c.inside.x(), c.inside.y()), 0);
        }
        const auto before = StoredDrawingRecord(*t.drawing);
        const size_t steps = t.Undo().GetUndoCount();

        t.Drag(c.line);
        EXPECT_FALSE(tool->IsRecording());
        const auto closingLayers = t.Layers(GR_Layer::GapClosing);
        ASSERT_EQ(closingLayers.size(), 1u);
        const auto closing = dtt::StrokesOf(*closingLayers[0]);
        // An ASSERT, since the checks of the length read closing[0].
        ASSERT_EQ(closing.size(), c.closing);
        for (const GR_StrokeData& s : closing) {
            EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
            // No colour: what a stored colour id 0 reads back as.
            EXPECT_EQ(s.GetLineStyle().GetColorID(), kCM_NoColorId);
            EXPECT_FLOAT_EQ(s.GetLineStyle().GetRawThickness(), 1.0f);
            ASSERT_EQ(s.GetNumPointsOnCurve(), 2u);
            // Both ends are anchors of the line art now.
            const GR_Layer* art0 = t.drawing->GetLayerAt(0u);
            // In the second row this requires a change to the line art: the horizontal stroke has
            // points only at x 40 and 220, so an anchor had to be inserted near (60, 180), where
            // the closing stroke meets it.
            EXPECT_TRUE(IsAnchorOf(*art0, s.GetPath().GetFromPoint()));
            EXPECT_TRUE(IsAnchorOf(*art0, s.GetPath().GetToPoint()));
        }
        // The gaps close between the nearest points of the line art.
        const double unit = painttest::Unit(t.editor);
        // Lengths are divided by the model size of a pixel to compare them in pixels. One closing
        // stroke must span the 20 pixels between the facing points although the drag itself ran
        // diagonally and was longer.
        if (c.closing == 1) {
            const GR_Point2d a = closing[0].GetPath().GetFromPoint(), b = closing[0].GetPath().GetToPoint();
            const double length = a.GetDistance(b) / unit;
            EXPECT_NEAR(length, 20.0, 0.6) << c.what;
        } else {
            for (const GR_StrokeData& s : closing) {
                const GR_Point2d a = s.GetPath().GetFromPoint(), b = s.GetPath().GetToPoint();
                // The drag is level at y 120 and the strokes are upright, so the shortest link
                // between neighbours is level too and 40 pixels long.
                EXPECT_NEAR(std::fabs(a.y - b.y) / unit, 0.0, 0.01);
                EXPECT_NEAR(a.GetDistance(b) / unit, 40.0, 0.6);
            }
        }
        // One step covers the closing strokes and the anchors added to the line art together. The
        // byte comparison after the undo would fail if the inserted anchors stayed behind.
        EXPECT_EQ(t.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Close Gap Tool"));
        // One hint for the drag, also in the last row, where two strokes were added.
        EXPECT_EQ(t.Hints(), 1);
        const auto after = StoredDrawingRecord(*t.drawing);
        ASSERT_TRUE(t.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == before);
        ASSERT_TRUE(t.Undo().Redo());
        EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == after);
        if (c.inside != QPoint(0, 0)) {
            // Painting comes after the undo and redo checks because it changes the drawing itself.
            // The same point gave 0 before the gap was closed, so a red fill now shows that the
            // redone closing stroke really bounds the area.
            t.editor.DrawingTools().SelectTool(M::kPaint);
            painttest::UseColour(t.editor, t.red);
            painttest::Click(t.editor, c.inside);
            EXPECT_EQ(t.FillIdAt(c.inside.x(), c.inside.y()), t.Id(t.red));
        }
    }
}

TEST(CloseGapTool, OverTheClosingPointOfAClosedStrokeOrNearOneStrokeNothingHappens)
{
    struct Case {
        const char* what;
        std::vector<QPoint> stroke;
        std::vector<QPoint> line;
    } cases[] = {
        {"over the closing point of a closed stroke",
         {{60, 60}, {200, 60}, {200, 180}, {60, 180}, {60, 60}},
         Line({45, 75}, {75, 45}, 6)},
        {"along one place of one stroke", {{60, 60}, {200, 60}}, Line({80, 70}, {180, 70}, 10)},
        {"far from every stroke", {{60, 60}, {200, 60}}, Line({80, 150}, {180, 150}, 10)},
    };
    // The first drag passes through (60, 60), where the closed stroke starts and ends, so the
    // touches on both sides are one place. The second runs beside a single segment, from about
    // 0.14 to 0.86 of it, which is less than a segment apart. The third stays 90 pixels away.
    // Without two separate places there is nothing to link.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeEditor t(M::kCloseGap);
        GR_StrokeData d = t.Line({});
        for (const QPoint& p : c.stroke)
            d.GetPath().Append(painttest::ToModel(t.editor, p), true);
        t.Add({d});
        const auto before = StoredDrawingRecord(*t.drawing);
        const size_t steps = t.Undo().GetUndoCount();
        t.Drag(c.line);
        // The bytes must be unchanged, so the tool may not leave an anchor in the line art when it
        // ends up adding no closing stroke.
        EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == before);
        EXPECT_EQ(t.Undo().GetUndoCount(), steps);
        EXPECT_TRUE(t.Layers(GR_Layer::GapClosing).empty());
        EXPECT_EQ(t.Hints(), 0);
    }
}

TEST(CloseGapTool, BreaksBetweenTouches)
{
    StrokeEditor t(M::kCloseGap);
    auto* tool = dynamic_cast<DT_CloseGapTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(tool, nullptr);
    // A touch is a stroke and a position on it, whose whole part counts segments. The open stroke
    // runs from 0 to 3. The closed one runs from 0 to 4, where 0 and 4 are the same point.
    GR_StrokeData open = t.Line({{40, 40}, {80, 40}, {120, 40}, {160, 40}});
    GR_StrokeData closed = t.Line({{40, 100}, {80, 100}, {80, 140}, {40, 140}, {40, 100}});
    GR_StrokeData other = t.Line({{200, 100}, {260, 100}});
    GR_Layer* layer = t.Add({open, closed, other});
    ASSERT_NE(layer, nullptr);
    std::vector<GR_VectorStroke*> s;
    for (GR_VectorStroke* stroke : layer->GetStrokes())
        s.push_back(stroke);
    ASSERT_EQ(s.size(), 3u);
    GR_VectorStroke* o = nullptr;
    GR_VectorStroke* c = nullptr;
    GR_VectorStroke* x = nullptr;
    // The strokes are told apart by their number of on-curve points, 4, 5 and 2, so the test does
    // not depend on the order in which the layer keeps them.
    for (GR_VectorStroke* stroke : s) {
        if (stroke->GetPath().GetNumPointsOnCurve() == 4)
            o = stroke;
        else if (stroke->GetPath().GetNumPointsOnCurve() == 5)
            c = stroke;
        else
            x = stroke;
    }
    ASSERT_TRUE(o && c && x);
    struct Case {
        GR_VectorStroke* a;
        double ta;
        GR_VectorStroke* b;
        double tb;
        bool isBreak;
    } cases[] = {
        {o, 0.2, x, 0.2, true},   // different strokes
        {o, 0.2, o, 1.1, false},  // less than one segment apart
        {o, 0.2, o, 1.2, true},   // one segment apart on an open stroke
        {o, 2.9, o, 0.1, true},
        {c, 0.1, c, 3.9, false},  // either side of the closing point
        {c, 0.1, c, 3.0, true},   // two places of a closed stroke
        {c, 3.5, c, 0.6, true},   // 2.9 apart: two places
        {c, 3.5, c, 0.4, false},  // 3.1 apart: close to the closing point on either side
        {c, 0.5, c, 1.4, false},
    };
    // On a closed stroke the distance is also measured across the closing point: 3.5 and 0.4 are
    // 3.1 apart one way but 0.9 the other, so no break, while 3.5 and 0.6 are 2.9 and 1.1 apart
    // and make one. An open stroke has no such way round, so 2.9 and 0.1 break.
    for (const Case& k : cases)
        EXPECT_EQ(tool->IsABreak({k.a, k.ta}, {k.b, k.tb}), k.isBreak) << k.ta << " " << k.tb;

    const auto groups = tool->GroupTouches({{o, 0.1}, {o, 0.4}, {x, 0.2}, {x, 0.3}, {o, 2.5}, {c, 0.1}, {c, 3.9}});
    // A break starts a new group and the order of the touches is kept. The open stroke therefore
    // appears in two groups, its touch at 2.5 coming after those on the other stroke, while 0.1
    // and 3.9 on the closed stroke stay together.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[1].size(), 2u);
    EXPECT_EQ(groups[2].size(), 1u);
    EXPECT_EQ(groups[3].size(), 2u);
    // The nearest pair, searched while the distance improves: the open
    // stroke's end at (160, 40) is nearest to the other stroke, but the search
    // stops at the second touch, which does not improve on the first.
    const auto link = DT_CloseGapTool::LinkGroups({{o, 1.0}, {o, 0.5}, {o, 3.0}}, {{x, 0.0}, {x, 1.0}});
    // The positions 1.0, 0.5 and 3.0 are (80, 40), (60, 40) and (160, 40). Their distances to
    // (200, 100) are about 134, 152 and 72. The second is worse than the first, so the search ends
    // there and the third is not reached.
    EXPECT_EQ(link.first.first, o);
    EXPECT_EQ(link.first.second, 1.0);
    EXPECT_EQ(link.second.first, x);
    EXPECT_EQ(link.second.second, 0.0);
}

TEST(CloseGapTool, TheHintShowsOnlyWithShowStrokesOffAndNotOnceSuppressed)
{
    struct Case {
        const char* what;
        bool show;
        bool suppressed;
        int hints;
    } cases[] = {{"show strokes off", false, false, 1},
                 {"show strokes on", true, false, 0},
                 {"suppressed", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeEditor t(M::kCloseGap);
        t.ShowStrokes(c.show);
        // Done after the editor exists and undone by its destructor, so the suppression holds for
        // this row alone. The message is silenced by its text.
        if (c.suppressed)
            UT_DontShowThisAnnoyingMessageAgain(UT_String(QString::fromUtf8(kHint)));
        t.Add({t.Line({{110, 60}, {40, 60}, {40, 180}, {110, 180}}),
               t.Line({{130, 60}, {200, 60}, {200, 180}, {110, 180}})});
        t.Drag(AcrossTheTopGap());
        // The closing stroke is added in all three rows; the setting and the suppression affect
        // the message and not the work.
        ASSERT_EQ(t.Layers(GR_Layer::GapClosing).size(), 1u);
        EXPECT_EQ(t.Hints(), c.hints);
        // No message of another kind may appear in place of the hint either.
        EXPECT_EQ(t.messages.told.size(), size_t(c.hints));
    }
}

// ---------------------------------------------------------------- paint unpainted

TEST(PaintUnpaintedTool, ARectangleFillsTheUnpaintedAreasItTakesInOneStep)
{
    StrokeEditor t(M::kPaintUnpainted);
    // Four areas: the box (40..280, 40..200) cut at x 160 and y 120.
    t.Add({t.Line({{40, 40}, {280, 40}, {280, 200}, {40, 200}, {40, 40}}), t.Line({{160, 40}, {160, 200}}),
           t.Line({{40, 120}, {280, 120}})});
    // The top left area is painted already.
    {
        painttest::UseColour(t.editor, t.green);
        // Painted by a direct call and not by a drag, to set up one filled area before the tool is
        // used. The colour goes back to red afterwards, so whatever the tool fills can be told
        // from this green.
        DT_BasePaintTool::PaintRegionAt(painttest::Context(t.editor), t.M_(100, 80), true);
        painttest::UseColour(t.editor, t.red);
    }
    ASSERT_EQ(t.FillIdAt(100, 80), t.Id(t.green));
    // Taken after the green fill, so the undo below has to return to a drawing that still has it.
    const auto before = StoredDrawingRecord(*t.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    // The rectangle overlaps a part of each of the four areas and encloses none of them.
    // Overlapping is enough for an area to be filled completely.
    painttest::Drag(t.editor, {100, 80}, {220, 160});
    EXPECT_EQ(t.FillIdAt(100, 80), t.Id(t.green));
    EXPECT_EQ(t.FillIdAt(220, 80), t.Id(t.red));
    EXPECT_EQ(t.FillIdAt(100, 160), t.Id(t.red));
    EXPECT_EQ(t.FillIdAt(220, 160), t.Id(t.red));
    // As shown: the painted area kept its colour, nothing was painted over it.
    const QImage shown = t.editor.Grab();
    const struct {
        QPoint at;
        QRgb colour;
    } expected[] = {{{100, 80}, qRgb(20, 200, 20)},
                    {{220, 80}, qRgb(230, 20, 20)},
                    {{100, 160}, qRgb(230, 20, 20)},
                    {{220, 160}, qRgb(230, 20, 20)}};
    // Each patch is 7 by 7 pixels, so all 49 must have the exact colour. This catches a red fill
    // laid over the green one, which the fill ids alone might not reveal.
    for (const auto& e : expected)
        EXPECT_EQ(vtt::PixelsOf(shown.copy(e.at.x() - 3, e.at.y() - 3, 7, 7), e.colour), 49) << e.at.x() << ","
                                                                                            << e.at.y();
    // Three areas were filled but one step recorded, so a single undo clears them all.
    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Paint Unpainted Tool"));
    const auto after = StoredDrawingRecord(*t.drawing);
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == before);
    EXPECT_EQ(t.FillIdAt(220, 160), 0);
    ASSERT_TRUE(t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == after);
}

TEST(PaintUnpaintedTool, ATinyRectangleFillsTheAreaAroundItButNotFromInsideAHole)
{
    StrokeEditor t(M::kPaintUnpainted);
    // A large area with a hole (the small box), whose inside is an area too.
    t.Add({t.Line({{40, 40}, {280, 40}, {280, 200}, {40, 200}, {40, 40}}),
           t.Line({{130, 90}, {190, 90}, {190, 150}, {130, 150}, {130, 90}})});
    // A rectangle of 6 by 5 pixels that meets no stroke. It still fills the area it lies in, as
    // far away as (60, 180), but not the small box, which is an area of its own.
    painttest::Drag(t.editor, {60, 60}, {66, 65});
    EXPECT_EQ(t.FillIdAt(60, 180), t.Id(t.red));
    EXPECT_EQ(t.FillIdAt(160, 120), 0);
    // Clears the fill so that the second drag starts with both areas unpainted.
    ASSERT_TRUE(t.Undo().Undo());
    ASSERT_EQ(t.FillIdAt(60, 180), 0);
    painttest::UseColour(t.editor, t.red);  // undo put the pen's colour back
    // Inside the hole: the hole's own area, not the one around it.
    painttest::Drag(t.editor, {155, 115}, {162, 122});
    EXPECT_EQ(t.FillIdAt(60, 180), 0);
    EXPECT_EQ(t.FillIdAt(160, 120), t.Id(t.red));
}

TEST(PaintUnpaintedTool, AreasClosedOnlyByStrokesOfDifferentLayersAreFound)
{
    StrokeEditor t(M::kPaintUnpainted);
    // Two halves of a box in separate layers, each open on the side that faces the other. They
    // meet at (160, 40) and (160, 200), so neither layer encloses anything by itself.
    t.Add({t.Line({{160, 40}, {40, 40}, {40, 200}, {160, 200}})});
    t.Add({t.Line({{160, 40}, {280, 40}, {280, 200}, {160, 200}})});
    const QImage before = t.editor.Grab();
    const auto record = StoredDrawingRecord(*t.drawing);
    painttest::Drag(t.editor, {150, 110}, {170, 130});
    EXPECT_FALSE(StoredDrawingRecord(*t.drawing) == record);
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Paint Unpainted Tool"));
    const QImage after = t.editor.Grab();
    // The whole inside shows the colour.
    for (const QPoint p : {QPoint(60, 60), QPoint(160, 120), QPoint(260, 180)}) {
        // Each patch has 25 pixels, nearly all of which must be red. The points lie in the left
        // half, on the seam between the halves at x 160 and in the right half, so filling one side
        // only would fail. The picture taken before shows that none of the red was there already.
        EXPECT_GT(vtt::PixelsOf(after.copy(p.x() - 2, p.y() - 2, 5, 5), qRgb(230, 20, 20)), 20) << p.x();
        EXPECT_EQ(vtt::PixelsOf(before.copy(p.x() - 2, p.y() - 2, 5, 5), qRgb(230, 20, 20)), 0) << p.x();
    }
}

TEST(PaintUnpaintedTool, SmallGapsStayOpenWhateverTheGapSetting)
{
    StrokeEditor t(M::kPaintUnpainted);
    // The setting is made as generous as this test needs, to show that the tool pays no attention
    // to it. The constructor had turned bridging off.
    painttest::Context(t.editor).GetSettings()->m_gapValue = DT_ToolsSettings::kGapLarge;
    // A box whose top has a gap of 2 pixels.
    t.Add({t.Line({{159, 40}, {40, 40}, {40, 200}, {280, 200}, {280, 40}, {161, 40}})});
    const auto record = StoredDrawingRecord(*t.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    painttest::Drag(t.editor, {150, 110}, {170, 130});
    // The opening from x 159 to 161 is enough to leave the outline open, so nothing is filled and
    // no step is recorded.
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    // The paint bucket itself does bridge it at that setting.
    t.editor.DrawingTools().SelectTool(M::kPaint);
    painttest::UseColour(t.editor, t.red);
    painttest::Click(t.editor, {160, 120});
    // This is the control: the same gap, setting and drawing do give a fill with the paint bucket.
    // Otherwise the unchanged record above could just mean that the setting had no effect.
    EXPECT_FALSE(StoredDrawingRecord(*t.drawing) == record);
}

TEST(PaintUnpaintedTool, AltDrawsALassoAndTheCursorFollows)
{
    StrokeEditor t(M::kPaintUnpainted);
    auto* tool = dynamic_cast<DT_PaintUnpaintedTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(tool, nullptr);
    t.Add({t.Line({{40, 40}, {280, 40}, {280, 200}, {40, 200}, {40, 40}}), t.Line({{160, 40}, {160, 200}})});
    const UT_Point p(100, 100);
    EXPECT_EQ(tool->GetCursor(p), RM_CursorManagerInterface::kPaintUn);
    {
        XTestModifiers alt(Qt::AltModifier);
        // The cursor already shows the lasso while Alt is held and no button is down, before a
        // drag has chosen between lasso and rectangle.
        EXPECT_EQ(tool->GetCursor(p), RM_CursorManagerInterface::kSelectLasso);
        // A lasso around a part of the left area only.
        const std::vector<QPoint> loop = {{60, 60}, {120, 60}, {120, 150}, {60, 150}};
        // The loop covers x 60 to 120 of the left area, which ends at 160, so it overlaps that
        // area without enclosing it. The path is not brought back to its first point; the release
        // at the fourth corner ends it.
        QTest::mousePress(t.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, loop.front());
        for (size_t i = 1; i < loop.size(); ++i)
            QTest::mouseEvent(QTest::MouseMove, t.editor.Canvas(), Qt::NoButton, Qt::AltModifier, loop[i]);
        EXPECT_TRUE(tool->IsRecordingLasso());
        EXPECT_EQ(tool->GetCursor(p), RM_CursorManagerInterface::kSelectLasso);
        QTest::mouseRelease(t.editor.Canvas(), Qt::LeftButton, Qt::AltModifier, loop.back());
    }
    EXPECT_FALSE(tool->IsRecording());
    EXPECT_EQ(t.FillIdAt(100, 100), t.Id(t.red));
    // The right area was not touched by the lasso and stays empty, which leaves it for the
    // rectangle below.
    EXPECT_EQ(t.FillIdAt(220, 100), 0);
    // A rectangle in progress keeps the paint cursor even with Alt.
    QTest::mousePress(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(200, 60));
    {
        XTestModifiers alt(Qt::AltModifier);
        EXPECT_TRUE(tool->IsRecording());
        // The press was made without Alt, and that settles the kind of selection. Pressing Alt
        // during the drag changes neither the recording nor the cursor.
        EXPECT_FALSE(tool->IsRecordingLasso());
        EXPECT_EQ(tool->GetCursor(p), RM_CursorManagerInterface::kPaintUn);
    }
    QTest::mouseRelease(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(230, 90));
    EXPECT_EQ(t.FillIdAt(220, 100), t.Id(t.red));
}

TEST(PaintUnpaintedTool, FindsAPointInsideAreasOfEveryShape)
{
    StrokeEditor t(M::kPaintUnpainted);
    // A wide box, a tall box and a ring with a hole.
    GR_Layer* layer = t.Add({t.Line({{20, 20}, {140, 20}, {140, 50}, {20, 50}, {20, 20}}),
                             t.Line({{170, 20}, {200, 20}, {200, 200}, {170, 200}, {170, 20}}),
                             t.Line({{20, 80}, {140, 80}, {140, 220}, {20, 220}, {20, 80}}),
                             t.Line({{50, 110}, {110, 110}, {110, 190}, {50, 190}, {50, 110}})});
    ASSERT_NE(layer, nullptr);
    int areas = 0;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        const GR_Contour& contour = **it;
        // Outline contours are passed over here, as they are not areas to be filled, so they take
        // no part in the count of 4 below.
        if (contour.IsOutlineContour())
            continue;
        ++areas;
        const GR_Point2d inside = DT_PaintUnpaintedTool::FindPointInside(contour);
        // Being within the outer outline is not enough for the ring, whose middle is a hole. The
        // children are therefore checked as well, and the point must lie outside each of them.
        EXPECT_TRUE(contour.IsContaining(inside, GR_Constants::NonZero)) << inside.x << "," << inside.y;
        // Never inside the hole.
        for (const GR_Component* hole : contour.GetChildren())
            EXPECT_FALSE(hole->GetOutline()->IsContaining(inside, GR_Constants::NonZero));
    }
    // The wide box, the tall box, the ring and the inside of its hole. The count also guards
    // against a loop that found no contour and so checked nothing.
    EXPECT_EQ(areas, 4);

    // The first two distinct crossings in the line's order, halved.
    GR_Segment2d::Intersection a, b, c;
    a.first.point = GR_Point2d(5.0, 1.0);
    b.first.point = GR_Point2d(1.0, 3.0);
    c.first.point = GR_Point2d(1.0, 3.0);
    // Ordered by x, the crossings are (1, 3) twice and then (5, 1). The duplicate is skipped,
    // since halving between equal points would give a point on the outline, so the result is the
    // middle of (1, 3) and (5, 1): (3, 2).
    const GR_Point2d byX = DirectionPointSort<false>::GetFirstInsidePoint({a, b, c});
    EXPECT_EQ(byX.x, 3.0);
    EXPECT_EQ(byX.y, 2.0);
    c.first.point = GR_Point2d(9.0, 0.0);
    // Ordered by y, the first two are (9, 0) and (5, 1), which differ at once, so the result is
    // their middle, (7, 0.5).
    const GR_Point2d byY = DirectionPointSort<true>::GetFirstInsidePoint({a, b, c});
    EXPECT_EQ(byY.x, 7.0);
    EXPECT_EQ(byY.y, 0.5);
}

// ---------------------------------------------------------------- stroke tool

TEST(StrokeTool, AddsAnInvisibleStrokeOfThePensColourInANewLayerAsOneStep)
{
    // Show Strokes changes what is seen and whether the hint is given; the stroke stored and the
    // undo step must be the same both ways.
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show ? "show strokes on" : "show strokes off");
        StrokeEditor t(M::kStroke);
        auto* tool = dynamic_cast<DT_StrokeTool*>(t.editor.DrawingTools().GetDrawingTool());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetKind(), DT_StrokeTool::kStroke);
        EXPECT_EQ(tool->GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::kStroke);
        t.Add({t.Line({{40, 40}, {40, 60}})});
        t.ShowStrokes(show);
        const QImage before = t.editor.Grab();
        const auto record = StoredDrawingRecord(*t.drawing);
        const size_t steps = t.Undo().GetUndoCount();
        std::vector<QPoint> wave;
        // 41 samples, 5 pixels apart across, following a sine of 40 pixels about y 120. The curve
        // gives the fitting something to do that a straight drag would not.
        for (int x = 60; x <= 260; x += 5)
            wave.emplace_back(x, 120 + int(std::lround(40.0 * std::sin((x - 60) / 30.0))));
        t.Drag(wave);
        EXPECT_FALSE(tool->IsRecording());
        const auto layers = t.Layers(GR_Layer::StrokeTool);
        ASSERT_EQ(layers.size(), 1u);
        const auto strokes = dtt::StrokesOf(*layers[0]);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].GetLineStyle().GetLineType(), GR_LineStyle::ThinLine);
        // Green is the pen's colour; the current paint colour is red.
        EXPECT_EQ(strokes[0].GetLineStyle().GetColorID(), t.green);
        EXPECT_FLOAT_EQ(strokes[0].GetLineStyle().GetRawThickness(), 1.0f);
        // Fitted within 2 pixels of the pointer path.
        std::vector<GR_Point2d> pointer;
        for (const QPoint& p : wave)
            pointer.push_back(t.M_(p.x(), p.y()));
        // The allowed fitting error is 2 pixels; the extra 0.2 leaves room for rounding. Samples
        // of the fitted curve are measured against the pointer path, which would catch a curve
        // that swings out between samples.
        const double slack = 2.2 * painttest::Unit(t.editor);
        for (const GR_Point2d& p : dtt::Sample(strokes))
            EXPECT_LE(dtt::DistanceToPolyline(p, pointer), slack);
        EXPECT_EQ(t.Hints(), show ? 0 : 1);
        const QImage after = t.editor.Grab();
        // A thin line stroke is drawn only while strokes are shown. With the setting off the
        // picture must not change by a single pixel, and that is the case in which the hint is
        // due.
        if (show)
            EXPECT_GT(vtt::DifferentPixels(before, after), 50);
        else
            EXPECT_EQ(vtt::DifferentPixels(before, after), 0);

        ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Stroke Tool"));
        const auto added = StoredDrawingRecord(*t.drawing);
        ASSERT_TRUE(t.Undo().Undo());
        EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
        ASSERT_TRUE(t.Undo().Redo());
        EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == added);
    }
}

TEST(StrokeTool, OnAnEmptyCellTheStrokeCreatesTheDrawingAsItsOnlyStep)
{
    // Declared before the editor, so it exists while the editor is set up and is destroyed after
    // it.
    SheetCommands sheet;
    StrokeEditor t(M::kStroke);
    t.editor.Goto(t.editor.Vector(), 3);
    ASSERT_EQ(t.editor.CurrentDrawing(), nullptr);
    const size_t steps = t.Undo().GetUndoCount();
    t.Drag(Line({60, 60}, {200, 150}, 10));
    GR_VectorDrawingObj* made = t.editor.CurrentDrawing();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dtt::LayersOfType(*made, GR_Layer::StrokeTool).size(), 1u);
    // Creating the drawing and adding the stroke make one step, labelled for the creation. With
    // two steps, one undo would leave an empty drawing in the cell.
    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Create Drawing"));
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_EQ(t.editor.CurrentDrawing(), nullptr);
}

TEST(StrokeTool, AClickAddsNothing)
{
    StrokeEditor t(M::kStroke);
    const auto record = StoredDrawingRecord(*t.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    // Press and release on the same pixel give no path to fit, so there is no stroke, step or
    // hint.
    QTest::mouseClick(t.editor.Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
    EXPECT_EQ(t.Hints(), 0);
}

// The drawing rasterised in software, framed on its bounds.
QImage Rasterised(StrokeEditor& t)
{
    // The canvas is local to this function, so the image is returned as a deep copy that no longer
    // depends on the canvas's pixels.
    SR_BitMapCanvasQImage canvas;
    canvas.Create(240, 240, 32);
    canvas.SetWindowPos(0, 0, 240, 240);
    SR_BitMapRenderer renderer(false, false, false, false, false, true, false);
    VS_RenderUtil::RenderDrawing(t.drawing, t.editor.Scene(), &canvas, VS_RGBA(255, 255, 255, 255), &renderer, false,
                                 true);
    return canvas.GetImage()->copy();
}

TEST(CuttingStroke, SplitsStrokesAndAreasAlongTheCurveBothSidesKeepingTheirFills)
{
    StrokeEditor t(M::kCutter);
    auto* tool = dynamic_cast<DT_StrokeTool*>(t.editor.DrawingTools().GetDrawingTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetKind(), DT_StrokeTool::kCuttingStroke);
    EXPECT_EQ(tool->GetCursor(UT_Point(0, 0)), RM_CursorManagerInterface::kCutter);
    GR_Layer* box = t.Add({t.Line({{60, 60}, {260, 60}, {260, 180}, {60, 180}, {60, 60}})});
    ASSERT_NE(box, nullptr);
    DT_BasePaintTool::PaintRegionAt(painttest::Context(t.editor), t.M_(160, 120), true);
    ASSERT_EQ(t.FillIdAt(160, 120), t.Id(t.red));
    const QImage before = Rasterised(t);
    const auto record = StoredDrawingRecord(*t.drawing);
    const size_t steps = t.Undo().GetUndoCount();
    const size_t strokesBefore = box->GetStrokes().size();

    // The cut starts 30 pixels above the box and ends 30 below it, so it crosses both the top and
    // the bottom side and divides the area completely.
    t.Drag(Line({150, 30}, {170, 210}, 12));
    // Fetched again from the drawing, so the checks do not depend on the cut having kept the layer
    // object that box points to.
    GR_Layer* layer = t.drawing->GetLayerAt(0u);
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(layer->GetStrokes().size(), strokesBefore);
    // Two areas now, each keeping the fill; the cut left no visible line.
    EXPECT_EQ(t.FillIdAt(100, 120), t.Id(t.red));
    EXPECT_EQ(t.FillIdAt(220, 120), t.Id(t.red));
    // Both points being red would also hold for an undivided box. Different contours show that the
    // area really was split.
    EXPECT_NE(t.drawing->FindContainingContour(t.M_(100, 120)), t.drawing->FindContainingContour(t.M_(220, 120)));
    // What is left of the cut separates the two areas and draws no line.
    for (const GR_VectorStroke* s : layer->GetStrokes())
        if (s->GetLineStyle().GetLineType() == GR_LineStyle::CuttingLine)
            EXPECT_FALSE(s->GetLineStyle().IsLine());
    EXPECT_EQ(vtt::DifferentPixels(before, Rasterised(t), 8), 0);
    // Show Strokes is off here as well, but a cut is not an added stroke that the user would look
    // for, so no hint is given.
    EXPECT_EQ(t.Hints(), 0);

    ASSERT_EQ(t.Undo().GetUndoCount(), steps + 1);
    // The label is compared with its ampersand, the mark of a menu mnemonic, so it has to be
    // stored as it stands in the menu text.
    EXPECT_EQ(t.Undo().GetUndoLabel(), UT_String("Cu&t Drawing Object"));
    const auto cut = StoredDrawingRecord(*t.drawing);
    ASSERT_TRUE(t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == record);
    ASSERT_TRUE(t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*t.drawing) == cut);
}

TEST(CuttingStroke, OnAnEmptyCellDoesNothingAndCreatesNothing)
{
    StrokeEditor t(M::kCutter);
    t.editor.Goto(t.editor.Vector(), 3);
    ASSERT_EQ(t.editor.CurrentDrawing(), nullptr);
    const size_t steps = t.Undo().GetUndoCount();
    // The same drag creates a drawing with the stroke tool. A cut has nothing to work on in an
    // empty cell, so the cell stays empty and the undo history is left alone.
    t.Drag(Line({60, 60}, {200, 150}, 10));
    EXPECT_EQ(t.editor.CurrentDrawing(), nullptr);
    EXPECT_EQ(t.Undo().GetUndoCount(), steps);
}

} // namespace
