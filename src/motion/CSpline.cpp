/*
 * Evaluates, samples, edits and copies functions of frame whose keys in m_points are joined by
 * cubic bezier segments. CurveValue gets its number from the narrow bracket that GetSegmentAt
 * finds, while DiscretizeCurve walks the bezier parameter directly and emits points. Inserting a
 * key between two others solves for the parameter with FindParameter and splits the segment there
 * with SetControlPoints. Dragging a handle goes through MoveControlPoint, which finds the owning
 * key by handle id and passes it to one of three validators. The code relies on m_points being in
 * ascending frame order and holding CSplinePoint objects, since SplineKey casts without a check.
 */
#include "motion/CSpline.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"

#include <algorithm>
#include <cmath>

VZ_PERSISTENT_TYPE(CSpline, 300, "SplineFunction");

// ---------------------------------------------------------------- points

void CSplinePoint::Store(CPersistentStore& store) const
{
    // Load reads these three parts back in the same order, so a change to the sequence here needs
    // the same change there, and data already stored would no longer match.
    CFunctionPoint::Store(store);
    m_right.Store(store);
    m_left.Store(store);
}

void CSplinePoint::Load(CPersistentStore& store)
{
    CFunctionPoint::Load(store);
    m_right.Load(store);
    m_left.Load(store);
}

void CSplinePoint::Offset(double dFrame, double dValue, double scale)
{
    CFunctionPoint::Offset(dFrame, dValue, scale);
    // Handles hold absolute positions, not offsets from the key, so they have to be moved along
    // with it or the curve would change shape.
    for (CUIControlPoint* h : {&m_left, &m_right}) {
        h->SetFrame(h->GetFrame() + dFrame);
        // With a scale other than 1 the handle value is multiplied and dValue is left out. A
        // handle at value 4 with dValue 10 goes to 8 for scale 2, but to 14 for scale 1.
        if (scale != 1.0)
            h->SetValue(h->GetValue() * scale);
        else
            h->SetValue(h->GetValue() + dValue);
    }
}

void CSplinePoint::SetKeyPointValue(double frame, double value, const C2DPoint& tangent)
{
    CFunctionPoint::SetKeyPointValue(frame, value, tangent);
    double tx = tangent.m_ew;
    double ty = tangent.m_ns;
    // Turns the tangent to point forward in frames, so that the left handle never lands after the
    // key and the right one never before it.
    if (tx < 0.0) {
        tx = -tx;
        ty = -ty;
    }
    // Stretches the tangent to a reach of one frame. For a key at (10, 5) and tangent (0.6, 0.8),
    // ty becomes 1.333 and the handles go to (9, 3.667) and (11, 6.333). A nearly vertical tangent
    // is used as it is, because dividing by a tiny tx would throw the handles far away in value.
    if (tx > 0.03) {
        ty = ty / tx;
        tx = 1.0;
    }
    m_left.SetPosition(frame - tx, value - ty);
    m_right.SetPosition(frame + tx, value + ty);
}

// ---------------------------------------------------------------- geometry

namespace {

// One coordinate as a polynomial in t. The letters run upwards in power: a goes with t, b with t
// squared and c with t cubed.
struct Cubic {
    double a, b, c, p0;
    double at(double t) const { return ((c * t + b) * t + a) * t + p0; }
};

// Power form of one coordinate of the bezier (p0, p1, p2, p3).
Cubic powerForm(double p0, double p1, double p2, double p3)
{
    Cubic k;
    k.a = 3.0 * (p1 - p0);
    k.b = 3.0 * (p2 - p1) - k.a;
    k.c = p3 - p0 - k.a - k.b;
    k.p0 = p0;
    return k;
}

void placeHandle(CUIControlPoint& h, double frame, double value)
{
    h.SetPosition(frame, value);
}

} // namespace

CSpline::CSpline(float defaultValue, short frame, double value)
    : CFunctionBase(defaultValue)
{
    auto* p = new CSplinePoint();
    p->SetFrame(frame);
    p->SetValue(value);
    // Both handles sit on the only key, as there is no segment to shape yet. Ids come in pairs,
    // left before right.
    p->Left() = CUIControlPoint(frame, value, 0);
    p->Right() = CUIControlPoint(frame, value, 1);
    m_points.push_back(p);
}

CSpline::CSpline(float defaultValue, short frameA, double valueA, short frameB, double valueB, bool linear)
    : CFunctionBase(defaultValue)
{
    if (frameB < frameA)
        return;
    if (frameB == frameA) {
        auto* p = new CSplinePoint();
        p->SetFrame(frameA);
        p->SetValue(valueA);
        p->Left() = CUIControlPoint(frameA, valueA, 0);
        p->Right() = CUIControlPoint(frameA, valueA, 1);
        m_points.push_back(p);
        return;
    }
    // This is an integer division: frames 0 and 10 give a reach of 3, and a span under 3 frames
    // gives 0. With a reach of 0 the handles lie on their keys and the segment is a straight line;
    // otherwise they are level with the keys, so the curve leaves and arrives flat.
    const int h = linear ? 0 : (frameB - frameA) / 3;
    auto* a = new CSplinePoint();
    a->SetFrame(frameA);
    a->SetValue(valueA);
    a->Left() = CUIControlPoint(frameA - h, valueA, 0);
    a->Right() = CUIControlPoint(frameA + h, valueA, 1);
    auto* b = new CSplinePoint();
    b->SetFrame(frameB);
    b->SetValue(valueB);
    b->SetPointNumber(1);
    b->Left() = CUIControlPoint(frameB - h, valueB, 2);
    b->Right() = CUIControlPoint(frameB + h, valueB, 3);
    m_points.push_back(a);
    m_points.push_back(b);
}

