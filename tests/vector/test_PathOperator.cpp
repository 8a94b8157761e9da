#include "vector/geometry/GR_BezierPath2dOperator.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Op = GR_BezierPath2dOperator;
const double kPi = std::acos(-1.0);

TEST(PathOperator, SmoothingFilter)
{
    GR_BezierPath2d p = MakePath({{0, 0}, {1, 1}, {2, 0}});
    GR_BezierPath2d q = p;
    Op::Smooth(q, 0);
    EXPECT_EQ(q, p);
    Op::Smooth(q, 1);
    EXPECT_EQ(q, MakePath({{0, 0}, {1, 0.5}, {2, 0}}));

    GR_BezierPath2d two = MakePath({{0, 0}, {5, 5}});
    Op::Smooth(two, 3);
    EXPECT_EQ(two, MakePath({{0, 0}, {5, 5}}));
    GR_BezierPath2d empty;
    Op::Smooth(empty, 2);
    EXPECT_EQ(empty.GetNumPoints(), 0u);

    // Each pass uses the values from its start: a spike spreads evenly, and
    // a second pass spreads it again.
    GR_BezierPath2d spike = MakePath({{0, 0}, {1, 0}, {2, 4}, {3, 0}, {4, 0}});
    Op::Smooth(spike, 1);
    EXPECT_EQ(spike, MakePath({{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 0}}));
    Op::Smooth(spike, 1);
    EXPECT_EQ(spike, MakePath({{0, 0}, {1, 1}, {2, 1.5}, {3, 1}, {4, 0}}));
    // Control points take part as well.
    GR_BezierPath2d curve = MakePath({{0, 0}, Ctl(1, 4), Ctl(2, 4), {3, 0}});
    Op::Smooth(curve, 1);
    EXPECT_EQ(curve.GetPoint(1), GR_Point2d(1, 3));
    EXPECT_EQ(curve.GetPoint(2), GR_Point2d(2, 3));
}

TEST(PathOperator, Resampling)
{
    std::vector<GR_Point2d> in = {{0, 0}, {10, 4}}, out;
    Op::Interpolate(3.0, in, out);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {2.5, 1}, {5, 2}, {7.5, 3}, {10, 4}}));
    // No sub-step longer than the step along either axis.
    in = {{0, 0}, {1, 9}, {-7, 9.5}, {-7, 9.5}};
    Op::Interpolate(2.0, in, out);
    ASSERT_EQ(out.front(), in.front());
    ASSERT_EQ(out.back(), in.back());
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_LE(std::fabs(out[i + 1].x - out[i].x), 2.0);
        EXPECT_LE(std::fabs(out[i + 1].y - out[i].y), 2.0);
    }
    // floor(9/2)+1 = 5 parts, floor(8/2)+1 = 5 parts, 1 part for the repeat.
    EXPECT_EQ(out.size(), 5u + 5u + 1u + 1u);
    // A step of 0 or below copies.
    Op::Interpolate(0.0, in, out);
    EXPECT_EQ(out, in);
    Op::Interpolate(-1.0, in, out);
    EXPECT_EQ(out, in);

    // Into a path: cleared, all on-curve.
    GR_BezierPath2d path = MakePath({{7, 7}, Ctl(8, 8), {9, 9}});
    Op::Interpolate(3.0, std::vector<GR_Point2d>{{0, 0}, {10, 4}}, path);
    EXPECT_EQ(path, MakePath({{0, 0}, {2.5, 1}, {5, 2}, {7.5, 3}, {10, 4}}));
    Op::Interpolate(0.0, std::vector<GR_Point2d>{{0, 0}, {10, 4}}, path);
    EXPECT_EQ(path, MakePath({{0, 0}, {10, 4}}));

    // From a path: every stored point takes part and the last on-curve point closes it.
    GR_BezierPath2d curve = MakePath({{0, 0}, Ctl(6, 0), {6, 3}});
    Op::Interpolate(3.0, curve, out);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {6, 1.5}, {6, 3}}));
    Op::Interpolate(0.0, curve, out);
    EXPECT_EQ(out, (std::vector<GR_Point2d>{{0, 0}, {6, 0}, {6, 3}}));
}

TEST(PathOperator, BinomialTable)
{
    EXPECT_EQ(Op::GetBinomialCoefficient(3, 1), 3);
    EXPECT_EQ(Op::GetBinomialCoefficient(4, 2), 6);
    EXPECT_EQ(Op::GetBinomialCoefficient(0, 0), 1);
    EXPECT_EQ(Op::GetBinomialCoefficient(10, 3), 120);
    EXPECT_EQ(Op::GetBinomialCoefficient(33, 16), 1166803110);
    const int rows = Op::GetBinomialRowCount();
    EXPECT_GE(rows, 34);
    Op::GetBinomialCoefficient(5, 2);
    Op::GetBinomialCoefficient(3, 0);
    EXPECT_EQ(Op::GetBinomialRowCount(), rows);
    for (int n = 1; n < 20; ++n)
        for (int k = 1; k < n; ++k)
            EXPECT_EQ(Op::GetBinomialCoefficient(n, k),
                      Op::GetBinomialCoefficient(n - 1, k - 1) + Op::GetBinomialCoefficient(n - 1, k));
    EXPECT_EQ(Op::GetBinomialCoefficient(3, 4), 0);
    EXPECT_EQ(Op::GetBinomialCoefficient(-1, 0), 0);
    // Past the 32-bit range the entries saturate.
    EXPECT_EQ(Op::GetBinomialCoefficient(40, 20), INT32_MAX);
}

