/*
 * Performs and reverses edits to a peg's rotation, pivot, scale functions and motion path. Each
 * Execute looks up its peg, sets SetChangedNothing and returns null when the edit cannot apply,
 * and otherwise builds the reverse command before touching the peg, because the reverse reads the
 * present state. Small changes are reversed by recorded values, while making or removing a key or
 * point is reversed by a duplicate of the whole function. Such a duplicate passes to the peg when
 * it is put back, so a command can restore from it once; the command returned by that Execute
 * carries the next step. Successful edits end with a notification for the peg.
 */
#include "scenetools/DC_MotionPathCommands.h"

#include "core/settings/PR_Preferences.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_SceneCommandSupport.h"

namespace {

// Without a preferences object the answer is true, so linear is the fallback.
bool linearPref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return !p || p->m_useLinearSpline;
}

// The fallback is the opposite of linearPref: without preferences no constant key is made.
bool constantPref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

AS_PegLevelBase* findPeg(CAnimationSetObj* project, const DopeSheetLevelId& id)
{
    return DC_SceneCommand::Find<AS_PegLevelBase>(project, id);
}

// The cast gives null for a peg that is not also an AS_DopeSheetLevelObj, and that null is passed
// on as it is.
void notify(CAnimationSetObj* project, AS_DopeSheetUpdateData::enNotifKind kind, AS_PegLevelBase* peg)
{
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory, kind,
                            dynamic_cast<AS_DopeSheetLevelObj*>(peg));
}

C3DPoint toPoint(const VS_Vector& v) { return C3DPoint(v.x, v.y, v.z); }

C3DFunctionPoint* pointNumbered(C3DFunction& path, short n) { return path.GetFunctionPoint(n); }

// Compares point numbers, not list positions. The empty test must come first, since back() on an
// empty list is undefined.
bool isLastPoint(C3DFunction& path, short n)
{
    return !path.GetPointList().empty() && path.GetPointList().back()->GetPointNumber() == n;
}

// A null point, a point that is no CCatmullPoint and a kind other than bias, tension or continuity
// all read as 0. Callers may therefore pass the result of a failed lookup.
float pointParam(const C3DFunctionPoint* p, int kind)
{
    auto* c = dynamic_cast<const CCatmullPoint*>(p);
    if (!c)
        return 0.0f;
    switch (kind) {
    case DC_UpdateSplinePointCommand::eSplinePointBias: return c->GetBias();
    case DC_UpdateSplinePointCommand::eSplinePointTension: return c->GetTension();
    case DC_UpdateSplinePointCommand::eSplinePointContinuity: return c->GetContinuity();
    default: return 0.0f;
    }
}

// Counterpart of pointParam: what reads as 0 there for want of a CCatmullPoint is left untouched
// here, so writing recorded values back over a mixed list is harmless to the other points.
void setPointParam(C3DFunctionPoint* p, int kind, float value)
{
    auto* c = dynamic_cast<CCatmullPoint*>(p);
    if (!c)
        return;
    switch (kind) {
    case DC_UpdateSplinePointCommand::eSplinePointBias: c->SetBias(value); break;
    case DC_UpdateSplinePointCommand::eSplinePointTension: c->SetTension(value); break;
    case DC_UpdateSplinePointCommand::eSplinePointContinuity: c->SetContinuity(value); break;
    default: break;
    }
}

// Does nothing when the peg's common level is null or of a type other than AS_CommonPegLevel.
void adjustVelocity(AS_PegLevelBase* peg)
{
    if (auto* common = dynamic_cast<AS_CommonPegLevel*>(peg->GetCommonPegLevel()))
        common->adjustVelocity(true);
}

C3DFunction* pathCopy(C3DFunction* path)
{
    if (!path)
        return nullptr;
    // The copy drops its discretization, so it does not carry along a curve worked out for the
    // path it was taken from. The caller owns the result.
    C3DFunction* copy = path->Duplicate(true);
    copy->ClearDiscretization();
    return copy;
}

} // namespace

// ---- one key of the rotation, pivot path or scales ----