void CSpline::GetSegmentAt(int i, int j, double frame, C2DPoint& A, C2DPoint& B)
{
    const int n = static_cast<int>(m_points.size());
    if (n == 0) {
        A.SetPoint(frame, m_defaultValue);
        B = A;
        return;
    }
    if (n == 1) {
        const CFunctionPoint* k = m_points.front();
        // A single key acts as a step: the default value before its frame, the key's value from
        // that frame on.
        A.SetPoint(frame, frame >= k->GetFrame() ? k->GetValue() : static_cast<double>(m_defaultValue));
        B = A;
        return;
    }
    i = std::clamp(i, 0, n - 1);
    j = std::clamp(j, 0, n - 1);
    const CSplinePoint* p0 = SplineKey(static_cast<size_t>(i));
    const CSplinePoint* p3 = SplineKey(static_cast<size_t>(j));
    const Cubic x = powerForm(p0->GetFrame(), p0->Right().GetFrame(), p3->Left().GetFrame(), p3->GetFrame());
    const Cubic y = powerForm(p0->GetValue(), p0->Right().GetValue(), p3->Left().GetValue(), p3->GetValue());
    double lo = 0.0;
    double hi = 1.0;
    A.m_ew = p0->GetFrame();
    B.m_ew = p3->GetFrame();
    // Keeps lo on the side where x(t) is at or before the frame and hi where it is after, with the
    // frames in A and B following along. Seven halvings leave a parameter width of 1/128. On a
    // segment from 0 to 10 with evenly spaced handles, frame 5 ends with A at 5 and B at about
    // 5.078.
    for (int s = 0; s < 7; ++s) {
        const double mid = lo + (hi - lo) * 0.5;
        const double xm = x.at(mid);
        if (frame >= xm) {
            lo = mid;
            A.m_ew = xm;
        } else {
            hi = mid;
            B.m_ew = xm;
        }
    }
    // The values are worked out once, for the final ends, since the search itself compares frames
    // only.
    A.m_ns = y.at(lo);
    B.m_ns = y.at(hi);
}

double CSpline::CurveValue(int i, int j, double frame)
{
    // Only neighbouring keys form a segment; any other pair yields 0, whatever the function holds.
    if (j != i + 1)
        return 0.0;
    const int n = static_cast<int>(m_points.size());
    if (n == 0)
        return m_defaultValue;
    // The empty list has been dealt with above, so front() is valid here. Before the first key the
    // default value applies, while past the last key that key's value is held.
    if (i < 0 || frame < m_points.front()->GetFrame())
        return m_defaultValue;
    if (i >= n - 1)
        return m_points.back()->GetValue();
    C2DPoint A;
    C2DPoint B;
    GetSegmentAt(i, i + 1, frame, A, B);
    // The frame can lie outside the bracket when it is outside the segment, so the nearer end is
    // returned instead of extrapolating.
    if (B.m_ew < frame)
        return B.m_ns;
    if (frame < A.m_ew)
        return A.m_ns;
    // A handle that reverses the frame direction can collapse the bracket.
    if (B.m_ew == A.m_ew)
        return A.m_ns;
    // Treats the curve as straight within the bracket. The result is therefore an approximation,
    // with an error that depends on how much the curve bends over 1/128 of the parameter.
    return A.m_ns + (B.m_ns - A.m_ns) * (frame - A.m_ew) / (B.m_ew - A.m_ew);
}

void CSpline::AddNewCurvePoint(CDiscretizedCurve& curve, double frame, double value, bool constant)
{
    curve.AppendCurvePoint(CCurvePoint(frame, value, 0, constant ? 1 : 0));
}

