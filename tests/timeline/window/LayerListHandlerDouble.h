/*
 * Records the name of a command slot when it is invoked and forwards part of the commands to the
 * layer list under test. A slot first passes its own name to note(), which appends it to calls and
 * tells whether list is set; the forwarding slots then run one list method, while the others stop
 * at the record. A test triggers an action, then reads calls for the order of the commands and the
 * scene for their effect. The owner sets list once a scene exists and puts it back to null before
 * that scene is destroyed, since nothing here clears it.
 */
#pragma once
// Stands in for the timeline's command handler, the action target
// "TimeLine": one slot per command the actions file names for that target.
// The slots whose edit the binding has call it on the list; the others (the
// dialogs and cell commands of other pieces) are only recorded.

#include "timeline/base/TL_CommandHandlerQT.h"
#include "timeline/binding/TL_WebVorlLayerList.h"

#include <QStringList>

// Q_OBJECT puts the slots into the meta-object, where they are looked up by their exact signature,
// such as "OnLock()". Renaming a slot or giving it a parameter therefore still compiles and shows
// only at run time, when the lookup finds nothing.
class LayerListHandlerDouble : public TL_CommandHandlerQT {
    Q_OBJECT
public:
    // Borrowed, not deleted here. While it is null the forwarding slots only record, so a command
    // that arrives between two scenes touches no layer list.
    TL_WebVorlLayerList* list = nullptr;
    // Slot names in order of arrival, repeats included: choosing the new-peg item twice leaves
    // "OnAddPegElement" in it twice.
    QStringList calls;

public slots:
    // ---- run on the list ----
    void OnDefaultElementColor() { note("OnDefaultElementColor") ? list->SetSelectionDefaultColors() : void(); }
    // note() has to be the condition: it is evaluated first, so the name is recorded even when
    // list is null and the call in the second operand is skipped. void() is the empty third
    // operand; both operands must be of type void, so a list method that returns a value would not
    // compile in this form.
    void OnDetachFromParent() { note("OnDetachFromParent") ? list->DetachSelection() : void(); }
    void OnAttachToNextObject() { note("OnAttachToNextObject") ? list->AttachToNextObject() : void(); }
    void OnElementBringToFront() { note("OnElementBringToFront") ? list->BringToFrontSelection() : void(); }
    void OnElementBringForward() { note("OnElementBringForward") ? list->BringForwardSelection() : void(); }
    void OnElementSendBackward() { note("OnElementSendBackward") ? list->SendBackwardSelection() : void(); }
    void OnElementSendToBack() { note("OnElementSendToBack") ? list->SendToBackSelection() : void(); }
    void OnSelectChildren() { note("OnSelectChildren") ? list->SelectChildren() : void(); }
    void OnCloneColumn() { note("OnCloneColumn") ? list->CloneSelection() : void(); }
    void OnDuplicateColumn() { note("OnDuplicateColumn") ? list->DuplicateSelection() : void(); }
    void OnAddPegReparent() { note("OnAddPegReparent") ? list->AddPegReparent() : void(); }
    void OnShowSoundWaveforms() { note("OnShowSoundWaveforms") ? list->ShowSoundWaveform() : void(); }
    // Two commands share one list method: true asks for an annotation drawing, false in the next
    // slot for a plain one.
    void OnAddNoteVectorElement() { note("OnAddNoteVectorElement") ? list->AddVectorElement(true) : void(); }
    void OnAddVectorElement() { note("OnAddVectorElement") ? list->AddVectorElement(false) : void(); }
    void OnAddImageElement() { note("OnAddImageElement") ? list->AddImageElement() : void(); }
    void OnAddSoundElement() { note("OnAddSoundElement") ? list->AddSoundElement() : void(); }
    void OnAddMediaElement() { note("OnAddMediaElement") ? list->AddMediaElement() : void(); }
    void OnAddPegElement() { note("OnAddPegElement") ? list->AddPegElement() : void(); }
    void OnAddCameraElement() { note("OnAddCameraElement") ? list->AddCameraElement() : void(); }
    void OnAddColorFxElement() { note("OnAddColorFxElement") ? list->AddColorFxElement() : void(); }
    void OnAddClipFxElement() { note("OnAddClipFxElement") ? list->AddClipFxElement() : void(); }
    void OnAddDropShadowFxElement() { note("OnAddDropShadowFxElement") ? list->AddDropShadowFxElement() : void(); }
    void OnCollapseExpand() { note("OnCollapseExpand") ? list->CollapseExpand() : void(); }
    void OnShowHide() { note("OnShowHide") ? list->ShowHide() : void(); }
    void OnShowAll() { note("OnShowAll") ? list->ShowAll(true) : void(); }
    // Despite the slot's name the selection is spared: with C alone selected among nine elements
    // only C stays visible. With nothing selected, all of them are hidden.
    void OnHideAll() { note("OnHideAll") ? list->ShowAllOtherElements(false) : void(); }
    void OnAddExposure() { note("OnAddExposure") ? list->AddExposure() : void(); }
    void OnRemoveExposure() { note("OnRemoveExposure") ? list->RemoveExposure() : void(); }
    void OnRemoveBlankFrame() { note("OnRemoveBlankFrame") ? list->RemoveBlankFrame() : void(); }
    void OnAddExposureKeyframe() { note("OnAddExposureKeyframe") ? list->AddKeyframe() : void(); }
    void OnRemoveExposureKeyframe() { note("OnRemoveExposureKeyframe") ? list->RemoveKeyframe() : void(); }
    void OnShowEffectParameters() { note("OnShowEffectParameters") ? list->ShowEffectParameters() : void(); }
    void OnShowAllEffectsParameters() { note("OnShowAllEffectsParameters") ? list->ShowAllEffectsParameters() : void(); }
    void OnHideAllEffectsParameters() { note("OnHideAllEffectsParameters") ? list->HideAllEffectsParameters() : void(); }
    void OnLock() { note("OnLock") ? list->Lock() : void(); }
    void OnUnlock() { note("OnUnlock") ? list->Unlock() : void(); }
    void OnLockAll() { note("OnLockAll") ? list->LockAll() : void(); }
    void OnUnlockAll() { note("OnUnlockAll") ? list->UnlockAll() : void(); }
    void OnLockOthers() { note("OnLockOthers") ? list->LockOthers() : void(); }
    // The flag carries the whole difference between this slot and the next; swapping it would
    // still record the right name, so calls alone would not show the mistake.
    void OnSetConstantKeyframe() { note("OnSetConstantKeyframe") ? list->OnSetConstantKeyframe(true) : void(); }
    void OnSetNonConstantKeyframe() { note("OnSetNonConstantKeyframe") ? list->OnSetConstantKeyframe(false) : void(); }
    void OnSetAsNoteLevel() { note("OnSetAsNoteLevel") ? list->SetAsNoteLevel(true) : void(); }
    void OnUnsetAsNoteLevel() { note("OnUnsetAsNoteLevel") ? list->SetAsNoteLevel(false) : void(); }
    void OnShowAllNoteLevels() { note("OnShowAllNoteLevels") ? list->ShowHideAllNoteLevels(true) : void(); }
    void OnHideAllNoteLevels() { note("OnHideAllNoteLevels") ? list->ShowHideAllNoteLevels(false) : void(); }

