/*
 * Previews a drag by writing straight into the document, then turns the finished drag into an
 * undoable change. The tool calls Initialize, which captures the state at the press, then
 * ChangePosition or ChangeFOV as the pointer moves, then Finalize. Finalize puts the captured
 * state back before its command runs, so that the command's reverse leads to the press and not to
 * the last preview. Offset and camera drags let the undo manager execute the command; the two
 * motion-path drags run it themselves and add the result to a step that already holds the reverse
 * of the peg's range widening.
 */
#include "scenetools/commands/DC_InteractiveSelectCommand.h"

#include "scenetools/commands/DC_TransformSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/VU_Utils.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"
#include "render/scene/AS_LevelVisitors.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/geometry/GR_Geometry.h"

namespace {

// Without a preferences object new keys are not constant.
bool constantKeyPref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

// Without a preferences object new keys use a linear spline, the opposite default to
// constantKeyPref.
bool linearSplinePref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return !p || p->m_useLinearSpline;
}

int currentFrame() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

// A missing project or a project with no current dope sheet gives a default-constructed id.
AS_DopeSheetId sceneOf(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

void notify(CAnimationSetObj* project, AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetLevelObj* level)
{
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory, kind, level);
}

// The context's manager comes first and the project's is the fallback. The result can still be
// null, so callers test it before they record.
UT_UndoRedoManager* undoOf(SP_ToolContext& context, CAnimationSetObj* project)
{
    if (UT_UndoRedoManager* m = DC_TransformSupport::Undo(context))
        return m;
    return project ? project->GetUndoRedoManager() : nullptr;
}

// Takes elements as well as pegs, since an element is itself a peg level. The result has only
// float precision, which is why the Initialize methods also fill startOffsets from the getters.
C3DPoint offsetsOf(AS_PegLevelBase* p) { return C3DPoint(p->GetOffsetEW(), p->GetOffsetNS(), p->GetOffsetFB()); }

C3DPoint asPoint(const VS_Vector& v) { return C3DPoint(v.x, v.y, v.z); }

VS_Vector asVector(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }

// An exact comparison with no tolerance: a path drag counts as unmoved only if it ends on the very
// same coordinates.
bool samePoint(const C3DPoint& a, const C3DPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The element's offsets as a "Move Drawing" step: the offsets, then the ghost.
void recordElementMove(UT_UndoRedoManager* manager, CAnimationSetObj* project, AS_BaseLevelElement* element,
                       const C3DPoint& offsets, const VS_Vector& ghost)
{
    // The caller has already put the element back to its state at the press; offsets and ghost are
    // the values at the end of the drag. Executing the step applies them again, this time with a
    // reverse.
    const AS_DopeSheetId scene = sceneOf(project);
    DC_UpdateElementCommand::stElementData_t move;
    move.x = offsets.x;
    move.y = offsets.y;
    move.z = offsets.z;
    DC_UpdateElementCommand::stElementData_t ghostRecord;
    ghostRecord.x = ghost.x;
    ghostRecord.y = ghost.y;
    ghostRecord.z = ghost.z;
    auto* moveCommand = new DC_UpdateElementCommand(project, element->GetLevelId(),
                                                    DC_UpdateElementCommand::eElementOffset, move, scene);
    // The step holds two commands but shows under one name, that of the offset command.
    const UT_String label = moveCommand->GetLabel();
    UT_ComplexCommand complex;
    complex.AddCommand(moveCommand);
    complex.AddCommand(new DC_UpdateElementCommand(project, element->GetLevelId(),
                                                   DC_UpdateElementCommand::eElementPegGhost, ghostRecord, scene));
    // With no manager nothing is executed, and the element stays at the values the caller
    // restored.
    if (manager)
        manager->ExecuteCommand(&complex, label);
}

// The live motion path replaced by a fresh copy of the capture.
void restorePath(AS_PegLevelBase* peg, C3DFunction* capture)
{
    // Without a capture the live path is left alone, because there would be nothing to put in its
    // place.
    if (!peg || !capture)
        return;
    // The peg gets a duplicate, so the capture survives for the next move and for Finalize. The
    // old path is deleted here once the peg no longer points to it; pointers to it or to its
    // points are dead afterwards, so callers must fetch the path again.
    C3DFunction* old = peg->GetPegMotionPath();
    peg->SetPegMotionPath(capture->Duplicate(true));
    delete old;
}

} // namespace

