/*
 * Exercises the searches of GR_BezierPath2d with small hand-computed outlines, then with seeded
 * random paths. A position on a path is one ratio, the index of the on-curve point before it plus
 * the fraction along that segment, so 2.5 is halfway along the third segment; the expected values
 * rest on this. The later tests work by comparison: a shortcut (kept halvings, interval box
 * tables) must give the exact results of the plain walk, and containment must agree with
 * QPainterPath. Generators are seeded with constants, so the same build repeats the same cases.
 */
#include "PathHelpers.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using I = GR_Segment2d::Intersection;
constexpr auto NonZero = GR_Constants::NonZero;
constexpr auto EvenOdd = GR_Constants::EvenOdd;

// The boolean argument decides whether a meeting of one path's end with the other's end counts.
// Here a ends at (100, 0), ratio 1.0, where b starts, ratio 0.0: with false there is no
// intersection, with true exactly one.
TEST(PathIntersections, SharedEndsAreLeftOut)
{
    GR_BezierPath2d a = MakePath({{0, 0}, {100, 0}});
    GR_BezierPath2d b = MakePath({{100, 0}, {100, 100}});
    std::vector<I> out;
    EXPECT_EQ(a.GetIntersections(b, false, out), 0);
    EXPECT_FALSE(a.IsIntersecting(b, false));
    ASSERT_EQ(a.GetIntersections(b, true, out), 1);
    EXPECT_EQ(out[0].first.ratio, 1.0);
    EXPECT_EQ(out[0].second.ratio, 0.0);
    EXPECT_TRUE(a.IsIntersecting(b, true));
    // A real crossing is still found with shared ends left out.
    GR_BezierPath2d c = MakePath({{100, 0}, {50, 50}, {50, -50}});
    // Emptied so that out[0] below is certain to be the crossing found by the next call and not
    // the shared end recorded above.
    out.clear();
    // c also starts at the end of a, and that meeting is left out. Its second segment runs down x
    // = 50 from y = 50 to y = -50 and meets a halfway along both, which gives ratio 0.5 on a and 1
    // + 0.5 = 1.5 on c.
    ASSERT_EQ(a.GetIntersections(c, false, out), 1);
    EXPECT_EQ(out[0].first.point, GR_Point2d(50, 0));
    EXPECT_EQ(out[0].first.ratio, 0.5);
    EXPECT_EQ(out[0].second.ratio, 1.5);
    // An empty path and a path of one point have no segments, so they meet nothing even when
    // shared ends are asked for.
    EXPECT_EQ(a.GetIntersections(GR_BezierPath2d(), true, out), 0);
    EXPECT_EQ(MakePath({{1, 1}}).GetIntersections(a, true, out), 0);
}

TEST(PathIntersections, CrossingsInParameterOrder)
{
    // A zigzag crossing the x axis four times, with curves. The crossing at 2.5
    // lies exactly on a halving point of the cubic and is reported by both
    // halves; the ordered search takes it once.
    GR_BezierPath2d zig = MakePath({{0, -100}, {100, 100}, Ctl(150, 300), {200, -100}, Ctl(250, -300),
                                    Ctl(300, 300), {400, 100}, {450, -50}});
    GR_BezierPath2d line = MakePath({{-10, 0}, {500, 0}});
    std::vector<I> out;
    int n = zig.GetIntersections(line, true, out);
    // Four crossings give five records, because the one at 2.5 is there twice, as neighbours at
    // index 2 and 3. Code that counts crossings from this list has to allow for such repeats.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(out[2].first.ratio, 2.5);
    EXPECT_EQ(out[3].first.ratio, 2.5);
    EXPECT_EQ(out[2].first.point, out[3].first.point);
    // The recorded point lies exactly on the line, while evaluating the path at the recorded ratio
    // may be up to 3 units off it. The line's own ratio has to lead back to the same x much more
    // closely.
    for (const I& r : out) {
        EXPECT_EQ(r.first.point.y, 0.0);
        GR_Point2d onPath = zig.Evaluate(r.first.ratio);
        EXPECT_NEAR(onPath.y, 0.0, 3.0);
        EXPECT_NEAR(line.Evaluate(r.second.ratio).x, r.first.point.x, 1e-3);
    }
    // The same crossings against the straight segment.
    std::vector<I> seg;
    EXPECT_EQ(zig.GetIntersections(GR_Segment2d(GR_Point2d(-10, 0), GR_Point2d(500, 0)), seg), 5);

    // Ordered searches walk them along the first path.
    I ref, best;
    // In the ordered search ref is where to start and best is both input and output: its ratio
    // going in is the far limit of the search, and on success it holds the nearest crossing past
    // ref.
    ref.first.ratio = 0.0;
    std::vector<double> walked;
    for (;;) {
        best = I();
        // The limit is set anew in each round, since the last success left a crossing's ratio in
        // best. With five on-curve points the path ends at ratio 4.
        best.first.ratio = zig.GetNumPointsOnCurve() - 1.0;
        if (!zig.GetMinIntersection(line, ref, best))
            break;
        walked.push_back(best.first.ratio);
        // Moving ref to the crossing just found is what makes the loop advance and end: a search
        // does not return the crossing it starts from. This also takes both records at 2.5 in a
        // single step.
        ref = best;
    }
    ASSERT_EQ(walked.size(), 4u);
    EXPECT_EQ(walked[0], 0.5);
    EXPECT_EQ(walked[2], 2.5);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    ref = I();
    // The backward search mirrors the forward one: ref is the end of the path, the limit in best
    // is its start, and the crossing nearest before ref is returned. That must be the last one
    // walked, two thirds along the final segment.
    ref.first.ratio = 4.0;
    best = I();
    best.first.ratio = 0.0;
    ASSERT_TRUE(zig.GetMaxIntersection(line, ref, best));
    EXPECT_EQ(best.first.ratio, walked.back());

    // From the very start nothing lies before; from the very end nothing after.
    ref = I();
    ref.first.ratio = 0.0;
    best = I();
    best.first.ratio = 0.0;
    EXPECT_FALSE(zig.GetMaxIntersection(line, ref, best));
    ref.first.ratio = 4.0;
    best.first.ratio = 4.0;
    EXPECT_FALSE(zig.GetMinIntersection(line, ref, best));
}

