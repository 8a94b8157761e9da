/*
 * Evaluates and edits the placement of a peg over time. Its curves and duration live in a common
 * part that several elements may share, while the start frame, offsets and loop settings are this
 * element's own in m_values. A scene frame is first made relative to the start and clipped, then
 * folded into one pass of the loop, read through the motion interface, and shifted by what the
 * completed passes add up to. A second set, m_saved, receives values loaded for a drop or an undo
 * until they are applied. Looped evaluation relies on GetLoopFlag being asked first, because it
 * guarantees a duration above 1.
 */
#include "document/elements/AS_PegLevelBase.h"

#include "core/store/CPersistentStore.h"
#include "core/settings/PR_Preferences.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/elements/AS_MotionFunctions.h"
#include "document/elements/AS_PegMatrix.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Looked up anew on each call, so installing or removing an implementation takes effect at once.
// Null is a normal result that the callers test for.
AS_MotionFunctions* motion() { return AS_MotionFunctions::GetInstance(); }

double valueAt(CFunctionBase* f, double frame)
{
    return f && motion() ? motion()->ValueAt(f, frame) : 0.0;
}

// With no path or no implementation the result is the default vector and the handles h1 and h2 are
// left untouched, so a caller must not count on them being written.
VS_Vector pathAt(C3DFunction* path, double frame, bool handles, VS_Vector* h1, VS_Vector* h2)
{
    return path && motion() ? motion()->PathValueAt(path, frame, handles, h1, h2) : VS_Vector();
}

// Frame sums are computed in 64 bits and saturated here, so extreme start frames or loop values
// stop at the int limits instead of overflowing.
int clampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Whole repetitions completed at frame t of a cycle of period frames.
long long repetitions(double t, int period)
{
    // Drops the fraction of t before dividing: t = 25.5 with a period of 10 gives 2. The period
    // must not be 0; callers pass duration - 1 after GetLoopFlag has confirmed a duration above 1.
    return static_cast<long long>(t) / period;
}

} // namespace

AS_PegLevelBase::AS_PegLevelBase() { InitializePeg(); }

AS_PegLevelBase::~AS_PegLevelBase() = default;

void AS_PegLevelBase::InitializePeg()
{
    // Both sets are reset, so a restore without an earlier load brings back defaults rather than
    // stale values.
    m_saved = PegValues();
    m_values = PegValues();
}

// ---- snapping ----

bool AS_PegLevelBase::ShouldSnapLastFrame(enSPFunctionType type)
{
    // True only when the preference is on and the last two keys agree to within 1e-4, on each axis
    // for a path. It only inspects the keys; SnapLastFrame makes the change and checks neither the
    // preference nor the tolerance itself.
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    if (!prefs || !prefs->m_shouldSnapLastFrame || !motion())
        return false;
    if (type == kSPMotionPath || type == kSPPivotPoint) {
        C3DFunction* path = type == kSPMotionPath ? GetPegMotionPath() : GetPegPivotPoint();
        if (!path)
            return false;
        const int n = motion()->PathPointCount(path);
        if (n < 2)
            return false;
        const VS_Vector a = motion()->PathPoint(path, n - 2);
        const VS_Vector b = motion()->PathPoint(path, n - 1);
        return std::fabs(a.x - b.x) < 1e-4 && std::fabs(a.y - b.y) < 1e-4 && std::fabs(a.z - b.z) < 1e-4;
    }
    CFunctionBase* f = nullptr;
    switch (type) {
    case kSPScaleNS: f = GetPegScaleNS(); break;
    case kSPScaleEW: f = GetPegScaleEW(); break;
    case kSPRotationAngle: f = GetPegRotationAngle(); break;
    case kSPSkewingAngle: f = GetPegSkewingAngle(); break;
    case kSPVelocity: f = GetPegVelocity(); break;
    default: return false;
    }
    if (!f)
        return false;
    const int n = motion()->GetPointCount(f);
    if (n < 2)
        return false;
    return std::fabs(motion()->GetPointValue(f, n - 2) - motion()->GetPointValue(f, n - 1)) < 1e-4;
}