// ---- base ----

DC_InteractiveSelectCommand::DC_InteractiveSelectCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveCommand(settingsMgr), startPosition(0, 0, 0), startGhost(0, 0, 0)
{
}

DC_InteractiveSelectCommand::~DC_InteractiveSelectCommand() = default;

// The base has nothing to move; the derived commands supply the preview.
void DC_InteractiveSelectCommand::ChangePosition(const C3DPoint&) {}

// ---- element ----

DC_InteractiveSelectElementCommand::DC_InteractiveSelectElementCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveSelectCommand(settingsMgr)
{
}

// A level that is not an element leaves element null, which turns ChangePosition and Finalize into
// no-ops apart from the active flag.
void DC_InteractiveSelectElementCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* level)
{
    project = proj;
    element = dynamic_cast<AS_BaseLevelElement*>(level);
    changed = false;
    active = true;
    if (!element)
        return;
    startPosition = offsetsOf(element);
    startOffsets[0] = element->GetOffsetEW();
    startOffsets[1] = element->GetOffsetNS();
    startOffsets[2] = element->GetOffsetFB();
    startGhost = asPoint(element->GetPegGhostPosition());
}

// Writes the offsets only. The ghost is not set here, although Finalize restores and records it
// together with the offsets.
void DC_InteractiveSelectElementCommand::ChangePosition(const C3DPoint& point)
{
    if (!element)
        return;
    element->SetElementOffsetEW(point.x);
    element->SetElementOffsetNS(point.y);
    element->SetElementOffsetFB(point.z);
    notify(project, AS_DopeSheetUpdateData::ElementMoved, element);
    changed = true;
}

void DC_InteractiveSelectElementCommand::Finalize(SP_ToolContext& context)
{
    if (changed && element) {
        // Both end values have to be read before the restore below overwrites them.
        const C3DPoint moved = offsetsOf(element);
        const VS_Vector ghost = element->GetPegGhostPosition();
        // Back exactly as captured, so that the reverse holds the press.
        element->SetElementOffsetEW(startOffsets[0]);
        element->SetElementOffsetNS(startOffsets[1]);
        element->SetElementOffsetFB(startOffsets[2]);
        element->SetPegGhostPosition(asVector(startGhost));
        recordElementMove(undoOf(context, project), project, element, moved, ghost);
        // A second Finalize without another move then records nothing.
        changed = false;
    }
    active = false;
}

// ---- peg ----

DC_InteractiveSelectPegCommand::DC_InteractiveSelectPegCommand(SPO_SettingsMgr* settingsMgr, bool move,
                                                               AS_BaseLevelElement* ghost)
    : DC_InteractiveSelectCommand(settingsMgr), ghostElement(ghost), moveElement(move), ghostOffset(0, 0, 0),
      elementStartGhost(0, 0, 0)
{
}

