/*
 * Applies one change to a peg of the current scene and returns the command that undoes it. Execute
 * finds the peg, has GetReverseCommand record its present state, lets apply write the new one,
 * frees what the record still owns and then notifies the observers. Functions and paths travel
 * between peg and commands as raw pointers: a kind that installs a ready function hands the
 * displaced one to the reverse, while kinds that edit in place, such as extending or stretching,
 * give the reverse copies. The reverse must therefore be built before apply runs, and after one
 * Execute the record holds no functions.
 */
#include "scenetools/DC_UpdatePegCommand.h"

#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionBase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Empties the slot as it reads it, so a pointer moved into a peg is gone from the record when
// releaseFunctions deletes what is left. Otherwise the peg's new function would be freed under it.
template <class T>
T* take(T*& slot)
{
    T* f = slot;
    slot = nullptr;
    return f;
}

// A null function gives a null copy, so a peg without that function is recorded as having none.
CFunctionBase* copyOf(CFunctionBase* f) { return f ? f->Duplicate(true) : nullptr; }

C3DFunction* copyOf(C3DFunction* p)
{
    if (!p)
        return nullptr;
    C3DFunction* c = p->Duplicate(true);
    c->ClearDiscretization();
    return c;
}

// The peg's own path, handed to a reverse command: its cached samples are
// dropped since the reverse keeps it only to install it again.
C3DFunction* takenPath(C3DFunction* p)
{
    if (p)
        p->ClearDiscretization();
    return p;
}

AS_CommonPegLevel* commonOf(AS_PegLevelBase* peg) { return dynamic_cast<AS_CommonPegLevel*>(peg->GetCommonPegLevel()); }

// Run after a scale, the motion path or the velocity has been replaced. The reverses of scale and
// path changes carry a copy of the velocity, which puts back whatever this alters.
void adjustVelocity(AS_PegLevelBase* peg)
{
    if (AS_CommonPegLevel* common = commonOf(peg))
        common->adjustVelocity(true);
}

// Snapping around a function change: asked before, applied after.
class Snap {
public:
    // The peg is asked here, while the old function is still installed, so create the object
    // before calling the setter. Done has to be called by hand after the setter; leaving the scope
    // snaps nothing.
    Snap(AS_PegLevelBase* peg, enSPFunctionType type, bool noSnap)
        : m_peg(peg), m_type(type), m_noSnap(noSnap), m_should(peg->ShouldSnapLastFrame(type))
    {
    }
    void Done()
    {
        if (m_should && !m_noSnap)
            m_peg->SnapLastFrame(m_type);
    }

private:
    AS_PegLevelBase* m_peg;
    enSPFunctionType m_type;
    bool m_noSnap;
    bool m_should;
};

// Start, duration and loop settings come from the peg, but flag1, flag2 and value2 come from the
// command being reversed: they are parameters of the edit, and passing them through the restore
// lets a redone retiming use the same key shift and flags. flag3 carries the loop flag, which the
// matching restores read back.
void copyLoopAndRange(DC_UpdatePegCommand::stPegData_t& r, const DC_UpdatePegCommand::stPegData_t& d,
                      AS_PegLevelBase* peg)
{
    r.startFrame = peg->GetStartFrame();
    r.duration = peg->GetPegDuration();
    r.flag1 = d.flag1;
    r.flag2 = d.flag2;
    r.value2 = d.value2;
    r.flag3 = peg->GetLoopFlag();
    r.loopType = peg->GetLoopType();
    r.value = peg->GetLoopValue();
}

} // namespace

// The record is copied with its raw pointers, and the command then owns the functions and paths in
// it. The caller must not delete them or put them into a second command.
DC_UpdatePegCommand::DC_UpdatePegCommand(CAnimationSetObj* project, DopeSheetLevelId level, enPegDataType kind,
                                         const stPegData_t& data, const AS_DopeSheetId& scene)
    : m_kind(kind), m_data(data), m_level(level), m_project(project), m_context(scene)
{
}

DC_UpdatePegCommand::~DC_UpdatePegCommand() { releaseFunctions(); }

// Every slot is null afterwards, so a second call does nothing. That matters because Execute calls
// it and the destructor calls it again; a command dropped without running frees its functions
// there.
void DC_UpdatePegCommand::releaseFunctions()
{
    delete take(m_data.function);
    delete take(m_data.rotation);
    delete take(m_data.skewing);
    delete take(m_data.scaleEW);
    delete take(m_data.scaleNS);
    delete take(m_data.velocity);
    // A record may name one path in both places only by mistake; never
    // destroy it twice.
    if (m_data.path == m_data.motionPath || m_data.path == m_data.pivotPath)
        m_data.path = nullptr;
    delete take(m_data.path);
    if (m_data.pivotPath == m_data.motionPath)
        m_data.pivotPath = nullptr;
    delete take(m_data.motionPath);
    delete take(m_data.pivotPath);
}

