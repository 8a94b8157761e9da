/*
 * Previews a drop-shadow drag by writing its geometry straight into the effect, then turns the
 * result into one undoable command. A drag runs through Initialize, which saves the geometry, then
 * Transform for each move, which overwrites the live values and sends a change notice, and last
 * Finalize. Finalize reads the dragged values, puts the saved ones back and executes the command
 * that sets the new ones. Each step looks the effect up through its level and does nothing when
 * that is no drop shadow.
 */
#include "scenetools/commands/DC_InteractiveShadowCommand.h"

#include "scenetools/commands/DC_TransformSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "scenetools/DC_EffectCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/geometry/GR_Geometry.h"

#include <cmath>

DC_InteractiveShadowCommand::DC_InteractiveShadowCommand(SPO_SettingsMgr* settingsMgr, AS_EffectLevel* level)
    : DC_InteractiveCommand(settingsMgr), effectLevel(level)
{
}

FX_DropShadow* DC_InteractiveShadowCommand::shadow() const
{
    return effectLevel ? dynamic_cast<FX_DropShadow*>(effectLevel->GetEffect()) : nullptr;
}

UT_String DC_InteractiveShadowCommand::Label() { return DC_SceneCommand::Translate("Change Drop Shadow"); }

void DC_InteractiveShadowCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* level)
{
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    auto* drop = effect ? dynamic_cast<FX_DropShadow*>(effect->GetEffect()) : nullptr;
    // A level without a drop shadow leaves the earlier state alone, including active and the saved
    // geometry.
    if (!drop)
        return;
    effectLevel = effect;
    project = proj;
    savedGeometry[0] = drop->m_xAxis[0];
    savedGeometry[1] = drop->m_xAxis[1];
    savedGeometry[2] = drop->m_yAxis[0];
    savedGeometry[3] = drop->m_yAxis[1];
    savedGeometry[4] = drop->m_origin[0];
    savedGeometry[5] = drop->m_origin[1];
    active = true;
}

void DC_InteractiveShadowCommand::Transform(const GR_Vector2d& first, const GR_Vector2d& second,
                                            const GR_Point2d& origin)
{
    FX_DropShadow* drop = shadow();
    if (!drop)
        return;
    drop->m_xAxis[0] = first.x;
    drop->m_xAxis[1] = first.y;
    drop->m_yAxis[0] = second.x;
    drop->m_yAxis[1] = second.y;
    drop->m_origin[0] = origin.x;
    drop->m_origin[1] = origin.y;
    DC_SceneCommand::Notify(project ? project : CAnimationSetObj::s_pAS, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::EffectChanged, effectLevel);
}

void DC_InteractiveShadowCommand::Finalize(SP_ToolContext& context)
{
    FX_DropShadow* drop = shadow();
    if (!drop)
        return;
    FX_UpdateDropShadowCommand::DropShadowData record;
    record.originX = drop->m_origin[0];
    record.originY = drop->m_origin[1];
    record.xAxisX = drop->m_xAxis[0];
    record.xAxisY = drop->m_xAxis[1];
    record.yAxisX = drop->m_yAxis[0];
    record.yAxisY = drop->m_yAxis[1];
    // The integer alpha is truncated: an opacity of 0.5 gives 127.5, stored as 127, or about
    // 0.498. That is why SetExactAlpha also hands over the unrounded opacity below.
    record.alpha = static_cast<int>(drop->m_opacity * 255.0);
    record.color = static_cast<int>(drop->m_color);
    record.hideElements = drop->m_hideElements;
    // The effect goes back to its geometry from before the drag only after record has taken the
    // dragged values. The command then starts from the old state; otherwise the effect would
    // already hold the new values when it runs.
    drop->m_xAxis[0] = savedGeometry[0];
    drop->m_xAxis[1] = savedGeometry[1];
    drop->m_yAxis[0] = savedGeometry[2];
    drop->m_yAxis[1] = savedGeometry[3];
    drop->m_origin[0] = savedGeometry[4];
    drop->m_origin[1] = savedGeometry[5];

    CAnimationSetObj* proj = CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS : project;
    CDopeSheetObj* scene = proj ? proj->GetCurrentDopeSheet() : nullptr;
    FX_UpdateDropShadowCommand command(proj, effectLevel->GetLevelId(), FX_UpdateDropShadowCommand::eDSAll, record,
                                       scene ? scene->GetDopeSheetId() : AS_DopeSheetId());
    // The alpha goes on as it is: a move alone must not round it to a 1/255 step.
    command.SetExactAlpha(drop->m_opacity);
    if (UT_UndoRedoManager* manager = DC_TransformSupport::Undo(context))
        manager->ExecuteCommand(&command, Label());
    // With no level, shadow() returns null, so a late Transform or Finalize does nothing until
    // Initialize sets a level again.
    effectLevel = nullptr;
    active = false;
}
