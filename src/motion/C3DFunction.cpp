/*
 * Holds a path through space as a list of points in frame order, with the code to load, search,
 * edit and retime it and with a sampled copy of the curve. Points locked in time are the key
 * frames; loose points may sit at fractional frames. The list owns its points through raw
 * pointers, so an edit that drops a point has to delete it as well. Lookups by frame need the list
 * in frame order, and lookups by number need rising numbers. Edits set m_dirty to mark the samples
 * stale, and GetBracketedFramePoint calls DiscretizeCurve before it reads them.
 */
#include "motion/C3DFunction.h"

#include "core/store/CPersistentStore.h"
#include "core/strings/UT_String.h"
#include "motion/CMotionServices.h"

#include <algorithm>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------- values

double C3DPoint::Distance(const C3DPoint* o) const
{
    const double dx = static_cast<double>(x - o->x);
    const double dy = static_cast<double>(y - o->y);
    const double dz = static_cast<double>(z - o->z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void C3DPoint::Interpolate(const C3DPoint& a, const C3DPoint& b, double t)
{
    x = static_cast<float>(static_cast<double>(a.x) * (1.0 - t) + static_cast<double>(b.x) * t);
    y = static_cast<float>(static_cast<double>(a.y) * (1.0 - t) + static_cast<double>(b.y) * t);
    z = static_cast<float>(static_cast<double>(a.z) * (1.0 - t) + static_cast<double>(b.z) * t);
}

// ---------------------------------------------------------------- records

namespace {
// Files older than these versions lack the field.
const int kVersionResolution = 32;
const int kVersionConstantPoint = 53;
const int kVersionDefaultValue = 54;
// The smallest point record: position, number, frame and the two locks.
const unsigned kMinPointRecord = 12 + 2 + 8 + 2;
// Frames are counted in 16 bits wherever frame samples are addressed; a
// stored frame beyond that (or not a number) would only make the sampler
// run away.
const double kLargestFrame = 32767.0;
// The most tessellation steps per segment a file may ask for.
const short kLargestResolution = 100;
} // namespace

void C3DPoint::Store(CPersistentStore& store) const
{
    store << x << y << z;
}

void C3DPoint::Load(CPersistentStore& store)
{
    store >> x >> y >> z;
}

void C3DFunctionPoint::Store(CPersistentStore& store) const
{
    m_position.Store(store);
    store << m_pointNumber << m_frame << m_lockedInSpace << m_lockedInTime << m_constant;
}

void C3DFunctionPoint::Load(CPersistentStore& store)
{
    m_position.Load(store);
    store >> m_pointNumber >> m_frame;
    // Written as a negated test so that a frame that is not a number, for which every comparison
    // is false, becomes 0 along with the negative ones.
    if (!(m_frame >= 0.0))
        m_frame = 0.0;
    if (m_frame > kLargestFrame)
        m_frame = kLargestFrame;
    store >> m_lockedInSpace >> m_lockedInTime;
    if (store.GetFileVersion() >= kVersionConstantPoint)
        store >> m_constant;
    else
        m_constant = false;
}

void C3DFunction::Store(CPersistentStore& store) const
{
    store << static_cast<unsigned int>(m_points.size());
    for (const C3DFunctionPoint* p : m_points)
        p->Store(store);
    store << m_depthLocked << m_resolution;
    m_defaultValue.Store(store);
}

// Fields that an older file lacks keep the value the object already has, so what a fresh function
// starts with matters here.
void C3DFunction::Load(CPersistentStore& store)
{
    LoadPointList(store);
    store >> m_depthLocked;
    if (store.GetFileVersion() >= kVersionResolution) {
        store >> m_resolution;
        // Keeps the step count between 1 and 100: a stored 0 becomes 1 and 500 becomes 100.
        m_resolution = std::clamp<short>(m_resolution, 1, kLargestResolution);
    } else {
        // Older files hold two numbers in this place. They are read and dropped so that the next
        // field starts at the right position.
        unsigned int obsolete[2];
        store >> obsolete[0] >> obsolete[1];
    }
    if (store.GetFileVersion() >= kVersionDefaultValue)
        m_defaultValue.Load(store);
    // The sampler needs the last point to be a key frame: a stored path whose
    // last point is loose gets that point locked at the next whole frame.
    if (!m_points.empty() && !m_points.back()->GetLockedInTime()) {
        C3DFunctionPoint* last = m_points.back();
        last->SetLockInTime(true);
        // A loose point at 12.4 becomes a key at 13. The point's own load has capped the frame at
        // 32767, a whole number, so rounding up can't pass the cap.
        last->SetFrame(std::ceil(last->GetFrame()));
    }
    m_dirty = true;
}

void C3DFunction::LoadPointList(CPersistentStore& store)
{
    clearAllPoints();
    // The count is checked against the bytes that remain before room is reserved.
    const uint32_t count = store.ReadCount(kMinPointRecord);
    if (count > 0x7FFFFFFFu)
        store.ThrowDamaged();
    m_points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The unique_ptr frees a point whose read throws halfway. Room was reserved above, so
        // push_back doesn't reallocate and can't lose the pointer once it is released.
        std::unique_ptr<C3DFunctionPoint> p(MakeNewPointObject());
        p->Load(store);
        m_points.push_back(p.release());
    }
}

// ---------------------------------------------------------------- cache

CDiscretized3DCurve::~CDiscretized3DCurve()
{
    ClearAll();
}

size_t CDiscretized3DCurve::GetSize() const
{
    return m_frames.size() * sizeof(t_FramePoint) + m_curve.size() * sizeof(C3DCurvePoint);
}

void CDiscretized3DCurve::Prepare(int curveCount, int frameCount)
{
    // Reservation only speeds up appending; keep it bounded.
    const int cap = 1 << 20;
    m_curve.reserve(static_cast<size_t>(std::clamp(curveCount, 0, cap)) + 1);
    m_frames.reserve(static_cast<size_t>(std::clamp(frameCount, 0, cap)) + 1);
}

void CDiscretized3DCurve::ClearAll()
{
    m_curve.clear();
    m_frames.clear();
}

void CDiscretized3DCurve::AppendFramePoint(const C3DPoint& p, unsigned before, unsigned after)
{
    t_FramePoint f;
    f.m_position = p;
    f.m_before = before;
    f.m_after = after;
    m_frames.push_back(f);
}

// An index outside the curve leaves p as the caller set it, so p needs a sensible value
// beforehand.
void CDiscretized3DCurve::GetCurvePoint(int i, C3DCurvePoint& p) const
{
    if (i >= 0 && static_cast<size_t>(i) < m_curve.size())
        p = m_curve[static_cast<size_t>(i)];
}

// Frames before the first sample give the first and frames past the end give the last. The caller
// has to rule out an empty list, for which size minus 1 would wrap to a huge index.
size_t CDiscretized3DCurve::clampFrame(short frame) const
{
    if (frame < 0)
        return 0;
    if (static_cast<size_t>(frame) < m_frames.size())
        return static_cast<size_t>(frame);
    return m_frames.size() - 1;
}

void CDiscretized3DCurve::GetFramePoint(short frame, C3DPoint& p) const
{
    if (m_frames.empty())
        return;
    p = m_frames[clampFrame(frame)].m_position;
}

void CDiscretized3DCurve::GetFramePointBrackets(short frame, C3DPoint& before, C3DPoint& after) const
{
    if (m_frames.empty())
        return;
    const t_FramePoint& f = m_frames[clampFrame(frame)];
    // The stored brackets are indexes into the curve list, which is filled separately, so each is
    // checked; one out of range leaves its output untouched.
    if (f.m_before < m_curve.size())
        before = m_curve[f.m_before].m_position;
    if (f.m_after < m_curve.size())
        after = m_curve[f.m_after].m_position;
}

unsigned CDiscretized3DCurve::GetFramePointBefore(short k) const
{
    return m_frames.empty() ? 0u : m_frames[clampFrame(k)].m_before;
}

unsigned CDiscretized3DCurve::GetFramePointAfter(short k) const
{
    return m_frames.empty() ? 0u : m_frames[clampFrame(k)].m_after;
}

void CDiscretized3DCurve::MakeCopy(const CDiscretized3DCurve* other)
{
    ClearAll();
    if (!other)
        return;
    m_curve = other->m_curve;
    m_frames = other->m_frames;
}

// ---------------------------------------------------------------- path base

C3DFunction::C3DFunction(bool depthLocked, const C3DPoint& defaultValue)
    : m_depthLocked(depthLocked)
    , m_defaultValue(defaultValue)
{
}

C3DFunction::~C3DFunction()
{
    clearAllPoints();
    ClearDiscretization();
}

bool C3DFunction::createConstantKeyFrame()
{
    return CMotionServices::ScenePreferences().createConstantKeyFrame;
}

size_t C3DFunction::GetSize() const
{
    size_t s = sizeof(*this) + m_cache.GetSize();
    for (const C3DFunctionPoint* p : m_points)
        s += sizeof(*p);
    return s;
}

bool C3DFunction::IsKeyPoint(double frame)
{
    return GetKeyPointNumber(frame) >= 0;
}

// Finds a point that sits at exactly this frame, locked in time or not, and gives its number
// rather than its place in the list. IsKeyPoint therefore answers true for loose points as well.
short C3DFunction::GetKeyPointNumber(double frame)
{
    auto it = std::lower_bound(m_points.begin(), m_points.end(), frame,
                               [](const C3DFunctionPoint* p, double f) { return p->GetFrame() < f; });
    if (it != m_points.end() && (*it)->GetFrame() == frame)
        return (*it)->GetPointNumber();
    return -1;
}

void C3DFunction::SetLockedInTime(short n, double frame, bool lock)
{
    auto it = std::lower_bound(m_points.begin(), m_points.end(), n,
                               [](const C3DFunctionPoint* p, short k) { return p->GetPointNumber() < k; });
    if (it != m_points.end() && (*it)->GetPointNumber() == n) {
        (*it)->SetLockInTime(lock);
        // Keys sit on whole frames, so locking at 7.8 puts the point at 7. Unlocking leaves the
        // frame as it is.
        if (lock)
            (*it)->SetFrame(std::floor(frame));
    }
    m_dirty = true;
}

void C3DFunction::SetLockedInSpace(short n, double frame, bool lock)
{
    auto it = std::lower_bound(m_points.begin(), m_points.end(), n,
                               [](const C3DFunctionPoint* p, short k) { return p->GetPointNumber() < k; });
    if (it != m_points.end() && (*it)->GetPointNumber() == n) {
        (*it)->SetLockInSpace(lock);
        if (lock)
            (*it)->SetFrame(frame);
    }
    m_dirty = true;
}

void C3DFunction::ChangeDuration(short newDuration, bool stretch, bool atStart)
{
    if (stretch)
        StretchDuration(newDuration);
    else
        ExtendDuration(newDuration, atStart);
    m_dirty = true;
}

// The point is looked up again after AddPoint because what counts is whether one now stands at
// this frame; number and the result are -1 if none does. MovePoint then gets the requested
// position, which also covers a point that was there before.
short C3DFunction::MakeKeyPoint(const C3DPoint& position, double frame, short& number, bool lockInTime,
                                bool testPath, double tolerance)
{
    AddPoint(createConstantKeyFrame(), position, frame, number, lockInTime, testPath, tolerance);
    const short n = GetKeyPointNumber(frame);
    number = n;
    if (n != -1) {
        double f = 0.0;
        MovePoint(n, position, f);
    }
    return n;
}

// Here n is a place in the list, not a stored number. The two agree when numbering starts at 0
// without gaps, which Resequence restores.
C3DFunctionPoint* C3DFunction::GetFunctionPoint(short n)
{
    if (n < 0 || static_cast<size_t>(n) >= m_points.size())
        return nullptr;
    return m_points[static_cast<size_t>(n)];
}

short C3DFunction::GetNextPoint(double frame) const
{
    for (const C3DFunctionPoint* p : m_points)
        if (p->GetFrame() > frame)
            return p->GetPointNumber();
    return -1;
}

short C3DFunction::GetPreviousPoint(double frame) const
{
    for (const C3DFunctionPoint* p : m_points)
        if (p->GetFrame() > frame)
            return static_cast<short>(p->GetPointNumber() - 1);
    return -1;
}

// Finds the last key at or before the frame and passes over loose points: with keys at 0, 10 and
// 20 and a loose point at 11, frame 12 gives the key at 10. The result is null for a negative
// frame or when no key comes early enough.
C3DFunctionPoint* C3DFunction::GetSegmentKeyPoint(int frame)
{
    if (frame < 0)
        return nullptr;
    C3DFunctionPoint* found = nullptr;
    for (C3DFunctionPoint* p : m_points) {
        if (p->GetFrame() > frame)
            continue;
        if (p->GetLockedInTime())
            found = p;
        if (p->GetFrame() == frame && p->GetLockedInTime())
            break;
    }
    return found;
}

void C3DFunction::GetBracketedFramePoint(int frame, C3DPoint& at, C3DPoint& before, C3DPoint& after)
{
    DiscretizeCurve(false);
    // Limits the frame before narrowing it. A plain cast would turn 40000 into -25536, and the
    // cache would answer with the first frame instead of the last.
    const short k = static_cast<short>(std::clamp(frame, -32768, 32767));
    m_cache.GetFramePoint(k, at);
    m_cache.GetFramePointBrackets(k, before, after);
}

void C3DFunction::ClearDiscretization()
{
    m_cache.ClearAll();
    m_dirty = true;
}

void C3DFunction::Resequence()
{
    short i = 0;
    for (C3DFunctionPoint* p : m_points)
        p->SetPointNumber(i++);
}

// Deletes the point and lowers the numbers behind it by one, so numbering without gaps stays that
// way. Setting m_dirty is left to the caller.
void C3DFunction::removeAt(size_t i)
{
    if (i >= m_points.size())
        return;
    delete m_points[i];
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t j = i; j < m_points.size(); ++j)
        m_points[j]->SetPointNumber(static_cast<short>(m_points[j]->GetPointNumber() - 1));
}