// With a ghost element the drag starts from the ghost, otherwise from the peg's offsets. The peg
// is needed in both cases: ChangePosition and Finalize do nothing without it, even when only the
// ghost or its element would move.
void DC_InteractiveSelectPegCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* lvl)
{
    project = proj;
    peg = dynamic_cast<AS_PegLevelBase*>(lvl);
    level = lvl;
    changed = false;
    active = true;
    if (ghostElement) {
        // The ghost is stored in the element's own coordinates. startGhost keeps it in that form
        // for the restore, while startPosition is the same point sent through the element's matrix
        // at the current frame, which is where the pointer drags it.
        startGhost = elementStartGhost = asPoint(ghostElement->GetPegGhostPosition());
        VS_Matrix m;
        ghostElement->GetMatrix(m, currentFrame());
        startPosition = asPoint(m.TransformVector(asVector(startGhost)));
        startOffsets[0] = ghostElement->GetOffsetEW();
        startOffsets[1] = ghostElement->GetOffsetNS();
        startOffsets[2] = ghostElement->GetOffsetFB();
        // The fixed distance from the ghost to the element's offsets. With an offset of 4 and the
        // ghost at 10 it is -6; a drag to 12 then gives 12 - 6 = 6, so the element travels the
        // same 2 units as the pointer.
        ghostOffset = C3DPoint(startOffsets[0] - startPosition.x, startOffsets[1] - startPosition.y,
                               startOffsets[2] - startPosition.z);
    } else if (peg) {
        startPosition = offsetsOf(peg);
        startOffsets[0] = peg->GetOffsetEW();
        startOffsets[1] = peg->GetOffsetNS();
        startOffsets[2] = peg->GetOffsetFB();
    }
}

// Previews one of three things: the peg's offsets when no ghost was picked, the element under its
// ghost with moveElement, or otherwise the ghost alone.
void DC_InteractiveSelectPegCommand::ChangePosition(const C3DPoint& point)
{
    if (!peg)
        return;
    if (!ghostElement) {
        peg->SetOffsetEW(point.x);
        peg->SetOffsetNS(point.y);
        peg->SetOffsetFB(point.z);
    } else if (moveElement) {
        // The element moves so that its ghost follows the pointer.
        ghostElement->SetElementOffsetEW(point.x + ghostOffset.x);
        // The front-back offset is not touched in this mode, so the element keeps its depth during
        // the drag.
        ghostElement->SetElementOffsetNS(point.y + ghostOffset.y);
    } else {
        // The ghost stays inside the element's box as drawn, at its depth.
        const int frame = currentFrame();
        VS_Matrix m;
        ghostElement->GetMatrix(m, frame);
        AS_BaseLevelElementGetBBoxVisitor box(frame);
        ghostElement->Accept(box);
        // The box comes in the element's coordinates and the pointer in those of the drawn scene,
        // so the box is transformed before the point is clipped to it. With a drawn box from 0 to
        // 100 in x, a pointer at 130 leaves the ghost at 100.
        const GR_Box2d drawn = VU_Utils::TransformBox(box.GetBox(), m);
        const GR_Point2d c = drawn.GetClip(GR_Point2d(point.x, point.y));
        VS_Matrix inverse;
        // The clipped point has to go back to the element's coordinates, where the ghost is
        // stored. A matrix with a zero scale, for one, has no inverse; the identity then stores
        // the point as it is.
        if (!inverse.MatrixInverse(m))
            inverse.IdentityMatrix();
        ghostElement->SetPegGhostPosition(
            inverse.TransformVector(VS_Vector(float(c.x), float(c.y), float(ghostElement->GetOffsetFB()))));
    }
    notify(project, AS_DopeSheetUpdateData::PegChanged, level);
    changed = true;
}

