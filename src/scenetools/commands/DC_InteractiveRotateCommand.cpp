#include "scenetools/commands/DC_InteractiveRotateCommand.h"

#include "core/commands/UT_Command.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"

DC_InteractiveRotateCommand::DC_InteractiveRotateCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveCommand(settingsMgr)
{
    savedModelMatrix.IdentityMatrix();
}

DC_InteractiveRotateCommand::~DC_InteractiveRotateCommand() = default;

void DC_InteractiveRotateCommand::Initialize(CAnimationSetObj*, AS_DopeSheetLevelObj*) { active = true; }

void DC_InteractiveRotateCommand::Finalize(SP_ToolContext&) { active = false; }

void DC_InteractiveRotateCommand::Draw(CGraphicOps&, bool) {}

void DC_InteractiveRotateCommand::DrawOnlyPivot(CGraphicOps&) {}

bool DC_InteractiveRotateCommand::SetLevelObj(AS_DopeSheetLevelObj*) { return false; }

VS_Vector DC_InteractiveRotateCommand::GetPivotWorldCoordinates(CGraphicOps&) { return VS_Vector(0, 0, 0); }

VS_Vector DC_InteractiveRotateCommand::MoveHandle(CGraphicOps&, VS_Vector& point, bool) { return point; }

bool DC_InteractiveRotateCommand::SetDraggedElement(AS_PegLevelBase*) { return false; }

bool DC_InteractiveRotateCommand::IsDraggingLevel() { return false; }

bool DC_InteractiveRotateCommand::IsVisibleAt(AS_DopeSheetLevelObj*, int) { return false; }

void DC_InteractiveRotateCommand::AdjustForScaling(int, AS_DopeSheetLevelObj*, double&) {}

DC_InteractiveRotatePegCommand::DC_InteractiveRotatePegCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveRotateCommand(settingsMgr)
{
}

DC_InteractiveRotatePegCommand::~DC_InteractiveRotatePegCommand() { freeCaptures(); }

void DC_InteractiveRotatePegCommand::freeCaptures()
{
    delete rotationCopy;
    delete pivotCopy;
    delete undoStep;
    rotationCopy = nullptr;
    pivotCopy = nullptr;
    undoStep = nullptr;
}

const VS_Vector* DC_InteractiveRotatePegCommand::childEntry(int handle) const
{
    const int i = (handle - 1) / 2 - 1;
    return i >= 0 && i < int(childArmEnds.size()) ? &childArmEnds[size_t(i)] : nullptr;
}

void DC_InteractiveRotatePegCommand::Initialize(CAnimationSetObj*, AS_DopeSheetLevelObj*) { active = true; }

void DC_InteractiveRotatePegCommand::Finalize(SP_ToolContext&) { active = false; }

void DC_InteractiveRotatePegCommand::Draw(CGraphicOps&, bool) {}

void DC_InteractiveRotatePegCommand::DrawOnlyPivot(CGraphicOps&) {}

bool DC_InteractiveRotatePegCommand::SetLevelObj(AS_DopeSheetLevelObj* obj)
{
    level = obj;
    peg = dynamic_cast<AS_PegLevelBase*>(obj);
    if (!peg)
        level = nullptr;
    return peg != nullptr;
}

VS_Vector DC_InteractiveRotatePegCommand::GetPivotWorldCoordinates(CGraphicOps&) { return pivotWorld; }

VS_Vector DC_InteractiveRotatePegCommand::MoveHandle(CGraphicOps&, VS_Vector& point, bool) { return point; }

bool DC_InteractiveRotatePegCommand::SetDraggedElement(AS_PegLevelBase* other)
{
    draggingLevel = other != nullptr;
    return true;
}

VS_Vector DC_InteractiveRotatePegCommand::MovePivotThroughElement(CGraphicOps&, VS_Vector& point) { return point; }

VS_Vector DC_InteractiveRotatePegCommand::DrawRotationArmsAndCircle(CGraphicOps&, VS_CanvasObjBuilder*,
                                                                    VS_Vector&, VS_Vector& handle, double)
{
    return handle;
}

void DC_InteractiveRotatePegCommand::DrawRotationCue(CGraphicOps&, VS_CanvasObjBuilder*, VS_Vector&, VS_Vector&,
                                                     VS_Vector&, double, bool)
{
}

void DC_InteractiveRotatePegCommand::DrawRotationCircle(CGraphicOps&, VS_CanvasObjBuilder*, VS_Vector&, double,
                                                        bool)
{
}