// The result is never null: kinds without a text of their own, such as ePegRetime or ePegClear,
// give an empty string, which GetLabel tests by its first character. A restore kind that has a
// text shares it with its forward kind.
const char* DC_UpdatePegCommand::GetLabelText(enPegDataType kind)
{
    switch (kind) {
    case ePegOffset: return "Move Peg";
    case ePegLoopFlag: return "Loop Peg";
    case ePegLoopType: return "Change Loop Type";
    case ePegLoopValue: return "Change Loop";
    case ePegExtend:
    case ePegExtendRestore: return "Extend Peg";
    case ePegRotationFunction:
    case ePegRotationRestore:
    case ePegStaticRotation: return "Rotate Peg";
    case ePegSkewFunction:
    case ePegSkewRestore:
    case ePegStaticSkewing: return "Shear Peg";
    case ePegScaleNSFunction:
    case ePegScaleEWFunction:
    case ePegScaleNSRestore:
    case ePegScaleEWRestore:
    case ePegStaticScaleEW:
    case ePegStaticScaleNS: return "Scale Peg";
    case ePegVelocityFunction: return "Change Velocity";
    case ePegPivotPath:
    case ePegPivotPathRestore: return "Move Pivot Point";
    case ePegMotionPath:
    case ePegMotionPathRestore: return "Change Motion";
    case ePegTransform:
    case ePegTransformRestore: return "Transform";
    case ePegKeepProportions: return "Keep Proportions";
    case ePegPivotType: return "Change Pivot Type";
    case ePegGroupOnExport: return "Group on export";
    case ePegAddCompositeForGroup: return "Add composite for export group";
    case ePegAddRemoveExposure:
    case ePegAddRemoveExposureRestore: return "Add/Remove Exposure";
    case ePegConstantZ: return "Peg Constant Z";
    case ePegRotationOrientedToPath: return "Rotation oriented to path";
    default: return "";
    }
}

UT_String DC_UpdatePegCommand::GetLabel(enPegDataType kind)
{
    const char* text = GetLabelText(kind);
    if (!*text)
        return UT_String();
    return UT_String(QCoreApplication::translate("QObject", text));
}

int DC_UpdatePegCommand::NotificationKind(enPegDataType kind)
{
    switch (kind) {
    case ePegPivotPath:
    case ePegPivotType: return 34;
    case ePegMotionPath: return 33;
    default: return 30;
    }
}

// Counts what the record holds at the moment of the call. A reverse full of copies is therefore
// large, and after Execute only kBaseSize remains because the slots have been emptied.
size_t DC_UpdatePegCommand::GetSize() const
{
    size_t size = kBaseSize;
    for (CFunctionBase* f : {m_data.function, m_data.rotation, m_data.skewing, m_data.scaleEW, m_data.scaleNS,
                             m_data.velocity})
        if (f)
            size += f->GetSize();
    for (C3DFunction* p : {m_data.path, m_data.motionPath, m_data.pivotPath})
        if (p)
            size += p->GetSize();
    return size;
}

// Looks the level up in the project's current scene, not in the one kept in m_context, so the
// right scene has to be current when the command runs. Null when there is no project or scene, or
// when the level is not a peg.
AS_PegLevelBase* DC_UpdatePegCommand::findPeg() const
{
    if (!m_project)
        return nullptr;
    CDopeSheetObj* scene = m_project->GetCurrentDopeSheet();
    if (!scene)
        return nullptr;
    return dynamic_cast<AS_PegLevelBase*>(scene->GetLevelPtr(m_level));
}

// Stores copies, leaving the peg's own functions in place for apply to edit or delete. Slots are
// overwritten without being freed, so the record must be a fresh one.
void DC_UpdatePegCommand::BackupAllFunctions(stPegData_t& d, AS_PegLevelBase* peg)
{
    d.motionPath = copyOf(peg->GetPegMotionPath());
    d.pivotPath = copyOf(peg->GetPegPivotPoint());
    d.rotation = copyOf(peg->GetPegRotationAngle());
    d.skewing = copyOf(peg->GetPegSkewingAngle());
    d.scaleEW = copyOf(peg->GetPegScaleEW());
    d.scaleNS = copyOf(peg->GetPegScaleNS());
    d.velocity = copyOf(peg->GetPegVelocity());
}

void DC_UpdatePegCommand::BackupVeloFunction(stPegData_t& d, AS_PegLevelBase* peg)
{
    d.velocity = copyOf(peg->GetPegVelocity());
}

void DC_UpdatePegCommand::makePegDirty(AS_PegLevelBase& peg)
{
    if (auto* curve = dynamic_cast<CCatmullCurve*>(peg.GetPegMotionPath()))
        curve->MakeDirty();
}

// Each present function is fetched, replaced and then deleted, in that order, so the peg never
// points at a freed object. A null in the record is installed too: a record not filled by
// BackupAllFunctions would strip the peg of its functions.
void DC_UpdatePegCommand::RestoreAllFunctions(AS_PegLevelBase* peg)
{
    CFunctionBase* old = peg->GetPegRotationAngle();
    peg->SetPegRotationAngle(take(m_data.rotation));
    delete old;
    old = peg->GetPegSkewingAngle();
    peg->SetPegSkewingAngle(take(m_data.skewing));
    delete old;
    old = peg->GetPegScaleEW();
    peg->SetPegScaleEW(take(m_data.scaleEW));
    delete old;
    old = peg->GetPegScaleNS();
    peg->SetPegScaleNS(take(m_data.scaleNS));
    delete old;
    RestoreVeloFunction(peg);
    C3DFunction* oldPath = peg->GetPegMotionPath();
    peg->SetPegMotionPath(take(m_data.motionPath));
    delete oldPath;
    oldPath = peg->GetPegPivotPoint();
    peg->SetPegPivotPoint(take(m_data.pivotPath));
    delete oldPath;
}

