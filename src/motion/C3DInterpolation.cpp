/*
 * Answers position queries by searching the point list directly and blending between the two
 * points around the frame. DiscretizeCurve turns the same points into cached samples, but ValueAt
 * does not read them. Adding or moving a point rebuilds the cache at once, while copying and
 * changing the duration only mark it dirty. The list must stay in rising frame order, which
 * IsOKToAddPoint keeps by choosing the slot for a new point. Points are held as raw pointers, so
 * dropping one from the list also needs a delete.
 */
#include "motion/C3DInterpolation.h"

#include "core/store/CPersistentType.h"

#include <algorithm>
#include <cmath>

VZ_PERSISTENT_TYPE(C3DInterpolation, 302, "3DInterpolation");

C3DInterpolation::C3DInterpolation()
    : C3DFunction(false, C3DPoint())
{
}

C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue)
    : C3DFunction(false, defaultValue)
{
}

C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue, short frame, const C3DPoint& position)
    : C3DFunction(false, defaultValue)
{
    m_resolution = 1;
    auto* p = new C3DInterpolationPoint();
    p->SetFrame(frame);
    p->SetPosition(position);
    m_points.push_back(p);
    DiscretizeCurve(false);
}

C3DInterpolation::C3DInterpolation(const C3DPoint& defaultValue, short frame0, const C3DPoint& position0,
                                   short frame1, const C3DPoint& position1, bool depthLocked)
    : C3DFunction(depthLocked, defaultValue)
{
    m_resolution = 1;
    if (frame1 >= frame0) {
        auto* a = new C3DInterpolationPoint();
        a->SetFrame(frame0);
        a->SetPosition(position0);
        m_points.push_back(a);
        if (frame1 > frame0) {
            auto* b = new C3DInterpolationPoint();
            b->SetFrame(frame1);
            b->SetPosition(position1);
            // The second point needs its number set by hand, since MovePoint finds points by
            // number and this list is filled without insertAt.
            b->SetPointNumber(1);
            m_points.push_back(b);
        }
    }
    DiscretizeCurve(false);
}

C3DFunction* C3DInterpolation::Duplicate(bool withPoints)
{
    auto* c = new C3DInterpolation();
    if (withPoints)
        c->MakeCopy(this);
    return c;
}

void C3DInterpolation::MakeCopy(C3DFunction* other)
{
    // Copying from itself must stop here, since clearAllPoints would destroy the source.
    if (!other || other == this)
        return;
    clearAllPoints();
    for (const C3DFunctionPoint* p : other->GetPointList()) {
        auto* c = new C3DInterpolationPoint();
        // Only the base part is assigned, so a path of another kind can be the source; whatever
        // its own point type adds is lost and the result is linear.
        static_cast<C3DFunctionPoint&>(*c) = *p;
        m_points.push_back(c);
    }
    m_depthLocked = other->IsDepthLocked();
    m_resolution = other->GetFunctionResolution();
    m_cache.MakeCopy(&other->GetDiscretizedCurve());
    m_defaultValue = other->getDefaultValue();
    m_dirty = true;
}

// Frames outside the path take the nearest end point's position, and an empty path gives the
// default value. Between points at frame 10 with x = 0 and frame 20 with x = 100, frame 15 gives a
// share of 0.5 and x = 50. The flag and the two pointers are not used.
C3DPoint C3DInterpolation::ValueAt(double frame, bool, C3DPoint*, C3DPoint*)
{
    if (m_points.empty())
        return m_defaultValue;
    if (frame <= m_points.front()->GetFrame())
        return m_points.front()->GetPosition();
    if (frame >= m_points.back()->GetFrame())
        return m_points.back()->GetPosition();
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const C3DFunctionPoint* P = m_points[i];
        const C3DFunctionPoint* N = m_points[i + 1];
        if (P->GetFrame() == frame)
            return P->GetPosition();
        // Strict on both sides, so the frame gap used as divisor below is above zero.
        if (P->GetFrame() < frame && N->GetFrame() > frame) {
            if (P->IsConstant())
                return P->GetPosition();
            C3DPoint r;
            r.Interpolate(P->GetPosition(), N->GetPosition(),
                          (frame - P->GetFrame()) / (N->GetFrame() - P->GetFrame()));
            return r;
        }
    }
    return m_points.back()->GetPosition();
}

void C3DInterpolation::AddNewCurvePoint(double x, double y, double z, double frame, bool constant)
{
    m_cache.AppendCurvePoint(C3DCurvePoint(
        C3DPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), frame, 0, constant ? 1 : 0));
}

