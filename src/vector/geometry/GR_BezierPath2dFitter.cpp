/*
 * Turns a path into a chain of cubic Bezier curves that follow its points to within a tolerance.
 * The input is flattened or resampled into m_points, given running parameters in m_u, cut at
 * corners, and fitted stretch by stretch with least squares; a stretch that strays too far is
 * split, or in the incremental method grown until it does. PreparePoints and then Parametrize must
 * run before a tangent or cubic is computed, since those read the shared arrays by point index.
 * Until output a cubic is two point indices, two tangents and two signed handle lengths, and its
 * control points are worked out from these on demand.
 */
#include "vector/geometry/GR_BezierPath2dFitter.h"

#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"

#include "core/platform/PL_WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Direction leaving the first control point and arriving at the last one.
GR_Vector2d StartTangent(const GR_Bezier2d& c)
{
    // A curve of degree 0 is a lone point without direction, so the result is the zero vector.
    if (c.GetDegree() == 0)
        return {};
    return c.GetPoint(1) - c.GetPoint(0);
}

GR_Vector2d EndTangent(const GR_Bezier2d& c)
{
    const unsigned d = c.GetDegree();
    if (d == 0)
        return {};
    return c.GetPoint(d) - c.GetPoint(d - 1);
}

// The fallback of ComputeQuadratic. Lowering the degree to 1 makes StartTangent and EndTangent
// both give the chord b − a.
void MakeSegment(GR_Bezier2d& curve, const GR_Point2d& a, const GR_Point2d& b)
{
    curve.SetDegree(1);
    curve.SetPoint(0, a);
    curve.SetPoint(1, b);
}

}  // namespace

// Squared errors are compared with the squared tolerance, which saves a root per point. Windows
// grow with the tolerance: for a tolerance of 2 the corner window is 6 and the tangent window 5 ·
// 2 = 10, both in units of m_u. m_k is the least number of point steps used for a split, an
// extension or a tangent window away from the path's ends.
GR_BezierPath2dFitter::GR_BezierPath2dFitter(double tolerance, int spareCount, Method method,
                                             Parametrization parametrization, CornerDetection corners,
                                             LinearInterpolation interpolation, TangentOptimization tangents,
                                             int rounds, double cornerAngle)
    : m_tolerance(tolerance), m_spareCount(spareCount), m_method(method), m_parametrization(parametrization),
      m_cornerDetection(corners), m_linearInterpolation(interpolation), m_tangentOptimization(tangents),
      m_rounds(rounds), m_cornerAngle(cornerAngle), m_toleranceSq(tolerance * tolerance),
      m_cornerWindow(3.0 * tolerance), m_tangentFactor(5.0), m_k(3)
{
}

GR_BezierPath2dFitter::~GR_BezierPath2dFitter() = default;

// ---- preparation ---------------------------------------------------------------

void GR_BezierPath2dFitter::PreparePoints(const GR_BezierPath2d& in)
{
    m_points.clear();
    const bool resample = m_linearInterpolation == LinearResampling;
    const double step = 3.0 * m_tolerance;
    // A polyline's own points are used as they are. A curved path is flattened first, so the
    // errors measured later are distances from the flattened points and not from the original
    // curve.
    if (in.IsPolyline()) {
        if (resample) {
            GR_BezierPath2dOperator::Interpolate(step, in, m_points);
        } else {
            for (unsigned i = 0; i < in.GetNumPoints(); ++i)
                m_points.push_back(in.GetPoint(i));
        }
    } else {
        GR_BezierPathDiscretizer flattener(m_tolerance);
        std::vector<GR_Point2d> flat;
        flattener.Discretize(in, flat);
        if (resample)
            GR_BezierPath2dOperator::Interpolate(step, flat, m_points);
        else
            m_points = std::move(flat);
    }
    m_n = int32_t(m_points.size());
}

void GR_BezierPath2dFitter::Parametrize()
{
    // m_u runs along the whole path, while m_t is a point's parameter inside the cubic being
    // fitted to it. The arrays get their full size here because the parallel fit writes to their
    // elements from several threads and must not resize them.
    m_u.assign(size_t(m_n), 0.0);
    m_t.assign(size_t(m_n), 0.0);
    m_errors.assign(size_t(m_n), GR_Vector2d());
    switch (m_parametrization) {
    case ChordLengthParametrization:
        ComputeChordLength();
        break;
    case CentripetalParametrization:
        ComputeCentripetalLength();
        break;
    default:
        // The parameter is the point's index, so the corner and tangent windows then count points
        // rather than distance.
        for (int32_t i = 0; i < m_n; ++i)
            m_u[size_t(i)] = double(i);
        break;
    }
}

