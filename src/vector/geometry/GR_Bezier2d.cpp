/*
 * Cuts, evaluates and intersects Bezier curves of degree 0 to 3 by one scheme: halve a curve until
 * IsToBeHalved reports it flat, then work on the chord of the piece. Each piece carries its
 * parameter range m_t0..m_t1, which maps a hit on a chord back to the whole curve. Cut points made
 * while halving are rounded to the grid, so evaluation, tangents and searches reach the same
 * pieces. Min and max queries end in the pruned recursion of Search; ray counts run on the curve
 * or on a prebuilt node list. The box is cached, so changes must invalidate it.
 */
#include "vector/geometry/GR_Bezier2d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr GR_Constants::Boundary kClosed = GR_Constants::Closed;

// Beyond this magnitude the 1/1024 grid is no longer representable and halving
// would stop shrinking a piece; such curves (and non-finite ones) are taken as
// flat so that no halving loop can run forever.
constexpr double kHalvingLimit = 4398046511104.0;  // 2^42

// Split and the truncations all cut through this one formula, so the same half made either way
// agrees bit for bit.
GR_Point2d Lerp(const GR_Point2d& a, const GR_Point2d& b, double u)
{
    return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

// The comparison is exact: a ratio of 0 or 1 is a hit on a chord's end, where the curve may turn,
// while one merely close to them is an inner hit.
bool IsIntegral(double t) { return t == 0.0 || t == 1.0; }

}  // namespace

// The base test accepts every candidate. Plain intersection searches pass it along but do not call
// it.
bool GR_Bezier2d::GapTest::IsValid(Intersection&) const { return true; }

GR_Bezier2d::GR_Bezier2d(unsigned degree, Boundary from, Boundary to)
    : m_degree(degree), m_fromEnd(from), m_toEnd(to)
{
}

GR_Bezier2d::GR_Bezier2d(const GR_Bezier2d& o)
    : m_t0(o.m_t0), m_t1(o.m_t1), m_degree(o.m_degree), m_fromEnd(o.m_fromEnd), m_toEnd(o.m_toEnd),
      m_box(o.m_box)
{
    // Only the points the degree uses are copied, so raising the degree later with SetDegree does
    // not bring back the source's higher slots.
    for (unsigned i = 0; i <= m_degree && i < 4; ++i)
        m_p[i] = o.m_p[i];
}

GR_Bezier2d& GR_Bezier2d::operator=(const GR_Bezier2d& o)
{
    if (this == &o)
        return *this;
    m_t0 = o.m_t0;
    m_t1 = o.m_t1;
    m_degree = o.m_degree;
    m_fromEnd = o.m_fromEnd;
    m_toEnd = o.m_toEnd;
    m_box = o.m_box;
    for (unsigned i = 0; i <= m_degree && i < 4; ++i)
        m_p[i] = o.m_p[i];
    return *this;
}

void GR_Bezier2d::SetDegree(unsigned degree)
{
    m_degree = degree;
    InvalidateBox();
}

void GR_Bezier2d::SetPoint(unsigned i, const GR_Point2d& p)
{
    m_p[i] = p;
    InvalidateBox();
}

void GR_Bezier2d::SetFromEnd(Boundary k)
{
    m_fromEnd = k;
    InvalidateBox();
}

void GR_Bezier2d::SetToEnd(Boundary k)
{
    m_toEnd = k;
    InvalidateBox();
}

GR_Bezier2d& GR_Bezier2d::SetFromPoint(const GR_Point2d& p)
{
    SetPoint(0, p);
    return *this;
}

// The slot depends on the degree, so the degree has to be set first: at degree 1 this writes slot
// 1, which a later SetDegree(3) would turn into an inner point.
void GR_Bezier2d::SetToPoint(const GR_Point2d& p) { SetPoint(m_degree, p); }

const GR_Box2d& GR_Bezier2d::GetBoxRef() const
{
    // An empty box doubles as the mark for not computed yet. End points enter with their own open
    // or closed kind. The curve lies in the hull of its control points, so the box may be larger
    // than the curve.
    if (m_box.IsEmpty()) {
        m_box.Add(m_p[0], m_fromEnd);
        for (unsigned i = 1; i < m_degree; ++i)
            m_box.AddClosed(m_p[i]);
        m_box.Add(m_p[m_degree], m_toEnd);
    }
    return m_box;
}