void DC_UpdatePegCommand::RestoreVeloFunction(AS_PegLevelBase* peg)
{
    CFunctionBase* old = peg->GetPegVelocity();
    peg->SetPegVelocity(take(m_data.velocity));
    delete old;
}

// For kinds that install a ready function the reverse receives the live pointer, not a copy: until
// apply replaces it, peg and reverse share the object, and apply must not delete it. A simple
// setting keeps its kind, so its reverse is the same command with the old value; others switch to
// a restore kind, which neither snaps the last frame nor adjusts the velocity.
DC_UpdatePegCommand* DC_UpdatePegCommand::GetReverseCommand(AS_PegLevelBase* peg)
{
    const stPegData_t& d = m_data;
    stPegData_t r;
    r.noSnap = d.noSnap;
    enPegDataType kind = m_kind;
    switch (m_kind) {
    case ePegOffset:
        r.offsetEW = peg->GetOffsetEW();
        r.offsetNS = peg->GetOffsetNS();
        r.offsetFB = peg->GetOffsetFB();
        break;
    case ePegLoopFlag: r.flag1 = peg->GetLoopFlag(); break;
    case ePegLoopType: r.loopType = peg->GetLoopType(); break;
    case ePegLoopValue: r.value = peg->GetLoopValue(); break;
    case ePegExtend:
        kind = ePegExtendRestore;
        r.duration = peg->GetPegDuration();
        BackupAllFunctions(r, peg);
        // The loop settings too, which extending a looping peg changes.
        r.flag3 = true;
        r.loopType = peg->GetLoopType();
        r.value = peg->GetLoopValue();
        break;
    case ePegExtendRestore:
        kind = ePegExtend;
        // A looping peg was extended through its loop: redo extends it to
        // the loop length the extension gave, not to its own duration.
        r.duration = peg->GetLoopFlag() ? peg->GetLoopValue() : peg->GetPegDuration();
        break;
    case ePegRotationFunction:
    case ePegRotationRestore:
        kind = ePegRotationRestore;
        r.function = peg->GetPegRotationAngle();
        break;
    case ePegSkewFunction:
    case ePegSkewRestore:
        kind = ePegSkewRestore;
        r.function = peg->GetPegSkewingAngle();
        break;
    case ePegScaleNSFunction:
    case ePegScaleNSRestore:
        kind = ePegScaleNSRestore;
        r.function = peg->GetPegScaleNS();
        BackupVeloFunction(r, peg);
        break;
    case ePegScaleEWFunction:
    case ePegScaleEWRestore:
        kind = ePegScaleEWRestore;
        r.function = peg->GetPegScaleEW();
        BackupVeloFunction(r, peg);
        r.flag1 = peg->GetProportionalScaling();
        break;
    case ePegVelocityFunction: r.function = peg->GetPegVelocity(); break;
    case ePegPivotPath:
    case ePegPivotPathRestore:
        kind = ePegPivotPathRestore;
        r.path = takenPath(peg->GetPegPivotPoint());
        break;
    case ePegMotionPath:
    case ePegMotionPathRestore:
        kind = ePegMotionPathRestore;
        r.path = takenPath(peg->GetPegMotionPath());
        BackupVeloFunction(r, peg);
        break;
    case ePegTransform:
    case ePegTransformRestore:
        kind = ePegTransformRestore;
        r.flag1 = peg->GetProportionalScaling();
        r.motionPath = takenPath(peg->GetPegMotionPath());
        r.rotation = peg->GetPegRotationAngle();
        r.skewing = peg->GetPegSkewingAngle();
        r.scaleEW = peg->GetPegScaleEW();
        r.scaleNS = peg->GetPegScaleNS();
        BackupVeloFunction(r, peg);
        break;
    case ePegStaticScaleEW: r.value = peg->GetPegStaticScaleEW(); break;
    case ePegStaticScaleNS: r.value = peg->GetPegStaticScaleNS(); break;
    case ePegStaticRotation: r.value = peg->GetPegStaticRotation(); break;
    case ePegStaticSkewing: r.value = peg->GetPegStaticSkewing(); break;
    case ePegKeepProportions:
        r.flag1 = peg->GetProportionalScaling();
        // If the peg already scales proportionally, the value is a filler that apply ignores when
        // flag1 is set. Otherwise the old horizontal static scale is kept, and the vertical
        // function is taken over only if this command turns the setting on, since only then does
        // apply replace it.
        if (r.flag1) {
            r.value = 1.0;
        } else {
            r.value = peg->GetPegStaticScaleEW();
            if (d.flag1)
                r.scaleNS = peg->GetPegScaleNS();
        }
        break;
    case ePegRetime:
        kind = ePegRetimeRestore;
        copyLoopAndRange(r, d, peg);
        BackupAllFunctions(r, peg);
        break;
    case ePegRetimeRestore:
        kind = ePegRetime;
        copyLoopAndRange(r, d, peg);
        break;
    case ePegStartDuration:
        r.startFrame = peg->GetStartFrame();
        r.duration = peg->GetPegDuration();
        break;
    case ePegUnassigned: break;
    case ePegPivotType: r.flag1 = peg->GetPivotAppliesToScaling(); break;
    case ePegClear:
        // Some fields carry other things than their names say, and applyClearRestore reads them
        // the same way: startFrame holds the duration, frame the start frame, and duration the
        // proportional scaling flag as 1 or 0. A peg of 20 frames starting at 5 gives startFrame
        // 20 and frame 5.
        kind = ePegClearRestore;
        r.value = peg->GetPegStaticRotation();
        r.value2 = peg->GetPegStaticSkewing();
        r.staticScaleEW = peg->GetPegStaticScaleEW();
        r.staticScaleNS = peg->GetPegStaticScaleNS();
        r.offsetEW = peg->GetOffsetEW();
        r.offsetNS = peg->GetOffsetNS();
        r.offsetFB = peg->GetOffsetFB();
        r.flag1 = peg->IsVelocityScalingLinked();
        r.flag2 = peg->GetPivotAppliesToScaling();
        r.duration = peg->GetProportionalScaling() ? 1 : 0;
        r.startFrame = peg->GetPegDuration();
        r.frame = peg->GetStartFrame();
        BackupAllFunctions(r, peg);
        break;
    case ePegClearRestore: kind = ePegClear; break;
    case ePegClearKey:
    case ePegClearKeyRestore:
        // Clearing needs copies to undo it; its restore needs only the frame and the flags to
        // clear the same keys again.
        kind = m_kind == ePegClearKey ? ePegClearKeyRestore : ePegClearKey;
        if (m_kind == ePegClearKey)
            BackupAllFunctions(r, peg);
        r.frame = d.frame;
        r.flag1 = d.flag1;
        r.flag2 = d.flag2;
        r.flag3 = d.flag3;
        break;
    case ePegGroupOnExport: r.flag1 = peg->GetGroupOnExport(); break;
    case ePegAddCompositeForGroup: r.flag1 = peg->GetAddCompositeForGroup(); break;
    case ePegAddRemoveExposure:
    case ePegAddRemoveExposureRestore:
        // Both directions restore: redo reinstalls copies of the edited state instead of adding or
        // removing the frames again.
        kind = ePegAddRemoveExposureRestore;
        BackupAllFunctions(r, peg);
        // Here duration holds the start frame and startFrame the duration. The restore case in
        // apply reads them crosswise too, so change both places or neither.
        r.duration = peg->GetStartFrame();
        r.startFrame = peg->GetPegDuration();
        // The loop settings too: adding frames to a looping peg changes them.
        r.flag2 = true;
        r.flag1 = peg->GetLoopFlag();
        r.loopType = peg->GetLoopType();
        r.value = peg->GetLoopValue();
        break;
    case ePegConstantZ: {
        auto* curve = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath());
        r.flag1 = curve && curve->IsConstantZ();
        break;
    }
    case ePegStretch:
    case ePegStretchRestore:
        // The reverse does not stretch back: its value holds the loop value, not the factor, and
        // start and duration were rounded. Undo and redo both install copies.
        kind = ePegStretchRestore;
        copyLoopAndRange(r, d, peg);
        BackupAllFunctions(r, peg);
        break;
    case ePegRotationOrientedToPath: r.flag1 = peg->IsRotationOrientedToPath(); break;
    }
    return new DC_UpdatePegCommand(m_project, m_level, kind, r, m_context.GetSceneId());
}