DC_UpdateSplineCommand::DC_UpdateSplineCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                               enSplineDataType kind, const unSplineData_t& data,
                                               const AS_DopeSheetId& scene)
    : m_kind(kind), m_data(data), m_level(level), m_project(project), m_context(scene)
{
}

// Defaulted here, where CFunctionBase and C3DFunction are complete types, as unique_ptr needs in
// order to delete the backups.
DC_UpdateSplineCommand::~DC_UpdateSplineCommand() = default;

// True while at least one whole function waits to be put back. Execute releases the backups it
// uses to the peg, so this turns false after a restore.
bool DC_UpdateSplineCommand::HoldsBackup() const
{
    return m_rotationBackup || m_scaleNSBackup || m_scaleEWBackup || m_pivotBackup;
}

const char* DC_UpdateSplineCommand::GetLabelText(enSplineDataType kind)
{
    switch (kind) {
    case eSplineRotation: return "Rotate Peg";
    case eSplinePivot: return "Move Pivot Point";
    case eSplineScale:
    case eSplineScaleEW:
    case eSplineScaleNS: return "Scale Peg";
    }
    // Reached for a value outside the enum; the label is then empty, not null.
    return "";
}

UT_String DC_UpdateSplineCommand::GetLabel(enSplineDataType kind)
{
    return DC_SceneCommand::Translate(GetLabelText(kind));
}

namespace {

// The reverse of one function's part: with the key at the frame, it undoes
// a key the command is about to make by removing it, else it records the
// present value there; with an index, that key's present value. True when
// the command makes or removes a key: the reverse then keeps a copy.
template <class Value>
bool reverseOf(bool hasFunction, short index, bool remove, bool keyAtFrame, const Value& presentAtFrame,
               const Value& presentOfKey, short& rIndex, bool& rRemove, Value& rValue)
{
    // The reverse addresses the key the same way as the command: by frame when index is -1, else
    // by the same index.
    rIndex = index;
    if (!hasFunction)
        return false;
    if (index == -1) {
        if (!keyAtFrame)
            rRemove = true;
        else
            rValue = presentAtFrame;
        // Example: a command with index -1 and remove clear, on a frame without a key, gives
        // rRemove = true and returns true. The reverse then restores its copy and does not act on
        // rRemove, but the flag still counts: when the reverse builds its own reverse, remove and
        // a present key again give true here, so redo gets a copy too. Removing where no key
        // stands returns false, and both directions do nothing.
        return remove ? keyAtFrame : !keyAtFrame;
    }
    rValue = presentOfKey;
    return false;
}

// Null when no copy is wanted or there is no function. Execute takes a null backup as the sign to
// edit a key instead.
template <class F>
std::unique_ptr<F> backupIf(bool wanted, F* f)
{
    return std::unique_ptr<F>(wanted && f ? f->Duplicate(true) : nullptr);
}

// Puts a kept copy back as the peg's function; the replaced one goes.
void restoreFunction(AS_PegLevelBase& peg, std::unique_ptr<CFunctionBase>& backup,
                     CFunctionBase* (AS_PegLevelBase::*get)(), void (AS_PegLevelBase::*set)(CFunctionBase*))
{
    // Read before set runs, because afterwards the getter would give the new function and the old
    // one could not be deleted.
    CFunctionBase* old = (peg.*get)();
    (peg.*set)(backup.release());
    delete old;
}

// Gives 0 for a missing function, index or key. The caller works this out even when index is -1,
// so a negative index has to be accepted; reverseOf then ignores the value.
double keyValue(CFunctionBase* f, short index)
{
    CFunctionPoint* p = f && index >= 0 ? f->GetKeyPoint(index) : nullptr;
    return p ? p->GetValue() : 0.0;
}

// The path form of keyValue, with a default C3DPoint where there is nothing to read.
C3DPoint pathKeyValue(C3DFunction* f, short index)
{
    C3DFunctionPoint* p = f && index >= 0 ? f->GetFunctionPoint(index) : nullptr;
    return p ? p->GetPosition() : C3DPoint();
}

// The key at r of a function of frame: with index -1 it is removed when
// remove is set, else made by add when none is there, and index becomes that
// key's. True when index names a key to move.
template <class Function, class Add> bool keyToSet(Function* f, double r, short& index, bool remove, Add&& add)
{
    if (!f)
        return false;
    // The remove flag counts only together with index -1. With a real index the key is moved,
    // whatever the flag says.
    if (index == -1 && remove) {
        // A negative number means that no key stands at r, and then there is nothing to remove.
        const short k = f->GetKeyPointNumber(r);
        if (k >= 0)
            f->RemovePoint(k);
        return false;
    }
    if (index == -1) {
        if (!f->IsKeyPoint(r))
            add();
        // Looked up again after add, since the number is not known before the key exists. It is
        // written through the reference and so lands in the command's own record.
        index = f->GetKeyPointNumber(r);
    }
    // Still negative if no key is found at r even after add; the caller then skips the move.
    return index >= 0;
}

// A missing key is first made at the present value, then moved to the wanted one. Example: r = 7,
// no key there, present 30, value 45: AddPoint makes a key of 30 at 7, its index is looked up, and
// MovePoint sets it to 45. If a key is already at 7, just the move happens.
void setKey(CFunctionBase* f, double r, short& index, bool remove, double value, double present)
{
    if (!keyToSet(f, r, index, remove, [&] { f->AddPoint(linearPref(), constantPref(), r, present, true); }))
        return;
    double v = value, frame = r;
    f->MovePoint(index, v, frame);
}

// Same course as setKey for a path. The number AddPoint is handed in added is not used; keyToSet
// finds the key by its frame.
void setPathKey(C3DFunction* f, double r, short& index, bool remove, const C3DPoint& point, const C3DPoint& present)
{
    const auto add = [&] {
        short added = -1;
        f->AddPoint(constantPref(), present, r, added, true, false, 0);
    };
    if (!keyToSet(f, r, index, remove, add))
        return;
    double frame = r;
    f->MovePoint(index, point, frame);
}

} // namespace