bool GR_Bezier2d::IsToBeHalved() const
{
    if (m_degree <= 1)
        return false;
    const GR_Box2d& box = GetBoxRef();
    // Negated so that a NaN perimeter also counts as flat and ends the halving.
    if (!(box.GetPerimeter() >= kFlatPerimeter))
        return false;
    return std::fabs(box.GetMin().x) < kHalvingLimit && std::fabs(box.GetMin().y) < kHalvingLimit &&
           std::fabs(box.GetMax().x) < kHalvingLimit && std::fabs(box.GetMax().y) < kHalvingLimit;
}

GR_Segment2d GR_Bezier2d::GetChord() const
{
    return GR_Segment2d(m_p[0], m_fromEnd, m_p[m_degree], m_toEnd);
}

bool GR_Bezier2d::IsFinite() const
{
    for (unsigned i = 0; i <= m_degree; ++i)
        if (!m_p[i].IsFinite())
            return false;
    return std::isfinite(m_t0) && std::isfinite(m_t1);
}

// Neither half may be this curve itself: both are reset before the points are read.
void GR_Bezier2d::Halve(GR_Bezier2d& left, GR_Bezier2d& right) const
{
    left = GR_Bezier2d(m_degree, kClosed, kClosed);
    right = GR_Bezier2d(m_degree, kClosed, kClosed);
    SplitAndRound(0.5, left, right);
}

// De Casteljau without rounding. Here u runs from 0 to 1 over the piece, whereas EvaluateAndRound
// takes a t between m_t0 and m_t1. Points (0,0), (1,2), (2,0) at u = 0.5 give (0.5,1), (1.5,1) and
// then (1,1).
GR_Point2d GR_Bezier2d::Evaluate(double u) const
{
    GR_Point2d q[4];
    for (unsigned i = 0; i <= m_degree; ++i)
        q[i] = m_p[i];
    for (unsigned r = m_degree; r > 0; --r)
        for (unsigned j = 0; j < r; ++j)
            q[j] = Lerp(q[j], q[j + 1], u);
    return q[0];
}

// Walks down to the flat piece holding t, through the same rounded halves as the searches, so the
// point comes from the chord a search would hit. The two directions lead away from the point along
// the curve, one to each side.
void GR_Bezier2d::EvaluateAndRound(double t, GR_Segment2d::PointInfo& info) const
{
    info.ratio = t;
    GR_Bezier2d c(*this);
    while (c.IsToBeHalved()) {
        double mid = (c.m_t0 + c.m_t1) * 0.5;
        if (t < mid) {
            c.TruncateFromAndRound(0.5);
        } else if (t > mid) {
            c.TruncateToAndRound(0.5);
        } else {
            // t lies on a cut, where the curve may turn, so each side takes its tangent from its
            // own half. GetToTangent points forwards, hence the minus.
            GR_Bezier2d left(c.m_degree), right(c.m_degree);
            c.SplitAndRound(0.5, left, right);
            info.point = right.m_p[0];
            info.backward = -left.GetToTangent();
            info.forward = right.GetFromTangent();
            return;
        }
    }
    unsigned n = c.m_degree;
    // Within a flat piece the chord stands for the curve: for the range 0.25 to 0.5, t = 0.375
    // gives a = 0.5, the chord's middle.
    double a = (t - c.m_t0) / (c.m_t1 - c.m_t0);
    GR_Point2d p = c.m_p[0] + (c.m_p[n] - c.m_p[0]) * a;
    info.point = p.Round(GR_ROUND_STEP);
    // Inner cuts were answered above, so t equals a piece's end only at an end of the whole curve;
    // the side without any curve gets the default vector.
    info.backward = t > c.m_t0 ? c.m_p[0] - c.m_p[n] : GR_Vector2d();
    info.forward = c.m_t1 > t ? c.m_p[n] - c.m_p[0] : GR_Vector2d();
}

// Uses the chord of the first flat piece instead of the leg to the second control point, so two
// coinciding first points do not by themselves give a zero direction.
GR_Vector2d GR_Bezier2d::GetFromTangent() const
{
    if (m_degree <= 1)
        return m_p[m_degree] - m_p[0];
    GR_Bezier2d c(*this);
    while (c.IsToBeHalved())
        c.TruncateFromAndRound(0.5);
    return c.m_p[c.m_degree] - c.m_p[0];
}

