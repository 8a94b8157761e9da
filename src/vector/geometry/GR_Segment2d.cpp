/*
 * Computes distances, crossings and gaps between straight segments, and orders the resulting
 * meetings along a curve. Crossing and gap queries start from Meet, whose unreduced numerators
 * decide which ends are passed before any division takes place. They then set the ratios in an
 * Intersection record, and FillRecord or FillGapRecord derives points and directions from those
 * ratios, so the ratios must be set first. The Intersection methods sort these directions by angle
 * to tell on which side the other curve lies.
 */
#include "vector/geometry/GR_Segment2d.h"

#include <cmath>
#include <utility>

namespace {

constexpr GR_Constants::Boundary kClosed = GR_Constants::Closed;

// Meeting of the lines of A (P0 + t·d) and B (Q0 + s·e): t = M / J, s = P / J,
// signs normalised so that J > 0 afterwards.
struct LineMeeting {
    double J, M, P;
    bool negative;
};

// For (0,0)-(4,0) and (1,-1)-(1,1) this gives J = 8, M = 2, P = 4: the lines meet at t = 0.25 and
// s = 0.5. Flipping all three signs together keeps the ratios and lets callers test against 0 and
// J without caring about the sign. J = 0 means parallel lines or a segment without length.
LineMeeting Meet(const GR_Segment2d& A, const GR_Segment2d& B)
{
    GR_Vector2d d = A.GetVector();
    GR_Vector2d e = B.GetVector();
    GR_Vector2d w = A.GetFrom() - B.GetFrom();
    LineMeeting m{GR_Cross(d, e), GR_Cross(e, w), GR_Cross(d, w), false};
    if (m.J < 0.0) {
        m.J = -m.J;
        m.M = -m.M;
        m.P = -m.P;
        m.negative = true;
    }
    return m;
}

// Does not divide when den is 0: one of the two tests catches every ordinary number first.
double Clamp01(double num, double den)
{
    if (num <= 0.0)
        return 0.0;
    if (num >= den)
        return 1.0;
    return num / den;
}

// A meeting at the far end must give exactly 1, because FillRecord and FillGapRecord recognise
// ends by comparing the ratio with 0.0 and 1.0.
double RatioOf(double num, double J) { return num == J ? 1.0 : num / J; }

}  // namespace

// ---- GR_Segment2d --------------------------------------------------------

bool GR_Segment2d::operator==(const GR_Segment2d& o) const
{
    return m_from == o.m_from && m_to == o.m_to && m_fromEnd == o.m_fromEnd && m_toEnd == o.m_toEnd;
}

GR_Point2d GR_Segment2d::Interpolate(double t) const
{
    return {m_from.x + t * (m_to.x - m_from.x), m_from.y + (m_to.y - m_from.y) * t};
}

double GR_Segment2d::GetDistanceSq(const GR_Point2d& p, double& ratio) const
{
    GR_Vector2d v = m_to - m_from;
    GR_Vector2d u = p - m_from;
    double g = GR_Dot(u, v);
    // A segment without length also ends here, as its dot product is 0; the division by m below is
    // therefore not reached with m = 0.
    if (g <= 0.0) {
        ratio = 0.0;
        return u.x * u.x + u.y * u.y;
    }
    double m = GR_Dot(v, v);
    if (g >= m) {
        ratio = 1.0;
        GR_Vector2d r = p - m_to;
        return r.x * r.x + r.y * r.y;
    }
    ratio = g / m;
    // The cross product is the distance times the segment length. For (0,0)-(4,0) and the point
    // (1,2), c is -8 and m is 16, so the result is 4, at ratio 0.25.
    double c = u.x * v.y - u.y * v.x;
    return c * c / m;
}

double GR_Segment2d::GetDistance(const GR_Point2d& p) const
{
    double ratio;
    return std::sqrt(GetDistanceSq(p, ratio));
}

double GR_Segment2d::GetProjectedRatio(const GR_Point2d& p) const
{
    return (p - m_from).GetProjectedRatio(m_to - m_from);
}

// Gives 1 on the side GetNormal points to, -1 on the opposite side and 0 on the line through both
// ends. For (0,0)-(4,0) the point (1,2) gives 1. The comparison is exact, without tolerance.
int GR_Segment2d::GetSide(const GR_Point2d& p) const
{
    double c = (p.y - m_from.y) * (m_to.x - m_from.x) - (p.x - m_from.x) * (m_to.y - m_from.y);
    if (c > 0.0)
        return 1;
    if (c < 0.0)
        return -1;
    return 0;
}