void AS_PegLevelBase::SnapLastFrame(enSPFunctionType type)
{
    if (!motion())
        return;
    if (type == kSPMotionPath || type == kSPPivotPoint) {
        C3DFunction* path = type == kSPMotionPath ? GetPegMotionPath() : GetPegPivotPoint();
        if (!path)
            return;
        const int n = motion()->PathPointCount(path);
        if (n < 2)
            return;
        // The last key keeps its own frame and takes only the position of the key before it, so
        // snapping does not alter the timing of the path.
        double frame = motion()->PathPointFrame(path, n - 1);
        motion()->MovePathPoint(path, static_cast<short>(n - 1), motion()->PathPoint(path, n - 2), frame);
        return;
    }
    CFunctionBase* f = nullptr;
    switch (type) {
    case kSPScaleNS: f = GetPegScaleNS(); break;
    case kSPScaleEW: f = GetPegScaleEW(); break;
    case kSPRotationAngle: f = GetPegRotationAngle(); break;
    case kSPSkewingAngle: f = GetPegSkewingAngle(); break;
    case kSPVelocity: f = GetPegVelocity(); break;
    default: return;
    }
    if (!f)
        return;
    const int n = motion()->GetPointCount(f);
    if (n < 2)
        return;
    // Same rule as for paths: the value comes from the next to last key, the frame from the last.
    // Both are locals because MovePoint takes them by non-const reference.
    double value = motion()->GetPointValue(f, n - 2);
    double frame = motion()->GetPointFrame(f, n - 1);
    motion()->MovePoint(f, static_cast<short>(n - 1), value, frame);
}

// ---- cubes and frame properties ----

void AS_PegLevelBase::GetBoundingCube(SP_Cube& cube, const VS_Matrix& m)
{
    AS_CommonPegLevelBase* common = GetCommonPegLevel();
    if (!common)
        return;
    common->GetBoundingCube(cube, m);
    // Past this test the duration is at least 2, which is what makes the divisions by it below
    // valid.
    if (!GetLoopFlag() || !motion())
        return;
    const int duration = GetPegDuration();
    long long n = 0;
    switch (GetLoopType()) {
    // Number of extra shifted copies of the cube to include. With start 5, duration 10 and an end
    // frame of 35 this is (35 - 5) / 10 = 3. Zero or a negative count leaves the cube as the
    // common part computed it.
    case LoopUntilFrame: n = (static_cast<long long>(m_values.loopValue) - m_values.startFrame) / duration; break;
    case LoopFixedLength: n = m_values.loopValue / duration; break;
    default: n = m_values.loopValue; break;
    }
    C3DFunction* path = GetPegMotionPath();
    if (!path)
        return;
    const int points = motion()->PathPointCount(path);
    if (points < 1)
        return;
    // Each repetition of the path starts where the previous one ended, so the cube moves by last
    // key minus first key per pass. With a delta of (10, 0, 0) and three passes the corners are
    // added at 10, 20 and 30 along x.
    const VS_Vector delta = motion()->PathPoint(path, points - 1) - motion()->PathPoint(path, 0);
    VS_Vector low, high;
    // The corners are read once, before the cube grows, so that each shift applies to the cube of
    // a single pass and not to the already extended one.
    motion()->CubeCorners(cube, low, high);
    for (long long i = 0; i < n; ++i) {
        low = low + delta;
        high = high + delta;
        motion()->CubeExtendToInclude(cube, low);
        motion()->CubeExtendToInclude(cube, high);
    }
}

void AS_PegLevelBase::RecalcBoundingCube(const VS_Matrix& m)
{
    if (AS_CommonPegLevelBase* common = GetCommonPegLevel())
        common->RecalcBoundingCube(m);
}

void AS_PegLevelBase::DuplicateFrameProperties(int from, int to, bool flag, bool motionPathToo)
{
    // The keys are numbered from the start of the peg, so both scene frames are made relative
    // first. With start 5, copying frame 7 to 9 works on keys 2 and 4. A source before the start
    // or a target past the end changes nothing.
    from -= GetStartFrame();
    to -= GetStartFrame();
    if (from < 0 || to >= GetPegDuration() || !motion())
        return;
    for (CFunctionBase* f :
         {GetPegRotationAngle(), GetPegScaleNS(), GetPegScaleEW(), GetPegSkewingAngle(), GetPegVelocity()})
        if (f)
            motion()->DuplicatePoint(f, from, to, flag);
    if (C3DFunction* pivot = GetPegPivotPoint())
        motion()->DuplicatePathPoint(pivot, from, to, flag);
    // The pivot is copied along with the scalar functions, but the motion path only on request, so
    // a caller can duplicate the other properties without moving the peg.
    if (motionPathToo)
        if (C3DFunction* path = GetPegMotionPath())
            motion()->DuplicatePathPoint(path, from, to, flag);
}

int AS_PegLevelBase::Extension() { return PegRange(); }

// ---- forwarders to the common part ----

#define AS_PEG_FORWARD_GET(Type, Name, fallback)                      \
    Type AS_PegLevelBase::Name()                                      \
    {                                                                 \
        AS_CommonPegLevelBase* c = GetCommonPegLevel();               \
        return c ? c->Name() : fallback;                              \
    }
