#include "vector/geometry/GR_BezierDiscretizer.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr auto O = GR_Constants::Open;
constexpr auto C = GR_Constants::Closed;

GR_Bezier2d Curve(std::initializer_list<GR_Point2d> pts, GR_Constants::Boundary from = C,
                  GR_Constants::Boundary to = C)
{
    GR_Bezier2d c(unsigned(pts.size() - 1), from, to);
    unsigned i = 0;
    for (const GR_Point2d& p : pts)
        c.SetPoint(i++, p);
    return c;
}

// The flattened points lie on the curve in order; returns the largest distance
// of the curve from the chord between consecutive points, measured on a dense
// sampling of the curve.
struct ChordReport {
    double maxDeviation = 0;
    double maxOffCurve = 0;
    bool ordered = true;
};

ChordReport MeasureChords(const GR_Bezier2d& c, const std::vector<GR_Point2d>& pts)
{
    const int N = 20000;
    std::vector<GR_Point2d> dense(N + 1);
    for (int i = 0; i <= N; ++i)
        dense[size_t(i)] = c.Evaluate(double(i) / N);
    ChordReport r;
    std::vector<int> at;
    int from = 0;
    for (const GR_Point2d& p : pts) {
        int best = from;
        double bestD = 1e300;
        for (int i = from; i <= N; ++i) {
            double d = p.GetDistance(dense[size_t(i)]);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        // Refine the distance to the curve near the nearest sample.
        double lo = std::max(0, best - 1) / double(N), hi = std::min(N, best + 1) / double(N);
        for (int k = 0; k < 60; ++k) {
            double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (p.GetDistance(c.Evaluate(m1)) < p.GetDistance(c.Evaluate(m2)))
                hi = m2;
            else
                lo = m1;
        }
        r.maxOffCurve = std::max(r.maxOffCurve, p.GetDistance(c.Evaluate((lo + hi) / 2)));
        if (!at.empty() && best < at.back())
            r.ordered = false;
        at.push_back(best);
        from = std::max(0, best - 2);
    }
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        GR_Segment2d chord(pts[k], pts[k + 1]);
        for (int i = at[k]; i <= at[k + 1]; ++i)
            r.maxDeviation = std::max(r.maxDeviation, chord.GetDistance(dense[size_t(i)]));
    }
    return r;
}

// Fewest points of a uniform parameter subdivision whose chords stay within tol.
int UniformCount(const GR_Bezier2d& c, double tol)
{
    for (int n = 1; n < 100000; n *= 2) {
        std::vector<GR_Point2d> pts;
        for (int i = 0; i <= n; ++i)
            pts.push_back(c.Evaluate(double(i) / n));
        double dev = 0;
        for (int i = 0; i < n; ++i) {
            GR_Segment2d chord(pts[size_t(i)], pts[size_t(i) + 1]);
            for (int j = 1; j < 8; ++j)
                dev = std::max(dev, chord.GetDistance(c.Evaluate((i + j / 8.0) / n)));
        }
        if (dev <= tol)
            return n + 1;
    }
    return 100000;
}

TEST(Flattening, StraightSegmentsGiveTheirEnds)
{
    GR_BezierDiscretizer d(1.0);
    std::vector<GR_Point2d> out;
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {100, 50}}), out), 2);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {100, 50}}));
    out.clear();
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {100, 50}}, O, C), out), 1);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{100, 50}}));
    out.clear();
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {100, 50}}, C, O), out), 1);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}}));
    out.clear();
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {100, 50}}, O, O), out), 0);
}

TEST(Flattening, ShortCurvesGiveOnlyTheirEnds)
{
    // Control polygon 15, chord 5: at scale 0.1 the sum is 2.
    GR_Bezier2d c = Curve({{0, 0}, {0, 5}, {5, 5}, {5, 0}});
    GR_BezierDiscretizer d(0.1);
    std::vector<GR_Point2d> out;
    EXPECT_EQ(d.Discretize(c, out), 2);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {5, 0}}));
    // A little larger and the curve gets inner points.
    GR_BezierDiscretizer finer(0.2);
    out.clear();
    EXPECT_GT(finer.Discretize(c, out), 2);
    EXPECT_EQ(out.front(), GR_Point2d(0, 0));
    EXPECT_EQ(out.back(), GR_Point2d(5, 0));
}