GR_Vector2d GR_Bezier2d::GetToTangent() const
{
    if (m_degree <= 1)
        return m_p[m_degree] - m_p[0];
    GR_Bezier2d c(*this);
    while (c.IsToBeHalved())
        c.TruncateToAndRound(0.5);
    return c.m_p[c.m_degree] - c.m_p[0];
}

// Differentiates by the local parameter 0 to 1, without scaling by m_t1 - m_t0. Only degree and
// points of out are written; its range and end kinds stay.
void GR_Bezier2d::GetDerivative(GR_Bezier2d& out) const
{
    if (m_degree == 0) {
        out.m_degree = 0;
        out.m_p[0] = GR_Point2d();
        out.InvalidateBox();
        return;
    }
    GR_Point2d q[4];
    for (unsigned i = 0; i < m_degree; ++i) {
        GR_Vector2d v = (m_p[i + 1] - m_p[i]) * double(m_degree);
        q[i] = v.GetPoint();
    }
    out.m_degree = m_degree - 1;
    for (unsigned i = 0; i < m_degree; ++i)
        out.m_p[i] = q[i];
    out.InvalidateBox();
}

// Raises the degree without changing the shape, stopping at 3 because there are four slots. A line
// from 0 to 2 becomes 0, 1, 2: the end is copied to slot 2, then slot 1 becomes 2 + (0 - 2) * 1/2.
void GR_Bezier2d::IncrementDegree(unsigned count)
{
    for (unsigned c = 0; c < count && m_degree < 3; ++c) {
        unsigned n = m_degree;
        m_degree = n + 1;
        m_p[n + 1] = m_p[n];
        // Downwards, because each new point needs the old value of the slot below it.
        for (unsigned k = n; k >= 1; --k) {
            double f = double(k) / double(n + 1);
            m_p[k] = m_p[k] + (m_p[k - 1] - m_p[k]) * f;
        }
    }
    InvalidateBox();
}

// Inverts a degree raise where that is possible and approximates otherwise. Inner points are
// solved from the start in this curve and from the end in copy, then averaged. The cubic 0, 1, 2,
// 3 gives 0 + 1 * 3/2 = 1.5 and 3 - 1 * 3/2 = 1.5, so the result is 0, 1.5, 3.
void GR_Bezier2d::DecrementDegree(int count)
{
    for (int c = 0; c < count && m_degree > 0; ++c) {
        int n = int(m_degree);
        GR_Bezier2d copy(*this);
        const double dn = double(n);
        for (int i = 1; i <= n - 2; ++i) {
            GR_Vector2d v = m_p[i] - m_p[i - 1];
            m_p[i] = m_p[i - 1] + GR_Vector2d(v.x * dn / double(n - i), v.y * dn / double(n - i));
        }
        for (int m = n - 1; m >= 2; --m) {
            GR_Vector2d v = copy.m_p[m] - copy.m_p[m + 1];
            copy.m_p[m] = copy.m_p[m + 1] + GR_Vector2d(v.x * dn / double(m), v.y * dn / double(m));
        }
        // copy was solved down from slot n, so its solution sits one slot higher.
        for (int k = 1; k <= n - 2; ++k)
            m_p[k] = m_p[k] + (copy.m_p[k + 1] - m_p[k]) * 0.5;
        // The end point is kept at each step: degree 2 falls back to its chord, and degree 1 to
        // its end point, not its start.
        m_p[n - 1] = m_p[n];
        m_degree = unsigned(n - 1);
    }
    InvalidateBox();
}

