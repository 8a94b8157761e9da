/*
 * Turns a list of points into a smooth curve whose timing can follow a separate velocity function.
 * Edits only mark the curve dirty; the next ValueAt that needs the cache calls DiscretizeCurve.
 * That first lays down curve samples by shape, through tessellate, and then ApplyVelocity gives
 * the samples their frames and writes a position for each whole frame. Points locked in time are
 * key frames and keep their frame, while the loose points between them get theirs from where they
 * lie along the curve. A list of sample indices built in the first stage ties points to samples in
 * the second.
 */
#include "motion/CCatmullCurve.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "motion/CFunctionBase.h"
#include "motion/CMotionServices.h"

#include <algorithm>
#include <cmath>

VZ_PERSISTENT_TYPE(CCatmullCurve, 301, "CatmullCurve");

namespace {
const int kVersionResolution = 32;
const int kVersionConstantZ = 52;
} // namespace

// ---------------------------------------------------------------- points

void CCatmullPoint::Store(CPersistentStore& store) const
{
    C3DFunctionPoint::Store(store);
    // Load reads these three values in the same order, after the base part; both must change
    // together.
    store << m_tension << m_continuity << m_bias;
}

void CCatmullPoint::Load(CPersistentStore& store)
{
    C3DFunctionPoint::Load(store);
    store >> m_tension >> m_continuity >> m_bias;
}

void CCatmullCurve::Store(CPersistentStore& store) const
{
    C3DFunction::Store(store);
    store << m_constantZ;
}

void CCatmullCurve::Load(CPersistentStore& store)
{
    C3DFunction::Load(store);
    // Older data holds one more number at this place. It is read and dropped so that the values
    // after it are read from the right position.
    if (store.GetFileVersion() < kVersionResolution) {
        double obsolete = 0;
        store >> obsolete;
    }
    // Data from before this field existed loads with it switched off.
    m_constantZ = false;
    if (store.GetFileVersion() >= kVersionConstantZ)
        store >> m_constantZ;
    m_dirty = true;
}

CCatmullPoint::CCatmullPoint()
    : CCatmullPoint(false, false)
{
}

// The shape values are copied from the scene preferences when the point is made, so a later change
// of preferences leaves existing points as they are.
CCatmullPoint::CCatmullPoint(bool lockInSpace, bool lockInTime)
    : C3DFunctionPoint(lockInSpace, lockInTime)
{
    const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
    m_tension = prefs.tension;
    m_continuity = prefs.continuity;
    m_bias = prefs.bias;
}

// Takes the shape values directly and skips the preference lookup, which suits callers that
// overwrite them or want zeros.
CCatmullPoint::CCatmullPoint(bool lockInSpace, bool lockInTime, float tension, float continuity, float bias)
    : C3DFunctionPoint(lockInSpace, lockInTime)
    , m_tension(tension)
    , m_continuity(continuity)
    , m_bias(bias)
{
}

// A point of another kind has no shape values, so they become zero rather than keeping what this
// point held before.
void CCatmullPoint::AssignFrom(const C3DFunctionPoint& p)
{
    if (const auto* c = dynamic_cast<const CCatmullPoint*>(&p)) {
        *this = *c;
        return;
    }
    C3DFunctionPoint::operator=(p);
    m_tension = m_continuity = m_bias = 0.0f;
}

// ---------------------------------------------------------------- construction

CCatmullCurve::CCatmullCurve()
    : C3DFunction(false, C3DPoint())
{
}

CCatmullCurve::CCatmullCurve(const C3DPoint& defaultValue, CFunctionBox* velocity)
    : C3DFunction(false, defaultValue)
    , m_velocity(velocity)
{
}

CCatmullCurve::CCatmullCurve(const C3DPoint& defaultValue, short frame, const C3DPoint& position,
                             CFunctionBox* velocity)
    : C3DFunction(false, defaultValue)
    , m_velocity(velocity)
{
    // Points made by the constructors are locked in space and time, so they act as key frames from
    // the start.
    auto* p = new CCatmullPoint(true, true);
    p->SetFrame(frame);
    p->SetPosition(position);
    m_points.push_back(p);
}

