/*
 * Stores, edits and evaluates a curve given by keys in a list, each of which may carry a left and
 * a right handle. The function owns its points and frees them in deleteRange or its destructor.
 * Lookups use binary search, so frames must ascend, and so must point numbers for lookups by
 * number; Resequence renews the numbers and handle IDs. ChangeDuration picks one of three ways to
 * change the length, two of which share shiftForExtension and OffsetPoints. Methods such as
 * AddPoint, MovePoint and CurveValue are left to the concrete kind of function.
 */
#include "motion/CFunctionBase.h"

#include "core/store/CPersistentStore.h"
#include "motion/CMotionServices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

// ---------------------------------------------------------------- records

namespace {
// Files older than these versions lack the field.
const int kVersionConstantKey = 53;
const int kVersionDefaultValue = 54;
// The smallest key record (frame, value, mode, number).
const unsigned kMinKeyRecord = 12;
} // namespace

void C2DPoint::Store(CPersistentStore& store) const
{
    // Coordinates are narrowed to float, frame first, so precision can be lost on a round trip.
    // Load must read the same two floats in the same order.
    store << static_cast<float>(m_ew) << static_cast<float>(m_ns);
}

void C2DPoint::Load(CPersistentStore& store)
{
    float ew = 0, ns = 0;
    store >> ew >> ns;
    m_ew = ew;
    m_ns = ns;
}

void CUIControlPoint::Store(CPersistentStore& store) const
{
    m_position.Store(store);
    store << m_id;
}

void CUIControlPoint::Load(CPersistentStore& store)
{
    m_position.Load(store);
    store >> m_id;
}

void CFunctionPoint::Store(CPersistentStore& store) const
{
    // Handles and the transient flag are not part of this record.
    m_position.Store(store);
    store << m_pointMode << m_pointNumber << m_constant;
}

void CFunctionPoint::Load(CPersistentStore& store)
{
    m_position.Load(store);
    // Frames are whole numbers of 16 bits wherever they are counted; a stored
    // frame beyond that range (or not a number) is brought back into it.
    const double f = m_position.m_ew;
    m_position.m_ew = f == f ? std::clamp(f, -32768.0, 32767.0) : 0.0;
    store >> m_pointMode >> m_pointNumber;
    if (store.GetFileVersion() >= kVersionConstantKey)
        store >> m_constant;
    else
        m_constant = false;
}

void CFunctionBase::Store(CPersistentStore& store) const
{
    store << static_cast<unsigned int>(m_points.size());
    for (const CFunctionPoint* p : m_points)
        p->Store(store);
    // The default value comes after the keys, where Load can leave it out for files that lack it.
    store << m_defaultValue;
}

void CFunctionBase::Load(CPersistentStore& store)
{
    // For files without a stored default, the one this object already had stays in force.
    LoadPointList(store);
    if (store.GetFileVersion() >= kVersionDefaultValue)
        store >> m_defaultValue;
}

void CFunctionBase::LoadPointList(CPersistentStore& store)
{
    // The old keys are gone even if reading fails later; the list then holds the keys read so far,
    // all owned by this function.
    clearAllPoints();
    // The count is checked against the bytes that remain before room is reserved.
    const uint32_t count = store.ReadCount(kMinKeyRecord);
    // Positions are cast to int elsewhere, so a larger count could not be indexed.
    if (count > 0x7FFFFFFFu)
        store.ThrowDamaged();
    m_points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The unique_ptr frees the point if Load throws. Since room was reserved, push_back does
        // not need to allocate, so it cannot fail after release has given up ownership.
        std::unique_ptr<CFunctionPoint> p(MakeNewPointObject());
        if (!p)
            store.ThrowUnexpected();
        p->Load(store);
        m_points.push_back(p.release());
    }
}

// ---------------------------------------------------------------- points

CFunctionPoint::CFunctionPoint(const CFunctionPoint& o)
    : m_position(o.m_position)
    , m_handles(o.m_handles ? new CUIControlPointList(*o.m_handles) : nullptr)
    , m_pointMode(o.m_pointMode)
    , m_pointNumber(o.m_pointNumber)
    , m_transient(o.m_transient)
    , m_constant(o.m_constant)
{
}

CFunctionPoint& CFunctionPoint::operator=(const CFunctionPoint& o)
{
    if (this == &o)
        return *this;
    m_position = o.m_position;
    // The copy is made before the old list is deleted: if the allocation throws, m_handles still
    // points to a live list.
    CUIControlPointList* handles = o.m_handles ? new CUIControlPointList(*o.m_handles) : nullptr;
    delete m_handles;
    m_handles = handles;
    m_pointMode = o.m_pointMode;
    m_pointNumber = o.m_pointNumber;
    m_transient = o.m_transient;
    m_constant = o.m_constant;
    return *this;
}

CFunctionPoint::~CFunctionPoint()
{
    delete m_handles;
}

size_t CFunctionPoint::GetSize() const
{
    // Includes the handles on the heap, but not the list object that holds them.
    return sizeof(*this) + static_cast<size_t>(GetHandleCount()) * sizeof(CUIControlPoint);
}

// Copies all but the handles; the receiving point keeps the ones it has.
void CFunctionPoint::Convert(const CFunctionPoint& p)
{
    m_position = p.m_position;
    m_pointMode = p.m_pointMode;
    m_pointNumber = p.m_pointNumber;
    m_transient = p.m_transient;
    m_constant = p.m_constant;
}

