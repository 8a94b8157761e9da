/*
 * Turns Bezier curves and paths into points, spaced by how much the curve bends at a given scale.
 * Discretize walks a cubic by forward differences: it picks a first step from the scaled
 * control-polygon length, then measures how far the middle of two steps lies from their chord and
 * doubles, keeps or halves the step. The thresholds are compared with these scaled distances. A
 * path runs its segments through the same walk, either all at once with Discretize or point by
 * point with Init and then GetNextPoint.
 */
#include "vector/geometry/GR_BezierDiscretizer.h"

#include <cmath>

namespace {

// One position of the forward-difference walk: the point and its first three
// differences for the current step.
struct Walker {
    // For step h, d1 is P(t+h) - P(t), d2 the change of d1 over one step and d3 the change of d2,
    // constant for a cubic. For t^3 at t = 0 with h = 1 they are 1, 6 and 6.
    double px, py;
    double d1x, d1y;
    double d2x, d2y;
    double d3x, d3y;

    GR_Point2d Point() const { return {px, py}; }

    void Advance()
    {
        const double ox = d1x, oy = d1y, o2x = d2x, o2y = d2y;
        px = px + ox;
        py = py + oy;
        d1x = ox + o2x;
        d1y = oy + o2y;
        d2x = o2x + d3x;
        d2y = o2y + d3y;
    }

    // Rewrites the differences for h/2 without moving the point. For t^3 at 0, the values 1, 6, 6
    // become 0.125, 0.75, 0.75, and 0.125 is indeed 0.5^3.
    void HalveStep()
    {
        const double a1x = d1x, a1y = d1y, a2x = d2x, a2y = d2y, a3x = d3x, a3y = d3y;
        d1x = a1x / 2.0 - a2x / 8.0 + a3x / 16.0;
        d1y = a1y / 2.0 - a2y / 8.0 + a3y / 16.0;
        d2x = a2x / 4.0 - a3x / 8.0;
        d2y = a2y / 4.0 - a3y / 8.0;
        d3x = a3x / 8.0;
        d3y = a3y / 8.0;
    }

    // Exact inverse of HalveStep apart from rounding; the point stays put here too.
    void DoubleStep()
    {
        const double a1x = d1x, a1y = d1y, a2x = d2x, a2y = d2y, a3x = d3x, a3y = d3y;
        d1x = 2.0 * a1x + a2x;
        d1y = 2.0 * a1y + a2y;
        d2x = 4.0 * a2x + 4.0 * a3x;
        d2y = 4.0 * a2y + 4.0 * a3y;
        d3x = 8.0 * a3x;
        d3y = 8.0 * a3y;
    }

    Walker Next() const
    {
        Walker w = *this;
        w.Advance();
        return w;
    }
};

// Scaled distance of u from the line through k and c; infinite for a chord of
// zero length so that the walk refines there.
double Deviation(double scale, const GR_Point2d& k, const GR_Point2d& u, const GR_Point2d& c)
{
    const GR_Vector2d a = c - k;
    const GR_Vector2d b = u - k;
    const double len = a.GetLength();
    // Written as a negated test so that a NaN length also counts as infinite deviation.
    if (!(len > 0.0))
        return HUGE_VAL;
    return scale * std::fabs(a.x * b.y - a.y * b.x) / len;
}

// Scaled control-polygon lengths beyond this (or not finite) flatten to the
// two ends: the step count would no longer be representable.
constexpr double kMaxScaledLength = 1152921504606846976.0;  // 2^60
// The smallest step the refinement halves to; below it a degenerate spot (a
// chord that stays of zero length) is passed instead of refined forever.
constexpr double kMinStep = 1.0 / 1152921504606846976.0;  // 2^-60

}  // namespace

// ---- GR_BezierDiscretizer ---------------------------------------------------

GR_BezierDiscretizer::GR_BezierDiscretizer(double scale, const double* thresholds) : m_scale(scale)
{
    if (thresholds) {
        m_flatness = thresholds[0];
        m_midpoint = thresholds[1];
        m_refinement = thresholds[2];
    }
}

void GR_BezierDiscretizer::SetThresholds(double flatness, double midpoint, double refinement)
{
    m_flatness = flatness;
    m_midpoint = midpoint;
    m_refinement = refinement;
}

