// The command handler's layer commands: the order among siblings, parenting
// and collapse, exposure and keyframes, the peg toggles, the locks and the
// annotation-element marks. Each slot hands the edit to the bound layer list.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/layers/TL_Layer.h"

namespace {

// Gives the slots one null test for "no timeline bound". The list belongs to the timeline, so the
// pointer is fetched anew in each slot and not stored.
TL_WebVorlLayerList* listOf(TL_WebVorlTimeline* timeline) { return timeline ? &timeline->GetWebVorlLayerList() : nullptr; }

// Accepts a null item, so the update slots can pass theirs on unchecked. Their condition is
// evaluated before the call in either case.
void enable(GUT_CmdUI* cmdUI, bool on)
{
    if (cmdUI)
        cmdUI->SetEnabled(on);
}

// The one selected layer's internal index; -1 unless exactly one is selected.
int onlySelected(const TL_WebVorlLayerList* list)
{
    if (!list)
        return -1;
    TL_Selection selection = list->GetInternalSelection();
    // None selected and two selected both give -1, so callers need only test for a negative index
    // before they use it.
    return selection.GetNumberOfLayers() == 1 ? selection.GetFirstLayer() : -1;
}

// One layer selected, with a moveable sibling before it.
bool canBringForward(const TL_WebVorlLayerList* list)
{
    // Used for both Bring Forward and Bring to Front. Forward means towards the previous sibling,
    // so it is that neighbour, the one to be passed, that has to be moveable.
    const int index = onlySelected(list);
    if (index < 0)
        return false;
    // The sibling index is passed on unchecked, so this relies on the lookup giving null when
    // there is no previous sibling. The null test on the next line then disables the command.
    const TL_Layer* previous = list->GetInternalLayer(list->FindInternalSameLevelPreviousLayerIndex(index));
    return previous && previous->IsMoveable();
}

// One moveable layer selected, with a sibling after it.
bool canSendBackward(const TL_WebVorlLayerList* list)
{
    const int index = onlySelected(list);
    // The index is tested before the lookup. With -1 the layer is null, and the && below stops
    // before the sibling search is given a bad index.
    const TL_Layer* layer = index < 0 ? nullptr : list->GetInternalLayer(index);
    // Going backward, the selected layer itself has to be moveable, and the next sibling merely
    // has to exist.
    return layer && layer->IsMoveable() && list->FindInternalSameLevelNextLayerIndex(index) >= 0;
}

// Some level of the cursor's selection is a vector drawing element.
bool selectionHoldsVectorDrawing()
{
    // A copy of the global cursor, so walking through the selection does not move the cursor the
    // rest of the program reads.
    AS_CellIterator cells = AS_GlobalCellIteratorObservable;
    // Goes from level to level, not cell to cell. If there is no first position the loop body
    // never runs and the answer is false.
    for (bool more = cells.TopLeft(); more; more = cells.NextLevel()) {
        const AS_DopeSheetLevelObj* level = cells.GetCurrentLevelPtr();
        // One hit is enough: a selection of a sound and a vector drawing gives true. Levels that
        // come back null are skipped.
        if (level && static_cast<int>(level->GetLevelType()) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- order among siblings ----

void TL_TimelineCommandHandlerQT::OnElementBringToFront()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->BringToFrontSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateElementBringToFront(GUT_CmdUI* cmdUI)
{
    // Same test as one step forward: a layer with no sibling before it is already at the front, so
    // both commands go grey together.
    enable(cmdUI, canBringForward(listOf(m_timeline)));
}

void TL_TimelineCommandHandlerQT::OnElementBringForward()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->BringForwardSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateElementBringForward(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, canBringForward(listOf(m_timeline)));
}

void TL_TimelineCommandHandlerQT::OnElementSendBackward()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SendBackwardSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateElementSendBackward(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, canSendBackward(listOf(m_timeline)));
}

void TL_TimelineCommandHandlerQT::OnElementSendToBack()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SendToBackSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateElementSendToBack(GUT_CmdUI* cmdUI)
{
    // Same test as one step backward, since the last sibling is already at the back.
    enable(cmdUI, canSendBackward(listOf(m_timeline)));
}

// ---- exposure and keyframes ----

void TL_TimelineCommandHandlerQT::OnAddExposure()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddExposure();
}

void TL_TimelineCommandHandlerQT::OnUpdateAddExposure(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // The list decides what is possible; the null test before it makes an unbound timeline disable
    // the item. The other exposure, parenting and collapse items follow the same pattern.
    enable(cmdUI, list && list->IsAddExposurePossible());
}

void TL_TimelineCommandHandlerQT::OnRemoveExposure()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->RemoveExposure();
}

void TL_TimelineCommandHandlerQT::OnUpdateRemoveExposure(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsRemoveExposurePossible());
}

void TL_TimelineCommandHandlerQT::OnRemoveBlankFrame()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->RemoveBlankFrame();
}

void TL_TimelineCommandHandlerQT::OnUpdateRemoveBlankFrame(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsRemoveBlankFramePossible());
}

void TL_TimelineCommandHandlerQT::OnAddExposureKeyframe()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddKeyframe();
}

// Enabled whatever the selection, even with no timeline bound; in that case the slot simply does
// nothing.
void TL_TimelineCommandHandlerQT::OnUpdateAddExposureKeyframe(GUT_CmdUI* cmdUI) { enable(cmdUI, true); }

void TL_TimelineCommandHandlerQT::OnRemoveExposureKeyframe()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->RemoveKeyframe();
}

