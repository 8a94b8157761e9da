/*
 * Adds, deletes and evens out keyframes on a peg's functions and paths, counting frames from the
 * peg's start. The entry points that take a level find its peg, edit duplicates of the chosen
 * functions and install them through update commands that run at once. The reverses of those
 * commands gather in one complex command, which the caller receives as the undo step. Since the
 * changes take effect immediately, later steps such as fitting the peg's range read the peg as
 * already edited. SetConstantInterval works the other way: it adds commands that have not run yet
 * to a complex command supplied by the caller.
 */
#include "scenetools/SP_Keyframe.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <algorithm>

namespace {

using Kind = DC_UpdatePegCommand::enPegDataType;

bool linearPref()
{
    // Without a preferences object the answer is false, so new keys are then added as neither
    // linear nor constant.
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_useLinearSpline;
}

bool constantPref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

AS_DopeSheetId currentSceneId(CAnimationSetObj* project)
{
    // Id 0 stands in when there is no project or no current scene, so a command can still be
    // constructed.
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(0);
}

void runCommand(AS_PegLevelBase* peg, const DC_UpdatePegCommand::stPegData_t& data, Kind kind,
                UT_ComplexCommand* complex)
{
    // The command lives on the stack and runs here; what goes into the complex command is its
    // reverse, not the change itself. By the time this returns, the peg already holds the new data
    // and the executed command has handed over its functions.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    DC_UpdatePegCommand command(project, peg->GetLevelId(), kind, data, currentSceneId(project));
    complex->AddCommand(command.Execute());
}

void Execute(AS_PegLevelBase* peg, CFunctionBase* copy, Kind kind, bool noSnap, UT_ComplexCommand* complex)
{
    // The copy travels in the record's function field, while the overload for paths below uses the
    // path field. In both, the command owns the copy from here on, so the caller must not delete
    // it or go on editing it.
    DC_UpdatePegCommand::stPegData_t data;
    data.function = copy;
    data.flag1 = false;
    data.noSnap = noSnap;
    runCommand(peg, data, kind, complex);
}

void Execute(AS_PegLevelBase* peg, C3DFunction* copy, Kind kind, bool noSnap, UT_ComplexCommand* complex)
{
    DC_UpdatePegCommand::stPegData_t data;
    data.path = copy;
    data.flag1 = false;
    data.noSnap = noSnap;
    runCommand(peg, data, kind, complex);
}

void SetConstantInterval(AS_PegLevelBase* peg, CFunctionBase* function, Kind kind, int frame, bool constant,
                         UT_ComplexCommand* complex)
{
    // Flags the key that governs the frame on a duplicate, leaving the peg's own function as it
    // is. A missing function, no key for the frame or a key numbered -1 adds nothing to the
    // complex command.
    if (!function)
        return;
    CFunctionPoint* key = function->GetSegmentKeyPoint(frame);
    if (!key || key->GetPointNumber() == -1)
        return;
    CFunctionBase* copy = function->Duplicate(true);
    copy->SetConstantKeyFrame(key->GetPointNumber(), constant);
    DC_UpdatePegCommand::stPegData_t data;
    data.function = copy;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    // Unlike runCommand, this stores the command itself without executing it. The peg changes only
    // once the complex command is executed, and until then the duplicate belongs to the stored
    // command.
    complex->AddCommand(new DC_UpdatePegCommand(project, peg->GetLevelId(), kind, data, currentSceneId(project)));
}

void notifyPeg(AS_PegLevelBase* peg)
{
    // Sent once, after the whole edit, so observers see the finished peg. Without a project or a
    // proxy there is nobody to tell and the edit stands unannounced.
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    AS_DopeSheetNotifProxy* proxy = project ? project->GetDopeSheetNotifProxy() : nullptr;
    if (!proxy)
        return;
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::ScenePlanningCategory;
    data.m_kind = static_cast<AS_DopeSheetUpdateData::enNotifKind>(30);
    data.m_scene = project->GetCurrentDopeSheet();
    data.m_level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
    proxy->UpdateAllObserver(nullptr, data);
}

// The peg at an index of the global iterator's composition order.
AS_PegLevelBase* pegAt(int level)
{
    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    // Negative levels are turned away before the cast to unsigned, which would make them huge
    // indexes. A level that is not a peg also gives null, through the dynamic_cast.
    if (!order || level < 0)
        return nullptr;
    return dynamic_cast<AS_PegLevelBase*>(order->GetLevelPtr(static_cast<unsigned>(level)));
}

// The index of the key at a frame (keys are sorted by frame), -1 when none.
template <class List>
int indexAtFrame(const List& list, double frame)
{
    // The search lands on the first key not before the frame, and the equality test then rejects a
    // later one. With keys at 0, 10 and 20, frame 10 gives 1, while 11 lands on 20 and gives -1,
    // as does 25, which runs off the end.
    auto it = std::lower_bound(list.begin(), list.end(), frame,
                               [](const auto* p, double f) { return p->GetFrame() < f; });
    return it != list.end() && (*it)->GetFrame() == frame ? static_cast<int>(it - list.begin()) : -1;
}

// Places a handle on its key so the curve leaves or enters the key flat.
void collapse(CFunctionPoint* key, bool left, bool right)
{
    // Either handle may be absent, in which case that side is left alone.
    if (left)
        if (CUIControlPoint* h = key->GetLeftControlPoint())
            h->SetPosition(key->GetFrame(), key->GetValue());
    if (right)
        if (CUIControlPoint* h = key->GetRightControlPoint())
            h->SetPosition(key->GetFrame(), key->GetValue());
}

// Null passes straight through, which lets editCopy skip functions the peg does not have.
CFunctionBase* copyOf(CFunctionBase* f) { return f ? f->Duplicate(true) : nullptr; }
C3DFunction* copyOf(C3DFunction* p) { return p ? p->Duplicate(true) : nullptr; }

// Edits a copy of a peg's function or path and records the change; nothing when the peg has none.
template <class Function, class Edit>
void editCopy(AS_PegLevelBase* peg, Function* function, Kind kind, bool noSnap, UT_ComplexCommand* complex,
              Edit&& edit)
{
    // Editing a duplicate keeps the peg's current function intact for the reverse command. The
    // edit must be complete before Execute, because the duplicate belongs to the command and then
    // to the peg from that call on.
    Function* copy = copyOf(function);
    if (!copy)
        return;
    edit(copy);
    Execute(peg, copy, kind, noSnap, complex);
}

} // namespace