void CSpline::DiscretizeCurve(CDiscretizedCurve& curve, double steps)
{
    curve.ClearAll();
    if (m_points.empty()) {
        AddNewCurvePoint(curve, 0.0, m_defaultValue, true);
        return;
    }
    const CFunctionPoint* first = m_points.front();
    // Starts the output at frame 0 when the first key comes later, by holding that key's value,
    // not the default value.
    if (first->GetFrame() > 0.0)
        AddNewCurvePoint(curve, 0.0, first->GetValue(), true);
    AddNewCurvePoint(curve, first->GetFrame(), first->GetValue(), first->IsConstantKeyFrame());
    // steps is the number of samples per segment. Below 1 the inner loop adds nothing, and only
    // the points for the first key remain.
    const double step = 1.0 / steps;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const CSplinePoint* p0 = SplineKey(i);
        const CSplinePoint* p3 = SplineKey(i + 1);
        const double x0 = p0->GetFrame(), y0 = p0->GetValue();
        double x1 = p0->Right().GetFrame(), y1 = p0->Right().GetValue();
        double x2 = p3->Left().GetFrame(), y2 = p3->Left().GetValue();
        const double x3 = p3->GetFrame(), y3 = p3->GetValue();
        // Shortens a handle that reaches past the far key, along its own line so that its slope is
        // kept. From (0, 0) towards a key at frame 10, a handle at (20, 8) becomes (10, 4). The
        // changes are made to local copies, and the stored handles stay as they are.
        if (x1 > x3) {
            y1 = y0 + (y1 - y0) * (x3 - x0) / (x1 - x0);
            x1 = x3;
        }
        x1 = std::max(x1, x0);
        // Same clipping for the other handle. Once both handle frames lie between the two key
        // frames, x(t) cannot run backwards, so the samples come out in frame order.
        if (x2 < x0) {
            y2 = y3 + (y2 - y3) * (x0 - x3) / (x2 - x3);
            x2 = x0;
        }
        x2 = std::min(x2, x3);
        const Cubic x = powerForm(x0, x1, x2, x3);
        const Cubic y = powerForm(y0, y1, y2, y3);
        const bool constant = p0->IsConstantKeyFrame();
        for (int k = 1; k <= steps; ++k) {
            const double t = k * step;
            if (constant) {
                // The last sample of a held segment is the next key itself, carrying that key's
                // own flag. With 4 steps, samples 1 to 3 repeat y0 and sample 4 jumps to y3.
                if (k == static_cast<int>(steps) || k + 1 > steps)
                    AddNewCurvePoint(curve, x3, y3, p3->IsConstantKeyFrame());
                else
                    AddNewCurvePoint(curve, x.at(t), y0, true);
            } else {
                AddNewCurvePoint(curve, x.at(t), y.at(t), false);
            }
        }
    }
}

C2DPoint CSpline::GetTangentAtFrame(int i, int j, double frame)
{
    // Asking for j == i + 1 inside the list also rules out lists with fewer than two keys, so
    // GetSegmentAt works on a real segment here.
    if (!(i >= 0 && j < static_cast<int>(m_points.size()) && j == i + 1))
        return C2DPoint();
    C2DPoint A;
    C2DPoint B;
    GetSegmentAt(i, j, frame, A, B);
    // Outside the segment or with a collapsed bracket there is no direction, and the length below
    // could be zero; the default point is returned for those cases. Otherwise the result is the
    // unit direction of the short chord: dx 3 and dy 4 give (0.6, 0.8).
    if (A.m_ew <= frame && frame <= B.m_ew && !(A == B)) {
        const double dx = B.m_ew - A.m_ew;
        const double dy = B.m_ns - A.m_ns;
        const double len = std::sqrt(dx * dx + dy * dy);
        return C2DPoint(dx / len, dy / len);
    }
    return C2DPoint();
}

void CSpline::FindQuadRealRoots(double a, double b, double c, double& r1, double& r2, int& count)
{
    // The stable form: the root of larger magnitude from q, the other from c / q,
    // so no two nearly equal numbers are subtracted.
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) {
        count = 0;
        return;
    }
    // Giving the square root the same sign as b makes the two add up in size. For t² - 3t + 2,
    // disc is 1 and q is 2, which gives the roots 2 / 1 = 2 and 2 / 2 = 1. A zero discriminant
    // still reports two roots, equal to each other.
    const double sgn = b >= 0.0 ? 1.0 : -1.0;
    const double q = -0.5 * (b + sgn * std::sqrt(disc));
    count = 2;
    if (q == 0.0) {
        // b == 0 and a * c == 0: a double root at 0.
        r1 = 0.0;
        r2 = 0.0;
        return;
    }
    r1 = q / a;
    r2 = c / q;
}

void CSpline::FindCubicRealRoots(double a, double b, double c, double d, double& r1, double& r2, double& r3,
                                 int& count)
{
    // Divides by the leading coefficient, which must not be zero; FindParameter sends such cases
    // to the quadratic or linear form.
    const double A = b / a;
    const double B = c / a;
    const double C = d / a;
    const double Q = (A * A - 3.0 * B) / 9.0;
    const double R = (2.0 * A * A * A - 9.0 * A * B + 27.0 * C) / 54.0;
    // True only for three distinct real roots, and it implies Q > 0, so the square roots and the
    // division are valid. For t³ - t, Q is 1/3 and R is 0, theta is a quarter turn, and the roots
    // come out as -1, 1 and 0, which shows they are not sorted.
    if (R * R < Q * Q * Q) {
        const double theta = std::acos(R / std::sqrt(Q * Q * Q));
        const double sq = -2.0 * std::sqrt(Q);
        r1 = sq * std::cos(theta / 3.0) - A / 3.0;
        r2 = sq * std::cos((theta + 2.0 * M_PI) / 3.0) - A / 3.0;
        r3 = sq * std::cos((theta - 2.0 * M_PI) / 3.0) - A / 3.0;
        count = 3;
    } else {
        const double s = R >= 0.0 ? 1.0 : -1.0;
        // S takes the sign opposite to R so that |R| and the square root are added, not cancelled.
        // S is zero only when R and Q both are, and then T is set to 0 to avoid dividing by it.
        const double S = -s * std::cbrt(std::fabs(R) + std::sqrt(R * R - Q * Q * Q));
        const double T = S == 0.0 ? 0.0 : Q / S;
        r1 = S + T - A / 3.0;
        count = 1;
    }
}

