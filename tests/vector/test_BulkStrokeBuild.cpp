// Strokes built in bulk, as the SWF import builds them, against the same
// strokes built the general way: a polyline appended at once against its
// points appended one by one; a polyline's registry path copied, rounded and
// compacted in one pass against the copy, rounding and compacting; the end
// tangents of lines read from their points against the tangents of their
// curves; a layer built with the import's route against strokes inserted one
// by one. Compared bit for bit: points, on-curve lists, degrees, tangents and
// the stored bytes of whole drawings.

#include "DrawingHelpers.h"

#include "vector/geometry/GR_Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// Named, not anonymous: the test programs are built in unity batches.
namespace bulkstroke {

using vt::Bytes;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Points bit for bit, the on-curve list and the uniform degree.
::testing::AssertionResult SameForm(const GR_BezierPath2d& a, const GR_BezierPath2d& b)
{
    if (a.GetNumPoints() != b.GetNumPoints())
        return ::testing::AssertionFailure() << a.GetNumPoints() << " points against " << b.GetNumPoints();
    for (unsigned i = 0; i < a.GetNumPoints(); ++i)
        if (!SameBits(a.GetPoint(i).x, b.GetPoint(i).x) || !SameBits(a.GetPoint(i).y, b.GetPoint(i).y))
            return ::testing::AssertionFailure() << "point " << i << " differs";
    if (a.GetUniformDegree() != b.GetUniformDegree())
        return ::testing::AssertionFailure() << "degree " << a.GetUniformDegree() << " against "
                                             << b.GetUniformDegree();
    if (a.GetIndices() != b.GetIndices())
        return ::testing::AssertionFailure() << "on-curve lists differ";
    return ::testing::AssertionSuccess();
}

struct PointRow {
    const char* name;
    std::vector<GR_Point2d> points;
};

std::vector<PointRow> PointRows()
{
    std::vector<PointRow> rows;
    rows.push_back({"none", {}});
    rows.push_back({"one point", {{3, 4}}});
    rows.push_back({"a segment", {{0, 0}, {10, 0}}});
    rows.push_back({"the dense art's run", {{-2440.5, -1812.25}, {-2401.1, -1830.7}, {-2362.9, -1806.3}, {-2320, -1800}}});
    rows.push_back({"closed", {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}});
    rows.push_back({"duplicated points", {{0, 0}, {0, 0}, {5, 5}, {5, 5}, {5, 5}, {9, 1}, {9, 1}}});
    rows.push_back({"all one point", {{2, 2}, {2, 2}, {2, 2}}});
    rows.push_back({"points that round together", {{0, 0}, {1e-5, -1e-5}, {3e-4, 0}, {7, 7}}});
    rows.push_back({"off the grid", {{1.0 / 3, 2.0 / 3}, {1e-5, 7.77777}, {-3.14159, 2.71828}}});
    rows.push_back({"signed zeros", {{-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}, {4, -0.0}}});
    rows.push_back({"signed zeros, the later ones other", {{-0.0, 0.0}, {0.0, -0.0}, {3, 3}}});
    rows.push_back({"signed zeros at the top", {{0.0, -0.0}, {-3, -3}, {-0.0, 0.0}}});
    rows.push_back({"half steps of the grid",
                    {{GR_ROUND_STEP * 0.5, -GR_ROUND_STEP * 0.5}, {GR_ROUND_STEP * 1.5, GR_ROUND_STEP * 2.5}}});
    rows.push_back({"far out", {{1048576, -1048576}, {1048575.9, 3e7}, {-1e30, 1e-30}}});
    rows.push_back({"not finite", {{kInf, 0}, {1, kNaN}, {-kInf, kInf}, {2, 2}}});
    rows.push_back({"not a number first", {{kNaN, 1}, {2, kNaN}, {-3, 3}, {5, -0.0}}});
    std::mt19937 rng(31u);
    std::vector<GR_Point2d> longRun;
    for (int i = 0; i < 300; ++i)
        longRun.push_back({double(int(rng() % 2001) - 1000) / 7.0, double(int(rng() % 2001) - 1000) / 13.0});
    rows.push_back({"a long run", longRun});
    return rows;
}

// Paths the points are appended to.
std::vector<std::pair<const char*, GR_BezierPath2d>> Starts()
{
    return {{"an empty path", GR_BezierPath2d()},
            {"a path of one point", MakePath({{-1, -1}})},
            {"a polyline", MakePath({{-5, 0}, {-3, 1}})},
            {"a compacted polyline", [] {
                 GR_BezierPath2d p = MakePath({{-5, 0}, {-3, 1}, {-2, 2}});
                 p.OptimizeMemory();
                 return p;
             }()},
            {"a compacted quadratic", [] {
                 GR_BezierPath2d p = MakePath({{-5, 0}, Ctl(-4, 3), {-3, 0}});
                 p.OptimizeMemory();
                 return p;
             }()},
            {"a path ending off the curve", MakePath({{-5, 0}, Ctl(-4, 3)})}};
}

GR_BezierPath2d PathOf(const std::vector<GR_Point2d>& points)
{
    GR_BezierPath2d p;
    for (const GR_Point2d& q : points)
        p.Append(q, true);
    return p;
}

// The tangents as the curves of the segments give them.
GR_Vector2d CurveFromTangent(const GR_BezierPath2d& p)
{
    const unsigned n = p.GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c;
        p.GetBezier(int(k), c);
        const GR_Vector2d v = c.GetFromTangent();
        if (v.x != 0.0 || v.y != 0.0)
            return v;
    }
    return {};
}