GR_Vector2d GR_Segment2d::GetNormal() const { return {-(m_to.y - m_from.y), m_to.x - m_from.x}; }

GR_Box2d GR_Segment2d::GetBox() const
{
    GR_Box2d box;
    box.Add(m_from, m_fromEnd);
    box.Add(m_to, m_toEnd);
    return box;
}

bool GR_Segment2d::IsIntersecting(const GR_Segment2d& other) const
{
    Intersection r1, r2;
    return GetIntersection(other, r1, r2) > 0;
}

// Expects both ratios to be set already. A curve has no backward direction at its start and no
// forward one at its end; the zero vector marks that, and AddDirection drops it. The gap is
// cleared here, so a caller that has one must set it afterwards.
void GR_Segment2d::FillRecord(const GR_Segment2d& other, Intersection& r) const
{
    GR_Vector2d d = GetVector();
    GR_Vector2d e = other.GetVector();
    r.first.point = Interpolate(r.first.ratio);
    r.first.backward = r.first.ratio == 0.0 ? GR_Vector2d() : -d;
    r.first.forward = r.first.ratio == 1.0 ? GR_Vector2d() : d;
    r.second.point = other.Interpolate(r.second.ratio);
    r.second.backward = r.second.ratio == 0.0 ? GR_Vector2d() : -e;
    r.second.forward = r.second.ratio == 1.0 ? GR_Vector2d() : e;
    r.gapLengthSq = 0.0;
    r.gap = GR_Vector2d();
}

int GR_Segment2d::GetIntersection(const GR_Segment2d& other, Intersection& r1, Intersection& r2) const
{
    LineMeeting m = Meet(*this, other);
    if (m.J != 0.0) {
        const double J = m.J, M = m.M, P = m.P;
        // An end that is not closed excludes a meeting exactly on it, hence the switch between
        // strict and non-strict tests.
        if (m_fromEnd == kClosed ? M < 0.0 : M <= 0.0)
            return 0;
        if (m_toEnd == kClosed ? M > J : M >= J)
            return 0;
        if (other.m_fromEnd == kClosed ? P < 0.0 : P <= 0.0)
            return 0;
        if (other.m_toEnd == kClosed ? P > J : P >= J)
            return 0;
        r1.first.ratio = RatioOf(M, J);
        r1.second.ratio = RatioOf(P, J);
        FillRecord(other, r1);
        return 1;
    }

    GR_Vector2d d = GetVector();
    GR_Vector2d e = other.GetVector();
    // With J = 0, a nonzero M or P means the lines run side by side without meeting. Past this
    // test both segments lie on one line.
    if (d.IsZero() || e.IsZero() || m.M != 0.0 || m.P != 0.0)
        return 0;
    // U and V place the ends of the other segment along this one, scaled so that 0 is the start
    // and q the end. For (0,0)-(4,0) and (2,0)-(6,0), q is 16, U is 8 and V is 24.
    double q = GR_Dot(d, d);
    double U = GR_Dot(other.m_from - m_from, d);
    double V = GR_Dot(other.m_to - m_from, d);
    bool startClosed = m_fromEnd == kClosed;
    bool endClosed = m_toEnd == kClosed;
    bool oStartClosed = other.m_fromEnd == kClosed;
    bool oEndClosed = other.m_toEnd == kClosed;
    // A shared end point counts only if both ends touching there are closed.
    bool uBefore = (startClosed && oStartClosed) ? U < 0.0 : U <= 0.0;
    bool vBefore = (startClosed && oEndClosed) ? V < 0.0 : V <= 0.0;
    if (uBefore && vBefore)
        return 0;
    bool uAfter = (endClosed && oStartClosed) ? U > q : U >= q;
    bool vAfter = (endClosed && oEndClosed) ? V > q : V >= q;
    if (uAfter && vAfter)
        return 0;
    // Swapped only after the tests above, which pair U and V with the end kinds of their own
    // points. From here r1 is the earlier end of the overlap along this segment.
    if (U > V)
        std::swap(U, V);
    double y = GR_Dot(e, e);
    r1.first.ratio = Clamp01(U, q);
    r2.first.ratio = Clamp01(V, q);
    // No swap is needed here: the position of m_from on the other segment belongs to r1 whichever
    // way that segment runs. In the example above r1 gets ratios 0.5 and 0, r2 gets 1 and 0.5.
    // Segments that merely touch at closed ends also return 2, with both records at the shared
    // point.
    r1.second.ratio = Clamp01(GR_Dot(m_from - other.m_from, e), y);
    r2.second.ratio = Clamp01(GR_Dot(m_to - other.m_from, e), y);
    FillRecord(other, r1);
    FillRecord(other, r2);
    return 2;
}

