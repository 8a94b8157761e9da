/*
 * Holds what the drag previews share: the default drawing colour, an active flag set by Initialize
 * and cleared by Finalize, and the parent matrix with its inverse. Both command families take
 * their colour from one free function, so a picking pass treats them alike. The matrices are a
 * snapshot taken at construction; after the cursor moves to another level or frame they keep the
 * old values until InitializeMatrix is called again.
 */
#include "scenetools/commands/DC_InteractiveCommand.h"

#include "canvas/VS_Canvas.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "motion/SP_Utils.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

void DC_InteractiveColours::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    if (!builder)
        return;
    if (ops.m_pickMode == CGraphicOps::NoPicking) {
        builder->AddColor(VS_RGBA(0, 0, 0, 255));
        return;
    }
    // Every colour id maps to the index colour of the open pickable object.
    if (GR_PickingColorTransform* picking = ops.GetPickingTransform())
        builder->AddColor(picking->GetColor(ops.GetColor(CM_ColorId_t(0))));
}

DC_InteractiveCommand::DC_InteractiveCommand(SPO_SettingsMgr* settingsMgr) : settings(settingsMgr)
{
    parentMatrix.IdentityMatrix();
    inverseParentMatrix.IdentityMatrix();
    InitializeMatrix();
}

DC_InteractiveCommand::~DC_InteractiveCommand() = default;

void DC_InteractiveCommand::InitializeMatrix()
{
    matrixReady = true;
    SP_Utils::GetParentMatrix(parentMatrix, AS_GlobalCellIteratorObservable.GetCurrentFrame(), nullptr);
    // A parent that cannot be inverted, such as one scaled to zero, gets an identity inverse.
    // matrixReady thus means computed, not that the two matrices undo each other.
    if (!inverseParentMatrix.MatrixInverse(parentMatrix))
        inverseParentMatrix.IdentityMatrix();
}

void DC_InteractiveCommand::Initialize(CAnimationSetObj*, AS_DopeSheetLevelObj*) { active = true; }

void DC_InteractiveCommand::Finalize(SP_ToolContext&) { active = false; }

void DC_InteractiveCommand::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    DC_InteractiveColours::SetDefaultColor(builder, ops);
}

void DC_InteractiveCommand::SetColor(VS_CanvasObjBuilder* builder, const VS_RGBA& colour)
{
    if (builder)
        builder->AddColor(colour);
}

DC_InteractiveTransformCommand::~DC_InteractiveTransformCommand() = default;

void DC_InteractiveTransformCommand::SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops)
{
    DC_InteractiveColours::SetDefaultColor(builder, ops);
}
