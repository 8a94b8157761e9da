// The optimiser's map-wide collinear pass leaves a polyline listed point by
// point where it is when it drops none of its points. Each polyline is
// compared with what the per-path filter makes of it from an empty path:
// the same points, the same listed indices, no uniform degree.
#include "swf/FL_DrawingOptimizer.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Named: the test sources are compiled together.
namespace colinearpass {

GR_BezierPath2d PolylineOf(const std::vector<GR_Point2d>& points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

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

} // namespace colinearpass

TEST(SwfColinearPass, PolylinesLeftWhereTheyAreAreWhatTheFilterMakesOfThem)
{
    using colinearpass::PolylineOf;
    std::vector<std::pair<std::string, GR_BezierPath2d>> table = {
        {"two points", PolylineOf({{0, 0}, {10, 0}})},
        {"a bent polyline", PolylineOf({{0, 0}, {10, 3}, {25, -4}, {40, 0}})},
        {"three in a row", PolylineOf({{0, 0}, {10, 0}, {20, 0}})},
        {"a row, then a turn", PolylineOf({{0, 0}, {10, 0}, {20, 0}, {20, 10}})},
        {"a turn, then a row", PolylineOf({{0, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 10}})},
        {"nearly in a row", PolylineOf({{0, 0}, {10, 0.02}, {20, 0}})},
        {"doubling back", PolylineOf({{0, 0}, {10, 0}, {5, 0}})},
        {"repeated points", PolylineOf({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {20, 0}})},
        {"a closed square", PolylineOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})},
        // At the edges of the test (a pixel a unit at scale 0.01): the ratio
        // just above and below 0.99, the distance just below and at 0.1, a
        // point past the run's end within its width (measured from the end,
        // so it stays), and a run of no length.
        {"at the ratio", PolylineOf({{0, 0}, {10, 0}, {9.9001, 0.05}, {30, 7}})},
        {"under the ratio", PolylineOf({{0, 0}, {10, 0}, {9.8999, 0.05}, {30, 7}})},
        {"within the width", PolylineOf({{0, 0}, {10, 0}, {9.95, 0.0999}, {30, 7}})},
        {"at the width", PolylineOf({{0, 0}, {10, 0}, {9.95, 0.1}, {30, 7}})},
        {"past the end, within the width", PolylineOf({{0, 0}, {10, 0}, {10.05, 0.0999}, {30, 7}})},
        {"past the end, beside it", PolylineOf({{0, 0}, {10, 0}, {10.05, 0.05}, {30, 7}})},
        {"a run of no length", PolylineOf({{0, 0}, {0, 0}, {0, 0.05}, {30, 7}})},
    };
    std::mt19937 rng(11);
    for (int t = 0; t < 60; ++t) {
        std::vector<GR_Point2d> points{{0, 0}};
        double x = 0, y = 0;
        const int n = 1 + int(rng() % 9);
        for (int k = 0; k < n; ++k) {
            // Every third run in steps of under a pixel, so the filter drops points.
            if (t % 3 == 0) {
                x += 0.0001 * double(1 + rng() % 50);
                y += 0.00001 * double(int(rng() % 3) - 1);
            } else {
                x += 1.0 + 0.05 * double(rng() % 400);
                y += 0.05 * double(int(rng() % 200) - 100);
            }
            points.push_back({x, y});
        }
        table.push_back({"random " + std::to_string(t), PolylineOf(points)});
    }
    // Both stored forms of each, one after the other (the pass reads them in
    // this order): implied indices (one degree for all), then listed. So a listed
    // path left as it is comes before one the pass rewrites.
    {
        std::vector<std::pair<std::string, GR_BezierPath2d>> both;
        for (const auto& [what, path] : table) {
            GR_BezierPath2d implied = path;
            implied.OptimizeMemory();
            EXPECT_EQ(implied.GetUniformDegree(), 1u) << what;
            both.push_back({what, implied});
            GR_BezierPath2d listed = path;
            listed.RecomputeIndices();
            EXPECT_EQ(listed.GetUniformDegree(), 0u) << what;
            both.push_back({what + ", listed", listed});
        }
        table.swap(both);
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
        int dropping = 0, listedKeepingAll = 0;
        for (const auto& [what, path] : table) {
            GR_StrokeData data;
            data.GetPath() = path;
            keys.push_back(std::make_unique<GR_VectorStroke>(data, layer));
            opt.GetSimplifiedMap()[keys.back().get()] = data;
            names[keys.back().get()] = what;
            GR_BezierPath2d out;
            opt.FilterColinearities(path, out);
            if (out.GetNumPoints() < path.GetNumPoints())
                ++dropping;
            else if (path.GetUniformDegree() == 0)
                ++listedKeepingAll;
            want[keys.back().get()] = out;
        }
        opt.FilterColinearities();
        for (const auto& [stroke, data] : opt.GetSimplifiedMap())
            colinearpass::ExpectSame(data.GetPath(), want[stroke], names[stroke] + " at scale " + std::to_string(scale));
        // The table has both kinds.
        EXPECT_GE(dropping, 10) << "at scale " << scale;
        EXPECT_GE(listedKeepingAll, 20) << "at scale " << scale;
        opt.GetSimplifiedMap().clear();
    }
}