void GR_BezierPath2dFitter::ComputeChordLength()
{
    if (m_n <= 0)
        return;
    m_u[0] = 0.0;
    // The running sum never decreases, and coincident points get equal values: (0,0), (3,4), (3,4)
    // give 0, 5, 5. Code that divides by a difference of m_u therefore checks for zero first.
    for (int32_t i = 1; i < m_n; ++i)
        m_u[size_t(i)] = m_u[size_t(i - 1)] + P(i).GetDistance(P(i - 1));
}

void GR_BezierPath2dFitter::ComputeCentripetalLength()
{
    if (m_n <= 0)
        return;
    m_u[0] = 0.0;
    // The root shortens the share of long gaps: distances of 4 and 9 give the parameters 0, 2, 5
    // instead of 0, 4, 13.
    for (int32_t i = 1; i < m_n; ++i)
        m_u[size_t(i)] = m_u[size_t(i - 1)] + std::sqrt(P(i).GetDistance(P(i - 1)));
}

// ---- the fit -------------------------------------------------------------------

void GR_BezierPath2dFitter::Fit(const GR_BezierPath2d& in, GR_BezierPath2d& out, bool flag)
{
    m_flag = flag;
    // The points are taken from the input before the output is first cleared, so both may be the
    // same path.
    PreparePoints(in);
    m_cubics.clear();
    m_corners.clear();
    if (m_n <= 1) {
        out.Clear();
        return;
    }
    // Two or three points are too few for the cubic solve and become one straight segment from the
    // first to the last.
    if (m_n <= m_k) {
        out.Clear();
        out.Append(GR_Segment2d(P(0), P(m_n - 1)));
        return;
    }
    Parametrize();
    if (m_cornerDetection == AngleCornerDetection) {
        DetectCorners();
    } else {
        // Corners are point indices in path order with both ends included, so each neighbouring
        // pair bounds one stretch. Without detection the whole path is one stretch.
        m_corners.push_back(0);
        m_corners.push_back(m_n - 1);
    }
    // FitInParallel returns false before touching m_cubics, so the loop below can start afresh.
    if (m_method == RecursiveFit && m_tangentOptimization == NoTangentOptimization && FitInParallel()) {
        ComputeOutputPath(out);
        return;
    }
    for (size_t c = 0; c + 1 < m_corners.size(); ++c) {
        // Marks where this stretch's cubics begin. The tangent optimization couples just those,
        // which leaves the directions on either side of a corner independent.
        const int32_t before = int32_t(m_cubics.size());
        if (m_method == IncrementalFit)
            IncrementalFitCubic(m_corners[c], m_corners[c + 1]);
        else
            RecursiveFitCubic(m_corners[c], m_corners[c + 1]);
        if (m_tangentOptimization == GlobalTangentOptimization) {
            const int32_t last = int32_t(m_cubics.size()) - 1;
            OptimizeTangents(before, last);
            // New tangents call for new handle lengths. The sums kept in each cubic do not contain
            // the tangents, so they are still valid and the points need not be read again.
            for (int32_t j = before; j <= last; ++j)
                OptimizeCubic(m_cubics[size_t(j)]);
        }
    }
    ComputeOutputPath(out);
}