// Writes one sample per point, with an extra one at frame 0 when the first point starts later, so
// the samples begin at 0. Points at 10 and 20 give samples at 0, 10 and 20. An empty path gives
// one sample of the default value, so the count is at least 1 and count - 1 is a valid index
// below.
void C3DInterpolation::DiscretizeCurve(bool)
{
    m_cache.ClearAll();
    if (m_points.empty()) {
        const C3DPoint& d = m_defaultValue;
        AddNewCurvePoint(d.x, d.y, d.z, 0.0, false);
    } else if (m_points.front()->GetFrame() > 0.0) {
        const C3DPoint& p = m_points.front()->GetPosition();
        AddNewCurvePoint(p.x, p.y, p.z, 0.0, false);
    }
    for (const C3DFunctionPoint* q : m_points) {
        const C3DPoint& p = q->GetPosition();
        AddNewCurvePoint(p.x, p.y, p.z, q->GetFrame(), q->IsConstant());
    }
    const int count = m_cache.GetCurveCount();
    // One frame point per sample, not per frame, each naming its own sample and the next. Three
    // samples give the pairs 0-1, 1-2 and, for the last one, 1-2 again.
    for (int i = 0; i + 1 < count; ++i)
        m_cache.AppendFramePoint(m_cache.PointAt(i).m_position, static_cast<unsigned>(i), static_cast<unsigned>(i + 1));
    // With one sample the bracket has no meaning; it names that sample twice.
    const unsigned before = count >= 2 ? static_cast<unsigned>(count - 2) : 0u;
    m_cache.AppendFramePoint(m_cache.PointAt(count - 1).m_position, before, static_cast<unsigned>(count - 1));
    m_dirty = false;
}

// Finds the slot that keeps the frames rising, and refuses negative or already used frames. With
// points at 0, 10 and 20, frame 15 yields the slot of the point at 20, frame 25 yields the end,
// and frame 10 is refused.
bool C3DInterpolation::IsOKToAddPoint(const C3DPoint&, double frame, C3DFunctionPointList::iterator& where)
{
    where = m_points.end();
    if (frame < 0.0)
        return false;
    if (m_points.empty() || frame > m_points.back()->GetFrame())
        return true;
    if (frame < m_points.front()->GetFrame()) {
        where = m_points.begin();
        return true;
    }
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
        if ((*it)->GetFrame() == frame)
            return false;
    for (auto it = m_points.begin(); it + 1 != m_points.end(); ++it)
        if ((*it)->GetFrame() < frame && (*(it + 1))->GetFrame() > frame) {
            where = it + 1;
            return true;
        }
    return false;
}

void C3DInterpolation::AddPoint(bool constant, const C3DPoint& position, double frame, short& number, bool,
                                bool testPath, double tolerance)
{
    C3DFunctionPointList::iterator where;
    if (!IsOKToAddPoint(position, frame, where))
        return;
    const size_t at = static_cast<size_t>(where - m_points.begin());
    // With testPath set, a point that the path already passes within the tolerance is not added.
    // On any refusal number keeps the caller's value.
    if (testPath && passesNear(position, frame, tolerance))
        return;
    auto* p = new C3DInterpolationPoint();
    p->SetPosition(position);
    p->SetFrame(frame);
    p->SetConstant(constant);
    number = insertAt(at, p);
    DiscretizeCurve(false);
}

void C3DInterpolation::MovePoint(short n, const C3DPoint& position, double& frame)
{
    // The caller sees -1 when no point has this number; otherwise it gets the point's own frame,
    // which a move does not change.
    frame = -1.0;
    for (C3DFunctionPoint* p : m_points) {
        if (p->GetPointNumber() == n) {
            p->SetPosition(position);
            DiscretizeCurve(false);
            frame = p->GetFrame();
            return;
        }
    }
}

// Scales the frames so that the last one becomes newDuration - 1, the duration being the last
// frame plus one. The first point stays put. Frames 0, 15 and 30 with a new duration of 21 become
// 0, 10 and 20.
void C3DInterpolation::ChangeDuration(int newDuration)
{
    if (m_points.size() < 2)
        return;
    const int L = static_cast<int>(m_points.back()->GetFrame());
    if (newDuration == L + 1 || newDuration < 2 || L <= 0)
        return;
    for (size_t i = 1; i + 1 < m_points.size(); ++i) {
        C3DFunctionPoint* p = m_points[i];
        // Adding 0.5 before floor rounds to the nearest whole frame.
        p->SetFrame(std::floor(p->GetFrame() * (newDuration - 1) / L + 0.5));
    }
    m_points.back()->SetFrame(newDuration - 1);
    // Shrinking can round neighbours onto one frame; the later of the two is deleted. With frames
    // 0, 1 and 30 and a new duration of 11, frame 1 becomes 0.83, floors to 0 and is dropped. The
    // index advances only when nothing was erased, so runs of equal frames collapse fully.
    for (size_t i = 1; i < m_points.size();) {
        if (m_points[i]->GetFrame() == m_points[i - 1]->GetFrame()) {
            delete m_points[i];
            m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    Resequence();
    m_dirty = true;
}