// The observers are told last so that they see the finished state. The caller owns the returned
// command; null comes back only when no peg was found, and the record's functions are freed then
// as well.
UT_Command* DC_UpdatePegCommand::Execute()
{
    m_executed = true;
    AS_PegLevelBase* peg = findPeg();
    if (!peg) {
        // Nothing to apply to: the functions the record holds can never be
        // installed.
        releaseFunctions();
        SetChangedNothing(true);
        return nullptr;
    }
    DC_UpdatePegCommand* reverse = GetReverseCommand(peg);
    apply(peg, reverse);
    releaseFunctions();

    // A peg was found, so the project and its current scene are known to be non-null.
    if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy()) {
        AS_DopeSheetUpdateData data;
        data.m_category = AS_DopeSheetUpdateData::ScenePlanningCategory;
        data.m_kind = static_cast<AS_DopeSheetUpdateData::enNotifKind>(NotificationKind(m_kind));
        data.m_scene = m_project->GetCurrentDopeSheet();
        data.m_level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
        proxy->UpdateAllObserver(nullptr, data);
    }
    return reverse;
}

void DC_UpdatePegCommand::apply(AS_PegLevelBase* peg, const DC_UpdatePegCommand* reverse)
{
    stPegData_t& d = m_data;
    switch (m_kind) {
    case ePegOffset:
        peg->SetOffsetEW(d.offsetEW);
        peg->SetOffsetNS(d.offsetNS);
        peg->SetOffsetFB(d.offsetFB);
        break;
    case ePegLoopFlag: peg->SetLoopFlag(d.flag1); break;
    case ePegLoopType: peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType)); break;
    case ePegLoopValue: peg->SetLoopValue(static_cast<int>(d.value)); break;
    case ePegExtend:
        // A looping peg only gets a new fixed loop length; its own duration and functions stay as
        // they are. Otherwise the duration and the functions present change together. The
        // functions take the length as a short, so it has to stay within 32767.
        if (peg->GetLoopFlag()) {
            peg->ChangeLoopTypeToFixedLength();
            peg->SetLoopValue(d.duration);
        } else {
            const short n = static_cast<short>(d.duration);
            peg->SetPegDuration(d.duration);
            for (CFunctionBase* f : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                                     peg->GetPegScaleNS()})
                if (f)
                    f->ExtendDuration(n, false);
            if (CFunctionBase* v = peg->GetPegVelocity())
                v->ExtendDurationAndScale(n, false);
            for (C3DFunction* p : {peg->GetPegMotionPath(), peg->GetPegPivotPoint()})
                if (p)
                    p->ExtendDuration(n, false);
        }
        break;
    case ePegExtendRestore:
        peg->SetPegDuration(d.duration);
        RestoreAllFunctions(peg);
        if (d.flag3) {
            peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType));
            peg->SetLoopValue(static_cast<int>(d.value));
        }
        break;
    case ePegRotationFunction: {
        Snap snap(peg, kSPRotationAngle, d.noSnap);
        peg->SetPegRotationAngle(take(d.function));
        snap.Done();
        break;
    }
    case ePegSkewFunction: {
        Snap snap(peg, kSPSkewingAngle, d.noSnap);
        peg->SetPegSkewingAngle(take(d.function));
        snap.Done();
        break;
    }
    case ePegScaleNSFunction: {
        Snap snap(peg, kSPScaleNS, d.noSnap);
        peg->SetPegScaleNS(take(d.function));
        adjustVelocity(peg);
        snap.Done();
        break;
    }
    case ePegScaleEWFunction: {
        Snap snap(peg, kSPScaleEW, d.noSnap);
        peg->SetPegScaleEW(take(d.function));
        adjustVelocity(peg);
        snap.Done();
        // The vertical scale gets a copy, not the same pointer, because each slot is deleted
        // separately. The displaced vertical function is freed here, as the reverse holds only the
        // horizontal one.
        if (d.flag1) {
            CFunctionBase* old = peg->GetPegScaleNS();
            peg->SetPegScaleNS(copyOf(peg->GetPegScaleEW()));
            delete old;
        }
        break;
    }
    case ePegVelocityFunction:
        peg->SetPegVelocity(take(d.function));
        adjustVelocity(peg);
        if (C3DFunction* path = peg->GetPegMotionPath())
            path->MakeDirty();
        break;
    case ePegPivotPath: {
        Snap snap(peg, kSPPivotPoint, d.noSnap);
        peg->SetPegPivotPoint(take(d.path));
        snap.Done();
        break;
    }
    case ePegRotationRestore: peg->SetPegRotationAngle(take(d.function)); break;
    case ePegSkewRestore: peg->SetPegSkewingAngle(take(d.function)); break;
    case ePegScaleNSRestore:
        RestoreVeloFunction(peg);
        peg->SetPegScaleNS(take(d.function));
        break;
    case ePegScaleEWRestore:
        RestoreVeloFunction(peg);
        peg->SetPegScaleEW(take(d.function));
        if (d.flag1) {
            CFunctionBase* old = peg->GetPegScaleNS();
            peg->SetPegScaleNS(copyOf(peg->GetPegScaleEW()));
            delete old;
        }
        break;
    case ePegPivotPathRestore: peg->SetPegPivotPoint(take(d.path)); break;
    case ePegMotionPath: {
        Snap snap(peg, kSPMotionPath, d.noSnap);
        peg->SetPegMotionPath(take(d.path));
        adjustVelocity(peg);
        snap.Done();
        break;
    }
    case ePegMotionPathRestore:
        RestoreVeloFunction(peg);
        peg->SetPegMotionPath(take(d.path));
        break;
    case ePegTransform: {
        peg->SetProportionalScaling(d.flag1);
        // All five answers are collected before the first function is replaced; with one Snap per
        // function, the later questions would be put to a half-changed peg.
        const enSPFunctionType order[] = {kSPMotionPath, kSPRotationAngle, kSPSkewingAngle, kSPScaleNS, kSPScaleEW};
        bool should[5];
        for (int i = 0; i < 5; ++i)
            should[i] = peg->ShouldSnapLastFrame(order[i]);
        peg->SetPegMotionPath(take(d.motionPath));
        peg->SetPegRotationAngle(take(d.rotation));
        peg->SetPegSkewingAngle(take(d.skewing));
        peg->SetPegScaleEW(take(d.scaleEW));
        peg->SetPegScaleNS(take(d.scaleNS));
        if (!d.noSnap)
            for (int i = 0; i < 5; ++i)
                if (should[i])
                    peg->SnapLastFrame(order[i]);
        adjustVelocity(peg);
        break;
    }
    case ePegTransformRestore:
        peg->SetProportionalScaling(d.flag1);
        peg->SetPegMotionPath(take(d.motionPath));
        peg->SetPegRotationAngle(take(d.rotation));
        peg->SetPegSkewingAngle(take(d.skewing));
        peg->SetPegScaleEW(take(d.scaleEW));
        peg->SetPegScaleNS(take(d.scaleNS));
        RestoreVeloFunction(peg);
        break;
    case ePegStaticScaleEW:
        peg->SetPegStaticScaleEW(d.value);
        // With proportional scaling on, both axes receive the same number: 1.5 here makes both
        // 1.5.
        if (peg->GetProportionalScaling())
            peg->SetPegStaticScaleNS(d.value);
        break;
    case ePegStaticScaleNS:
        peg->SetPegStaticScaleNS(d.value);
        if (peg->GetProportionalScaling())
            peg->SetPegStaticScaleEW(d.value);
        break;
    case ePegStaticRotation: peg->SetPegStaticRotation(d.value); break;
    case ePegStaticSkewing: peg->SetPegStaticSkewing(d.value); break;
    case ePegKeepProportions:
        peg->SetProportionalScaling(d.flag1);
        if (d.flag1) {
            peg->SetPegStaticScaleEW(peg->GetPegStaticScaleNS());
            CFunctionBase* old = peg->GetPegScaleNS();
            peg->SetPegScaleNS(copyOf(peg->GetPegScaleEW()));
            // The reverse took the old vertical scale when it turned
            // proportional scaling on; otherwise nobody holds it.
            if (!reverse || reverse->m_data.scaleNS != old)
                delete old;
        } else {
            peg->SetPegStaticScaleEW(d.value);
            if (d.scaleNS) {
                CFunctionBase* old = peg->GetPegScaleNS();
                peg->SetPegScaleNS(take(d.scaleNS));
                delete old;
            }
        }
        break;
    case ePegRetime: applyRetime(peg); break;
    case ePegRetimeRestore:
    case ePegStretchRestore:
        // Looping is off while start, duration, functions and loop settings are put back; the
        // recorded flag goes in last, when everything it applies to is in place.
        peg->SetLoopFlag(false);
        peg->SetStartFrame(d.startFrame);
        peg->SetPegDuration(d.duration);
        RestoreAllFunctions(peg);
        peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType));
        peg->SetLoopValue(static_cast<int>(d.value));
        peg->SetLoopFlag(d.flag3);
        break;
    case ePegStartDuration:
        peg->SetStartFrame(d.startFrame);
        peg->SetPegDuration(d.duration);
        break;
    case ePegUnassigned: break;
    case ePegPivotType: peg->SetPivotAppliesToScaling(d.flag1); break;
    case ePegClear: applyClear(peg); break;
    case ePegClearRestore: applyClearRestore(peg); break;
    case ePegClearKey: {
        // Keys are addressed relative to the peg's first frame: frame 12 on a peg starting at 5 is
        // position 7. The flags select the motion path, the pair of rotation and skew, and the
        // pair of scales.
        const double r = d.frame - peg->GetStartFrame();
        if (d.flag1)
            if (C3DFunction* p = peg->GetPegMotionPath())
                p->ClearKeyPoint(r);
        if (d.flag2) {
            if (CFunctionBase* f = peg->GetPegRotationAngle())
                f->ClearKeyPoint(r);
            if (CFunctionBase* f = peg->GetPegSkewingAngle())
                f->ClearKeyPoint(r);
        }
        if (d.flag3) {
            if (CFunctionBase* f = peg->GetPegScaleEW())
                f->ClearKeyPoint(r);
            if (CFunctionBase* f = peg->GetPegScaleNS())
                f->ClearKeyPoint(r);
        }
        break;
    }
    case ePegClearKeyRestore: RestoreAllFunctions(peg); break;
    case ePegGroupOnExport: peg->SetGroupOnExport(d.flag1); break;
    case ePegAddCompositeForGroup: peg->SetAddCompositeForGroup(d.flag1); break;
    case ePegAddRemoveExposure: applyAddRemoveExposure(peg); break;
    case ePegAddRemoveExposureRestore:
        RestoreAllFunctions(peg);
        peg->SetStartFrame(d.duration);
        peg->SetPegDuration(d.startFrame);
        if (d.flag2) {
            peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType));
            peg->SetLoopValue(static_cast<int>(d.value));
            peg->SetLoopFlag(d.flag1);
        }
        break;
    case ePegConstantZ:
        if (auto* curve = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath()))
            curve->SetConstantZ(d.flag1);
        break;
    case ePegStretch: applyStretch(peg); break;
    case ePegRotationOrientedToPath: peg->SetRotationOrientedToPath(d.flag1); break;
    }
}