// Must run while the peg is still unchanged: it tests whether a key is at the frame, reads present
// values and duplicates functions. The kind decides which functions are looked at, and the four
// flags record which of them need a whole copy.
DC_UpdateSplineCommand* DC_UpdateSplineCommand::GetReverseCommand(AS_PegLevelBase& peg) const
{
    const unSplineData_t& d = m_data;
    unSplineData_t r;
    r.frame = d.frame;
    // Keys are stored relative to the peg's start, while the ValueAt getters take the scene frame.
    // Example: frame 12 on a peg starting at 5 tests for a key at 7 but reads the value at 12.
    const double rel = d.frame - peg.GetStartFrame();
    bool rotation = false, pivot = false, scaleNS = false, scaleEW = false;
    switch (m_kind) {
    case eSplineRotation: {
        CFunctionBase* f = peg.GetPegRotationAngle();
        rotation = reverseOf(f != nullptr, d.keyIndex, d.remove, f && f->IsKeyPoint(rel),
                             peg.GetPegRotationAngleValueAt(d.frame), keyValue(f, d.keyIndex), r.keyIndex, r.remove,
                             r.value);
        break;
    }
    case eSplinePivot: {
        C3DFunction* f = peg.GetPegPivotPoint();
        pivot = reverseOf(f != nullptr, d.keyIndex, d.remove, f && f->IsKeyPoint(rel),
                          toPoint(peg.GetPegPivotPointValueAt(d.frame, false)), pathKeyValue(f, d.keyIndex),
                          r.keyIndex, r.remove, r.point);
        break;
    }
    case eSplineScale:
    case eSplineScaleEW:
    case eSplineScaleNS:
        // eSplineScale passes both this test and the next, so it records both scales; the NS and
        // EW kinds each record one.
        if (m_kind != eSplineScaleEW) {
            CFunctionBase* f = peg.GetPegScaleNS();
            scaleNS = reverseOf(f != nullptr, d.keyIndexNS, d.removeNS, f && f->IsKeyPoint(rel),
                                peg.GetPegScaleNSValueAt(d.frame), keyValue(f, d.keyIndexNS), r.keyIndexNS,
                                r.removeNS, r.valueNS);
        }
        if (m_kind != eSplineScaleNS) {
            CFunctionBase* f = peg.GetPegScaleEW();
            scaleEW = reverseOf(f != nullptr, d.keyIndexEW, d.removeEW, f && f->IsKeyPoint(rel),
                                peg.GetPegScaleEWValueAt(d.frame), keyValue(f, d.keyIndexEW), r.keyIndexEW,
                                r.removeEW, r.valueEW);
        }
        break;
    }
    auto* reverse = new DC_UpdateSplineCommand(m_project, m_level, m_kind, r, m_context.GetSceneId());
    // Each copy is decided on its own. For eSplineScale one axis may get a copy and the other just
    // a value, if only one of them has a key at the frame.
    reverse->m_rotationBackup = backupIf(rotation, peg.GetPegRotationAngle());
    reverse->m_pivotBackup = backupIf(pivot, peg.GetPegPivotPoint());
    reverse->m_scaleNSBackup = backupIf(scaleNS, peg.GetPegScaleNS());
    reverse->m_scaleEWBackup = backupIf(scaleEW, peg.GetPegScaleEW());
    return reverse;
}

