// The optimiser's map-wide linear pass leaves a polyline listed point by point
// where it is, and the copy into the map takes a low-degree path whole. Here
// each is compared, path by path, with what it stands for: the per-path
// filter every path went through, and the path's segments appended point by
// point.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Named: the test sources are compiled together.
namespace linearpass {

// A plain {x, y} is a point on the curve, since the flag defaults to true; a third value of false
// marks a control point.
struct P {
    double x, y;
    bool on = true;
};

GR_BezierPath2d PathOf(const std::vector<P>& points)
{
    GR_BezierPath2d path;
    for (const P& p : points)
        path.Append(GR_Point2d(p.x, p.y), p.on);
    return path;
}

// Coordinates are compared exactly, with no tolerance, since both ways must give the very same
// path. The count is asserted first so that the loop cannot read past a shorter path; a failed
// assert leaves this function alone, and the caller goes on to its next path. Indices and uniform
// degree are compared too, because equal points can still be held in a different form.
void ExpectSame(const GR_BezierPath2d& got, const GR_BezierPath2d& want, const std::string& what)
{
    ASSERT_EQ(got.GetNumPoints(), want.GetNumPoints()) << what;
    for (unsigned i = 0; i < got.GetNumPoints(); ++i) {
        EXPECT_EQ(got.GetPoint(i).x, want.GetPoint(i).x) << what << " point " << i;
        EXPECT_EQ(got.GetPoint(i).y, want.GetPoint(i).y) << what << " point " << i;
    }
    EXPECT_EQ(got.GetIndices(), want.GetIndices()) << what;
    EXPECT_EQ(got.GetUniformDegree(), want.GetUniformDegree()) << what;
}

// The segments of a path of degree two or less appended point by point, each
// from its on-curve start (added when the path so far does not end on one).
GR_BezierPath2d Appended(const GR_BezierPath2d& in)
{
    GR_BezierPath2d out;
    const unsigned n = in.GetNumPointsOnCurve();
    // A path with fewer than two on-curve points has no segment, so the result is empty. Points
    // before the first on-curve point or after the last belong to no segment and are left out.
    for (unsigned k = 0; n >= 2 && k + 1 < n; ++k) {
        const unsigned from = in.GetOnCurveIndex(k), to = in.GetOnCurveIndex(k + 1);
        if (!out.IsLastPointOnCurve())
            out.Append(in.GetPoint(from), true);
        // The segment's last point alone goes in as on-curve. For a quadratic at indices 0, 1, 2,
        // point 1 is appended as a control point and point 2 as its end; the next segment finds
        // that end in place and does not list it twice.
        for (unsigned i = from + 1; i <= to; ++i)
            out.Append(in.GetPoint(i), i == to);
    }
    return out;
}

} // namespace linearpass