// value2 picks between two edits. A shift other than 0 moves the key frames through the common
// level and skips the ChangeDuration calls; with 0, a new duration is passed to every function
// present.
void DC_UpdatePegCommand::applyRetime(AS_PegLevelBase* peg)
{
    const stPegData_t& d = m_data;
    peg->SetLoopFlag(false);
    peg->SetStartFrame(d.startFrame);
    // Has to be compared before SetPegDuration overwrites the old duration, or the functions below
    // would never be told of the change.
    const bool changed = d.duration != peg->GetPegDuration();
    if (changed)
        peg->SetPegDuration(d.duration);
    const int k = static_cast<int>(d.value2);
    if (k != 0) {
        if (AS_CommonPegLevel* common = commonOf(peg))
            common->shiftAllKeyFrames(k);
    } else if (changed) {
        const short n = static_cast<short>(d.duration);
        for (CFunctionBase* f : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                                 peg->GetPegScaleNS()})
            if (f)
                f->ChangeDuration(n, false, d.flag1, d.flag2);
        if (CFunctionBase* v = peg->GetPegVelocity())
            v->ChangeDuration(n, true, d.flag1, d.flag2);
        for (C3DFunction* p : {peg->GetPegMotionPath(), peg->GetPegPivotPoint()})
            if (p)
                p->ChangeDuration(n, d.flag1, d.flag2);
    }
    peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType));
    peg->SetLoopValue(static_cast<int>(d.value));
    // The loop flag goes on only where the loop value differs from the plain range. For start 5
    // and duration 10, type 1 compares with the last frame, 5 + 10 - 1 = 14, and type 2 with the
    // length 10; a value of 20 turns looping on in both. Type 0 needs a value above 1. Adding 0.5
    // rounds a positive value to the nearest frame.
    const int r = static_cast<int>(d.value + 0.5);
    if ((d.loopType == 1 && r != d.startFrame + d.duration - 1) || (d.loopType == 2 && r != d.duration) ||
        (d.loopType == 0 && r > 1))
        peg->SetLoopFlag(true);
    makePegDirty(*peg);
}

