// Key and exposure edits of the timeline: keys on the chosen functions of
// pegs and element motions, colour-transform points, constant intervals and
// constant Z, default keys over peg trees, frames of exposure added or
// removed at the current frame. Each is one undo step, none when empty.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/elements/FX_Effects.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_AdvancedColumnateDlg.h"

#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CCatmullCurve.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_EffectCommands.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/SP_Keyframe.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "sheetcommands/cells/DC_AddRemoveExposure.h"
#include "sheetcommands/cells/DC_CellCommands.h"

#include <QApplication>

#include <algorithm>
#include <memory>

namespace {

// Runs a command at once and keeps the reverse it gives.
void runInto(UT_ComplexCommand& complex, UT_Command& command)
{
    // The caller keeps the command, which may live on the stack; only the reverse passes to
    // complex. A null reverse is not added, so edits that did nothing leave complex empty and
    // addUndoIfAny drops it.
    if (UT_Command* reverse = command.Execute())
        complex.AddCommand(reverse);
}

FX_ColorTransform* colourTransformOf(AS_DopeSheetLevelObj* level)
{
    // dynamic_cast passes null through, so a missing element, one that is no effect and an effect
    // of another type all give null.
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    return effect ? dynamic_cast<FX_ColorTransform*>(effect->GetEffect()) : nullptr;
}

bool constantKeyPreference()
{
    // Without preferences the answer is false, so new keys are not constant.
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    return prefs && prefs->m_createConstantKeyFrame;
}

} // namespace

void TL_WebVorlLayerList::GetKeyFunctions(bool& motion, bool& scale, bool& rotation, bool& skew) const
{
    // Everything is keyed unless the tool manager narrows the choice. The flags are set first
    // because there may be no tool manager to fill them in.
    motion = scale = rotation = skew = true;
    if (toolManager())
        toolManager()->HintApplyOnFunction(motion, scale, rotation, skew);
}