// Appends to out without clearing it and returns only the number of points added. An open end
// leaves out its own end point.
int GR_BezierDiscretizer::Discretize(const GR_Bezier2d& curveIn, std::vector<GR_Point2d>& out) const
{
    const size_t start = out.size();
    const bool fromClosed = curveIn.GetFromEnd() == GR_Constants::Closed;
    const bool toClosed = curveIn.GetToEnd() == GR_Constants::Closed;
    const unsigned degree = curveIn.GetDegree();
    const GR_Point2d P0 = curveIn.GetPoint(0);
    const GR_Point2d Pd = curveIn.GetToPoint();
    const double s = m_scale;

    if (fromClosed)
        out.push_back(P0);
    if (degree <= 1) {
        if (toClosed)
            out.push_back(Pd);
        return int(out.size() - start);
    }

    double L = curveIn.GetPoint(0).GetDistance(curveIn.GetPoint(1)) +
               curveIn.GetPoint(1).GetDistance(curveIn.GetPoint(2));
    if (degree == 3)
        L = L + curveIn.GetPoint(2).GetDistance(curveIn.GetPoint(3));

    double v;
    if (L * s <= 2.0) {
        // The chord is added for short curves, so one is reduced to its ends only if polygon and
        // chord together measure at most 2 scaled units.
        v = L * s + Pd.GetDistance(P0) * s;
        if (v <= 2.0) {
            if (toClosed)
                out.push_back(Pd);
            return int(out.size() - start);
        }
    } else {
        v = L * s;
    }
    if (!(v <= kMaxScaledLength)) {
        // Not finite or beyond any drawing: only the ends.
        if (toClosed)
            out.push_back(Pd);
        return int(out.size() - start);
    }

    GR_Bezier2d curve(curveIn);
    if (degree == 2)
        curve.IncrementDegree(1);
    const GR_Point2d p0 = curve.GetPoint(0);
    const GR_Point2d p1 = curve.GetPoint(1);
    const GR_Point2d p2 = curve.GetPoint(2);
    const GR_Point2d p3 = curve.GetPoint(3);

    Walker w;
    w.px = p0.x;
    w.py = p0.y;
    // Differences for a single step over the whole range, so h = 1 and the first step lands on p3.
    w.d1x = p3.x - p0.x;
    w.d1y = p3.y - p0.y;
    w.d2x = 6.0 * p1.x - 12.0 * p2.x + 6.0 * p3.x;
    w.d2y = 6.0 * p1.y - 12.0 * p2.y + 6.0 * p3.y;
    w.d3x = -6.0 * p0.x + 18.0 * p1.x - 18.0 * p2.x + 6.0 * p3.x;
    w.d3y = -6.0 * p0.y + 18.0 * p1.y - 18.0 * p2.y + 6.0 * p3.y;
    double g = 1.0;
    // Large coordinates can overflow here even when a small scale kept v within its limit.
    if (!(std::isfinite(w.d2x) && std::isfinite(w.d2y) && std::isfinite(w.d3x) && std::isfinite(w.d3y) &&
          std::isfinite(w.d1x) && std::isfinite(w.d1y))) {
        if (toClosed)
            out.push_back(Pd);
        return int(out.size() - start);
    }

    // g counts the steps in the range and stays a power of two. With v = 10 it takes three
    // halvings to reach 1.25, giving g = 8. Since v is above 2 on arrival, g ends at 2 or more, so
    // two steps fit.
    while (v > 2.0) {
        w.HalveStep();
        g = g * 2.0;
        v = v / 2.0;
    }

    GR_Point2d K = p0;
    Walker U = w.Next();
    Walker C = U.Next();
    double E = m_refinement;

    // First enlargement: double the step while the start is flat.
    while (g > 3.0) {
        // C already stands two old steps from the start, which is one doubled step, so it becomes
        // the new U. Stopping below g = 4 keeps the new C at or before parameter 1.
        E = Deviation(s, K, U.Point(), C.Point());
        if (E > m_flatness / 2.0)
            break;
        C.DoubleStep();
        g = g / 2.0;
        U = C;
        C = U.Next();
    }

    // If g was 2 from the start, no deviation was measured and E still holds m_refinement.
    if (!(E < m_midpoint))
        out.push_back(U.Point());
    out.push_back(C.Point());
    K = C.Point();

    // At g = 2, C was already the curve's end. Otherwise K is at 2h, U at 3h and C at 4h, and the
    // loop keeps K and U at tC - 2h and tC - h.
    if (g != 2.0) {
        double h = 1.0 / g;
        U = C.Next();
        C = U.Next();
        double tC = 4.0 * h;
        while (tC <= 1.0) {
            E = Deviation(s, K, U.Point(), C.Point());
            // After doubling, the next C lies four old steps further on, so the step grows only if
            // that is still short of 1.
            if (E < m_flatness && tC + 4.0 * h < 1.0) {
                out.push_back(C.Point());
                K = C.Point();
                C.DoubleStep();
                h = 2.0 * h;
                U = C.Next();
                C = U.Next();
                tC = tC + 2.0 * h;
            } else if (E < m_midpoint || (!(E < m_refinement) && h <= kMinStep)) {
                out.push_back(C.Point());
                K = C.Point();
                U = C.Next();
                C = U.Next();
                tC = tC + 2.0 * h;
            } else if (E < m_refinement) {
                out.push_back(U.Point());
                out.push_back(C.Point());
                K = C.Point();
                U = C.Next();
                C = U.Next();
                tC = tC + 2.0 * h;
            } else {
                // U is kept and becomes the new chord start. Two halved steps from it reach the
                // old C, so tC must not change.
                out.push_back(U.Point());
                K = U.Point();
                Walker base = U;
                base.HalveStep();
                h = h / 2.0;
                U = base.Next();
                C = U.Next();
            }
        }
        // The walk has passed 1, and doubled steps need not line up with it. With K = 0.875 and h
        // = 0.125, tC is 1.125 and tU is 1, so only Pd is added. If K itself is at 1, the end is
        // already in out.
        const double tU = tC - h;
        if (tU < 1.0) {
            out.push_back(U.Point());
            out.push_back(Pd);
        } else if (tU == 1.0) {
            out.push_back(Pd);
        } else if (tC - 2.0 * h < 1.0) {
            out.push_back(Pd);
        }
    }

    // Every path to here has put the end point last, so removing one point opens that end.
    if (!toClosed && out.size() > start)
        out.pop_back();
    return int(out.size() - start);
}

