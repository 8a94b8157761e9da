// The drawing tool manager's menu toggles of the tool settings.
#include "core/settings/UT_ConfigStrings.h"
#include "gui/commands/GUT_CmdUI.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolsSettings.h"

#include <QCoreApplication>

namespace {

// Flips tool settings from menu commands and shows their current state on the items. Each command
// is paired with an update handler that reads the same setting, so the two must be changed
// together. On/off settings are inverted through their setters, while spacing and gap are choices
// whose items compare their own value with the stored one. Tablet pressure is the exception: it
// belongs to the global pen in force rather than to the settings object, and its observers are
// told of the change.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_DrawingToolManager", text));
}

// A state item: the tick on buttons only, its text saying what a click does.
void ShowState(GUT_CmdUI* cmd, bool state, const char* offText, const char* onText, const UT_String& what)
{
    // The text names the next action, so it is the opposite of the state: with state true and
    // "Draw Behind" the item reads "Turn Off Draw Behind", with false "Turn On Draw Behind". The
    // pattern is translated here and the inserted name by the caller, so each needs its own
    // translation entry.
    cmd->SetCheck(state, false);
    const UT_String format = Tr(state ? offText : onText);
    cmd->SetText(UT_FormatMessage(format.c_str(), what.c_str()));
}

void ShowTurnState(GUT_CmdUI* cmd, bool state, const char* what)
{
    ShowState(cmd, state, "Turn Off %S", "Turn On %S", Tr(what));
}

} // namespace

void DT_DrawingToolManager::OnCommandSnapContour()
{
    // The field is read directly but written through the setter, so whatever the setter does on a
    // change is not bypassed.
    m_settings->SetSnapToContour(!m_settings->m_snapToContour);
}

void DT_DrawingToolManager::OnUpdateCommandSnapContour(GUT_CmdUI* cmd)
{
    // The label stays fixed here, so the tick alone carries the state; hence true, where ShowState
    // passes false.
    cmd->SetCheck(m_settings->m_snapToContour, true);
}

void DT_DrawingToolManager::OnMergeToTopLayer()
{
    m_settings->SetMergeWithTopLayer(!m_settings->m_mergeWithTopLayer);
}

void DT_DrawingToolManager::OnUpdateMergeToTopLayer(GUT_CmdUI* cmd)
{
    cmd->SetCheck(m_settings->m_mergeWithTopLayer, true);
}

void DT_DrawingToolManager::OnDrawBehindLayer()
{
    m_settings->SetDrawBehindLayer(!m_settings->m_drawBehindLayer);
}

void DT_DrawingToolManager::OnUpdateDrawBehindLayer(GUT_CmdUI* cmd)
{
    // On an element that is not a vector one the state counts as off, so the greyed item reads
    // "Turn On Draw Behind" even while the stored setting is true.
    ShowTurnState(cmd, isVectorType() && m_settings->m_drawBehindLayer, "Draw Behind");
    // Only a drawing element's art goes behind: on any other element the
    // setting would change unseen.
    cmd->SetEnabled(isVectorType());
}

void DT_DrawingToolManager::OnTransformPanelAndContent()
{
    m_settings->SetTransformPanelContent(!m_settings->m_transformPanelContent);
}

void DT_DrawingToolManager::OnUpdateTransformPanelAndContent(GUT_CmdUI* cmd)
{
    ShowTurnState(cmd, isVectorType() && m_settings->m_transformPanelContent, "Transform panel content");
}

void DT_DrawingToolManager::OnAutoAlignmentSnap()
{
    m_settings->SetAutoAlignmentSnap(!m_settings->GetAutoAlignmentSnap());
}

void DT_DrawingToolManager::OnUpdateAutoAlignmentSnap(GUT_CmdUI* cmd)
{
    ShowTurnState(cmd, isVectorType() && m_settings->GetAutoAlignmentSnap(), "Automatic Alignment");
}

void DT_DrawingToolManager::OnAutoSpacingSnapping()
{
    m_settings->SetAutoSpacingSnapping(!m_settings->GetAutoSpacingSnapping());
}

void DT_DrawingToolManager::OnUpdateAutoSpacingSnapping(GUT_CmdUI* cmd)
{
    ShowTurnState(cmd, isVectorType() && m_settings->GetAutoSpacingSnapping(), "Automatic Spacing");
}

void DT_DrawingToolManager::OnAutoSpacingSnappingMenu()
{
    // Forwarding keeps this second command and its update handler in step with the first pair.
    OnAutoSpacingSnapping();
}

void DT_DrawingToolManager::OnUpdateAutoSpacingSnappingMenu(GUT_CmdUI* cmd)
{
    OnUpdateAutoSpacingSnapping(cmd);
}

// Stores the distance only; it does not switch automatic spacing on. The number must equal the one
// given to updateSpacing() for the same item, or its tick would never appear.
void DT_DrawingToolManager::setSpacing(int spacing)
{
    m_settings->SetSpacingForAutoSnap(spacing);
}

