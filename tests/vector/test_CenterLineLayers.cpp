// Centre lines of painted contours of a layer: the Triangle input of a
// contour with holes, strokes in the output layer, colours from a colour
// layer and the stacking order of short connecting strokes.

#include "CenterLineShapes.h"
#include "DrawingHelpers.h"

#include "vector/graphics/CGraphicOps.h"
#include "vector/centreline/GR_CenterLineExtractor.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/geometry/GR_LineStyle.h"
#include "vector/centreline/GR_TriangleIOWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <random>
#include <type_traits>

using namespace vt;

namespace {

// Makes a reference from the id alone, with no placement matrix; the tests compare colours by id,
// so two strokes painted alike need not share one object.
UT_SharedPtr<GR_Color> Colour(int id) { return GR_Color::CreateWith(CM_ColorId_t(id)); }

// A closed loop as two strokes (each half a polyline), its left side
// coloured left, its right side right.
void AddLoop(GR_Layer* layer, const Loop& loop, const UT_SharedPtr<GR_Color>& left,
             const UT_SharedPtr<GR_Color>& right)
{
    // Stroke a takes the points up to the halfway one and b the rest, so both hold loop[half] and
    // loop[0] and together close the loop. With 8 points a gets 0 to 4 and b gets 4 to 8. Both run
    // in the loop's own direction, which keeps left and right on the same side all the way round.
    const size_t half = loop.size() / 2;
    GR_BezierPath2d a, b;
    for (size_t k = 0; k <= half; ++k)
        a.Append(loop[k], true);
    // Runs one step past the last point; the modulo turns that step into loop[0], so b ends
    // exactly where a began. Stopping at the last point would leave the loop open there.
    for (size_t k = half; k <= loop.size(); ++k)
        b.Append(loop[k % loop.size()], true);
    // A failed ASSERT returns from this helper, not from the calling test. The failure is recorded
    // but the test goes on with an incomplete loop, so further failures in it may just follow from
    // this one.
    ASSERT_NE(AddStroke(layer, a, left, right), nullptr);
    ASSERT_NE(AddStroke(layer, b, left, right), nullptr);
}

// The painted contours of a layer (inside colour, not an outline).
std::vector<const GR_Contour*> Painted(const GR_Layer* layer)
{
    // The topology is updated before the walk because the contours come from the strokes just
    // added. The pointers returned own nothing, so use them while the layer still stands as it
    // was.
    std::vector<const GR_Contour*> out;
    layer->UpdateTopology();
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour() && (*it)->GetInsideColor())
            out.push_back(*it);
    return out;
}

// The edit facade over a render context where it takes one.
template <class Access>
std::unique_ptr<Access> MakeAccess(CGraphicOps* ops)
{
    // The condition depends on the template parameter, so the branch not taken is never
    // instantiated and Access needs just one of the two constructors.
    if constexpr (std::is_constructible_v<Access, CGraphicOps*>)
        return std::make_unique<Access>(ops);
    else
        return std::make_unique<Access>();
}

// Member order matters here: accessHolder is built from the address of ops, and access binds to
// what accessHolder owns, so each must come after what it uses. Destruction runs the other way,
// which lets the facade go before the context and the drawing it points to.
struct CenterLineLayers : ::testing::Test {
    GR_VectorDrawingObj drawing;
    CGraphicOps ops;
    std::unique_ptr<GR_DrawingAccess> accessHolder = MakeAccess<GR_DrawingAccess>(&ops);
    GR_DrawingAccess& access = *accessHolder;

    // A test that works on a drawing of its own switches access to it and must switch back to this
    // one before its drawing goes out of scope.
    void SetUp() override { access.SetCurrentDrawing(&drawing); }
    // Carries out what the calls recorded.
    template <class F>
    void InBatch(F&& f)
    {
        // What f records takes effect at EndOperations, so tests look at layers and strokes after
        // InBatch has returned. The result of f is dropped; a test that needs it captures a
        // variable by reference, as with built below.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        f();
        access.EndOperations(true);
    }
    // The thickness 3 is a mere starting value: ProcessContour takes the style by reference and
    // writes the measured thickness into it. Every test gets a fresh fixture, so that change does
    // not reach the next test.
    GR_LineStyle style{GR_LineStyle::ThickLine, CM_ColorId_t(77), 3.0f, false};
};