// Without a common part a forwarded set is dropped silently; the value is not kept for later.
#define AS_PEG_FORWARD_SET(Type, Name)                                \
    void AS_PegLevelBase::Name(Type v)                                \
    {                                                                 \
        if (AS_CommonPegLevelBase* c = GetCommonPegLevel())           \
            c->Name(v);                                               \
    }

// The fallbacks describe a peg that does nothing: null functions, duration 0, scale 1 and no
// rotation or skew. Code that divides by the duration must therefore rule out 0 first.
AS_PEG_FORWARD_GET(CFunctionBox*, GetPegVelocityBox, nullptr)
AS_PEG_FORWARD_GET(CFunctionBox*, GetPegRotationAngleBox, nullptr)
AS_PEG_FORWARD_GET(CFunctionBox*, GetPegScaleNSBox, nullptr)
AS_PEG_FORWARD_GET(CFunctionBox*, GetPegScaleEWBox, nullptr)
AS_PEG_FORWARD_GET(CFunctionBox*, GetPegSkewingAngleBox, nullptr)
AS_PEG_FORWARD_GET(C3DFunctionBox*, GetPegPivotPointBox, nullptr)
AS_PEG_FORWARD_GET(C3DFunctionBox*, GetPegMotionPathBox, nullptr)
AS_PEG_FORWARD_GET(CFunctionBase*, GetPegVelocity, nullptr)
AS_PEG_FORWARD_GET(CFunctionBase*, GetPegRotationAngle, nullptr)
AS_PEG_FORWARD_GET(CFunctionBase*, GetPegScaleNS, nullptr)
AS_PEG_FORWARD_GET(CFunctionBase*, GetPegScaleEW, nullptr)
AS_PEG_FORWARD_GET(CFunctionBase*, GetPegSkewingAngle, nullptr)
AS_PEG_FORWARD_GET(C3DFunction*, GetPegPivotPoint, nullptr)
AS_PEG_FORWARD_GET(C3DFunction*, GetPegMotionPath, nullptr)
AS_PEG_FORWARD_GET(int, GetPegDuration, 0)
AS_PEG_FORWARD_GET(bool, GetProportionalScaling, false)
AS_PEG_FORWARD_GET(bool, IsVelocityScalingLinked, false)
AS_PEG_FORWARD_GET(double, GetPegStaticRotation, 0.0)
AS_PEG_FORWARD_GET(double, GetPegStaticScaleNS, 1.0)
AS_PEG_FORWARD_GET(double, GetPegStaticScaleEW, 1.0)
AS_PEG_FORWARD_GET(double, GetPegStaticSkewing, 0.0)
AS_PEG_FORWARD_GET(bool, GetPivotAppliesToScaling, false)
AS_PEG_FORWARD_GET(bool, IsRotationOrientedToPath, false)
AS_PEG_FORWARD_SET(CFunctionBase*, SetPegVelocity)
AS_PEG_FORWARD_SET(CFunctionBase*, SetPegRotationAngle)
AS_PEG_FORWARD_SET(CFunctionBase*, SetPegScaleNS)
AS_PEG_FORWARD_SET(CFunctionBase*, SetPegScaleEW)
AS_PEG_FORWARD_SET(CFunctionBase*, SetPegSkewingAngle)
AS_PEG_FORWARD_SET(C3DFunction*, SetPegPivotPoint)
AS_PEG_FORWARD_SET(C3DFunction*, SetPegMotionPath)
AS_PEG_FORWARD_SET(bool, SetProportionalScaling)
AS_PEG_FORWARD_SET(bool, SetVelocityScalingLink)
AS_PEG_FORWARD_SET(double, SetPegStaticRotation)
AS_PEG_FORWARD_SET(double, SetPegStaticScaleNS)
AS_PEG_FORWARD_SET(double, SetPegStaticScaleEW)
AS_PEG_FORWARD_SET(double, SetPegStaticSkewing)
AS_PEG_FORWARD_SET(bool, SetPivotAppliesToScaling)
AS_PEG_FORWARD_SET(bool, SetRotationOrientedToPath)
AS_PEG_FORWARD_SET(const VS_Vector&, SetConstantPivot)

void AS_PegLevelBase::SetPegDuration(int duration)
{
    if (AS_CommonPegLevelBase* c = GetCommonPegLevel())
        c->SetPegDuration(duration);
    // A peg without motion starts at frame 0. This applies to the element's own start even when
    // there is no common part to take the duration.
    if (duration == 0)
        m_values.startFrame = 0;
}

// ---- values with loops ----

