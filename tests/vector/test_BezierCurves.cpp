/*
 * Exercises GR_Bezier2d on curves small enough to work out by hand, then compares evaluation and
 * subdivision with lib2geom on random ones. Most tests build their curves with Curve and cut them,
 * change their degree or search them for crossings, gaps and nearest points. Two rules run through
 * the expected values: a curve whose box perimeter is below 32 is treated as its chord, and a
 * larger one is searched as a flattened polyline, hence the tolerances of 2 or 3 units. Ratios are
 * reported in the curve's own range, which is 0 to 1 until a cut or SetRange changes it.
 */
#include "vector/geometry/GR_Bezier2d.h"

#include <2geom/bezier-curve.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace {

using I = GR_Segment2d::Intersection;
// An open end leaves its end point out of the crossing searches, a closed end takes part.
constexpr auto O = GR_Constants::Open;
constexpr auto C = GR_Constants::Closed;
// Rounded points lie on a grid of 1/1024: 0.05 becomes 51/1024, about 0.0498.
constexpr double kStep = 1.0 / 1024.0;

// The degree is one less than the number of points, so the list must hold at least one: with none,
// the unsigned subtraction would wrap around.
GR_Bezier2d Curve(std::initializer_list<GR_Point2d> pts, GR_Constants::Boundary from = C,
                  GR_Constants::Boundary to = C)
{
    GR_Bezier2d c(unsigned(pts.size() - 1), from, to);
    unsigned i = 0;
    for (const GR_Point2d& p : pts)
        c.SetPoint(i++, p);
    return c;
}

GR_Segment2d Seg(double x0, double y0, double x1, double y1)
{
    return GR_Segment2d(GR_Point2d(x0, y0), GR_Point2d(x1, y1));
}

GR_Point2d Rounded(GR_Point2d p) { return p.Round(kStep); }

TEST(BezierCurve, RangesOfPieces)
{
    GR_Bezier2d c(3, O, C);
    EXPECT_EQ(c.GetRangeStart(), 0.0);
    EXPECT_EQ(c.GetRangeEnd(), 1.0);
    GR_Bezier2d l, r;
    c.Split(0.25, l, r);
    EXPECT_EQ(l.GetRangeStart(), 0.0);
    EXPECT_EQ(l.GetRangeEnd(), 0.25);
    EXPECT_EQ(r.GetRangeStart(), 0.25);
    EXPECT_EQ(r.GetRangeEnd(), 1.0);
    // The outer ends keep their kinds, while the ends made by the cut are closed.
    EXPECT_EQ(l.GetFromEnd(), O);
    EXPECT_EQ(l.GetToEnd(), C);
    EXPECT_EQ(r.GetFromEnd(), C);
    r.SetFromEnd(O);
    // TruncateTo drops the part before the parameter, which is local to the piece: halfway through
    // [0.25, 1] is 0.25 + 0.5 * 0.75 = 0.625. The new start is closed again, although it was set
    // open just before.
    r.TruncateTo(0.5);
    EXPECT_EQ(r.GetRangeStart(), 0.625);
    EXPECT_EQ(r.GetRangeEnd(), 1.0);
    EXPECT_EQ(r.GetFromEnd(), C);

    GR_Bezier2d t = Curve({{0, 0}, {1, 3}, {3, 3}, {4, 0}}, O, O);
    // TruncateFrom keeps the part before the parameter. The new end is the curve's midpoint: x =
    // (0 + 3 + 9 + 4) / 8 = 2 and y = (9 + 9) / 8 = 2.25.
    t.TruncateFrom(0.5);
    EXPECT_EQ(t.GetRangeEnd(), 0.5);
    EXPECT_EQ(t.GetToEnd(), C);
    EXPECT_EQ(t.GetFromEnd(), O);
    EXPECT_EQ(t.GetToPoint(), GR_Point2d(2, 2.25));

    // Truncate to [u, v] equals splitting twice.
    GR_Bezier2d full = Curve({{0, 0}, {1, 3}, {3, 3}, {4, 0}});
    GR_Bezier2d part = full;
    // The parameters come larger first here, and the piece still runs from 0.25 to 0.75.
    part.Truncate(0.75, 0.25);
    EXPECT_EQ(part.GetRangeStart(), 0.25);
    EXPECT_EQ(part.GetRangeEnd(), 0.75);
    EXPECT_NEAR(part.GetFromPoint().x, full.Evaluate(0.25).x, 1e-12);
    EXPECT_NEAR(part.GetToPoint().y, full.Evaluate(0.75).y, 1e-12);
    GR_Bezier2d endOnly = full;
    endOnly.Truncate(1.0, 1.0);  // lo is exactly 1: no second cut
    EXPECT_EQ(endOnly.GetRangeStart(), 1.0);

    GR_Bezier2d sl, sr;
    // 1/3 gives a cut point off the grid. It is rounded once for both pieces, so they still join
    // exactly.
    full.SplitAndRound(1.0 / 3.0, sl, sr);
    EXPECT_EQ(sr.GetFromPoint(), Rounded(full.Evaluate(1.0 / 3.0)));
    EXPECT_EQ(sl.GetToPoint(), sr.GetFromPoint());
}