// Each path gets two results: what the three-argument filter makes of it alone, kept in want, and
// what the pass without arguments makes of its copy in the map. The two must match at both scales.
TEST(SwfLinearPass, PolylinesLeftWhereTheyAreAreWhatTheFilterMakesOfThem)
{
    using linearpass::P;
    std::vector<std::pair<std::string, GR_BezierPath2d>> table = {
        {"two points", linearpass::PathOf({{0, 0}, {10, 0}})},
        {"a polyline", linearpass::PathOf({{0, 0}, {10, 3}, {25, -4}, {40, 0}})},
        {"repeated points", linearpass::PathOf({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 0}})},
        {"a closed square", linearpass::PathOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})},
        {"one point", linearpass::PathOf({{5, 5}})},
        {"a flat quadratic", linearpass::PathOf({{0, 0}, {5, 0.001, false}, {10, 0}})},
        {"an unbalanced quadratic", linearpass::PathOf({{0, 0}, {0.5, 30, false}, {100, 0}})},
        {"a curved quadratic", linearpass::PathOf({{0, 0}, {50, 60, false}, {100, 0}})},
        {"a polyline, then a quadratic", linearpass::PathOf({{0, 0}, {10, 0}, {30, 40, false}, {60, 0}, {70, 5}})},
        {"a cubic", linearpass::PathOf({{0, 0}, {10, 40, false}, {50, 40, false}, {60, 0}})},
        {"first point off the curve", linearpass::PathOf({{0, 0, false}, {10, 0}, {20, 5}})},
        {"last point off the curve", linearpass::PathOf({{0, 0}, {10, 0}, {20, 5, false}})},
    };
    // A polyline of uniform degree (its indices implied).
    GR_BezierPath2d uniform = linearpass::PathOf({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
    uniform.OptimizeMemory();
    // Without this check the row could lose the implied form unnoticed and merely repeat the
    // listed polyline's case.
    EXPECT_EQ(uniform.GetUniformDegree(), 1u);
    table.push_back({"a polyline of uniform degree", uniform});
    // The fixed seed and plain modulo arithmetic give the same 40 paths with any standard library,
    // which the library's distributions do not promise.
    std::mt19937 rng(7);
    for (int t = 0; t < 40; ++t) {
        std::vector<P> points{{0, 0}};
        double x = 0, y = 0;
        const int n = 1 + int(rng() % 10);
        for (int k = 0; k < n; ++k) {
            // Even rows stay polylines. Odd rows put a control point ahead of roughly one on-curve
            // point in three, never two in a row, so no segment goes above degree two.
            if (t % 2 && rng() % 3 == 0)
                points.push_back({x + double(rng() % 50) * 0.1, y + double(int(rng() % 41) - 20), false});
            x += 0.05 * double(rng() % 400);
            y += 0.05 * double(int(rng() % 200) - 100);
            points.push_back({x, y});
        }
        table.push_back({"random " + std::to_string(t), linearpass::PathOf(points)});
    }
    for (const double scale : {0.01, 0.2}) {
        CM_PaletteList palettes;
        FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
        GR_VectorDrawingObj drawing;
        opt.SetCurrentDrawing(&drawing, 1.0);
        opt.SetFrameSize(100, 100);
        opt.SetScale(scale, scale);
        GR_Layer* layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // The map's entries are set by hand: the pass reads only the map.
        std::vector<std::unique_ptr<GR_VectorStroke>> keys;
        std::map<const GR_VectorStroke*, std::string> names;
        std::map<const GR_VectorStroke*, GR_BezierPath2d> want;
        int changed = 0;
        for (const auto& [what, path] : table) {
            GR_StrokeData data;
            data.GetPath() = path;
            // The stroke's address is the key in all three maps. Holding the stroke through a
            // unique_ptr keeps that address fixed while the vector grows.
            keys.push_back(std::make_unique<GR_VectorStroke>(data, layer));
            opt.GetSimplifiedMap()[keys.back().get()] = data;
            names[keys.back().get()] = what;
            GR_BezierPath2d out;
            opt.FilterLinearBeziers(path, out, true);
            // Adds one for a row the filter altered in its points or in its form, so a path that
            // merely gained or lost a uniform degree counts as well.
            changed += !(out == path) || out.GetUniformDegree() != path.GetUniformDegree();
            want[keys.back().get()] = out;
        }
        opt.FilterLinearBeziers();
        for (const auto& [stroke, data] : opt.GetSimplifiedMap())
            linearpass::ExpectSame(data.GetPath(), want[stroke], names[stroke] + " at scale " + std::to_string(scale));
        // The table gives the filter work.
        EXPECT_GE(changed, 4) << "at scale " << scale;
        // The strokes in keys are destroyed before opt, which was declared earlier. Emptying the
        // map here keeps it from outliving the strokes its keys point to.
        opt.GetSimplifiedMap().clear();
    }
}

TEST(SwfLinearPass, LowDegreePathsTakenWholeAreTheirSegmentsAppended)
{
    using linearpass::P;
    // The rows lie apart in y and do not touch one another, so the topological insert finds no
    // crossings between them. The start's y in a failure message leads back to the row.
    const std::vector<std::vector<P>> paths = {
        {{0, 0}, {100, 0}},
        {{0, 100}, {50, 130}, {100, 100}, {150, 140}},
        {{0, 200}, {40, 260, false}, {100, 200}},
        {{0, 300}, {40, 360, false}, {100, 300}, {140, 250, false}, {200, 300}},
        {{0, 400}, {50, 420}, {70, 470, false}, {100, 400}, {150, 410}},
        {{0, 500}, {50, 540, false}, {100, 500}, {150, 500}, {200, 530}},
        {{0, 600}, {0, 600}, {60, 600}, {60, 600}, {90, 640}},
        {{0, 700}, {100, 700}, {100, 800}, {0, 800}, {0, 700}},
        {{0, 900}, {30, 950, false}},
        {{5, 1000}},
    };
    CM_PaletteList palettes;
    FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
    GR_VectorDrawingObj drawing;
    opt.SetCurrentDrawing(&drawing, 1.0);
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = new GR_Layer(&drawing, GR_Layer::General);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (const auto& points : paths) {
        GR_StrokeData data;
        data.GetPath() = linearpass::PathOf(points);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(5), 4.0f, true));
        access.Insert(data, layer);
    }
    access.EndOperations(true);
    opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    // The map is measured against the strokes the layer holds, not against the number of rows,
    // since the insertion decides what becomes a stroke.
    ASSERT_EQ(opt.GetSimplifiedMap().size(), layer->GetStrokeCount());
    int uniform = 0, listed = 0;
    for (const auto& [stroke, data] : opt.GetSimplifiedMap()) {
        const GR_BezierPath2d& stored = stroke->GetPath();
        // The expected path is rebuilt from the path as the layer stores it, not from the row,
        // because that stored path is what the copy reads.
        linearpass::ExpectSame(data.GetPath(), linearpass::Appended(stored),
                               "stroke from " + std::to_string(stored.GetPoint(0).y));
        (stored.GetUniformDegree() ? uniform : listed) += 1;
    }
    // Both forms of a stored path are read.
    EXPECT_GE(uniform, 2);
    EXPECT_GE(listed, 2);
}