// Chooses among the same three cases as ChangePosition, so what is recorded is what was previewed.
// In each case the end value is read first, the start value is written back, and the command then
// applies the end value again.
void DC_InteractiveSelectPegCommand::Finalize(SP_ToolContext& context)
{
    if (changed && peg) {
        UT_UndoRedoManager* manager = undoOf(context, project);
        const AS_DopeSheetId scene = sceneOf(project);
        if (ghostElement && !moveElement) {
            const VS_Vector ghost = ghostElement->GetPegGhostPosition();
            DC_UpdateElementCommand::stElementData_t record;
            record.x = ghost.x;
            record.y = ghost.y;
            record.z = ghost.z;
            // Taken from elementStartGhost in its untransformed form, which is what
            // SetPegGhostPosition expects; startPosition holds the transformed point and would not
            // do here.
            ghostElement->SetPegGhostPosition(asVector(elementStartGhost));
            DC_UpdateElementCommand command(project, ghostElement->GetLevelId(),
                                            DC_UpdateElementCommand::eElementPegGhost, record, scene);
            if (manager)
                manager->ExecuteCommand(&command, command.GetLabel());
        } else if (ghostElement) {
            const C3DPoint moved = offsetsOf(ghostElement);
            ghostElement->SetElementOffsetEW(startOffsets[0]);
            ghostElement->SetElementOffsetNS(startOffsets[1]);
            ghostElement->SetElementOffsetFB(startOffsets[2]);
            // This preview sets only the offsets, so the ghost goes into the step with the value
            // it has now.
            recordElementMove(manager, project, ghostElement, moved, ghostElement->GetPegGhostPosition());
        } else {
            DC_UpdatePegCommand::stPegData_t record;
            record.offsetEW = peg->GetOffsetEW();
            record.offsetNS = peg->GetOffsetNS();
            record.offsetFB = peg->GetOffsetFB();
            // The doubles of startOffsets go back, not startPosition, whose floats could differ
            // from the peg's values in the last digits.
            peg->SetOffsetEW(startOffsets[0]);
            peg->SetOffsetNS(startOffsets[1]);
            peg->SetOffsetFB(startOffsets[2]);
            DC_UpdatePegCommand command(project, peg->GetLevelId(), DC_UpdatePegCommand::ePegOffset, record, scene);
            if (manager)
                manager->ExecuteCommand(&command, command.GetLabel());
        }
        changed = false;
    }
    active = false;
}

// ---- camera ----

DC_InteractiveSelectCameraCommand::DC_InteractiveSelectCameraCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveSelectCommand(settingsMgr)
{
    inverseParentMatrix.IdentityMatrix();
}

// fovCopy is still owned here unless Finalize has handed it to the camera and cleared the pointer.
DC_InteractiveSelectCameraCommand::~DC_InteractiveSelectCameraCommand() { delete fovCopy; }

// The mode decides which half of the camera Finalize records. Choosing another handle switches
// back to the position.
void DC_InteractiveSelectCameraCommand::SetSelectedHandle(int handle) { fovMode = handle == 0; }

void DC_InteractiveSelectCameraCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* level)
{
    project = proj;
    camera = dynamic_cast<AS_CameraLevelObj*>(level);
    changed = false;
    active = true;
    // A command that is initialised again may still hold the copy of an earlier drag, for example
    // a position drag, whose Finalize leaves it in place.
    delete fovCopy;
    fovCopy = nullptr;
    if (!camera)
        return;
    startPosition = C3DPoint(camera->GetPositionEW(), camera->GetPositionNS(), camera->GetPositionFB());
    startOffsets[0] = camera->GetPositionEW();
    startOffsets[1] = camera->GetPositionNS();
    startOffsets[2] = camera->GetPositionFB();
    // A camera without a field-of-view function leaves the copy null, and Finalize then sets that
    // null back.
    if (CFunctionBase* f = camera->GetFOVFunction())
        fovCopy = f->Duplicate(true);
    startFOV = camera->GetFOV();
}

void DC_InteractiveSelectCameraCommand::ChangePosition(const C3DPoint& point)
{
    if (!camera)
        return;
    camera->SetPositionEW(point.x);
    camera->SetPositionNS(point.y);
    camera->SetPositionFB(point.z);
    notify(project, AS_DopeSheetUpdateData::CameraChanged, camera);
    changed = true;
}

// Switches to the field-of-view mode itself, so Finalize records the right kind even if no handle
// was selected. A constant value is clipped and set directly; an animated one becomes a key at the
// current frame.
void DC_InteractiveSelectCameraCommand::ChangeFOV(double degrees)
{
    fovMode = true;
    if (!camera)
        return;
    if (camera->IsConstantFOV()) {
        camera->SetFOV(camera->ClipFOV(degrees));
    } else if (CFunctionBase* f = camera->GetFOVFunction()) {
        // An animated field of view takes the value as it is.
        double r = currentFrame() - camera->GetStartFrame();
        double value = degrees;
        // Two keys must not share a frame, so an existing key gets the new value and a key is
        // added only where there is none. The first move over a keyless frame adds it and later
        // moves find it.
        if (f->IsKeyPoint(r))
            f->MovePoint(f->GetKeyPointNumber(r), value, r);
        else
            f->AddPoint(linearSplinePref(), constantKeyPref(), r, value, true);
    }
    notify(project, AS_DopeSheetUpdateData::CameraFOVChanged, camera);
    changed = true;
}