// The new point takes the number of the one it displaces, and the points behind it move up by one.
// The list owns p from here on. The caller picks a place that keeps frame order, and sets m_dirty.
short C3DFunction::insertAt(size_t at, C3DFunctionPoint* p)
{
    short n;
    if (at < m_points.size())
        n = m_points[at]->GetPointNumber();
    else
        n = m_points.empty() ? 0 : static_cast<short>(m_points.back()->GetPointNumber() + 1);
    p->SetPointNumber(n);
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), p);
    for (size_t i = at + 1; i < m_points.size(); ++i)
        m_points[i]->SetPointNumber(static_cast<short>(m_points[i]->GetPointNumber() + 1));
    return n;
}

// Compares axis by axis, so the tolerance describes a box and not a sphere. The test is strict: a
// tolerance of 0 fails even for an exact match.
bool C3DFunction::passesNear(const C3DPoint& position, double frame, double tolerance)
{
    const C3DPoint v = ValueAt(frame);
    return std::fabs(v.x - position.x) < tolerance && std::fabs(v.y - position.y) < tolerance &&
           std::fabs(v.z - position.z) < tolerance;
}

void C3DFunction::RemovePoint(short n)
{
    if (m_points.empty())
        return;
    // The early exit relies on numbers rising along the list; a number outside the ends is
    // ignored.
    if (n < m_points.front()->GetPointNumber() || n > m_points.back()->GetPointNumber())
        return;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_points[i]->GetPointNumber() == n) {
            removeAt(i);
            m_dirty = true;
            return;
        }
    }
}