UT_Command* DC_UpdateSplineCommand::Execute()
{
    AS_PegLevelBase* peg = findPeg(m_project, m_level);
    if (!peg) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Has to come before the edits below. Besides changing the peg, setKey replaces an index of -1
    // in m_data with the key's number, and a reverse built after that would treat a newly made key
    // as one that had been there.
    DC_UpdateSplineCommand* reverse = GetReverseCommand(*peg);
    unSplineData_t& d = m_data;
    const double r = d.frame - peg->GetStartFrame();
    if (m_kind == eSplineRotation) {
        if (m_rotationBackup)
            restoreFunction(*peg, m_rotationBackup, &AS_PegLevelBase::GetPegRotationAngle,
                            &AS_PegLevelBase::SetPegRotationAngle);
        else
            setKey(peg->GetPegRotationAngle(), r, d.keyIndex, d.remove, d.value,
                   peg->GetPegRotationAngleValueAt(d.frame));
    }
    if (m_kind == eSplinePivot) {
        // The same exchange as restoreFunction, written out because the pivot is a C3DFunction and
        // has other accessors. The peg takes over the copy, and the old path is deleted after it
        // is replaced.
        if (m_pivotBackup) {
            C3DFunction* old = peg->GetPegPivotPoint();
            peg->SetPegPivotPoint(m_pivotBackup.release());
            delete old;
        } else {
            setPathKey(peg->GetPegPivotPoint(), r, d.keyIndex, d.remove, d.point,
                       toPoint(peg->GetPegPivotPointValueAt(d.frame, false)));
        }
    }
    // NS and EW choose between backup and key edit separately, matching the separate copies in
    // GetReverseCommand.
    if (m_kind == eSplineScale || m_kind == eSplineScaleNS) {
        if (m_scaleNSBackup)
            restoreFunction(*peg, m_scaleNSBackup, &AS_PegLevelBase::GetPegScaleNS, &AS_PegLevelBase::SetPegScaleNS);
        else
            setKey(peg->GetPegScaleNS(), r, d.keyIndexNS, d.removeNS, d.valueNS, peg->GetPegScaleNSValueAt(d.frame));
    }
    if (m_kind == eSplineScale || m_kind == eSplineScaleEW) {
        if (m_scaleEWBackup)
            restoreFunction(*peg, m_scaleEWBackup, &AS_PegLevelBase::GetPegScaleEW, &AS_PegLevelBase::SetPegScaleEW);
        else
            setKey(peg->GetPegScaleEW(), r, d.keyIndexEW, d.removeEW, d.valueEW, peg->GetPegScaleEWValueAt(d.frame));
    }
    notify(m_project, AS_DopeSheetUpdateData::PegChanged, peg);
    return reverse;
}

// ---- one point of the motion path, or all of them ----