GR_Vector2d CurveToTangent(const GR_BezierPath2d& p)
{
    const unsigned n = p.GetNumPointsOnCurve();
    for (unsigned k = n < 2 ? 0 : n - 1; k-- > 0;) {
        GR_Bezier2d c;
        p.GetBezier(int(k), c);
        const GR_Vector2d v = c.GetToTangent();
        if (v.x != 0.0 || v.y != 0.0)
            return v;
    }
    return {};
}

// Paths of every kind for the tangents and the strokes.
std::vector<std::pair<std::string, GR_BezierPath2d>> Paths()
{
    std::vector<std::pair<std::string, GR_BezierPath2d>> paths;
    for (const PointRow& row : PointRows())
        paths.push_back({row.name, PathOf(row.points)});
    paths.push_back({"quadratic", MakePath({{0, 0}, Ctl(5, 10), {10, 0}})});
    paths.push_back({"quadratic on its line", MakePath({{0, 0}, Ctl(5, 0), {10, 0}})});
    paths.push_back({"cubic", MakePath({{0, 0}, Ctl(3, 8), Ctl(6, -8), {9, 0}})});
    paths.push_back({"cubic with its controls on its ends", MakePath({{0, 0}, Ctl(0, 0), Ctl(9, 0), {9, 0}})});
    paths.push_back({"line then curve", MakePath({{0, 0}, {4, 0}, Ctl(6, 2), {8, 0}})});
    paths.push_back({"curve then line", MakePath({{0, 0}, Ctl(2, 3), {4, 0}, {4, 7}})});
    paths.push_back({"a point then a curve", MakePath({{1, 1}, {1, 1}, Ctl(2, 3), {4, 0}, {4, 0}})});
    paths.push_back({"curves of two degrees", MakePath({{0, 0}, Ctl(1, 1), {2, 0}, Ctl(3, 1), Ctl(4, -1), {5, 0}})});
    paths.push_back({"a closed curve", MakePath({{0, 0}, Ctl(5, 5), {10, 0}, Ctl(5, -5), {0, 0}})});
    paths.push_back({"a curve through infinity", MakePath({{0, 0}, Ctl(kInf, 5), {10, 0}})});
    GR_BezierPath2d compact = MakePath({{0, 0}, {3, 1}, {3, 1}, {6, -2}});
    compact.OptimizeMemory();
    paths.push_back({"a compacted polyline", compact});
    return paths;
}

Bytes StoreOf(const GR_VectorDrawingObj& d)
{
    return vt::Encode([&](CPersistentStore& s) { d.Store(s); });
}

} // namespace bulkstroke

TEST(BulkStrokeBuild, APolylineAppendedAtOnceIsItsPointsAppendedOneByOne)
{
    for (const auto& [startName, start] : bulkstroke::Starts())
        for (const bulkstroke::PointRow& row : bulkstroke::PointRows()) {
            SCOPED_TRACE(std::string(startName) + ", " + row.name);
            GR_BezierPath2d general = start, bulk = start;
            for (const GR_Point2d& p : row.points)
                general.Append(p, true);
            bulk.AppendPolyline(row.points.size(), [&](size_t i) { return row.points[i]; });
            EXPECT_TRUE(bulkstroke::SameForm(bulk, general));
        }
}