CCatmullCurve::CCatmullCurve(const C3DPoint& defaultValue, short frame0, const C3DPoint& position0, short frame1,
                             const C3DPoint& position1, CFunctionBox* velocity, bool depthLocked)
    : C3DFunction(depthLocked, defaultValue)
    , m_velocity(velocity)
{
    if (frame1 < frame0)
        return;
    auto* a = new CCatmullPoint(true, true);
    a->SetFrame(frame0);
    a->SetPosition(position0);
    m_points.push_back(a);
    if (frame1 == frame0)
        return;
    auto* b = new CCatmullPoint(true, true);
    b->SetFrame(frame1);
    b->SetPosition(position1);
    b->SetPointNumber(1);
    m_points.push_back(b);
}

// Null both without a box and with an empty one; ApplyVelocity then times the path by arc length.
CFunctionBase* CCatmullCurve::GetVelocity() const
{
    return m_velocity ? m_velocity->Get() : nullptr;
}

// ---------------------------------------------------------------- edits

bool CCatmullCurve::IsOKToAddPoint(const C3DPoint&, double frame, C3DFunctionPointList::iterator& where)
{
    where = m_points.end();
    // The first point later than the frame marks the slot; if there is none, the new point goes to
    // the end. A frame that is already taken is refused, so two points added this way cannot share
    // one.
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if ((*it)->GetFrame() == frame)
            return false;
        if ((*it)->GetFrame() > frame) {
            where = it;
            return true;
        }
    }
    return true;
}

void CCatmullCurve::AddPoint(bool constant, const C3DPoint& position, double frame, short& number, bool lockInTime,
                             bool testPath, double tolerance)
{
    C3DFunctionPointList::iterator where;
    if (!IsOKToAddPoint(position, frame, where))
        return;
    const size_t at = static_cast<size_t>(where - m_points.begin());
    if (testPath && passesNear(position, frame, tolerance))
        return;
    // The new point starts with the scene's shape values and both locks off; only the time lock is
    // then set from the caller.
    auto* p = new CCatmullPoint();
    p->SetPosition(position);
    p->SetLockInTime(lockInTime);
    p->SetFrame(frame);
    p->SetConstant(constant);
    number = insertAt(at, p);
    m_dirty = true;
}

void CCatmullCurve::MovePoint(short n, const C3DPoint& position, double& frame)
{
    // Here n is a position in the list. When it is out of range nothing changes, and frame keeps
    // the caller's value.
    if (n < 0 || static_cast<size_t>(n) >= m_points.size())
        return;
    C3DFunctionPoint* p = m_points[static_cast<size_t>(n)];
    p->SetPosition(position);
    frame = p->GetFrame();
    m_dirty = true;
}

void CCatmullCurve::SetConstantInterval(short n, double, bool constant)
{
    for (C3DFunctionPoint* p : m_points)
        if (p->GetPointNumber() == n) {
            p->SetConstant(constant);
            break;
        }
    m_dirty = true;
}

C3DFunction* CCatmullCurve::Duplicate(bool withPoints)
{
    auto* c = new CCatmullCurve();
    if (withPoints) {
        // MakeCopy carries over neither the velocity box nor the constant depth flag, so they are
        // set here. The copy uses the same velocity box as the original, not one of its own.
        // Without points, the copy gets no velocity.
        c->m_velocity = m_velocity;
        c->MakeCopy(this);
    }
    c->m_resolution = m_resolution;
    c->m_constantZ = m_constantZ;
    // Set after MakeCopy, which may have taken over a clean flag, so the duplicate builds its own
    // samples when first needed.
    c->m_dirty = true;
    return c;
}

void CCatmullCurve::MakeCopy(C3DFunction* other)
{
    if (!other || other == this)
        return;
    clearAllPoints();
    for (const C3DFunctionPoint* p : other->GetPointList()) {
        // The zeros are placeholders: AssignFrom replaces them, and this constructor avoids
        // reading the preferences for each point.
        auto* c = new CCatmullPoint(false, false, 0.0f, 0.0f, 0.0f);
        c->AssignFrom(*p);
        m_points.push_back(c);
    }
    m_depthLocked = other->IsDepthLocked();
    m_resolution = other->GetFunctionResolution();
    m_defaultValue = other->getDefaultValue();
    m_cache.MakeCopy(&other->GetDiscretizedCurve());
    // The cache comes along with its state, so a copy of a clean curve can be evaluated without a
    // rebuild.
    m_dirty = other->IsDirty();
}