// Classifies a cubic by its end handles. a is the first handle's length as a fraction of the way
// from the start to where the end tangents meet, b the same from the end; negative means pointing
// away. Results are 1 or 2 for that many inflections, 3 for a cusp, 4 for a loop and 0 for none of
// these.
int GR_Bezier2d::GetCurveCharacteristic() const
{
    if (m_degree <= 2)
        return 0;
    GR_Vector2d ds = m_p[1] - m_p[0];
    GR_Vector2d de = m_p[2] - m_p[3];
    GR_Vector2d w = m_p[0] - m_p[3];
    double c12 = GR_Cross(ds, de);
    double c2w = GR_Cross(de, w);
    double c1w = GR_Cross(ds, w);
    // Parallel or zero handles, or one along the chord, leave no usable ratio and would put a zero
    // into the divisions.
    if (c12 == 0.0 || c2w == 0.0 || c1w == 0.0)
        return 0;
    const double a = c12 / c2w;
    const double b = c12 / c1w;
    const double fourThirds = 4.0 / 3.0;
    const double fourNinths = 4.0 / 9.0;
    enum { Low, Middle, High };
    auto classOf = [](double v) { return v < 0.0 ? Low : v <= 1.0 ? Middle : High; };
    int ca = classOf(a);
    int cb = classOf(b);
    // Points (0,0), (2,2), (-1,2), (1,0) give a = b = 4 and o = 64/9, above 4/9: a loop. Handles
    // half as long give a = b = 2, which in exact arithmetic is the cusp value 4/9.
    double o = (a - fourThirds) * (b - fourThirds);
    if (ca == Low && cb == Low)
        return 0;
    if (ca == Middle && cb == Middle)
        return 0;
    if (ca == Middle || cb == Middle)
        return 1;
    if (ca == High && cb == High)
        return o < fourNinths ? 2 : o == fourNinths ? 3 : 4;
    double r = ca == High ? 3.0 * a * (a - 1.0) + b : 3.0 * b * (b - 1.0) + a;
    if (r >= 0.0)
        return 0;
    // With one long and one reversed handle the comparison turns round: a = 1.1, b = -2 gives o of
    // about 0.78 and the result 2.
    return o > fourNinths ? 2 : o == fourNinths ? 3 : 4;
}

// From degree 2 up, true when the control points lie exactly on the chord and between its ends, so
// curve and chord cover the same points. Coinciding ends give false.
bool GR_Bezier2d::IsSegment() const
{
    if (m_degree <= 1)
        return true;
    unsigned n = m_degree;
    GR_Vector2d D = m_p[n] - m_p[0];
    double L = GR_Dot(D, D);
    if (L == 0.0)
        return false;
    for (unsigned i = 1; i < n; ++i) {
        GR_Vector2d q = m_p[i] - m_p[0];
        if (D.y * q.x - D.x * q.y != 0.0)
            return false;
        double proj = GR_Dot(D, q);
        if (proj < 0.0 || proj > L)
            return false;
    }
    return true;
}

// Keeps the shape but not the speed: a quadratic 0, 0, 10 over the range 0 to 1 is at 2.5 for t =
// 0.5, and at 5 once straightened. Parameters recorded before may name other points afterwards.
bool GR_Bezier2d::Straighten()
{
    if (m_degree < 2 || !IsSegment())
        return false;
    m_p[1] = m_p[m_degree];
    m_degree = 1;
    InvalidateBox();
    return true;
}

// Keeps the part from the start up to u. Running i downwards allows the work in place, since slot
// i - 1 still holds the previous round's value.
GR_Bezier2d& GR_Bezier2d::TruncateFrom(double u)
{
    unsigned n = m_degree;
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = n; i >= j + 1; --i)
            m_p[i] = Lerp(m_p[i - 1], m_p[i], u);
    m_toEnd = kClosed;
    m_t1 = (1.0 - u) * m_t0 + u * m_t1;
    InvalidateBox();
    return *this;
}

// Keeps the part from u to the end; the start moves to the cut and becomes closed.
GR_Bezier2d& GR_Bezier2d::TruncateTo(double u)
{
    unsigned n = m_degree;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j + i < n; ++j)
            m_p[j] = Lerp(m_p[j], m_p[j + 1], u);
    m_fromEnd = kClosed;
    m_t0 = (1.0 - u) * m_t0 + u * m_t1;
    InvalidateBox();
    return *this;
}

// Accepts u and v in either order. After the first cut the rest spans lo to 1, so the second ratio
// is rescaled: 0.25 and 0.75 give 0.5 / 0.75 = 2/3. At lo = 1 only the end point remains and the
// division would be by zero.
GR_Bezier2d& GR_Bezier2d::Truncate(double u, double v)
{
    double lo = std::min(u, v);
    double hi = std::max(u, v);
    TruncateTo(lo);
    if (lo != 1.0)
        TruncateFrom((hi - lo) / (1.0 - lo));
    return *this;
}