TEST(BulkStrokeBuild, APolylinePastTheIndexRangeFailsWithTheSamePointsIn)
{
    GR_BezierPath2d general, bulk;
    std::vector<GR_Point2d> points;
    for (unsigned i = 0; i < GR_BezierPath2d::kMaxPoints - 3; ++i)
        points.push_back({double(i % 97), double(i % 89)});
    general.AppendPolyline(points.size(), [&](size_t i) { return points[i]; });
    bulk = general;
    const GR_Point2d more[6] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    const auto oneByOne = [&] {
        for (const GR_Point2d& p : more)
            general.Append(p, true);
    };
    EXPECT_THROW(oneByOne(), std::length_error);
    EXPECT_THROW(bulk.AppendPolyline(6, [&](size_t i) { return more[i]; }), std::length_error);
    EXPECT_TRUE(bulkstroke::SameForm(bulk, general));
}

TEST(BulkStrokeBuild, APolylineRoundedInOnePassIsTheRoundedCompactedCopy)
{
    int taken = 0;
    for (const auto& [name, path] : bulkstroke::Paths()) {
        SCOPED_TRACE(name);
        GR_BezierPath2d general = path;
        general.Round(GR_ROUND_STEP);
        general.OptimizeMemory();
        GR_BezierPath2d bulk = bulkstroke::PathOf({{42, 42}});
        const GR_BezierPath2d before = bulk;
        if (bulk.AssignRoundedPolyline(path, GR_ROUND_STEP)) {
            ++taken;
            EXPECT_TRUE(path.IsPolyline() && path.GetNumPoints() >= 2);
            EXPECT_TRUE(bulkstroke::SameForm(bulk, general));
        } else {
            // Refused: the path is left as it was, and only what is not a
            // polyline of two points or more is refused.
            EXPECT_TRUE(bulkstroke::SameForm(bulk, before));
            EXPECT_FALSE(path.IsPolyline() && path.GetNumPoints() >= 2);
        }
    }
    EXPECT_GE(taken, 12);
}

TEST(BulkStrokeBuild, APolylineRoundedAndBoxedInOnePassIsBoxedAsItsPoints)
{
    const auto sameBox = [](const GR_Box2d& a, const GR_Box2d& b) {
        return a.IsEmpty() == b.IsEmpty() && bulkstroke::SameBits(a.GetMin().x, b.GetMin().x) &&
               bulkstroke::SameBits(a.GetMin().y, b.GetMin().y) && bulkstroke::SameBits(a.GetMax().x, b.GetMax().x) &&
               bulkstroke::SameBits(a.GetMax().y, b.GetMax().y);
    };
    for (const auto& [name, path] : bulkstroke::Paths()) {
        SCOPED_TRACE(name);
        GR_BezierPath2d plain = bulkstroke::PathOf({{42, 42}});
        GR_BezierPath2d boxed = plain;
        const bool took = plain.AssignRoundedPolyline(path, GR_ROUND_STEP);
        GR_Box2d earlier;
        earlier.AddClosed(GR_Point2d(-7, 9));
        GR_Box2d box = earlier;
        EXPECT_EQ(boxed.AssignRoundedPolyline(path, GR_ROUND_STEP, box), took);
        EXPECT_TRUE(bulkstroke::SameForm(boxed, plain));
        // Refused: the box is left as it was.
        EXPECT_TRUE(sameBox(box, took ? plain.GetBox() : earlier));
    }
}

TEST(BulkStrokeBuild, LineTangentsAreTheTangentsOfTheirCurves)
{
    for (const auto& [name, path] : bulkstroke::Paths()) {
        SCOPED_TRACE(name);
        const GR_Vector2d from = path.GetFromTangent(), to = path.GetToTangent();
        const GR_Vector2d curveFrom = bulkstroke::CurveFromTangent(path), curveTo = bulkstroke::CurveToTangent(path);
        EXPECT_TRUE(bulkstroke::SameBits(from.x, curveFrom.x) && bulkstroke::SameBits(from.y, curveFrom.y));
        EXPECT_TRUE(bulkstroke::SameBits(to.x, curveTo.x) && bulkstroke::SameBits(to.y, curveTo.y));
    }
}