void CFunctionPoint::Offset(double dFrame, double dValue, double scale)
{
    m_position.m_ew += dFrame;
    // A non-zero dValue wins and scale is then ignored. Offset(5, 2, 3) turns the value 10 into
    // 12, while Offset(5, 0, 3) turns it into 30. A pure frame shift must therefore pass 0 and
    // 1.0, as a scale of 0 would wipe out the value.
    if (dValue != 0.0)
        m_position.m_ns += dValue;
    else
        m_position.m_ns *= scale;
}

// The tangent is not used here; only frame and value are set.
void CFunctionPoint::SetKeyPointValue(double frame, double value, const C2DPoint&)
{
    m_position.SetPoint(frame, value);
}

// ---------------------------------------------------------------- sampled curve

CDiscretizedCurve::~CDiscretizedCurve() = default;

CDiscretizedCurve* CDiscretizedCurve::Duplicate() const
{
    return new CDiscretizedCurve(*this);
}

void CDiscretizedCurve::ClearAll()
{
    m_points.clear();
}

// The number of samples, not a distance along the curve.
int CDiscretizedCurve::GetCurveLength() const
{
    return static_cast<int>(m_points.size());
}

void CDiscretizedCurve::AppendCurvePoint(const CCurvePoint& p)
{
    m_points.push_back(p);
}

void CDiscretizedCurve::GetCurvePoint(int i, CCurvePoint& p) const
{
    // An index outside the curve leaves p as it was, so the caller sees its earlier contents and
    // no error.
    if (i >= 0 && i < static_cast<int>(m_points.size()))
        p = m_points[static_cast<size_t>(i)];
}

void CDiscretizedCurve::SetCurvePoint(int i, const CCurvePoint& p)
{
    if (i >= 0 && i < static_cast<int>(m_points.size()))
        m_points[static_cast<size_t>(i)] = p;
}

// Folds the values of the samples with pick (min or max); 0 for an empty curve.
template <class Pick>
static double foldValues(const std::vector<CCurvePoint>& points, Pick pick)
{
    if (points.empty())
        return 0.0;
    // Starting from the first sample and not from 0 keeps the result right for curves that lie
    // wholly above or below 0.
    double m = points.front().m_ns;
    for (const CCurvePoint& p : points)
        m = pick(m, p.m_ns);
    return m;
}

double CDiscretizedCurve::GetMin() const
{
    return foldValues(m_points, [](double a, double b) { return std::min(a, b); });
}

double CDiscretizedCurve::GetMax() const
{
    return foldValues(m_points, [](double a, double b) { return std::max(a, b); });
}

// ---------------------------------------------------------------- helpers

void FixAdjacentControlPoint(CFunctionPoint* prev, CFunctionPoint* next)
{
    if (!prev || !next)
        return;
    // Only the two handles that face each other are confined, and only in frame: for keys at 10
    // and 20, a right handle of the first key at 24 comes back to 20.
    const double lo = prev->GetFrame();
    const double hi = next->GetFrame();
    auto clampHandle = [&](CUIControlPoint* h) {
        if (!h)
            return;
        double f = h->GetFrame();
        if (f < lo)
            f = lo;
        if (f > hi)
            f = hi;
        h->SetFrame(f);
    };
    clampHandle(prev->GetRightControlPoint());
    clampHandle(next->GetLeftControlPoint());
}

// Scales the distance to the pivot: pivot 10 and factor 0.5 turn 30 into 20. Null is accepted, so
// the result of a handle getter can be passed directly.
template <>
void ScalePoint<CFunctionPoint>(CFunctionPoint* p, double pivot, double factor)
{
    if (p)
        p->SetValue(pivot + (p->GetValue() - pivot) * factor);
}

template <>
void ScalePoint<CUIControlPoint>(CUIControlPoint* p, double pivot, double factor)
{
    if (p)
        p->SetValue(pivot + (p->GetValue() - pivot) * factor);
}

// Carries a handle's value from the old segment a-b over to the new segment a2-b2 at the same
// relative height; its frame does not change. A handle at 25 in a rise from 20 to 40 sits at one
// quarter, so in a rise from 50 to 90 it goes to 60.
void clacNewVelocityHandle(CUIControlPoint* handle, const C2DPoint& a, const C2DPoint& b,
                           const C2DPoint& a2, const C2DPoint& b2)
{
    if (!handle)
        return;
    // Without width or rise in the new segment there is nothing to interpolate. The test also
    // ensures that a2 lies below b2 for the clamp further down, which needs ordered bounds.
    if (b.m_ew - a.m_ew <= 0.0 || b2.m_ns - a2.m_ns <= 0.0) {
        handle->SetValue(a2.m_ns);
    } else if (b.m_ns - a.m_ns <= 0.0) {
        // The old segment was flat or falling and gives no usable ratio, so the handle is put on
        // the straight line between the new keys, at its own frame.
        handle->SetValue(a2.m_ns + (b2.m_ns - a2.m_ns) * (handle->GetFrame() - a.m_ew) / (b.m_ew - a.m_ew));
    } else {
        double v = (handle->GetValue() - a.m_ns) / (b.m_ns - a.m_ns) * (b2.m_ns - a2.m_ns) + a2.m_ns;
        handle->SetValue(std::clamp(v, a2.m_ns, b2.m_ns));
    }
}

namespace {
// The integer part of frame + 0.5, as frames are rounded throughout.
long long roundFrame(double f)
{
    // Truncation goes toward zero, so 4.5 gives 5 but -1.2 gives 0, not -1.
    return static_cast<long long>(std::trunc(f + 0.5));
}

short toShort(double v)
{
    // NaN is unequal to itself and gives 0. Clamping comes before the cast, since converting a
    // double outside the range of short is undefined behaviour.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    v = std::clamp(v, static_cast<double>(SHRT_MIN), static_cast<double>(SHRT_MAX));
    return static_cast<short>(v);
}
} // namespace