bool GR_BezierPath2dFitter::FitInParallel()
{
    // Each cubic's fit reads the points and writes the parameters and errors
    // of its own inner points only, and the pieces a split makes, like those
    // between corners, share no inner point: a level of the splitting is
    // fitted on several threads at once, and the cubics kept, in the order of
    // their points, are those of the fit one after another. A long outline
    // (an eraser stroke across a whole drawing traces tens of thousands of
    // points) is fitted so.
    constexpr int32_t kParallelPoints = 4096;
    if (m_n < kParallelPoints || m_corners.size() < 2)
        return false;
    // hardware_concurrency may return 0 when the count is unknown; that is taken as one core.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned most = std::min(cores, 8u);
    if (most <= 1)
        return false;
    std::vector<CubicBezierInfo> level, kept;
    for (size_t c = 0; c + 1 < m_corners.size(); ++c)
        level.emplace_back(m_corners[c], m_corners[c + 1], ComputeLeftTangent(m_corners[c]),
                           ComputeRightTangent(m_corners[c + 1]));
    std::vector<CubicBezierInfo> next;
    while (!level.empty()) {
        // No more threads than cubics: a path without corners starts as a single cubic, which is
        // fitted on the calling thread.
        const unsigned threads = unsigned(std::min<std::size_t>(most, level.size()));
        if (threads <= 1) {
            for (CubicBezierInfo& info : level)
                FitSingleCubic(info);
        } else {
            std::atomic<std::size_t> at{0};
            PL_WorkerPool::Run(int(threads), [&] {
                // The atomic counter gives each index to one worker, so no two threads fit the
                // same cubic. The level itself keeps its size while they run.
                for (std::size_t k = at.fetch_add(1); k < level.size(); k = at.fetch_add(1))
                    FitSingleCubic(level[k]);
            });
        }
        next.clear();
        for (const CubicBezierInfo& info : level) {
            CubicBezierInfo left, right;
            if (SplitCubic(info, left, right)) {
                next.push_back(left);
                next.push_back(right);
            } else {
                kept.push_back(info);
            }
        }
        level.swap(next);
    }
    // Cubics are kept level by level, not in path order: points 50 to 100 may be accepted a level
    // before 0 to 25 and 25 to 50. Sorting by first index restores the order the output path is
    // built in.
    std::sort(kept.begin(), kept.end(),
              [](const CubicBezierInfo& x, const CubicBezierInfo& y) { return x.first < y.first; });
    m_cubics.insert(m_cubics.end(), kept.begin(), kept.end());
    return true;
}

void GR_BezierPath2dFitter::FindCorners(const GR_BezierPath2d& in, GR_BezierPath2d& polyline,
                                        std::vector<int>& corners)
{
    // The corners returned are indices into the returned polyline, which holds the prepared
    // points. With flattening or resampling these differ from the input's own point indices.
    PreparePoints(in);
    m_cubics.clear();
    m_corners.clear();
    polyline.Clear();
    for (const GR_Point2d& p : m_points)
        polyline.Append(p, true);
    corners.clear();
    // Corner detection adds the first and last index unconditionally, which would give 0 and −1
    // for no points.
    if (m_n == 0)
        return;
    Parametrize();
    DetectCorners();
    corners.assign(m_corners.begin(), m_corners.end());
}

void GR_BezierPath2dFitter::ComputeOutputPath(GR_BezierPath2d& out) const
{
    out.Clear();
    // Neighbouring cubics share a point index, so one ends on exactly the stored point where the
    // next begins.
    for (const CubicBezierInfo& info : m_cubics)
        out.Append(GetCubicBezier(info));
}

// ---- corners -------------------------------------------------------------------

void GR_BezierPath2dFitter::DetectCorners()
{
    m_corners.clear();
    // Where two equal straight arms meet at an angle A, chord over length is sin(A/2). A corner
    // angle of 90 gives lo = sin 45° = 0.707 and hi = sin 55° = 0.819. The ratio must fall below
    // lo and then climb above hi, so wavering around one threshold does not yield several corners.
    const double lo = std::sin(m_cornerAngle / 2.0 * kPi / 180.0);
    const double hi = std::sin((m_cornerAngle + 20.0) / 2.0 * kPi / 180.0);
    m_corners.push_back(0);
    int32_t cand = 0;
    double minimum = 1.0;
    // The first and last m_k points are passed over, which keeps a corner at least three steps
    // from either end: of ten points, 3 to 6 are tested.
    for (int32_t i = m_k; i < m_n - m_k; ++i) {
        const double c = Curvature(i);
        if (c < minimum) {
            minimum = c;
            cand = i;
        }
        if (c > hi && minimum < lo) {
            // The dip is over. Starting again from the present high ratio lets the next lower one
            // open a new candidate instead of being measured against the old minimum.
            minimum = c;
            if (cand != 0) {
                m_corners.push_back(cand);
                // Together with the loop's own increment, testing resumes no earlier than cand +
                // 4, so the same bend is not sampled again right beside its corner.
                i = std::max(i, cand + m_k);
            }
        }
    }
    m_corners.push_back(m_n - 1);
}