TEST(PathIntersections, OnCurveCrossingsGetBothSegments)
{
    // The line crosses the polyline exactly at its on-curve point 1.
    GR_BezierPath2d v = MakePath({{0, -10}, {10, 0}, {0, 10}});
    GR_BezierPath2d line = MakePath({{0, 0}, {20, 0}});
    I ref, best;
    ref.first.ratio = 0.0;
    best.first.ratio = 2.0;
    ASSERT_TRUE(v.GetMinIntersection(line, ref, best));
    EXPECT_EQ(best.first.ratio, 1.0);
    // Both directions point away from the crossing: backward is the previous point minus this one,
    // (0, -10) - (10, 0), and forward is the next point minus this one, (0, 10) - (10, 0). A
    // crossing inside one segment would not need the neighbouring segment for this.
    EXPECT_EQ(best.first.backward, GR_Vector2d(-10, -10));
    EXPECT_EQ(best.first.forward, GR_Vector2d(-10, 10));
}

// Without a second path, the search compares the path with itself. Points where consecutive
// segments join are not crossings, and the place where a closed path's end meets its start is
// reported only when shared ends are asked for.
TEST(PathIntersections, SelfCrossingsAndClosure)
{
    GR_BezierPath2d square = Square(0, 0, 100);
    std::vector<I> out;
    EXPECT_EQ(square.GetIntersections(false, out), 0);
    EXPECT_GT(square.GetIntersections(true, out), 0);  // the junction of end and start
    out.clear();
    GR_BezierPath2d eight = MakePath({{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    // Segment 0 rises from (0, 0) to (100, 100) and segment 2 from (100, 0) to (0, 100). They
    // cross at the middle of both, so the ratios are 0.5 and 2.5, with the earlier one in first.
    ASSERT_EQ(eight.GetIntersections(false, out), 1);
    EXPECT_EQ(out[0].first.point, GR_Point2d(50, 50));
    EXPECT_EQ(out[0].first.ratio, 0.5);
    EXPECT_EQ(out[0].second.ratio, 2.5);
    out.clear();
    EXPECT_EQ(MakePath({{0, 0}}).GetIntersections(true, out), 0);
    // A single looping cubic crosses itself.
    GR_BezierPath2d loop = MakePath({{0, 0}, Ctl(1500, 1500), Ctl(-500, 1500), {1000, 0}});
    ASSERT_EQ(loop.GetIntersections(false, out), 1);
    // The control points mirror each other about x = 500 (0 with 1000, 1500 with -500), so the
    // loop has to cross itself on that line. The tolerance allows for the curve being searched in
    // pieces.
    EXPECT_NEAR(out[0].first.point.x, 500, 2.0);
}

TEST(PathIntersections, DirectedCountsAndContainment)
{
    // One full crossing of the ray counts 4 in size, with the sign giving the direction of the
    // outline. A crossing at an on-curve point is made up of 2 from each adjoining segment, which
    // is why touching without crossing can cancel to 0.
    GR_BezierPath2d square = Square(0, 0, 10);
    // Both variables start at values that show what the call does: touched has to be set to false,
    // and nearest has to drop from 1.0, the ray's end, to the first crossing.
    bool touched = true;
    double nearest = 1.0;
    EXPECT_EQ(square.CountDirectedIntersections(GR_Segment2d(GR_Point2d(5, 5), GR_Point2d(20, 5)), touched, nearest), 4);
    EXPECT_FALSE(touched);
    // The ray is 15 long and meets the right side x = 10 after 5 units, so the nearest crossing is
    // at 5 / 15 of it.
    EXPECT_EQ(nearest, 1.0 / 3.0);
    EXPECT_TRUE(square.IsContaining({5, 5}, NonZero));
    EXPECT_TRUE(square.IsContaining({5, 5}, EvenOdd));
    EXPECT_FALSE(square.IsContaining({15, 5}, NonZero));
    EXPECT_FALSE(square.IsContaining({5, -0.001}, NonZero));
    EXPECT_FALSE(GR_BezierPath2d().IsContaining({0, 0}, NonZero));
    // Traced the other way, the outline gives a count of the opposite sign, which is still not
    // zero, so the point stays inside.
    EXPECT_TRUE(Square(0, 0, 10, false).IsContaining({5, 5}, NonZero));

    // Traced twice: winding 2.
    GR_BezierPath2d twice = square;
    twice.Append(square);
    EXPECT_EQ(twice.CountDirectedIntersections(GR_Segment2d(GR_Point2d(5, 5), GR_Point2d(20, 5)), touched, nearest), 8);
    EXPECT_TRUE(twice.IsContaining({5, 5}, NonZero));
    // A count of 8 is two windings: not zero, so inside by the first rule, but even, so outside by
    // the second.
    EXPECT_FALSE(twice.IsContaining({5, 5}, EvenOdd));

    // A ray through an on-curve point where the outline crosses: 2 + 2.
    GR_BezierPath2d diamond = MakePath({{0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}});
    EXPECT_EQ(diamond.CountDirectedIntersections(GR_Segment2d(GR_Point2d(0, 0), GR_Point2d(30, 0)), touched, nearest), 4);
    EXPECT_TRUE(diamond.IsContaining({0, 0}, NonZero));
    // Where the outline only touches the ray and turns back, the halves cancel.
    GR_BezierPath2d vee = MakePath({{2, 5}, {4, 0}, {6, 5}});
    EXPECT_EQ(vee.CountDirectedIntersections(GR_Segment2d(GR_Point2d(0, 0), GR_Point2d(10, 0)), touched, nearest), 0);
    // A ray starting on the outline is touched.
    square.CountDirectedIntersections(GR_Segment2d(GR_Point2d(10, 5), GR_Point2d(20, 5)), touched, nearest);
    EXPECT_TRUE(touched);
}

// The halvings kept of paths count as the path does along any ray: the
// crossings, whether the ray's end was touched and the nearest crossing. The
// paths go in one list after one another, so that every path but the first
// starts past the list's start; the large loop is halved deeper than the
// depth kept.
TEST(PathIntersections, KeptHalvingsCountAsThePath)
{
    struct Case {
        const char* name;
        GR_BezierPath2d path;
    };
    const std::vector<Case> cases = {
        {"square", Square(0, 0, 10)},
        {"wave", MakePath({{0, 0}, Ctl(30, 60), Ctl(60, -60), {90, 0}, Ctl(120, 60), Ctl(150, -40), {180, 5}})},
        {"diamond", MakePath({{0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}})},
        {"quadratics", MakePath({{0, 0}, Ctl(40, 80), {80, 0}, Ctl(120, -80), {160, 0}})},
        {"large loop", MakePath({{0, 0}, Ctl(150000, 150000), Ctl(-50000, 150000), {100000, 0}})},
    };
    // All the cases append to these two lists, so a path's halvings are found only through its
    // from and to positions in spans. The whole list holds the curves left unhalved at the depth
    // limit, and is passed along with the nodes.
    std::vector<GR_Bezier2d::RayNode> nodes;
    std::vector<GR_Bezier2d> whole;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const Case& c : cases) {
        const std::size_t from = nodes.size();
        c.path.AppendRayNodes(nodes, whole, 6);
        spans.push_back({from, nodes.size()});
    }
    EXPECT_FALSE(whole.empty()) << "the large loop is kept whole below the depth";
    std::mt19937 rng(11);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const GR_BezierPath2d& path = cases[k].path;
        const GR_Box2d box = path.GetBox();
        std::uniform_real_distribution<double> x(box.GetMin().x - 5.0, box.GetMax().x + 5.0);
        std::uniform_real_distribution<double> y(box.GetMin().y - 5.0, box.GetMax().y + 5.0);
        std::vector<GR_Point2d> from;
        for (int i = 0; i < 400; ++i)
            from.push_back({x(rng), y(rng)});
        // Through the path's own points, where ends are touched.
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            from.push_back(path.GetPoint(i));
            // Starting 3 units to the left puts the path's own point inside the ray, so joints are
            // crossed or grazed; the line before starts the ray on the point itself.
            from.push_back(path.GetPoint(i) - GR_Vector2d(3.0, 0.0));
        }
        int crossed = 0, touches = 0;
        for (const GR_Point2d& p : from) {
            // Starts are at most 5 left of the box, so a ray longer than the box by 10 ends at
            // least 5 to its right. It therefore leaves the outline behind, as a containment ray
            // must.
            const GR_Segment2d ray(p, p + GR_Vector2d(box.GetWidth() + 10.0, 0.0));
            bool touched = false, keptTouched = false;
            double nearest = 1.0, keptNearest = 1.0;
            const int n = path.CountDirectedIntersections(ray, touched, nearest);
            const int kept = GR_Bezier2d::CountDirectedIntersections(nodes.data(), spans[k].first, spans[k].second,
                                                                     whole.data(), ray, keptTouched, keptNearest);
            // The comparisons are exact, including the nearest ratio: the kept halvings must go
            // through the same arithmetic as the path, not merely come close.
            ASSERT_EQ(n, kept) << p.x << ", " << p.y;
            ASSERT_EQ(touched, keptTouched) << p.x << ", " << p.y;
            ASSERT_EQ(nearest, keptNearest) << p.x << ", " << p.y;
            crossed += n != 0;
            touches += touched;
        }
        // Guards against a hollow pass, in which both ways agree only because hardly any ray met
        // the path.
        EXPECT_GT(crossed, 20);
        EXPECT_GT(touches, 0);
    }
}