// Records either the field of view or the position, as fovMode says, in a single command.
void DC_InteractiveSelectCameraCommand::Finalize(SP_ToolContext& context)
{
    if (changed && camera) {
        UT_UndoRedoManager* manager = undoOf(context, project);
        const AS_DopeSheetId scene = sceneOf(project);
        DC_UpdateCameraCommand::stCAMERA_DATA_t record;
        DC_UpdateCameraCommand::enCameraDataType kind;
        if (fovMode) {
            record.constantFOV = camera->IsConstantFOV();
            // Read before the function and the constant value are put back, since both restores
            // could change what GetFOV returns.
            record.value = camera->GetFOV();
            // The previewed function goes to the record, the capture back to
            // the camera, which now owns it.
            record.function = camera->GetFOVFunction();
            camera->GetFOVFunctionBox()->Set(fovCopy);
            // Cleared because the camera now holds this function; the destructor or the next
            // Initialize would otherwise delete it under the camera.
            fovCopy = nullptr;
            camera->SetFOV(camera->ClipFOV(startFOV));
            kind = DC_UpdateCameraCommand::eCameraFOV;
        } else {
            record.offsetEW = camera->GetPositionEW();
            record.offsetNS = camera->GetPositionNS();
            record.offsetFB = camera->GetPositionFB();
            camera->SetPositionEW(startOffsets[0]);
            camera->SetPositionNS(startOffsets[1]);
            camera->SetPositionFB(startOffsets[2]);
            kind = DC_UpdateCameraCommand::eCameraOffset;
        }
        DC_UpdateCameraCommand command(project, camera->GetLevelId(), kind, record, scene);
        if (manager)
            manager->ExecuteCommand(&command, command.GetLabel());
        changed = false;
    }
    active = false;
}

// ---- motion-path point ----

DC_InteractiveSelectSplinePointCommand::DC_InteractiveSelectSplinePointCommand(SPO_SettingsMgr* settingsMgr,
                                                                               C3DFunctionPoint* point)
    : DC_InteractiveSelectCommand(settingsMgr), newPosition(0, 0, 0),
      pointNumber(point ? point->GetPointNumber() : -1)
{
}

// Frees the capture and the step only. The live path keeps the last preview, because restoring it
// is left to Finalize.
DC_InteractiveSelectSplinePointCommand::~DC_InteractiveSelectSplinePointCommand() { freeCaptures(); }

void DC_InteractiveSelectSplinePointCommand::freeCaptures()
{
    delete pathCopy;
    pathCopy = nullptr;
    delete undoStep;
    undoStep = nullptr;
}

