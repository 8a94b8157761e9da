#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"

#include "PathHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using Fitter = GR_BezierPath2dFitter;
const double kPi = std::acos(-1.0);

GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& pts)
{
    GR_BezierPath2d p;
    for (const GR_Point2d& q : pts)
        p.Append(q, true);
    return p;
}

std::vector<GR_Point2d> Wave(int n)
{
    std::vector<GR_Point2d> out;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / (n - 1);
        out.emplace_back(t * 400, 60 * std::sin(t * 3 * kPi));
    }
    return out;
}

std::vector<GR_Point2d> Spiral(int n)
{
    std::vector<GR_Point2d> out;
    for (int i = 0; i < n; ++i) {
        double a = 4 * kPi * i / (n - 1);
        double r = 40 + 25 * a;
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
}

std::vector<GR_Point2d> Circle(int n, double r)
{
    std::vector<GR_Point2d> out;
    for (int i = 0; i <= n; ++i) {
        double a = 2 * kPi * i / n;
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    out.back() = out.front();
    return out;
}

// Dense samples of every segment of a path.
std::vector<GR_Point2d> DenseSamples(const GR_BezierPath2d& path, int perSegment = 400)
{
    std::vector<GR_Point2d> out;
    unsigned n = path.GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k) {
        GR_Bezier2d c(3);
        path.GetBezier(int(k), c);
        for (int i = 0; i <= perSegment; ++i)
            out.push_back(c.Evaluate(double(i) / perSegment));
    }
    return out;
}

// Distances to a polyline up to a limit, through a grid of its segments:
// farther than the limit reads as infinite.
class NearSegments {
public:
    NearSegments(const std::vector<GR_Point2d>& poly, double limit) : m_poly(poly), m_cell(2 * limit)
    {
        for (size_t i = 0; i + 1 < poly.size(); ++i) {
            GR_Box2d box = GR_Segment2d(poly[i], poly[i + 1]).GetBox();
            for (long x = Cell(box.GetMin().x); x <= Cell(box.GetMax().x); ++x)
                for (long y = Cell(box.GetMin().y); y <= Cell(box.GetMax().y); ++y)
                    m_cells[{x, y}].push_back(i);
        }
    }
    double Distance(const GR_Point2d& p) const
    {
        double best = HUGE_VAL;
        for (long x = Cell(p.x) - 1; x <= Cell(p.x) + 1; ++x)
            for (long y = Cell(p.y) - 1; y <= Cell(p.y) + 1; ++y) {
                auto it = m_cells.find({x, y});
                if (it == m_cells.end())
                    continue;
                for (size_t i : it->second)
                    best = std::min(best, GR_Segment2d(m_poly[i], m_poly[i + 1]).GetDistance(p));
            }
        return best;
    }

private:
    long Cell(double v) const { return long(std::floor(v / m_cell)); }
    const std::vector<GR_Point2d>& m_poly;
    double m_cell;
    std::map<std::pair<long, long>, std::vector<size_t>> m_cells;
};

// Largest distance of a prepared point from the fitted path, and of the fitted
// path from the prepared polyline, both by dense sampling of the fit.
struct FitReport {
    double inputToFit = 0;
    double fitToInput = 0;
};

FitReport Measure(const std::vector<GR_Point2d>& prepared, const GR_BezierPath2d& fit, double limit)
{
    FitReport r;
    std::vector<GR_Point2d> dense = DenseSamples(fit);
    NearSegments toFit(dense, limit), toInput(prepared, limit);
    for (const GR_Point2d& p : prepared)
        r.inputToFit = std::max(r.inputToFit, toFit.Distance(p));
    for (const GR_Point2d& q : dense)
        r.fitToInput = std::max(r.fitToInput, toInput.Distance(q));
    return r;
}

bool AllCubic(const GR_BezierPath2d& p)
{
    unsigned n = p.GetNumPointsOnCurve();
    for (unsigned k = 0; k + 1 < n; ++k)
        if (p.GetDegree(k) != 3)
            return false;
    return n >= 2;
}

GR_Point2d AsStored(const GR_Point2d& p) { return GR_BezierPath2d::Point(p).Get(); }

TEST(Fitting, TinyInputs)
{
    Fitter f(1.0);
    GR_BezierPath2d out = MakePath({{9, 9}, {10, 10}});
    f.Fit(MakePath({{1, 2}}), out, false);
    EXPECT_EQ(out.GetNumPoints(), 0u);
    f.Fit(GR_BezierPath2d(), out, false);
    EXPECT_EQ(out.GetNumPoints(), 0u);

    // Three points, kept as they are: the straight segment between the ends.
    Fitter raw(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::AngleCornerDetection,
               Fitter::NoLinearInterpolation);
    raw.Fit(MakePath({{0, 0}, {5, 7}, {10, 0}}), out, false);
    EXPECT_EQ(out, MakePath({{0, 0}, {10, 0}}));
    // Resampling a short edge gives two points: a segment as well.
    f.Fit(MakePath({{0, 0}, {1, 1}}), out, false);
    EXPECT_EQ(out, MakePath({{0, 0}, {1, 1}}));
}

TEST(Fitting, ResamplingSplitsEdgesEvenly)
{
    Fitter f(1.0);
    GR_BezierPath2d poly;
    std::vector<int> corners;
    f.FindCorners(MakePath({{0, 0}, {10, 4}}), poly, corners);
    EXPECT_EQ(poly, MakePath({{0, 0}, {2.5, 1}, {5, 2}, {7.5, 3}, {10, 4}}));
    EXPECT_EQ(corners, (std::vector<int>{0, 4}));
    EXPECT_TRUE(poly.IsPolyline());
}

TEST(Fitting, CornersOfAnLShape)
{
    std::vector<GR_Point2d> L;
    for (int i = 0; i <= 100; ++i)
        L.emplace_back(i, 0);
    for (int i = 1; i <= 100; ++i)
        L.emplace_back(100, i);
    Fitter f(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::AngleCornerDetection,
             Fitter::NoLinearInterpolation);
    GR_BezierPath2d out;
    f.Fit(Polyline(L), out, false);
    ASSERT_TRUE(AllCubic(out));
    EXPECT_EQ(f.GetCorners(), (std::vector<int32_t>{0, 100, 200}));
    bool cornerOnCurve = false;
    for (unsigned k = 0; k < out.GetNumPointsOnCurve(); ++k)
        if (out.GetFromPoint(int(k)) == GR_Point2d(100, 0)) {
            cornerOnCurve = true;
            ASSERT_GT(k, 0u);
            GR_Bezier2d before(3), after(3);
            out.GetBezier(int(k) - 1, before);
            out.GetBezier(int(k), after);
            GR_Vector2d in = before.GetPoint(3) - before.GetPoint(2);
            GR_Vector2d outDir = after.GetPoint(1) - after.GetPoint(0);
            EXPECT_LT(std::fabs(in.GetNormalizedVector().GetCos(outDir.GetNormalizedVector())), 0.01);
        }
    EXPECT_TRUE(cornerOnCurve);
    EXPECT_EQ(out.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(out.GetToPoint(), GR_Point2d(100, 100));
    FitReport r = Measure(f.GetPreparedPoints(), out, 1.0);
    EXPECT_LE(r.inputToFit, 1.0);

    // Without corner detection the corner is only rounded off.
    Fitter smooth(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::NoCornerDetection,
                  Fitter::NoLinearInterpolation);
    smooth.Fit(Polyline(L), out, false);
    EXPECT_EQ(smooth.GetCorners(), (std::vector<int32_t>{0, 200}));
}

// Bends at one point between long straight legs, by the interior angle: the
// chord-to-arc ratio across the bend is the sine of half that angle.
TEST(Fitting, CornerAngleDecides)
{
    struct Case {
        double interior;
        bool corner;
    } cases[] = {{60, true}, {90, true}, {98, true}, {102, false}, {120, false}, {170, false}};
    for (const Case& c : cases) {
        double turn = (180 - c.interior) * kPi / 180;
        std::vector<GR_Point2d> pts;
        for (int i = 0; i <= 60; ++i)
            pts.emplace_back(i, 0);
        for (int i = 1; i <= 60; ++i)
            pts.emplace_back(60 + i * std::cos(turn), i * std::sin(turn));
        Fitter f(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::NoCornerDetection,
                 Fitter::NoLinearInterpolation);
        GR_BezierPath2d poly;
        std::vector<int> corners;
        f.FindCorners(Polyline(pts), poly, corners);
        EXPECT_EQ(corners.front(), 0);
        EXPECT_EQ(corners.back(), 120);
        EXPECT_EQ(corners.size(), c.corner ? 3u : 2u) << c.interior;
        if (c.corner && corners.size() == 3) {
            EXPECT_EQ(corners[1], 60);
        }
        EXPECT_EQ(poly.GetNumPoints(), 121u);
        EXPECT_TRUE(poly.IsPolyline());
    }
}

// Two right-angle turns: far apart both are corners; close together the ratio
// between them never rises above the upper bound, so only one is reported.
TEST(Fitting, CornerNeedsTheRatioToRiseAgain)
{
    for (int leg : {3, 20}) {
        std::vector<GR_Point2d> pts;
        for (int i = 0; i <= 40; ++i)
            pts.emplace_back(i, 0);
        for (int i = 1; i <= leg; ++i)
            pts.emplace_back(40, i);
        for (int i = 1; i <= 40; ++i)
            pts.emplace_back(40 - i, leg);
        Fitter f(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::AngleCornerDetection,
                 Fitter::NoLinearInterpolation);
        GR_BezierPath2d poly;
        std::vector<int> corners;
        f.FindCorners(Polyline(pts), poly, corners);
        if (leg == 20) {
            EXPECT_EQ(corners, (std::vector<int>{0, 40, 60, 100}));
        } else {
            EXPECT_EQ(corners.size(), 3u);
        }
    }
}

TEST(Fitting, ShortPieceOverToleranceStaysOneCubic)
{
    // Five points far off any cubic through the ends with these tangents.
    std::vector<GR_Point2d> zig = {{0, 0}, {10, 30}, {20, -30}, {30, 30}, {40, 0}};
    Fitter f(0.5, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization, Fitter::NoCornerDetection,
             Fitter::NoLinearInterpolation);
    GR_BezierPath2d out;
    f.Fit(Polyline(zig), out, false);
    ASSERT_EQ(f.GetFittedCubics().size(), 1u);
    EXPECT_GT(f.GetFittedCubics()[0].maxError, 0.25);
    EXPECT_EQ(out.GetNumPointsOnCurve(), 2u);
    EXPECT_EQ(out.GetDegree(0), 3u);
    // Seven points (an index span of twice the minimum span): split.
    zig.emplace_back(50, 30);
    zig.emplace_back(60, 0);
    f.Fit(Polyline(zig), out, false);
    EXPECT_GT(f.GetFittedCubics().size(), 1u);
}

// The fit of smooth inputs stays within the tolerance, for every method,
// parametrisation and tangent setting, measured on dense samples of the fit.
TEST(Fitting, FittedCurveWithinToleranceByDenseSampling)
{
    struct Input {
        const char* name;
        std::vector<GR_Point2d> pts;
    } inputs[] = {{"wave", Wave(1000)}, {"spiral", Spiral(1000)}, {"circle", Circle(720, 150)}};
    for (const Input& in : inputs) {
        for (Fitter::Method m : {Fitter::RecursiveFit, Fitter::IncrementalFit})
            for (Fitter::Parametrization pz : {Fitter::UniformParametrization, Fitter::ChordLengthParametrization,
                                               Fitter::CentripetalParametrization})
                for (Fitter::TangentOptimization to : {Fitter::NoTangentOptimization, Fitter::GlobalTangentOptimization})
                    for (double tol : {0.5, 2.0}) {
                        Fitter f(tol, 3, m, pz, Fitter::AngleCornerDetection, Fitter::LinearResampling, to);
                        GR_BezierPath2d out;
                        f.Fit(Polyline(in.pts), out, false);
                        ASSERT_TRUE(AllCubic(out));
                        const auto& prepared = f.GetPreparedPoints();
                        EXPECT_EQ(out.GetFromPoint(), AsStored(prepared.front()));
                        EXPECT_EQ(out.GetToPoint(), AsStored(prepared.back()));
                        FitReport r = Measure(prepared, out, tol);
                        SCOPED_TRACE(std::string(in.name) + " method " + std::to_string(m) + " param " +
                                     std::to_string(pz) + " tangents " + std::to_string(to) + " tol " +
                                     std::to_string(tol));
                        EXPECT_LE(r.inputToFit, tol);
                        EXPECT_LE(r.fitToInput, tol);
                        // Far fewer segments than points.
                        EXPECT_LT(out.GetNumPointsOnCurve(), prepared.size() / 4);
                    }
    }
}

TEST(Fitting, CurvedInputIsFlattenedFirst)
{
    GR_BezierPath2d curved =
        MakePath({{0, 0}, Ctl(50, 200), Ctl(150, -200), {200, 0}, Ctl(250, 100), Ctl(300, 100), {350, 0}});
    Fitter f(1.0);
    GR_BezierPath2d out;
    f.Fit(curved, out, false);
    ASSERT_TRUE(AllCubic(out));
    EXPECT_EQ(out.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(out.GetToPoint(), GR_Point2d(350, 0));
    // Within the tolerance of the original curves.
    std::vector<GR_Point2d> truth = DenseSamples(curved, 2000);
    NearSegments near(truth, 1.0);
    for (const GR_Point2d& q : DenseSamples(out))
        EXPECT_LE(near.Distance(q), 1.0);
}

TEST(Fitting, RefitReplacesTheWholeState)
{
    Fitter f(1.0);
    GR_BezierPath2d a, b, c;
    f.Fit(Polyline(Spiral(500)), a, false);
    f.Fit(Polyline(Wave(300)), b, false);
    f.Fit(Polyline(Spiral(500)), c, false);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
}

// A long outline is fitted on several threads: its cubics are those of
// fitting its pieces between corners one after another, each split depth
// first, in order, bit for bit, with and without resampling; with many
// corners, and with none.
TEST(Fitting, LongOutlineFitsAsItsPiecesOneByOne)
{
    // Teeth 400 units tall and 40 wide, their sides wavy so that each piece
    // splits into several cubics.
    std::vector<GR_Point2d> teeth, wave;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (int tooth = 0; tooth < 24; ++tooth)
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 200; ++i) {
                const double t = i / 200.0, y = side ? 400.0 * (1.0 - t) : 400.0 * t;
                teeth.emplace_back(tooth * 40.0 + side * 20.0 + 20.0 * t + 3.0 * std::sin(y / 17.0) + jitter(rng),
                                   y + jitter(rng));
            }
    // A gentle wave of 12,000 points: one piece, split many times.
    for (int i = 0; i < 12000; ++i)
        wave.emplace_back(i * 1.5 + jitter(rng), 80.0 * std::sin(i / 300.0) + 6.0 * std::sin(i / 37.0) + jitter(rng));
    struct Input {
        const char* name;
        const std::vector<GR_Point2d>& pts;
        std::size_t corners;
    };
    for (const Input& in : {Input{"teeth", teeth, 40}, Input{"wave", wave, 2}}) {
        for (Fitter::LinearInterpolation resample : {Fitter::NoLinearInterpolation, Fitter::LinearResampling}) {
            SCOPED_TRACE(std::string(in.name) + " resampling " + std::to_string(resample));
            const std::vector<GR_Point2d>& pts = in.pts;
            Fitter whole(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization,
                         Fitter::AngleCornerDetection, resample);
            GR_BezierPath2d out;
            whole.Fit(Polyline(pts), out, false);
            ASSERT_GE(whole.GetPreparedPoints().size(), 4096u);
            if (in.corners > 2)
                ASSERT_GE(whole.GetCorners().size(), in.corners);
            else
                ASSERT_EQ(whole.GetCorners().size(), in.corners);

            Fitter byPieces(1.0, 3, Fitter::RecursiveFit, Fitter::ChordLengthParametrization,
                            Fitter::AngleCornerDetection, resample);
            GR_BezierPath2d polyline;
            std::vector<int> corners;
            byPieces.FindCorners(Polyline(pts), polyline, corners);
            ASSERT_EQ(corners, std::vector<int>(whole.GetCorners().begin(), whole.GetCorners().end()));
            for (std::size_t c = 0; c + 1 < corners.size(); ++c)
                byPieces.RecursiveFitCubic(corners[c], corners[c + 1]);
            const auto& a = whole.GetFittedCubics();
            const auto& b = byPieces.GetFittedCubics();
            ASSERT_EQ(a.size(), b.size());
            EXPECT_GT(a.size(), corners.size() + 20);
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].first, b[i].first) << i;
                ASSERT_EQ(a[i].last, b[i].last) << i;
                ASSERT_EQ(a[i].alpha1, b[i].alpha1) << i;
                ASSERT_EQ(a[i].alpha2, b[i].alpha2) << i;
                ASSERT_EQ(a[i].leftTangent, b[i].leftTangent) << i;
                ASSERT_EQ(a[i].rightTangent, b[i].rightTangent) << i;
                ASSERT_EQ(a[i].maxError, b[i].maxError) << i;
            }
            GR_BezierPath2d expected;
            byPieces.ComputeOutputPath(expected);
            EXPECT_EQ(out, expected);
        }
    }
}