TEST(PathIntersections, PathsInsideAndOutside)
{
    GR_BezierPath2d big = Square(0, 0, 100);
    GR_BezierPath2d small = Square(10, 10, 10);
    GR_BezierPath2d far = Square(500, 500, 10);
    GR_BezierPath2d across = Square(90, 10, 20);
    GR_BezierPath2d hole = Square(30, 30, 40, false);
    EXPECT_TRUE(small.IsInside(big, NonZero));
    EXPECT_FALSE(small.IsOutside(big, NonZero));
    EXPECT_FALSE(big.IsInside(small, NonZero));
    EXPECT_TRUE(far.IsOutside(big, NonZero));
    EXPECT_FALSE(far.IsInside(big, NonZero));
    EXPECT_FALSE(across.IsInside(big, NonZero));
    // A path that crosses the other's outline is neither inside nor outside, so one answer is not
    // the negation of the other. An empty path below is likewise neither.
    EXPECT_FALSE(across.IsOutside(big, NonZero));
    EXPECT_TRUE(big.IsOutside(small, NonZero));  // small does not hold big's first point
    EXPECT_FALSE(GR_BezierPath2d().IsInside(big, NonZero));
    EXPECT_FALSE(GR_BezierPath2d().IsOutside(big, NonZero));
    // With a hole traced the other way, a point in the hole is outside the ring.
    GR_BezierPath2d ring = big;
    // The ring is a single outline: a straight bridge from big's start to the hole's start, the
    // hole, and the same bridge back. The bridge is run once each way, so its counts cancel and it
    // does not affect containment.
    ring.Append(hole.GetFromPoint(), true);
    ring.Append(hole);
    ring.Append(big.GetFromPoint(), true);
    EXPECT_FALSE(ring.IsContaining({50, 50}, NonZero));
    EXPECT_TRUE(ring.IsContaining({20, 50}, NonZero));
}

