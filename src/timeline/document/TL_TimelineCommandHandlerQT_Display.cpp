// The command handler's display commands: showing and hiding elements,
// annotation elements and effect parameters, the bar and background colours
// (the colour picker opens over the layers view), and the sound waveforms.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/panel/TL_LayersView.h"

namespace {

// Every slot below goes through this: an unbound timeline becomes a null list, so one null test
// covers both. The pointer is the address of the list the timeline hands out by reference, so
// callers must not delete it or keep it past the timeline.
TL_WebVorlLayerList* listOf(TL_WebVorlTimeline* timeline) { return timeline ? &timeline->GetWebVorlLayerList() : nullptr; }

// A null item is ignored, but the condition passed in is still worked out first, so it has to cope
// with a null list by itself.
void enable(GUT_CmdUI* cmdUI, bool on)
{
    if (cmdUI)
        cmdUI->SetEnabled(on);
}

// A null list counts as nothing selected, so commands that depend on the count go grey when no
// timeline is bound.
int selectedCount(const TL_WebVorlLayerList* list) { return list ? list->GetInternalSelection().GetNumberOfLayers() : 0; }

// "Show %S" or "Hide %S" around the command's own name.
UT_String ShowText(bool shown, const QString& name)
{
    // The text names what the command will do next, so a thing that is shown gets "Hide": with
    // shown true, "Sou&nd Waveforms" becomes "Hide Sou&nd Waveforms". Format and name are kept in
    // locals because the pointers from c_str() must stay valid during the call.
    const UT_String format(shown ? TL_TimelineCommandHandlerQT::tr("Hide %S") : TL_TimelineCommandHandlerQT::tr("Show %S"));
    const UT_String what(name);
    return UT_FormatMessage(format.c_str(), what.c_str());
}

} // namespace

void TL_TimelineCommandHandlerQT::OnShowAll()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowAll(true);
}

void TL_TimelineCommandHandlerQT::OnHideAll()
{
    // Every element but the selected ones.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowAllOtherElements(false);
}

// With nothing selected, "all but the selected" would hide every element, so the command needs at
// least one selected layer.
void TL_TimelineCommandHandlerQT::OnUpdateHideAll(GUT_CmdUI* cmdUI) { enable(cmdUI, selectedCount(listOf(m_timeline)) > 0); }

void TL_TimelineCommandHandlerQT::OnShowHide()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowHide();
}

void TL_TimelineCommandHandlerQT::OnUpdateShowHide(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsShowHidePossible());
}

void TL_TimelineCommandHandlerQT::OnShowAllNoteLevels()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowHideAllNoteLevels(true);
}

void TL_TimelineCommandHandlerQT::OnHideAllNoteLevels()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowHideAllNoteLevels(false);
}

void TL_TimelineCommandHandlerQT::OnShowEffectParameters()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowEffectParameters();
}

void TL_TimelineCommandHandlerQT::OnUpdateShowEffectParameters(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // Both early exits clear the check as well as the enabled state, so no mark stays from an
    // earlier selection. The text is left as it was.
    if (!list || !list->IsShowEffectParametersPossible()) {
        cmdUI->SetEnabled(false);
        cmdUI->SetCheck(false, true);
        return;
    }
    TL_Selection selection = list->GetInternalSelection();
    // With several layers selected, the first one alone decides. The cast gives null both for a
    // missing layer and for one that is not an effect, so the single test below covers both cases.
    const auto* effect = dynamic_cast<const TL_EffectLayer*>(list->GetInternalLayer(selection.GetFirstLayer()));
    if (!effect) {
        cmdUI->SetEnabled(false);
        cmdUI->SetCheck(false, true);
        return;
    }
    // Only an effect with parameters has any to show; the check follows whether they show.
    const bool shown = effect->IncludeChildGroups();
    cmdUI->SetEnabled(effect->HasParameters());
    cmdUI->SetCheck(shown, false);
    // The check and the text come from the same flag and cannot disagree: a checked item reads
    // "Hide", an unchecked one "Show".
    cmdUI->SetText(ShowText(shown, tr("&Effect Parameters")));
}

void TL_TimelineCommandHandlerQT::OnShowAllEffectsParameters()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowAllEffectsParameters();
}

void TL_TimelineCommandHandlerQT::OnHideAllEffectsParameters()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->HideAllEffectsParameters();
}

void TL_TimelineCommandHandlerQT::OnChangeElementColor()
{
    // A non-null list proves that m_timeline is set, so it can be used for the view without a
    // second test.
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ChangeSelectionBarColor(m_timeline->GetLayersView());
}

void TL_TimelineCommandHandlerQT::OnUpdateChangeElementColor(GUT_CmdUI* cmdUI)
{
    // Exactly one layer: none or two selected both disable the command.
    enable(cmdUI, selectedCount(listOf(m_timeline)) == 1);
}

void TL_TimelineCommandHandlerQT::OnDefaultElementColor()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SetSelectionDefaultColors();
}

void TL_TimelineCommandHandlerQT::OnUpdateDefaultElementColor(GUT_CmdUI* cmdUI)
{
    enable(cmdUI, selectedCount(listOf(m_timeline)) == 1);
}

void TL_TimelineCommandHandlerQT::OnChangeElementBkColor()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ChangeBackgroundColor(m_timeline->GetLayersView());
}

void TL_TimelineCommandHandlerQT::OnUpdateChangeElementBkColor(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // Here the list itself decides, not the number of selected layers as for the bar colour.
    enable(cmdUI, list && list->IsChangeBackgroundPossible());
}

void TL_TimelineCommandHandlerQT::OnShowSoundWaveforms()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->ShowSoundWaveform();
}

void TL_TimelineCommandHandlerQT::OnUpdateShowSoundWaveforms(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    // Without a list this is false, so the item is unchecked and reads "Show". The enabled state
    // is not touched here.
    const bool shown = list && list->MustDrawSoundWaveforms();
    cmdUI->SetCheck(shown, false);
    cmdUI->SetText(ShowText(shown, tr("Sou&nd Waveforms")));
}