// Makes one key frame per position on consecutive frames: three positions from start frame 10 land
// on 10, 11 and 12. The count is cut to the number of positions, and a count of zero or less
// leaves the curve empty.
void CCatmullCurve::MakeCopyFromPoints(const std::vector<C3DPoint>& positions, int startFrame, int count,
                                       CFunctionBox* velocity)
{
    clearAllPoints();
    m_velocity = velocity;
    count = std::min(count, static_cast<int>(positions.size()));
    for (int i = 0; i < count; ++i) {
        auto* p = new CCatmullPoint(true, true, 0.0f, 0.0f, 0.0f);
        p->SetPointNumber(static_cast<short>(i));
        p->SetPosition(positions[static_cast<size_t>(i)]);
        p->SetFrame(static_cast<double>(startFrame) + i);
        m_points.push_back(p);
    }
    if (!m_points.empty()) {
        const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
        // Only the two ends get the scene's shape values; the points between keep zeros. With a
        // single point both entries are the same one, which is just set twice.
        for (C3DFunctionPoint* q : {m_points.front(), m_points.back()}) {
            auto* c = static_cast<CCatmullPoint*>(q);
            c->SetTension(prefs.tension);
            c->SetContinuity(prefs.continuity);
            c->SetBias(prefs.bias);
        }
    }
    m_dirty = true;
    Resequence();
}

void CCatmullCurve::AddNewCurvePoint(double x, double y, double z, bool constant)
{
    // The frame is written as 0.0 for now; ApplyVelocity fills it in once the length of the whole
    // run is known.
    m_cache.AppendCurvePoint(C3DCurvePoint(
        C3DPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), 0.0, 0, constant ? 1 : 0));
}

// ---------------------------------------------------------------- evaluation

C3DPoint CCatmullCurve::ValueAt(double frame, bool, C3DPoint* first, C3DPoint* second)
{
    if (m_points.empty()) {
        if (first)
            *first = C3DPoint();
        if (second)
            *second = C3DPoint();
        return m_defaultValue;
    }
    // Outside the path both optional outputs receive the same end position that is returned.
    auto ends = [&](const C3DPoint& p) {
        if (first)
            *first = p;
        if (second)
            *second = p;
        return p;
    };
    if (frame < m_points.front()->GetFrame())
        return ends(m_points.front()->GetPosition());
    if (frame >= m_points.back()->GetFrame())
        return ends(m_points.back()->GetPosition());
    if (m_dirty) {
        // A request right on a key frame is answered from the point itself, which spares a rebuild
        // while the curve is being edited.
        for (const C3DFunctionPoint* p : m_points)
            if (p->GetLockedInTime() && p->GetFrame() == frame)
                return p->GetPosition();
        DiscretizeCurve(false);
    }
    C3DPoint result;
    const double gd = std::floor(frame);
    // The upper limit is one below the largest short, so that g + 1 still fits.
    const short g = static_cast<short>(std::clamp(gd, -32768.0, 32766.0));
    // Whole frames were worked out in ApplyVelocity and are read back as they are; only fractional
    // frames need the steps below.
    m_cache.GetFramePoint(g, result);
    if (frame == gd)
        return result;
    const unsigned b = m_cache.GetFramePointBefore(g);
    const unsigned a = m_cache.GetFramePointAfter(static_cast<short>(g + 1));
    // At most one curve segment covers the gap between the two whole frames, so a straight blend
    // of their positions is enough. The order is tested first because the unsigned subtraction
    // would wrap round.
    if (a < b || a - b <= 1) {
        C3DPoint p0;
        C3DPoint p1;
        m_cache.GetFramePoint(g, p0);
        m_cache.GetFramePoint(static_cast<short>(g + 1), p1);
        result.Interpolate(p0, p1, static_cast<float>(frame - gd));
        return result;
    }
    const std::vector<C3DCurvePoint>& curve = m_cache.Curve();
    if (a >= curve.size())
        return result;
    const C3DCurvePoint* p = &curve[b];
    // Several samples lie between the two whole frames, so the blend uses the pair around the
    // requested frame and follows the bend. With samples at 11.8, 12.2, 12.6 and 13.1, frame 12.5
    // stops at 12.6 and gives u = 0.3 / 0.4 = 0.75.
    for (unsigned s = b + 1; s <= a; ++s) {
        const C3DCurvePoint& q = curve[s];
        if (q.m_frame > frame) {
            const double u = (frame - p->m_frame) / (q.m_frame - p->m_frame);
            result.Interpolate(p->m_position, q.m_position, static_cast<float>(u));
            return result;
        }
        p = &q;
    }
    return result;
}