// n frames are added at frame F, or removed when n is negative; rel is F counted from the peg's
// first frame. An F before the peg moves its start, one inside its duration moves points and
// changes the length, and one in the looped part beyond changes just the loop length.
void DC_UpdatePegCommand::applyAddRemoveExposure(AS_PegLevelBase* peg)
{
    const int F = m_data.frame;
    int n = m_data.duration;
    int rel = F - peg->GetStartFrame();
    const bool atEnd = peg->LastPegFrame() == F;
    if (rel < 0) {
        peg->SetStartFrame(std::max(peg->GetStartFrame() + n, F));
        // A removal can reach through the gap before the peg into the peg itself. With start 10, F
        // 7 and n -5 the start becomes 7, which uses up three frames; n becomes -2 and rel 0, so
        // two more are cut from the peg's beginning. With n -2 the gap absorbs everything and n
        // becomes 0.
        if (n < 0) {
            const int n0 = n, rel0 = rel;
            n = std::min(n0 - rel0, 0);
            rel = std::min(rel0 - n0, 0);
        }
    }
    if (rel >= 0 && n != 0 && rel < peg->GetPegDuration()) {
        const bool lastIsF = peg->LastPegFrame() == F;
        // Offsets one function's points by n from position rel + dd. When adding, that is the
        // position after F. When removing, it is F itself, unless F holds a key, the next position
        // holds none and F is not the last frame. With rel 4, n 3 starts at 5; n -2 starts at 4,
        // or at 5 when only 4 has a key.
        auto shiftFrom = [&](auto* f) {
            if (!f)
                return;
            int dd = n > 0 ? 1 : 0;
            if (!lastIsF && f->IsKeyPoint(rel) && !f->IsKeyPoint(rel + 1))
                dd = 1;
            f->OffsetPoints(rel + dd, n);
        };
        shiftFrom(peg->GetPegMotionPath());
        shiftFrom(peg->GetPegPivotPoint());
        shiftFrom(peg->GetPegScaleEW());
        shiftFrom(peg->GetPegScaleNS());
        shiftFrom(peg->GetPegSkewingAngle());
        shiftFrom(peg->GetPegRotationAngle());
        shiftFrom(peg->GetPegVelocity());
        if (atEnd && n > 0) {
            for (C3DFunction* p : {peg->GetPegMotionPath(), peg->GetPegPivotPoint()})
                if (p)
                    p->InsertFunctionRange(p, rel, 1, rel + 1, false, true, 0, 0, 0);
            for (CFunctionBase* f : {peg->GetPegScaleEW(), peg->GetPegScaleNS(), peg->GetPegSkewingAngle(),
                                     peg->GetPegRotationAngle()})
                if (f)
                    f->InsertFunctionRange(f, rel, 1, rel + 1, false, true, 0, 1.0f);
        }
        // A removal cannot cut the part before rel: duration 10 with rel 6 and n -8 gives 6, not
        // 2.
        const int newDuration = std::max(peg->GetPegDuration() + n, rel);
        if (peg->GetLoopFlag()) {
            peg->ChangeLoopTypeToFixedLength();
            // Must precede SetPegDuration, as the difference needs the old duration. A loop value
            // of 30 on a peg going from 10 frames to 6 becomes 26.
            peg->SetLoopValue(peg->GetLoopValue() + newDuration - peg->GetPegDuration());
        }
        peg->SetPegDuration(newDuration);
        if (AS_CommonPegLevel* common = commonOf(peg))
            common->ResequenceFunctions(newDuration, true);
    } else if (rel >= 0 && n != 0) {
        // F lies past the peg's own frames but within its looped range: no points move, and the
        // loop value is kept from falling below the peg's duration.
        if (rel < peg->PegRange() && peg->GetLoopFlag()) {
            peg->ChangeLoopTypeToFixedLength();
            peg->SetLoopValue(std::max(peg->GetLoopValue() + n, peg->GetPegDuration()));
        }
    }
}