bool GR_Segment2d::GetNonColinearIntersection(const GR_Segment2d& other, IntersectionType& out) const
{
    // When the result is false, only these two flags have been written, so the rest of out must
    // not be read.
    out.atEndOfOther = false;
    out.atEndOfThis = false;
    LineMeeting m = Meet(*this, other);
    if (m.J == 0.0)
        return false;
    const double J = m.J, M = m.M, P = m.P;
    int count = 0;
    if (M > 0.0)
        ++count;
    else if (m_fromEnd == GR_Constants::Open || M < 0.0)
        return false;
    else
        out.atEndOfThis = true;
    if (M < J)
        ++count;
    else if (m_toEnd == GR_Constants::Open || M > J)
        return false;
    else
        out.atEndOfThis = true;
    if (P > 0.0)
        ++count;
    else if (other.m_fromEnd == GR_Constants::Open || P < 0.0)
        return false;
    else
        out.atEndOfOther = true;
    if (P < J)
        ++count;
    else if (other.m_toEnd == GR_Constants::Open || P > J)
        return false;
    else
        out.atEndOfOther = true;
    // count is the number of ends strictly cleared. All 4 is a true crossing (4), 3 means one
    // segment ends on the other (2), and 2 means that end meets end (1). The sign tells which way
    // the other segment turns from this one.
    int kind = count == 4 ? 4 : count == 3 ? 2 : 1;
    out.kind = m.negative ? -kind : kind;
    out.ratioThis = RatioOf(M, J);
    out.ratioOther = RatioOf(P, J);
    out.point = Interpolate(out.ratioThis);
    return true;
}

// Squared distance from p (on this segment at r.first.ratio) to other; when the
// nearest point is an end of other, the distance from that end back onto this one.
double GR_Segment2d::ProjectOnOther(const GR_Segment2d& other, const GR_Point2d& p, Intersection& r) const
{
    double g = other.GetDistanceSq(p, r.second.ratio);
    if (r.second.ratio == 0.0)
        g = GetDistanceSq(other.m_from, r.first.ratio);
    else if (r.second.ratio == 1.0)
        g = GetDistanceSq(other.m_to, r.first.ratio);
    return g;
}

// gapLengthSq keeps the distance before rounding, while gap runs between the rounded points, so
// the two need not match exactly.
void GR_Segment2d::FillGapRecord(const GR_Segment2d& other, double g, Intersection& r) const
{
    FillRecord(other, r);
    r.gapLengthSq = g;
    if (!(g > 0.0))
        return;
    GR_Vector2d d = GetVector();
    GR_Vector2d e = other.GetVector();
    // Only interior points are rounded; segment ends stay as computed. The direction passed is the
    // normal pointing away from the side on which the other point lies. The second block uses the
    // first point already rounded, so the order matters.
    if (r.first.ratio != 0.0 && r.first.ratio != 1.0) {
        GR_Vector2d dir = GetSide(r.second.point) == -1 ? GR_Vector2d(-d.y, d.x) : GR_Vector2d(d.y, -d.x);
        r.first.point.Round(dir, GR_ROUND_STEP);
    }
    if (r.second.ratio != 0.0 && r.second.ratio != 1.0) {
        GR_Vector2d dir = other.GetSide(r.first.point) == -1 ? GR_Vector2d(-e.y, e.x) : GR_Vector2d(e.y, -e.x);
        r.second.point.Round(dir, GR_ROUND_STEP);
    }
    r.gap = r.second.point - r.first.point;
}