// Yields the same piece as the left half of SplitAndRound without building the right one;
// TruncateToAndRound does so for the right half.
GR_Bezier2d& GR_Bezier2d::TruncateFromAndRound(double u)
{
    TruncateFrom(u);
    m_p[m_degree].Round(GR_ROUND_STEP);
    InvalidateBox();
    return *this;
}

GR_Bezier2d& GR_Bezier2d::TruncateToAndRound(double u)
{
    TruncateTo(u);
    m_p[0].Round(GR_ROUND_STEP);
    InvalidateBox();
    return *this;
}

void GR_Bezier2d::Split(double u, GR_Bezier2d& left, GR_Bezier2d& right) const
{
    const unsigned n = m_degree;
    GR_Point2d q[4];
    GR_Point2d l[4], r[4];
    for (unsigned i = 0; i <= n; ++i)
        q[i] = m_p[i];
    l[0] = m_p[0];
    r[n] = m_p[n];
    for (unsigned k = 1; k <= n; ++k) {
        for (unsigned j = 0; j + k <= n; ++j)
            q[j] = Lerp(q[j], q[j + 1], u);
        l[k] = q[0];
        r[n - k] = q[n - k];
    }
    // What is still needed has been copied before the first write, so left or right may be this
    // curve.
    const double m = (1.0 - u) * m_t0 + u * m_t1;
    const double t0 = m_t0, t1 = m_t1;
    const Boundary from = m_fromEnd, to = m_toEnd;
    left.m_degree = right.m_degree = n;
    for (unsigned i = 0; i <= n; ++i) {
        left.m_p[i] = l[i];
        right.m_p[i] = r[i];
    }
    left.m_t0 = t0;
    left.m_t1 = m;
    right.m_t0 = m;
    right.m_t1 = t1;
    left.m_fromEnd = from;
    // Both halves are closed at the cut so that a crossing there is not lost between them; in
    // return, both may report it.
    left.m_toEnd = kClosed;
    right.m_fromEnd = kClosed;
    right.m_toEnd = to;
    left.InvalidateBox();
    right.InvalidateBox();
}

void GR_Bezier2d::SplitAndRound(double u, GR_Bezier2d& left, GR_Bezier2d& right) const
{
    Split(u, left, right);
    right.m_p[0].Round(GR_ROUND_STEP);
    // Both halves must share the rounded point; rounding it in one alone would open a gap between
    // them.
    left.m_p[left.m_degree] = right.m_p[0];
    left.InvalidateBox();
    right.InvalidateBox();
}

// distSq is bound and result in one: the caller sets it to the largest squared distance of
// interest, and it changes, together with t, only for a strictly nearer point. Among equally near
// points the first found stays.
bool GR_Bezier2d::GetClosestPoint(const GR_Point2d& p, double& distSq, double& t) const
{
    if (!(GetBoxRef().GetDistanceSq(p) < distSq))
        return false;
    if (IsToBeHalved()) {
        GR_Bezier2d left, right;
        Halve(left, right);
        bool l = left.GetClosestPoint(p, distSq, t);
        bool r = right.GetClosestPoint(p, distSq, t);
        return l || r;
    }
    GR_Segment2d chord = GetChord();
    double ratio;
    double d2 = chord.GetDistanceSq(p, ratio);
    if (!(d2 < distSq))
        return false;
    double r = chord.GetProjectedRatio(p);
    t = r <= 0.0 ? m_t0 : r >= 1.0 ? m_t1 : (1.0 - r) * m_t0 + r * m_t1;
    distSq = d2;
    return true;
}

// Appends to out without clearing, sorting or removing doubles, and returns the number added.
// first.ratio becomes a parameter of the curve; second.ratio stays relative to the segment.
int GR_Bezier2d::GetIntersections(const GR_Segment2d& s, IntersectionVector& out) const
{
    if (!GetBoxRef().IsIntersecting(s.GetBox()))
        return 0;
    if (IsToBeHalved()) {
        GR_Bezier2d left, right;
        Halve(left, right);
        int n = left.GetIntersections(s, out);
        return n + right.GetIntersections(s, out);
    }
    Intersection r[2];
    int k = GetChord().GetIntersection(s, r[0], r[1]);
    for (int i = 0; i < k; ++i) {
        r[i].first.ratio = RangeOf(r[i].first.ratio);
        out.push_back(r[i]);
    }
    return k;
}