// Scales the peg in time by f around frame a, then moves it by k frames. With start 5, 10 frames,
// a 1, f 2 and k 0, the start becomes (5 - 1) * 2 + 1 = 9 and the last frame (14 - 1) * 2 + 1 =
// 27, which makes 19 frames. A range of 10 gives a loop length of 9 * 2 + 1 = 19.
void DC_UpdatePegCommand::applyStretch(AS_PegLevelBase* peg)
{
    const stPegData_t& d = m_data;
    const int a = d.startFrame;
    const double f = d.value;
    const int k = static_cast<int>(d.value2);
    // Computed before the loop flag and the duration change, so that the range is the old one. The
    // steps between frames are scaled, not the frame count, hence minus 1 before and plus 1 after.
    const int newLoop = static_cast<int>((peg->PegRange() - 1.0) * f + 0.5) + 1;
    const int s0 = peg->GetStartFrame();
    const int d0 = peg->GetPegDuration();
    const int newStart = static_cast<int>((s0 - a) * f + a + 0.5) + k;
    peg->SetLoopFlag(false);
    peg->SetStartFrame(newStart);
    const double end = (s0 + d0 - a - 1) * f + 0.5 + a + k;
    peg->SetPegDuration(static_cast<int>(end - newStart + 1.0));
    // s0 - a is the distance of the peg's old first frame from the fixed frame a, so the saved
    // start is used although the peg already has its new one. Functions without points are
    // skipped.
    for (CFunctionBase* fn : {peg->GetPegRotationAngle(), peg->GetPegSkewingAngle(), peg->GetPegScaleEW(),
                              peg->GetPegScaleNS(), peg->GetPegVelocity()})
        if (fn && fn->GetPointCount() > 0)
            fn->StretchDuration(f, s0 - a);
    for (C3DFunction* p : {peg->GetPegMotionPath(), peg->GetPegPivotPoint()})
        if (p && p->GetPointCount() > 0)
            p->StretchDuration(f, s0 - a);
    peg->SetLoopType(static_cast<AS_PegLevelBase::enPegLoopTypes_t>(d.loopType));
    peg->SetLoopValue(newLoop);
    if (d.loopType == 2 && peg->GetPegDuration() != newLoop)
        peg->SetLoopFlag(true);
    makePegDirty(*peg);
}

