// A polyline's piece made ready for the registry in one pass is what
// truncating the polyline, setting the cut ends and the rounding copy make:
// over a table of polylines (on and off the grid, with signed zeros, values
// that are not numbers and far coordinates) and of pieces (ends on and
// between on-curve points, given or not, inside one segment, the whole),
// the same points bit for bit, the same compaction, box and hash. Where the
// one pass takes no such piece it says so and leaves the path as it was.
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/geometry/GR_Constants.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Named: the test programs are built in unity batches.
namespace polylinepieces {

// Every field of a box, its corners bit for bit.
std::string PieceBoxFields(const GR_Box2d& b)
{
    std::string out = b.IsEmpty() ? "empty/" : "full/";
    out += std::to_string(int(b.GetMinXKind())) + std::to_string(int(b.GetMinYKind())) +
           std::to_string(int(b.GetMaxXKind())) + std::to_string(int(b.GetMaxYKind())) + "/";
    for (const double v : {b.GetMin().x, b.GetMin().y, b.GetMax().x, b.GetMax().y}) {
        char bytes[sizeof(double)];
        std::memcpy(bytes, &v, sizeof v);
        out.append(bytes, sizeof bytes);
    }
    return out;
}

// As the registry holds a polyline: rounded and compacted.
GR_BezierPath2d Held(std::initializer_list<TestPoint> pts)
{
    GR_BezierPath2d made;
    GR_Box2d box;
    made.AssignRoundedPolyline(MakePath(pts), GR_ROUND_STEP, box);
    return made;
}

struct Piece {
    double a, b;
    std::optional<GR_Point2d> from, to;
};

struct Made {
    std::string path, box;
    uint64_t hash = 0;
};

// The piece as truncating, setting the ends and the rounding copy make it.
Made Expected(const GR_BezierPath2d& whole, const Piece& p)
{
    GR_BezierPath2d cut;
    GR_BezierPath2dOperator::AssignTruncated(cut, whole, p.a, p.b);
    if (p.from)
        cut.SetFromPoint(*p.from);
    if (p.to)
        cut.SetToPoint(*p.to);
    GR_BezierPath2d rounded;
    GR_Box2d box;
    Made m;
    EXPECT_TRUE(rounded.AssignRoundedPolyline(cut, GR_ROUND_STEP, box, m.hash));
    m.path = PathFields(rounded);
    m.box = PieceBoxFields(box);
    return m;
}

} // namespace polylinepieces