bool C3DFunction::ClearKeyPoint(double frame)
{
    const short n = GetKeyPointNumber(frame);
    if (n == -1)
        return false;
    RemovePoint(n);
    return true;
}

void C3DFunction::clearAllPoints()
{
    for (C3DFunctionPoint* p : m_points)
        delete p;
    m_points.clear();
}

// Moves positions and leaves frames alone; the default value is not shifted either.
void C3DFunction::OffsetFunction(const C3DPoint& d)
{
    for (C3DFunctionPoint* p : m_points) {
        C3DPoint q = p->GetPosition();
        q.Offset(d);
        p->SetPosition(q);
    }
    m_dirty = true;
}

void C3DFunction::DuplicatePoint(int fromFrame, int toFrame, bool keepSource)
{
    // The value is taken before the edits below, since adding points could change what the path
    // gives at this frame.
    const C3DPoint p = ValueAt(fromFrame);
    const bool c = createConstantKeyFrame();
    short n = 0;
    if (keepSource) {
        const short at = GetKeyPointNumber(fromFrame);
        // Keeping the source means it has to be a key: one is added where no point stands, and a
        // loose point there is locked.
        if (at < 0)
            AddPoint(c, p, fromFrame, n, true, false, 0.0);
        else if (C3DFunctionPoint* q = GetFunctionPoint(at); q && !q->GetLockedInTime())
            q->SetLockInTime(true);
    }
    const short at = GetKeyPointNumber(toFrame);
    if (at < 0) {
        AddPoint(c, ValueAt(toFrame), toFrame, n, true, false, 0.0);
    } else if (C3DFunctionPoint* q = GetFunctionPoint(at); q && !q->GetLockedInTime()) {
        q->SetLockInTime(true);
    }
    // Adding a point may have changed the numbering, so the target is looked up afresh before it
    // gets the source's position.
    n = GetKeyPointNumber(toFrame);
    double f = 0.0;
    if (n >= 0)
        MovePoint(n, p, f);
    m_dirty = true;
}