// May delete the live functions because the reverse of ePegClear holds copies. Deleting null does
// nothing, and each slot is set to null at once, so InitializePegCommon finds no freed function in
// the peg.
void DC_UpdatePegCommand::applyClear(AS_PegLevelBase* peg)
{
    delete peg->GetPegRotationAngle();
    peg->SetPegRotationAngle(nullptr);
    delete peg->GetPegSkewingAngle();
    peg->SetPegSkewingAngle(nullptr);
    delete peg->GetPegScaleEW();
    peg->SetPegScaleEW(nullptr);
    delete peg->GetPegScaleNS();
    peg->SetPegScaleNS(nullptr);
    delete peg->GetPegVelocity();
    peg->SetPegVelocity(nullptr);
    delete peg->GetPegMotionPath();
    peg->SetPegMotionPath(nullptr);
    delete peg->GetPegPivotPoint();
    peg->SetPegPivotPoint(nullptr);
    if (AS_CommonPegLevel* common = commonOf(peg))
        common->InitializePegCommon(0, true);
    peg->SetStartFrame(0);
    peg->SetPegStaticRotation(0);
    peg->SetPegStaticSkewing(0);
    peg->SetPegStaticScaleEW(1.0);
    peg->SetPegStaticScaleNS(1.0);
    peg->SetOffsetEW(0);
    peg->SetOffsetNS(0);
    peg->SetOffsetFB(0);
    peg->SetVelocityScalingLink(false);
    peg->SetPivotAppliesToScaling(false);
    peg->SetProportionalScaling(false);
}

// Reads the record as the ePegClear case of GetReverseCommand filled it. The common level is
// initialised first, with the old duration from startFrame, so that the values set afterwards are
// the ones that remain.
void DC_UpdatePegCommand::applyClearRestore(AS_PegLevelBase* peg)
{
    const stPegData_t& d = m_data;
    if (AS_CommonPegLevel* common = commonOf(peg))
        common->InitializePegCommon(d.startFrame, false);
    peg->SetStartFrame(d.frame);
    RestoreAllFunctions(peg);
    peg->SetPegStaticRotation(d.value);
    peg->SetPegStaticSkewing(d.value2);
    peg->SetPegStaticScaleEW(d.staticScaleEW);
    peg->SetPegStaticScaleNS(d.staticScaleNS);
    peg->SetOffsetEW(d.offsetEW);
    peg->SetOffsetNS(d.offsetNS);
    peg->SetOffsetFB(d.offsetFB);
    peg->SetVelocityScalingLink(d.flag1);
    peg->SetPivotAppliesToScaling(d.flag2);
    peg->SetProportionalScaling(d.duration != 0);
}

// Extends the peg to cover a frame counted from its start and carries the change out at once. The
// caller owns the returned reverse. When the peg has frames, a position already inside it needs no
// change and gives null.
UT_Command* DC_UpdatePegCommand::fixPegStartNDuration(AS_PegLevelBase* peg, int frame, CAnimationSetObj* project)
{
    if (!peg || !project || !project->GetCurrentDopeSheet())
        return nullptr;
    const int S = peg->GetStartFrame();
    const int D = peg->GetPegDuration();
    int start, duration;
    if (D == 0) {
        start = frame;
        duration = 1;
    } else if (frame + 1 > D) {
        // Growth at the end: position 12 on a peg of 10 frames gives duration 13 with the start
        // unchanged, and so takes the ePegStartDuration route below, which leaves the functions
        // alone.
        start = S;
        duration = frame + 1;
    } else if (frame < 0) {
        // Growth at the front: position -3 on a peg of 10 frames starting at 5 gives start 2 and
        // duration 13.
        start = S + frame;
        duration = D - frame;
    } else {
        return nullptr;
    }
    stPegData_t data;
    enPegDataType kind;
    if (start != S) {
        kind = ePegRetime;
        data.startFrame = start;
        data.duration = duration;
        // Type 2 with a value equal to the duration keeps applyRetime from turning the loop flag
        // on.
        data.loopType = 2;
        data.value = duration;
        // Keys are counted from the start, so moving the start earlier would carry them along. For
        // position -3 the shift is 3, which makes up for the earlier start.
        data.value2 = -frame;
        data.flag1 = false;
        data.flag2 = true;
    } else if (D < duration) {
        kind = ePegStartDuration;
        data.startFrame = start;
        data.duration = duration;
    } else {
        return nullptr;
    }
    DC_UpdatePegCommand command(project, peg->GetLevelId(), kind, data,
                                project->GetCurrentDopeSheet()->GetDopeSheetId());
    return command.Execute();
}