// ---------------------------------------------------------------- function base

CFunctionBase::CFunctionBase(float defaultValue)
    : m_defaultValue(defaultValue)
{
}

CFunctionBase::~CFunctionBase()
{
    for (CFunctionPoint* p : m_points)
        delete p;
}

void CFunctionBase::deleteRange(size_t first, size_t last)
{
    // The range is half open and cut to the size of the list. The remaining keys keep their
    // numbers, and pointers to the removed ones dangle.
    last = std::min(last, m_points.size());
    if (first >= last)
        return;
    for (size_t i = first; i < last; ++i)
        delete m_points[i];
    m_points.erase(m_points.begin() + static_cast<std::ptrdiff_t>(first),
                   m_points.begin() + static_cast<std::ptrdiff_t>(last));
}

bool CFunctionBase::deleteKey(short key, size_t& at)
{
    if (m_points.empty())
        return false;
    // A quick rejection that relies on ascending numbers. On success, at is the position the key
    // had, where its successor now stands if there is one; on failure at is not written.
    if (key < m_points.front()->GetPointNumber() || key > m_points.back()->GetPointNumber())
        return false;
    auto it = std::find_if(m_points.begin(), m_points.end(),
                           [key](const CFunctionPoint* p) { return p->GetPointNumber() == key; });
    if (it == m_points.end())
        return false;
    at = static_cast<size_t>(it - m_points.begin());
    deleteRange(at, at + 1);
    return true;
}

bool CFunctionBase::constantFromPreferences() const
{
    return CMotionServices::ScenePreferences().createConstantKeyFrame && CanCreateConstantKeyFrame();
}

size_t CFunctionBase::GetSize() const
{
    size_t s = sizeof(*this) + m_points.capacity() * sizeof(CFunctionPoint*);
    for (const CFunctionPoint* p : m_points)
        s += p->GetSize();
    return s;
}

int CFunctionBase::GetDuration() const
{
    if (m_points.empty())
        return 0;
    // Counted from frame 0 and not from the first key: keys at 5 and 20 give 21. A fractional last
    // frame is truncated.
    return static_cast<int>(m_points.back()->GetFrame()) + 1;
}

void CFunctionBase::ChangeDuration(short duration, bool scale, bool stretch, bool atStart)
{
    // stretch takes precedence over scale, and atStart has no effect on it.
    if (stretch)
        StretchDuration(duration);
    else if (scale)
        ExtendDurationAndScale(duration, atStart);
    else
        ExtendDuration(duration, atStart);
}

CFunctionPoint* CFunctionBase::GetKeyPoint(short number)
{
    // Needs ascending point numbers, so keys that were inserted or deleted directly must be
    // renumbered before this is called.
    auto it = std::lower_bound(m_points.begin(), m_points.end(), number,
                               [](const CFunctionPoint* p, short n) { return p->GetPointNumber() < n; });
    if (it != m_points.end() && (*it)->GetPointNumber() == number)
        return *it;
    return nullptr;
}

// The base finds nothing; a class that supports this lookup overrides it.
CFunctionPoint* CFunctionBase::GetFunctionPoint(short)
{
    return nullptr;
}

double CFunctionBase::ValueAt(double frame)
{
    const CFunctionPointList& pts = m_points;
    if (pts.empty())
        return m_defaultValue;
    // Outside the keys the curve holds its end values. This also means that the search below
    // starts with the frame strictly between its two bounds.
    if (frame <= pts.front()->GetFrame())
        return pts.front()->GetValue();
    if (frame >= pts.back()->GetFrame())
        return pts.back()->GetValue();
    size_t lo = 0;
    size_t hi = pts.size() - 1;
    // Keeps frame(lo) < frame <= frame(hi) until the two are neighbours. For keys at 0, 10 and 20
    // and frame 10, hi moves to the middle key, which the exact test after the loop then picks.
    while (lo + 1 < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (frame > pts[mid]->GetFrame())
            lo = mid;
        else
            hi = mid;
    }
    if (frame == pts[hi]->GetFrame())
        return pts[hi]->GetValue();
    // Tested after the exact match, so a constant key holds its value up to, but not including,
    // the next key's frame.
    if (pts[lo]->IsConstantKeyFrame())
        return pts[lo]->GetValue();
    return CurveValue(static_cast<int>(lo), static_cast<int>(hi), frame);
}