// Despite the name, a small value means a sharp bend: this is the chord across the window divided
// by the parameter span along it. With chord lengths a straight run gives 1 and a right angle
// between equal arms 0.707.
double GR_BezierPath2dFitter::Curvature(int32_t i) const
{
    const int32_t L = GetLeftMove(i, m_cornerWindow);
    const int32_t R = GetRightMove(i, m_cornerWindow);
    const double span = m_u[size_t(R)] - m_u[size_t(L)];
    // With all the window's points at one parameter there is no span to divide by.
    if (m_u[size_t(R)] == m_u[size_t(L)])
        return 0.0;
    return P(R).GetDistance(P(L)) / span;
}

int32_t GR_BezierPath2dFitter::GetRightMove(int32_t i, double d) const
{
    // Finds the first later point at least d further on, or the last point when the path ends
    // sooner. For parameters 0, 2, 4, 6, 8, i = 0 and d = 6 give index 3.
    const double target = m_u[size_t(i)] + d;
    for (int32_t j = i + 1; j < m_n; ++j)
        if (m_u[size_t(j)] >= target)
            return j;
    return m_n - 1;
}

int32_t GR_BezierPath2dFitter::GetLeftMove(int32_t i, double d) const
{
    // The comparison is strict here, so a point exactly d back is passed over: for parameters 0,
    // 2, 4, 6, 8, i = 4 and d = 6 give index 0, not 1.
    const double target = m_u[size_t(i)] - d;
    for (int32_t j = i - 1; j >= 0; --j)
        if (m_u[size_t(j)] < target)
            return j;
    return 0;
}

// ---- cubics --------------------------------------------------------------------

void GR_BezierPath2dFitter::RecursiveFitCubic(int32_t a, int32_t b)
{
    // The tangents at the two ends look just into the stretch, so the direction beyond a corner
    // does not bend the curve near it.
    CubicBezierInfo info(a, b, ComputeLeftTangent(a), ComputeRightTangent(b));
    RecursiveFitCubic(info);
}

void GR_BezierPath2dFitter::RecursiveFitCubic(CubicBezierInfo& start)
{
    // Depth first, the left piece before the right one, on a stack of our own
    // so that long inputs cannot exhaust the call stack.
    std::vector<CubicBezierInfo> pending;
    pending.push_back(start);
    while (!pending.empty()) {
        CubicBezierInfo info = pending.back();
        pending.pop_back();
        FitSingleCubic(info);
        CubicBezierInfo left, right;
        if (SplitCubic(info, left, right)) {
            // The last one pushed is taken first. This order fills m_cubics from the path's start
            // to its end, as ComputeOutputPath needs.
            pending.push_back(right);
            pending.push_back(left);
        } else {
            m_cubics.push_back(info);
        }
    }
}

bool GR_BezierPath2dFitter::SplitCubic(const CubicBezierInfo& info, CubicBezierInfo& left,
                                       CubicBezierInfo& right) const
{
    // Too far off and long enough: split at the worst point, or the middle
    // where that leaves a side too short.
    const int32_t a = info.first;
    const int32_t b = info.last;
    // Six steps are needed so that both halves can have three. A shorter piece is kept even when
    // it is over the tolerance, which also ends the splitting.
    if (!(info.maxError > m_toleranceSq && b - a >= 2 * m_k))
        return false;
    int32_t split = info.worstPoint;
    // For a = 10 and b = 17 a worst point of 11 is too near the start, so the split moves to 27 /
    // 2 = 13 and leaves sides of 3 and 4 steps.
    if (split - a < m_k || b - split < m_k)
        split = (a + b) / 2;
    // Both halves take the same tangent at the split point, so the curve passes through it without
    // a kink.
    const GR_Vector2d m = ComputeMiddleTangent(split);
    left = CubicBezierInfo(a, split, info.leftTangent, m);
    right = CubicBezierInfo(split, b, m, info.rightTangent);
    return true;
}