TEST(PathIntersections, GapSearches)
{
    // The last segment ends one unit below the first, far along the path.
    GR_BezierPath2d hook = MakePath({{0, 0}, {100, 0}, {100, -50}, {50, -50}, {50, -1}});
    I ref, best;
    ref.first.ratio = 0.0;
    best.first.ratio = 4.0;
    // The path is searched against itself for a gap of at most 2. Its end (50, -1) lies 1 below
    // (50, 0), halfway along segment 0. The way between them along the path is 50 + 50 + 50 + 49 =
    // 199, far more than twice the gap, so it counts.
    ASSERT_TRUE(hook.GetMinGap(hook, ref, 2.0, GR_Bezier2d::GapTest(), best));
    EXPECT_EQ(best.first.ratio, 0.5);
    EXPECT_EQ(best.gapLengthSq, 1.0);
    EXPECT_EQ(best.gap, GR_Vector2d(0, -1));
    EXPECT_EQ(best.second.ratio, 4.0);
    best = I();
    best.first.ratio = 4.0;
    // The gap of 1 exceeds the limit of 0.5, so nothing is found.
    EXPECT_FALSE(hook.GetMinGap(hook, ref, 0.5, GR_Bezier2d::GapTest(), best));

    // Near along the path (1.5 ≤ twice the gap): ignored.
    GR_BezierPath2d tight = MakePath({{0, 0}, {10, 0}, {10, -1.5}, {5, -1.5}});
    best = I();
    best.first.ratio = 3.0;
    EXPECT_FALSE(tight.GetMinGap(tight, ref, 2.0, GR_Bezier2d::GapTest(), best));
    // The same gap between two different paths is found.
    GR_BezierPath2d first = MakePath({{0, 0}, {10, 0}});
    GR_BezierPath2d second = MakePath({{10, -1.5}, {5, -1.5}});
    best = I();
    best.first.ratio = 1.0;
    ASSERT_TRUE(first.GetMinGap(second, ref, 2.0, GR_Bezier2d::GapTest(), best));
    // The gap is kept squared: 1.5 * 1.5 = 2.25. The distance along the path plays no part between
    // two separate paths.
    EXPECT_EQ(best.gapLengthSq, 2.25);

    GR_BezierPath2d::IntersectionInfo info(tight, tight, GR_Bezier2d::GapTest());
    GR_BezierPath2d::Interval a{0, 1}, b{2, 3};
    // The distance between intervals is measured along the path, from the end of the earlier to
    // the start of the later: 11.5 - 10 = 1.5, in whichever order they are given. Intervals that
    // share a point are 0 apart.
    EXPECT_EQ(GR_BezierPath2d::GetIntervalDistance(a, b, info), 1.5);
    EXPECT_EQ(GR_BezierPath2d::GetIntervalDistance(b, a, info), 1.5);
    GR_BezierPath2d::Interval c{1, 2};
    EXPECT_EQ(GR_BezierPath2d::GetIntervalDistance(a, c, info), 0.0);
    // Running totals, one for each on-curve point: the segments are 10, 1.5 and 5 long.
    EXPECT_EQ(info.cumulativeLengths, (std::vector<double>{0, 10, 11.5, 16.5}));
}

