/*
 * Filters, resamples, cuts and refits paths, and lowers the degree of curves. SmoothAndFit chains
 * the steps: a path with curves is flattened and resampled through Interpolate, then Smooth
 * filters the points in place and GR_BezierPath2dFitter turns them back into cubics. The
 * Interpolate overloads share Resample, which hands its points to a callback so that paths and
 * vectors can both be filled. DegreeReducer takes its weights from the binomial table, the one
 * state kept between calls; GetNumDivisions sets how finely SetMaxDegree cuts a segment before
 * lowering it.
 */
#include "vector/geometry/GR_BezierPath2dOperator.h"

#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Number of equal parts of the edge p–q so that none is longer than step
// along either axis; 1 for edges whose length is not finite.
int64_t PartCount(const GR_Point2d& p, const GR_Point2d& q, double step)
{
    // With step 4, an edge running 10 along x and 3 along y gives floor(2.5) + 1 = 3 parts; an
    // exact multiple gets one part more, so a run of 8 also gives 3.
    const double nx = std::floor(std::fabs(q.x - p.x) / step) + 1.0;
    const double ny = std::floor(std::fabs(q.y - p.y) / step) + 1.0;
    const double n = nx > ny ? nx : ny;
    // Negated comparisons also turn a NaN count into 1. The upper limit stays under 2^53, so the
    // cast fits and each part index is exact as a double.
    if (!(n >= 1.0) || !(n < 9.0e15))
        return 1;
    return int64_t(n);
}

// An edge emits its start and inner points but not its end, which the next edge emits as its
// start, so joints are not doubled. A single point has no edge and yields just last.
template <class Emit>
void Resample(double step, const GR_Point2d* pts, size_t count, const GR_Point2d& last, Emit emit)
{
    for (size_t i = 0; i + 1 < count; ++i) {
        const GR_Point2d& p = pts[i];
        const GR_Point2d& q = pts[i + 1];
        const int64_t n = PartCount(p, q, step);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        for (int64_t j = 0; j < n; ++j) {
            const double f = double(j) / double(n);
            emit(GR_Point2d(p.x + f * dx, p.y + f * dy));
        }
    }
    emit(last);
}

std::vector<std::vector<int32_t>>& BinomialTable()
{
    static std::vector<std::vector<int32_t>> table;
    return table;
}

}  // namespace

void GR_BezierPath2dOperator::Smooth(GR_BezierPath2d& path, int passes)
{
    const unsigned n = path.GetNumPoints();
    if (n == 0)
        return;
    for (int pass = 0; pass < passes; ++pass) {
        // Holds the unsmoothed value of the point before i, since the path already has the new one
        // there. One pass over 0, 0, 8, 0, 0 gives 0, 2, 4, 2, 0.
        GR_Point2d previous = path.GetFromPoint();
        for (unsigned i = 1; i + 1 < n; ++i) {
            const GR_Point2d current = path.GetPoint(i);
            const GR_Point2d next = path.GetPoint(i + 1);
            path.SetPoint(i, GR_Point2d::Interpolate(previous, 0.25, current, 0.5, next));
            previous = current;
        }
    }
}

void GR_BezierPath2dOperator::AssignTruncated(GR_BezierPath2d& out, const GR_BezierPath2d& in, double a, double b)
{
    if (a > b)
        std::swap(a, b);
    const unsigned n = in.GetNumPointsOnCurve();
    // Clearing out would destroy in when both are the same path, so that case truncates in place.
    // The negated tests also send NaN parameters this way.
    if (&out == &in || n < 2 || !(a >= 0.0) || !(b <= double(n - 1))) {
        if (&out != &in)
            out = in;
        out.Truncate(a, b);
        return;
    }
    const double fa = std::floor(a), fb = std::floor(b);
    GR_Bezier2d c;
    out.Clear();
    if (fa == fb && a != fa) {
        // Inside one segment: that segment truncated.
        in.GetBezier(int(fa), c);
        c.Truncate(a - fa, b - fb);
        out.Append(c);
        return;
    }
    // Truncate cuts the segment b falls in at b, then the one a falls in at
    // a; every segment between them, and an end on an on-curve point, keep
    // their points as they are.
    const unsigned ia = unsigned(fa), ib = unsigned(fb);
    // For a = 1.25 and b = 3.5, segment 1 is cut at 0.25, segment 2 is copied and segment 3 is cut
    // at 0.5. If a and b are the same whole number, one point is the whole result.
    unsigned k = ia;
    if (a != fa) {
        in.GetBezier(int(ia), c);
        c.TruncateTo(a - fa);
        out.Append(c);
        ++k;
    } else {
        out.Append(in.GetPoint(in.GetOnCurveIndex(ia)), true);
    }
    for (; k < ib; ++k) {
        const unsigned e = in.GetOnCurveIndex(k + 1);
        for (unsigned i = in.GetOnCurveIndex(k) + 1; i <= e; ++i)
            out.Append(in.GetPoint(i), i == e);
    }
    // When b is the last on-curve point this is skipped, as no segment starts there.
    if (b != fb) {
        in.GetBezier(int(ib), c);
        c.TruncateFrom(b - fb);
        out.Append(c);
    }
}

void GR_BezierPath2dOperator::Interpolate(double step, const std::vector<GR_Point2d>& in, GR_BezierPath2d& out)
{
    out.Clear();
    if (in.empty())
        return;
    if (step <= 0.0) {
        for (const GR_Point2d& p : in)
            out.Append(p, true);
        return;
    }
    Resample(step, in.data(), in.size(), in.back(), [&out](const GR_Point2d& p) { out.Append(p, true); });
}