// The import's route (one edge buffer, the polyline appended at once, the
// strokes made first and entered into the layer together) against each
// stroke's own data inserted by itself: the same strokes, tangents, refusals
// and stored bytes.
TEST(BulkStrokeBuild, ADrawingBuiltInBulkStoresTheBytesOfOneBuiltStrokeByStroke)
{
    std::vector<std::vector<GR_BezierPath2d>> drawings;
    std::vector<GR_BezierPath2d> all;
    // Only what a drawing can store: finite points within its range.
    for (const auto& [name, path] : bulkstroke::Paths()) {
        bool storable = true;
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            storable = storable && std::fabs(path.GetPoint(i).x) <= GR_BezierPath2d::kMaxStoredCoordinate &&
                       std::fabs(path.GetPoint(i).y) <= GR_BezierPath2d::kMaxStoredCoordinate;
        if (storable)
            all.push_back(path);
    }
    drawings.push_back(all);
    // The dense art's layout: runs of four points on a jittered grid.
    std::mt19937 rng(5u);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<GR_BezierPath2d> dense;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 10; ++c) {
            std::vector<GR_Point2d> run{{c * 250.0 + 50 * unit(), r * 250.0 + 50 * unit()}};
            for (int k = 0; k < 3; ++k)
                run.push_back({run.back().x + 30 + 20 * unit(), run.back().y + 50 * (unit() - 0.5)});
            dense.push_back(bulkstroke::PathOf(run));
        }
    // The same runs twice (shared registry paths), and runs meeting end to end.
    for (int i = 0; i < 10; ++i)
        dense.push_back(dense[size_t(i)]);
    dense.push_back(bulkstroke::PathOf({{0, 0}, {10, 0}}));
    dense.push_back(bulkstroke::PathOf({{10, 0}, {10, 10}, {0, 0}}));
    drawings.push_back(dense);

    for (std::size_t d = 0; d < drawings.size(); ++d) {
        SCOPED_TRACE("drawing " + std::to_string(d));
        GR_VectorDrawingObj general, bulk;
        GR_Layer* generalLayer = vt::AddLayer(general);
        GR_Layer* bulkLayer = vt::AddLayer(bulk);
        int kept = 0;
        for (const GR_BezierPath2d& path : drawings[d])
            if (GR_StrokeData data = vt::Data(path); generalLayer->Insert(data))
                ++kept;
        GR_StrokeData buffer;
        std::vector<GR_VectorStroke*> made, refused;
        for (const GR_BezierPath2d& path : drawings[d]) {
            buffer.GetPath().Clear();
            if (path.IsPolyline() && path.GetUniformDegree() == 0) {
                const GR_BezierPath2d& p = path;
                buffer.GetPath().AppendPolyline(p.GetNumPoints(), [&](size_t i) { return p.GetPoint(unsigned(i)); });
            } else {
                buffer.GetPath() = path;
            }
            made.push_back(new GR_VectorStroke(buffer, bulkLayer));
        }
        bulkLayer->InsertAll(made, refused);
        for (GR_VectorStroke* s : refused)
            delete s;
        ASSERT_EQ(int(bulkLayer->GetStrokeCount()), kept);
        EXPECT_GT(kept, 0);
        auto g = generalLayer->GetStrokes().begin();
        for (const GR_VectorStroke* s : bulkLayer->GetStrokes()) {
            const GR_VectorStroke* t = *g++;
            EXPECT_TRUE(bulkstroke::SameForm(s->GetPath(), t->GetPath()));
            for (int e = 0; e < 2; ++e) {
                EXPECT_TRUE(bulkstroke::SameBits(s->GetTangent(e).x, t->GetTangent(e).x));
                EXPECT_TRUE(bulkstroke::SameBits(s->GetTangent(e).y, t->GetTangent(e).y));
            }
            // Both against the tangents of the held path's curves.
            const GR_Vector2d from(bulkstroke::CurveFromTangent(s->GetPath())),
                to(-bulkstroke::CurveToTangent(s->GetPath()));
            const GR_VectorStroke::Vector expected[2] = {GR_VectorStroke::Vector(from), GR_VectorStroke::Vector(to)};
            for (int e = 0; e < 2; ++e) {
                EXPECT_TRUE(bulkstroke::SameBits(s->GetTangent(e).x, expected[e].Get().x)) << "end " << e;
                EXPECT_TRUE(bulkstroke::SameBits(s->GetTangent(e).y, expected[e].Get().y)) << "end " << e;
            }
        }
        EXPECT_EQ(general.GetSharedPaths().size(), bulk.GetSharedPaths().size());
        EXPECT_EQ(bulkstroke::StoreOf(bulk), bulkstroke::StoreOf(general));
    }
}