TEST(PathIntersections, IntervalsBoxesAndCurves)
{
    GR_BezierPath2d p = MakePath({{0, 0}, Ctl(5, 10), {10, 0}, {20, 0}});
    GR_BezierPath2d::Interval whole = p.GetWholeInterval();
    EXPECT_EQ(whole.first, 0);
    EXPECT_EQ(whole.last, 2);
    // Interval bounds are on-curve point indices, so this is the curve from (0, 0) to (10, 0)
    // without its start point. Only that start reaches x = 0, hence the open left side.
    GR_BezierPath2d::Interval open{0, 1, GR_Constants::Open, GR_Constants::Closed};
    GR_Box2d box = p.GetBox(open);
    EXPECT_EQ(box.GetMinXKind(), GR_Constants::Open);
    // The box encloses the control points, not just the curve: the curve rises only to y = 5, yet
    // the top is at 10 because of the control point.
    EXPECT_EQ(box.GetMax(), GR_Point2d(10, 10));
    EXPECT_TRUE(p.GetBox(GR_BezierPath2d::Interval{1, 1}).IsEmpty());
    GR_Bezier2d c;
    p.GetBezier(GR_BezierPath2d::Interval{1, 2, GR_Constants::Closed, GR_Constants::Open}, c);
    // A piece taken from a path keeps the path's ratios as its range, here 1 to 2, so results
    // found on it need no conversion.
    EXPECT_EQ(c.GetRangeStart(), 1.0);
    EXPECT_EQ(c.GetRangeEnd(), 2.0);
    EXPECT_EQ(c.GetToEnd(), GR_Constants::Open);
    EXPECT_EQ(c.GetDegree(), 1u);
}

// ---- independent check against QPainterPath ----