double CSpline::FindParameter(const CSplinePoint* p0, const CSplinePoint* p3, double frame)
{
    const double x0 = p0->GetFrame();
    const double x1 = p0->Right().GetFrame();
    const double x2 = p3->Left().GetFrame();
    const double x3 = p3->GetFrame();
    // These are the coefficients of x(t) - frame. Handle frames 0, 3, 6, 9 make a and b zero and c
    // = 9, so frame 3 takes the linear path and gives t = 1/3. Each lower form is used only when
    // the higher coefficients are exactly zero.
    const double a = 3.0 * (x1 - x2) + x3 - x0;
    const double b = 3.0 * (x0 - 2.0 * x1 + x2);
    const double c = 3.0 * (x1 - x0);
    const double d = x0 - frame;
    double roots[3] = {0.0, 0.0, 0.0};
    int count = 0;
    if (a != 0.0) {
        FindCubicRealRoots(a, b, c, d, roots[0], roots[1], roots[2], count);
    } else if (b != 0.0) {
        FindQuadRealRoots(b, c, d, roots[0], roots[1], count);
    } else {
        roots[0] = c != 0.0 ? -d / c : d;
        count = 1;
    }
    // A handle that doubles back can make several parameters reach the frame; the first one in
    // solver order is taken, not the smallest.
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0.0 && roots[i] <= 1.0)
            return roots[i];
    // Rounding can put the root just outside the segment's parameter range.
    const double eps = 1e-9;
    for (int i = 0; i < count; ++i)
        if (roots[i] >= -eps && roots[i] <= 1.0 + eps)
            return std::clamp(roots[i], 0.0, 1.0);
    // No root at all: bisect x(t) (handles that keep x monotonic make this exact
    // to the double's precision).
    const Cubic x = powerForm(x0, x1, x2, x3);
    double lo = 0.0;
    double hi = 1.0;
    // Bisection has to know which way x(t) runs: on a segment whose end frame is smaller than its
    // start, the comparison is reversed.
    const bool rising = x3 >= x0;
    for (int s = 0; s < 60; ++s) {
        const double mid = 0.5 * (lo + hi);
        if ((x.at(mid) < frame) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

void CSpline::SetControlPoints(double t, CSplinePoint* prev, CSplinePoint* key, CSplinePoint* next,
                               bool adjustNeighbours)
{
    // Copies the four control points before anything is written. The points Q and R then come from
    // repeated interpolation at t: frames 0, 3, 6, 9 at t = 0.5 give Q at 1.5, 4.5, 7.5 and R at 3
    // and 6.
    const C2DPoint P0 = prev->GetPosition();
    const C2DPoint P1 = prev->Right().GetPosition();
    const C2DPoint P2 = next->Left().GetPosition();
    const C2DPoint P3 = next->GetPosition();
    auto lerp = [t](const C2DPoint& a, const C2DPoint& b) {
        return C2DPoint(a.m_ew + (b.m_ew - a.m_ew) * t, a.m_ns + (b.m_ns - a.m_ns) * t);
    };
    const C2DPoint Q0 = lerp(P0, P1);
    const C2DPoint Q1 = lerp(P1, P2);
    const C2DPoint Q2 = lerp(P2, P3);
    const C2DPoint R0 = lerp(Q0, Q1);
    const C2DPoint R1 = lerp(Q1, Q2);
    key->Left().SetPosition(R0.m_ew, R0.m_ns);
    key->Right().SetPosition(R1.m_ew, R1.m_ns);
    // The two halves follow the old curve only if the outer handles are shortened as well and key
    // already lies on the curve at t. Without this step the neighbours keep their full handles and
    // the shape changes. key's own position is not touched here.
    if (adjustNeighbours) {
        prev->Right().SetPosition(Q0.m_ew, Q0.m_ns);
        next->Left().SetPosition(Q2.m_ew, Q2.m_ns);
    }
}

// ---------------------------------------------------------------- editing

void CSpline::AddPoint(bool linear, bool constant, double frame, double value, bool keepShape)
{
    size_t at = 0;
    // Finds the first key at or after the frame, which is where the new one must go to keep the
    // list sorted.
    while (at < m_points.size() && m_points[at]->GetFrame() < frame)
        ++at;
    // A key on exactly this frame is left alone, and the passed value and flags are dropped.
    if (at < m_points.size() && m_points[at]->GetFrame() == frame)
        return;
    CSplinePoint* prev = at > 0 ? SplineKey(at - 1) : nullptr;
    CSplinePoint* next = at < m_points.size() ? SplineKey(at) : nullptr;
    auto* p = new CSplinePoint();
    p->SetFrame(frame);
    p->SetValue(value);
    p->SetConstantKeyFrame(constant);
    p->Left().SetPosition(frame, value);
    p->Right().SetPosition(frame, value);
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), p);
    // A linear key keeps both handles on itself, and the neighbours' handles are not changed.
    if (!linear) {
        if (prev && next) {
            const double t = FindParameter(prev, next, frame);
            SetControlPoints(t, prev, p, next, keepShape);
        } else if (prev) {
            // Beyond the last key there is no curve to split, so the new segment gets handles at
            // its thirds, which makes it straight. From (0, 0) to a new key (9, 3), d is 3 and e
            // is 1, giving handles at (3, 1) and (6, 2).
            const double d = (frame - prev->GetFrame()) / 3.0;
            const double e = (value - prev->GetValue()) / 3.0;
            p->Left().SetPosition(frame - d, value - e);
            prev->Right().SetPosition(prev->GetFrame() + d, prev->GetValue() + e);
        } else if (next) {
            const double d = (next->GetFrame() - frame) / 3.0;
            const double e = (next->GetValue() - value) / 3.0;
            p->Right().SetPosition(frame + d, value + e);
            next->Left().SetPosition(next->GetFrame() - d, next->GetValue() - e);
        }
    }
    // Has to follow the insertion, because the new key has been given neither a point number nor
    // handle ids above.
    Resequence();
}