int GR_Segment2d::GetGap(const GR_Segment2d& other, const double& maxSq, Intersection& r1,
                         Intersection& r2) const
{
    LineMeeting m = Meet(*this, other);
    if (m.J != 0.0) {
        const double J = m.J, M = m.M, P = m.P;
        // Each bit names an end that the meeting of the lines has passed: 1 and 2 for the start
        // and end of this segment, 4 and 8 for those of the other. 1 excludes 2 and 4 excludes 8,
        // which leaves nine codes. Whether ends are open or closed plays no part.
        int code = (M < 0.0 ? 1 : 0) | (M > J ? 2 : 0) | (P < 0.0 ? 4 : 0) | (P > J ? 8 : 0);
        double g = 0.0;
        switch (code) {
        case 0:
            r1.first.ratio = RatioOf(M, J);
            r1.second.ratio = RatioOf(P, J);
            g = 0.0;
            break;
        // With one end passed, the nearest pair includes that end. For (1,0)-(4,0) and
        // (0,-1)-(0,1), M is -2 and P is 3 of J = 6, so the start (1,0) is projected and g is 1.
        case 1:
            r1.first.ratio = 0.0;
            g = other.GetDistanceSq(m_from, r1.second.ratio);
            break;
        case 2:
            r1.first.ratio = 1.0;
            g = other.GetDistanceSq(m_to, r1.second.ratio);
            break;
        case 4:
            r1.second.ratio = 0.0;
            g = GetDistanceSq(other.m_from, r1.first.ratio);
            break;
        case 8:
            r1.second.ratio = 1.0;
            g = GetDistanceSq(other.m_to, r1.first.ratio);
            break;
        // With an end passed on both segments, this segment's end is tried first, and
        // ProjectOnOther moves to the other's end if the projection stops there.
        case 5:
        case 9:
            r1.first.ratio = 0.0;
            g = ProjectOnOther(other, m_from, r1);
            break;
        default:  // 6, 10
            r1.first.ratio = 1.0;
            g = ProjectOnOther(other, m_to, r1);
            break;
        }
        if (g > maxSq)
            return 0;
        FillGapRecord(other, g, r1);
        return 1;
    }

    if (IsDegenerate() || other.IsDegenerate())
        return 0;
    // For parallel segments both ends of this one are projected. With (0,0)-(4,0) and (2,1)-(6,1)
    // the first projection stops at (2,1) and comes back at ratio 0.5, the second stays at ratio
    // 1: two records bound the facing stretch.
    r1.first.ratio = 0.0;
    double g1 = ProjectOnOther(other, m_from, r1);
    if (g1 > maxSq)
        return 0;
    // Worked on in a copy, so that r2 changes only when 2 is returned.
    Intersection t2 = r2;
    t2.first.ratio = 1.0;
    double g2 = ProjectOnOther(other, m_to, t2);
    FillGapRecord(other, g1, r1);
    // Equal ratios mean that both ends led to the same point, as for (0,0)-(4,0) and (6,1)-(8,1),
    // where both give ratio 1; one record is enough.
    if (t2.first.ratio != r1.first.ratio) {
        r2 = t2;
        FillGapRecord(other, g2, r2);
        return 2;
    }
    return 1;
}

// ---- GR_Segment2d::Intersection -------------------------------------------

const GR_Vector2d& GR_Segment2d::Intersection::GetVector(Direction k) const
{
    // Static, so that the reference returned for None stays valid after the call.
    static const GR_Vector2d zero;
    switch (k) {
    case FirstBackward:
        return first.backward;
    case FirstForward:
        return first.forward;
    case SecondBackward:
        return second.backward;
    case SecondForward:
        return second.forward;
    case Gap:
        return gap;
    default:
        return zero;
    }
}

// Rebuilds the sorted list from the current vectors. Across a gap the other curve is represented
// by the gap vector alone, because its own directions start at a different point.
void GR_Segment2d::Intersection::ComputeDirections() const
{
    directionCount = 0;
    if (gapLengthSq > 0.0) {
        AddDirection(Gap);
    } else {
        AddDirection(SecondForward);
        AddDirection(SecondBackward);
    }
    AddDirection(FirstForward);
    AddDirection(FirstBackward);
}

void GR_Segment2d::Intersection::AddDirection(Direction k) const
{
    const GR_Vector2d& v = GetVector(k);
    if (v.IsZero() || directionCount >= 4)
        return;
    if (directionCount == 0) {
        directions[0] = {k, false};
        directionCount = 1;
        return;
    }
    int i = directionCount - 1;
    // Insertion sort by angle. An entry that does not test as less than v moves up, so on a tie
    // the newcomer goes in front; the first curve's directions are added last for that reason to
    // precede equal ones of the other curve.
    while (i >= 0 && !GR_Vector2d::VectorLessSignedAngle(GetVector(directions[i].direction), v)) {
        directions[i + 1] = directions[i];
        --i;
    }
    int pos = i + 1;
    directions[pos].direction = k;
    // directionCount is not raised yet, so the test holds just when an entry was moved up behind
    // the new one: with two entries, position 1 has a successor and position 2 has none.
    directions[pos].alignedWithNext =
        pos + 1 <= directionCount ? GetVector(directions[pos + 1].direction).IsAligned(v) : false;
    ++directionCount;
}

