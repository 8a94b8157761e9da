// The command handler's element commands: adding elements of each kind,
// deleting, renaming, cloning and duplicating the selected one, and its note.
// Each slot hands the edit to the timeline's bound layer list.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/layers/TL_Layer.h"

namespace {

// Null when no timeline is bound, which turns the command slots below into no-ops instead of a
// null access. The list stays the timeline's; nothing here owns it.
TL_WebVorlLayerList* listOf(TL_WebVorlTimeline* timeline) { return timeline ? &timeline->GetWebVorlLayerList() : nullptr; }

// Shared body of the simple update slots. The && runs the test only on a bound timeline, so the
// lambdas can take the list by reference without a null check. With no timeline the item is
// disabled, and with no item the test is not run at all.
template <class Test>
void enableBy(TL_WebVorlTimeline* timeline, GUT_CmdUI* cmdUI, Test test)
{
    if (cmdUI)
        cmdUI->SetEnabled(timeline && test(timeline->GetWebVorlLayerList()));
}

} // namespace

void TL_TimelineCommandHandlerQT::OnDopeSheetAddElement()
{
    // The room for another element is checked in the update slot, not here.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddElement();
}

void TL_TimelineCommandHandlerQT::OnUpdateDopeSheetAddElement(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // Room for one more element in the scene the cursor is in.
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    // The limit comes from the bound list and the present number of levels from the cursor's
    // scene, so both must exist before they can be compared.
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // The comparison is strict because one more level must still fit: with a maximum of 100, a
    // scene of 99 levels enables the command and one of 100 disables it.
    cmdUI->SetEnabled(list && scene && scene->GetNumberOfLevel() < list->GetMaxNumberOfLayers());
}

void TL_TimelineCommandHandlerQT::OnDopeSheetDeleteElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->DeleteSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateDopeSheetDeleteElement(GUT_CmdUI* cmdUI)
{
    // The list judges its own selection here, and likewise for renaming, cloning and duplicating,
    // so a change to what may be edited belongs in the list and not in these slots.
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.IsSelectionCanBeDeleted(); });
}

void TL_TimelineCommandHandlerQT::OnDopeSheetRenameElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->RenameSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateDopeSheetRenameElement(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.CanRenameSelection(); });
}

void TL_TimelineCommandHandlerQT::OnCloneColumn()
{
    // Cloning and duplicating are separate edits with separate tests, so one can be enabled while
    // the other is not.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->CloneSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateCloneColumn(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.CanCloneSelection(); });
}

void TL_TimelineCommandHandlerQT::OnDuplicateColumn()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->DuplicateSelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateDuplicateColumn(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.CanDuplicateSelection(); });
}

void TL_TimelineCommandHandlerQT::OnInsertLevelAnnotation()
{
    // One slot serves both wordings of the item: whether it reads "Add" or "Update", the same list
    // call runs.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->InsertSelectionAnnotation();
}

void TL_TimelineCommandHandlerQT::OnUpdateInsertLevelAnnotation(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // The text is put back to the "Add" wording here too; otherwise an item last shown as "Update"
    // would keep that text while disabled.
    if (!list || !list->IsInsertNotePossible()) {
        cmdUI->SetText(UT_String(tr("Add Element &Note...")));
        cmdUI->SetEnabled(false);
        return;
    }
    cmdUI->SetEnabled(true);
    // The note of the first selected layer decides between adding and updating.
    TL_Selection selection = list->GetInternalSelection();
    // Only the first of several selected layers is looked at, so the wording may not fit the
    // others: if the first has no note and the second has one, the item reads "Add".
    const TL_Layer* first = list->GetInternalLayer(selection.GetFirstLayer());
    // A missing layer counts as one without a note, which gives the "Add" wording. The null test
    // must come first because the annotation is read through the pointer.
    const bool noted = first && !first->GetAnnotation().empty();
    cmdUI->SetText(UT_String(noted ? tr("Update Element &Note...") : tr("Add Element &Note...")));
}

void TL_TimelineCommandHandlerQT::OnAddVectorElement()
{
    // Drawing elements and annotation elements share one list call; the flag alone tells them
    // apart, false here and true in the note variant below.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddVectorElement(false);
}

void TL_TimelineCommandHandlerQT::OnAddNoteVectorElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddVectorElement(true);
}

void TL_TimelineCommandHandlerQT::OnAddImageElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddImageElement();
}

void TL_TimelineCommandHandlerQT::OnAddSoundElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddSoundElement();
}

void TL_TimelineCommandHandlerQT::OnAddPegElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddPegElement();
}

void TL_TimelineCommandHandlerQT::OnAddPegReparent()
{
    // A separate list call from the plain peg above, so a change to one of the two commands does
    // not reach the other.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddPegReparent();
}

void TL_TimelineCommandHandlerQT::OnAddCameraElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddCameraElement();
}

void TL_TimelineCommandHandlerQT::OnAddColorFxElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddColorFxElement();
}

void TL_TimelineCommandHandlerQT::OnAddClipFxElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddClipFxElement();
}

void TL_TimelineCommandHandlerQT::OnAddDropShadowFxElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddDropShadowFxElement();
}

void TL_TimelineCommandHandlerQT::OnAddMediaElement()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->AddMediaElement();
}

void TL_TimelineCommandHandlerQT::OnUpdateAddMediaElement(GUT_CmdUI* cmdUI)
{
    // Media elements belong to scenes, not to the other kinds of sheet a project edits.
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) {
        // The animation set may be null, so it is tested before it is asked about its current
        // sheet; without one the command is disabled.
        return list.GetAnimationSet() && list.GetAnimationSet()->IsCurrDSaScene();
    });
}