// ---------------------------------------------------------------- timing edits

int C3DFunction::GetDuration() const
{
    if (m_points.empty())
        return 0;
    // Frames count from 0, so a last point at 9 means a duration of 10. A fraction is cut off: 9.7
    // gives 10 too.
    return static_cast<int>(m_points.back()->GetFrame()) + 1;
}

void C3DFunction::StretchDuration(short newDuration)
{
    if (m_points.size() < 2 || newDuration < 2)
        return;
    const int L = static_cast<int>(m_points.back()->GetFrame());
    // A path whose last point truncates to frame 0 or below has no span to scale.
    if (L <= 0)
        return;
    // The span between frames is scaled, not the count of frames: a last point at 10 and a new
    // duration of 21 give 20 / 10, a factor of 2.
    StretchDuration(static_cast<double>(newDuration - 1) / L, 0);
}

void C3DFunction::StretchDuration(double factor, int offset)
{
    if (factor == 1.0 || !(factor > 0.0))
        return;
    auto scaled = [&](const C3DFunctionPoint* p) {
        // Keys are rounded to whole frames and loose points keep their fraction. At factor 0.5
        // with offset 0, a key at 3 goes to 2 and a loose point at 3 goes to 1.5.
        if (p->GetLockedInTime())
            return std::floor((offset + p->GetFrame()) * factor + 0.5) + offset;
        return (offset + p->GetFrame()) * factor + offset;
    };
    if (m_points.empty())
        return;
    Resequence();
    const double base = scaled(m_points.front());
    size_t k = 0;
    size_t i = 1;
    while (i < m_points.size()) {
        C3DFunctionPoint* p = m_points[i];
        p->SetFrame(scaled(p) - base);
        // Shrinking can bring two keys onto one frame: at factor 0.5, keys at 3 and 4 both land on
        // 2. The later key then replaces the earlier one, except that the very first point is kept
        // and the newcomer goes. Either removal shifts the following point into place i, so i must
        // not advance.
        if (p->GetLockedInTime() && p->GetFrame() == m_points[k]->GetFrame()) {
            if (k == 0) {
                removeAt(i);
            } else {
                removeAt(k);
                if (m_points[i - 1]->GetLockedInTime())
                    k = i - 1;
            }
            continue;
        }
        if (p->GetLockedInTime())
            k = i;
        ++i;
    }
    m_dirty = true;
}