// Finds the point to drag, by the number given at construction or by the key at the current frame,
// then captures the path. A level that is no peg, or a peg with no path, leaves peg null, and
// later calls do nothing but clean up.
void DC_InteractiveSelectSplinePointCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* lvl)
{
    freeCaptures();
    level = lvl;
    project = proj;
    peg = dynamic_cast<AS_PegLevelBase*>(lvl);
    changed = keyAdded = false;
    movedPoint = -1;
    active = true;
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path) {
        peg = nullptr;
        return;
    }
    const int frame = currentFrame();
    // The path counts frames from the peg's start. For a peg that starts at frame 5 and lasts 10
    // frames, current frame 12 gives 7, and only 0 to 9 are looked up.
    const int r = frame - peg->GetStartFrame();
    if (pointNumber == -1 && r >= 0 && r < peg->GetPegDuration() && path->IsKeyPoint(r))
        pointNumber = path->GetKeyPointNumber(r);
    C3DFunctionPoint* point = pointNumber == -1 ? nullptr : path->GetFunctionPoint(short(pointNumber));
    if (!point) {
        // A number that no longer finds a point is dropped as well, and the drag goes on as if no
        // point had been given. It then starts from the path's value at the current frame.
        pointNumber = -1;
        startPosition = asPoint(peg->GetPegMotionPathValueAt(frame));
        noKeyAtStart = true;
    } else {
        startPosition = point->GetPosition();
        noKeyAtStart = false;
    }
    newPosition = startPosition;
    undoStep = new UT_ComplexCommand;
    // The peg's range is widened at once, and the reverse of that opens the undo step. Finalize
    // either completes the step with the key change or executes it to take the widening back.
    undoStep->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, r, project));
    // Captured after the widening, so a restore during the drag gives the path as the widening
    // left it, not the path from before.
    pathCopy = peg->GetPegMotionPath()->Duplicate(true);
}

// Works on the live path, so it must run after restorePath. The restore removes a key added by the
// previous move, which is why the key is added anew on each move; without the restore it would be
// found as an existing one.
int DC_InteractiveSelectSplinePointCommand::GetKeyFrame()
{
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    if (!path)
        return -1;
    const int r = currentFrame() - peg->GetStartFrame();
    if (path->IsKeyPoint(r))
        return path->GetKeyPointNumber(r);
    // Tells Finalize to record an added key and not a moved one. It stays set over later moves.
    keyAdded = true;
    // A new key takes the path's own value at this frame; the pointer's position is applied
    // afterwards by the same MovePoint call that serves existing keys.
    const C3DPoint value = path->ValueAt(r);
    short k = -1;
    path->AddPoint(constantKeyPref(), value, r, k, true, false, 0.0);
    return k;
}

void DC_InteractiveSelectSplinePointCommand::ChangePosition(const C3DPoint& point)
{
    if (!peg || !pathCopy)
        return;
    // Every move starts from the captured path.
    restorePath(peg, pathCopy);
    const int k = pointNumber != -1 ? pointNumber : GetKeyFrame();
    // Fetched only now, because restorePath has deleted the path that was live before.
    C3DFunction* path = peg->GetPegMotionPath();
    C3DFunctionPoint* moved = k == -1 ? nullptr : path->GetFunctionPoint(short(k));
    if (!moved)
        return;
    movedPoint = k;
    newPosition = point;
    // Moving the path's last key must not trigger the snap: with 4 points, key 3 gives 3 + 1 = 4
    // and is left out, while key 1 may snap. The question is put before the move and the snap done
    // after it.
    const bool snap = path->GetPointCount() != k + 1 && peg->ShouldSnapLastFrame(kSPMotionPath);
    // The key is moved with its own frame, so only its position changes and not its timing.
    double at = moved->GetFrame();
    path->MovePoint(short(k), point, at);
    if (snap)
        peg->SnapLastFrame(kSPMotionPath);
    notify(project, AS_DopeSheetUpdateData::PegChanged, level);
    changed = true;
}