void CCatmullCurve::retimeMotionPoints(size_t from)
{
    // Chord-length frames for the motion points between from and the next key
    // frame (or the last point).
    const size_t n = m_points.size();
    size_t q = from + 1;
    double s = 0.0;
    std::vector<double> sums;
    for (; q < n; ++q) {
        // Straight distances are used because the curve samples do not exist yet. The sum for the
        // closing point is not stored, as its frame stays fixed and only the total is needed.
        s += m_points[q]->GetPosition().Distance(&m_points[q - 1]->GetPosition());
        if (m_points[q]->GetLockedInTime() || q == n - 1)
            break;
        sums.push_back(s);
    }
    if (q >= n)
        return;
    const double t0 = m_points[from]->GetFrame();
    const double t1 = m_points[q]->GetFrame();
    for (size_t i = from + 1; i < q; ++i) {
        const double sum = sums[i - from - 1];
        // With a start at frame 0, the next key at 30 and distances 1, 2 and 3, the two points
        // between get 30 * 1/6 = 5 and 30 * 3/6 = 15. If all points coincide the total is zero,
        // and they all take the start frame instead of dividing by it.
        m_points[i]->SetFrame(s == 0.0 ? t0 : t0 + (sum / s) * (t1 - t0));
    }
}

// Appends the samples from point i, not included, to point i + 1, included, and moves c to the
// index of that last sample. The shape is a cubic with a tangent at each end, built from the
// neighbouring points and their tension, continuity and bias.
void CCatmullCurve::tessellate(size_t i, unsigned& c)
{
    const size_t n = m_points.size();
    const C3DFunctionPoint* P0 = m_points[i];
    const C3DFunctionPoint* P1 = m_points[i + 1];
    // At either end of the path the missing neighbour is replaced by the end point itself. Its
    // distance is then zero, and the weights below make the tangent there zero.
    const C3DFunctionPoint* Pprev = i > 0 ? m_points[i - 1] : P0;
    const C3DFunctionPoint* P2 = i + 2 < n ? m_points[i + 2] : P1;
    const double span = std::ceil(P1->GetFrame() - P0->GetFrame());
    // Two steps per frame, capped by the resolution: a gap of 3.4 frames is rounded up to 4 and
    // gives 8 steps. A gap of zero gives no steps, and only the end sample is written.
    const double stepsD = std::min(std::trunc(2.0 * span), static_cast<double>(m_resolution));
    const int steps = stepsD > 0.0 ? static_cast<int>(stepsD) : 0;

    const C3DPoint& a = P0->GetPosition();
    const C3DPoint& b = P1->GetPosition();
    const C3DPoint& pp = Pprev->GetPosition();
    const C3DPoint& p2 = P2->GetPosition();
    const double dPrev = a.Distance(&pp);
    const double d01 = b.Distance(&a);
    const double d12 = p2.Distance(&b);
    double w1 = 0.0, w1p = 1.0, w0 = 0.0, w0p = 1.0;
    // Each tangent weights its two chords so that the shorter one counts more, which limits
    // overshoot where spacing is uneven. With d01 = 1 and d12 = 3 the incoming chord gets 0.75 and
    // the outgoing one 0.25. Equal lengths give 0.5 each. The preset values stand when all three
    // points coincide and there is nothing to divide by.
    if (d01 + d12 != 0.0) {
        w1 = d12 / (d01 + d12);
        w1p = 1.0 - w1;
    }
    if (dPrev + d01 != 0.0) {
        w0 = d01 / (dPrev + d01);
        w0p = 1.0 - w0;
    }
    // Points of another type count as having zero tension, continuity and bias.
    auto tcb = [](const C3DFunctionPoint* p, double& t, double& cc, double& bb) {
        const auto* k = dynamic_cast<const CCatmullPoint*>(p);
        t = k ? k->GetTension() : 0.0;
        cc = k ? k->GetContinuity() : 0.0;
        bb = k ? k->GetBias() : 0.0;
    };
    double t0, c0, b0, t1, c1, b1;
    tcb(P0, t0, c0, b0);
    tcb(P1, t1, c1, b1);
    // Tension scales the whole tangent, and at 1 it vanishes. Continuity enters with opposite
    // signs for the leaving and the arriving tangent, so a nonzero value puts a corner at the
    // point. Bias shifts the weight between the chord before and the chord after.
    const double k0a = (1 - t0) * (1 - c0) * (1 - b0) * w0p;
    const double k0b = (1 - t0) * (1 + c0) * (1 + b0) * w0;
    const double k1a = (1 - t1) * (1 - c1) * (1 + b1) * w1;
    const double k1b = (1 - t1) * (1 + c1) * (1 - b1) * w1p;
    const double P0c[3] = {a.x, a.y, a.z};
    const double P1c[3] = {b.x, b.y, b.z};
    const double Ppc[3] = {pp.x, pp.y, pp.z};
    const double P2c[3] = {p2.x, p2.y, p2.z};
    double T0[3], T1[3];
    for (int d = 0; d < 3; ++d) {
        T0[d] = k0a * (P1c[d] - P0c[d]) + k0b * (P0c[d] - Ppc[d]);
        T1[d] = k1a * (P1c[d] - P0c[d]) + k1b * (P2c[d] - P1c[d]);
    }
    // Starts at 1 because the sample for the first point is already there, and stops before the
    // end because the last sample is added from the point itself, free of rounding.
    for (int k = 1; k < steps; ++k) {
        const double s = static_cast<double>(k) / steps;
        double h[3];
        for (int d = 0; d < 3; ++d) {
            h[d] = (2 * P0c[d] - 2 * P1c[d] + T0[d] + T1[d]) * s * s * s +
                   (-3 * P0c[d] + 3 * P1c[d] - 2 * T0[d] - T1[d]) * s * s + T0[d] * s + P0c[d];
        }
        AddNewCurvePoint(h[0], h[1], h[2], false);
    }
    m_cache.AppendCurvePoint(C3DCurvePoint(b, P1->GetFrame(), 0, P1->IsConstant() ? 1 : 0));
    // Counts the inner samples plus the end one: 8 steps add 7 + 1, and 0 steps still add 1.
    c += static_cast<unsigned>(std::max(steps - 1, 0) + 1);
}