void CSpline::RemovePoint(short key)
{
    size_t at = 0;
    if (!deleteKey(key, at))
        return;
    // After the deletion, at is the slot of the first key behind the gap. Each key uses two handle
    // ids, so a point number drops by 1 while the left id drops by 2, for example from 6 to 4.
    for (size_t i = at; i < m_points.size(); ++i) {
        CSplinePoint* p = SplineKey(i);
        p->SetPointNumber(static_cast<short>(p->GetPointNumber() - 1));
        p->Left().SetControlPointID(static_cast<short>(p->Left().GetControlPointID() - 2));
        if (i + 1 < m_points.size())
            p->Right().SetControlPointID(static_cast<short>(p->Left().GetControlPointID() + 1));
    }
}

void CSpline::MovePoint(short key, double& value, double& frame)
{
    CFunctionPoint* p = GetKeyPoint(key);
    if (!p)
        return;
    auto* s = static_cast<CSplinePoint*>(p);
    // The key moves in value only, and both handles shift by the same amount to keep the slopes.
    // frame is purely an output: it is overwritten with the key's unchanged frame. With an unknown
    // key neither argument is touched.
    const double diff = value - s->GetValue();
    s->SetValue(value);
    s->Left().SetValue(s->Left().GetValue() + diff);
    s->Right().SetValue(s->Right().GetValue() + diff);
    frame = s->GetFrame();
}

void CSpline::SetConstantKeyFrame(short key, bool constant)
{
    if (CFunctionPoint* p = GetKeyPoint(key))
        p->SetConstantKeyFrame(constant);
}

namespace {

// The frame range a handle of key may take: [prev right, key] for a left
// handle, [key, next left] for a right handle; a missing neighbour gives no bound.
void handleRange(bool left, const CSplinePoint* prev, const CSplinePoint* key, const CSplinePoint* next,
                 double& lo, double& hi, bool& hasLo, bool& hasHi)
{
    if (left) {
        // The bound is the neighbour's facing handle and not the neighbour key, so the two handles
        // of a segment do not pass each other in frame. Where a flag is false, the 0.0 is only a
        // filler and must not be used.
        hasLo = prev != nullptr;
        lo = prev ? prev->Right().GetFrame() : 0.0;
        hasHi = true;
        hi = key->GetFrame();
    } else {
        hasLo = true;
        lo = key->GetFrame();
        hasHi = next != nullptr;
        hi = next ? next->Left().GetFrame() : 0.0;
    }
}

double clampFrame(double f, double lo, double hi, bool hasLo, bool hasHi)
{
    if (hasLo && f < lo)
        f = lo;
    if (hasHi && f > hi)
        f = hi;
    return f;
}

// Pulls a point back along its line through the key to the bound it crossed.
void pullBack(C2DPoint& p, const CSplinePoint* key, double lo, double hi, bool hasLo, bool hasHi)
{
    const double kf = key->GetFrame();
    const double kv = key->GetValue();
    double bound;
    if (hasLo && p.m_ew < lo)
        bound = lo;
    else if (hasHi && p.m_ew > hi)
        bound = hi;
    else
        return;
    // Scales the value so that the slope through the key is kept. With the key at (10, 5) and an
    // upper bound of 13, (16, 11) becomes (13, 8). A point on the key's own frame has no finite
    // slope, so its value stays.
    if (p.m_ew != kf)
        p.m_ns = kv + (p.m_ns - kv) * (bound - kf) / (p.m_ew - kf);
    p.m_ew = bound;
}

} // namespace

C2DPoint CSpline::GetControlPointForC1(double frame, double value, double keyFrame, double keyValue)
{
    // Reflects the handle through the key, giving equal length and opposite direction: a handle at
    // (7, 3) on key (10, 5) maps to (13, 7).
    return C2DPoint(2.0 * keyFrame - frame, 2.0 * keyValue - value);
}

C2DPoint CSpline::GetControlPointForG1(double frame, double value, double oppFrame, double oppValue,
                                       double keyFrame, double keyValue)
{
    const double a = frame - keyFrame;
    const double b = value - keyValue;
    const double l = std::sqrt(a * a + b * b);
    // A moved handle lying on the key has no direction to pass on, so the opposite handle stays
    // where it is.
    if (l == 0.0)
        return C2DPoint(oppFrame, oppValue);
    const double ox = oppFrame - keyFrame;
    const double oy = oppValue - keyValue;
    const double m = std::sqrt(ox * ox + oy * oy);
    // Only the direction is taken over; the opposite handle keeps its own length. For a key at the
    // origin, a handle moved to (-3, -4) and an opposite length of 10, the result is (6, 8).
    return C2DPoint(keyFrame - a * m / l, keyValue - b * m / l);
}