void GR_BezierPath2dFitter::IncrementalFitCubic(int32_t a, int32_t b)
{
    CubicBezierInfo current;
    current.leftTangent = ComputeLeftTangent(a);
    CubicBezierInfo best;
    int32_t e = a;
    // The first try of each new cubic is accepted whatever its error. This gives best a value that
    // ends beyond a, so the loop always advances.
    bool acceptNext = true;
    int32_t failures = 0;
    while (a < b) {
        current.first = a;
        // Extends by three points, or straight to b when fewer than six remain, so no tail of
        // under three steps is left over: from e = 10, b = 15 gives 15 but b = 16 gives 13.
        e = b < e + 2 * m_k ? b : e + m_k;
        current.last = e;
        current.rightTangent = e == b ? ComputeRightTangent(b) : ComputeMiddleTangent(e);
        FitSingleCubic(current);
        if (current.maxError <= m_toleranceSq || acceptNext) {
            best = current;
            failures = 0;
        } else {
            ++failures;
        }
        acceptNext = false;
        // One failure is forgiven, as a longer stretch may fit again. After two in a row, or at
        // the end, the last accepted cubic is stored and fitting resumes from where that one
        // ended, not from e.
        if (e == b || failures > 1) {
            m_cubics.push_back(best);
            // The next cubic leaves in the direction in which this one arrived, which keeps the
            // join smooth.
            current.leftTangent = best.rightTangent;
            acceptNext = true;
            a = e = best.last;
        }
    }
}

void GR_BezierPath2dFitter::FitSingleCubic(CubicBezierInfo& info)
{
    // The order matters: the sums read m_t, the handle lengths come from the sums, and the error
    // is that of the resulting curve.
    ComputeParametrization(info);
    ComputeCubicSums(info);
    OptimizeCubic(info);
    ComputeError(info);
    CubicBezierInfo copy = info;
    for (int32_t r = 0; r < m_rounds; ++r) {
        const double E = copy.maxError;
        // In distances these limits are 2/3 of the tolerance (good enough to stop), 3 times it
        // (too far off to begin) and 1.5 times it (too far off to go on). For a tolerance of 2
        // they are 1.33, 6 and 3.
        if (E < m_toleranceSq / 2.25)
            break;
        if (r == 0 && E > 9.0 * m_toleranceSq)
            break;
        if (r > 0 && E > 2.25 * m_toleranceSq)
            break;
        Reparametrize(copy);
        ComputeCubicSums(copy);
        OptimizeCubic(copy);
        ComputeError(copy);
        // Rounds continue from the latest copy even if it got worse, while info keeps the best so
        // far. Afterwards m_t and m_errors may therefore belong to another round than info.
        if (info.maxError >= copy.maxError)
            info = copy;
    }
}

void GR_BezierPath2dFitter::ComputeParametrization(const CubicBezierInfo& info)
{
    const double u0 = m_u[size_t(info.first)];
    const double D = m_u[size_t(info.last)] - u0;
    if (!(D > 0.0))
        return;
    // The ends' parameters (0 and 1) are never read: they are not written,
    // as the pieces either side of a corner share it.
    for (int32_t i = info.first + 1; i < info.last; ++i)
        m_t[size_t(i)] = (m_u[size_t(i)] - u0) / D;
}

void GR_BezierPath2dFitter::ComputeCubicSums(CubicBezierInfo& info) const
{
    // Least-squares sums for the two handle lengths. The residual is the point less the cubic
    // whose inner control points sit on its ends; at t = 0.5 each end weighs 0.125 + 0.375 = 0.5.
    // What remains is to be matched by b1 and b2 times the handles.
    info.c11 = info.c12 = info.c22 = 0.0;
    info.x1 = GR_Vector2d();
    info.x2 = GR_Vector2d();
    const GR_Point2d& pf = P(info.first);
    const GR_Point2d& pl = P(info.last);
    for (int32_t i = info.first + 1; i < info.last; ++i) {
        const double t = m_t[size_t(i)];
        const double s = 1.0 - t;
        const double b0 = s * s * s;
        const double b1 = 3.0 * t * s * s;
        const double b2 = 3.0 * t * t * s;
        const double b3 = t * t * t;
        const GR_Point2d& p = P(i);
        const double rx = p.x - (b0 + b1) * pf.x - (b2 + b3) * pl.x;
        const double ry = p.y - (b0 + b1) * pf.y - (b2 + b3) * pl.y;
        info.c11 += b1 * b1;
        info.c12 += b1 * b2;
        info.c22 += b2 * b2;
        info.x1.x += b1 * rx;
        info.x1.y += b1 * ry;
        info.x2.x += b2 * rx;
        info.x2.y += b2 * ry;
    }
}