// Builds the samples in path order and records in keys which sample belongs to each point. Does
// nothing when the curve is clean, unless forced.
void CCatmullCurve::DiscretizeCurve(bool force)
{
    if (!m_dirty && !force)
        return;
    m_cache.ClearAll();
    const size_t n = m_points.size();
    const int D = GetDuration();
    // The sum is formed in a wider type and capped, so that a long duration cannot overflow the
    // int.
    m_cache.Prepare(static_cast<int>(std::min<long long>((static_cast<long long>(n) + D) * 3, 1 << 24)), D);
    std::vector<unsigned int> keys;
    keys.reserve(n + 1);
    unsigned c = 0;
    if (n == 0) {
        m_cache.AppendCurvePoint(C3DCurvePoint(m_defaultValue, 0.0, 0, 1));
        keys.push_back(0);
        c = 1;
    } else if (m_points.front()->GetFrame() > 0.0) {
        m_cache.AppendCurvePoint(C3DCurvePoint(m_points.front()->GetPosition(), 0.0, 0, 1));
        keys.push_back(0);
        c = 1;
    }
    if (n > 0) {
        const C3DFunctionPoint* f = m_points.front();
        m_cache.AppendCurvePoint(C3DCurvePoint(f->GetPosition(), f->GetFrame(), 0, f->IsConstant() ? 1 : 0));
        keys.push_back(c);
    }
    bool holding = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const C3DFunctionPoint* P0 = m_points[i];
        const C3DFunctionPoint* P1 = m_points[i + 1];
        const bool p0Key = P0->GetLockedInTime();
        // A constant key frame holds until the next key frame, so the loose points in between are
        // part of the hold as well. They get no sample, and their entry in keys repeats the index
        // of the held one.
        if ((p0Key && P0->IsConstant()) || (!p0Key && holding)) {
            if (P1->GetLockedInTime()) {
                m_cache.AppendCurvePoint(
                    C3DCurvePoint(P1->GetPosition(), P1->GetFrame(), 0, P1->IsConstant() ? 1 : 0));
                ++c;
            }
            holding = true;
        } else {
            if (p0Key) {
                holding = false;
                // Loose points need provisional frames before tessellate runs, since it derives
                // its step count from the frame gaps. Doing it once at the key frame covers the
                // whole run.
                if (!P1->GetLockedInTime())
                    retimeMotionPoints(i);
            }
            tessellate(i, c);
        }
        keys.push_back(c);
    }
    // Runs last because it needs all samples and indices in place; it also has to finish before
    // the curve is marked clean.
    ApplyVelocity(keys);
    m_dirty = false;
}