int GR_Bezier2d::GetIntersections(const GR_Bezier2d& c, IntersectionVector& out) const
{
    if (!GetBoxRef().IsIntersecting(c.GetBoxRef()))
        return 0;
    bool halveThis = IsToBeHalved();
    bool halveOther = c.IsToBeHalved();
    if (halveThis && halveOther) {
        GR_Bezier2d l, r, cl, cr;
        Halve(l, r);
        c.Halve(cl, cr);
        int n = l.GetIntersections(cl, out);
        n += l.GetIntersections(cr, out);
        n += r.GetIntersections(cl, out);
        return n + r.GetIntersections(cr, out);
    }
    if (halveThis) {
        GR_Bezier2d l, r;
        Halve(l, r);
        int n = l.GetIntersections(c, out);
        return n + r.GetIntersections(c, out);
    }
    if (halveOther) {
        GR_Bezier2d cl, cr;
        c.Halve(cl, cr);
        int n = GetIntersections(cl, out);
        return n + GetIntersections(cr, out);
    }
    Intersection rec[2];
    int k = GetChord().GetIntersection(c.GetChord(), rec[0], rec[1]);
    for (int i = 0; i < k; ++i) {
        rec[i].first.ratio = RangeOf(rec[i].first.ratio);
        rec[i].second.ratio = c.RangeOf(rec[i].second.ratio);
        out.push_back(rec[i]);
    }
    return k;
}

// Finds where the curve crosses itself. A cubic does so at most once, so the first find ends the
// work. A loop inside one half is found by the recursion, one spanning the cut by intersecting the
// halves.
int GR_Bezier2d::GetIntersections(IntersectionVector& out) const
{
    if (GetCurveCharacteristic() != 4 || m_degree <= 1 || !IsToBeHalved())
        return 0;
    GR_Bezier2d left, right;
    Halve(left, right);
    left.SetToEnd(kClosed);
    // The halves share the cut point, which is no self-crossing; opening one end keeps it from
    // being reported as one.
    right.SetFromEnd(GR_Constants::Open);
    int n = left.GetIntersections(out);
    if (n > 0)
        return n;
    n = right.GetIntersections(out);
    if (n > 0)
        return n;
    return left.GetIntersections(right, out);
}

// On a's parameter the reference is an exclusive bound and info.best an inclusive one. Each
// accepted hit tightens best, so later pieces drop out early. In a min search with reference 0.25,
// the piece from 0 to 0.25 is skipped, as is one starting beyond best.
bool GR_Bezier2d::Search(SearchKind kind, const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info)
{
    const bool isMin = kind == MinIntersectionSearch || kind == MinGapSearch;
    const bool isGap = kind == MinGapSearch || kind == MaxGapSearch;
    const double ref = info.reference.first.ratio;
    const double best = info.best.first.ratio;
    if (isMin ? (ref >= a.m_t1 || a.m_t0 > best) : (a.m_t0 >= ref || best > a.m_t1))
        return false;
    if (isGap) {
        GR_Box2d box = a.GetBoxRef();
        box.Enlarge(info.maxGap);
        if (!box.IsIntersecting(b.GetBoxRef()))
            return false;
    } else if (!a.GetBoxRef().IsIntersecting(b.GetBoxRef())) {
        return false;
    }

    const bool halveA = a.IsToBeHalved();
    const bool halveB = b.IsToBeHalved();
    if (halveA || halveB) {
        bool found = false;
        if (halveA && halveB) {
            GR_Bezier2d al, ar, bl, br;
            a.Halve(al, ar);
            b.Halve(bl, br);
            // The call stands before the or, so it runs even after a find: a later pair may hold a
            // better hit.
            found = Search(kind, al, bl, info) || found;
            found = Search(kind, al, br, info) || found;
            found = Search(kind, ar, bl, info) || found;
            found = Search(kind, ar, br, info) || found;
        } else if (halveA) {
            GR_Bezier2d al, ar;
            a.Halve(al, ar);
            found = Search(kind, al, b, info) || found;
            found = Search(kind, ar, b, info) || found;
        } else {
            GR_Bezier2d bl, br;
            b.Halve(bl, br);
            found = Search(kind, a, bl, info) || found;
            found = Search(kind, a, br, info) || found;
        }
        return found;
    }

    Intersection r[2];
    GR_Segment2d chordA = a.GetChord();
    GR_Segment2d chordB = b.GetChord();
    int k = isGap ? chordA.GetGap(chordB, info.maxGapSq, r[0], r[1]) : chordA.GetIntersection(chordB, r[0], r[1]);
    bool replaced = false;
    for (int i = 0; i < k; ++i) {
        Intersection& rec = r[i];
        const double u = rec.first.ratio;
        const double v = rec.second.ratio;
        rec.first.ratio = a.RangeOf(u);
        rec.second.ratio = b.RangeOf(v);
        const double tA = rec.first.ratio;
        const double tBest = info.best.first.ratio;
        // A parameter equal to best passes here; IsLess or IsGreater settles the tie.
        if (isMin ? !(ref < tA && tA <= tBest) : !(tBest <= tA && tA < ref))
            continue;
        // A chord's end knows the direction on one side only. Evaluating on the curve in info, not
        // on the piece, supplies both sides.
        if (IsIntegral(u))
            info.first->EvaluateAndRound(tA, rec.first);
        if (IsIntegral(v))
            info.second->EvaluateAndRound(rec.second.ratio, rec.second);
        bool better = isMin ? rec.IsLess(info.best) : rec.IsGreater(info.best);
        // The test runs last and may change rec, so best is stored after it.
        if (better && (!isGap || info.test->IsValid(rec))) {
            info.best = rec;
            replaced = true;
        }
    }
    return replaced;
}