// Steps through the sorted list from k past the directions aligned with it and returns the next
// one, wrapping from last to first. Gives None if k has a zero vector and so is not in the list,
// or if all directions are aligned.
GR_Segment2d::Intersection::Direction GR_Segment2d::Intersection::GetNextNonAlignedDirection(Direction k) const
{
    ComputeDirections();
    int j = -1;
    for (int n = 0; n < directionCount; ++n) {
        if (directions[n].direction == k) {
            j = n;
            break;
        }
    }
    if (j < 0)
        return None;
    int i = j;
    while (i < directionCount - 1 && directions[i].alignedWithNext)
        ++i;
    // The run reached the end of the list. If the entries before k are linked to it as well,
    // wrapping round would return a direction aligned with k.
    if (i == directionCount - 1) {
        bool allAligned = true;
        for (int n = 0; n < j; ++n)
            allAligned = allAligned && directions[n].alignedWithNext;
        if (allAligned)
            return None;
    }
    return directions[(i + 1) % directionCount].direction;
}

namespace {
bool IsOtherCurveDirection(GR_Segment2d::Intersection::Direction k)
{
    using I = GR_Segment2d::Intersection;
    return k == I::SecondBackward || k == I::SecondForward || k == I::Gap;
}
}  // namespace

// The smaller ratio along the first curve counts as less, but only if the direction following
// FirstBackward belongs to the other curve or the gap. At the start of the first curve there is no
// backward direction, so the result is false. False therefore does not imply that the other record
// is less.
bool GR_Segment2d::Intersection::IsLess(const Intersection& o) const
{
    if (first.ratio > o.first.ratio)
        return false;
    Direction b = GetNextNonAlignedDirection(FirstBackward);
    if (!IsOtherCurveDirection(b))
        return false;
    if (o.first.ratio > first.ratio)
        return true;
    Direction d = o.GetNextNonAlignedDirection(FirstBackward);
    if (!IsOtherCurveDirection(d))
        return true;
    // Both records sit at the same ratio, so the angles decide, measured from this record's
    // backward direction.
    return GR_Vector2d::VectorInBetweenAngle(first.backward, GetVector(b), o.GetVector(d));
}

// Mirror of IsLess, with the larger ratio winning and FirstForward as the starting direction; at
// the end of the first curve it is false.
bool GR_Segment2d::Intersection::IsGreater(const Intersection& o) const
{
    if (o.first.ratio > first.ratio)
        return false;
    Direction b = GetNextNonAlignedDirection(FirstForward);
    if (!IsOtherCurveDirection(b))
        return false;
    if (first.ratio > o.first.ratio)
        return true;
    Direction d = o.GetNextNonAlignedDirection(FirstForward);
    if (!IsOtherCurveDirection(d))
        return true;
    return GR_Vector2d::VectorInBetweenAngle(first.forward, GetVector(b), o.GetVector(d));
}

bool GR_Segment2d::Intersection::IsLessFrom() const
{
    if (gapLengthSq > 0.0) {
        // Across a gap the question is asked at the far side. After Swap the other curve is first
        // and the gap points back to this one, so FirstBackward here means the other curve's
        // backward direction.
        Intersection copy(*this);
        copy.Swap();
        return copy.GetNextNonAlignedDirection(Gap) == FirstBackward;
    }
    return GetNextNonAlignedDirection(FirstBackward) == SecondBackward;
}

bool GR_Segment2d::Intersection::IsGreaterFrom() const
{
    if (gapLengthSq > 0.0) {
        Intersection copy(*this);
        copy.Swap();
        return copy.GetNextNonAlignedDirection(Gap) == FirstBackward;
    }
    return GetNextNonAlignedDirection(FirstForward) == SecondBackward;
}

// The gap runs from first to second and must turn round with them. The sorted directions keep
// their old labels, which does no harm as GetNextNonAlignedDirection rebuilds them on each call.
void GR_Segment2d::Intersection::Swap()
{
    std::swap(first, second);
    gap = -gap;
}