// Gives the samples their frames and appends one frame point per whole frame, in order, so that a
// frame number can serve as its index. Throughout, m is the next frame to write and k the current
// entry in keyIndices. The work goes run by run, from one key frame to the next.
void CCatmullCurve::ApplyVelocity(const std::vector<unsigned int>& keyIndices)
{
    CFunctionBase* V = GetVelocity();
    CDiscretizedCurve scratch;
    // The sampled copy serves the reverse lookup below, from a value back to a frame.
    if (V)
        V->DiscretizeCurve(scratch, 35.0);
    // Without a velocity function the path is timed by arc length alone.
    auto vAt = [V](double f) { return V ? V->ValueAt(f) : f; };
    const int curveCount = m_cache.GetCurveCount();
    if (keyIndices.empty() || curveCount == 0)
        return;
    // Both helpers clamp their index, so a point without a sample of its own resolves to the last
    // entry instead of reading past the end.
    auto key = [&](size_t k) -> unsigned {
        return keyIndices[std::min(k, keyIndices.size() - 1)];
    };
    auto pos = [&](unsigned i) -> const C3DPoint& {
        return m_cache.PointAt(static_cast<int>(std::min<unsigned>(i, static_cast<unsigned>(curveCount - 1))))
            .m_position;
    };
    const size_t n = m_points.size();
    size_t k = 0;
    double m = 0.0;
    if (n == 0 || m_points.front()->GetFrame() > 0.0) {
        const unsigned k0 = key(0);
        m_cache.PointAt(static_cast<int>(k0)).m_frame = 0.0;
        if (n > 0) {
            const int F = static_cast<int>(m_points.front()->GetFrame());
            if (F > 0) {
                m_cache.AppendFramePoint(pos(k0), k0, k0);
                // Frames before the first point repeat the leading sample. With a first point at
                // frame 5, frames 0 to 4 hold its position, frame 5 is written after the loop and
                // m becomes 6.
                for (int f = 1; f < F; ++f)
                    m_cache.AppendFramePoint(pos(k0), k0, k0);
            }
            m_cache.AppendFramePoint(m_points.front()->GetPosition(), k0, k0 + 1);
            m = F + 1;
        } else {
            m_cache.AppendFramePoint(pos(k0), k0, k0);
            m = 1;
        }
        k = 1;
    } else if (n == 1) {
        // A lone point at the start forms no run, so its one frame point is written here.
        m_cache.AppendFramePoint(pos(key(0)), key(0), key(0));
        m = 1;
    }
    size_t idx = 0;
    while (n > 0 && idx + 1 < n) {
        const C3DFunctionPoint* P0 = m_points[idx];
        // The run ends at the next key frame; the last point always ends a run,
        // so a path whose last point is loose never walks past its points.
        size_t j = idx + 1;
        while (j < n - 1 && !m_points[j]->GetLockedInTime())
            ++j;
        const size_t kStart = k;
        const size_t kEnd = k + (j - idx);
        if (P0->IsConstant() && P0->GetLockedInTime()) {
            const double f = std::trunc(P0->GetFrame());
            const unsigned held = key(kStart);
            m_cache.PointAt(static_cast<int>(held)).m_frame = f;
            // Loose points inside a hold have no movement to place them, so they all collapse onto
            // the frame where the hold begins.
            for (size_t q = idx + 1; q < j; ++q)
                m_points[q]->SetFrame(f);
            const double last = std::trunc(m_points[j]->GetFrame());
            // A hold from frame 10 to a key at 20 writes the held position up to frame 19, and
            // frame 20 jumps to the next key's position. Frame 10 itself was already written by
            // the run before, if there was one.
            for (; m <= last - 1; m += 1.0)
                m_cache.AppendFramePoint(pos(held), held, held);
            if (m <= last) {
                m_cache.AppendFramePoint(m_points[j]->GetPosition(), held + 1, held + 1);
                m = last + 1;
            }
            k = kEnd;
            idx = j;
            continue;
        }
        const double F0 = std::trunc(P0->GetFrame());
        const double N = std::trunc(m_points[j]->GetFrame()) - F0;
        // The velocity function is read as progress along the path: its rise over the run stands
        // for the whole arc length, whatever its actual values are.
        const double vStart = vAt(F0);
        const double vEnd = vAt(F0 + N);
        const double dv = vEnd - vStart;
        const unsigned i0 = key(kStart);
        const unsigned i1 = std::min<unsigned>(key(kEnd), static_cast<unsigned>(curveCount - 1));
        double L = 0.0;
        // Measured along the samples rather than straight between the points, so that equal shares
        // of time can cover equal distances on the curve.
        for (unsigned s = i0 + 1; s <= i1; ++s)
            L += pos(s).Distance(&pos(s - 1));
        m_cache.PointAt(static_cast<int>(i0)).m_frame = F0;
        double tPrev = F0;
        double a = 0.0;
        const float z0 = P0->GetPosition().z;
        for (unsigned s = i0 + 1; s <= i1; ++s) {
            double u;
            // The last sample is pinned to the end of the run, so rounding in the summed distances
            // cannot shift the key frame. The same value also avoids dividing by the length of a
            // run that does not move.
            if (s == i1 || N == 0.0 || L <= 0.0) {
                u = 1.0;
            } else {
                a += pos(s).Distance(&pos(s - 1));
                // A velocity that is flat or falls over the run gives no usable rise to search in,
                // so the time share is simply the share of the arc.
                if (dv <= 1e-6 || !V) {
                    u = a / L;
                } else {
                    // Asks when the velocity function reaches the value for this share of the arc.
                    // In a run from frame 0 to 20 with values from 0 to 100, the halfway sample
                    // looks for 50; if that is reached at frame 5, u is 0.25 and the first half of
                    // the path takes 5 frames.
                    const double target = vStart + (a / L) * dv;
                    const double f = V->FrameFromValue(scratch, target, 0.0);
                    // No sampled segment reaches the value (-1): fall back on the
                    // share of the arc, so the run still ends on its key frame.
                    u = f < 0.0 ? a / L : (f - F0) / N;
                }
                // The lookup covers the whole velocity function and may find a frame outside this
                // run, so the share is limited to it.
                u = std::clamp(u, 0.0, 1.0);
            }
            const double t = F0 + N * u;
            m_cache.PointAt(static_cast<int>(s)).m_frame = t;
            // When the walk reaches a point's own sample, a loose point takes over the frame just
            // found. Key frames are left alone, since the run was fitted between them.
            while (k < kEnd && s == key(k + 1)) {
                ++k;
                C3DFunctionPoint* q = m_points[std::min(idx + (k - kStart), n - 1)];
                if (!q->GetLockedInTime())
                    q->SetFrame(t);
            }
            const float vp = static_cast<float>(vAt(tPrev));
            const float vc = static_cast<float>(vAt(t));
            while (m <= t) {
                C3DPoint p;
                // With equal values there is no difference to divide by. The frame takes the
                // current sample if it falls exactly on it, otherwise the one before.
                if (vp == vc) {
                    p = t == m ? pos(s) : pos(s - 1);
                } else {
                    // The blend follows velocity values rather than time, so speed changes within
                    // a segment are kept. Without a velocity function vAt returns the frame
                    // itself: between samples at 9.5 and 10.5, frame 10 gives 0.5.
                    const float r = (static_cast<float>(vAt(m)) - vp) / (vc - vp);
                    p.Interpolate(pos(s - 1), pos(s), r);
                }
                if (m_constantZ && m < t)
                    p.z = z0;
                m_cache.AppendFramePoint(p, s - 1, s);
                m += 1.0;
            }
            tPrev = t;
        }
        // Flattened only after the loop, because the loop still measures distances on these
        // samples and they must add up to the L taken before. The end sample keeps its own depth,
        // so the depth changes at the next key frame.
        if (m_constantZ)
            for (unsigned s = i0 + 1; s < i1; ++s)
                m_cache.PointAt(static_cast<int>(s)).m_position.z = pos(i0).z;
        k = kEnd;
        idx = j;
    }
    // Runs were timed with truncated frames; this restores the last point's own frame, including
    // any fraction, on the final sample.
    if (n > 0)
        m_cache.PointAt(curveCount - 1).m_frame = m_points.back()->GetFrame();
}