void C3DFunction::ExtendDuration(short newDuration, bool atStart)
{
    if (m_points.empty())
        return;
    const int delta = newDuration - GetDuration();
    int anchor;
    // Points from the anchor on are moved. At the start that is what follows the first point,
    // which itself stays. At the end it is the last point: with 10 frames cut to 6, the anchor
    // drops from 9 to 5, points from 5 up to 9 are removed and the one at 9 lands on 5.
    if (atStart) {
        anchor = static_cast<int>(m_points.front()->GetFrame() + 1.0);
    } else {
        anchor = GetDuration() - 1;
        if (delta < 0)
            anchor += delta;
    }
    if (anchor < 0)
        return;
    OffsetPoints(anchor, delta);
    // Growing leaves a stretch in which the end position is repeated by a second key. From 10 to
    // 15 frames the last key has moved from 9 to 14, so the new one goes to 15 - 5 - 1 = 9.
    if (delta > 0) {
        short n = 0;
        if (atStart)
            MakeKeyPoint(m_points.front()->GetPosition(), delta, n, true, true, 0.01);
        else
            MakeKeyPoint(m_points.back()->GetPosition(), GetDuration() - delta - 1, n, true, true, 0.01);
    }
    // OffsetPoints erases points without renumbering the rest, so the numbers are set right here.
    Resequence();
    m_dirty = true;
}