// ---- one function ----

void SP_Keyframe::AddKeyframeToFunction(CFunctionBase* fn, int f, bool before, bool after, bool)
{
    // Keys frame f and, on request, pins the frames next to it so the pose at f does not blend
    // into its neighbours. With keys of value 0 at frame 0 and 10 at frame 20, keying frame 10
    // with both sides adds value 0 at frame 9 and value 10 at frame 11. The curve then holds 0 up
    // to 9 and 10 from 11 on.
    if (!fn)
        return;
    // The new key takes the value the curve already has at f, so the value at that frame does not
    // change.
    if (!fn->IsKeyPoint(f))
        fn->AddPoint(linearPref(), constantPref(), f, fn->ValueAt(f), true);
    CFunctionPointList& list = fn->GetPointList();
    int i = indexAtFrame(list, f);
    if (i < 0)
        return;
    if (after && i + 1 < static_cast<int>(list.size())) {
        CFunctionPoint* next = list[static_cast<size_t>(i) + 1];
        // A key is added only if there is a gap: when the next key already sits at f + 1 it does
        // the job itself, and adding another would land on the same frame.
        if (next->GetFrame() > f + 1) {
            // The value is read before AddPoint, because inserting changes the list that next was
            // taken from. The indexes are looked up again afterwards for the same reason.
            const double value = next->GetValue();
            fn->AddPoint(linearPref(), constantPref(), f + 1, value, true);
            i = indexAtFrame(list, f);
            const int added = indexAtFrame(list, f + 1);
            // All handles between f and the old next key are flattened. Otherwise the curve could
            // bulge between the added key and the next one although both hold the same value.
            collapse(list[static_cast<size_t>(i)], false, true);
            collapse(list[static_cast<size_t>(added)], true, true);
            collapse(list[static_cast<size_t>(added) + 1], true, false);
        }
    }
    // Looked up afresh, since the list may have grown above. The steps below mirror the ones for
    // the following side, and there the insertion at f - 1 moves the key at f up by one.
    i = indexAtFrame(list, f);
    if (before && i > 0) {
        CFunctionPoint* previous = list[static_cast<size_t>(i) - 1];
        if (previous->GetFrame() < f - 1) {
            const double value = previous->GetValue();
            fn->AddPoint(linearPref(), constantPref(), f - 1, value, true);
            i = indexAtFrame(list, f);
            const int added = indexAtFrame(list, f - 1);
            collapse(list[static_cast<size_t>(i)], true, false);
            collapse(list[static_cast<size_t>(added)], true, true);
            collapse(list[static_cast<size_t>(added) - 1], false, true);
        }
    }
}