struct RandomPath {
    GR_BezierPath2d ours;
    QPainterPath reference;
};

// Builds a closed outline of 3 to 9 segments of degree 1 to 3, then replays it into the
// QPainterPath. A segment of degree d gets d - 1 off-curve points before its end point, and the
// last segment ends on the start so that both versions are closed.
RandomPath MakeRandomClosedPath(std::mt19937& rng)
{
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    std::uniform_int_distribution<int> degree(1, 3);
    std::uniform_int_distribution<int> count(3, 9);
    RandomPath r;
    GR_Point2d start(coord(rng), coord(rng));
    r.ours.Append(start, true);
    int segments = count(rng);
    for (int s = 0; s < segments; ++s) {
        int d = degree(rng);
        for (int k = 1; k < d; ++k)
            r.ours.Append(GR_Point2d(coord(rng), coord(rng)), false);
        r.ours.Append(s + 1 == segments ? start : GR_Point2d(coord(rng), coord(rng)), true);
    }
    // The reference takes the stored (float) coordinates.
    auto q = [&](unsigned i) {
        GR_Point2d p = r.ours.GetPoint(i);
        return QPointF(p.x, p.y);
    };
    r.reference.moveTo(q(0));
    for (unsigned k = 0; k + 1 < r.ours.GetNumPointsOnCurve(); ++k) {
        // Here s is the index of the segment's start among all points, on-curve and off-curve
        // alike. The control points and the end point follow it directly, so a cubic uses s + 1 to
        // s + 3.
        unsigned s = r.ours.GetOnCurveIndex(k);
        switch (r.ours.GetDegree(k)) {
        case 1:
            r.reference.lineTo(q(s + 1));
            break;
        case 2:
            r.reference.quadTo(q(s + 1), q(s + 2));
            break;
        default:
            r.reference.cubicTo(q(s + 1), q(s + 2), q(s + 3));
            break;
        }
    }
    r.reference.closeSubpath();
    return r;
}

TEST(PathContainmentReference, AgreesWithQPainterPathAwayFromTheBoundary)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coord(-100.0, 1100.0);
    int compared = 0, inside = 0;
    for (int iter = 0; iter < 60; ++iter) {
        RandomPath path = MakeRandomClosedPath(rng);
        for (int k = 0; k < 200; ++k) {
            GR_Point2d p(coord(rng), coord(rng));
            // Pieces are flattened to chords within boxes of perimeter 32, so a
            // point 20 units from the polyline lies on the same side of the curve.
            double best = 400.0, t;
            // The limit is a squared distance, 20 * 20 = 400. A true result means the outline
            // comes nearer than that, where the two flattenings could rightly disagree, so the
            // point is skipped.
            if (path.ours.GetClosestPoint(p, best, t))
                continue;
            QPointF qp(p.x, p.y);
            path.reference.setFillRule(Qt::WindingFill);
            bool winding = path.reference.contains(qp);
            path.reference.setFillRule(Qt::OddEvenFill);
            bool oddEven = path.reference.contains(qp);
            EXPECT_EQ(path.ours.IsContaining(p, NonZero), winding) << iter << " " << p.x << "," << p.y;
            EXPECT_EQ(path.ours.IsContaining(p, EvenOdd), oddEven) << iter << " " << p.x << "," << p.y;
            ++compared;
            inside += winding;
        }
    }
    // Of 60 * 200 = 12000 points, enough must survive the skipping, and enough must be inside, for
    // the agreement to mean something.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(inside, 400);
}

}  // namespace

namespace {

// Most results are ignored on purpose: the point is that each search returns at all when a control
// point is infinite, not a number, or close to the largest float. Only IsFinite has an expected
// answer, and 3e38 still counts as finite.
TEST(PathIntersections, NonFinitePathsEndTheirSearches)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (GR_Point2d bad : {GR_Point2d(inf, 5), GR_Point2d(nan, 5), GR_Point2d(3e38, -3e38)}) {
        GR_BezierPath2d p = MakePath({{0, 0}, Ctl(500, 900), TestPoint{bad.x, bad.y, false}, {1000, 0}, {0, 0}});
        GR_BezierPath2d sq = Square(100, -100, 300);
        std::vector<I> out;
        p.GetIntersections(sq, true, out);
        p.GetIntersections(false, out);
        p.IsContaining({200, 100}, NonZero);
        sq.IsInside(p, NonZero);
        I ref, best;
        best.first.ratio = 2.0;
        p.GetMinIntersection(sq, ref, best);
        p.GetMinGap(p, ref, 5.0, GR_Bezier2d::GapTest(), best);
        double d = 1e300, t = 0;
        p.GetClosestPoint({10, 10}, d, t);
        GR_Segment2d::PointInfo info;
        p.EvaluateAndRound(0.5, info);
        EXPECT_EQ(p.IsFinite(), bad.IsFinite() && std::fabs(bad.x) < 3.4e38);
    }
}