// Moves the points at or after from by delta and deletes those that would end up before from. With
// from 5 and delta -4, points from 5 to below 9 go and one at 9 moves to 5. A positive delta
// deletes nothing.
void C3DFunction::OffsetPoints(int from, int delta)
{
    size_t a = 0;
    while (a < m_points.size() && m_points[a]->GetFrame() < from)
        ++a;
    size_t b = a;
    while (b < m_points.size() && m_points[b]->GetFrame() + delta < from)
        ++b;
    for (size_t i = b; i < m_points.size(); ++i)
        m_points[i]->SetFrame(m_points[i]->GetFrame() + delta);
    for (size_t i = a; i < b; ++i)
        delete m_points[i];
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(a), m_points.begin() + static_cast<std::ptrdiff_t>(b));
    m_dirty = true;
}

// Removes the points in the half-open range, so from 5 with count 3 takes frames 5 up to but not
// including 8. Later points keep their frames, and the result is the duration that remains.
int C3DFunction::ClearPoints(int from, int count)
{
    if (count > 0) {
        const double end = static_cast<double>(from) + count;
        size_t i = 0;
        while (i < m_points.size() && !(m_points[i]->GetFrame() >= from && m_points[i]->GetFrame() < end))
            ++i;
        size_t j = i;
        while (j < m_points.size() && m_points[j]->GetFrame() < end)
            ++j;
        for (size_t q = i; q < j; ++q)
            delete m_points[q];
        m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(i), m_points.begin() + static_cast<std::ptrdiff_t>(j));
    }
    m_dirty = true;
    return GetDuration();
}

// Loose points move along with the keys, so the order and spacing stay as they were.
void C3DFunction::shiftAllKeyFrames(int delta)
{
    if (delta == 0)
        return;
    for (C3DFunctionPoint* p : m_points)
        p->SetFrame(p->GetFrame() + delta);
    m_dirty = true;
}

void C3DFunction::InsertFunctionRange(C3DFunction* source, int sourceStart, int count, int targetStart,
                                      bool addEndKeys, bool insert, float dx, float dy, float dz)
{
    if (count < 1 || !source)
        return;
    // With source start 10, count 5 and target start 20, points from 10 to below 15 are moved on
    // by 10. Clones are gathered before this list changes, so the source may be this same
    // function.
    const double shift = static_cast<double>(targetStart) - sourceStart;
    C3DFunctionPointList copies;
    for (const C3DFunctionPoint* p : source->GetPointList()) {
        const double f = p->GetFrame();
        if (f >= sourceStart && f < static_cast<double>(sourceStart) + count) {
            C3DFunctionPoint* c = p->Clone();
            // The position offset applies when the range overwrites the target, not when it is
            // inserted.
            if (!insert) {
                C3DPoint q = c->GetPosition();
                q.Offset(C3DPoint(dx, dy, dz));
                c->SetPosition(q);
            }
            c->SetFrame(c->GetFrame() + shift);
            copies.push_back(c);
        }
    }
    if (addEndKeys) {
        auto endPoint = [&](const C3DFunctionPoint* model, double frame, double at) {
            // A clone passes on its model's flags; an empty source has no model, so a new point is
            // made and locked explicitly.
            C3DFunctionPoint* c = model ? model->Clone() : source->MakeNewPointObject();
            if (!model)
                c->SetLockInTime(true);
            c->SetFrame(frame);
            c->SetPosition(source->ValueAt(at));
            return c;
        };
        const C3DFunctionPointList& src = source->GetPointList();
        const double lastFrame = static_cast<double>(targetStart) + count - 1;
        // After this the list holds at least one point, which the call to back below depends on.
        // With a count of 1 both ends are the same frame and one point serves for both.
        if (copies.empty() || copies.front()->GetFrame() != targetStart)
            copies.insert(copies.begin(), endPoint(src.empty() ? nullptr : src.front(), targetStart, sourceStart));
        if (copies.back()->GetFrame() != lastFrame)
            copies.push_back(endPoint(src.empty() ? nullptr : src.back(), lastFrame,
                                      static_cast<double>(sourceStart) + count - 1));
    }
    size_t p = 0;
    while (p < m_points.size() && m_points[p]->GetFrame() < targetStart)
        ++p;
    // Inserting opens a gap of count frames by moving the later points; overwriting deletes the
    // points within the target range and leaves the later ones in place.
    if (insert) {
        for (size_t i = p; i < m_points.size(); ++i)
            m_points[i]->SetFrame(m_points[i]->GetFrame() + count);
    } else {
        size_t q = p;
        while (q < m_points.size() && m_points[q]->GetFrame() < static_cast<double>(targetStart) + count)
            ++q;
        for (size_t i = p; i < q; ++i)
            delete m_points[i];
        m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(p), m_points.begin() + static_cast<std::ptrdiff_t>(q));
    }
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(p), copies.begin(), copies.end());
    m_dirty = true;
}