TEST(Flattening, EndKindsDecideTheEnds)
{
    GR_Bezier2d c = Curve({{0, 0}, {30, 90}, {70, -60}, {100, 10}});
    GR_BezierDiscretizer d(1.0);
    std::vector<GR_Point2d> both;
    int n = d.Discretize(c, both);
    ASSERT_GT(n, 4);
    EXPECT_EQ(both.front(), c.GetPoint(0));
    EXPECT_EQ(both.back(), c.GetPoint(3));
    std::vector<GR_Point2d> inner;
    c.SetFromEnd(O);
    c.SetToEnd(O);
    EXPECT_EQ(d.Discretize(c, inner), n - 2);
    EXPECT_EQ(inner, std::vector<GR_Point2d>(both.begin() + 1, both.end() - 1));
    // Appends without clearing.
    EXPECT_EQ(d.Discretize(c, inner), n - 2);
    EXPECT_EQ(inner.size(), size_t(2 * (n - 2)));
}

TEST(Flattening, ThresholdsGivenEqualToTheDefaults)
{
    double t[3] = {0.15, 0.5, 0.9};
    GR_BezierDiscretizer a(2.0), b(2.0, t);
    GR_Bezier2d c = Curve({{0, 0}, {10, 80}, {90, 80}, {100, 0}});
    std::vector<GR_Point2d> pa, pb;
    a.Discretize(c, pa);
    b.Discretize(c, pb);
    EXPECT_EQ(pa, pb);
    // Coarser thresholds give fewer points.
    double coarse[3] = {1.5, 5, 9};
    GR_BezierDiscretizer k(2.0, coarse);
    std::vector<GR_Point2d> pk;
    k.Discretize(c, pk);
    EXPECT_LT(pk.size(), pa.size());
}

TEST(Flattening, InitAndWalkOfOneCurve)
{
    GR_Bezier2d c = Curve({{0, 0}, {50, 100}, {100, 0}});
    GR_BezierDiscretizer d(1.0);
    std::vector<GR_Point2d> expected;
    d.Discretize(c, expected);
    d.Init(c);
    std::vector<GR_Point2d> walked;
    GR_Point2d p;
    while (d.GetNextPoint(p))
        walked.push_back(p);
    EXPECT_EQ(walked, expected);
    EXPECT_FALSE(d.GetNextPoint(p));
    EXPECT_EQ(d.GetPoints(), expected);
}

// A random quadratic, or a cubic with a convex control polygon: curves
// without inflections, on which the deviation at the middle of a step pair
// bounds the deviation of the whole pair.
GR_Bezier2d ConvexCurve(std::mt19937& rng, bool quadratic)
{
    std::uniform_real_distribution<double> coord(-200, 200);
    std::uniform_real_distribution<double> turn(0.05, 0.9);
    std::uniform_real_distribution<double> len(20, 200);
    if (quadratic)
        return Curve({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}});
    GR_Point2d p0(coord(rng), coord(rng));
    double a = turn(rng) * 7;
    GR_Point2d p1 = p0 + GR_Vector2d(std::cos(a), std::sin(a)) * len(rng);
    a += turn(rng);
    GR_Point2d p2 = p1 + GR_Vector2d(std::cos(a), std::sin(a)) * len(rng);
    a += turn(rng);
    GR_Point2d p3 = p2 + GR_Vector2d(std::cos(a), std::sin(a)) * len(rng);
    return Curve({p0, p1, p2, p3});
}

// Every point is on the curve, in order, the first one exactly; on curves
// without inflections no chord strays farther than a unit of scaled length.
TEST(Flattening, ChordDeviationWithinTheThresholds)
{
    std::mt19937 rng(42);
    for (int i = 0; i < 60; ++i) {
        GR_Bezier2d c = ConvexCurve(rng, i % 4 == 3);
        for (double scale : {0.05, 0.5, 2.0, 16.0}) {
            GR_BezierDiscretizer d(scale);
            std::vector<GR_Point2d> pts;
            int n = d.Discretize(c, pts);
            ASSERT_EQ(size_t(n), pts.size());
            ASSERT_GE(n, 2);
            EXPECT_EQ(pts.front(), c.GetPoint(0));
            // The end is the curve's own point, or the differenced one when a
            // step lands on it.
            EXPECT_LT(pts.back().GetDistance(c.GetToPoint()), 1e-9);
            ChordReport r = MeasureChords(c, pts);
            EXPECT_TRUE(r.ordered) << i << " " << scale;
            EXPECT_LT(r.maxOffCurve, 1e-6) << i << " " << scale;
            EXPECT_LE(r.maxDeviation * scale, 1.0) << i << " " << scale;
        }
    }
}