void GR_BezierPath2dOperator::Interpolate(double step, const GR_BezierPath2d& in, std::vector<GR_Point2d>& out)
{
    out.clear();
    const unsigned n = in.GetNumPoints();
    std::vector<GR_Point2d> pts;
    pts.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        pts.push_back(in.GetPoint(i));
    // An empty path must leave here too, because pts.back() below needs a point.
    if (step <= 0.0 || n == 0) {
        out = std::move(pts);
        return;
    }
    const GR_Point2d last = in.GetNumPointsOnCurve() > 0 ? in.GetToPoint() : pts.back();
    Resample(step, pts.data(), pts.size(), last, [&out](const GR_Point2d& p) { out.push_back(p); });
}

void GR_BezierPath2dOperator::Interpolate(double step, const std::vector<GR_Point2d>& in,
                                          std::vector<GR_Point2d>& out)
{
    out.clear();
    if (in.empty())
        return;
    if (step <= 0.0) {
        out = in;
        return;
    }
    Resample(step, in.data(), in.size(), in.back(), [&out](const GR_Point2d& p) { out.push_back(p); });
}

void GR_BezierPath2dOperator::SmoothAndFit(GR_BezierPath2d& out, const GR_BezierPath2d& in, unsigned passes,
                                           double tolerance)
{
    GR_BezierPath2d work;
    if (in.IsPolyline()) {
        work = in;
    } else {
        GR_BezierPathDiscretizer flattener(tolerance);
        std::vector<GR_Point2d> flat;
        flattener.Discretize(in, flat);
        // Smooth weighs neighbours by index and not by distance, so the flattened points are first
        // brought closer together: at tolerance 0.5, steps of at most 1.5 along each axis.
        Interpolate(3.0 * tolerance, flat, work);
    }
    // A count above INT_MAX could turn negative in the cast, and Smooth would then run no pass.
    Smooth(work, passes > unsigned(INT_MAX) ? INT_MAX : int(passes));
    GR_BezierPath2dFitter fitter(tolerance, 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    fitter.Fit(work, out, false);
}

int32_t GR_BezierPath2dOperator::GetBinomialCoefficient(int n, int k)
{
    if (n < 0 || k < 0 || k > n)
        return 0;
    std::vector<std::vector<int32_t>>& table = BinomialTable();
    // Rows are built in order because each needs the one before: 1, 3, 3, 1 gives 1, 4, 6, 4, 1.
    while (table.size() < size_t(n) + 1) {
        const size_t b = table.size();
        std::vector<int32_t> row(b + 1, 1);
        for (size_t i = 1; i < b; ++i) {
            // Summed in 64 bits because two entries can pass the 32-bit range, first in the middle
            // of row 34.
            const int64_t v = int64_t(table[b - 1][i - 1]) + int64_t(table[b - 1][i]);
            row[i] = v > INT32_MAX ? INT32_MAX : int32_t(v);
        }
        table.push_back(std::move(row));
    }
    return table[size_t(n)][size_t(k)];
}

int GR_BezierPath2dOperator::GetBinomialRowCount() { return int(BinomialTable().size()); }

// ---- DegreeReducer -----------------------------------------------------------

int GR_BezierPath2dOperator::DegreeReducer::GetNumDivisions(const GR_Bezier2d& curve) const
{
    const int d = int(curve.GetDegree());
    if (d <= 0)
        return 0;
    // The alternating binomial sum is, up to sign, the curve's leading coefficient; it vanishes
    // when the curve is really of a lower degree.
    double vx = 0.0;
    double vy = 0.0;
    for (int i = 0; i <= d; ++i) {
        const double c = double(GetBinomialCoefficient(d, i));
        const double w = (i % 2 == 0) ? c : -c;
        vx = vx + w * curve.GetPoint(unsigned(i)).x;
        vy = vy + w * curve.GetPoint(unsigned(i)).y;
    }
    const double L = std::sqrt(vx * vx + vy * vy);
    // Cutting into r + 1 equal parts divides that coefficient by (r + 1)^d. For a cubic with L =
    // 2, maximum degree 2 and tolerance 0.01, the cube root of 200 is about 5.85: 5 cuts, 6
    // pieces.
    const double r = std::floor(std::pow(L * double(d - m_maximumDegree) / m_tolerance, 1.0 / double(d)));
    // A path holds at most 65535 points: more cuts than that cannot be stored.
    if (!(r >= 0.0))
        return 0;
    if (!(r < double(GR_BezierPath2d::kMaxPoints)))
        return int(GR_BezierPath2d::kMaxPoints);
    return int(r);
}

void GR_BezierPath2dOperator::DegreeReducer::SetMaxDegree(const GR_Bezier2d& curve, GR_BezierPath2d& out) const
{
    const int d = int(curve.GetDegree());
    if (m_maximumDegree >= d) {
        out.Append(curve);
        return;
    }
    const int n = GetNumDivisions(curve);
    // Cutting n times leaves n + 1 pieces. Each is taken from the full curve, and neighbours
    // compute their common parameter by the same division, so both use the identical value.
    for (int a = 0; a <= n; ++a) {
        GR_Bezier2d piece(curve);
        piece.Truncate(double(a) / double(n + 1), double(a + 1) / double(n + 1));
        piece.DecrementDegree(d - m_maximumDegree);
        out.Append(piece);
    }
}

int GR_BezierPath2dOperator::DegreeReducer::ComputeApproximation(const GR_BezierPath2d& in,
                                                                 GR_BezierPath2d& out) const
{
    const unsigned n = in.GetNumPointsOnCurve();
    GR_Bezier2d curve(3, GR_Constants::Closed, GR_Constants::Closed);
    for (unsigned k = 0; k + 1 < n; ++k) {
        in.GetBezier(int(k), curve);
        SetMaxDegree(curve, out);
    }
    return int(n);
}