void TL_WebVorlLayerList::AddKeyframe()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, true, true, false, false) || targets.empty())
        return;
    AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
    bool motion, scale, rotation, skew;
    GetKeyFunctions(motion, scale, rotation, skew);
    // Kept so that the selection can be put back after the edit, whether or not the edit ended in
    // an undo step.
    const TL_Selection remembered = GetSelection();
    auto complex = std::make_unique<UT_ComplexCommand>();
    // A selection of whole elements would span all their frames, so only the current frame is
    // keyed then. A cell selection is keyed from its top to its bottom frame.
    const bool whole = cursor->IsWholeLevelsSelection();
    const int first = whole ? cursor->GetCurrentFrame() : cursor->GetTopFrame();
    const int last = whole ? cursor->GetCurrentFrame() : cursor->GetBottomFrame();
    for (const AS_COVisIdx& target : targets) {
        const int index = order->GetIdxFromVisIdx(target);
        AS_DopeSheetLevelObj* level = internalLevel(index);
        if (!level)
            continue;
        if (auto* effect = dynamic_cast<AS_EffectLevel*>(level)) {
            // Among the effects only colour transforms can take points. The others are skipped
            // here and must not reach the peg code below.
            if (!colourTransformOf(level))
                continue;
            // The function's first and last frames always hold keys of their own.
            const int start = effect->GetStartFrame();
            for (int f = first; f <= last; ++f) {
                // With a start of 10 and a duration of 20 the ends are frames 10 and 29, so 11 to
                // 28 pass and the command gets f - start, 1 to 18. A duration of 2 or less leaves
                // no frame between the ends.
                if (start < f && f < start + effect->GetFunctionDuration() - 1) {
                    DC_AddColorTransformPointCommand add(GetAnimationSet(), settingsManager(), level->GetLevelId(),
                                                         f - start, currentSceneId());
                    runInto(*complex, add);
                }
            }
            continue;
        }
        // The order here is motion, rotation, scale, skew, while GetKeyFunctions fills motion,
        // scale, rotation, skew. All are bools, so a mix-up would compile and key the wrong
        // functions.
        if (UT_Command* reverse = SP_Keyframe::AddKeyFrame(first, last, index, true, false, false, motion, rotation,
                                                           scale, skew, false, false, constantKeyPreference()))
            complex->AddCommand(reverse);
    }
    // Each change has already been made by now, so the reverses are recorded and not executed.
    addUndoIfAny(complex.release(), trText("Add Keyframe"));
    SetSelection(remembered);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::RemoveKeyframe()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, false, true, false, false) || targets.empty())
        return;
    AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
    bool motion, scale, rotation, skew;
    GetKeyFunctions(motion, scale, rotation, skew);
    const TL_Selection remembered = GetSelection();
    auto complex = std::make_unique<UT_ComplexCommand>();
    const bool whole = cursor->IsWholeLevelsSelection();
    for (const AS_COVisIdx& target : targets) {
        const int index = order->GetIdxFromVisIdx(target);
        AS_DopeSheetLevelObj* level = internalLevel(index);
        if (!level)
            continue;
        if (auto* effect = dynamic_cast<AS_EffectLevel*>(level)) {
            if (!colourTransformOf(level))
                continue;
            const int first = whole ? cursor->GetCurrentFrame() : cursor->GetTopFrame();
            const int last = whole ? cursor->GetCurrentFrame() : cursor->GetBottomFrame();
            const int start = effect->GetStartFrame();
            for (int f = first; f <= last; ++f) {
                // The same limits as in AddKeyframe, here to keep the function's first and last
                // keys from being deleted.
                if (start < f && f < start + effect->GetFunctionDuration() - 1) {
                    // Points are addressed relative to the effect's start: frame 14 of an effect
                    // that starts at 10 is point 4.
                    DC_DeleteColorTransformPointCommand remove(GetAnimationSet(), settingsManager(),
                                                               level->GetLevelId(), f - start, currentSceneId());
                    runInto(*complex, remove);
                }
            }
            continue;
        }
        if (UT_Command* reverse = SP_Keyframe::DeleteKeyframe(cursor->GetTopFrame(), cursor->GetBottomFrame(), index,
                                                              motion, rotation, scale, skew, true, true))
            complex->AddCommand(reverse);
    }
    addUndoIfAny(complex.release(), trText("Remove Keyframe"));
    SetSelection(remembered);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::UniformKeyframe(bool left, bool right)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, false, true, false, false) || targets.empty())
        return;
    AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
    bool motion, scale, rotation, skew;
    GetKeyFunctions(motion, scale, rotation, skew);
    const TL_Selection remembered = GetSelection();
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (const AS_COVisIdx& target : targets) {
        const int index = order->GetIdxFromVisIdx(target);
        // Uses the current frame only, whatever the height of the selection. Skew is fetched
        // because GetKeyFunctions fills all four flags, but this call has no place for it.
        if (UT_Command* reverse = SP_Keyframe::UniformKeyframe(cursor->GetCurrentFrame(), index, left, right, motion,
                                                               rotation, scale))
            complex->AddCommand(reverse);
    }
    addUndoIfAny(complex.release(), trText("Uniform Keyframe"));
    SetSelection(remembered);
    MarkForUpdate(true);
}

// Adds commands to into without running them; the caller executes the whole set.
// SetConstantInterval counts frames from the peg's first one, so frame 15 on a peg that begins at
// 10 is passed as 5.
void TL_WebVorlLayerList::SetConstantKeyframe(const DopeSheetLevelId& level, bool constant, UT_ComplexCommand* into)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !cursor->GetCompositionOrder())
        return;
    const int index = cursor->GetCompositionOrder()->GetIdxFromLevelId(level);
    // An id missing from the order and an element without a peg motion both end as null here and
    // are left out.
    auto* peg = dynamic_cast<AS_PegLevelBase*>(internalLevel(index));
    if (!peg)
        return;
    bool motion, scale, rotation, skew;
    GetKeyFunctions(motion, scale, rotation, skew);
    SP_Keyframe::SetConstantInterval(peg, cursor->GetCurrentFrame() - peg->FirstPegFrame(), constant, motion,
                                     rotation, scale, skew, into);
}