// Every point of every stroke of the layer inside the shape, at least
// minDistance from its boundary.
void ExpectStrokesInside(const GR_Layer* layer, const TestShape& shape, double minDistance)
{
    // An empty layer has to fail here, since the loops below would otherwise check nothing and
    // pass. The check covers the stored points of each path, not the stretches between them.
    ASSERT_GT(layer->GetStrokeCount(), 0u);
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        const GR_BezierPath2d& path = s->GetPath();
        for (unsigned k = 0; k < path.GetNumPoints(); ++k) {
            const GR_Point2d p = path.GetPoint(k);
            EXPECT_TRUE(InsideShape(shape, p)) << p.x << "," << p.y;
            EXPECT_GE(BoundaryDistance(shape, p), minDistance) << p.x << "," << p.y;
        }
    }
}

// Follows one contour with a hole through both stages: first the input made for the triangulation,
// then the stroke that ProcessContour draws from it.
TEST_F(CenterLineLayers, RingContourGivesItsHoleAsAHolePointAndAClosedLine)
{
    const TestShape ring = Ring();
    GR_Layer* shape = AddLayer(drawing);
    // Outer loop counterclockwise: its left side is the ring. The inner loop
    // counterclockwise too: its right side is the ring, its left the hole.
    AddLoop(shape, ring.loops[0], Colour(5), {});
    AddLoop(shape, ring.loops[1], {}, Colour(5));
    const auto painted = Painted(shape);
    // The hole is a contour too, but the side of the inner loop facing it has no colour, so
    // Painted leaves it out and index 0 is the ring.
    ASSERT_EQ(painted.size(), 1u);
    GR_TriangleIOWrapper in(painted[0]);
    // Points where two strokes meet must be counted once. A loop of 8 points is stored as two
    // strokes of 5, which makes 10 stroke points, yet 8 are expected from it.
    EXPECT_EQ(in.GetPoints().size(), ring.loops[0].size() + ring.loops[1].size());
    ASSERT_EQ(in.GetHolePoints().size(), 1u);
    EXPECT_LT(in.GetHolePoints()[0].GetDistance(), 60.0);
    EXPECT_TRUE(GR_TriangleIOWrapper::IsCleanOutlineGraph(in.GetPoints(), in.GetSegments(), in.GetHolePoints()));

    GR_Layer* out = AddLayer(drawing, GR_Layer::CentreLine);
    GR_CenterLineExtractor x;
    bool built = false;
    InBatch([&] { built = x.ProcessContour(painted[0], shape, out, style, access); });
    ASSERT_TRUE(built);
    ExpectStrokesInside(out, ring, 12.0);
    ASSERT_EQ(out->GetStrokeCount(), 1u);
    const GR_VectorStroke* s = *out->GetStrokes().begin();
    // A line around a ring has no free ends, so the single stroke must close on itself. The
    // comparison is exact: a tiny gap counts as open.
    EXPECT_EQ(s->Head(), s->Tail());
    // Read from style rather than from the stroke, which shows that the call hands the measured
    // value back to its caller; it started at 3.
    EXPECT_NEAR(style.GetThickness(), 20.0, 2.0);
    // ProcessContour is given no colour layer, so the stroke keeps colour 77 of the style instead
    // of taking 5 from the contour it came from.
    EXPECT_EQ(s->GetLineStyle().GetColorID(), CM_ColorId_t(77));
}

// Refusal has two levels here: the wrapper yields zero record points, and ProcessContour answers
// false for the same contour.
TEST_F(CenterLineLayers, UnpaintedAndOutlineContoursGiveNoInput)
{
    GR_Layer* shape = AddLayer(drawing);
    AddLoop(shape, Bar().loops[0], {}, {});
    shape->UpdateTopology();
    // Walks the contours directly because Painted would filter out exactly the ones wanted here:
    // those without an inside colour and the outline. The null output layer means that the refusal
    // has to come before a layer is needed.
    for (auto it = shape->GetContourBegin(); it != shape->GetContourEnd(); ++it) {
        GR_TriangleIOWrapper in(*it);
        EXPECT_EQ(in.GetNumberOfRecordPoints(), 0);
        GR_CenterLineExtractor x;
        EXPECT_FALSE(x.ProcessContour(*it, shape, nullptr, style, access));
    }
    // The cast selects the constructor that takes a contour. A null contour is valid input and
    // gives the same empty result as an unpainted one.
    GR_TriangleIOWrapper none(static_cast<const GR_Contour*>(nullptr));
    EXPECT_EQ(none.GetNumberOfRecordPoints(), 0);
}

