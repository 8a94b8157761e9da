// The optimiser's map-wide collinear pass reads each run of straight segments
// as its points. Here it is compared, path by path, with the pass written as
// the path appends it stands for: each straight segment appended to a path of
// the run, the per-path filter on that path, the result appended.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/graphics/CGraphicOps.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// One point of a path written as a list: {x, y} lies on the curve, and {x, y, false} is a control
// point between two such points. One control point between neighbours makes a quadratic segment,
// two in a row a cubic, none a straight line.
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

// The pass as the appends it stands for.
GR_BezierPath2d Reference(const FL_DrawingOptimizer& opt, const GR_BezierPath2d& in)
{
    // Segments are counted by points on the curve, since control points end no segment: {0,0},
    // {10,0}, {15,5,false}, {20,0} has three on the curve and so two segments. With fewer than two
    // there is no segment, and the input is handed back as it is rather than as an empty path.
    const unsigned n = in.GetNumPointsOnCurve();
    const int segments = n < 2 ? 0 : int(n - 1);
    if (segments == 0)
        return in;
    GR_BezierPath2d out, run;
    int runLength = 0;
    // Ends the pending run. Two or more segments go through the per-path filter; a single one has
    // no joint that could be dropped and is appended untouched. With no run pending it appends
    // nothing, so it can be called before every curve, even when curves follow each other.
    auto flush = [&] {
        if (runLength >= 2) {
            GR_BezierPath2d filtered;
            opt.FilterColinearities(run, filtered);
            out.Append(filtered);
        } else if (runLength == 1) {
            out.Append(run);
        }
        // Both are reset together, otherwise the next run would carry the points of this one and
        // append them twice.
        run.Clear();
        runLength = 0;
    };
    for (int k = 0; k < segments; ++k) {
        GR_Bezier2d curve;
        in.GetBezier(k, curve);
        if (curve.GetDegree() == 1) {
            run.Append(curve);
            ++runLength;
        } else {
            // The run lies before this curve in the path, so it has to be written out first to
            // keep the segments in order.
            flush();
            out.Append(curve);
        }
    }
    // A path that ends in straight segments still has its last run pending here.
    flush();
    return out;
}

void ExpectSame(const GR_BezierPath2d& got, const GR_BezierPath2d& want, const std::string& what)
{
    // Stops this comparison when the counts differ, so the loop below reads no point past the end
    // of the shorter path.
    ASSERT_EQ(got.GetNumPoints(), want.GetNumPoints()) << what;
    for (unsigned i = 0; i < got.GetNumPoints(); ++i) {
        // Compared exactly, without a tolerance: the pass has to give the very same doubles as the
        // appends.
        EXPECT_EQ(got.GetPoint(i).x, want.GetPoint(i).x) << what << " point " << i;
        EXPECT_EQ(got.GetPoint(i).y, want.GetPoint(i).y) << what << " point " << i;
    }
    // Equal coordinates alone would not show that the points are divided into the same segments.
    EXPECT_EQ(got.GetIndices(), want.GetIndices()) << what;
    EXPECT_EQ(got.GetUniformDegree(), want.GetUniformDegree()) << what;
}

} // namespace