GR_Bezier2d Cubic(GR_Point2d a, GR_Point2d b, GR_Point2d c, GR_Point2d d)
{
    GR_Bezier2d k(3);
    k.SetPoint(0, a);
    k.SetPoint(1, b);
    k.SetPoint(2, c);
    k.SetPoint(3, d);
    return k;
}

TEST(PathOperator, DegreeReducer)
{
    Op::DegreeReducer reducer(2, 100.0);
    // Evenly spaced control points on a line: no cut, one quadratic.
    GR_Bezier2d line = Cubic({0, 0}, {10, 20}, {20, 40}, {30, 60});
    EXPECT_EQ(reducer.GetNumDivisions(line), 0);
    GR_BezierPath2d out;
    reducer.SetMaxDegree(line, out);
    ASSERT_EQ(out.GetNumPointsOnCurve(), 2u);
    EXPECT_EQ(out.GetDegree(0), 2u);
    EXPECT_EQ(out.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(out.GetToPoint(), GR_Point2d(30, 60));

    // Cuts: v = P0 − 3P1 + 3P2 − P3, n = floor((|v|·(3 − 2)/100)^(1/3)).
    GR_Bezier2d s = Cubic({0, 0}, {0, 3000}, {1000, -3000}, {1000, 0});
    double L = std::hypot(0 - 0 + 3000 - 1000, 0 - 9000 - 9000 - 0);
    int n = int(std::floor(std::pow(L / 100.0, 1.0 / 3.0)));
    EXPECT_EQ(reducer.GetNumDivisions(s), n);
    ASSERT_GT(n, 1);
    out.Clear();
    reducer.SetMaxDegree(s, out);
    ASSERT_EQ(out.GetNumPointsOnCurve(), unsigned(n + 2));
    for (unsigned k = 0; k + 1 < out.GetNumPointsOnCurve(); ++k) {
        EXPECT_EQ(out.GetDegree(k), 2u);
        // The pieces join at the curve's points a/(n+1).
        GR_Point2d on = s.Evaluate(double(k) / (n + 1));
        EXPECT_NEAR(out.GetFromPoint(int(k)).GetDistance(on), 0.0, 1e-3);
    }
    // Each quadratic stays near its piece of the cubic.
    for (unsigned k = 0; k + 1 < out.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d q(2);
        out.GetBezier(int(k), q);
        for (int i = 0; i <= 10; ++i) {
            double t = (k + i / 10.0) / (n + 1);
            EXPECT_LT(q.Evaluate(i / 10.0).GetDistance(s.Evaluate(t)), 100.0);
        }
    }

    // Enough degree: appended unchanged.
    Op::DegreeReducer keep(3, 100.0);
    out.Clear();
    keep.SetMaxDegree(s, out);
    EXPECT_EQ(out, MakePath({{0, 0}, Ctl(0, 3000), Ctl(1000, -3000), {1000, 0}}));

    // A whole path, appended without clearing; returns the input's on-curve count.
    GR_BezierPath2d path = MakePath({{0, 0}, Ctl(0, 3000), Ctl(1000, -3000), {1000, 0}, {2000, 0}});
    GR_BezierPath2d into = MakePath({{-5, 0}, {0, 0}});
    EXPECT_EQ(reducer.ComputeApproximation(path, into), 3);
    EXPECT_EQ(into.GetNumPointsOnCurve(), unsigned(2 + n + 1 + 1));
    EXPECT_EQ(into.GetFromPoint(), GR_Point2d(-5, 0));
    EXPECT_EQ(into.GetToPoint(), GR_Point2d(2000, 0));
    EXPECT_EQ(into.GetDegree(into.GetNumPointsOnCurve() - 2), 1u);
}

TEST(PathOperator, SmoothAndFit)
{
    // A noisy circle of radius 100 drawn as a polyline.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.8);
    GR_BezierPath2d noisy;
    for (int i = 0; i <= 400; ++i) {
        double a = 2 * kPi * i / 400;
        noisy.Append(GR_Point2d(100 * std::cos(a) + noise(rng), 100 * std::sin(a) + noise(rng)), true);
    }
    GR_BezierPath2d out;
    Op::SmoothAndFit(out, noisy, 4, 1.0);
    ASSERT_GE(out.GetNumPointsOnCurve(), 2u);
    for (unsigned k = 0; k + 1 < out.GetNumPointsOnCurve(); ++k)
        EXPECT_EQ(out.GetDegree(k), 3u);
    // Smoothing keeps the ends; the fit stays near the circle and uses few cubics.
    EXPECT_EQ(out.GetFromPoint(), noisy.GetFromPoint());
    EXPECT_EQ(out.GetToPoint(), noisy.GetToPoint());
    EXPECT_LT(out.GetNumPointsOnCurve(), 40u);
    for (unsigned k = 0; k + 1 < out.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d c(3);
        out.GetBezier(int(k), c);
        for (int i = 0; i <= 20; ++i)
            EXPECT_NEAR(c.Evaluate(i / 20.0).GetDistance(), 100.0, 4.0);
    }

    // A curved input is flattened and resampled first.
    GR_BezierPath2d curved = MakePath({{0, 0}, Ctl(100, 200), Ctl(200, -200), {300, 0}});
    Op::SmoothAndFit(out, curved, 0, 0.5);
    EXPECT_EQ(out.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(out.GetToPoint(), GR_Point2d(300, 0));
    // Flattening at scale 0.5 keeps within about a unit of the curve, the fit
    // within half a unit of the flattened points.
    GR_Bezier2d truth(3);
    curved.GetBezier(0, truth);
    std::vector<GR_Point2d> dense;
    for (int i = 0; i <= 4000; ++i)
        dense.push_back(truth.Evaluate(i / 4000.0));
    for (unsigned k = 0; k + 1 < out.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d c(3);
        out.GetBezier(int(k), c);
        for (int i = 0; i <= 20; ++i) {
            GR_Point2d q = c.Evaluate(i / 20.0);
            double best = HUGE_VAL;
            for (size_t j = 0; j + 1 < dense.size(); ++j)
                best = std::min(best, GR_Segment2d(dense[j], dense[j + 1]).GetDistance(q));
            EXPECT_LE(best, 1.5);
        }
    }
}

}  // namespace

namespace {
// The points' bits and the on-curve indexes, as a list to compare.
std::vector<uint64_t> Layout(const GR_BezierPath2d& p)
{
    std::vector<uint64_t> out;
    for (unsigned i = 0; i < p.GetNumPoints(); ++i) {
        const GR_Point2d q = p.GetPoint(i);
        const float xy[2] = {float(q.x), float(q.y)};
        uint64_t bits = 0;
        std::memcpy(&bits, xy, sizeof bits);
        out.push_back(bits);
    }
    out.push_back(~uint64_t(0));
    for (unsigned k = 0; k < p.GetNumPointsOnCurve(); ++k)
        out.push_back(p.GetOnCurveIndex(k));
    return out;
}
} // namespace

TEST(PathOperator, TruncatedCopyMatchesTruncation)
{
    // A polyline as read (of uniform degree), one with its index list, and
    // paths mixing lines, quadratics and cubics.
    std::vector<GR_BezierPath2d> paths(4);
    paths[0].AssignPolyline(6, [](size_t i) { return GR_Point2d(10.3 * double(i), i % 2 ? 7.7 : -3.1); });
    for (int i = 0; i < 4; ++i)
        paths[1].Append(GR_Point2d(1.0 + 3.0 * i, 2.0 - i * i), true);
    const std::pair<GR_Point2d, bool> mixed[] = {
        {{0.0, 0.0}, true},   {{4.0, 9.0}, false},  {{8.0, 1.0}, true},   {{11.0, 5.0}, true},
        {{13.0, -4.0}, false}, {{17.0, 8.0}, false}, {{20.0, 0.5}, true}, {{23.0, 3.25}, true}};
    for (const auto& [p, on] : mixed)
        paths[2].Append(p, on);
    paths[3].Append(GR_Point2d(-2.0, 1.0), true);
    paths[3].Append(GR_Point2d(0.5, 6.0), false);
    paths[3].Append(GR_Point2d(3.0, 1.0), true);
    const double cuts[][2] = {{0.0, 0.37},  {0.37, 0.81}, {0.81, 0.37}, {0.25, 1.0}, {0.0, 1.0},  {1.0, 2.5},
                              {0.5, 2.5},   {0.5, 2.0},   {1.0, 2.0},   {2.0, 1.0},  {1.75, 1.75}, {2.0, 2.0},
                              {0.125, 4.9}, {3.2, 5.0},   {0.0, 5.0},   {4.5, 1.5},  {0.0, 0.0},  {3.0, 3.5}};
    for (std::size_t p = 0; p < paths.size(); ++p) {
        const double last = double(paths[p].GetNumPointsOnCurve() - 1);
        for (const auto& cut : cuts) {
            const double a = cut[0], b = cut[1];
            if (std::max(a, b) > last)
                continue;
            GR_BezierPath2d want = paths[p];
            want.Truncate(a, b);
            // Into a path holding something of its own, and of uniform degree.
            GR_BezierPath2d got;
            got.AssignPolyline(3, [](size_t i) { return GR_Point2d(double(i), 1.0); });
            Op::AssignTruncated(got, paths[p], a, b);
            EXPECT_EQ(Layout(got), Layout(want)) << "path " << p << " from " << a << " to " << b;
            EXPECT_EQ(got.GetUniformDegree(), want.GetUniformDegree()) << "path " << p << " from " << a << " to " << b;
        }
    }
}