TEST_F(CenterLineLayers, BarBecomesOneStrokeHalfItsWidthThick)
{
    const TestShape bar = Bar();
    GR_Layer* shape = AddLayer(drawing);
    // Clockwise: the bar is on the right.
    Loop cw(bar.loops[0].rbegin(), bar.loops[0].rend());
    // The other tests paint the left side of this same loop. Reversing the points and swapping the
    // colours describes the same bar, so the result must not depend on the direction in which a
    // contour was drawn.
    AddLoop(shape, cw, {}, Colour(9));
    const auto painted = Painted(shape);
    ASSERT_EQ(painted.size(), 1u);
    GR_Layer* out = AddLayer(drawing, GR_Layer::CentreLine);
    GR_CenterLineExtractor x;
    bool built = false;
    InBatch([&] { built = x.ProcessContour(painted[0], shape, out, style, access); });
    ASSERT_TRUE(built);
    EXPECT_EQ(out->GetStrokeCount(), 1u);
    ExpectStrokesInside(out, bar, 12.0);
    // The expected 20 is the distance from the centre line to an edge, not the full width. It is
    // read from the stroke's own style this time, so the measured value must have reached the
    // stroke as well as the caller.
    EXPECT_NEAR((*out->GetStrokes().begin())->GetLineStyle().GetThickness(), 20.0, 2.0);
}

// Calls the two steps separately, building the graph and then filling the layer, with a colour
// layer that changes from 11 to 12 in the middle of the bar.
TEST_F(CenterLineLayers, StrokesTakeTheColoursOfThePaintedRegionsTheyCross)
{
    const TestShape bar = Bar();
    GR_Layer* colours = AddLayer(drawing);
    // The two rectangles meet at x = 200, and each loop draws that edge for itself. Both run
    // counterclockwise, so the left side is the inside for each of them.
    AddLoop(colours, Densify({{-10, -10}, {200, -10}, {200, 50}, {-10, 50}}, 50), Colour(11), {});
    AddLoop(colours, Densify({{200, -10}, {410, -10}, {410, 50}, {200, 50}}, 50), Colour(12), {});
    GR_Layer* shape = AddLayer(drawing);
    AddLoop(shape, bar.loops[0], Colour(9), {});
    const auto painted = Painted(shape);
    ASSERT_EQ(painted.size(), 1u);
    GR_CenterLineExtractor x;
    GR_TriangleIOWrapper in(painted[0]);
    // The graph stays in the extractor, so it must be built before FillLayerWithStrokes, and on
    // the same object. The painted contour is not passed again.
    ASSERT_TRUE(x.BuildGraph(in));
    GR_Layer* out = AddLayer(drawing, GR_Layer::CentreLine);
    x.SetMode(1);
    InBatch([&] { x.FillLayerWithStrokes(colours, shape, out, style, access); });
    // Without the colour change the bar gives one stroke, as in the test before; the second one
    // comes from the cut between the two colours.
    ASSERT_EQ(out->GetStrokeCount(), 2u);
    for (const GR_VectorStroke* s : out->GetStrokes()) {
        // The slack of 10 allows the cut to lie near the boundary instead of on it: a piece whose
        // box ends at x = 204 still counts as left and must have colour 11, while one reaching 300
        // must have 12.
        const bool left = s->GetBox().GetMax().x <= 200.0 + 10.0;
        EXPECT_EQ(s->GetLineStyle().GetColorID(), CM_ColorId_t(left ? 11 : 12));
    }
    // The pieces join.
    const GR_VectorStroke* a = *out->GetStrokes().begin();
    const GR_VectorStroke* b = *std::next(out->GetStrokes().begin());
    // Either piece may run in either direction, so all four pairs of ends are tried. Equality is
    // exact, which means that the pieces share the cut point itself.
    EXPECT_TRUE(a->Head() == b->Head() || a->Head() == b->Tail() || a->Tail() == b->Head() || a->Tail() == b->Tail());
}