TEST(PathIntersections, ColinearPiecesReportBothEnds)
{
    // A straight stretch of the path lying along the segment: two records mapped to the path.
    GR_BezierPath2d p = MakePath({{0, 0}, {10, 0}, {20, 0}, {20, 10}});
    std::vector<I> out;
    int n = p.GetIntersections(GR_Segment2d(GR_Point2d(5, 0), GR_Point2d(15, 0)), out);
    // The segment covers x = 5 to 15 and overlaps two pieces. The first overlap, 5 to 10, gives
    // ratios 0.5 and 1.0; the second, 10 to 15, gives 1.0 and 1.5. The joint at x = 10 therefore
    // appears twice.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0].first.ratio, 0.5);
    EXPECT_EQ(out[1].first.ratio, 1.0);
    EXPECT_EQ(out[2].first.ratio, 1.0);
    EXPECT_EQ(out[3].first.ratio, 1.5);
    EXPECT_EQ(out[0].second.ratio, 0.0);
    EXPECT_EQ(out[3].second.ratio, 1.0);
}

// Paths on a small grid of whole numbers, so that points tie on every side
// of their boxes, some with off-curve points.
GR_BezierPath2d GridPath(std::mt19937& rng, int onCurve)
{
    std::uniform_int_distribution<int> coord(0, 6), kind(0, 4);
    GR_BezierPath2d p;
    p.Append(GR_Point2d(coord(rng), coord(rng)), true);
    for (int k = 1; k < onCurve; ++k) {
        // The second test draws a new number, so about 1 in 5 segments is cubic, 4 in 25 are
        // quadratic and the rest are straight.
        const int controls = kind(rng) == 0 ? 2 : kind(rng) == 1 ? 1 : 0;
        for (int c = 0; c < controls; ++c)
            p.Append(GR_Point2d(coord(rng) - 0.5, coord(rng) + 0.5), false);
        p.Append(GR_Point2d(coord(rng), coord(rng)), true);
    }
    return p;
}

// The same box to the bit: corners and the kind of each side.
void ExpectSameBox(const GR_Box2d& got, const GR_Box2d& want)
{
    // A fatal failure here leaves only this helper; the calling test goes on with its next box.
    ASSERT_EQ(got.IsEmpty(), want.IsEmpty());
    if (want.IsEmpty())
        return;
    EXPECT_EQ(got.GetMin(), want.GetMin());
    EXPECT_EQ(got.GetMax(), want.GetMax());
    EXPECT_EQ(got.GetMinXKind(), want.GetMinXKind());
    EXPECT_EQ(got.GetMinYKind(), want.GetMinYKind());
    EXPECT_EQ(got.GetMaxXKind(), want.GetMaxXKind());
    EXPECT_EQ(got.GetMaxYKind(), want.GetMaxYKind());
}

TEST(PathIntersections, TabledIntervalBoxesAreTheWalkedOnes)
{
    std::mt19937 rng(5);
    const GR_Constants::Boundary kinds[] = {GR_Constants::Closed, GR_Constants::Open};
    for (int n = 0; n < 60; ++n) {
        const GR_BezierPath2d path = GridPath(rng, 2 + n % 23);
        const GR_BezierPath2d::IntervalBoxes boxes(path);
        ASSERT_TRUE(boxes.IsUsable());
        const unsigned count = path.GetNumPointsOnCurve();
        // Runs through each pair of bounds with first <= last, including single-point intervals,
        // and combines each with the four open and closed choices. Ties on the grid matter here: a
        // side is open or closed depending on which points reach it.
        for (unsigned first = 0; first < count; ++first)
            for (unsigned last = first; last < count; ++last)
                for (auto start : kinds)
                    for (auto end : kinds) {
                        const GR_BezierPath2d::Interval i{uint16_t(first), uint16_t(last), start, end};
                        SCOPED_TRACE(testing::Message() << "path " << n << " [" << first << ", " << last << "]");
                        ExpectSameBox(boxes.GetBox(i), path.GetBox(i));
                    }
    }
    GR_BezierPath2d bad = MakePath({{0, 0}, {1, 1}, {2, 0}});
    // One coordinate that is not a number makes the tables unusable and leaves them without a
    // root, so callers have to ask IsUsable first.
    bad.SetPoint(1, GR_Point2d(std::numeric_limits<double>::quiet_NaN(), 1.0));
    EXPECT_FALSE(GR_BezierPath2d::IntervalBoxes(bad).IsUsable());
    EXPECT_EQ(GR_BezierPath2d::IntervalBoxes(bad).GetRoot(), GR_BezierPath2d::IntervalBoxes::kNoNode);
}