// Any cubic, inflections and loops included: the points stay on the curve in
// order and their count stays within a small factor of the uniform
// subdivision whose chords keep within a quarter unit of scaled length.
TEST(Flattening, PointCountsFollowTheBending)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-200, 200);
    for (int i = 0; i < 40; ++i) {
        GR_Bezier2d c = Curve({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)},
                               {coord(rng), coord(rng)}});
        int previous = 0;
        for (double scale : {0.05, 0.5, 2.0, 16.0}) {
            GR_BezierDiscretizer d(scale);
            std::vector<GR_Point2d> pts;
            int n = d.Discretize(c, pts);
            ChordReport r = MeasureChords(c, pts);
            EXPECT_TRUE(r.ordered) << i << " " << scale;
            EXPECT_LT(r.maxOffCurve, 1e-6) << i << " " << scale;
            EXPECT_LE(n, 2 * UniformCount(c, 0.25 / scale) + 2) << i << " " << scale;
            // A larger scale never gives fewer points.
            EXPECT_GE(n, previous) << i << " " << scale;
            previous = n;
        }
    }
    // A straight cubic gets no more points at a larger scale.
    GR_Bezier2d line = Curve({{0, 0}, {30, 30}, {60, 60}, {100, 100}});
    GR_BezierDiscretizer d(64.0);
    std::vector<GR_Point2d> pts;
    EXPECT_LE(d.Discretize(line, pts), 3);
}

TEST(Flattening, CuspAndDegenerateCurvesEnd)
{
    GR_BezierDiscretizer d(4.0);
    std::vector<GR_Point2d> out;
    // A cusp: the curve stops and turns back.
    EXPECT_GE(d.Discretize(Curve({{0, 0}, {100, 100}, {0, 100}, {100, 0}}), out), 3);
    out.clear();
    // All points equal.
    EXPECT_EQ(d.Discretize(Curve({{5, 5}, {5, 5}, {5, 5}, {5, 5}}), out), 2);
    out.clear();
    // Coordinates too far or not finite give the ends only.
    const double inf = HUGE_VAL;
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {inf, 0}, {1, 1}, {2, 0}}), out), 2);
    out.clear();
    EXPECT_EQ(d.Discretize(Curve({{0, 0}, {1e300, 0}, {-1e300, 1}, {2, 0}}), out), 2);
    out.clear();
    // Large coordinates with a stationary start.
    GR_Bezier2d far = Curve({{1e7, 1e7}, {1e7, 1e7}, {1e7 + 50, 1e7 + 80}, {1e7 + 100, 1e7}});
    int n = d.Discretize(far, out);
    EXPECT_GT(n, 3);
    EXPECT_LE(MeasureChords(far, out).maxDeviation * 4.0, 1.0);
}

TEST(Flattening, PathFlattenedOnceAndWalked)
{
    GR_BezierPath2d poly = MakePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    GR_BezierPathDiscretizer d(1.0);
    std::vector<GR_Point2d> out;
    EXPECT_EQ(d.Discretize(poly, out), 4);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));

    d.Init(poly);
    std::vector<GR_Point2d> walked;
    GR_Point2d p;
    while (d.GetNextPoint(p))
        walked.push_back(p);
    EXPECT_EQ(walked, (std::vector<GR_Point2d>{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}));
    EXPECT_FALSE(d.GetNextPoint(p));

    GR_BezierPath2d single = MakePath({{3, 4}});
    out.clear();
    EXPECT_EQ(d.Discretize(single, out), 0);
    EXPECT_TRUE(out.empty());
    d.Init(single);
    EXPECT_FALSE(d.GetNextPoint(p));
    GR_BezierPath2d empty;
    d.Init(empty);
    EXPECT_FALSE(d.GetNextPoint(p));
}

TEST(Flattening, PathWithCurvesMatchesItsSegments)
{
    GR_BezierPath2d path = MakePath({{0, 0}, Ctl(20, 60), Ctl(60, 60), {80, 0.3}, Ctl(120, -50), {160, 0.7},
                                     {200, 10.1}});
    GR_BezierPathDiscretizer d(3.0);
    std::vector<GR_Point2d> out;
    int n = d.Discretize(path, out);
    ASSERT_EQ(size_t(n), out.size());
    // The last point is the stored last on-curve point, exactly.
    EXPECT_EQ(out.back(), path.GetToPoint());
    // Each segment flattened alone, junctions once.
    std::vector<GR_Point2d> expected;
    GR_BezierDiscretizer cd(3.0);
    for (int k = 0; k < 3; ++k) {
        GR_Bezier2d c(3, C, C);
        path.GetBezier(k, c);
        cd.Discretize(c, expected);
        expected.pop_back();
    }
    expected.push_back(path.GetToPoint());
    EXPECT_EQ(out, expected);

    // The walk hands out every segment with both ends; reusing the walker
    // for another path starts afresh.
    std::vector<GR_Point2d> walked;
    GR_Point2d p;
    for (int round = 0; round < 2; ++round) {
        walked.clear();
        d.Init(path);
        while (d.GetNextPoint(p))
            walked.push_back(p);
        EXPECT_EQ(walked.size(), out.size() + 2);
    }
    EXPECT_EQ(walked.front(), out.front());
    EXPECT_EQ(walked.back(), out.back());
}

}  // namespace