void GR_BezierPath2dFitter::OptimizeCubic(CubicBezierInfo& info) const
{
    // Two unknown lengths need at least two inner points, hence three steps.
    if (info.last - info.first >= m_k) {
        const GR_Vector2d& t1 = info.leftTangent;
        const GR_Vector2d& t2 = info.rightTangent;
        // The tangents' own lengths enter the system because those coming from OptimizeTangents
        // are not normalized.
        const double a11 = GR_Dot(t1, t1) * info.c11;
        const double a22 = GR_Dot(t2, t2) * info.c22;
        const double a12 = GR_Dot(t1, t2) * info.c12;
        const double det = a11 * a22 - a12 * a12;
        const double r1 = GR_Dot(info.x1, t1);
        const double r2 = GR_Dot(info.x2, t2);
        if (det != 0.0) {
            const double alpha1 = (a22 * r1 - a12 * r2) / det;
            const double alpha2 = (a11 * r2 - a12 * r1) / det;
            // The right tangent points along the direction of travel, so its handle must be
            // negative to reach back from the end. Other signs would turn a handle outwards and
            // make the curve double back.
            if (alpha1 >= 0.0 && alpha2 <= 0.0) {
                info.alpha1 = alpha1;
                info.alpha2 = alpha2;
                return;
            }
        }
    }
    SetDefaultCubic(info);
}

void GR_BezierPath2dFitter::SetDefaultCubic(CubicBezierInfo& info) const
{
    // Handles of a third of the chord: with unit tangents along a chord of 9 they are 3 and −3,
    // which gives an evenly traversed straight line.
    const double d = P(info.first).GetDistance(P(info.last));
    info.alpha1 = d / 3.0;
    info.alpha2 = -d / 3.0;
}

void GR_BezierPath2dFitter::ComputeError(CubicBezierInfo& info)
{
    info.errorSum = 0.0;
    info.maxError = 0.0;
    // Zero stands for no worst point. It goes with a maxError of 0, so SplitCubic does not use it.
    info.worstPoint = 0;
    info.pointsOver = 0;
    const GR_Bezier2d q = GetCubicBezier(info);
    for (int32_t i = info.first + 1; i < info.last; ++i) {
        // The vector runs from the point to the curve at the point's own parameter, not to the
        // nearest place on the curve, so its length is at least the true distance. Reparametrize
        // relies on this sign.
        const GR_Vector2d ev = q.Evaluate(m_t[size_t(i)]) - P(i);
        m_errors[size_t(i)] = ev;
        const double e = GR_Dot(ev, ev);
        info.errorSum += e;
        if (e > info.maxError) {
            info.maxError = e;
            info.worstPoint = i;
        }
        if (e >= m_toleranceSq)
            ++info.pointsOver;
    }
}

void GR_BezierPath2dFitter::Reparametrize(const CubicBezierInfo& info)
{
    const GR_Bezier2d q = GetCubicBezier(info);
    GR_Bezier2d q1(3), q2(3);
    q.GetDerivative(q1);
    q1.GetDerivative(q2);
    for (int32_t i = info.first + 1; i < info.last; ++i) {
        double& t = m_t[size_t(i)];
        const GR_Vector2d& e = m_errors[size_t(i)];
        const GR_Point2d d1 = q1.Evaluate(t);
        const GR_Point2d d2 = q2.Evaluate(t);
        const GR_Vector2d v1(d1.x, d1.y);
        const GR_Vector2d v2(d2.x, d2.y);
        // One Newton step towards the parameter where the error is perpendicular to the curve.
        // With e = (1,0), a first derivative of (10,0) and no second derivative, the curve is
        // ahead of the point and t drops by 10 / 100 = 0.1. m_errors must come from ComputeError
        // on this same cubic.
        const double den = GR_Dot(v1, v1) + GR_Dot(e, v2);
        if (den != 0.0)
            t = t - GR_Dot(e, v1) / den;
    }
}

GR_Bezier2d GR_BezierPath2dFitter::GetCubicBezier(const CubicBezierInfo& info) const
{
    GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
    const GR_Point2d& pf = P(info.first);
    const GR_Point2d& pl = P(info.last);
    c.SetPoint(0, pf);
    c.SetPoint(1, pf + info.leftTangent * info.alpha1);
    c.SetPoint(2, pl + info.rightTangent * info.alpha2);
    c.SetPoint(3, pl);
    return c;
}

// ---- tangents ------------------------------------------------------------------