// Searches the samples for an interval that contains the value, then refines it on the curve
// itself; -1 means not found. The cache is filled only when empty, so a caller who has changed the
// curve must clear it first.
double CFunctionBase::FrameFromValue(CDiscretizedCurve& cache, double value, double startFrame)
{
    if (cache.GetCurveLength() == 0)
        DiscretizeCurve(cache, 35.0);
    const int n = cache.GetCurveLength();
    if (n == 0)
        return -1.0;
    CCurvePoint s;
    if (n == 1) {
        cache.GetCurvePoint(0, s);
        return s.m_ns == value ? s.m_ew : -1.0;
    }
    const int lastIndex = n - 1;
    int i = 0;
    // 0 means a search from the beginning. Otherwise the search starts at the sample interval
    // around startFrame, so a result can lie slightly before startFrame.
    if (startFrame != 0.0) {
        int lo = 0;
        int hi = lastIndex;
        while (lo < hi - 1) {
            int mid = (lo + hi) / 2;
            cache.GetCurvePoint(mid, s);
            if (startFrame > s.m_ew)
                lo = mid;
            else
                hi = mid;
        }
        i = lo;
    }
    CCurvePoint A;
    CCurvePoint B;
    bool found = false;
    for (; i < lastIndex; ++i) {
        cache.GetCurvePoint(i, A);
        cache.GetCurvePoint(i + 1, B);
        // The bounds are sorted so that falling intervals match too; the earliest match wins.
        double lo = std::min(A.m_ns, B.m_ns);
        double hi = std::max(A.m_ns, B.m_ns);
        if (value >= lo && value <= hi) {
            found = true;
            break;
        }
    }
    if (!found)
        return -1.0;
    // The exact curve at the midpoint. Evaluating through ValueAt finds the
    // segment that holds the frame, whatever the sampling density of the kind
    // and whether a leading hold sample shifts the sample indices.
    for (int r = 0; r < 3; ++r) {
        // Each pass halves the interval, so three leave an eighth of it: samples 8 frames apart
        // become a span of 1 frame.
        double mid = (A.m_ew + B.m_ew) * 0.5;
        double v = ValueAt(mid);
        if (value >= v)
            A.SetPoint(mid, v);
        else
            B.SetPoint(mid, v);
    }
    // A flat span would divide by zero in the interpolation that follows. Between (10, 20) and
    // (11, 30), the value 25 gives frame 10.5.
    if (A.m_ns == B.m_ns)
        return A.m_ew;
    return A.m_ew + (B.m_ew - A.m_ew) * (value - A.m_ns) / (B.m_ns - A.m_ns);
}

// Gives the key on the frame or else the key that starts the segment around it. For keys at 0, 10
// and 20, frame 14 gives the key at 10 and frame 25 gives null, as no segment follows the last
// key.
CFunctionPoint* CFunctionBase::GetSegmentKeyPoint(double frame)
{
    if (frame < 0.0)
        return nullptr;
    auto it = std::lower_bound(m_points.begin(), m_points.end(), frame,
                               [](const CFunctionPoint* p, double f) { return p->GetFrame() < f; });
    if (it == m_points.end())
        return nullptr;
    if ((*it)->GetFrame() == frame)
        return *it;
    if (it == m_points.begin())
        return nullptr;
    return *(it - 1);
}

// The result is a position in the list, not the stored point number, and the frame must match
// exactly: 9.5 does not find a key at 10.
short CFunctionBase::GetKeyPointNumber(double frame)
{
    auto it = std::lower_bound(m_points.begin(), m_points.end(), frame,
                               [](const CFunctionPoint* p, double f) { return p->GetFrame() < f; });
    if (it != m_points.end() && (*it)->GetFrame() == frame)
        return static_cast<short>(it - m_points.begin());
    return -1;
}

bool CFunctionBase::IsKeyPoint(double frame)
{
    return GetKeyPointNumber(frame) >= 0;
}

// Hands out the live list. Whoever adds or removes points through it must keep the frame order and
// the ownership rule.
CFunctionPointList& CFunctionBase::GetPointList()
{
    return m_points;
}

const CFunctionPointList& CFunctionBase::GetPointList() const
{
    return m_points;
}

void CFunctionBase::OffsetFunction(double delta)
{
    for (CFunctionPoint* p : m_points)
        p->SetValue(p->GetValue() + delta);
}

int CFunctionBase::DuplicatePoint(int fromFrame, int toFrame, bool makeSourceKey)
{
    const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
    // Read before a key is added, so the copied value is that of the original curve even if an
    // insertion reshapes it.
    const double v = ValueAt(fromFrame);
    bool constant = prefs.createConstantKeyFrame && CanCreateConstantKeyFrame();
    if (makeSourceKey && GetKeyPointNumber(fromFrame) < 0)
        AddPoint(prefs.useLinearSpline, constant, fromFrame, v, true);
    // A source key passes on its own constant flag; the preference counts only when there is no
    // key at fromFrame.
    short src = GetKeyPointNumber(fromFrame);
    if (src >= 0)
        constant = GetPointList()[static_cast<size_t>(src)]->IsConstantKeyFrame();
    short dst = GetKeyPointNumber(toFrame);
    if (dst >= 0)
        GetPointList()[static_cast<size_t>(dst)]->SetConstantKeyFrame(constant);
    else
        AddPoint(prefs.useLinearSpline, constant, toFrame, ValueAt(toFrame), false);
    // Looked up again because AddPoint may have inserted a key and changed the positions.
    dst = GetKeyPointNumber(toFrame);
    double value = v;
    double frame = 0.0;
    MovePoint(dst, value, frame);
    return dst;
}

int CFunctionBase::MakeKeyPoint(int frame, double value, bool useTolerance, double tolerance, bool lastFlag)
{
    // An existing key is moved whatever the tolerance. A new one is made only if it would change
    // the curve: with tolerance 0.01, a value of 5 where the curve has 5.004 adds nothing and
    // returns -1.
    if (GetKeyPointNumber(frame) < 0) {
        const double current = ValueAt(frame);
        if (useTolerance && std::fabs(current - value) < tolerance)
            return -1;
        const CSceneMotionPreferences prefs = CMotionServices::ScenePreferences();
        // The key is inserted with the curve's present value and moved afterwards, so new and
        // existing keys both get their value through MovePoint.
        AddPoint(prefs.useLinearSpline, prefs.createConstantKeyFrame && CanCreateConstantKeyFrame(), frame,
                 current, lastFlag);
    }
    short n = GetKeyPointNumber(frame);
    double v = value;
    double f = frame;
    MovePoint(n, v, f);
    return n;
}