TEST_F(CenterLineLayers, ShortConnectingStrokesGoBelowTheStrokesTheyJoin)
{
    // The colours change at x = 102, between the ends of the short stroke added below, which runs
    // from x = 100 to 105. Its position alone would therefore allow either colour, while its
    // neighbours each lie on one side.
    GR_Layer* colours = AddLayer(drawing);
    AddLoop(colours, Densify({{-10, -100}, {102, -100}, {102, 100}, {-10, 100}}, 50), Colour(21), {});
    AddLoop(colours, Densify({{102, -100}, {300, -100}, {300, 100}, {102, 100}}, 50), Colour(22), {});
    GR_Layer* out = AddLayer(drawing, GR_Layer::CentreLine);
    GR_LineStyle thick(GR_LineStyle::ThickLine, CM_ColorId_t(77), 10.0f, false);
    // The stroke is created with new and handed to the layer by Insert; the test does not delete
    // it. EXPECT is used since an ASSERT needs a function returning void, and this lambda returns
    // the stroke.
    auto add = [&](std::initializer_list<TestPoint> pts) {
        GR_StrokeData data = Data(MakePath(pts));
        data.SetLineStyle(thick);
        auto* s = new GR_VectorStroke(data, out);
        EXPECT_TRUE(out->Insert(s));
        return s;
    };
    // Inserted so that serial order alone would put the joined strokes first.
    GR_VectorStroke* b = add({{105, 0}, {200, 50}});
    GR_VectorStroke* c = add({{105, 0}, {200, -50}});
    GR_VectorStroke* s = add({{100, 0}, {105, 0}}); // short: 2 x 10 > 5
    // With a length of 100 this one is far above the limit of 20 that makes s short; b and c are
    // about 107 long.
    GR_VectorStroke* a = add({{0, 0}, {100, 0}});
    GR_VectorStroke* lone = add({{500, 500}, {600, 500}}); // in no painted region
    ASSERT_TRUE(b && c && s && a && lone);
    GR_Layer* placed = AddLayer(drawing);
    GR_CenterLineExtractor x;
    InBatch([&] { x.ColourAndOrderStrokes(colours, out, placed, 1, access); });
    // Every stroke moved: the emptied output layer is gone.
    EXPECT_EQ(drawing.GetLayerCount(), 2);
    // All five must arrive, the lone stroke outside the painted regions included.
    ASSERT_EQ(placed->GetStrokeCount(), 5u);
    // Heads serve to recognise the strokes in their new order. Strokes b and c both start at (105,
    // 0), so their order between themselves cannot be told from this and is not checked.
    std::vector<GR_Point2d> heads;
    std::vector<GR_LineStyle> styles;
    for (const GR_VectorStroke* p : placed->GetStrokes()) {
        heads.push_back(p->Head());
        styles.push_back(p->GetLineStyle());
    }
    // The short stroke and the one it continues come first; it takes that one's colour.
    EXPECT_EQ(heads[0], GR_Point2d(100, 0));
    EXPECT_EQ(heads[1], GR_Point2d(0, 0));
    // Stroke a ends at x = 100, inside region 21, and the short stroke carries on from there, so
    // both have 21 although the short one ends in region 22.
    EXPECT_EQ(styles[0].GetColorID(), CM_ColorId_t(21));
    EXPECT_EQ(styles[1].GetColorID(), CM_ColorId_t(21));
    // Strokes b and c start at x = 105 and run to the right, so they lie wholly in region 22.
    EXPECT_EQ(styles[2].GetColorID(), CM_ColorId_t(22));
    EXPECT_EQ(styles[3].GetColorID(), CM_ColorId_t(22));
    // Outside every painted region: a thin line.
    EXPECT_EQ(styles[4].GetLineType(), GR_LineStyle::ThinLine);
    EXPECT_EQ(heads[4], GR_Point2d(500, 500));
}