void SP_Keyframe::AddKeyframeToFunction(C3DFunction* path, int f, bool before, bool after, bool constantKey)
{
    // Does for a path what the overload above does for a function, with two differences: the key
    // at f takes its constant flag from the caller instead of the preferences, and no handles are
    // flattened. An added side key copies both position and constant flag from the neighbour whose
    // pose it extends.
    if (!path)
        return;
    short index = 0;
    if (!path->IsKeyPoint(f))
        path->AddPoint(constantKey, path->ValueAt(f), f, index, true, false, 0);
    C3DFunctionPointList& list = path->GetPointList();
    int i = indexAtFrame(list, f);
    if (i < 0)
        return;
    if (after && i + 1 < static_cast<int>(list.size())) {
        const C3DFunctionPoint* next = list[static_cast<size_t>(i) + 1];
        if (next->GetFrame() > f + 1) {
            const C3DPoint position = next->GetPosition();
            path->AddPoint(next->IsConstant(), position, f + 1, index, true, false, 0);
        }
    }
    i = indexAtFrame(list, f);
    if (before && i > 0) {
        const C3DFunctionPoint* previous = list[static_cast<size_t>(i) - 1];
        if (previous->GetFrame() < f - 1) {
            const C3DPoint position = previous->GetPosition();
            path->AddPoint(previous->IsConstant(), position, f - 1, index, true, false, 0);
        }
    }
}

void SP_Keyframe::UniformKeyframeToFunction(CFunctionBase* fn, int f, bool backward, bool forward)
{
    // Spreads the value at f outwards until the first key that differs. With keys 0:5, 10:5, 20:8
    // and 30:2 and f = 0, going forward removes the key at 10 as redundant, moves the one at 20 to
    // value 5 and stops. The key at 30 keeps its 2.
    if (!fn)
        return;
    if (!fn->IsKeyPoint(f))
        fn->AddPoint(linearPref(), constantPref(), f, fn->ValueAt(f), true);
    CFunctionPointList& list = fn->GetPointList();
    if (indexAtFrame(list, f) < 0)
        return;
    const double V = list[static_cast<size_t>(indexAtFrame(list, f))]->GetValue();
    if (forward) {
        for (;;) {
            // The index is found again on every pass because RemovePoint shortens the list.
            const int k = indexAtFrame(list, f);
            if (k + 1 >= static_cast<int>(list.size()))
                break;
            CFunctionPoint* next = list[static_cast<size_t>(k) + 1];
            if (next->GetValue() != V) {
                // The differing key keeps its frame and takes only the value V. Flattening the two
                // facing handles then makes the whole interval constant, not just its ends.
                double value = V, frame = next->GetFrame();
                fn->MovePoint(next->GetPointNumber(), value, frame);
                collapse(list[static_cast<size_t>(k) + 1], true, false);
                collapse(list[static_cast<size_t>(k)], false, true);
                break;
            }
            // An equal key is removed only when another follows it, so the function's last key
            // survives and its extent does not shrink.
            if (k + 2 >= static_cast<int>(list.size()))
                break;
            fn->RemovePoint(next->GetPointNumber());
        }
    }
    if (backward) {
        for (;;) {
            // Walking backward, each removal lowers the index of the key at f, so a stored index
            // would soon point at the wrong key.
            const int k = indexAtFrame(list, f);
            if (k <= 0)
                break;
            CFunctionPoint* previous = list[static_cast<size_t>(k) - 1];
            if (previous->GetValue() != V) {
                double value = V, frame = previous->GetFrame();
                fn->MovePoint(previous->GetPointNumber(), value, frame);
                collapse(list[static_cast<size_t>(k) - 1], false, true);
                collapse(list[static_cast<size_t>(k)], true, false);
                break;
            }
            // The first key stays even when its value equals V, for the same reason as the last
            // one going forward.
            if (k - 1 == 0)
                break;
            fn->RemovePoint(previous->GetPointNumber());
        }
    }
}