bool CSpline::MoveControlPointValidateG0(short id, double& frame, double& value, CSplinePoint* prev,
                                         CSplinePoint* key, CSplinePoint* next)
{
    // Any id that is not the left one is treated as the right handle, so the caller must pass the
    // key that owns the id.
    const bool left = key->Left().GetControlPointID() == id;
    double lo, hi;
    bool hasLo, hasHi;
    handleRange(left, prev, key, next, lo, hi, hasLo, hasHi);
    // frame is a reference, so the caller sees the bounded position. The value is not limited.
    frame = clampFrame(frame, lo, hi, hasLo, hasHi);
    (left ? key->Left() : key->Right()).SetPosition(frame, value);
    return true;
}

bool CSpline::MoveControlPointValidateG1(short id, double& frame, double& value, CSplinePoint* prev,
                                         CSplinePoint* key, CSplinePoint* next)
{
    const bool left = key->Left().GetControlPointID() == id;
    // Goes first because it bounds frame, and the opposite handle must be lined up with the final
    // position, not the requested one.
    MoveControlPointValidateG0(id, frame, value, prev, key, next);
    CUIControlPoint& opp = left ? key->Right() : key->Left();
    C2DPoint o = GetControlPointForG1(frame, value, opp.GetFrame(), opp.GetValue(), key->GetFrame(), key->GetValue());
    double lo, hi;
    bool hasLo, hasHi;
    // The opposite handle has the range of the other side. Pulling it back along its line may
    // shorten it but keeps the two handles in line.
    handleRange(!left, prev, key, next, lo, hi, hasLo, hasHi);
    pullBack(o, key, lo, hi, hasLo, hasHi);
    opp.SetPosition(o.m_ew, o.m_ns);
    return true;
}

bool CSpline::MoveControlPointValidateC1(short id, double& frame, double& value, CSplinePoint* prev,
                                         CSplinePoint* key, CSplinePoint* next)
{
    const bool left = key->Left().GetControlPointID() == id;
    double lo, hi;
    bool hasLo, hasHi;
    handleRange(left, prev, key, next, lo, hi, hasLo, hasHi);
    frame = clampFrame(frame, lo, hi, hasLo, hasHi);
    C2DPoint mirror = GetControlPointForC1(frame, value, key->GetFrame(), key->GetValue());
    // The mirrored handle may cross a bound that the moved one does not, so it is checked against
    // the range of its own side.
    handleRange(!left, prev, key, next, lo, hi, hasLo, hasHi);
    pullBack(mirror, key, lo, hi, hasLo, hasHi);
    // Both handles share the shorter length, computed in single precision.
    const float kf = static_cast<float>(key->GetFrame());
    const float kv = static_cast<float>(key->GetValue());
    const float ux = static_cast<float>(frame) - kf;
    const float uy = static_cast<float>(value) - kv;
    const float wx = static_cast<float>(mirror.m_ew) - kf;
    const float wy = static_cast<float>(mirror.m_ns) - kv;
    const float lu = std::sqrt(ux * ux + uy * uy);
    const float lw = std::sqrt(wx * wx + wy * wy);
    // If the mirror was shortened, the moved handle shrinks too. For a key at the origin, a move
    // to (-6, -8) mirrors to (6, 8); a bound at frame 3 cuts that to (3, 4), so m is 5 and the
    // moved handle ends at (-3, -4).
    const float m = std::min(lu, lw);
    float mf = kf, mv = kv, of = kf, ov = kv;
    // A handle of zero length stays on the key, where it was initialised, which avoids a division
    // by zero.
    if (lu > 0.0f) {
        mf = kf + m * ux / lu;
        mv = kv + m * uy / lu;
    }
    if (lw > 0.0f) {
        of = kf + m * wx / lw;
        ov = kv + m * wy / lw;
    }
    frame = mf;
    value = mv;
    CUIControlPoint& moved = left ? key->Left() : key->Right();
    CUIControlPoint& opp = left ? key->Right() : key->Left();
    moved.SetPosition(frame, value);
    opp.SetPosition(of, ov);
    return true;
}

C2DPoint CSpline::MoveControlPoint(short id, enPointMode mode, double frame, double value)
{
    // This value is returned when no key owns the id; otherwise it is replaced with the position
    // the handle really took.
    C2DPoint result(-1.0, -1.0);
    size_t at = m_points.size();
    for (size_t i = 0; i < m_points.size(); ++i) {
        const CSplinePoint* p = SplineKey(i);
        if (p->Left().GetControlPointID() == id || p->Right().GetControlPointID() == id) {
            at = i;
            break;
        }
    }
    if (at == m_points.size())
        return result;
    CSplinePoint* key = SplineKey(at);
    CSplinePoint* prev = at > 0 ? SplineKey(at - 1) : nullptr;
    CSplinePoint* next = at + 1 < m_points.size() ? SplineKey(at + 1) : nullptr;
    // The first and last keys have a segment on one side only, so there is no joint to keep
    // smooth, and their handles move freely whatever the mode.
    const bool interior = key->GetPointNumber() != 0 && key->GetPointNumber() != static_cast<short>(m_points.size() - 1);
    if (interior && mode == kG1)
        MoveControlPointValidateG1(id, frame, value, prev, key, next);
    else if (interior && mode == kC1)
        MoveControlPointValidateC1(id, frame, value, prev, key, next);
    else
        MoveControlPointValidateG0(id, frame, value, prev, key, next);
    result.SetPoint(frame, value);
    return result;
}