GR_Vector2d GR_BezierPath2dFitter::ComputeLeftTangent(int32_t i) const
{
    // The window spans at least three points and at least the tangent window's length, cut off at
    // the path's end. Closely spaced points thus do not leave the direction to their noise.
    const int32_t e = std::min(m_n - 1, std::max(i + m_k, GetRightMove(i, m_tangentFactor * m_tolerance)));
    GR_Bezier2d q(2);
    ComputeQuadratic(i, e, i, q);
    return StartTangent(q).Normalize();
}

GR_Vector2d GR_BezierPath2dFitter::ComputeRightTangent(int32_t i) const
{
    // The mirror image of the left tangent, looking backwards. Taking the quadratic's end keeps
    // the result pointing along the direction of travel.
    const int32_t s = std::max(0, std::min(i - m_k, GetLeftMove(i, m_tangentFactor * m_tolerance)));
    GR_Bezier2d q(2);
    ComputeQuadratic(s, i, i, q);
    return EndTangent(q).Normalize();
}

GR_Vector2d GR_BezierPath2dFitter::ComputeMiddleTangent(int32_t i) const
{
    const double window = m_tangentFactor * m_tolerance;
    // Here the window reaches to both sides, so the direction at a split point takes account of
    // the points before and after it.
    const int32_t s = std::max(0, std::min(i - m_k, GetLeftMove(i, window)));
    const int32_t e = std::min(m_n - 1, std::max(i + m_k, GetRightMove(i, window)));
    GR_Bezier2d q(2);
    const double r = ComputeQuadratic(s, e, i, q);
    if (r >= 0.5) {
        q.TruncateFrom(r);
        return EndTangent(q).Normalize();
    }
    q.TruncateTo(r);
    return StartTangent(q).Normalize();
}

// Fits a quadratic to points s to e that passes through point m, and returns m's parameter on it.
// Too few points, no length or a singular system give the chord and 0 instead.
double GR_BezierPath2dFitter::ComputeQuadratic(int32_t s, int32_t e, int32_t m, GR_Bezier2d& curve) const
{
    const double us = m_u[size_t(s)];
    const double D = m_u[size_t(e)] - us;
    if (e - s + 1 < 3 || !(D > 0.0)) {
        MakeSegment(curve, P(s), P(e));
        return 0.0;
    }
    auto tOf = [&](int32_t i) { return i == e ? 1.0 : (m_u[size_t(i)] - us) / D; };
    const GR_Point2d F = P(m);
    const double tm = tOf(m);
    enum { FixStart, FixEnd, Inner } kind;
    // The parameter is tested as well as the index: an inner point coinciding with an end has tm
    // of 0 or 1, and the Inner case would divide by zero.
    if (m == s || tm == 0.0)
        kind = FixStart;
    else if (m == e || tm == 1.0)
        kind = FixEnd;
    else
        kind = Inner;

    double s11 = 0.0, s12 = 0.0, s22 = 0.0;
    double r1x = 0.0, r1y = 0.0, r2x = 0.0, r2y = 0.0;
    for (int32_t i = s; i <= e; ++i) {
        const double t = tOf(i);
        const double w = 1.0 - t;
        double b1, b2, known;
        switch (kind) {
        case FixStart:
            b1 = 2.0 * t * w;
            b2 = t * t;
            known = w * w;
            break;
        case FixEnd:
            b1 = w * w;
            b2 = 2.0 * t * w;
            known = t * t;
            break;
        // For an inner point the sums use F itself as the middle control point. The real middle
        // one is worked out after the end points are solved.
        default:
            b1 = w * w;
            b2 = t * t;
            known = 2.0 * t * w;
            break;
        }
        const GR_Point2d& p = P(i);
        const double rx = p.x - known * F.x;
        const double ry = p.y - known * F.y;
        s11 += b1 * b1;
        s12 += b1 * b2;
        s22 += b2 * b2;
        r1x += b1 * rx;
        r1y += b1 * ry;
        r2x += b2 * rx;
        r2y += b2 * ry;
    }
    const double det = s11 * s22 - s12 * s12;
    if (det == 0.0) {
        MakeSegment(curve, P(s), P(e));
        return 0.0;
    }
    const GR_Point2d X1((s22 * r1x - s12 * r2x) / det, (s22 * r1y - s12 * r2y) / det);
    const GR_Point2d X2((s11 * r2x - s12 * r1x) / det, (s11 * r2y - s12 * r1y) / det);
    curve.SetDegree(2);
    switch (kind) {
    case FixStart:
        curve.SetPoint(0, F);
        curve.SetPoint(1, X1);
        curve.SetPoint(2, X2);
        return 0.0;
    case FixEnd:
        curve.SetPoint(0, X1);
        curve.SetPoint(1, X2);
        curve.SetPoint(2, F);
        return 1.0;
    default: {
        // Solves the curve's equation at r for the middle control point, so that the curve passes
        // through F. For r = 0.5, F = (2,3) and ends (0,0) and (4,0), the result is (2,6), and 0.5
        // · 6 gives back the height 3.
        const double r = tm;
        const double a = 2.0 * r * (1.0 - r);
        const double mx = F.x / a - X1.x * (1.0 - r) / (2.0 * r) - X2.x * r / (2.0 * (1.0 - r));
        const double my = F.y / a - X1.y * (1.0 - r) / (2.0 * r) - X2.y * r / (2.0 * (1.0 - r));
        curve.SetPoint(0, X1);
        curve.SetPoint(1, GR_Point2d(mx, my));
        curve.SetPoint(2, X2);
        return r;
    }
    }
}

