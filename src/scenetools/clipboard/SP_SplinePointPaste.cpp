/*
 * Turns copied point values into update commands for one peg, addressed by its level id and the
 * current scene's id. Position, tension, continuity and bias change the path point itself, by its
 * number; pivot, rotation and scale become keys at the point's scene frame in the peg's other
 * functions. Each builder tests its inputs, fills a data record and gives the new command to Hand,
 * which either collects it or runs it. Special takes the builders in turn over one shared command,
 * so the peg does not change until the caller executes the result.
 */
#include "scenetools/clipboard/SP_SplinePointPaste.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <memory>

namespace {

// Yields a default-made id when there is no project or no current scene, so the builders can pass
// the result on unchecked.
AS_DopeSheetId sceneOf(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

// Shared guard of the builders. It has to come before other uses of the arguments, since Hand and
// the code that fills the data dereference project, peg and point without testing them.
bool usable(CAnimationSetObj* project, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    return project && peg && point;
}

// The scene frame of a key made at the point: its frame truncated, from the
// peg's start.
int keyFrameOf(AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    // The cast drops the fraction before the start is added: a point at 12.7 on a peg starting at
    // 5 gives 12 + 5 = 17.
    return static_cast<int>(point->GetFrame()) + peg->GetStartFrame();
}

// The function's key number at a frame counted from the peg's start, or -1 when the peg lacks that
// function. The frame keeps its fraction here, unlike in keyFrameOf.
short keyOf(CFunctionBase* function, double frame)
{
    return function ? function->GetKeyPointNumber(frame) : short(-1);
}

} // namespace

UT_String SP_SplinePointPaste::PasteLabel() { return DC_SceneCommand::Translate("&Paste Point"); }

// A builder gives up its new command here and must not use it afterwards: without a complex
// command it is destroyed before this returns.
void SP_SplinePointPaste::Hand(CAnimationSetObj* project, UT_ComplexCommand* complex, UT_Command* command)
{
    if (complex) {
        complex->AddCommand(command);
        return;
    }
    // ExecuteCommand gets a bare pointer, so the command is owned here and freed on return.
    // Without an undo manager it is freed without having run; a builder's true therefore means
    // built, not executed.
    std::unique_ptr<UT_Command> owned(command);
    if (UT_UndoRedoManager* undo = project->GetUndoRedoManager())
        undo->ExecuteCommand(owned.get(), PasteLabel());
}

bool SP_SplinePointPaste::Motion(CAnimationSetObj* project, UT_ComplexCommand* complex, const C3DPoint& position,
                                 const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    if (!usable(project, peg, point) || !(spec.m_positionX || spec.m_positionY || spec.m_positionZ))
        return false;
    // The clipboard holds the source's offsets too: the point takes the
    // position relative to this peg's own offsets.
    DC_UpdateSplinePointCommand::splinePointData_t data;
    data.pointNumber = point->GetPointNumber();
    // Starts from the point's present position, so that the axes not chosen keep their values.
    data.point = point->GetPosition();
    // A copied x of 7 on a peg with an offset of 2 stores 5 in the path, and 5 + 2 shows the point
    // at 7 again.
    if (spec.m_positionX)
        data.point.x = static_cast<float>(position.x - peg->GetOffsetEW());
    if (spec.m_positionY)
        data.point.y = static_cast<float>(position.y - peg->GetOffsetNS());
    if (spec.m_positionZ)
        data.point.z = static_cast<float>(position.z - peg->GetOffsetFB());
    Hand(project, complex,
         new DC_UpdateSplinePointCommand(project, peg->GetLevelId(), DC_UpdateSplinePointCommand::eSplinePointMove,
                                         false, data, sceneOf(project)));
    return true;
}

bool SP_SplinePointPaste::MotionProperties(CAnimationSetObj* project, UT_ComplexCommand* complex,
                                           const SP_SplinePointClipboardInfo& info,
                                           const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                           C3DFunctionPoint* point)
{
    if (!usable(project, peg, point))
        return false;
    // One row per property, since a command carries a single kind and value. Choosing tension and
    // bias hands over two commands, which run separately when there is no complex command to hold
    // them.
    const struct {
        bool chosen;
        DC_UpdateSplinePointCommand::enSplinePointDataType kind;
        float value;
    } values[] = {{spec.m_tension, DC_UpdateSplinePointCommand::eSplinePointTension, info.m_tension},
                  {spec.m_continuity, DC_UpdateSplinePointCommand::eSplinePointContinuity, info.m_continuity},
                  {spec.m_bias, DC_UpdateSplinePointCommand::eSplinePointBias, info.m_bias}};
    bool built = false;
    for (const auto& v : values) {
        if (!v.chosen)
            continue;
        DC_UpdateSplinePointCommand::splinePointData_t data;
        data.pointNumber = point->GetPointNumber();
        data.value = v.value;
        Hand(project, complex,
             new DC_UpdateSplinePointCommand(project, peg->GetLevelId(), v.kind, false, data, sceneOf(project)));
        built = true;
    }
    return built;
}

bool SP_SplinePointPaste::Pivot(CAnimationSetObj* project, UT_ComplexCommand* complex, const C3DPoint& pivot,
                                const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    if (!usable(project, peg, point) || !spec.m_pivot)
        return false;
    DC_UpdateSplineCommand::unSplineData_t data;
    C3DFunction* pivotPath = peg->GetPegPivotPoint();
    // The same lookup as keyOf, for the pivot's own path type; a peg without a pivot path gives
    // -1.
    data.keyIndex = pivotPath ? pivotPath->GetKeyPointNumber(point->GetFrame()) : short(-1);
    data.frame = keyFrameOf(peg, point);
    data.remove = false;
    // The pivot goes in as copied; unlike the position, no peg offset is taken off.
    data.point = pivot;
    Hand(project, complex,
         new DC_UpdateSplineCommand(project, peg->GetLevelId(), DC_UpdateSplineCommand::eSplinePivot, data,
                                    sceneOf(project)));
    return true;
}

bool SP_SplinePointPaste::Rotation(CAnimationSetObj* project, UT_ComplexCommand* complex, float angle,
                                   const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point)
{
    if (!usable(project, peg, point) || !spec.m_rotation)
        return false;
    DC_UpdateSplineCommand::unSplineData_t data;
    // The key number comes from the rotation function, not from the motion path, because the two
    // can have keys at different frames.
    data.keyIndex = keyOf(peg->GetPegRotationAngle(), point->GetFrame());
    data.frame = keyFrameOf(peg, point);
    data.remove = false;
    data.value = angle;
    Hand(project, complex,
         new DC_UpdateSplineCommand(project, peg->GetLevelId(), DC_UpdateSplineCommand::eSplineRotation, data,
                                    sceneOf(project)));
    return true;
}

bool SP_SplinePointPaste::Scale(CAnimationSetObj* project, UT_ComplexCommand* complex, float horizontal,
                                float vertical, const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                C3DFunctionPoint* point)
{
    if (!usable(project, peg, point) || !(spec.m_scaleEW || spec.m_scaleNS))
        return false;
    // The kind tells the command which axes are meant. The guard above ensures that at least one
    // is chosen, so the last case means NS alone.
    const DC_UpdateSplineCommand::enSplineDataType kind =
        spec.m_scaleEW && spec.m_scaleNS ? DC_UpdateSplineCommand::eSplineScale
        : spec.m_scaleEW                 ? DC_UpdateSplineCommand::eSplineScaleEW
                                         : DC_UpdateSplineCommand::eSplineScaleNS;
    DC_UpdateSplineCommand::unSplineData_t data;
    // Both numbers are looked up whatever the kind is; EW and NS are separate functions, so their
    // key numbers can differ.
    data.keyIndexNS = keyOf(peg->GetPegScaleNS(), point->GetFrame());
    data.keyIndexEW = keyOf(peg->GetPegScaleEW(), point->GetFrame());
    data.frame = keyFrameOf(peg, point);
    // An axis not chosen gets 0, and the kind does not name it: with only EW chosen, 1.5 and 2
    // give eSplineScaleEW, valueEW 1.5 and valueNS 0.
    data.valueEW = spec.m_scaleEW ? horizontal : 0.0;
    data.valueNS = spec.m_scaleNS ? vertical : 0.0;
    Hand(project, complex, new DC_UpdateSplineCommand(project, peg->GetLevelId(), kind, data, sceneOf(project)));
    return true;
}

UT_ComplexCommand* SP_SplinePointPaste::Special(CAnimationSetObj* project, const SP_SplinePointClipboardInfo& info,
                                                const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                C3DFunctionPoint* point)
{
    auto complex = std::make_unique<UT_ComplexCommand>();
    // The results are ignored because emptiness is tested at the end. As the commands are only
    // collected, each builder reads the peg as it was before the paste.
    Motion(project, complex.get(), C3DPoint(info.m_x, info.m_y, info.m_z), spec, peg, point);
    MotionProperties(project, complex.get(), info, spec, peg, point);
    Pivot(project, complex.get(), C3DPoint(info.m_pivotX, info.m_pivotY, info.m_pivotZ), spec, peg, point);
    Rotation(project, complex.get(), info.m_rotation, spec, peg, point);
    Scale(project, complex.get(), info.m_scaleEW, info.m_scaleNS, spec, peg, point);
    // Empty when nothing was chosen, and also when project, peg or point is null; the unique_ptr
    // then frees the unused command.
    if (complex->IsEmpty())
        return nullptr;
    return complex.release();
}