TEST(PolylinePieces, OnePassIsTruncatedSetAndRounded)
{
    using namespace polylinepieces;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<GR_BezierPath2d> wholes = {
        Held({{0, 0}, {10, 0}}),
        Held({{0.0001, 0.3}, {10.2, 5.49}, {20.71, -3.3}, {33, 1}, {40.5, 40.25}, {-7, 12}}),
        Held({{-0.0, 0.0}, {1.0 / 3, 2.0 / 3}, {5, 5}, {5, 5}, {9, 1}, {-0.0, -0.0}}),
        Held({{1e6, -1e6}, {1048576.0, 3.0e5}, {-2.0e6, 7.5}, {12.0, 2.5e6}}),
        Held({{0, 0}, {nan, 2}, {3, nan}, {4, 4}}),
        // Not rounded to the grid: the one pass rounds every point as the copy does.
        [] {
            GR_BezierPath2d p = MakePath({{0.1234567, 9.87654}, {1.0 / 7, -3.3333}, {2.71828, 3.14159}});
            p.OptimizeMemory();
            return p;
        }(),
    };
    for (std::size_t w = 0; w < wholes.size(); ++w) {
        const GR_BezierPath2d& whole = wholes[w];
        ASSERT_EQ(whole.GetUniformDegree(), 1u);
        const double last = double(whole.GetNumPoints() - 1);
        const GR_Point2d cutA(0.3 + double(w), -1.0 / 3), cutB(-0.0, 7.000244140625 + double(w));
        std::vector<Piece> pieces = {
            {0.0, last, std::nullopt, std::nullopt},
            {0.0, last, cutA, cutB},
            {0.0, std::min(last, 0.5), std::nullopt, cutB},
            {std::min(last, 0.5) * 0.5, std::min(last, 0.5), cutA, cutB},
            {std::max(0.0, last - 0.75), last, cutA, std::nullopt},
            {0.0, 1.0, std::nullopt, cutB},
            {last - 1.0, last, cutA, std::nullopt},
            {0.25, last - 0.5 + 0.25, cutA, cutB},
            {last >= 2.0 ? 1.0 : 0.0, last, std::nullopt, std::nullopt},
            {0.0, last, GR_Point2d(nan, 1.0), GR_Point2d(-0.0, nan)},
        };
        if (last >= 3.0) {
            pieces.push_back({1.0, 2.0, cutA, cutB});
            pieces.push_back({1.0, 2.0, std::nullopt, std::nullopt});
            pieces.push_back({1.5, 2.0, cutA, std::nullopt});
            pieces.push_back({1.0, 2.5, std::nullopt, cutB});
            pieces.push_back({1.5, 1.75, cutA, cutB});
            pieces.push_back({0.999, 2.001, GR_Point2d(1e7, -1e7), cutB});
        }
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const Piece& p = pieces[k];
            SCOPED_TRACE("polyline " + std::to_string(w) + ", piece " + std::to_string(k));
            const Made expected = Expected(whole, p);
            GR_BezierPath2d made = MakePath({{5, 5}, Ctl(6, 7), {8, 9}});
            GR_Box2d box;
            uint64_t hash = 0;
            ASSERT_TRUE(made.AssignRoundedPolylinePiece(whole, p.a, p.b, p.from ? &*p.from : nullptr,
                                                        p.to ? &*p.to : nullptr, GR_ROUND_STEP, box, hash));
            EXPECT_EQ(PathFields(made), expected.path);
            EXPECT_EQ(PieceBoxFields(box), expected.box);
            EXPECT_EQ(hash, expected.hash);
            EXPECT_EQ(hash, made.HashXY());
        }
    }
}

TEST(PolylinePieces, PiecesTheOnePassDoesNotTakeLeaveThePath)
{
    using namespace polylinepieces;
    const GR_BezierPath2d whole = Held({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const GR_BezierPath2d curve = MakePath({{0, 0}, Ctl(5, 5), {10, 0}, {20, 0}});
    const GR_BezierPath2d listed = MakePath({{0, 0}, {10, 0}, {10, 10}});
    const GR_Point2d at(1, 1);
    struct Row {
        const char* name;
        const GR_BezierPath2d* path;
        double a, b;
        const GR_Point2d *from, *to;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"a start between points, not given", &whole, 0.5, 2.0, nullptr, &at},
        {"an end between points, not given", &whole, 0.0, 2.5, &at, nullptr},
        {"empty", &whole, 1.0, 1.0, &at, &at},
        {"reversed", &whole, 2.0, 1.0, &at, &at},
        {"before the start", &whole, -0.5, 1.0, &at, &at},
        {"past the end", &whole, 1.0, 3.5, &at, &at},
        {"not a number", &whole, nan, 2.0, &at, &at},
        {"a curve", &curve, 0.0, 1.5, nullptr, &at},
        {"points listed by index", &listed, 0.0, 1.5, nullptr, &at},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GR_BezierPath2d made = MakePath({{5, 5}, Ctl(6, 7), {8, 9}});
        const std::string before = PathFields(made);
        GR_Box2d box;
        box.AddClosed({1, 2});
        const std::string boxBefore = PieceBoxFields(box);
        uint64_t hash = 77;
        EXPECT_FALSE(made.AssignRoundedPolylinePiece(*r.path, r.a, r.b, r.from, r.to, GR_ROUND_STEP, box, hash));
        EXPECT_EQ(PathFields(made), before);
        EXPECT_EQ(PieceBoxFields(box), boxBefore);
        EXPECT_EQ(hash, 77u);
    }
}