void CFunctionBase::MakeCopyFromValues(std::vector<double>&, int, int, bool)
{
}

C2DPoint CFunctionBase::GetTangentAtFrame(int, int, double)
{
    return C2DPoint();
}

C2DPoint CFunctionBase::GetTangentAtFrame(double frame)
{
    CFunctionPoint* p = GetSegmentKeyPoint(frame);
    if (!p)
        return C2DPoint();
    const int n = p->GetPointNumber();
    return GetTangentAtFrame(n - 1, n, frame);
}

bool CFunctionBase::ClearKeyPoint(double frame)
{
    short n = GetKeyPointNumber(frame);
    if (n < 0)
        return false;
    // RemovePoint takes the key's number while n is a position, so it is translated through the
    // list.
    RemovePoint(GetPointList()[static_cast<size_t>(n)]->GetPointNumber());
    return true;
}

// Key i gets the number i and the handle IDs 2i and 2i + 1. Adapters divide a handle ID by two to
// get back to the key, so this scheme must not be changed here alone.
void CFunctionBase::Resequence()
{
    short i = 0;
    for (CFunctionPoint* p : m_points) {
        p->SetPointNumber(i);
        p->SetLeftControlPointID(static_cast<short>(2 * i));
        p->SetRightControlPointID(static_cast<short>(2 * i + 1));
        ++i;
    }
}

void CFunctionBase::shiftAllKeyFrames(int delta)
{
    if (delta == 0)
        return;
    for (CFunctionPoint* p : m_points)
        p->Offset(delta, 0.0, 1.0);
}

// Moves the keys from fromFrame on by delta and removes those that a negative delta would push in
// front of it. For keys at 0, 10, 12 and 20, fromFrame 10 and delta -5: r = 1 and s = 3, the key
// at 20 goes to 15, and those at 10 and 12 are dropped.
void CFunctionBase::OffsetPoints(int fromFrame, int delta)
{
    if (delta == 0)
        return;
    const size_t n = m_points.size();
    size_t r = 0;
    while (r < n && m_points[r]->GetFrame() < fromFrame)
        ++r;
    size_t s = r;
    while (s < n && m_points[s]->GetFrame() + delta < fromFrame)
        ++s;
    if (s < n) {
        for (size_t i = s; i < n; ++i)
            m_points[i]->Offset(delta, 0.0, 1.0);
        // The key at s has come closer to the one at r - 1, so facing handles may reach too far.
        // This runs before the deletion, while r and s are still valid positions.
        if (delta < 0 && r > 0)
            FixAdjacentControlPoint(m_points[r - 1], m_points[s]);
    }
    deleteRange(r, s);
}

int CFunctionBase::ClearPoints(int startFrame, int count)
{
    if (count > 0) {
        // Computed as double, so a large start plus count cannot overflow int. The end frame
        // itself is outside the range.
        const double end = static_cast<double>(startFrame) + count;
        for (size_t i = 0; i < m_points.size();) {
            const double f = m_points[i]->GetFrame();
            // i is not advanced after a removal, because the next key has moved into its place.
            if (f >= startFrame && f < end)
                deleteRange(i, i + 1);
            else
                ++i;
        }
    }
    return GetDuration();
}

void CFunctionBase::clearAllPoints()
{
    deleteRange(0, m_points.size());
}

void CFunctionBase::StretchDuration(short duration)
{
    if (duration <= 1) {
        // Duration 1 keeps only the last key, which the single-key branch below puts on frame 0; 0
        // or less removes all keys.
        const size_t remove = duration == 1 ? (m_points.empty() ? 0 : m_points.size() - 1) : m_points.size();
        deleteRange(0, remove);
    }
    if (m_points.size() > 1) {
        const int first = static_cast<int>(m_points.front()->GetFrame());
        const int last = static_cast<int>(m_points.back()->GetFrame());
        // Keys that all truncate to one frame give no span to scale.
        if (last > first)
            StretchDuration(static_cast<double>(duration - 1) / static_cast<double>(last - first), first);
    } else if (m_points.size() == 1) {
        m_points.front()->SetFrame(duration - 1);
    }
}

void CFunctionBase::StretchDuration(double scale, int origin)
{
    // The negated comparison rejects NaN as well as zero and negative factors.
    if (scale == 1.0 || !(scale > 0.0))
        return;
    // The walk resumes at the index equal to a removed key's number.
    Resequence();
    int base = 0;
    size_t i = 0;
    while (i < m_points.size()) {
        CFunctionPoint* p = m_points[i];
        const double frame = p->GetFrame();
        // Rounded to a whole frame and limited to 16 bits. The first key's result becomes base and
        // is subtracted from all, so the curve starts at 0: keys at 5 and 15 with origin 5 and
        // scale 2 give 25 and 45, hence 0 and 20.
        const int t = toShort(origin + (origin + frame) * scale + 0.5);
        if (i == 0)
            base = t;
        const double newFrame = static_cast<double>(t - base);
        CUIControlPoint* left = p->GetLeftControlPoint();
        CUIControlPoint* right = p->GetRightControlPoint();
        // Handle distances are taken from the old frame before the key moves, and are scaled
        // without rounding.
        const double leftOffset = left ? (frame - left->GetFrame()) * scale : 0.0;
        const double rightOffset = right ? (right->GetFrame() - frame) * scale : 0.0;
        p->SetFrame(newFrame);
        if (left)
            left->SetFrame(newFrame - leftOffset);
        if (right)
            right->SetFrame(newFrame + rightOffset);
        // Shrinking can put two keys on one frame, and the later one is then removed. The sizes
        // are compared in case RemovePoint leaves the key in place; without that test the loop
        // could stay on the same key for ever.
        if (i > 0 && m_points.size() >= 2 && roundFrame(newFrame) == roundFrame(m_points[i - 1]->GetFrame())) {
            const size_t before = m_points.size();
            const short number = p->GetPointNumber();
            RemovePoint(number);
            if (m_points.size() < before) {
                i = static_cast<size_t>(std::max<short>(number, 0));
                continue;
            }
        }
        ++i;
    }
}