DC_UpdateSplinePointCommand::DC_UpdateSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                         enSplinePointDataType kind, bool allPoints,
                                                         const splinePointData_t& data, const AS_DopeSheetId& scene)
    : m_kind(kind), m_allPoints(allPoints), m_data(data), m_level(level), m_project(project), m_context(scene)
{
}

const char* DC_UpdateSplinePointCommand::GetLabelText(enSplinePointDataType kind)
{
    switch (kind) {
    case eSplinePointMove: return "Move Point";
    case eSplinePointBias: return "Change Bias";
    case eSplinePointTension: return "Change Tension";
    case eSplinePointContinuity: return "Change Continuity";
    case eSplinePointLockInTime: return "Lock in Time";
    case eSplinePointLockInSpace: return "Lock in Space";
    case eSplinePointConstantInterval: return "Constant Interval";
    }
    return "";
}

UT_String DC_UpdateSplinePointCommand::GetLabel(enSplinePointDataType kind)
{
    return DC_SceneCommand::Translate(GetLabelText(kind));
}

// Records one value for each point in list order, dropping what values held before.
void DC_UpdateSplinePointCommand::CopyAllPointParams(const C3DFunctionPointList& points,
                                                     std::vector<singleSplinePointData_t>& values, int kind)
{
    values.clear();
    for (const C3DFunctionPoint* p : points)
        values.push_back({p->GetPointNumber(), pointParam(p, kind)});
}

void DC_UpdateSplinePointCommand::ApplyAllPointParams(C3DFunctionPointList& points,
                                                      const std::vector<singleSplinePointData_t>& values, int kind)
{
    // Pairs by position; the stored point number is not consulted. With 5 points and 3 values the
    // first 3 points are set and the other 2 keep theirs.
    for (size_t i = 0; i < points.size() && i < values.size(); ++i)
        setPointParam(points[i], kind, values[i].value);
}

// Puts the points back to the recorded values, then turns the record into the new value for each
// point. Example: points now at 0.5 with values 0.1 and 0.2 go back to 0.1 and 0.2, and values
// becomes 0.5 and 0.5. The old values must be applied before clear() drops them.
void DC_UpdateSplinePointCommand::RestoreAndSetAllPointParams(C3DFunctionPointList& points,
                                                              std::vector<singleSplinePointData_t>& values, int kind,
                                                              float value)
{
    ApplyAllPointParams(points, values, kind);
    values.clear();
    for (const C3DFunctionPoint* p : points)
        values.push_back({p->GetPointNumber(), value});
}

// Reads the point as it is now, so it must run before the change. Execute has already made sure
// that the point exists, except for the all-points kinds, which use the list instead.
DC_UpdateSplinePointCommand* DC_UpdateSplinePointCommand::GetReverseCommand(AS_PegLevelBase& peg,
                                                                            C3DFunction& path) const
{
    splinePointData_t r;
    r.pointNumber = m_data.pointNumber;
    const C3DFunctionPoint* point = pointNumbered(path, m_data.pointNumber);
    switch (m_kind) {
    case eSplinePointMove:
        if (point)
            r.point = point->GetPosition();
        break;
    case eSplinePointBias:
    case eSplinePointTension:
    case eSplinePointContinuity:
        if (m_allPoints)
            CopyAllPointParams(path.GetPointList(), r.values, m_kind);
        else
            r.value = pointParam(point, m_kind);
        break;
    // The locks and the constant flag as the point has them now, with its
    // present frame: undo gives back the state, not merely the opposite.
    case eSplinePointLockInTime:
        r.locked = point ? point->GetLockedInTime() : !m_data.locked;
        // Turned into a scene frame because Execute subtracts the start again. Example: a point at
        // 7 on a peg starting at 5 is recorded as 12 and comes back as 7.
        r.frame = point ? point->GetFrame() + peg.GetStartFrame() : m_data.frame;
        break;
    case eSplinePointLockInSpace:
        r.locked = point ? point->GetLockedInSpace() : !m_data.locked;
        r.frame = point ? point->GetFrame() + peg.GetStartFrame() : m_data.frame;
        break;
    case eSplinePointConstantInterval:
        r.constant = point ? point->IsConstant() : !m_data.constant;
        // Taken from the command's record, unlike the locks, which use the point's own frame.
        r.frame = m_data.frame;
        break;
    }
    return new DC_UpdateSplinePointCommand(m_project, m_level, m_kind, m_allPoints, r, m_context.GetSceneId());
}