TEST(Fitting, TridiagonalSolver)
{
    // [2 1 0; 1 3 1; 0 1 2] x = r, with x = ((1,2), (−1,0), (3,1)).
    std::vector<double> lower = {0, 1, 1}, diagonal = {2, 3, 2}, upper = {1, 1, 0};
    std::vector<GR_Vector2d> x = {{1, 2}, {-1, 0}, {3, 1}};
    std::vector<GR_Vector2d> right = {x[0] * 2 + x[1], x[0] + x[1] * 3 + x[2], x[1] + x[2] * 2};
    std::vector<GR_Vector2d> sol;
    ASSERT_TRUE(Fitter::SolveTridiagonal(lower, diagonal, upper, right, sol));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(sol[i].x, x[i].x, 1e-12);
        EXPECT_NEAR(sol[i].y, x[i].y, 1e-12);
    }
    EXPECT_FALSE(Fitter::SolveTridiagonal({0, 1}, {0, 1}, {1, 0}, {{1, 1}, {1, 1}}, sol));
    // A zero pivot further down.
    EXPECT_FALSE(Fitter::SolveTridiagonal({0, 1}, {1, 1}, {1, 0}, {{1, 1}, {1, 1}}, sol));
}

TEST(Fitting, QuadraticThroughAFixedPoint)
{
    // Points of the parabola y = x² / 100 on x = 0 .. 100.
    std::vector<GR_Point2d> pts;
    for (int i = 0; i <= 20; ++i)
        pts.emplace_back(i * 5.0, i * 5.0 * i * 5.0 / 100);
    Fitter f(1.0, 3, Fitter::RecursiveFit, Fitter::UniformParametrization, Fitter::NoCornerDetection,
             Fitter::NoLinearInterpolation);
    GR_BezierPath2d poly;
    std::vector<int> corners;
    f.FindCorners(Polyline(pts), poly, corners);
    GR_Bezier2d q(2);
    // Start fixed: the fit passes through the first point and the tangent
    // there is the parabola's, horizontal.
    EXPECT_EQ(f.ComputeQuadratic(0, 20, 0, q), 0.0);
    EXPECT_EQ(q.GetPoint(0), pts[0]);
    EXPECT_NEAR(q.GetPoint(1).y, 0.0, 1e-6);
    EXPECT_NEAR(f.ComputeLeftTangent(0).y, 0.0, 1e-6);
    // End fixed.
    EXPECT_EQ(f.ComputeQuadratic(0, 20, 20, q), 1.0);
    EXPECT_EQ(q.GetPoint(2), pts[20]);
    // Inner point at r: the curve passes through it.
    double r = f.ComputeQuadratic(0, 20, 5, q);
    EXPECT_EQ(r, 0.25);
    EXPECT_NEAR(q.Evaluate(r).GetDistance(pts[5]), 0.0, 1e-9);
    GR_Vector2d m = f.ComputeMiddleTangent(10);
    // Slope 2x / 100 at x = 50; the fixed point enters the least squares as
    // the middle control point, so the fit is close but not exact.
    EXPECT_NEAR(m.y / m.x, 1.0, 0.05);
    // Fewer than three points: the straight segment, its chord as tangent.
    EXPECT_EQ(f.ComputeQuadratic(3, 4, 3, q), 0.0);
    EXPECT_EQ(q.GetDegree(), 1u);
}

}  // namespace