namespace {
// Compares exactly, without tolerance, so positions that differ only by rounding count as
// different and end the walk in UniformKeyframeTo3DFunction.
bool samePosition(const C3DPoint& a, const C3DPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
} // namespace

void SP_Keyframe::UniformKeyframeTo3DFunction(C3DFunction* path, int f, bool backward, bool forward)
{
    // Follows the same walk as UniformKeyframeToFunction, but the first key at another position is
    // handled by its time lock. A locked key is moved to position K at its own frame; an unlocked
    // one going forward is removed. Either way the walk ends there.
    if (!path)
        return;
    short index = 0;
    if (!path->IsKeyPoint(f))
        path->AddPoint(false, path->ValueAt(f), f, index, true, false, 0);
    C3DFunctionPointList& list = path->GetPointList();
    if (indexAtFrame(list, f) < 0)
        return;
    const C3DPoint K = list[static_cast<size_t>(indexAtFrame(list, f))]->GetPosition();
    if (forward) {
        for (;;) {
            const int k = indexAtFrame(list, f);
            if (k + 1 >= static_cast<int>(list.size()))
                break;
            C3DFunctionPoint* next = list[static_cast<size_t>(k) + 1];
            const bool last = k + 2 >= static_cast<int>(list.size());
            if (samePosition(next->GetPosition(), K)) {
                if (last)
                    break;
                path->RemovePoint(next->GetPointNumber());
                continue;
            }
            if (next->GetLockedInTime()) {
                double frame = next->GetFrame();
                path->MovePoint(next->GetPointNumber(), K, frame);
            } else {
                path->RemovePoint(next->GetPointNumber());
            }
            break;
        }
    }
    if (backward) {
        for (;;) {
            const int k = indexAtFrame(list, f);
            if (k <= 0)
                break;
            C3DFunctionPoint* previous = list[static_cast<size_t>(k) - 1];
            const bool first = k - 1 == 0;
            if (samePosition(previous->GetPosition(), K)) {
                if (first)
                    break;
                path->RemovePoint(previous->GetPointNumber());
                continue;
            }
            if (previous->GetLockedInTime()) {
                double frame = previous->GetFrame();
                // An unlocked key at another position is removed unless it is the path's first
                // key, which stays where it is.
                path->MovePoint(previous->GetPointNumber(), K, frame);
            } else if (!first) {
                path->RemovePoint(previous->GetPointNumber());
            }
            break;
        }
    }
}

// ---- on a peg ----

UT_ComplexCommand* SP_Keyframe::AddKeyFrame(int frame, int level, bool addKey, bool before, bool after, bool motion,
                                            bool rotation, bool scale, bool skew, bool velocity, bool pivot,
                                            bool constantKey)
{
    return AddKeyFrame(frame, frame, level, addKey, before, after, motion, rotation, scale, skew, velocity, pivot,
                       constantKey);
}

UT_ComplexCommand* SP_Keyframe::AddKeyFrame(int firstFrame, int lastFrame, int level, bool addKey, bool before,
                                            bool after, bool motion, bool rotation, bool scale, bool skew,
                                            bool velocity, bool pivot, bool constantKey)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (!project || !project->GetCurrentDopeSheet())
        return nullptr;
    // The selection and position are set on a local copy, so the shared global iterator is not
    // moved by this lookup.
    AS_CellIterator it(static_cast<const AS_CellIterator&>(AS_GlobalCellIteratorObservable));
    it.SetSelection(AS_COVisIdx::SceneGroup, firstFrame, level, lastFrame, level);
    it.SetCurrentPos(firstFrame, AS_COVisIdx(AS_COVisIdx::SceneGroup, level));
    AS_PegLevelBase* peg = it.GetCurrentPegLevelBasePtr();
    if (!peg)
        return nullptr;

    // Nothing can be pinned outside the peg, so the side that falls beyond its range is dropped.
    // For a peg starting at 5, keying frame 5 turns before off and sets atEdge, which later brings
    // in the velocity function. If that leaves nothing to do, the method returns null before
    // allocating anything.
    const int S = peg->GetStartFrame();
    const int D = peg->GetPegDuration();
    bool atEdge = false;
    if (firstFrame <= S) {
        before = false;
        atEdge = true;
    }
    if (lastFrame >= peg->LastPegFrame()) {
        after = false;
        atEdge = true;
    }
    if (!addKey && !before && !after)
        return nullptr;