    // ---- recorded only ----
    void OnChangeBarStartFrame() { note("OnChangeBarStartFrame"); }
    // For this group a test can check only that the command arrived: the scene stays as it was
    // even when list is set.
    void OnChangeDuration() { note("OnChangeDuration"); }
    void OnChangeNumberOfLoops() { note("OnChangeNumberOfLoops"); }
    void OnChangeElementColor() { note("OnChangeElementColor"); }
    void OnChangeElementBkColor() { note("OnChangeElementBkColor"); }
    void OnDopeSheetAddElement() { note("OnDopeSheetAddElement"); }
    void OnDopeSheetDeleteElement() { note("OnDopeSheetDeleteElement"); }
    void OnDopeSheetRenameElement() { note("OnDopeSheetRenameElement"); }
    void OnClearSelectedPegs() { note("OnClearSelectedPegs"); }
    void OnToggleConstantZ() { note("OnToggleConstantZ"); }
    void OnInsertLevelAnnotation() { note("OnInsertLevelAnnotation"); }
    void OnCut() { note("OnCut"); }
    void OnCopy() { note("OnCopy"); }
    void OnPaste() { note("OnPaste"); }
    void OnDelete() { note("OnDelete"); }
    void OnEditSound() { note("OnEditSound"); }
    void OnInsertBlankFrame() { note("OnInsertBlankFrame"); }
    void OnSetExposureTo1() { note("OnSetExposureTo1"); }
    void OnSetExposureTo2() { note("OnSetExposureTo2"); }
    void OnSetExposureTo3() { note("OnSetExposureTo3"); }
    void OnSetExposure() { note("OnSetExposure"); }
    void OnInsertCells() { note("OnInsertCells"); }
    void OnCreateCycle() { note("OnCreateCycle"); }
    void OnCreateAdvancedCycle() { note("OnCreateAdvancedCycle"); }
    void OnDuplicateDrawing() { note("OnDuplicateDrawing"); }
    void OnExtendExposure() { note("OnExtendExposure"); }

private:
    // Records the call; true when a list is there to run it on.
    bool note(const char* slot)
    {
        // Appended before the null test, so calls also holds the commands that had no list to run
        // on.
        calls << slot;
        return list != nullptr;
    }
};