TEST_F(CenterLineLayers, FittedWhenTheModeAsksForIt)
{
    // Needs no graph: strokes put into a layer by hand can be passed straight to
    // ColourAndOrderStrokes, here with null for the colour layer.
    GR_Layer* out = AddLayer(drawing, GR_Layer::CentreLine);
    // The zigzag strays from y = 0 by at most 1, well within the tolerance of 5 set below, so
    // fitting has room to replace it by a smooth path.
    GR_StrokeData data = Data(MakePath({{0, 0}, {10, 1}, {20, 0}, {30, -1}, {40, 0}, {50, 1}, {60, 0}}));
    data.SetLineStyle(style);
    ASSERT_TRUE(out->Insert(data));
    GR_Layer* placed = AddLayer(drawing);
    GR_CenterLineExtractor x;
    // The tolerance has to be set before the call, which takes the mode as an argument but not the
    // tolerance.
    x.SetTolerance(5.0);
    InBatch([&] { x.ColourAndOrderStrokes(nullptr, out, placed, 3, access); });
    ASSERT_EQ(placed->GetStrokeCount(), 1u);
    const GR_BezierPath2d& fitted = (*placed->GetStrokes().begin())->GetPath();
    EXPECT_FALSE(fitted.IsPolyline());
    // Fitting may move the inner points but must keep both ends exactly, or strokes that met at a
    // point would come apart.
    EXPECT_EQ(fitted.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(fitted.GetToPoint(), GR_Point2d(60, 0));
}

// Random strokes with random side colours (crossing, touching, folding
// back, since nothing cuts them here): whatever contours they make, the
// library never sees a graph that would end the process.
TEST_F(CenterLineLayers, RandomPaintedLayersNeverEndTheProcess)
{
    // The fixed seed repeats the same shapes from run to run. The standard fixes the engine's
    // numbers but not how the distributions use them, so another standard library may give other
    // shapes; the checks below hold no exact counts for that reason.
    std::mt19937 rng(7);
    // Multiplied by 10 below, this gives a grid of 13 by 13 positions from -60 to 60. So coarse a
    // grid makes shared points and overlapping segments frequent, which is the point of the test.
    std::uniform_int_distribution<int> coord(-6, 6);
    std::uniform_int_distribution<int> pick(0, 3);
    int processed = 0;
    for (int round = 0; round < 300; ++round) {
        GR_VectorDrawingObj d;
        GR_Layer* shape = AddLayer(d);
        const int strokes = 3 + round % 6;
        for (int k = 0; k < strokes; ++k) {
            GR_BezierPath2d path;
            // Between 2 and 5 points. Closing a path of 2 points yields a stroke that runs out and
            // straight back over itself.
            const int points = 2 + pick(rng);
            for (int i = 0; i < points; ++i)
                path.Append(GR_Point2d(10.0 * coord(rng), 10.0 * coord(rng)), true);
            if (pick(rng) == 0) // closed
                path.Append(path.GetPoint(0), true);
            // Each side is coloured three times out of four, with an id from 1 to 4. The result is
            // not checked: a stroke that could not be added just makes the layer sparser.
            AddStroke(shape, path, pick(rng) ? Colour(1 + pick(rng)) : UT_SharedPtr<GR_Color>(),
                      pick(rng) ? Colour(1 + pick(rng)) : UT_SharedPtr<GR_Color>());
        }
        GR_Layer* out = AddLayer(d, GR_Layer::CentreLine);
        // The facade of the fixture is lent to the local drawing for this round. It goes back to
        // the fixture's drawing before d is destroyed, so it does not keep a pointer to a dead
        // object.
        access.SetCurrentDrawing(&d);
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        // Painted runs once, before the first contour is processed, and the edits of all contours
        // of a round share one batch that is closed after the loop.
        for (const GR_Contour* c : Painted(shape)) {
            GR_CenterLineExtractor x;
            // A new style for each contour, since ProcessContour overwrites the thickness.
            GR_LineStyle st(GR_LineStyle::ThickLine, CM_ColorId_t(3), 1.0f, false);
            if (x.ProcessContour(c, shape, out, st, access))
                ++processed;
        }
        access.EndOperations(true);
        access.SetCurrentDrawing(&drawing);
        for (const GR_VectorStroke* s : out->GetStrokes())
            EXPECT_TRUE(s->GetPath().IsFinite());
    }
    // Guards against an empty success: if every contour were refused, no stroke would be checked
    // above and the test would still pass.
    EXPECT_GT(processed, 50);
}

// The strokes of every layer of the given type.
std::vector<const GR_VectorStroke*> StrokesOfType(const GR_VectorDrawingObj& d, GR_Layer::LayerType type)
{
    // Finds strokes by the type of their layer, for tests that hold no pointer to the output layer
    // because ExtractCenterLine made it. The pointers stay owned by the drawing.
    std::vector<const GR_VectorStroke*> out;
    for (int i = 0; i < d.GetLayerCount(); ++i)
        if (d.GetLayerAt(unsigned(i))->GetType() == type)
            for (const GR_VectorStroke* s : d.GetLayerAt(unsigned(i))->GetStrokes())
                out.push_back(s);
    return out;
}

TEST_F(CenterLineLayers, ExtractWithoutColourLayerMakesTheOutputLayer)
{
    const TestShape bar = Bar();
    GR_Layer* shape = AddLayer(drawing);
    AddLoop(shape, bar.loops[0], Colour(9), {});
    GR_CenterLineExtractor x;
    // Null for the output layer makes the call create one; null for the colour layer leaves the
    // strokes in it, so they can be found by its type.
    InBatch([&] { x.ExtractCenterLine(nullptr, shape, nullptr, style, access, 2.0, 3, nullptr); });
    const auto strokes = StrokesOfType(drawing, GR_Layer::CentreLine);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0]->GetLineStyle().GetThickness(), 20.0, 2.0);
    // Mode and tolerance were passed as arguments, and the extractor keeps them as its own
    // settings.
    EXPECT_EQ(x.GetMode(), 3);
    EXPECT_DOUBLE_EQ(x.GetTolerance(), 2.0);
}