    // True when the keyed range contains the peg's last frame. A peg starting at 5 with duration
    // 10 ends at 14, so a range of 12 to 14 sets it and 12 to 13 does not.
    const bool noSnap = firstFrame <= S + D - 1 && S + D - 1 <= lastFrame;
    int r0 = firstFrame - S;
    int r1 = lastFrame - S;
    auto* complex = new UT_ComplexCommand;
    // A range beginning before the peg first widens the peg, and this must precede the copies
    // below so that they are counted from the new start. With start 5 and frames 3 to 6, r0 is -2
    // and r1 is 1; after widening they become 0 and 3.
    if (r0 < 0) {
        complex->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, r0, project));
        r1 -= r0;
        r0 = 0;
    }

    // The lambda is generic so that overload resolution picks the function or the path version of
    // AddKeyframeToFunction from the copy's type.
    auto keyRange = [&](auto* copy) {
        for (int f = r0; f <= r1; ++f)
            AddKeyframeToFunction(copy, f, before, after, constantKey);
    };
    auto keyFunction = [&](CFunctionBase* function, Kind kind) {
        editCopy(peg, function, kind, noSnap, complex, keyRange);
    };
    auto keyPath = [&](C3DFunction* path, Kind kind) { editCopy(peg, path, kind, noSnap, complex, keyRange); };
    if (rotation)
        keyFunction(peg->GetPegRotationAngle(), DC_UpdatePegCommand::ePegRotationFunction);
    if (scale) {
        keyFunction(peg->GetPegScaleEW(), DC_UpdatePegCommand::ePegScaleEWFunction);
        keyFunction(peg->GetPegScaleNS(), DC_UpdatePegCommand::ePegScaleNSFunction);
    }
    if (motion)
        keyPath(peg->GetPegMotionPath(), DC_UpdatePegCommand::ePegMotionPath);
    if (skew)
        keyFunction(peg->GetPegSkewingAngle(), DC_UpdatePegCommand::ePegSkewFunction);

    // Velocity is keyed at the last frame of the range only, not at every frame as the others are.
    // An edit at the peg's edge goes through here even if velocity was not asked for, so that the
    // adjoining segment can be reshaped.
    if (velocity || atEdge) {
        editCopy(peg, peg->GetPegVelocity(), DC_UpdatePegCommand::ePegVelocityFunction, noSnap, complex,
                 [&](CFunctionBase* copy) {
                     if (velocity)
                         AddKeyframeToFunction(copy, r1, before, after, constantKey);
                     if (atEdge && !linearPref()) {
                         // Reshaping starts at the key before the one at r1, so key number 3 gives
                         // segment 2, while key 0 is clamped to 0. A negative number skips the
                         // step.
                         const short k = copy->GetKeyPointNumber(r1);
                         if (k >= 0)
                             copy->ReshapeOneSegment(static_cast<short>(std::max(k - 1, 0)), 1);
                     }
                 });
    }
    if (pivot)
        keyPath(peg->GetPegPivotPoint(), DC_UpdatePegCommand::ePegPivotPath);

    // The range must finally hold both ends of what was keyed. The second call reads the start
    // frame again instead of using r1, because the first call may have changed the range.
    complex->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, r0, project));
    if (firstFrame != lastFrame)
        complex->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, lastFrame - peg->GetStartFrame(), project));
    notifyPeg(peg);
    return complex;
}

UT_ComplexCommand* SP_Keyframe::DeleteKeyframe(int frame, int level, bool motion, bool rotation, bool scale, bool skew,
                                               bool velocity, bool pivot)
{
    return DeleteKeyframe(frame, frame, level, motion, rotation, scale, skew, velocity, pivot);
}