// With the handle lengths held, solves for the tangents at all junctions of a stretch together. A
// cubic links just its two ends, so the system is tridiagonal: three cubics give four unknown
// vectors. A lone cubic keeps its tangents.
void GR_BezierPath2dFitter::OptimizeTangents(int32_t firstCubic, int32_t lastCubic)
{
    const int32_t n = lastCubic - firstCubic + 1;
    if (n <= 1)
        return;
    const size_t size = size_t(n) + 1;
    std::vector<double> lower(size, 0.0), diagonal(size, 0.0), upper(size, 0.0);
    std::vector<GR_Vector2d> right(size), solution(size);
    for (int32_t j = 0; j < n; ++j) {
        const CubicBezierInfo& c = m_cubics[size_t(firstCubic + j)];
        const size_t a = size_t(j);
        const size_t b = a + 1;
        // An inner junction collects terms from two cubics, as the end of one and the start of the
        // next, hence the additions.
        diagonal[a] += c.c11 * c.alpha1 * c.alpha1;
        upper[a] += c.c12 * c.alpha1 * c.alpha2;
        right[a] = right[a] + c.x1 * c.alpha1;
        lower[b] += c.c12 * c.alpha1 * c.alpha2;
        diagonal[b] += c.c22 * c.alpha2 * c.alpha2;
        right[b] = right[b] + c.x2 * c.alpha2;
    }
    // A singular system leaves the junction tangents as fitted.
    if (!SolveTridiagonal(lower, diagonal, upper, right, solution))
        return;
    for (int32_t j = 0; j < n; ++j) {
        CubicBezierInfo& c = m_cubics[size_t(firstCubic + j)];
        // Both cubics at a junction get the same vector, which keeps the join smooth. Its length
        // is left as solved; the caller's OptimizeCubic adapts the handle lengths to it.
        c.leftTangent = solution[size_t(j)];
        c.rightTangent = solution[size_t(j) + 1];
    }
}

// Forward elimination and back substitution without row exchanges; lower[0] and the last of upper
// are not read. On a zero pivot it returns false with x partly filled, so the caller must discard
// x. Diagonal 2, 2 with 1 beside it and right sides 3, 3 gives pivots 2 and 1.5 and the solution
// 1, 1.
bool GR_BezierPath2dFitter::SolveTridiagonal(const std::vector<double>& lower, const std::vector<double>& diagonal,
                                             const std::vector<double>& upper, const std::vector<GR_Vector2d>& right,
                                             std::vector<GR_Vector2d>& x)
{
    const size_t n = diagonal.size();
    x.assign(n, GR_Vector2d());
    if (n == 0)
        return true;
    std::vector<double> gamma(n, 0.0);
    double beta = diagonal[0];
    if (beta == 0.0)
        return false;
    x[0] = right[0] / beta;
    for (size_t i = 1; i < n; ++i) {
        gamma[i] = upper[i - 1] / beta;
        beta = diagonal[i] - lower[i] * gamma[i];
        if (beta == 0.0)
            return false;
        x[i] = (right[i] - x[i - 1] * lower[i]) / beta;
    }
    // The decrement inside the test starts the loop at n − 2 and stops it after 0 without the
    // unsigned index wrapping below zero in the body.
    for (size_t i = n - 1; i-- > 0;)
        x[i] = x[i] - x[i + 1] * gamma[i + 1];
    return true;
}