double AS_PegLevelBase::GetClippedFrameNumber(double frame, bool looping, enPegLoopTypes_t type)
{
    // From here on frames count from the start of the peg: with start 5, scene frame 12 becomes 7.
    // The result can still span several passes of a loop; folding it into one pass is left to the
    // callers.
    double t = frame - m_values.startFrame;
    // Written as a negated comparison so that NaN also ends up as 0; a plain t <= 0 test would let
    // it through.
    if (!(t > 0.0))
        t = 0.0; // before the start, or no frame at all
    if (!looping)
        return t;
    const long long duration = GetPegDuration();
    double limit = 0;
    switch (type) {
    // An end frame is a scene frame, so 35 with start 5 gives offset 30. A fixed length counts
    // frames from offset 0, so length 31 also ends at offset 30.
    case LoopUntilFrame: limit = static_cast<double>(GetLoopValue()) - m_values.startFrame; break;
    case LoopFixedLength: limit = static_cast<double>(m_values.loopValue) - 1.0; break;
    default: limit = static_cast<double>(static_cast<long long>(m_values.loopValue) * (duration - 1) + 1); break;
    }
    // A loop that would end before the start (a damaged loop value) holds
    // the first frame.
    return std::min(t, std::max(limit, 0.0));
}

double AS_PegLevelBase::GetPegFunctionValue(CFunctionBase* f, double frame)
{
    // GetLoopFlag comes before the period is computed: it returns true only for a duration above
    // 1, so the period is at least 1 in the division and in fmod.
    const bool looping = GetLoopFlag();
    const double t = GetClippedFrameNumber(frame, looping, GetLoopType());
    if (!looping)
        return valueAt(f, t);
    const int duration = GetPegDuration();
    // One pass advances by duration - 1 because its last frame is also the first frame of the next
    // pass.
    const int period = duration - 1;
    const long long k = repetitions(t, period);
    // Later passes continue from the end value instead of jumping back. For duration 11 and a
    // rotation running from 0 to 90, t = 25 gives two whole passes and a remainder of 5, so the
    // result is the value at 5 plus 180. Reading at duration is one past the last frame, where
    // ValueAt clamps to the end key.
    return valueAt(f, std::fmod(t, period)) + static_cast<double>(k) * (valueAt(f, duration) - valueAt(f, 0));
}

VS_Vector AS_PegLevelBase::GetPegFunctionPoint(C3DFunction* path, double frame, bool handles, VS_Vector* h1,
                                               VS_Vector* h2)
{
    const bool looping = GetLoopFlag();
    const double t = GetClippedFrameNumber(frame, looping, GetLoopType());
    if (!looping)
        return pathAt(path, t, handles, h1, h2);
    VS_Vector p = pathAt(path, std::fmod(t, GetPegDuration() - 1), handles, h1, h2);
    // Gets the unfolded t, since the number of completed passes can no longer be told from the
    // remainder.
    AdjustPointForLoops(path, p, t, handles, h1, h2);
    return p;
}

void AS_PegLevelBase::AdjustPointForLoops(C3DFunction* path, VS_Vector& point, double frame, bool handles,
                                          VS_Vector* h1, VS_Vector* h2)
{
    if (!GetLoopFlag())
        return;
    // The frame must already be relative to the start and clipped. A path from the origin to (10,
    // 0, 0) after two whole passes gives an offset of (20, 0, 0).
    const int duration = GetPegDuration();
    const float k = static_cast<float>(repetitions(frame, duration - 1));
    const VS_Vector offset = (pathAt(path, duration, false, nullptr, nullptr) -
                              pathAt(path, 0, false, nullptr, nullptr)) * k;
    point = point + offset;
    // The handles get the same offset as the point, so their positions relative to it stay as they
    // were within the single pass.
    if (handles) {
        if (h1)
            *h1 = *h1 + offset;
        if (h2)
            *h2 = *h2 + offset;
    }
}

VS_Vector AS_PegLevelBase::GetPegMotionPathValueAt(double frame)
{
    return GetPegFunctionPoint(GetPegMotionPath(), frame, false, nullptr, nullptr);
}