// Chooses the cut frame g and shifts the keys from there on by d. The list must not be empty.
bool CFunctionBase::shiftForExtension(bool atStart, int d, int duration)
{
    int g;
    // The first key stays where it is and the later ones move.
    if (atStart)
        g = static_cast<int>(m_points.front()->GetFrame() + 1.0);
    else
        g = d < 0 ? duration - 1 + d : duration - 1;
    // At the end, a new duration of 0 or less makes g negative, and the function is left
    // unchanged.
    if (g < 0 || g > duration - 1)
        return false;
    OffsetPoints(g, d);
    Resequence();
    return true;
}

bool CFunctionBase::ExtendDuration(short duration, bool atStart)
{
    if (m_points.empty())
        return true;
    // An unchanged duration returns false, as does a refused shift; a function without keys counts
    // as handled.
    const int d = duration - GetDuration();
    if (d == 0)
        return false;
    if (m_points.size() == 1) {
        m_points.front()->Offset(d, 0.0, 1.0);
        return true;
    }
    if (!shiftForExtension(atStart, d, GetDuration()))
        return false;
    if (d <= 0)
        return true;
    if (atStart) {
        CFunctionPoint* first = m_points.front();
        CUIControlPoint* r = first->GetRightControlPoint();
        // The handle is read before MakeKeyPoint, as inserting a key into this segment may alter
        // it.
        const bool hadRight = r != nullptr;
        const double h = hadRight ? r->GetFrame() : 0.0;
        const double l = hadRight ? r->GetValue() : 0.0;
        // A key with the first value is put at frame d, so the added frames hold that value and
        // the old shape starts behind them. If the curve is already within 0.01 of it there, no
        // key is made and k is -1.
        const int k = MakeKeyPoint(d, first->GetValue(), true, 0.01, false);
        if (k >= 0 && hadRight) {
            CFunctionPoint* key = m_points[static_cast<size_t>(k)];
            first = m_points.front();
            CUIControlPoint* kl = key->GetLeftControlPoint();
            CUIControlPoint* kr = key->GetRightControlPoint();
            if (kl && kr) {
                // The new key takes over the old outgoing handle, moved by d: from frame 3 to 13
                // for d = 10. Levelling the two handles that face each other keeps the added
                // stretch flat.
                kr->SetPosition(d + h, l);
                kl->SetValue(key->GetValue());
                if (CUIControlPoint* fr = first->GetRightControlPoint())
                    fr->SetValue(first->GetValue());
            }
        }
    } else {
        CFunctionPoint* last = m_points.back();
        CUIControlPoint* lh = last->GetLeftControlPoint();
        const bool hadLeft = lh != nullptr;
        const double h = hadLeft ? lh->GetFrame() : 0.0;
        const double l = hadLeft ? lh->GetValue() : 0.0;
        // This is the last key's former frame: growing from 21 to 31 moves it from 20 to 30, and
        // 31 - 10 - 1 gives 20.
        const int k = MakeKeyPoint(GetDuration() - d - 1, last->GetValue(), true, 0.01, false);
        if (k >= 0 && hadLeft) {
            CFunctionPoint* key = m_points[static_cast<size_t>(k)];
            last = m_points.back();
            CUIControlPoint* kl = key->GetLeftControlPoint();
            CUIControlPoint* kr = key->GetRightControlPoint();
            if (kl && kr) {
                // h was read after the shift, so d is taken off again to place the handle in front
                // of the new key.
                kl->SetPosition(h - d, l);
                kr->SetValue(key->GetValue());
                if (CUIControlPoint* ll = last->GetLeftControlPoint())
                    ll->SetValue(last->GetValue());
            }
        }
    }
    return true;
}

bool CFunctionBase::ExtendDurationAndScale(short duration, bool atStart)
{
    if (m_points.empty())
        return true;
    const int oldDuration = GetDuration();
    const int d = duration - oldDuration;
    if (d == 0)
        return false;
    const double ratio = static_cast<double>(oldDuration) / static_cast<double>(duration);
    if (m_points.size() == 1) {
        m_points.front()->Offset(d, 0.0, 1.0);
        return true;
    }
    if (!shiftForExtension(atStart, d, oldDuration))
        return false;
    if (m_points.size() < 2)
        return true;
    // The first key is the pivot when shrinking at the start or growing at the end, the last key
    // otherwise. Both end keys keep their values, and the keys between are drawn toward the pivot.
    const bool pivotIsFirst = (ratio > 1.0) == atStart;
    const double pivot = pivotIsFirst ? m_points.front()->GetValue() : m_points.back()->GetValue();
    // The shorter duration over the longer one, so values are not pushed away from the pivot: 20
    // to 40 and 40 to 20 both give 0.5.
    const double factor = ratio > 1.0 ? 1.0 / ratio : ratio;
    if (pivotIsFirst)
        ScalePoint(m_points.front()->GetRightControlPoint(), pivot, factor);
    else
        ScalePoint(m_points.back()->GetLeftControlPoint(), pivot, factor);
    for (size_t i = 1; i + 1 < m_points.size(); ++i) {
        CFunctionPoint* p = m_points[i];
        ScalePoint(p, pivot, factor);
        ScalePoint(p->GetLeftControlPoint(), pivot, factor);
        ScalePoint(p->GetRightControlPoint(), pivot, factor);
    }
    return true;
}