UT_Command* DC_UpdateSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = findPeg(m_project, m_level);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    auto* curve = dynamic_cast<CCatmullCurve*>(path);
    // Relies on bias, tension and continuity being neighbours in the enum; a kind placed between
    // them would be let through without a point check. For the other kinds m_allPoints has no
    // effect here and the numbered point must exist.
    const bool onePoint = !(m_allPoints && m_kind >= eSplinePointBias && m_kind <= eSplinePointContinuity);
    // All refusals come before the reverse is allocated, so nothing has to be freed on this way
    // out. The last test also lets the constant interval case below use curve without checking it.
    if (!path || (onePoint && !pointNumbered(*path, m_data.pointNumber)) ||
        (m_kind == eSplinePointConstantInterval && !curve)) {
        SetChangedNothing(true);
        return nullptr;
    }
    DC_UpdateSplinePointCommand* reverse = GetReverseCommand(*peg, *path);
    const splinePointData_t& d = m_data;
    const double r = d.frame - peg->GetStartFrame();
    switch (m_kind) {
    case eSplinePointMove: {
        // The last point never drags itself along.
        const bool snap = !isLastPoint(*path, d.pointNumber) && peg->ShouldSnapLastFrame(kSPMotionPath);
        double frame = 0;
        path->MovePoint(d.pointNumber, d.point, frame);
        if (snap)
            peg->SnapLastFrame(kSPMotionPath);
        break;
    }
    case eSplinePointBias:
    case eSplinePointTension:
    case eSplinePointContinuity:
        if (m_allPoints)
            ApplyAllPointParams(path->GetPointList(), d.values, m_kind);
        else
            setPointParam(pointNumbered(*path, d.pointNumber), m_kind, d.value);
        // The values were set on the points directly, not through the path, so the path has to be
        // told that its curve is out of date.
        path->MakeDirty();
        break;
    case eSplinePointLockInTime:
    case eSplinePointLockInSpace:
        if (m_kind == eSplinePointLockInTime)
            path->SetLockedInTime(d.pointNumber, r, d.locked);
        else
            path->SetLockedInSpace(d.pointNumber, r, d.locked);
        // The locks work on any C3DFunction, but this overload of the work is done for a
        // CCatmullCurve alone, hence the test.
        if (curve)
            curve->DiscretizeCurve(true);
        break;
    case eSplinePointConstantInterval:
        curve->SetConstantInterval(d.pointNumber, r, d.constant);
        curve->DiscretizeCurve(true);
        break;
    }
    notify(m_project, AS_DopeSheetUpdateData::SplinePointChanged, peg);
    return reverse;
}

// ---- adding a point ----

DC_AddSplinePointCommand::DC_AddSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                   C3DPoint& point, double frame, bool lockInTime,
                                                   const AS_DopeSheetId& scene, bool constantKey, bool linearSpline,
                                                   bool restore)
    : m_restore(restore), m_point(point), m_frame(frame), m_lockInTime(lockInTime), m_constantKey(constantKey),
      m_linearSpline(linearSpline), m_level(level), m_project(project), m_context(scene)
{
    // A command that adds needs no backup. A restoring one copies the path and velocity as they
    // are at construction, so it has to be constructed before the point is added.
    if (!restore)
        return;
    if (AS_PegLevelBase* peg = findPeg(project, level)) {
        m_pathBackup.reset(pathCopy(peg->GetPegMotionPath()));
        // The velocity is kept as well because adding a point also adjusts it. A peg without one
        // leaves this backup null.
        if (CFunctionBase* velocity = peg->GetPegVelocity())
            m_velocityBackup.reset(velocity->Duplicate(true));
    }
}