// The static forms expect info to be complete: reference, best and, for gaps, both maxGap and its
// square.
bool GR_Bezier2d::GetMinIntersection(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info)
{
    return Search(MinIntersectionSearch, a, b, info);
}

bool GR_Bezier2d::GetMaxIntersection(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info)
{
    return Search(MaxIntersectionSearch, a, b, info);
}

bool GR_Bezier2d::GetMinGap(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info)
{
    return Search(MinGapSearch, a, b, info);
}

bool GR_Bezier2d::GetMaxGap(const GR_Bezier2d& a, const GR_Bezier2d& b, IntersectionInfo& info)
{
    return Search(MaxGapSearch, a, b, info);
}

// On entry out.first.ratio is the far limit of the search, so the caller must set it; out is
// changed only when a hit is found.
bool GR_Bezier2d::StartSearch(SearchKind kind, const GR_Bezier2d& c, const Intersection& reference,
                              double maxGap, const GapTest& test, Intersection& out) const
{
    const bool isMin = kind == MinIntersectionSearch || kind == MinGapSearch;
    const bool isGap = kind == MinGapSearch || kind == MaxGapSearch;
    const double ref = reference.first.ratio;
    if (isMin ? (ref >= m_t1 || m_t0 > out.first.ratio) : (m_t0 >= ref || out.first.ratio > m_t1))
        return false;
    GR_Box2d box = GetBoxRef();
    if (isGap)
        box.Enlarge(maxGap);
    if (!box.IsIntersecting(c.GetBoxRef()))
        return false;
    IntersectionInfo info(*this, c, test);
    if (isGap) {
        info.maxGap = maxGap;
        info.maxGapSq = maxGap * maxGap;
    }
    info.reference = reference;
    info.best = out;
    // Clamped to the curve's range. As the bound is exclusive, a hit exactly at m_t0 is not
    // returned for an earlier reference either.
    if (isMin && info.reference.first.ratio < m_t0)
        info.reference.first.ratio = m_t0;
    if (!isMin && info.reference.first.ratio > m_t1)
        info.reference.first.ratio = m_t1;
    if (!Search(kind, *this, c, info))
        return false;
    out = info.best;
    return true;
}

bool GR_Bezier2d::GetMinIntersection(const GR_Bezier2d& c, const Intersection& reference, Intersection& out) const
{
    return StartSearch(MinIntersectionSearch, c, reference, 0.0, GapTest(), out);
}