TEST_F(CenterLineLayers, ExtractWithColourLayerCutsColoursAndMovesIntoANewLayer)
{
    const TestShape bar = Bar();
    GR_Layer* colours = AddLayer(drawing);
    AddLoop(colours, Densify({{-10, -10}, {200, -10}, {200, 50}, {-10, 50}}, 50), Colour(11), {});
    AddLoop(colours, Densify({{200, -10}, {410, -10}, {410, 50}, {200, 50}}, 50), Colour(12), {});
    GR_Layer* shape = AddLayer(drawing);
    AddLoop(shape, bar.loops[0], Colour(9), {});
    // Two layers at this point. The extraction adds an output layer and a general one and drops
    // the first again, so three are expected.
    const int layersBefore = drawing.GetLayerCount();
    GR_CenterLineExtractor x;
    InBatch([&] { x.ExtractCenterLine(colours, shape, nullptr, style, access, 2.0, 3, nullptr); });
    // The output layer ended empty and went; one new general layer holds the lines.
    EXPECT_TRUE(StrokesOfType(drawing, GR_Layer::CentreLine).empty());
    EXPECT_EQ(drawing.GetLayerCount(), layersBefore + 1);
    // The new layer is expected at the end of the drawing, hence the last index.
    const GR_Layer* placed = drawing.GetLayerAt(unsigned(drawing.GetLayerCount() - 1));
    std::set<CM_ColorId_t> seen;
    for (const GR_VectorStroke* s : placed->GetStrokes()) {
        // Thin lines mark strokes that lie in no painted region, so the checks on colour and cut
        // do not apply to them.
        if (s->GetLineStyle().GetLineType() != GR_LineStyle::ThickLine)
            continue;
        seen.insert(s->GetLineStyle().GetColorID());
        const GR_Box2d box = s->GetBox();
        // Cut at the colour boundary: each piece on one side of it.
        EXPECT_TRUE(box.GetMax().x <= 200.0 + 1e-6 || box.GetMin().x >= 200.0 - 1e-6);
        EXPECT_EQ(s->GetLineStyle().GetColorID(), CM_ColorId_t(box.GetMax().x <= 200.0 + 1e-6 ? 11 : 12));
        // The curve parameter runs from 0 to the number of points on the curve less one, so t is
        // scaled to it: with 4 such points the samples are at 0, 1.5 and 3.
        for (double t : {0.0, 0.5, 1.0}) {
            const GR_Point2d p = s->GetPath().Evaluate(t * (s->GetPath().GetNumPointsOnCurve() - 1));
            EXPECT_TRUE(InsideShape(bar, p)) << p.x << "," << p.y;
            EXPECT_NEAR(p.y, 20.0, 1.5);
        }
    }
    // Comparing the whole set proves that both halves were there. Without it a layer with one
    // piece, or with thin lines alone, would pass the loop.
    EXPECT_EQ(seen, (std::set<CM_ColorId_t>{CM_ColorId_t(11), CM_ColorId_t(12)}));
}