void AS_PegLevelBase::GetPegMotionPathBracketedFramePoint(int frame, VS_Vector& point, VS_Vector& before,
                                                          VS_Vector& after)
{
    // Cleared first so that the early return leaves three defined points. A caller comparing
    // before with after then sees no movement.
    point = before = after = VS_Vector();
    C3DFunction* path = GetPegMotionPath();
    if (!path || !motion())
        return;
    const bool looping = GetLoopFlag();
    const double clipped = GetClippedFrameNumber(frame, looping, GetLoopType());
    // Clipping already rules out negative frames, so only the upper end needs limiting before the
    // conversion to int.
    const int e = static_cast<int>(std::min(clipped, static_cast<double>(INT_MAX)));
    if (!looping) {
        motion()->PathBracketedFramePoint(path, e, point, before, after);
        return;
    }
    motion()->PathBracketedFramePoint(path, e % (GetPegDuration() - 1), point, before, after);
    // The neighbours are passed as the two handles, so all three points move together and the
    // direction from before to after does not change between passes.
    AdjustPointForLoops(path, point, e, true, &before, &after);
}

double AS_PegLevelBase::GetPegScaleNSValueAt(double frame) { return GetPegFunctionValue(GetPegScaleNS(), frame); }
double AS_PegLevelBase::GetPegScaleEWValueAt(double frame) { return GetPegFunctionValue(GetPegScaleEW(), frame); }
double AS_PegLevelBase::GetPegVelocityValueAt(double frame) { return GetPegFunctionValue(GetPegVelocity(), frame); }
double AS_PegLevelBase::GetPegRotationAngleValueAt(double frame)
{
    return GetPegFunctionValue(GetPegRotationAngle(), frame);
}
double AS_PegLevelBase::GetPegSkewingAngleValueAt(double frame)
{
    return GetPegFunctionValue(GetPegSkewingAngle(), frame);
}