void C3DFunction::FixFunctionEnds(int duration)
{
    if (m_points.empty())
        return;
    const int last = duration < 2 ? 1 : duration - 1;
    auto indexAt = [&](double f) -> long {
        for (size_t i = 0; i < m_points.size(); ++i)
            if (m_points[i]->GetFrame() == f)
                return static_cast<long>(i);
        return -1;
    };
    C3DFunctionPoint* first = m_points.front();
    if (!first->GetLockedInTime()) {
        const double f = std::floor(first->GetFrame());
        const long at = indexAt(f);
        if (at < 0) {
            // A loose first point at 3.4 stays where it is and gets a key in front of it at 3, so
            // the path gains a point. fixMotionPathLooseKeys moves the point itself instead.
            C3DFunctionPoint* c = first->Clone();
            c->SetLockInTime(true);
            c->SetFrame(f);
            m_points.insert(m_points.begin(), c);
        } else if (at == 0) {
            // The loose first point already sits on a whole frame: it becomes the key.
            first->SetLockInTime(true);
        } else {
            std::swap(m_points[0], m_points[static_cast<size_t>(at)]);
        }
    }
    C3DFunctionPoint* lastPoint = m_points.back();
    if (!lastPoint->GetLockedInTime()) {
        // With a duration of 20 the last allowed frame is 19: a loose last point at 12.4 asks for
        // a key at 13, which lies within it.
        const double c = std::min(std::ceil(lastPoint->GetFrame()), static_cast<double>(last));
        const long at = indexAt(c);
        if (at < 0) {
            C3DFunctionPoint* k = lastPoint->Clone();
            k->SetLockInTime(true);
            k->SetFrame(c);
            m_points.push_back(k);
        } else if (static_cast<size_t>(at) == m_points.size() - 1) {
            lastPoint->SetLockInTime(true);
        } else {
            std::swap(m_points.back(), m_points[static_cast<size_t>(at)]);
        }
    }
    m_dirty = true;
}

// Turns a loose first or last point into a key, and reports whether it did. lastFrame is written
// from the corrected last point; an empty path leaves it untouched.
bool C3DFunction::fixMotionPathLooseKeys(int& lastFrame, int)
{
    if (m_points.empty())
        return false;
    bool changed = false;
    C3DFunctionPoint* first = m_points.front();
    if (!first->GetLockedInTime()) {
        SetLockedInTime(first->GetPointNumber(), std::floor(first->GetFrame()), true);
        changed = true;
    }
    C3DFunctionPoint* last = m_points.back();
    if (!last->GetLockedInTime()) {
        // Rounded up here because SetLockedInTime rounds down: 12.4 passed as it is would land on
        // 12, while 13 stays 13.
        SetLockedInTime(last->GetPointNumber(), std::ceil(last->GetFrame()), true);
        changed = true;
    }
    lastFrame = static_cast<int>(m_points.back()->GetFrame());
    if (changed)
        CMotionServices::Warning(UT_LoadString(
            UT_String("Motion points were found between the last two key frames.\nTo preserve the peg's motion "
                      "path, the last motion point was converted to a key frame."),
            nullptr));
    return changed;
}