TEST_F(CenterLineLayers, DiagnosticLayerGetsTheColourLinesAndJunctionOutlines)
{
    const TestShape tee = TeeShape();
    GR_Layer* colours = AddLayer(drawing);
    // One region covers the whole shape, so the colours cause no cuts.
    AddLoop(colours, Densify({{-10, -10}, {310, -10}, {310, 250}, {-10, 250}}, 80), Colour(31), {});
    GR_Layer* shape = AddLayer(drawing);
    AddLoop(shape, tee.loops[0], Colour(9), {});
    GR_Layer* diagnostic = AddLayer(drawing);
    GR_CenterLineExtractor x;
    InBatch([&] { x.ExtractCenterLine(colours, shape, nullptr, style, access, 2.0, 3, diagnostic); });
    // The diagnostic layer mixes two kinds of strokes, told apart by line type: thin ones are
    // junction outlines, the rest are copies of the colour lines.
    size_t copies = 0, outlines = 0;
    for (const GR_VectorStroke* s : diagnostic->GetStrokes())
        (s->GetLineStyle().GetLineType() == GR_LineStyle::ThinLine ? outlines : copies) += 1;
    // Compared with the colour layer as it stands after the batch, since closing a batch may cut
    // its strokes and change their number.
    EXPECT_EQ(copies, colours->GetStrokeCount());
    EXPECT_GE(outlines, 1u);
}

// The whole conversion over random painted layers, colour lines included:
// the batches it closes may cut and even remove the source layers.
TEST_F(CenterLineLayers, RandomExtractionsKeepTheDrawingSound)
{
    // Each layer gets 2 to 5 loops of 12 points with radii from 30 to 60, centred within 100 of
    // the origin on each axis, so loops often overlap.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-5, 5);
    std::uniform_int_distribution<int> pick(0, 3);
    for (int round = 0; round < 60; ++round) {
        GR_VectorDrawingObj d;
        GR_Layer* colours = AddLayer(d);
        GR_Layer* shape = AddLayer(d);
        for (GR_Layer* layer : {colours, shape})
            for (int k = 0; k < 2 + round % 4; ++k) {
                Loop loop;
                const double cx = 20.0 * coord(rng), cy = 20.0 * coord(rng), r = 30.0 + 10.0 * pick(rng);
                for (int i = 0; i < 12; ++i)
                    loop.emplace_back(std::round(cx + r * std::cos(i * M_PI / 6)),
                                      std::round(cy + r * std::sin(i * M_PI / 6)));
                AddLoop(layer, loop, Colour(1 + pick(rng)), pick(rng) ? UT_SharedPtr<GR_Color>() : Colour(5));
            }
        access.SetCurrentDrawing(&d);
        GR_CenterLineExtractor x;
        GR_LineStyle st(GR_LineStyle::ThickLine, CM_ColorId_t(3), 1.0f, false);
        // Odd rounds use the colour layer and even rounds pass null, so both ways through the
        // extraction run 30 times.
        InBatch([&] { x.ExtractCenterLine(round % 2 ? colours : nullptr, shape, nullptr, st, access, 2.0, 3, nullptr); });
        // Walks the layers the drawing has now instead of using colours and shape, which may be
        // gone after the batch.
        for (int i = 0; i < d.GetLayerCount(); ++i)
            for (const GR_VectorStroke* s : d.GetLayerAt(unsigned(i))->GetStrokes())
                EXPECT_TRUE(s->GetPath().IsFinite());
        access.SetCurrentDrawing(&drawing);
    }
}

} // namespace