DC_AddSplinePointCommand::~DC_AddSplinePointCommand() = default;

UT_String DC_AddSplinePointCommand::GetLabel() const { return DC_SceneCommand::Translate("Add Point"); }

UT_Command* DC_AddSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = findPeg(m_project, m_level);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    // A restoring command has no backup if its peg was not found at construction, or once it has
    // run; it then changes nothing.
    if (!path || (m_restore && !m_pathBackup)) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Built before the path changes, since its constructor takes the copy. The restore flag
    // alternates: undo puts back the copy, and redo adds the point again from the same position,
    // frame and options.
    auto* reverse = new DC_AddSplinePointCommand(m_project, m_level, m_point, m_frame, m_lockInTime,
                                                 m_context.GetSceneId(), m_constantKey, m_linearSpline, !m_restore);
    if (!m_restore) {
        // Asked before AddPoint, so the answer concerns the path as it was; the snap itself waits
        // until the point is in and the velocity adjusted.
        const bool snap = peg->ShouldSnapLastFrame(kSPMotionPath);
        path->AddPoint(m_constantKey, m_point, m_frame - peg->GetStartFrame(), m_index, m_lockInTime, false, 0);
        adjustVelocity(peg);
        if (snap)
            peg->SnapLastFrame(kSPMotionPath);
        // The frames of the points not locked in time follow from the new key;
        // they are worked out here, not by whoever asks the path next.
        peg->GetPegMotionPath()->DiscretizeCurve(false);
    } else {
        // The backups pass to the peg.
        peg->SetPegMotionPath(m_pathBackup.release());
        // path still points at the replaced object, which the peg has just given up.
        delete path;
        // With no backup the peg keeps the velocity it has.
        if (m_velocityBackup) {
            CFunctionBase* old = peg->GetPegVelocity();
            peg->SetPegVelocity(m_velocityBackup.release());
            delete old;
        }
    }
    notify(m_project, AS_DopeSheetUpdateData::SplinePointChanged, peg);
    return reverse;
}

// ---- removing a point ----

DC_DeleteSplinePointCommand::DC_DeleteSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                                         short pointIndex, const AS_DopeSheetId& scene, bool restore)
    : m_restore(restore), m_pointIndex(pointIndex), m_level(level), m_project(project), m_context(scene)
{
    // As with adding, a restoring command copies the path at construction. The velocity is not
    // kept, because removing a point does not touch it here.
    if (!restore)
        return;
    if (AS_PegLevelBase* peg = findPeg(project, level))
        m_pathBackup.reset(pathCopy(peg->GetPegMotionPath()));
}

DC_DeleteSplinePointCommand::~DC_DeleteSplinePointCommand() = default;

UT_String DC_DeleteSplinePointCommand::GetLabel() const { return DC_SceneCommand::Translate("Remove Point"); }

UT_Command* DC_DeleteSplinePointCommand::Execute()
{
    AS_PegLevelBase* peg = findPeg(m_project, m_level);
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    // The two directions need different things: restoring needs its copy, removing needs a point
    // with this number.
    if (!path || (m_restore ? !m_pathBackup : !path->GetFunctionPoint(m_pointIndex))) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Constructed ahead of RemovePoint so that its copy still holds the point. Redo can use the
    // same number again, because undo brings back the whole path with its numbering.
    auto* reverse = new DC_DeleteSplinePointCommand(m_project, m_level, m_pointIndex, m_context.GetSceneId(),
                                                    !m_restore);
    if (!m_restore) {
        path->RemovePoint(m_pointIndex);
    } else {
        peg->SetPegMotionPath(m_pathBackup.release());
        delete path;
        // The old path is gone after the delete, so the pointer must be taken anew before the
        // curve is worked out below.
        path = peg->GetPegMotionPath();
    }
    // Runs in both directions; the restored copy needs it too, since pathCopy cleared its
    // discretization.
    path->DiscretizeCurve(false);
    notify(m_project, AS_DopeSheetUpdateData::SplinePointRemoved, peg);
    return reverse;
}