void DT_DrawingToolManager::updateSpacing(GUT_CmdUI* cmd, int spacing) const
{
    // With automatic spacing off the choices are greyed and unticked, but the stored distance is
    // kept and shows again when it is switched on. With it on, a vector element and 150 stored,
    // the call with 150 ticks its item and those with 0, 75 and 250 do not.
    const bool automatic = m_settings->GetAutoSpacingSnapping();
    cmd->SetCheck(isVectorType() && m_settings->GetSpacingForAutoSnap() == spacing && automatic, true);
    cmd->SetEnabled(automatic);
}

void DT_DrawingToolManager::OnScapingAutoSnapZero() { setSpacing(0); }
void DT_DrawingToolManager::OnUpdateScapingAutoSnapZero(GUT_CmdUI* cmd) { updateSpacing(cmd, 0); }
void DT_DrawingToolManager::OnScapingAutoSnapSmall() { setSpacing(75); }
void DT_DrawingToolManager::OnUpdateScapingAutoSnapSmall(GUT_CmdUI* cmd) { updateSpacing(cmd, 75); }
void DT_DrawingToolManager::OnScapingAutoSnapMedium() { setSpacing(150); }
void DT_DrawingToolManager::OnUpdateScapingAutoSnapMedium(GUT_CmdUI* cmd) { updateSpacing(cmd, 150); }
void DT_DrawingToolManager::OnScapingAutoSnapLarge() { setSpacing(250); }
void DT_DrawingToolManager::OnUpdateScapingAutoSnapLarge(GUT_CmdUI* cmd) { updateSpacing(cmd, 250); }

void DT_DrawingToolManager::setGap(int gap)
{
    // The items pass their enum constants as plain int, so the value is cast back here. Only
    // values of enGapValues should be passed, as nothing checks the range.
    m_settings->SetGapValue(DT_ToolsSettings::enGapValues(gap));
}

void DT_DrawingToolManager::updateGap(GUT_CmdUI* cmd, int gap) const
{
    // Unlike spacing, the gap choice depends neither on the element type nor on another setting.
    cmd->SetCheck(m_settings->m_gapValue == gap, true);
}

void DT_DrawingToolManager::OnAutoGapDisabled() { setGap(DT_ToolsSettings::kGapDisabled); }
void DT_DrawingToolManager::OnUpdateAutoGapDisabled(GUT_CmdUI* cmd) { updateGap(cmd, DT_ToolsSettings::kGapDisabled); }
void DT_DrawingToolManager::OnAutoGapSmall() { setGap(DT_ToolsSettings::kGapSmall); }
void DT_DrawingToolManager::OnUpdateAutoGapSmall(GUT_CmdUI* cmd) { updateGap(cmd, DT_ToolsSettings::kGapSmall); }
void DT_DrawingToolManager::OnAutoGapMedium() { setGap(DT_ToolsSettings::kGapMedium); }
void DT_DrawingToolManager::OnUpdateAutoGapMedium(GUT_CmdUI* cmd) { updateGap(cmd, DT_ToolsSettings::kGapMedium); }
void DT_DrawingToolManager::OnAutoGapLarge() { setGap(DT_ToolsSettings::kGapLarge); }
void DT_DrawingToolManager::OnUpdateAutoGapLarge(GUT_CmdUI* cmd) { updateGap(cmd, DT_ToolsSettings::kGapLarge); }

void DT_DrawingToolManager::OnCommandShowHideStroke()
{
    m_settings->SetShowStrokes(!m_settings->m_showStrokes);
    // Hiding or showing strokes changes what is drawn, so the view is redrawn at once; the other
    // toggles here leave that out.
    InvalidateView();
}

void DT_DrawingToolManager::OnUpdateCommandShowHideStroke(GUT_CmdUI* cmd)
{
    UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
    // The configured name for strokes is used when the configuration strings exist; otherwise the
    // built-in word is translated. Either way it fills the same "Hide" or "Show" pattern.
    const UT_String strokes =
        strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kStrokes) : Tr("Stro&kes");
    ShowState(cmd, m_settings->m_showStrokes, "Hide %S", "Show %S", strokes);
}

void DT_DrawingToolManager::OnApplyTabletPressure()
{
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // Without a pen in force there is nothing to toggle, and no observer is notified.
    if (!pens.m_penInForce)
        return;
    // The pen is changed before the observers are called, so one that reads the pen during the
    // update finds the new pressure state.
    pens.m_penInForce->SetPressure(!pens.m_penInForce->GetPressure());
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PressureToggled;
    data.flags[0] = false;
    data.flags[1] = data.flags[2] = data.flags[3] = true;
    pens.UpdateAllObserver(nullptr, data);
}

void DT_DrawingToolManager::OnUpdateApplyTabletPressure(GUT_CmdUI* cmd)
{
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    // The null test comes first, so having no pen in force shows as unticked.
    cmd->SetCheck(pen && pen->GetPressure(), true);
    cmd->SetEnabled(true);
}