void GR_BezierDiscretizer::Init(const GR_Bezier2d& curve)
{
    // All points are computed now; later changes to scale or thresholds take effect at the next
    // Init.
    m_points.clear();
    m_readPosition = 0;
    Discretize(curve, m_points);
}

bool GR_BezierDiscretizer::GetNextPoint(GR_Point2d& p)
{
    if (m_readPosition < 0 || size_t(m_readPosition) >= m_points.size())
        return false;
    p = m_points[size_t(m_readPosition)];
    ++m_readPosition;
    return true;
}

// ---- GR_BezierPathDiscretizer ------------------------------------------------

GR_BezierPathDiscretizer::GR_BezierPathDiscretizer(double scale, const double* thresholds) : m_scale(scale)
{
    m_thresholds[0] = thresholds ? thresholds[0] : GR_BezierDiscretizer::kDefaultFlatness;
    m_thresholds[1] = thresholds ? thresholds[1] : GR_BezierDiscretizer::kDefaultMidpoint;
    m_thresholds[2] = thresholds ? thresholds[2] : GR_BezierDiscretizer::kDefaultRefinement;
}

GR_BezierPathDiscretizer::~GR_BezierPathDiscretizer() { delete m_curve; }

// Needs m_path and m_curve set and m_currentSegment in range, which Init and GetNextPoint ensure.
void GR_BezierPathDiscretizer::LoadSegment()
{
    GR_Bezier2d cubic(3, GR_Constants::Closed, GR_Constants::Closed);
    m_path->GetBezier(m_currentSegment, cubic);
    m_curve->Init(cubic);
}

void GR_BezierPathDiscretizer::Init(const GR_BezierPath2d& path)
{
    m_finished = false;
    // Only the address is kept, so the path must outlive the calls to GetNextPoint.
    m_path = &path;
    if (!m_curve) {
        m_curve = new GR_BezierDiscretizer(m_scale, m_thresholds);
    } else {
        m_curve->SetScale(m_scale);
        m_curve->SetThresholds(m_thresholds[0], m_thresholds[1], m_thresholds[2]);
    }
    m_currentSegment = 0;
    const unsigned n = path.GetNumPointsOnCurve();
    // n is unsigned, so zero is handled apart to keep n - 1 from wrapping.
    m_segmentCount = n == 0 ? 0 : int32_t(n - 1);
    if (n < 2) {
        m_finished = true;
        return;
    }
    LoadSegment();
}

bool GR_BezierPathDiscretizer::GetNextPoint(GR_Point2d& p)
{
    if (m_finished || !m_curve || !m_path)
        return false;
    // A loop rather than a single test, so segments that yield no points are passed over.
    while (!m_curve->GetNextPoint(p)) {
        ++m_currentSegment;
        if (m_currentSegment >= m_segmentCount) {
            m_finished = true;
            return false;
        }
        LoadSegment();
    }
    return true;
}

int GR_BezierPathDiscretizer::Discretize(const GR_BezierPath2d& path, std::vector<GR_Point2d>& out) const
{
    const unsigned n = path.GetNumPointsOnCurve();
    if (n < 2)
        return 0;
    const size_t start = out.size();
    GR_BezierDiscretizer curve(m_scale, m_thresholds);
    GR_Bezier2d cubic(3, GR_Constants::Closed, GR_Constants::Closed);
    for (unsigned k = 0; k + 1 < n; ++k) {
        path.GetBezier(int(k), cubic);
        // Each segment's last point is dropped because the next one starts there, and the path's
        // end is added once after the loop. Segments of 5 and 3 points give 4 + 2 + 1 = 7.
        if (curve.Discretize(cubic, out) > 0)
            out.pop_back();
    }
    out.push_back(path.GetToPoint());
    return int(out.size() - start);
}