TEST(BezierCurve, BoxFollowsEndKinds)
{
    GR_Bezier2d c = Curve({{0, 0}, {5, 10}, {10, 0}}, O, C);
    const GR_Box2d& b = c.GetBoxRef();
    EXPECT_EQ(b.GetMinXKind(), O);
    EXPECT_EQ(b.GetMaxXKind(), C);
    // The box encloses the control points, not just the curve: the middle one is at y = 10, while
    // the curve itself rises only to 5.
    EXPECT_EQ(b.GetMax().y, 10.0);
    c.SetToPoint({20, 0});
    EXPECT_EQ(c.GetBoxRef().GetMax().x, 20.0);  // the cache follows changes
    GR_Bezier2d copy(c);
    // Index 3 is past the last point of a quadratic, and the copy holds a default point there.
    EXPECT_EQ(copy.GetPoint(3), GR_Point2d());
}

TEST(BezierCurve, SmallCurveIsItsChord)
{
    // The control points span 4 by 3, a perimeter of 14. Every answer below therefore comes from
    // the chord from (0, 0) to (4, 0.1), whose middle is (2, 0.05); the curve itself passes x = 2
    // at y = 2.2625.
    GR_Bezier2d c = Curve({{0, 0}, {1, 3}, {3, 3}, {4, 0.1}});  // perimeter < 32
    EXPECT_FALSE(c.IsToBeHalved());
    GR_Segment2d::PointInfo info;
    c.EvaluateAndRound(0.5, info);
    EXPECT_EQ(info.point, Rounded(GR_Point2d(2, 0.05)));
    // Both directions are the whole chord, not the halves on either side of the evaluated point.
    EXPECT_EQ(info.backward, GR_Vector2d(-4, -0.1));
    EXPECT_EQ(info.forward, GR_Vector2d(4, 0.1));
    std::vector<I> out;
    EXPECT_EQ(c.GetIntersections(Seg(2, -1, 2, 5), out), 1);
    EXPECT_EQ(out[0].first.point.y, 0.05);  // the chord's point, not the curve's
    EXPECT_EQ(c.GetFromTangent(), GR_Vector2d(4, 0.1));
}