bool GR_Bezier2d::GetMaxIntersection(const GR_Bezier2d& c, const Intersection& reference, Intersection& out) const
{
    return StartSearch(MaxIntersectionSearch, c, reference, 0.0, GapTest(), out);
}

bool GR_Bezier2d::GetMinGap(const GR_Bezier2d& c, const Intersection& reference, const double& maxGap,
                            const GapTest& test, Intersection& out) const
{
    return StartSearch(MinGapSearch, c, reference, maxGap, test, out);
}

bool GR_Bezier2d::GetMaxGap(const GR_Bezier2d& c, const Intersection& reference, const double& maxGap,
                            const GapTest& test, Intersection& out) const
{
    return StartSearch(MaxGapSearch, c, reference, maxGap, test, out);
}

// Stores the halving tree in preorder, with next pointing past each subtree. A root with two flat
// halves fills slots 0, 1, 2 with next 3, 2, 3. Curves still not flat when depth runs out go into
// whole and are halved at query time.
void GR_Bezier2d::AppendRayNodes(std::vector<RayNode>& nodes, std::vector<GR_Bezier2d>& whole, int depth) const
{
    // An index, not a reference: the recursive calls grow the same vector and may move its
    // storage.
    const std::size_t at = nodes.size();
    nodes.push_back(RayNode{GetBoxRef(), GR_Segment2d(), uint32_t(at + 1), 0, RayNode::Flat});
    if (!IsToBeHalved()) {
        nodes[at].chord = GetChord();
        return;
    }
    if (depth <= 0) {
        nodes[at].kind = RayNode::Whole;
        nodes[at].whole = uint32_t(whole.size());
        whole.push_back(*this);
        return;
    }
    nodes[at].kind = RayNode::Halved;
    GR_Bezier2d left, right;
    Halve(left, right);
    left.AppendRayNodes(nodes, whole, depth - 1);
    right.AppendRayNodes(nodes, whole, depth - 1);
    nodes[at].next = uint32_t(nodes.size());
}

// from and to are absolute indices, as next is. touched is only ever set and minRatio only
// lowered, so the caller initialises both and can gather over several curves.
int GR_Bezier2d::CountDirectedIntersections(const RayNode* nodes, std::size_t from, std::size_t to,
                                            const GR_Bezier2d* whole, const GR_Segment2d& ray, bool& touched,
                                            double& minRatio)
{
    // The recursion's order and tests, on the halves it would make: the sum,
    // the nearest ratio and whether an end was touched come out the same.
    const GR_Box2d rayBox = ray.GetBox();
    int n = 0;
    for (std::size_t i = from; i < to;) {
        const RayNode& x = nodes[i];
        if (x.kind == RayNode::Whole) {
            // No box test is needed first, as the recursion begins with its own.
            n += whole[x.whole].RecursiveCountDirectedIntersections(ray, touched, minRatio);
            ++i;
            continue;
        }
        if (!x.box.IsIntersecting(rayBox)) {
            i = x.next;
            continue;
        }
        ++i;
        // Stepping by one enters the left half; a box miss above jumps over both halves instead.
        if (x.kind == RayNode::Halved)
            continue;
        GR_Segment2d::IntersectionType it;
        if (!ray.GetNonColinearIntersection(x.chord, it))
            continue;
        if (it.atEndOfThis)
            touched = true;
        minRatio = std::min(minRatio, it.ratioThis);
        n += it.kind;
    }
    return n;
}

// Sums the kinds of the chord hits, skipping colinear chords, and updates touched and minRatio
// just as the node walk does; the two must stay in step.
int GR_Bezier2d::RecursiveCountDirectedIntersections(const GR_Segment2d& ray, bool& touched,
                                                     double& minRatio) const
{
    if (!GetBoxRef().IsIntersecting(ray.GetBox()))
        return 0;
    if (IsToBeHalved()) {
        GR_Bezier2d left, right;
        Halve(left, right);
        int n = left.RecursiveCountDirectedIntersections(ray, touched, minRatio);
        return n + right.RecursiveCountDirectedIntersections(ray, touched, minRatio);
    }
    GR_Segment2d::IntersectionType it;
    if (!ray.GetNonColinearIntersection(GetChord(), it))
        return 0;
    if (it.atEndOfThis)
        touched = true;
    minRatio = std::min(minRatio, it.ratioThis);
    return it.kind;
}