short CSpline::GetControlPointID(double frame, double value)
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        const CSplinePoint* p = SplineKey(i);
        // The match is a box of less than 0.1 in both directions. Where handles overlap, the
        // earlier key wins, and the left handle wins over the right. With no match the result is
        // 0, the same id the constructors give the first left handle.
        for (const CUIControlPoint* h : {&p->Left(), &p->Right()})
            if (std::fabs(h->GetFrame() - frame) < 0.1 && std::fabs(h->GetValue() - value) < 0.1)
                return h->GetControlPointID();
    }
    return 0;
}

CUIControlPoint* CSpline::GetControlPoint(short id)
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        CSplinePoint* p = SplineKey(i);
        if (p->Left().GetControlPointID() == id)
            return &p->Left();
        if (p->Right().GetControlPointID() == id)
            return &p->Right();
    }
    return nullptr;
}

// ---------------------------------------------------------------- shapes

void CSpline::reshapeSegment(size_t i, short mode)
{
    CSplinePoint* s = SplineKey(i);
    CSplinePoint* e = SplineKey(i + 1);
    const double fs = s->GetFrame(), vs = s->GetValue();
    const double fe = e->GetFrame(), ve = e->GetValue();
    CUIControlPoint& r = s->Right();
    CUIControlPoint& l = e->Left();
    switch (mode) {
    case 0:
        // Handles at the thirds of the line between the keys give a straight segment with even
        // speed.
        placeHandle(r, fs + (fe - fs) / 3.0, vs + (ve - vs) / 3.0);
        placeHandle(l, fe - (fe - fs) / 3.0, ve - (ve - vs) / 3.0);
        break;
    case 1:
        // Level handles make the curve leave and arrive flat: keys (0, 0) and (8, 4) get handles
        // at (2, 0) and (6, 4). The next case does the same with a longer reach and so a steeper
        // middle.
        placeHandle(r, fs + (fe - fs) * 0.25, vs);
        placeHandle(l, fe - (fe - fs) * 0.25, ve);
        break;
    case 2:
        placeHandle(r, fs + (fe - fs) * 0.5, vs);
        placeHandle(l, fe - (fe - fs) * 0.5, ve);
        break;
    case 3:
        // Most of the change comes right after the start key, followed by a long levelling out:
        // keys (0, 0) and (10, 4) get handles at (0, 4) and (1, 4).
        placeHandle(r, fs, ve);
        placeHandle(l, 0.9 * fs + 0.1 * fe, ve);
        break;
    case 4:
        // The reverse of the case above: the value stays near the start and changes late, with
        // handles at (9, 0) and (10, 0) for the same keys.
        placeHandle(r, 0.1 * fs + 0.9 * fe, vs);
        placeHandle(l, fe, vs);
        break;
    case 5:
        // Handles straight above or below their keys make the curve steep at both ends and slower
        // in between. The next case strengthens this by letting both handles meet at the middle
        // value.
        placeHandle(r, fs, vs + (ve - vs) * 0.25);
        placeHandle(l, fe, ve - (ve - vs) * 0.25);
        break;
    case 6:
        placeHandle(r, fs, vs + (ve - vs) * 0.5);
        placeHandle(l, fe, ve - (ve - vs) * 0.5);
        break;
    default:
        break;
    }
}

void CSpline::ReshapeOneSegment(short key, short mode)
{
    if (m_points.size() < 2)
        return;
    CFunctionPoint* p = GetKeyPoint(key);
    if (!p)
        return;
    size_t i = static_cast<size_t>(std::find(m_points.begin(), m_points.end(), p) - m_points.begin());
    // The last key starts no segment, so the one leading into it is reshaped instead. The size
    // check at the top guarantees that such a segment exists.
    if (i + 1 == m_points.size())
        --i;
    reshapeSegment(i, mode);
}

void CSpline::Reshape(short mode)
{
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < m_points.size(); ++i)
        reshapeSegment(i, mode);
}

void CSpline::ReshapeConstant(double value)
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        CSplinePoint* p = SplineKey(i);
        p->SetValue(value);
        // The outermost two handles are skipped, as they belong to no segment. Frames are not
        // changed, so only the values become level.
        if (i > 0)
            p->Left().SetValue(value);
        if (i + 1 < m_points.size())
            p->Right().SetValue(value);
    }
}

void CSpline::ReshapeConstantOneSegment(short key, double value)
{
    CFunctionPoint* p = GetKeyPoint(key);
    if (!p)
        return;
    size_t i = static_cast<size_t>(std::find(m_points.begin(), m_points.end(), p) - m_points.begin());
    // Unlike ReshapeOneSegment, this does not fall back to the previous segment: for the last key
    // nothing happens.
    if (i + 1 >= m_points.size())
        return;
    CSplinePoint* s = SplineKey(i);
    CSplinePoint* e = SplineKey(i + 1);
    s->SetValue(value);
    s->Right().SetValue(value);
    e->SetValue(value);
    e->Left().SetValue(value);
}

// ---------------------------------------------------------------- copies

CFunctionBase* CSpline::Duplicate(bool withKeys)
{
    auto* s = new CSpline(0.0f);
    // Without keys the copy stays empty and keeps the default value 0, because MakeCopy returns
    // before it takes over the source's default.
    s->MakeCopy(this, withKeys);
    return s;
}