TEST(SwfOptimiserRuns, RunsReadAsPointsGiveThePathsOfTheAppends)
{
    std::vector<std::pair<std::string, std::vector<P>>> table = {
        {"two points", {{0, 0}, {10, 0}}},
        {"a collinear run", {{0, 0}, {10, 0}, {10.05, 0}, {10.08, 0}, {30, 0}}},
        {"a run of one then a curve", {{0, 0}, {10, 0}, {15, 5, false}, {20, 0}}},
        {"a curve first, then a run", {{0, 0}, {5, 5, false}, {10, 0}, {20, 0}, {20.05, 0}, {40, 0}}},
        {"runs between curves", {{0, 0}, {10, 0}, {10.05, 0}, {15, 5, false}, {20, 0}, {30, 0}, {31, 0}, {32, 0},
                                  {35, 4, false}, {38, 0}, {50, 0}}},
        {"a cubic between runs", {{0, 0}, {10, 0}, {12, 4, false}, {16, 4, false}, {18, 0}, {30, 0}, {30.02, 0.01}}},
        {"repeated points", {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 0}}},
        {"a closed square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}},
        {"curves only", {{0, 0}, {5, 5, false}, {10, 0}, {15, -5, false}, {20, 0}}},
        {"a zigzag", {{0, 0}, {10, 0.5}, {20, 0}, {30, 0.5}, {40, 0}, {50, 0.05}, {60, 0}}},
    };
    // A fixed seed, so the random paths are the same on each run.
    std::mt19937 rng(99);
    for (int t = 0; t < 40; ++t) {
        std::vector<P> path{{0, 0}};
        double x = 0, y = 0;
        const int n = 2 + int(rng() % 12);
        for (int k = 0; k < n; ++k) {
            const bool curve = rng() % 4 == 0;
            if (curve)
                path.push_back({x + 2, y + double(rng() % 7) - 3, false});
            x += 0.01 * double(rng() % 1000);
            // Two times in three y stays put, which makes level stretches for the filter;
            // otherwise it moves by -1.00 to 0.98. The cast to int comes before the subtraction,
            // as an unsigned 20 - 50 would wrap round. The step in x is 0 to 9.99, so points may
            // also repeat.
            y += rng() % 3 != 0 ? 0.0 : 0.02 * double(int(rng() % 100) - 50);
            path.push_back({x, y});
        }
        table.push_back({"random " + std::to_string(t), path});
    }
    for (const double scale : {0.01, 0.2}) {
        CM_PaletteList palettes;
        FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
        GR_VectorDrawingObj drawing;
        opt.SetCurrentDrawing(&drawing, 1.0);
        opt.SetFrameSize(100, 100);
        opt.SetScale(scale, scale);
        // The map's entries are set by hand: the pass reads only the map.
        std::vector<std::pair<std::string, GR_BezierPath2d>> before;
        // Owns the strokes whose addresses are the map's keys, so it must keep them alive while
        // the map is in use.
        std::vector<std::unique_ptr<GR_VectorStroke>> keys;
        GR_Layer* layer = new GR_Layer(&drawing, GR_Layer::General);
        drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        std::map<const GR_VectorStroke*, std::string> names;
        for (const auto& [what, points] : table) {
            GR_StrokeData data;
            data.GetPath() = PathOf(points);
            keys.push_back(std::make_unique<GR_VectorStroke>(data, layer));
            opt.GetSimplifiedMap()[keys.back().get()] = data;
            names[keys.back().get()] = what;
        }
        // Worked out before the pass runs, because the pass replaces the paths in the map that the
        // reference reads.
        std::map<const GR_VectorStroke*, GR_BezierPath2d> want;
        for (const auto& [stroke, data] : opt.GetSimplifiedMap())
            want[stroke] = Reference(opt, data.GetPath());
        // Point counts from before the pass, to tell later which paths it made shorter.
        std::map<const GR_VectorStroke*, unsigned> sizes;
        for (const auto& [stroke, data] : opt.GetSimplifiedMap())
            sizes[stroke] = data.GetPath().GetNumPoints();
        opt.FilterColinearities();
        int shortened = 0;
        for (const auto& [stroke, data] : opt.GetSimplifiedMap()) {
            ExpectSame(data.GetPath(), want[stroke], names[stroke] + " at scale " + std::to_string(scale));
            shortened += want[stroke].GetNumPoints() < sizes[stroke];
        }
        // The table gives the filter work.
        EXPECT_GE(shortened, scale < 0.1 ? 3 : 1) << "at scale " << scale;
        // The strokes are destroyed before the optimiser, being declared after it, so the map is
        // emptied here and keeps no dangling keys.
        opt.GetSimplifiedMap().clear();
    }
}

// Paths of segments of degree two or less are copied point by point into the
// map: the same paths as the degree reducer's.
TEST(SwfOptimiserRuns, LowDegreePathsCopiedPointByPointAreTheReducersPaths)
{
    CM_PaletteList palettes;
    FL_DrawingOptimizer opt(palettes, AS_DopeSheetId(0));
    GR_VectorDrawingObj drawing;
    opt.SetCurrentDrawing(&drawing, 1.0);
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = new GR_Layer(&drawing, GR_Layer::General);
    drawing.InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    // Straight, quadratic and cubic paths. The fifth mixes them: a line, a quadratic, a cubic,
    // then a line, so a single segment of degree three decides how the whole path is counted
    // below.
    const std::vector<std::vector<P>> paths = {
        {{0, 0}, {100, 0}},
        {{0, 100}, {50, 130}, {100, 100}, {150, 140}},
        {{0, 200}, {40, 260, false}, {100, 200}},
        {{0, 300}, {30, 360, false}, {70, 360, false}, {100, 300}},
        {{0, 400}, {50, 420}, {70, 470, false}, {100, 400}, {120, 450, false}, {160, 480, false}, {200, 400}, {250, 410}},
        {{0, 500}, {50, 540, false}, {100, 500}, {150, 500}, {200, 530}},
    };
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (const auto& points : paths) {
        GR_StrokeData data;
        data.GetPath() = PathOf(points);
        data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, CM_ColorId_t(5), 4.0f, true));
        access.Insert(data, layer);
    }
    access.EndOperations(true);
    opt.ReduceDegreeAndCopyToSimplifiedMap(2, false);
    // Takes the same degree limit, 2, as the call above, so that both reduce to quadratics.
    const GR_BezierPath2dOperator::DegreeReducer reducer(2, FL_DrawingOptimizer::GetTolerance(1.0));
    int low = 0, high = 0;
    ASSERT_EQ(opt.GetSimplifiedMap().size(), layer->GetStrokeCount());
    for (const auto& [stroke, data] : opt.GetSimplifiedMap()) {
        GR_BezierPath2d want;
        // Reduces the path of the stroke itself, the map's key, not the copy in the map that is
        // being checked.
        reducer.ComputeApproximation(stroke->GetPath(), want);
        ExpectSame(data.GetPath(), want, "stroke from " + std::to_string(stroke->GetPath().GetPoint(0).y));
        bool cubic = false;
        // Written as k + 1 < count because count - 1 would wrap round for an unsigned count of
        // zero.
        for (unsigned k = 0; k + 1 < stroke->GetPath().GetNumPointsOnCurve(); ++k)
            cubic = cubic || stroke->GetPath().GetDegree(k) > 2;
        (cubic ? high : low) += 1;
    }
    // Makes sure that both kinds of path were really compared, those without a cubic segment and
    // those with one.
    EXPECT_GE(low, 3);
    EXPECT_GE(high, 1);
}