void TL_WebVorlLayerList::OnSetConstantKeyframe(bool constant)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, true, true, false, false) || targets.empty())
        return;
    AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
    const TL_Selection remembered = GetSelection();
    // This command stays owned here: ExecuteCommand is given the plain pointer, whereas
    // addUndoIfAny would take the released one.
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (const AS_COVisIdx& target : targets) {
        AS_DopeSheetLevelObj* level = internalLevel(order->GetIdxFromVisIdx(target));
        if (!level)
            continue;
        const int kind = level->GetLevelType();
        // Drawings, images, pegs and media links are handled; sounds, cameras and effects in the
        // selection are passed over.
        if (kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
            kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink)
            SetConstantKeyframe(level->GetLevelId(), constant, complex.get());
    }
    // The interval commands are built unexecuted: the step runs them.
    if (!complex->IsEmpty() && undoManager())
        undoManager()->ExecuteCommand(complex.get(), trText("Toggle constant interval"));
    SetSelection(remembered);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::OnSetConstantZ(bool value)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, true, false, false, false) || targets.empty())
        return;
    AS_SPCompositionOrder* order = cursor->GetCompositionOrder();
    const TL_Selection remembered = GetSelection();
    auto complex = std::make_unique<UT_ComplexCommand>();
    // The toggle follows the first peg.
    if (auto* first = dynamic_cast<AS_PegLevelObj*>(internalLevel(order->GetIdxFromVisIdx(targets.front())))) {
        // The incoming value counts only if the first target has no such curve. Otherwise the
        // opposite of its state is applied to every selected peg, so a mixed selection ends up
        // uniform. It is read before the loop because the commands there change the pegs at once.
        if (auto* curve = dynamic_cast<CCatmullCurve*>(first->GetPegMotionPath()))
            value = !curve->IsConstantZ();
    }
    for (const AS_COVisIdx& target : targets) {
        auto* peg = dynamic_cast<AS_PegLevelObj*>(internalLevel(order->GetIdxFromVisIdx(target)));
        if (!peg)
            continue;
        DC_UpdatePegCommand::stPegData_t data;
        data.flag1 = value;
        DC_UpdatePegCommand command(GetAnimationSet(), peg->GetLevelId(), DC_UpdatePegCommand::ePegConstantZ, data,
                                    currentSceneId());
        runInto(*complex, command);
    }
    // Unlike the key edits above, the selection is put back only when a step was recorded.
    if (addUndoIfAny(complex.release(), trText("Set Constant Z")))
        SetSelection(remembered);
}

void TL_WebVorlLayerList::AddDefaultKeyframe()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || cursor->IsEmptySelection())
        return;
    auto complex = std::make_unique<UT_ComplexCommand>();
    // Shared by all the walks started below, so a peg that is selected and also lies under a
    // selected peg is keyed once.
    std::vector<int> visited;
    // The walk moves the current position, so it runs on a copy and the shared cursor stays where
    // it is.
    AS_CellIterator walk = *cursor;
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        if (auto* peg = dynamic_cast<AS_PegLevelObj*>(walk.GetCurrentLevelPtr()))
            AddDefaultKeyframe(complex.get(), peg, visited);
    }
    // Nothing has been changed until this point. The walk relies on that, as the indices in
    // visited would go stale if commands ran in between.
    if (!complex->IsEmpty() && undoManager())
        undoManager()->ExecuteCommand(complex.get(), trText("Add Default Keyframe"));
    MarkForUpdate(true);
}

// Goes depth first: it keys the peg, then calls itself for each child that is a peg. Because
// visited is checked on entry, a subtree reached before is not walked again.
void TL_WebVorlLayerList::AddDefaultKeyframe(UT_ComplexCommand* into, AS_PegLevelObj* peg, std::vector<int>& visited)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_SPCompositionOrder* order = cursor ? cursor->GetCompositionOrder() : nullptr;
    if (!order || !peg)
        return;
    const int index = order->GetIdxFromLevelId(peg->GetLevelId());
    if (index < 0 || std::find(visited.begin(), visited.end(), index) != visited.end())
        return;
    visited.push_back(index);
    AddDefaultKeyframeToPeg(into, peg);
    AS_CompositionOrder::ImmediateChildScanner children(*order, index);
    // The scan stops when it reports completion or hands out a negative index, so internalLevel is
    // not asked for an element that does not exist.
    for (int child = order->GetNextChild(children); !children.IsScanComplete() && child >= 0;
         child = order->GetNextChild(children)) {
        // A child that is not a peg is passed over together with whatever hangs below it.
        if (auto* childPeg = dynamic_cast<AS_PegLevelObj*>(internalLevel(child)))
            AddDefaultKeyframe(into, childPeg, visited);
    }
}