void CSpline::MakeCopy(CFunctionBase* source, bool withKeys)
{
    // The old keys go before the source is read, so source must be a different object.
    clearAllPoints();
    if (!withKeys || !source)
        return;
    SetNeverCreateConstantKeyFrame(!source->CanCreateConstantKeyFrame());
    for (const CFunctionPoint* p : source->GetPointList()) {
        // A spline key is copied whole, with its handles and ids. Any other kind of key has no
        // bezier handles to take over, so both are put on the key, which makes segments between
        // such keys straight.
        if (const auto* sp = dynamic_cast<const CSplinePoint*>(p)) {
            m_points.push_back(new CSplinePoint(*sp));
        } else {
            auto* c = new CSplinePoint();
            c->CFunctionPoint::Convert(*p);
            c->Left().SetPosition(p->GetFrame(), p->GetValue());
            c->Right().SetPosition(p->GetFrame(), p->GetValue());
            m_points.push_back(c);
        }
    }
    setDefaultValue(static_cast<float>(source->getDefaultValue()));
}

void CSpline::Convert(const CFunctionBase& sourceRef)
{
    auto& source = const_cast<CFunctionBase&>(sourceRef);
    clearAllPoints();
    short id = 0;
    const CFunctionPointList& src = source.GetPointList();
    for (size_t i = 0; i < src.size(); ++i) {
        auto* key = new CSplinePoint();
        key->CFunctionPoint::Convert(*src[i]);
        key->SetPointNumber(static_cast<short>(i));
        m_points.push_back(key);
        if (i == 0) {
            key->Left() = CUIControlPoint(0.0, 0.0, id++);
            continue;
        }
        CSplinePoint* prev = SplineKey(i - 1);
        const double third = (key->GetFrame() - prev->GetFrame()) / 3.0;
        // Estimates the slope from a sample half a frame away; doubling turns the difference into
        // value per frame. A key at 10 with 9 half a frame earlier has slope 2, so with a third of
        // 3 frames its left handle lies 6 lower.
        const double slopeIn = (key->GetValue() - source.ValueAt(key->GetFrame() - 0.5)) * 2.0;
        const double slopeOut = (source.ValueAt(prev->GetFrame() + 0.5) - prev->GetValue()) * 2.0;
        // Ids are handed out along the curve, right handle of one key and then left handle of the
        // next, which gives key i the ids 2i and 2i + 1.
        prev->Right() = CUIControlPoint(prev->GetFrame() + third, prev->GetValue() + slopeOut * third, id++);
        key->Left() = CUIControlPoint(key->GetFrame() - third, key->GetValue() - slopeIn * third, id++);
    }
    if (!m_points.empty())
        SplineKey(m_points.size() - 1)->Right() = CUIControlPoint(0.0, 0.0, id);
}

void CSpline::MakeCopyFromValues(std::vector<double>& values, int startFrame, int count, bool linear)
{
    clearAllPoints();
    // Limits count to the values present, so the indexing below stays in range. A count below 1
    // leaves the function without keys.
    count = std::min(count, static_cast<int>(values.size()));
    if (count < 1)
        return;
    if (count == 1) {
        // One value is one key, not a first and a last key on the same frame.
        auto* p = new CSplinePoint();
        p->SetFrame(startFrame);
        p->SetValue(values[0]);
        p->Left().SetPosition(startFrame, values[0]);
        p->Right().SetPosition(startFrame, values[0]);
        m_points.push_back(p);
        Resequence();
        return;
    }
    const int h = linear ? 0 : (count - 1) / 3;
    for (int i = 0; i < count; ++i) {
        auto* p = new CSplinePoint();
        const double f = static_cast<double>(startFrame) + i;
        const double v = values[static_cast<size_t>(i)];
        p->SetFrame(f);
        p->SetValue(v);
        if (i == 0) {
            p->Left().SetPosition(f, v);
            p->Right().SetPosition(f + h, v);
        } else if (i == count - 1) {
            p->Left().SetPosition(f - h, v);
            p->Right().SetPosition(f, v);
        }
        m_points.push_back(p);
    }
    Resequence();
}

int CSpline::DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey)
{
    const int n = CFunctionBase::DuplicatePoint(fromFrame, toFrame, makeSourceKey);
    // Looked up after the base call, since a key inserted there can shift the numbers. The results
    // are used as list positions, and a negative one means there is no key.
    const short src = GetKeyPointNumber(fromFrame);
    const short dst = GetKeyPointNumber(toFrame);
    if (src >= 0 && dst >= 0 && src != dst) {
        const CSplinePoint* s = SplineKey(static_cast<size_t>(src));
        CSplinePoint* t = SplineKey(static_cast<size_t>(dst));
        // Moves the source's handles by the distance between the two keys, so the copy has the
        // same slopes and reach. A handle 2 frames after the source key ends up 2 frames after the
        // target key.
        const double df = t->GetFrame() - s->GetFrame();
        const double dv = t->GetValue() - s->GetValue();
        t->Left().SetPosition(s->Left().GetFrame() + df, s->Left().GetValue() + dv);
        t->Right().SetPosition(s->Right().GetFrame() + df, s->Right().GetValue() + dv);
    }
    Resequence();
    return n;
}