// A path's box against the box's own closed additions point by point: the
// same corners bit for bit (signed zeros and values that are not numbers
// included) and the same sides.
TEST(BulkStrokeBuild, APathsBoxIsItsPointsAddedOneByOne)
{
    for (const auto& [name, path] : bulkstroke::Paths()) {
        SCOPED_TRACE(name);
        GR_Box2d general;
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            general.AddClosed(path.GetPoint(i));
        const GR_Box2d box = path.GetBox();
        ASSERT_EQ(box.IsEmpty(), general.IsEmpty());
        if (box.IsEmpty())
            continue;
        EXPECT_TRUE(bulkstroke::SameBits(box.GetMin().x, general.GetMin().x));
        EXPECT_TRUE(bulkstroke::SameBits(box.GetMin().y, general.GetMin().y));
        EXPECT_TRUE(bulkstroke::SameBits(box.GetMax().x, general.GetMax().x));
        EXPECT_TRUE(bulkstroke::SameBits(box.GetMax().y, general.GetMax().y));
        EXPECT_EQ(box.GetMinXKind(), general.GetMinXKind());
        EXPECT_EQ(box.GetMinYKind(), general.GetMinYKind());
        EXPECT_EQ(box.GetMaxXKind(), general.GetMaxXKind());
        EXPECT_EQ(box.GetMaxYKind(), general.GetMaxYKind());
    }
}

// Every coordinate of a polyline rounded in one pass is the coordinate the
// path's own rounding gives, bit for bit: signed zeros, the smallest floats,
// exact half steps either side of zero, quotients at and around 2^31 steps,
// the largest floats, infinities and not-a-number, on fine, coarse and odd
// grids, each beside an ordinary coordinate and beside each other.
TEST(BulkStrokeBuild, EveryCoordinateIsRoundedAsThePathsRounding)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float least = std::numeric_limits<float>::min();
    std::vector<float> special = {0.0f, -0.0f, tiny, -tiny, least, -least, 1.0f, -1.0f, big, -big, inf, -inf, nan};
    const double grids[] = {GR_ROUND_STEP, 1.0 / (1 << 20), 0.1, 3.0, 1e-30, 1e30};
    for (const double grid : grids) {
        // Half steps, and the floats next to them.
        for (int k = -3; k <= 3; ++k) {
            const float half = float((k + 0.5) * grid);
            special.push_back(half);
            special.push_back(std::nextafter(half, inf));
            special.push_back(std::nextafter(half, -inf));
        }
        // Around 2^31 steps from zero, either side.
        for (const double steps : {2147483648.0, 2147483647.0, 2147483646.5, 2147483649.0, 4294967296.0}) {
            const float at = float(steps * grid);
            for (const float v : {at, std::nextafter(at, inf), std::nextafter(at, 0.0f)}) {
                special.push_back(v);
                special.push_back(-v);
            }
        }
    }
    std::mt19937 rng(77);
    std::vector<float> ordinary;
    for (int i = 0; i < 400; ++i) {
        // Any bit pattern: every exponent and sign.
        const uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        ordinary.push_back(v);
        ordinary.push_back(float(std::uniform_real_distribution<double>(-5000.0, 5000.0)(rng)));
    }
    int points = 0;
    for (const double grid : grids) {
        SCOPED_TRACE(grid);
        std::vector<GR_Point2d> row;
        for (std::size_t i = 0; i < special.size(); ++i) {
            const float other = ordinary[i % ordinary.size()];
            row.push_back({special[i], other});
            row.push_back({other, special[i]});
            row.push_back({special[i], special[(i * 7 + 3) % special.size()]});
        }
        for (std::size_t i = 0; i + 1 < ordinary.size(); i += 2)
            row.push_back({ordinary[i], ordinary[i + 1]});
        // Paths of at most a few hundred points, as strokes are.
        for (std::size_t from = 0; from < row.size(); from += 300) {
            const std::vector<GR_Point2d> part(row.begin() + long(from),
                                               row.begin() + long(std::min(row.size(), from + 300)));
            const GR_BezierPath2d path = bulkstroke::PathOf(part);
            GR_BezierPath2d general = path;
            general.Round(grid);
            general.OptimizeMemory();
            GR_BezierPath2d bulk;
            GR_Box2d box;
            ASSERT_TRUE(bulk.AssignRoundedPolyline(path, grid, box));
            EXPECT_TRUE(bulkstroke::SameForm(bulk, general));
            const GR_Box2d expected = general.GetBox();
            EXPECT_TRUE(bulkstroke::SameBits(box.GetMin().x, expected.GetMin().x) &&
                        bulkstroke::SameBits(box.GetMin().y, expected.GetMin().y) &&
                        bulkstroke::SameBits(box.GetMax().x, expected.GetMax().x) &&
                        bulkstroke::SameBits(box.GetMax().y, expected.GetMax().y));
            points += int(part.size());
        }
    }
    EXPECT_GT(points, 3000);
}