// Puts the keys on duplicates of the peg's functions and hands those to a command that is not run
// yet. The live functions stay untouched until AddDefaultKeyframe executes the whole set.
void TL_WebVorlLayerList::AddDefaultKeyframeToPeg(UT_ComplexCommand* into, AS_PegLevelObj* peg)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !peg || !into)
        return;
    // Keys are placed relative to the peg: current frame 12 on a peg that starts at 10 gives f =
    // 2.
    const int f = cursor->GetCurrentFrame() - peg->GetStartFrame();
    DC_UpdatePegCommand::stPegData_t data;
    // What flag1 means depends on the operation: proportional scaling for ePegTransform here,
    // constant Z for ePegConstantZ in OnSetConstantZ. It is filled with the present value so that
    // the transform does not alter it.
    data.flag1 = peg->GetProportionalScaling();
    if (C3DFunction* path = peg->GetPegMotionPath()) {
        C3DFunction* copy = path->Duplicate(true);
        short number = 0;
        copy->MakeKeyPoint(C3DPoint(0, 0, 0), f, number, true, false, 0);
        data.motionPath = copy;
    }
    // Returns null for a function the peg does not have, so the matching field of data stays null
    // as well.
    auto keyed = [f](CFunctionBase* function, double value) -> CFunctionBase* {
        if (!function)
            return nullptr;
        CFunctionBase* copy = function->Duplicate(true);
        copy->MakeKeyPoint(f, value, false, 0, true);
        return copy;
    };
    // The default key is the neutral transform: no offset, rotation or skew, and a scale of 1. A
    // scale keyed at 0 would collapse the element.
    data.rotation = keyed(peg->GetPegRotationAngle(), 0.0);
    data.skewing = keyed(peg->GetPegSkewingAngle(), 0.0);
    data.scaleEW = keyed(peg->GetPegScaleEW(), 1.0);
    data.scaleNS = keyed(peg->GetPegScaleNS(), 1.0);
    // A key on the peg's last frame must not be snapped away.
    data.noSnap = peg->GetStartFrame() + peg->GetPegDuration() - 1 == cursor->GetCurrentFrame();
    into->AddCommand(new DC_UpdatePegCommand(GetAnimationSet(), peg->GetLevelId(), DC_UpdatePegCommand::ePegTransform,
                                             data, currentSceneId()));
}

void TL_WebVorlLayerList::CommonAddRemoveExposure(bool add)
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    AS_COVisIdxCol targets;
    if (!cursor || !GetSelectedLayerRange(targets, true, true, false, false) || targets.empty())
        return;
    // Each target is handled through this copy, which leaves the user's cursor unchanged during
    // the loop.
    AS_CellIterator copy = *cursor;
    const int frame = copy.GetCurrentFrame();
    const AS_DopeSheetId scene = copy.GetDopeSheet() ? copy.GetDopeSheet()->GetDopeSheetId() : currentSceneId();
    const TL_Selection remembered = GetSelection();
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (const AS_COVisIdx& target : targets) {
        // Narrowed to a single cell at the current frame, so each selected element gains or loses
        // one frame of exposure, however many frames are selected.
        copy.SetSelection(frame, target, frame, target);
        copy.SetCurrentPos(frame, target);
        // The call makes the change at once, with 1 to add and -1 to remove, and returns the
        // reverse, or null when there is nothing to undo.
        if (UT_Command* reverse = DC_AddRemoveExposure(GetAnimationSet(), true, add ? 1 : -1, copy, scene))
            complex->AddCommand(reverse);
    }
    addUndoIfAny(complex.release(), trText(add ? "Add Frame" : "Remove Frame"));
    NotifySelectionListeners();
    SetSelection(remembered);
    MarkForUpdate(true);
}

void TL_WebVorlLayerList::RemoveBlankFrame()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !undoManager())
        return;
    AS_CellIterator copy = *cursor;
    // With whole elements selected the command would clear all their cells, so the copy is cut
    // down to the cell at the current position. A selection of cells is used as it is.
    if (copy.IsWholeLevelsSelection())
        copy.SetSelectionToCurrentPos();
    // Starts from a fresh mode and not from the remembered drop mode that DeleteSelectionContent
    // uses, so earlier drop choices do not affect this edit.
    DD_DropMode mode;
    mode.SetWriteMode(1);
    mode.SetReadMode(0);
    mode.SetCreateKeyframe(true);
    DC_RemoveCellsCommand command(GetAnimationSet(), true, copy, mode, currentSceneId(), -1);
    UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
    // The label comes from the configured strings when they are available, and from the class's
    // own translation otherwise.
    const UT_String label =
        strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kDeleteCell) : trText("&Delete Cell");
    undoManager()->ExecuteCommand(&command, label);
}

void TL_WebVorlLayerList::CreateAdvancedCycle()
{
    AS_CellIteratorObservable* cursor = GetCellIterator();
    if (!cursor || !GetAnimationSet())
        return;
    DS_AdvancedColumnateDlg dialog(*cursor, GetAnimationSet(), QApplication::activeWindow());
    // The dialog has the cursor and the project and its result is not used, so nothing is recorded
    // or refreshed from here.
    dialog.Exec();
}