TEST(BezierCurve, EvaluateAndRoundOnALargeCurve)
{
    GR_Bezier2d c = Curve({{0, 0}, {100, 300}, {300, 300}, {400, 0}});
    GR_Segment2d::PointInfo info;
    c.EvaluateAndRound(0.5, info);
    GR_Bezier2d l, r;
    c.SplitAndRound(0.5, l, r);
    EXPECT_EQ(info.point, r.GetFromPoint());
    // The curve's exact midpoint: x = (300 + 900 + 400) / 8 = 200, y = (900 + 900) / 8 = 225. It
    // is already on the grid, so rounding leaves it alone.
    EXPECT_EQ(info.point, GR_Point2d(200, 225));
    // Backward points from the cut towards the start, against the travel, so it is the left
    // piece's end tangent negated.
    EXPECT_EQ(info.backward, -l.GetToTangent());
    EXPECT_EQ(info.forward, r.GetFromTangent());
    EXPECT_LT(info.backward.x, 0.0);
    EXPECT_GT(info.forward.x, 0.0);
    EXPECT_EQ(info.ratio, 0.5);

    c.EvaluateAndRound(0.0, info);
    // Nothing of the curve lies before its start, so that direction is zero; the same holds for
    // forward at the other end.
    EXPECT_TRUE(info.backward.IsZero());
    EXPECT_EQ(info.point, GR_Point2d(0, 0));
    EXPECT_FALSE(info.forward.IsZero());
    c.EvaluateAndRound(1.0, info);
    EXPECT_TRUE(info.forward.IsZero());
    EXPECT_EQ(info.point, GR_Point2d(400, 0));

    // A point away from the middle lies on the flattened polyline, on the grid.
    c.EvaluateAndRound(0.3, info);
    EXPECT_EQ(info.point, Rounded(info.point));
    EXPECT_NEAR(info.point.x, c.Evaluate(0.3).x, 2.0);
    EXPECT_NEAR(info.point.y, c.Evaluate(0.3).y, 2.0);
    // The end tangents are chords of the last flat pieces, pointing along the travel.
    GR_Vector2d from = c.GetFromTangent();
    GR_Vector2d to = c.GetToTangent();
    EXPECT_GT(from.y, 0.0);
    EXPECT_LT(to.y, 0.0);
    EXPECT_GT(to.x, 0.0);
}

TEST(BezierCurve, DegreeChanges)
{
    GR_Bezier2d line = Curve({{0, 0}, {3, 0}});
    // The argument is the number of degrees to add, not the degree to reach.
    line.IncrementDegree(1);
    ASSERT_EQ(line.GetDegree(), 2u);
    EXPECT_EQ(line.GetPoint(1), GR_Point2d(1.5, 0));
    EXPECT_EQ(line.GetPoint(2), GR_Point2d(3, 0));
    line.DecrementDegree(1);
    ASSERT_EQ(line.GetDegree(), 1u);
    EXPECT_EQ(line.GetPoint(1), GR_Point2d(3, 0));

    GR_Bezier2d cubic = Curve({{0, 0}, {1, 2}, {2, 2}, {3, 0}});
    // This cubic is a quadratic raised by one degree, so lowering it loses nothing: the middle
    // point is (3 * P1 - P0) / 2 = (1.5, 3), and (3 * P2 - P3) / 2 gives the same.
    cubic.DecrementDegree(1);
    ASSERT_EQ(cubic.GetDegree(), 2u);
    EXPECT_EQ(cubic.GetPoint(0), GR_Point2d(0, 0));
    EXPECT_EQ(cubic.GetPoint(1), GR_Point2d(1.5, 3));
    EXPECT_EQ(cubic.GetPoint(2), GR_Point2d(3, 0));

    GR_Bezier2d q = Curve({{0, 0}, {2, 4}, {4, 0}});
    q.IncrementDegree(1);
    EXPECT_EQ(q.GetDegree(), 3u);
    for (double u : {0.1, 0.5, 0.9}) {
        GR_Point2d a = q.Evaluate(u);
        GR_Point2d b = Curve({{0, 0}, {2, 4}, {4, 0}}).Evaluate(u);
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
    }
    q.DecrementDegree(2);
    EXPECT_EQ(q.GetDegree(), 1u);
    EXPECT_EQ(q.GetPoint(1), GR_Point2d(4, 0));
    // At degree 0 one point is left, and it is the last one, not the first.
    q.DecrementDegree(1);
    EXPECT_EQ(q.GetDegree(), 0u);
    EXPECT_EQ(q.GetPoint(0), GR_Point2d(4, 0));

    GR_Bezier2d d;
    Curve({{0, 0}, {1, 2}, {2, 2}, {3, 0}}).GetDerivative(d);
    EXPECT_EQ(d.GetDegree(), 2u);
    // The derivative's points are 3 times the differences of neighbouring control points: 3 * (1,
    // 2) at the start and 3 * (1, -2) at the end.
    EXPECT_EQ(d.GetPoint(0), GR_Point2d(3, 6));
    EXPECT_EQ(d.GetPoint(2), GR_Point2d(3, -6));
}