UT_ComplexCommand* SP_Keyframe::DeleteKeyframe(int firstFrame, int lastFrame, int level, bool motion, bool rotation,
                                               bool scale, bool skew, bool velocity, bool pivot)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    AS_PegLevelBase* peg = project && project->GetCurrentDopeSheet() ? pegAt(level) : nullptr;
    if (!peg)
        return nullptr;
    // A range that misses the peg completely returns null; one that overlaps it partly goes ahead.
    // For a peg on 5 to 14, frames 15 to 20 do nothing, while 12 to 20 clear keys and also count
    // as covering the end.
    const int F = peg->FirstPegFrame();
    const int L = peg->LastPegFrame();
    if (lastFrame < F || firstFrame > L)
        return nullptr;
    const bool coversStart = firstFrame <= F && F <= lastFrame;
    const bool coversEnd = firstFrame <= L && L <= lastFrame;
    const int start = peg->GetStartFrame();
    const int r0 = firstFrame - start;
    const int r1 = lastFrame - start;
    auto* complex = new UT_ComplexCommand;

    auto clearRange = [&](auto* copy) {
        for (int f = r0; f <= r1; ++f)
            copy->ClearKeyPoint(f);
    };
    if (motion) {
        // Only the motion path gets a second pass after clearing. It runs inside the same edit, so
        // both changes are undone together.
        editCopy(peg, peg->GetPegMotionPath(), DC_UpdatePegCommand::ePegMotionPath, false, complex,
                 [&](C3DFunction* copy) {
                     clearRange(copy);
                     int s = start;
                     copy->fixMotionPathLooseKeys(s, start);
                 });
    }
    auto clearFunction = [&](CFunctionBase* function, Kind kind) {
        editCopy(peg, function, kind, false, complex, clearRange);
    };
    if (rotation)
        clearFunction(peg->GetPegRotationAngle(), DC_UpdatePegCommand::ePegRotationFunction);
    if (scale) {
        clearFunction(peg->GetPegScaleEW(), DC_UpdatePegCommand::ePegScaleEWFunction);
        clearFunction(peg->GetPegScaleNS(), DC_UpdatePegCommand::ePegScaleNSFunction);
    }
    if (skew)
        clearFunction(peg->GetPegSkewingAngle(), DC_UpdatePegCommand::ePegSkewFunction);
    if (velocity)
        clearFunction(peg->GetPegVelocity(), DC_UpdatePegCommand::ePegVelocityFunction);
    if (pivot)
        editCopy(peg, peg->GetPegPivotPoint(), DC_UpdatePegCommand::ePegPivotPath, false, complex, clearRange);

    // Once keys at an edge are gone, the peg is cut back to the keys that remain. This relies on
    // the edits above having been executed, since the search reads the peg itself. If the common
    // peg level is not of this type, the range is left alone.
    auto* common = dynamic_cast<AS_CommonPegLevel*>(peg->GetCommonPegLevel());
    auto emptyPeg = [&] {
        DC_UpdatePegCommand::stPegData_t data;
        data.startFrame = 0;
        data.duration = 0;
        runCommand(peg, data, DC_UpdatePegCommand::ePegStartDuration, complex);
    };
    // The start takes precedence when the range covers both ends. For a peg on 5 to 14 whose first
    // remaining key is at relative frame 3, the new start is 8 and the duration 14 - 5 - 3 + 1 =
    // 7, so the end stays at 14. The offset -3 goes along in value2. A result of 0 means the start
    // still has a key and nothing is trimmed.
    if (coversStart && common) {
        const int v = common->getRelativeFirstFrameWithKeyFrame(false);
        if (v == -1) {
            emptyPeg();
        } else if (v > 0) {
            DC_UpdatePegCommand::stPegData_t data;
            data.startFrame = F + v;
            data.duration = L - F - v + 1;
            data.loopType = 2;
            data.value = peg->GetLoopFlag() ? peg->GetLoopValue() : data.duration;
            data.value2 = -v;
            data.flag1 = false;
            data.flag2 = true;
            runCommand(peg, data, DC_UpdatePegCommand::ePegRetime, complex);
        }
    } else if (coversEnd && common) {
        // Trimming the end leaves the start in place, so a plain change of duration is enough. For
        // a peg on 5 to 14 with its last key at relative frame 6, the duration becomes 7 and the
        // peg ends at 11.
        const int v = common->getRelativeLastFrameWithKeyFrame(false);
        if (v == -1) {
            emptyPeg();
        } else if (F + v < L) {
            DC_UpdatePegCommand::stPegData_t data;
            data.startFrame = F;
            data.duration = v + 1;
            runCommand(peg, data, DC_UpdatePegCommand::ePegStartDuration, complex);
        }
    }
    notifyPeg(peg);
    return complex;
}