// The tables' nodes follow the halving of the whole path, each interval
// once, closed at both ends: a node's box is the walked one, its halves'
// nodes are those of the interval's halves, and a single piece has none.
TEST(PathIntersections, TabledHalvingNodesAreTheWalkedBoxes)
{
    using Boxes = GR_BezierPath2d::IntervalBoxes;
    std::mt19937 rng(6);
    for (int n = 0; n < 60; ++n) {
        const GR_BezierPath2d path = GridPath(rng, 2 + n % 37);
        const Boxes boxes(path);
        const unsigned count = path.GetNumPointsOnCurve();
        ASSERT_NE(boxes.GetRoot(), Boxes::kNoNode);
        std::vector<std::pair<GR_BezierPath2d::Interval, uint32_t>> todo = {
            {{0, uint16_t(count - 1), GR_Constants::Closed, GR_Constants::Closed}, boxes.GetRoot()}};
        std::vector<bool> seen;
        while (!todo.empty()) {
            // Copies the entry before pop_back removes it; a reference would dangle once the
            // pushes below reuse its place.
            const auto [i, node] = todo.back();
            todo.pop_back();
            ASSERT_NE(node, Boxes::kNoNode);
            // The flags grow as needed, so the test assumes nothing about the highest node number
            // in advance.
            if (seen.size() <= node)
                seen.resize(node + 1);
            EXPECT_FALSE(seen[node]) << "each node is one interval's";
            seen[node] = true;
            SCOPED_TRACE(testing::Message() << "path " << n << " [" << i.first << ", " << i.last << "]");
            ExpectSameBox(boxes.GetNode(node).box, path.GetBox(i));
            if (i.IsLeaf()) {
                EXPECT_EQ(boxes.GetNode(node).left, Boxes::kNoNode);
                EXPECT_EQ(boxes.GetNode(node).right, Boxes::kNoNode);
                continue;
            }
            // The halves share the middle point, so no piece is lost: [0, 5] splits at 2 into [0,
            // 2] and [2, 5]. This rounding has to match that of the tables, or the child boxes
            // would belong to other intervals.
            const auto mid = uint16_t((unsigned(i.first) + unsigned(i.last)) / 2);
            todo.push_back({{i.first, mid, GR_Constants::Closed, GR_Constants::Closed}, boxes.GetNode(node).left});
            todo.push_back({{mid, i.last, GR_Constants::Closed, GR_Constants::Closed}, boxes.GetNode(node).right});
        }
        // A halving of count - 1 pieces has 2 (count - 1) - 1 intervals.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), long(2 * (count - 1) - 1));
    }
    // A single point has no interval to halve.
    EXPECT_EQ(Boxes(MakePath({{1, 1}})).GetRoot(), Boxes::kNoNode);
}

TEST(PathIntersections, TabledBoxesFindTheSameCrossingsInTheSameOrder)
{
    std::mt19937 rng(9);
    int crossings = 0;
    for (int n = 0; n < 300; ++n) {
        const GR_BezierPath2d a = GridPath(rng, 2 + n % 40), b = GridPath(rng, 2 + n % 5);
        const GR_BezierPath2d::IntervalBoxes boxes(a);
        for (bool shared : {false, true}) {
            std::vector<I> want, got;
            const int w = a.GetIntersections(b, shared, want);
            // Only the first path has tables. They may speed up the search but not change it: the
            // count, the order and the exact points and ratios have to match the search without
            // them, with shared ends and without.
            EXPECT_EQ(a.GetIntersections(b, shared, boxes, got), w);
            ASSERT_EQ(got.size(), want.size()) << n;
            for (std::size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(got[k].first.point, want[k].first.point) << n << " " << k;
                EXPECT_EQ(got[k].first.ratio, want[k].first.ratio) << n << " " << k;
                EXPECT_EQ(got[k].second.point, want[k].second.point) << n << " " << k;
                EXPECT_EQ(got[k].second.ratio, want[k].second.ratio) << n << " " << k;
            }
            crossings += w;
        }
    }
    EXPECT_GT(crossings, 1000) << "the paths cross often";
}

}  // namespace