// Returns the path to its capture, then either replays the drag as a command or takes the widening
// back. Both ways end with the captures freed, so the command must be initialised again before
// another drag.
void DC_InteractiveSelectSplinePointCommand::Finalize(SP_ToolContext& context)
{
    if (!peg || !pathCopy) {
        freeCaptures();
        active = false;
        return;
    }
    restorePath(peg, pathCopy);
    UT_UndoRedoManager* manager = undoOf(context, project);
    const AS_DopeSheetId scene = sceneOf(project);
    bool recorded = false;
    // A drag that returned exactly to its start, or one without an undo manager, falls through to
    // the branch that takes the widening back.
    if (changed && !samePoint(newPosition, startPosition) && manager) {
        const DopeSheetLevelId id = peg->GetLevelId();
        if (keyAdded) {
            DC_AddSplinePointCommand command(project, id, newPosition, currentFrame(), true, scene, constantKeyPref(),
                                             linearSplinePref(), false);
            // The restored path has no key here, so the command adds it itself. Execute makes the
            // change at once and its result joins the widening's reverse, so one undo covers both;
            // AddUndo is enough because nothing is left to execute.
            undoStep->AddCommand(command.Execute());
            manager->AddUndo(undoStep, command.GetLabel());
        } else {
            // A key found only once the range was widened has no number of its
            // own; the one the preview moved stands for it.
            const int k = pointNumber != -1 ? pointNumber : movedPoint;
            C3DFunction* path = peg->GetPegMotionPath();
            if (C3DFunctionPoint* point = path->GetFunctionPoint(short(k))) {
                // The key is set to startPosition before the command runs, so the position the
                // command replaces is the one the drag started from.
                double at = point->GetFrame();
                path->MovePoint(short(k), startPosition, at);
            }
            DC_UpdateSplinePointCommand::splinePointData_t record;
            record.pointNumber = short(k);
            record.point = newPosition;
            DC_UpdateSplinePointCommand command(project, id, DC_UpdateSplinePointCommand::eSplinePointMove, false,
                                                record, scene);
            undoStep->AddCommand(command.Execute());
            manager->AddUndo(undoStep, command.GetLabel());
        }
        // The step now belongs to the manager; cleared here so that freeCaptures does not delete
        // it.
        undoStep = nullptr;
        recorded = true;
    }
    if (!recorded && undoStep) {
        // Nothing recorded: the range widening of the press is taken back.
        delete undoStep->Execute();
    }
    if (changed)
        keyAdded = changed = false;
    freeCaptures();
    active = false;
}

// ---- motion-path key through the level ----

DC_InteractiveSelectSplinePointByChildCommand::DC_InteractiveSelectSplinePointByChildCommand(
    SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveSelectCommand(settingsMgr), pathPoint(0, 0, 0), newPoint(0, 0, 0), frame(currentFrame())
{
}

DC_InteractiveSelectSplinePointByChildCommand::~DC_InteractiveSelectSplinePointByChildCommand() { freeCaptures(); }

void DC_InteractiveSelectSplinePointByChildCommand::freeCaptures()
{
    delete pathCopy;
    pathCopy = nullptr;
    delete undoStep;
    undoStep = nullptr;
}

// The path belongs to the current peg level, taken from the cell iterator, and not necessarily to
// the level passed in, which supplies the start position and the notifications. A peg without a
// path is treated as no peg.
void DC_InteractiveSelectSplinePointByChildCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* lvl)
{
    freeCaptures();
    project = proj;
    level = lvl;
    keyIndex = -1;
    addKey = false;
    peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    if (peg && !peg->GetPegMotionPath())
        peg = nullptr;
    if (peg) {
        undoStep = new UT_ComplexCommand;
        undoStep->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(peg, frame - peg->GetStartFrame(), project));
        C3DFunction* path = peg->GetPegMotionPath();
        pathCopy = path->Duplicate(true);
        // Worked out after the widening, because it may have moved the peg's first frame. The
        // frame itself is the one from construction, so a later change of the current frame does
        // not shift the drag.
        const int r = frame - peg->FirstPegFrame();
        // Inside the range exactly one of keyIndex and addKey gets set. Outside it neither is, and
        // Finalize then records nothing.
        if (r >= 0 && r < peg->PegRange()) {
            pathPoint = asPoint(peg->GetPegMotionPathValueAt(frame));
            if (path->IsKeyPoint(r))
                keyIndex = path->GetKeyPointNumber(r);
            else
                addKey = true;
        }
    }
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(lvl)) {
        startPosition = C3DPoint(camera->GetPositionEW(), camera->GetPositionNS(), camera->GetPositionFB());
        newPoint = startPosition;
    } else if (auto* element = dynamic_cast<AS_BaseLevelElement*>(lvl);
               element && static_cast<AS_PegLevelBase*>(element) != peg) {
        // Offsets are where the tool's pointer travel is measured from; the key's own position is
        // kept apart in pathPoint.
        startPosition = offsetsOf(element);
        newPoint = startPosition;
    }
    changed = false;
    active = true;
}