UT_ComplexCommand* SP_Keyframe::UniformKeyframe(int frame, int level, bool backward, bool forward, bool motion,
                                                bool rotation, bool scale)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    AS_PegLevelBase* peg = project && project->GetCurrentDopeSheet() ? pegAt(level) : nullptr;
    if (!peg)
        return nullptr;
    const int F = peg->FirstPegFrame();
    const int L = peg->LastPegFrame();
    if (frame < F || frame > L)
        return nullptr;
    // There is nothing before the first frame or after the last, so those directions are switched
    // off. When neither remains, null is returned and no empty undo step is created.
    backward = backward && frame > F;
    forward = forward && frame < L;
    if (!backward && !forward)
        return nullptr;
    const bool noSnap = frame == L;
    const int f = frame - F;
    auto* complex = new UT_ComplexCommand;
    auto uniformFunction = [&](CFunctionBase* function, Kind kind) {
        editCopy(peg, function, kind, noSnap, complex,
                 [&](CFunctionBase* copy) { UniformKeyframeToFunction(copy, f, backward, forward); });
    };
    if (rotation)
        uniformFunction(peg->GetPegRotationAngle(), DC_UpdatePegCommand::ePegRotationFunction);
    if (scale) {
        uniformFunction(peg->GetPegScaleEW(), DC_UpdatePegCommand::ePegScaleEWFunction);
        uniformFunction(peg->GetPegScaleNS(), DC_UpdatePegCommand::ePegScaleNSFunction);
    }
    if (motion) {
        editCopy(peg, peg->GetPegMotionPath(), DC_UpdatePegCommand::ePegMotionPath, noSnap, complex,
                 [&](C3DFunction* copy) { UniformKeyframeTo3DFunction(copy, f, backward, forward); });
        // Skewing has no flag of its own here: it is evened out only when motion, scale and
        // rotation are all requested.
        if (scale && rotation)
            uniformFunction(peg->GetPegSkewingAngle(), DC_UpdatePegCommand::ePegSkewFunction);
    }
    notifyPeg(peg);
    return complex;
}

void SP_Keyframe::SetConstantInterval(AS_PegLevelBase* peg, int frame, bool constant, bool motion, bool rotation,
                                      bool scale, bool skew, UT_ComplexCommand* complex)
{
    // The complex command belongs to the caller and is only added to. Nothing on the peg changes
    // here, and no notification is sent.
    if (!peg || !complex || frame < 0)
        return;
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    if (motion) {
        C3DFunction* path = peg->GetPegMotionPath();
        C3DFunctionPoint* key = path ? path->GetSegmentKeyPoint(frame) : nullptr;
        if (key) {
            C3DFunction* copy = path->Duplicate(true);
            // The key found above belongs to the peg's own path, so its counterpart in the
            // duplicate is located by frame. Setting the flag on the original key would change the
            // peg outside any undoable command.
            const int i = indexAtFrame(copy->GetPointList(), key->GetFrame());
            if (i >= 0)
                copy->GetPointList()[static_cast<size_t>(i)]->SetConstant(constant);
            DC_UpdatePegCommand::stPegData_t data;
            data.path = copy;
            complex->AddCommand(new DC_UpdatePegCommand(project, peg->GetLevelId(),
                                                        DC_UpdatePegCommand::ePegMotionPath, data,
                                                        currentSceneId(project)));
        }
    }
    // The leading colons reach the file-local helper, which the member of the same name would
    // otherwise hide.
    if (rotation)
        ::SetConstantInterval(peg, peg->GetPegRotationAngle(), DC_UpdatePegCommand::ePegRotationFunction, frame,
                              constant, complex);
    if (scale) {
        ::SetConstantInterval(peg, peg->GetPegScaleNS(), DC_UpdatePegCommand::ePegScaleNSFunction, frame, constant,
                              complex);
        ::SetConstantInterval(peg, peg->GetPegScaleEW(), DC_UpdatePegCommand::ePegScaleEWFunction, frame, constant,
                              complex);
    }
    if (skew)
        ::SetConstantInterval(peg, peg->GetPegSkewingAngle(), DC_UpdatePegCommand::ePegSkewFunction, frame,
                              constant, complex);
}