void CFunctionBase::InsertFunctionRange(CFunctionBase* source, int sourceStart, int count, int targetStart,
                                        bool addEndKeys, bool insert, float valueOffset, float valueScale)
{
    if (count <= 0 || !source)
        return;
    // Everything is read from the source before this function changes, so a
    // range copied within one function reads the keys as they were.
    const double shift = static_cast<double>(targetStart) - sourceStart;
    CFunctionPointList copies;
    for (const CFunctionPoint* p : source->GetPointList()) {
        const double f = p->GetFrame();
        // The range is half open: start 10, count 5 and target 30 bring a key at 14 to 34 and
        // leave out one at 15.
        if (f >= sourceStart && f < static_cast<double>(sourceStart) + count) {
            CFunctionPoint* c = p->Clone();
            // An insertion keeps the values as they are; offset and scale apply only when
            // replacing, and Offset then uses the scale only if the offset is 0.
            if (insert)
                c->Offset(shift, 0.0, 1.0);
            else
                c->Offset(shift, valueOffset, valueScale);
            copies.push_back(c);
        }
    }
    // Keys at both edges hold the source's value there, so the copied part keeps its ends without
    // the source's outer keys. A source that makes no points, such as an adapter, gets none.
    if (addEndKeys) {
        const int lastFrame = targetStart + count - 1;
        if (copies.empty() || copies.front()->GetFrame() != targetStart) {
            if (CFunctionPoint* c = source->MakeNewPointObject()) {
                c->SetKeyPointValue(targetStart, source->ValueAt(sourceStart), source->GetTangentAtFrame(sourceStart));
                copies.insert(copies.begin(), c);
            }
        }
        if (copies.empty() || copies.back()->GetFrame() != lastFrame) {
            if (CFunctionPoint* c = source->MakeNewPointObject()) {
                c->SetKeyPointValue(lastFrame, source->ValueAt(sourceStart + count - 1),
                                    source->GetTangentAtFrame(sourceStart + count - 1));
                copies.push_back(c);
            }
        }
    }
    size_t a = 0;
    while (a < m_points.size() && m_points[a]->GetFrame() < targetStart)
        ++a;
    size_t b = a;
    // a is the first key at or after the target. Inserting pushes the keys from there on by count
    // and removes nothing, so b stays equal to a; replacing marks the keys from a up to b for
    // removal.
    if (insert) {
        for (size_t i = a; i < m_points.size(); ++i)
            m_points[i]->Offset(count, 0.0, 1.0);
    } else {
        while (b < m_points.size() && m_points[b]->GetFrame() < static_cast<double>(targetStart) + count)
            ++b;
    }
    // Runs while a and b still index the old list, before the deletion shifts the positions.
    if (!copies.empty()) {
        if (a > 0)
            FixAdjacentControlPoint(m_points[a - 1], copies.front());
        if (b < m_points.size())
            FixAdjacentControlPoint(copies.back(), m_points[b]);
    }
    deleteRange(a, b);
    // Ownership of the copies passes to m_points. They still carry their former numbers, so
    // lookups by number need a Resequence afterwards.
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(a), copies.begin(), copies.end());
}

// Forces the curve to run from 0 on the first frame to 100 on the last, adding or moving end keys
// as needed. Nothing happens for a duration below 1 or when fix is false.
void CFunctionBase::FixFunctionEnds(int duration, bool fix)
{
    if (duration < 1 || !fix)
        return;
    const int lastFrame = duration - 1 < 1 ? 0 : duration - 1;
    auto setHandles = [](CFunctionPoint* p, double frame, double value) {
        if (CUIControlPoint* h = p->GetLeftControlPoint())
            h->SetPosition(frame, value);
        if (CUIControlPoint* h = p->GetRightControlPoint())
            h->SetPosition(frame, value);
    };
    // The new points take their end values of 0 and 100 further down, together with keys that
    // existed before.
    if (m_points.empty()) {
        CFunctionPoint* p = MakeNewPointObject();
        if (!p)
            return;
        m_points.push_back(p);
        if (lastFrame > 0) {
            if (CFunctionPoint* q = MakeNewPointObject()) {
                q->SetFrame(lastFrame);
                m_points.push_back(q);
            }
        }
    } else {
        CFunctionPoint* first = m_points.front();
        if (first->GetFrame() != 0.0) {
            // A key that already has the start value is slid to frame 0. Any other stays in place
            // and a clone is put in front, so the curve does not lose that key. The far end is
            // treated alike with 100.
            if (first->GetValue() != 0.0) {
                CFunctionPoint* c = first->Clone();
                c->Offset(-c->GetFrame(), 0.0, 1.0);
                m_points.insert(m_points.begin(), c);
            } else {
                first->SetFrame(0.0);
                setHandles(first, 0.0, 0.0);
            }
        }
        CFunctionPoint* last = m_points.back();
        if (lastFrame > 0 && last->GetFrame() != lastFrame) {
            if (last->GetValue() != 100.0) {
                CFunctionPoint* c = last->Clone();
                c->Offset(lastFrame - c->GetFrame(), 0.0, 1.0);
                m_points.push_back(c);
            } else {
                last->SetFrame(lastFrame);
                setHandles(last, lastFrame, 100.0);
            }
        }
    }
    // With a single key, first and last are the same point, so it is set to 0 and then ends at
    // 100.
    CFunctionPoint* first = m_points.front();
    if (first->GetValue() != 0.0) {
        first->SetValue(0.0);
        setHandles(first, 0.0, 0.0);
    }
    CFunctionPoint* last = m_points.back();
    if (last->GetValue() != 100.0) {
        last->SetValue(100.0);
        setHandles(last, last->GetFrame(), 100.0);
    }
    for (size_t i = 1; i < m_points.size(); ++i) {
        CFunctionPoint* prev = m_points[i - 1];
        CFunctionPoint* cur = m_points[i];
        // Handles are kept between the values of the keys on either side, so that the rise does
        // not overshoot.
        auto clampValue = [&](CUIControlPoint* h) {
            if (h)
                h->SetValue(std::min(std::max(h->GetValue(), prev->GetValue()), cur->GetValue()));
        };
        clampValue(cur->GetLeftControlPoint());
        clampValue(prev->GetRightControlPoint());
    }
}