VS_Vector AS_PegLevelBase::GetPegPivotPointValueAt(double frame, bool raw)
{
    VS_Vector p = GetPegFunctionPoint(GetPegPivotPoint(), frame, false, nullptr, nullptr);
    // The drawing's pivot is added on top of the peg's own pivot curve, unless raw is set. It is
    // looked up at the scene frame, not at the clipped or folded frame used for the curve.
    if (!raw && m_values.useDrawingPivot && motion()) {
        VS_Vector child;
        const int f = static_cast<int>(std::clamp(frame, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
        if (motion()->GetChildPivot(m_order, GetLevelId(), f, child))
            p = p + child;
    }
    return p;
}

double AS_PegLevelBase::GetPegOrientPathRotation(double frame)
{
    if (!IsRotationOrientedToPath())
        return 0.0;
    VS_Vector point, before, after;
    const int f = static_cast<int>(std::clamp(frame, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    GetPegMotionPathBracketedFramePoint(f, point, before, after);
    // The direction is taken from the neighbours of the frame, not from the point itself.
    double dx = static_cast<double>(after.x) - before.x;
    double dy = static_cast<double>(after.y) - before.y;
    // Differences below 1e-7 count as none, so rounding noise cannot pick a direction or produce a
    // huge slope. If both vanish the rotation is 0.
    if (std::fabs(dx) < 1e-7)
        dx = 0.0;
    if (std::fabs(dy) < 1e-7)
        dy = 0.0;
    if (dx == 0.0)
        return dy > 0.0 ? -90.0 : (dy < 0.0 ? 90.0 : 0.0);
    // Converts to degrees with the sign reversed: dx = 1, dy = 1 gives -45, matching the -90
    // returned above for straight positive y.
    double angle = -std::atan(dy / dx) * 360.0 / 6.2831853071794;
    // atan cannot tell opposite directions apart, so leftward movement is turned by half a circle.
    // For dx = -1, dy = 1 the first result is 45 and becomes -135; for dx = -1, dy = 0 it is 0 and
    // becomes 180.
    if (dx < 0.0)
        angle = angle > 0.0 ? angle - 180.0 : angle + 180.0;
    return angle;
}

// ---- the exposure side ----

double AS_PegLevelBase::GetSplineOffsetNS() { return m_values.splineOffsetNS; }
double AS_PegLevelBase::GetSplineOffsetEW() { return m_values.splineOffsetEW; }
double AS_PegLevelBase::GetSplineOffsetFB() { return m_values.splineOffsetFB; }
double AS_PegLevelBase::GetOffsetNS() { return m_values.offsetNS; }
double AS_PegLevelBase::GetOffsetEW() { return m_values.offsetEW; }
double AS_PegLevelBase::GetOffsetFB() { return m_values.offsetFB; }
int AS_PegLevelBase::GetStartFrame() { return m_values.startFrame; }
void AS_PegLevelBase::SetSplineOffsetNS(double v) { m_values.splineOffsetNS = v; }
void AS_PegLevelBase::SetSplineOffsetEW(double v) { m_values.splineOffsetEW = v; }
void AS_PegLevelBase::SetSplineOffsetFB(double v) { m_values.splineOffsetFB = v; }
void AS_PegLevelBase::SetOffsetNS(double v) { m_values.offsetNS = v; }
void AS_PegLevelBase::SetOffsetEW(double v) { m_values.offsetEW = v; }
void AS_PegLevelBase::SetOffsetFB(double v) { m_values.offsetFB = v; }
void AS_PegLevelBase::SetStartFrame(int frame) { m_values.startFrame = frame; }
void AS_PegLevelBase::SetLoopFlag(bool on) { m_values.loop = on; }
void AS_PegLevelBase::SetLoopType(enPegLoopTypes_t type) { m_values.loopType = type; }

// Not a plain getter: when the duration is 1 or less it clears the stored flag, and a later longer
// duration does not bring the loop back. The true result is what lets other methods divide by
// duration - 1.
bool AS_PegLevelBase::GetLoopFlag()
{
    if (!m_values.loop)
        return false;
    if (GetPegDuration() > 1)
        return true;
    m_values.loop = false;
    return false;
}

int AS_PegLevelBase::GetLoopValue()
{
    // The end frame is raised to the last frame of a single pass on reading too, because the start
    // or duration may have changed since it was set. With start 5 and duration 10, a stored 12
    // reads as 14.
    if (m_values.loopType == LoopUntilFrame)
        return std::max(m_values.loopValue, LastPegFrame());
    return m_values.loopValue;
}

void AS_PegLevelBase::SetLoopValue(int value)
{
    // The limit depends on the current type, start and duration, so set those before the loop
    // value.
    m_values.loopValue = m_values.loopType == LoopUntilFrame ? std::max(value, LastPegFrame()) : value;
}

AS_PegLevelBase::enPegLoopTypes_t AS_PegLevelBase::GetLoopType()
{
    switch (m_values.loopType) {
    case LoopUntilFrame: return LoopUntilFrame;
    case LoopFixedLength: return LoopFixedLength;
    // Stored type values other than the two named ones are treated as a number of cycles.
    default: return LoopCycles;
    }
}

int AS_PegLevelBase::PegRange()
{
    // Length in frames including loops. It reads the stored flag directly, so unlike GetLoopFlag
    // it changes nothing.
    const long long duration = GetPegDuration();
    if (!m_values.loop)
        return static_cast<int>(duration);
    switch (GetLoopType()) {
    case LoopUntilFrame: return clampToInt(static_cast<long long>(GetLoopValue()) - m_values.startFrame + 1);
    case LoopFixedLength: return m_values.loopValue;
    // Neighbouring passes share a frame: 3 cycles of 11 frames cover 3 * 10 + 1 = 31 frames, not
    // 33.
    default: return clampToInt(static_cast<long long>(m_values.loopValue) * (duration - 1) + 1);
    }
}

int AS_PegLevelBase::FirstPegFrame() { return GetStartFrame(); }

int AS_PegLevelBase::LastPegFrame()
{
    // The last frame is inclusive: start 5 and duration 10 end at 14. With duration 0 the result
    // is the frame before the start.
    return clampToInt(static_cast<long long>(m_values.startFrame) + GetPegDuration() - 1);
}

int AS_PegLevelBase::LastPegFrameWithLoops()
{
    return clampToInt(static_cast<long long>(GetStartFrame()) + PegRange() - 1);
}

void AS_PegLevelBase::ChangeLoopTypeToFixedLength()
{
    if (GetLoopType() == LoopFixedLength)
        return;
    // The order matters: PegRange must still see the old type to measure the length. 3 cycles of
    // 11 frames become a fixed length of 31; with the loop off the plain duration is stored.
    m_values.loopValue = PegRange();
    m_values.loopType = LoopFixedLength;
}

bool AS_PegLevelBase::GetGroupOnExport() { return m_values.groupOnExport; }
void AS_PegLevelBase::SetGroupOnExport(bool on) { m_values.groupOnExport = on; }
bool AS_PegLevelBase::GetAddCompositeForGroup() { return m_values.addCompositeForGroup; }
void AS_PegLevelBase::SetAddCompositeForGroup(bool on) { m_values.addCompositeForGroup = on; }
bool AS_PegLevelBase::GetUseDrawingPivot() { return m_values.useDrawingPivot; }
void AS_PegLevelBase::SetUseDrawingPivot(bool on) { m_values.useDrawingPivot = on; }

// ---- matrices ----

void AS_PegLevelBase::GetTranslationMatrix(VS_Matrix& m, double frame)
{
    // Adds the element's constant offsets to the path position, EW on x, NS on y and FB on z.
    // Rotation, skew, scale and pivot stay neutral here.
    const VS_Vector p = GetPegMotionPathValueAt(frame);
    const VS_Vector t(static_cast<float>(p.x + m_values.offsetEW), static_cast<float>(p.y + m_values.offsetNS),
                      static_cast<float>(p.z + m_values.offsetFB));
    AS_ComposeStandardMatrix(m, t, 0.0, 0.0, VS_Vector(1, 1, 1), VS_Vector(), VS_Vector());
}

void AS_PegLevelBase::GetStaticTranslationMatrix(VS_Matrix& m, double)
{
    // The same axes without the motion path, so the frame has no influence.
    const VS_Vector t(static_cast<float>(m_values.offsetEW), static_cast<float>(m_values.offsetNS),
                      static_cast<float>(m_values.offsetFB));
    AS_ComposeStandardMatrix(m, t, 0.0, 0.0, VS_Vector(1, 1, 1), VS_Vector(), VS_Vector());
}

// ---- copying and records ----

void AS_PegLevelBase::ClonePegCore(AS_PegLevelBase* source)
{
    if (!source)
        return;
    // The values are read through the getters, so the copy receives a corrected loop type and loop
    // value, and the source may lose a loop flag its duration does not support. The alternate
    // start frame, the reserved field, m_saved and the curves of the common part are not copied.
    m_values.loopType = source->GetLoopType();
    m_values.loopValue = source->GetLoopValue();
    m_values.loop = source->GetLoopFlag();
    m_values.startFrame = source->GetStartFrame();
    m_values.offsetNS = source->GetOffsetNS();
    m_values.offsetEW = source->GetOffsetEW();
    m_values.offsetFB = source->GetOffsetFB();
    m_values.splineOffsetNS = source->GetSplineOffsetNS();
    m_values.splineOffsetEW = source->GetSplineOffsetEW();
    m_values.splineOffsetFB = source->GetSplineOffsetFB();
    m_values.groupOnExport = source->GetGroupOnExport();
    m_values.addCompositeForGroup = source->GetAddCompositeForGroup();
    m_values.useDrawingPivot = source->GetUseDrawingPivot();
}

void AS_PegLevelBase::PegPropertyStore(CPersistentStore& store) const
{
    const PegValues& v = m_values;
    // The order of the fields is the record format and must stay in step with PegPropertyLoad. The
    // later fields are written only for file versions above their thresholds, and the loader tests
    // the same ones.
    store << v.startFrame << v.offsetNS << v.offsetEW << v.offsetFB << v.splineOffsetNS << v.splineOffsetEW
          << v.splineOffsetFB << v.loop << v.loopType << v.loopValue << v.reserved;
    if (store.GetFileVersion() > 10000)
        store << v.groupOnExport << v.addCompositeForGroup;
    if (store.GetFileVersion() > 10004)
        store << v.useDrawingPivot;
}

void AS_PegLevelBase::PegPropertyLoad(CPersistentStore& store, bool saving, bool apply)
{
    const int version = store.GetFileVersion();
    // Only a load with saving set and apply clear goes to m_saved; the other combinations write to
    // the values in use.
    PegValues& target = saving && !apply ? m_saved : m_values;
    int32_t start = 0;
    store >> start;
    // With saving set, the start is parked in alternateStartFrame and the current start stays in
    // force until a restore or a drop applies it. Otherwise it takes effect directly, and a start
    // above 999999 is read as 0.
    if (saving)
        target.alternateStartFrame = start;
    else
        target.startFrame = start > 999999 ? 0 : start;
    store >> target.offsetNS >> target.offsetEW >> target.offsetFB >> target.splineOffsetNS >>
        target.splineOffsetEW >> target.splineOffsetFB >> target.loop >> target.loopType;
    // These two versions hold the loop value as a double, so reading an int here would shift every
    // later field.
    if (version == 30 || version == 31) {
        double value = 0;
        store >> value;
        // The range is tested before the cast because converting an out-of-range double to int is
        // undefined. The negated form rejects NaN as well.
        if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
            store.ThrowDamaged();
        target.loopValue = static_cast<int32_t>(value);
    } else {
        store >> target.loopValue;
    }
    // The conversion measures the peg with the duration of the common part, which would read as 0
    // without one.
    if (GetCommonPegLevel())
        ChangeLoopTypeToFixedLength();
    store >> target.reserved;
    if (version > 10000) {
        // For older records the defaults are set only with apply; otherwise the target keeps what
        // it had.
        store >> target.groupOnExport >> target.addCompositeForGroup;
    } else if (apply) {
        target.groupOnExport = false;
        target.addCompositeForGroup = true;
    }
    if (version > 10004)
        store >> target.useDrawingPivot;
    else
        target.useDrawingPivot = false;
}

void AS_PegLevelBase::RestoreSavedPegValues()
{
    // A saving load leaves the start in alternateStartFrame, so it has to be moved over before the
    // whole set is copied.
    m_saved.startFrame = m_saved.alternateStartFrame;
    m_values = m_saved;
}

// ---- cell deletion ----

void AS_PegLevelBase::DeletePegCells(int first, int count, const DD_DropMode& mode, int)
{
    if (mode.GetReadMode() == DD_DropMode::kEmptyKeepPegs)
        return;
    AS_CommonPegLevelBase* common = GetCommonPegLevel();
    // A part without motion starts at 0, as SetPegDuration(0) leaves it:
    // moved with the cells, it would come back at 0 from any snapshot.
    const auto settleEmptyStart = [this] {
        if (GetPegDuration() < 1)
            m_values.startFrame = 0;
    };
    int offset = 0;
    if (first > m_values.startFrame) {
        // Deletion begins inside or after the peg, so the start stays put and only the offset into
        // the curves matters. With start 10 and first 14 the offset is 4.
        offset = first - m_values.startFrame;
    } else {
        // Counts the deleted cells that lie before the start. With start 10, first 7 and count 5
        // there are 3, leaving 2 to delete from the curves; removing cells also pulls the start
        // back to 7, while other modes leave it at 10.
        const int before = static_cast<int>(
            std::min<long long>(static_cast<long long>(m_values.startFrame) - first, count));
        count -= before;
        if (mode.GetReadMode() == DD_DropMode::kRemove)
            m_values.startFrame -= before;
        if (mode.IsAllPegFunctions()) {
            // The key is looked up with the count already reduced by the cells before the start. A
            // result of -1 keeps that count; otherwise the key replaces it, and the start moves
            // forward by whichever is used.
            const int next = common ? common->getNextKey(count, true) : -1;
            if (next != -1)
                count = next;
            m_values.startFrame = clampToInt(static_cast<long long>(m_values.startFrame) + count);
        }
        // The whole deletion lay before the peg, so its curves are left alone.
        if (count <= 0) {
            settleEmptyStart();
            return;
        }
    }
    if (!common || offset >= GetPegDuration()) {
        settleEmptyStart();
        return;
    }
    // The result of DeleteFrames is what ResequenceFunctions needs, so the two calls stay in this
    // order. The start is settled last because the deletion can leave the peg without any
    // duration.
    const int result = common->DeleteFrames(offset, count, mode);
    common->ResequenceFunctions(result, true);
    settleEmptyStart();
}


bool AS_PegLevelBase::DropPegFunctions(long frame, long count, CPersistentObjBase* offsetObject,
                                       const DD_DropMode& mode, DB_RegisterObjList& shared,
                                       const AS_DopeSheetId& sceneId)
{
    AS_CommonPegLevelBase* peg = GetCommonPegLevel();
    if (!peg)
        return false;
    PegValues& inUse = m_values;
    const auto* dragOffset = dynamic_cast<const DD_DragOffset*>(offsetObject);
    // Without a drag offset object the start parked by an earlier load with saving and apply
    // serves as the offset.
    const int offset = dragOffset ? dragOffset->GetStartOffset() : inUse.alternateStartFrame;
    // Undo puts the saved set back whole, as RestoreSavedPegValues does, and has the common part
    // copy its dropped peg. It is tested before the sharing check, so each element gets its own
    // values back even when the common part is shared.
    if (offset == UNDO_COMMAND_OFFSET) {
        m_saved.startFrame = m_saved.alternateStartFrame;
        inUse = m_saved;
        peg->CopyDroppedPeg();
        return true;
    }
    // Several elements can share one common part. The first to arrive registers it and drops the
    // curves; the others only take their start, with offsets below 1 read as 0, so the frames are
    // not inserted twice.
    if (shared.IsRegistered(peg)) {
        inUse.startFrame = offset >= 1 ? offset : 0;
        return true;
    }
    shared.RegisterStore(peg);
    AS_CommonPegLevelBase::Delta delta;
    // Difference between the saved offsets and this element's own, handed to DropSequence with EW
    // as X, NS as Y and FB as Z. A saved offsetEW of 8 against a current 3 gives 5.
    delta.offsetX = m_saved.offsetEW - inUse.offsetEW;
    delta.offsetY = m_saved.offsetNS - inUse.offsetNS;
    delta.offsetZ = m_saved.offsetFB - inUse.offsetFB;
    // DropSequence receives the old start and returns the new one, so the start must not be
    // changed before this call.
    inUse.startFrame = peg->DropSequence(frame, count, inUse.startFrame, offset, mode, delta, sceneId);
    return true;
}