// Converts the level's travel into a travel of the path key and adds it to the key's position at
// the press. Because the path is restored first and the travel counts from the start, moves do not
// add up.
void DC_InteractiveSelectSplinePointByChildCommand::ChangePosition(const C3DPoint& point)
{
    if (!peg || !pathCopy || !level)
        return;
    restorePath(peg, pathCopy);
    C3DFunction* path = peg->GetPegMotionPath();
    const VS_Vector d(point.x - startPosition.x, point.y - startPosition.y, point.z - startPosition.z);
    VS_Matrix m;
    SP_Utils::GetParentMatrix(nullptr, frame, level->GetLevelId(), SP_Utils::kWithoutOrientation, m,
                              peg->GetLevelId());
    const VS_Vector travel = m.TransformFloatingVector(d);
    // With a start of (10, 0, 0), a point of (13, 2, 0) and an identity matrix the travel is (3,
    // 2, 0); a path point of (100, 50, 0) then gives a key at (103, 52, 0).
    const C3DPoint key(pathPoint.x + travel.x, pathPoint.y + travel.y, pathPoint.z + travel.z);
    // Only an existing last key rules the snap out. A key still to be made has index -1 and does
    // not count as the last.
    const bool snap = !(keyIndex != -1 && path->GetPointCount() == keyIndex + 1) &&
                      peg->ShouldSnapLastFrame(kSPMotionPath);
    // MakeKeyPoint works on a copy, so keyIndex keeps its value from the press for the next move
    // and for Finalize.
    short index = keyIndex;
    path->MakeKeyPoint(key, frame - peg->FirstPegFrame(), index, true, false, 0.0);
    if (snap)
        peg->SnapLastFrame(kSPMotionPath);
    newPoint = key;
    notify(project, AS_DopeSheetUpdateData::PegChanged, level);
    changed = true;
}

// Follows the same course as the spline-point command: restore the path, run the command on it,
// and hand the step over or take the widening back.
void DC_InteractiveSelectSplinePointByChildCommand::Finalize(SP_ToolContext& context)
{
    if (!peg || !pathCopy) {
        freeCaptures();
        active = false;
        return;
    }
    restorePath(peg, pathCopy);
    UT_UndoRedoManager* manager = undoOf(context, project);
    const AS_DopeSheetId scene = sceneOf(project);
    const DopeSheetLevelId id = peg->GetLevelId();
    bool recorded = false;
    if (changed && !samePoint(newPoint, startPosition) && manager) {
        // The flags were set at the press, so the choice between adding and moving does not depend
        // on keys the preview made, which the restore has removed.
        if (addKey) {
            DC_AddSplinePointCommand command(project, id, newPoint, frame, true, scene, constantKeyPref(),
                                             linearSplinePref(), false);
            undoStep->AddCommand(command.Execute());
            manager->AddUndo(undoStep, command.GetLabel());
            undoStep = nullptr;
            recorded = true;
        } else if (keyIndex != -1) {
            DC_UpdateSplinePointCommand::splinePointData_t record;
            record.pointNumber = keyIndex;
            record.point = newPoint;
            DC_UpdateSplinePointCommand command(project, id, DC_UpdateSplinePointCommand::eSplinePointMove, false,
                                                record, scene);
            undoStep->AddCommand(command.Execute());
            manager->AddUndo(undoStep, command.GetLabel());
            // The manager holds the step from here on; the pointer is cleared before freeCaptures
            // could delete it.
            undoStep = nullptr;
            recorded = true;
        }
    }
    if (!recorded && undoStep) {
        // Nothing recorded: the range widening of the press is taken back.
        delete undoStep->Execute();
    }
    changed = false;
    freeCaptures();
    active = false;
}