void CFunctionBase::FixVelocityScale()
{
    if (m_points.empty())
        return;
    // Looks for a fall between neighbouring keys or a handle outside their two values; equal
    // values pass. If nothing is found, the function is not touched.
    bool monotonic = true;
    for (size_t i = 1; i < m_points.size() && monotonic; ++i) {
        const CFunctionPoint* prev = m_points[i - 1];
        const CFunctionPoint* cur = m_points[i];
        const double lo = prev->GetValue();
        const double hi = cur->GetValue();
        if (lo > hi)
            monotonic = false;
        const CUIControlPoint* r = prev->GetRightControlPoint();
        const CUIControlPoint* l = cur->GetLeftControlPoint();
        if (r && (r->GetValue() < lo || r->GetValue() > hi))
            monotonic = false;
        if (l && (l->GetValue() < lo || l->GetValue() > hi))
            monotonic = false;
    }
    if (monotonic)
        return;
    const int D = GetDuration();
    // Also prevents a division by D - 1 = 0 below.
    if (D <= 1)
        return;
    std::vector<double> oldValues;
    oldValues.reserve(m_points.size());
    for (CFunctionPoint* p : m_points) {
        // The shape is replaced by constant speed: with D = 21, a key on frame 5 gets 25. The old
        // values are kept because the handles are rescaled relative to them.
        oldValues.push_back(p->GetValue());
        p->SetValue(p->GetFrame() / (D - 1) * 100.0);
    }
    for (size_t i = 1; i < m_points.size(); ++i) {
        CFunctionPoint* prev = m_points[i - 1];
        CFunctionPoint* cur = m_points[i];
        const C2DPoint a(prev->GetFrame(), oldValues[i - 1]);
        const C2DPoint b(cur->GetFrame(), oldValues[i]);
        const C2DPoint a2(prev->GetFrame(), prev->GetValue());
        const C2DPoint b2(cur->GetFrame(), cur->GetValue());
        clacNewVelocityHandle(cur->GetLeftControlPoint(), a, b, a2, b2);
        clacNewVelocityHandle(prev->GetRightControlPoint(), a, b, a2, b2);
    }
}

void CFunctionBase::mapImage(double low, double high)
{
    const size_t n = m_points.size();
    if (n == 0)
        return;
    auto setAll = [](CFunctionPoint* p, double v) {
        p->SetValue(v);
        if (CUIControlPoint* h = p->GetLeftControlPoint())
            h->SetValue(v);
        if (CUIControlPoint* h = p->GetRightControlPoint())
            h->SetValue(v);
    };
    // One key takes low, and two keys take low and high in list order, whatever their values were.
    if (n == 1) {
        setAll(m_points.front(), low);
        return;
    }
    if (n == 2) {
        setAll(m_points.front(), low);
        setAll(m_points.back(), high);
        return;
    }
    double mn = m_points.front()->GetValue();
    double mx = mn;
    for (const CFunctionPoint* p : m_points) {
        mn = std::min(mn, p->GetValue());
        mx = std::max(mx, p->GetValue());
    }
    // low may lie above high, which turns the curve upside down; clamp needs its bounds sorted.
    const double lo = std::min(low, high);
    const double hi = std::max(low, high);
    if (mn != mx) {
        // The values 10, 30 and 20 mapped to 0 and 1 give 0, 1 and 0.5. The clamp matters for
        // handles, since the extremes are taken from the keys alone.
        auto map = [&](double v) { return std::clamp((v - mn) * (high - low) / (mx - mn) + low, lo, hi); };
        for (CFunctionPoint* p : m_points) {
            p->SetValue(map(p->GetValue()));
            if (CUIControlPoint* h = p->GetLeftControlPoint())
                h->SetValue(map(h->GetValue()));
            if (CUIControlPoint* h = p->GetRightControlPoint())
                h->SetValue(map(h->GetValue()));
        }
    } else {
        const double f0 = m_points.front()->GetFrame();
        const double span = m_points.back()->GetFrame() - f0;
        // All keys share one value, so there is no height to scale and the frame takes its place,
        // giving a straight ramp from low to high. A zero span gives low throughout.
        auto map = [&](double f) {
            return span != 0.0 ? std::clamp((f - f0) / span * (high - low) + low, lo, hi) : low;
        };
        for (CFunctionPoint* p : m_points) {
            p->SetValue(map(p->GetFrame()));
            if (CUIControlPoint* h = p->GetLeftControlPoint())
                h->SetValue(map(h->GetFrame()));
            if (CUIControlPoint* h = p->GetRightControlPoint())
                h->SetValue(map(h->GetFrame()));
        }
    }
}