void TL_TimelineCommandHandlerQT::OnUpdateRemoveExposureKeyframe(GUT_CmdUI* cmdUI) { enable(cmdUI, true); }

// ---- parenting and collapse ----

void TL_TimelineCommandHandlerQT::OnAttachToNextObject()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AttachToNextObject();
}

void TL_TimelineCommandHandlerQT::OnUpdateAttachToNextObject(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsAttachToNextObjectPossible());
}

void TL_TimelineCommandHandlerQT::OnDetachFromParent()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->DetachSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateDetachFromParent(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsDetachFromParentPossible());
}

void TL_TimelineCommandHandlerQT::OnCollapseExpand()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->CollapseExpand();
}

void TL_TimelineCommandHandlerQT::OnUpdateCollapseExpand(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsCollapseExpandPossible());
}

// ---- pegs ----

// Clearing one peg is the Clear Peg Motion command's (OnClearSelectedPegs); this one is kept for the
// actions that name it and does nothing, nor does its update slot change the item.
void TL_TimelineCommandHandlerQT::OnClearPeg() {}

void TL_TimelineCommandHandlerQT::OnUpdateClearPeg(GUT_CmdUI*) {}

void TL_TimelineCommandHandlerQT::OnToggleConstantZ()
{
    TL_WebVorlLayerList* list = listOf(m_timeline);
    // Needs a peg under the global cursor as well as a bound list; the list's own selection is not
    // consulted. The value passed is true on every call, so this slot does not itself work out an
    // on or off state.
    if (list && AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr())
        list->OnSetConstantZ(true);
}

void TL_TimelineCommandHandlerQT::OnUpdateToggleConstantZ(GUT_CmdUI* cmdUI)
{
    // Repeats the slot's two conditions, so the item is enabled exactly when the command would
    // reach the list. Change them together.
    enable(cmdUI, m_timeline && AS_GlobalCellIteratorObservable.GetCurrentPegLevelPtr());
}

void TL_TimelineCommandHandlerQT::OnUniformLeftKeyframe()
{
    // Left and right share one list call: left sets only the first flag, right only the second.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->UniformKeyframe(true, false);
}

// Left as the router found it.
void TL_TimelineCommandHandlerQT::OnUpdateUniformLeftKeyframe(GUT_CmdUI*) {}

void TL_TimelineCommandHandlerQT::OnUniformRightKeyframe()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->UniformKeyframe(false, true);
}

// Empty like the left one, so the item keeps the state it already had.
void TL_TimelineCommandHandlerQT::OnUpdateUniformRightKeyframe(GUT_CmdUI*) {}

// ---- locks ----

void TL_TimelineCommandHandlerQT::OnLockAll()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->LockAll();
}

void TL_TimelineCommandHandlerQT::OnUnlockAll()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->UnlockAll();
}

void TL_TimelineCommandHandlerQT::OnLock()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->Lock();
}

void TL_TimelineCommandHandlerQT::OnUnlock()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->Unlock();
}

void TL_TimelineCommandHandlerQT::OnLockOthers()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->LockOthers();
}

// ---- annotation elements ----

void TL_TimelineCommandHandlerQT::OnSetAsNoteLevel()
{
    // Setting and unsetting the mark are one list call with opposite flags, so both directions
    // stay in one place in the list.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SetAsNoteLevel(true);
}

void TL_TimelineCommandHandlerQT::OnUpdateSetAsNoteLevel(GUT_CmdUI* cmdUI)
{
    // Set and unset use the same test, which looks at the type of the levels and not at whether
    // they are already marked. Both items are therefore enabled or disabled together.
    enable(cmdUI, m_timeline && selectionHoldsVectorDrawing());
}

void TL_TimelineCommandHandlerQT::OnUnsetAsNoteLevel()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SetAsNoteLevel(false);
}

void TL_TimelineCommandHandlerQT::OnUpdateUnsetAsNoteLevel(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, m_timeline && selectionHoldsVectorDrawing());
}

// ---- sound and acquisition ----

void TL_TimelineCommandHandlerQT::OnUpdateEditSound(GUT_CmdUI* cmdUI) { enable(cmdUI, true); }

// The capture dialog (a higher library) is the acquisition commands' target:
// reached by its registered name.
static void ForwardToCapture(const char* slot)
{
    // The target is looked up by name on each call, so this library needs no link to the dialog's
    // class and keeps no pointer to it. If the name cannot be resolved, the command ends quietly.
    GUT_ActionTarget target("ImageAcquisition");
    if (!GUT_ActionTargetList::GetInstance()->ResolveTarget(target))
        return;
    // The slot is found by its name at run time and called without arguments, so it must be known
    // to Qt's meta-object system under that exact name. The result of the call is not checked, so
    // a renamed slot shows no error here. The direct connection runs it at once, before this
    // function returns.
    if (QObject* capture = target.GetObject())
        QMetaObject::invokeMethod(capture, slot, Qt::DirectConnection);
}

// The string must match the slot's name in the capture dialog; the compiler does not check it. The
// same holds for the two acquisition commands below.
void TL_TimelineCommandHandlerQT::OnFileCaptureDevice() { ForwardToCapture("OnFileCaptureDevice"); }

void TL_TimelineCommandHandlerQT::OnFile_TWAIN_Acquire() { ForwardToCapture("OnFile_TWAIN_Acquire"); }

void TL_TimelineCommandHandlerQT::OnFile_TWAIN_SelectSource() { ForwardToCapture("OnFile_TWAIN_SelectSource"); }