// The factors place the handles on the end tangents: 0 leaves a handle at its end point, 1 puts it
// on T, more carries it past T and a negative value points it away. With a = b = 3 and size 2 the
// points are (0, 0), (3, 3), (-1, 3), (2, 0).
GR_Bezier2d TangentCubic(double a, double b, double size = 10)
{
    // End tangents meet at T = (size/2, size/2); P1 = P0 + a·(T − P0), P2 = P3 + b·(T − P3).
    GR_Point2d P0(0, 0), P3(size, 0), T(size / 2, size / 2);
    return Curve({P0, P0 + (T - P0) * a, P3 + (T - P3) * b, P3});
}

TEST(BezierCurve, CharacteristicTable)
{
    // For these cubics the expected value is the number of inflections, 0 to 2, or 4 where the
    // curve crosses itself. Pushing both handles past T shows the change: 1.5 still gives two
    // inflections, 3 gives a loop.
    struct Case {
        double a, b;
        int expected;
    } cases[] = {
        {3, 3, 4},       {1.5, 1.5, 2},  {0.5, 0.5, 0},  {0.5, -0.5, 1}, {-0.5, 0.5, 1}, {-0.5, -0.5, 0},
        {0.5, 3, 1},     {3, -0.5, 0},   {1.5, -3, 4},   {-3, 1.5, 4},   {1.125, -2, 2}, {1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TangentCubic(c.a, c.b).GetCurveCharacteristic(), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(Curve({{0, 0}, {1, 1}, {2, 0}}).GetCurveCharacteristic(), 0);
    // Parallel end tangents: degenerate, 0.
    EXPECT_EQ(Curve({{0, 0}, {0, 5}, {10, 5}, {10, 0}}).GetCurveCharacteristic(), 0);
}

TEST(BezierCurve, SegmentsAndStraightening)
{
    EXPECT_FALSE(Curve({{0, 0}, {12, 0}, {10, 0}}).IsSegment());  // beyond the end
    EXPECT_FALSE(Curve({{0, 0}, {-1, 0}, {10, 0}}).IsSegment());  // before the start
    // Collinearity is tested without tolerance: a billionth off the line is enough to refuse.
    EXPECT_FALSE(Curve({{0, 0}, {5, 1e-9}, {10, 0}}).IsSegment());
    EXPECT_FALSE(Curve({{0, 0}, {5, 0}, {0, 0}}).IsSegment());    // zero chord
    GR_Bezier2d q = Curve({{0, 0}, {5, 0}, {10, 0}});
    EXPECT_TRUE(q.IsSegment());
    EXPECT_TRUE(q.Straighten());
    EXPECT_EQ(q.GetDegree(), 1u);
    EXPECT_EQ(q.GetPoint(1), GR_Point2d(10, 0));
    // A curve that is already of degree 1 has nothing to straighten, so the second call reports
    // false.
    EXPECT_FALSE(q.Straighten());
    // The handles need not sit at the thirds of the chord; lying on it, in order, is enough.
    GR_Bezier2d cubic = Curve({{0, 0}, {2, 2}, {8, 8}, {10, 10}});
    EXPECT_TRUE(cubic.Straighten());
}

TEST(BezierCurve, SharedEndsAndOpenEnds)
{
    GR_Bezier2d a = Curve({{0, 0}, {10, 20}, {30, 20}, {40, 0}});
    // A corner at the joint (a smooth joint would make the last chords colinear).
    GR_Bezier2d b = Curve({{40, 0}, {40, -20}, {80, -20}, {80, 0}});
    std::vector<I> out;
    EXPECT_EQ(a.GetIntersections(b, out), 1);
    // The joint is the end of the first curve and the start of the second, and it is reported
    // once.
    EXPECT_EQ(out[0].first.ratio, 1.0);
    EXPECT_EQ(out[0].second.ratio, 0.0);
    out.clear();
    GR_Bezier2d ao = a;
    // Opening either curve's end at the joint is enough to drop the hit.
    ao.SetToEnd(O);
    EXPECT_EQ(ao.GetIntersections(b, out), 0);
    GR_Bezier2d bo = b;
    bo.SetFromEnd(O);
    EXPECT_EQ(a.GetIntersections(bo, out), 0);
}

TEST(BezierCurve, CrossingsWithSegmentsAndCurves)
{
    GR_Bezier2d arch = Curve({{0, 0}, {0, 400}, {400, 400}, {400, 0}});
    std::vector<I> out;
    int n = arch.GetIntersections(Seg(-10, 100, 410, 100), out);
    ASSERT_EQ(n, 2);
    // Hits come in order along the first curve. Here y = 1200 * t * (1 - t), which is 100 at t of
    // about 0.092 and 0.908.
    EXPECT_LT(out[0].first.ratio, 0.5);
    EXPECT_GT(out[1].first.ratio, 0.5);
    for (const I& r : out) {
        EXPECT_EQ(r.first.point.y, 100.0);
        GR_Point2d exact = arch.Evaluate(r.first.ratio);
        EXPECT_NEAR(exact.x, r.first.point.x, 2.0);
    }
    // A crossing curve: records carry both curves' ranges.
    GR_Bezier2d wave = Curve({{-10, 0}, {100, 600}, {300, -300}, {410, 300}});
    // With the range set to [2, 3] the second ratios must come back inside it, not between 0 and
    // 1.
    wave.SetRange(2.0, 3.0);
    out.clear();
    n = arch.GetIntersections(wave, out);
    ASSERT_GE(n, 1);
    for (const I& r : out) {
        EXPECT_GE(r.second.ratio, 2.0);
        EXPECT_LE(r.second.ratio, 3.0);
        EXPECT_NEAR(r.first.point.x, r.second.point.x, 1e-9);
        EXPECT_NEAR(r.first.point.y, r.second.point.y, 1e-9);
    }
}

TEST(BezierCurve, SelfCrossingOfALoop)
{
    GR_Bezier2d loop = TangentCubic(3, 3, 2);  // small: perimeter below 32
    ASSERT_LT(loop.GetBoxRef().GetPerimeter(), 32.0);
    ASSERT_EQ(loop.GetCurveCharacteristic(), 4);
    std::vector<I> out;
    // The shape does loop, but at this size it is replaced by its chord, which cannot cross
    // itself. Twenty times larger, the same shape reports its crossing.
    EXPECT_EQ(loop.GetIntersections(out), 0);
    EXPECT_EQ(TangentCubic(3, 3, 40).GetIntersections(out), 1);
    out.clear();

    GR_Bezier2d big = Curve({{0, 0}, {1500, 1500}, {-500, 1500}, {1000, 0}});
    ASSERT_EQ(big.GetCurveCharacteristic(), 4);
    ASSERT_EQ(big.GetIntersections(out), 1);
    const I& r = out[0];
    EXPECT_LT(r.first.ratio, r.second.ratio);
    EXPECT_NEAR(r.first.point.x, 500.0, 2.0);  // the loop is symmetric about x = 500
    // By the symmetry the two passes through the crossing are mirror images in the parameter as
    // well, near 0.173 and 0.827.
    EXPECT_NEAR(r.first.ratio + r.second.ratio, 1.0, 0.01);
    GR_Point2d p = big.Evaluate(r.first.ratio);
    GR_Point2d q = big.Evaluate(r.second.ratio);
    EXPECT_NEAR(p.x, q.x, 3.0);
    EXPECT_NEAR(p.y, q.y, 3.0);
    // No loop, no self crossing.
    out.clear();
    EXPECT_EQ(Curve({{0, 0}, {0, 400}, {400, 400}, {400, 0}}).GetIntersections(out), 0);
}

TEST(BezierCurve, ClosestPoint)
{
    GR_Bezier2d c = Curve({{0, 0}, {0, 400}, {400, 400}, {400, 0}});
    double d = 0.0, t = -1.0;
    // The distance passed in is a limit to beat. With 0 nothing can be nearer, so the search fails
    // and leaves t untouched.
    EXPECT_FALSE(c.GetClosestPoint({200, 500}, d, t));
    EXPECT_EQ(t, -1.0);
    d = 1e9;
    ASSERT_TRUE(c.GetClosestPoint({200, 500}, d, t));
    EXPECT_NEAR(t, 0.5, 0.01);
    // The distance is squared: the arch peaks at (200, 300), 200 below the query point, so d is
    // near 40000.
    EXPECT_NEAR(std::sqrt(d), 200.0, 2.0);
    double before = d;
    EXPECT_FALSE(c.GetClosestPoint({200, 500}, d, t));  // nothing strictly nearer
    EXPECT_EQ(d, before);
    // Beyond the start the range start is reported.
    GR_Bezier2d line = Curve({{0, 0}, {10, 0}});
    line.SetRange(3, 4);
    d = 1e9;
    ASSERT_TRUE(line.GetClosestPoint({-5, 1}, d, t));
    EXPECT_EQ(t, 3.0);
    // From (-5, 1) to the start (0, 0): 25 + 1.
    EXPECT_EQ(d, 26.0);
}

TEST(BezierCurve, DirectedCrossingCounts)
{
    // A counterclockwise square of four lines around (5, 5).
    GR_Point2d sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // The array is captured by reference, so reversing it in place below reverses the outline that
    // is walked. The sum is 4 for each turn of the outline around the ray's start, which lets a
    // hit on a corner be shared between the two sides meeting there.
    auto count = [&](const GR_Segment2d& ray, bool& touched) {
        int c = 0;
        double minRatio = 1.0;
        for (int i = 0; i < 4; ++i)
            c += Curve({sq[i], sq[i + 1]}).RecursiveCountDirectedIntersections(ray, touched, minRatio);
        return c;
    };
    bool touched = false;
    EXPECT_EQ(count(Seg(5, 5, 100, 5), touched), 4);
    EXPECT_FALSE(touched);
    EXPECT_EQ(count(Seg(20, 5, 100, 5), touched), 0);
    EXPECT_EQ(count(Seg(5, 5, -100, 5), touched), 4);  // any direction: the same winding
    // The outline run clockwise counts negative.
    std::reverse(std::begin(sq), std::end(sq));
    EXPECT_EQ(count(Seg(5, 5, 100, 5), touched), -4);
    std::reverse(std::begin(sq), std::end(sq));
    // Through a corner: two halves of 2.
    EXPECT_EQ(count(Seg(5, 5, 15, 15), touched), 4);
    // From a point on the outline: touched.
    touched = false;
    count(Seg(10, 5, 100, 5), touched);
    EXPECT_TRUE(touched);

    // A round outline of four large cubics.
    const double k = 0.5522847498 * 500;
    GR_Bezier2d arcs[] = {
        Curve({{500, 0}, {500, k}, {k, 500}, {0, 500}}),
        Curve({{0, 500}, {-k, 500}, {-500, k}, {-500, 0}}),
        Curve({{-500, 0}, {-500, -k}, {-k, -500}, {0, -500}}),
        Curve({{0, -500}, {k, -500}, {500, -k}, {500, 0}}),
    };
    int c = 0;
    double minRatio = 1.0;
    for (const GR_Bezier2d& a : arcs)
        c += a.RecursiveCountDirectedIntersections(Seg(10, 20, 2000, 20), touched, minRatio);
    EXPECT_EQ(c, 4);
    // minRatio is the nearest hit as a fraction of the ray, which is 1990 long. At y = 20 the
    // circle is at x of about 499.6, some 490 from the ray's start at x = 10.
    EXPECT_NEAR(minRatio * 1990.0, 490.0, 2.0);
}

TEST(BezierCurve, OrderedSearches)
{
    // A line crossing a wave three times.
    GR_Bezier2d line = Curve({{0, 0}, {1000, 0}});
    GR_Bezier2d wave = Curve({{0, -300}, {300, 900}, {700, -900}, {1000, 350}});
    std::vector<I> all;
    ASSERT_EQ(line.GetIntersections(wave, all), 3);

    I ref, out;
    // The reference ratio is a bound the result must lie beyond, and the ratio in out is the best
    // so far, which the result must beat. Both have to be set before each search.
    ref.first.ratio = 0.0;
    out.first.ratio = 1.0;
    ASSERT_TRUE(line.GetMinIntersection(wave, ref, out));
    EXPECT_EQ(out.first.ratio, all[0].first.ratio);
    // Taking the last hit as the reference steps on to the next one. Out is then put back to 1,
    // since its old ratio would shut out anything later.
    ref = out;
    out = I();
    out.first.ratio = 1.0;
    ASSERT_TRUE(line.GetMinIntersection(wave, ref, out));
    EXPECT_EQ(out.first.ratio, all[1].first.ratio);

    ref = I();
    // The max search mirrors this: it starts from the end, and out begins at 0.
    ref.first.ratio = 1.0;
    out = I();
    out.first.ratio = 0.0;
    ASSERT_TRUE(line.GetMaxIntersection(wave, ref, out));
    EXPECT_EQ(out.first.ratio, all[2].first.ratio);

    // Reference at the end: a min search finds nothing and leaves out alone.
    ref.first.ratio = 1.0;
    out = I();
    out.first.ratio = 7.0;
    EXPECT_FALSE(line.GetMinIntersection(wave, ref, out));
    EXPECT_EQ(out.first.ratio, 7.0);
}

class RejectAll : public GR_Bezier2d::GapTest {
public:
    bool IsValid(I&) const override
    {
        ++asked;
        return false;
    }
    // IsValid is const in the base class, so the counter must be mutable to be changed there.
    mutable int asked = 0;
};

TEST(BezierCurve, GapSearches)
{
    // The min search takes a gap on the right of the first curve (met turning
    // counterclockwise from its backward direction), the max search one on its left.
    GR_Bezier2d a = Curve({{0, 0}, {100, 0}});
    GR_Bezier2d b = Curve({{50, -1}, {50, -100}});
    GR_Bezier2d above = Curve({{50, 1}, {50, 100}});
    I ref, out;
    ref.first.ratio = 0.0;
    out.first.ratio = 1.0;
    EXPECT_FALSE(a.GetMinIntersection(b, ref, out));
    // The second curve starts 1 unit below the middle of the first, so a limit of 0.5 is too short
    // and 2 reaches it.
    EXPECT_FALSE(a.GetMinGap(b, ref, 0.5, GR_Bezier2d::GapTest(), out));
    ASSERT_TRUE(a.GetMinGap(b, ref, 2.0, GR_Bezier2d::GapTest(), out));
    EXPECT_EQ(out.first.ratio, 0.5);
    EXPECT_EQ(out.gapLengthSq, 1.0);
    // The gap vector runs from the first curve to the second.
    EXPECT_EQ(out.gap, GR_Vector2d(0, -1));
    out = I();
    out.first.ratio = 1.0;
    EXPECT_FALSE(a.GetMinGap(above, ref, 2.0, GR_Bezier2d::GapTest(), out));

    RejectAll reject;
    out = I();
    out.first.ratio = 1.0;
    EXPECT_FALSE(a.GetMinGap(b, ref, 2.0, reject, out));
    // The one candidate was offered to the test and refused, so the search reports no gap.
    EXPECT_EQ(reject.asked, 1);

    ref.first.ratio = 1.0;
    out = I();
    out.first.ratio = 0.0;
    EXPECT_FALSE(a.GetMaxGap(b, ref, 2.0, GR_Bezier2d::GapTest(), out));
    ASSERT_TRUE(a.GetMaxGap(above, ref, 2.0, GR_Bezier2d::GapTest(), out));
    EXPECT_EQ(out.first.ratio, 0.5);
    EXPECT_EQ(out.gap, GR_Vector2d(0, 1));
}

TEST(BezierCurve, NonFiniteCurvesStopHalving)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Two of these points are finite, yet squaring 1e300 already overflows a double. Most results
    // below go unchecked: what matters is that each call returns instead of halving without end.
    for (GR_Point2d bad : {GR_Point2d(inf, 0), GR_Point2d(nan, 5), GR_Point2d(1e300, -1e300), GR_Point2d(1e20, 1e20)}) {
        GR_Bezier2d c = Curve({{0, 0}, bad, {100, 100}, {200, 0}});
        GR_Segment2d::PointInfo info;
        c.EvaluateAndRound(0.3, info);
        c.GetFromTangent();
        c.GetToTangent();
        std::vector<I> out;
        c.GetIntersections(Seg(0, 50, 200, 50), out);
        c.GetIntersections(c, out);
        c.GetIntersections(out);
        double d = 1e300, t;
        c.GetClosestPoint({5, 5}, d, t);
        bool touched;
        double mr = 1;
        c.RecursiveCountDirectedIntersections(Seg(5, 5, 500, 5), touched, mr);
        // A curve holding an infinite or NaN point must not report itself finite.
        EXPECT_FALSE(c.IsFinite() && !bad.IsFinite());
    }
}

// ---- independent check against lib2geom ----

TEST(BezierCurveReference, EvaluationAndSubdivisionAgreeWithLib2geom)
{
    // The fixed seed gives the same curves on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (int iter = 0; iter < 300; ++iter) {
        GR_Point2d p[4];
        for (GR_Point2d& q : p)
            q = GR_Point2d(coord(rng), coord(rng));
        // Odd rounds test cubics, even rounds quadratics made of the first three points.
        GR_Bezier2d ours = iter % 2 ? Curve({p[0], p[1], p[2], p[3]}) : Curve({p[0], p[1], p[2]});
        std::vector<Geom::Point> gp;
        for (unsigned i = 0; i <= ours.GetDegree(); ++i)
            gp.emplace_back(p[i].x, p[i].y);
        Geom::BezierCurve* ref = Geom::BezierCurve::create(gp);
        for (int k = 0; k < 5; ++k) {
            double u = param(rng);
            GR_Point2d a = ours.Evaluate(u);
            Geom::Point b = ref->pointAt(u);
            EXPECT_NEAR(a.x, b[Geom::X], 1e-9);
            EXPECT_NEAR(a.y, b[Geom::Y], 1e-9);
        }
        double u = param(rng);
        GR_Bezier2d l, r;
        ours.Split(u, l, r);
        Geom::Curve* gl = ref->portion(0.0, u);
        Geom::Curve* gr = ref->portion(u, 1.0);
        // Portions come back as general curves; the cast is needed to reach their control points.
        auto* bl = dynamic_cast<Geom::BezierCurve*>(gl);
        auto* br = dynamic_cast<Geom::BezierCurve*>(gr);
        ASSERT_TRUE(bl && br);
        ASSERT_EQ(bl->order(), ours.GetDegree());
        for (unsigned i = 0; i <= ours.GetDegree(); ++i) {
            EXPECT_NEAR(l.GetPoint(i).x, bl->controlPoint(i)[Geom::X], 1e-9);
            EXPECT_NEAR(l.GetPoint(i).y, bl->controlPoint(i)[Geom::Y], 1e-9);
            EXPECT_NEAR(r.GetPoint(i).x, br->controlPoint(i)[Geom::X], 1e-9);
            EXPECT_NEAR(r.GetPoint(i).y, br->controlPoint(i)[Geom::Y], 1e-9);
        }
        // Truncation in place gives the same pieces as the split.
        GR_Bezier2d tf = ours, tt = ours;
        // TruncateFrom keeps the front piece and so matches l, TruncateTo keeps the back piece and
        // matches r.
        tf.TruncateFrom(u);
        tt.TruncateTo(u);
        for (unsigned i = 0; i <= ours.GetDegree(); ++i) {
            EXPECT_NEAR(tf.GetPoint(i).x, l.GetPoint(i).x, 1e-9);
            EXPECT_NEAR(tt.GetPoint(i).y, r.GetPoint(i).y, 1e-9);
        }
        // The caller owns what create and portion return.
        delete gl;
        delete gr;
        delete ref;
    }
}

}  // namespace
