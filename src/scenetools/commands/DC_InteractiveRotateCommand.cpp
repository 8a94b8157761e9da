/*
 * Previews a rotate or pivot drag on the live peg or element, then turns the result into an
 * undoable command. Initialize brings the peg's range to the current frame and captures the
 * rotation and pivot functions; MoveHandle edits the live values on each pointer move; Finalize
 * puts the state before the drag back and runs an update command, whose reverse joins the undo
 * step. SetDraggedElement diverts the moves to MovePivotThroughElement, which solves for a pivot
 * instead of setting it. The moves start from pivotWorld, armEnd and childArmEnds, so these have
 * to match the gizmo last drawn.
 */
#include "scenetools/commands/DC_InteractiveRotateCommand.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"
#include "render/CGraphicOpsRend.h"
#include "render/VL_View.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Degrees in one radian: multiply to get degrees, as for the arm angle, and divide to get radians,
// as for RotateZ.
constexpr double kDegrees = 180.0 / std::numbers::pi;

int currentFrame() { return AS_GlobalCellIteratorObservable.GetCurrentFrame(); }

// Without a preferences object the answer is false, so new pivot keys are then added with the
// constant flag off.
bool constantKeyPreference()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

// MovePivotThroughElement uses this to choose the translation to undo: these four kinds by the
// static offsets, other levels by the motion path position.
bool isElementKind(int32_t kind)
{
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kMediaLink || kind == AS_DopeSheetLevelType::kPage;
}

VS_Vector toVector(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }
C3DPoint toPoint(const VS_Vector& v) { return C3DPoint(v.x, v.y, v.z); }

// Falls back to a default-constructed id when there is no project or no current scene, so Finalize
// can build its command either way.
AS_DopeSheetId sceneIdOf(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

// The context's manager wins over the project's. The result is null when neither exists, and
// Finalize then still applies the change but records no undo.
UT_UndoRedoManager* undoManagerOf(SP_ToolContext& context, CAnimationSetObj* project)
{
    if (context.m_undoManager)
        return context.m_undoManager;
    return project ? project->GetUndoRedoManager() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- base

DC_InteractiveRotateCommand::DC_InteractiveRotateCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveCommand(settingsMgr), armEnd(0, 0, 0), pivotWorld(0, 0, 0), depthLimit(DBL_MAX)
{
    // The constructor's DBL_MAX for depthLimit replaces the 0.0 written in the class, so until
    // SetDepthLimit is called the limit is the largest double.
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

// The base refuses null too, while the peg command accepts null as the request to stop dragging a
// level.
bool DC_InteractiveRotateCommand::SetDraggedElement(AS_PegLevelBase*) { return false; }

bool DC_InteractiveRotateCommand::IsDraggingLevel() { return false; }

bool DC_InteractiveRotateCommand::IsVisibleAt(AS_DopeSheetLevelObj* obj, int frame)
{
    // Both end frames count as visible: a level from 5 to 10 shows at 5 and at 10, but not at 11.
    // A null level is never visible.
    return obj && obj->FirstFrame() <= frame && frame <= obj->LastFrame();
}

// Works on the sign of the scale product, so a parent mirrored on one axis (-1, 1) turns 20 into
// -20, while one mirrored on both (-1, -1) leaves 20 alone, since two mirrorings make a half turn
// and keep the sense of rotation.
void DC_InteractiveRotateCommand::AdjustForScaling(int frame, AS_DopeSheetLevelObj* obj, double& angle)
{
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, frame, obj);
    const VS_Vector scale = parent.GetScaling();
    // A mirroring parent turns the screen's sense of rotation round.
    if (double(scale.x) * double(scale.y) < 0.0)
        angle = -angle;
}

// ---------------------------------------------------------------- peg and element

DC_InteractiveRotatePegCommand::DC_InteractiveRotatePegCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveRotateCommand(settingsMgr)
{
}

DC_InteractiveRotatePegCommand::~DC_InteractiveRotatePegCommand() { freeCaptures(); }

// Frees what the command owns and nulls the pointers, so it may run repeatedly. Whoever hands
// undoStep to an undo manager must null it first, or it would be deleted twice.
void DC_InteractiveRotatePegCommand::freeCaptures()
{
    delete rotationCopy;
    delete pivotCopy;
    delete undoStep;
    rotationCopy = nullptr;
    pivotCopy = nullptr;
    undoStep = nullptr;
}

// Both handles of a child lead to the same entry, because the integer division drops the parity: 3
// and 4 give index 0, 5 and 6 give 1. Handles 1 and 2 give -1 and so null. The pointer goes into
// childArmEnds and lasts only until that vector changes.
const VS_Vector* DC_InteractiveRotatePegCommand::childEntry(int handle) const
{
    // The children may have changed since the gizmo was drawn: an index the
    // last drawing did not reach names nothing.
    const int i = (handle - 1) / 2 - 1;
    return i >= 0 && i < int(childArmEnds.size()) ? &childArmEnds[size_t(i)] : nullptr;
}

bool DC_InteractiveRotatePegCommand::SetLevelObj(AS_DopeSheetLevelObj* obj)
{
    level = obj;
    peg = dynamic_cast<AS_PegLevelBase*>(obj);
    if (!peg) {
        // A level that is no peg is dropped altogether, so level and peg are either both set or
        // both null after this call.
        level = nullptr;
        return false;
    }
    return true;
}

// Accepts null, the peg itself or a level found among its descendants in the composition order. On
// a false return draggingLevel keeps its earlier value.
bool DC_InteractiveRotatePegCommand::SetDraggedElement(AS_PegLevelBase* other)
{
    if (!other) {
        draggingLevel = false;
        return true;
    }
    if (other == peg) {
        draggingLevel = true;
        return true;
    }
    const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
    if (!order || !level)
        return false;
    const int index = order->GetIdxFromLevelId(level->GetLevelId());
    if (index < 0)
        return false;
    AS_CompositionOrder::AllChildScanner scanner(*order, index);
    for (int child = order->GetNextChild(scanner); !scanner.IsScanComplete() && child >= 0;
         child = order->GetNextChild(scanner)) {
        // The entry is cast to the peg base first so that both sides of the comparison have the
        // same type.
        if (dynamic_cast<AS_PegLevelBase*>(order->GetLevelPtr(unsigned(child))) == other) {
            draggingLevel = true;
            return true;
        }
    }
    return false;
}

// Keeps the main pivot's x and y but takes the depth of the selected child's entry. MoveHandle
// likewise gives its centre the handle's z, so the angle is measured within one plane.
VS_Vector DC_InteractiveRotatePegCommand::GetPivotWorldCoordinates(CGraphicOps&)
{
    VS_Vector p = pivotWorld;
    if (selectedHandle > 2)
        if (const VS_Vector* entry = childEntry(selectedHandle))
            p.z = entry->z;
    return p;
}

void DC_InteractiveRotatePegCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* obj)
{
    // A command started again drops what an unfinished drag held.
    freeCaptures();
    AS_PegLevelBase* base = dynamic_cast<AS_PegLevelBase*>(obj);
    // Holds the reverse commands in the order they are added: first the one for the range change
    // here, later the one for the drag itself from Finalize.
    undoStep = new UT_ComplexCommand;
    const int frame = currentFrame();
    if (base)
        if (UT_Command* widen =
                DC_UpdatePegCommand::fixPegStartNDuration(base, frame - base->GetStartFrame(), proj))
            undoStep->AddCommand(widen);
    project = proj;
    level = obj;
    peg = base;
    // Entries from an earlier drawing are dropped, so handles above 2 move no arm until the gizmo
    // has been drawn again.
    childArmEnds.clear();
    if (peg) {
        // Captured after the range change above, so putting a copy back during the drag does not
        // undo that change. A function the peg lacks leaves its copy null, which the later code
        // tests for.
        rotationCopy = peg->GetPegRotationAngle() ? peg->GetPegRotationAngle()->Duplicate(true) : nullptr;
        pivotCopy = peg->GetPegPivotPoint() ? peg->GetPegPivotPoint()->Duplicate(true) : nullptr;
    }
    totalAngle = 0.0;
    pivotMoved = false;
    active = true;
    lastFrame = false;
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(obj))
        savedElementPivot = toPoint(element->GetRotationPivot());
}

VS_Vector DC_InteractiveRotatePegCommand::MoveHandle(CGraphicOps& ops, VS_Vector& point, bool snap)
{
    // Without a peg or a running drag the move changes nothing and hands the point back.
    if (!peg || !active)
        return point;
    // Tested before the handle, so a dragged descendant overrides whatever handle is selected.
    // pivotMoved stays untouched on this path, which is why Finalize tests draggingLevel as well.
    if (draggingLevel) {
        if (!peg->GetPivotAppliesToScaling())
            return MovePivotThroughElement(ops, point);
        return point;
    }
    if (selectedHandle < 0)
        return point;

    const int frame = currentFrame();
    // Function keys count from the peg's first frame: with a first frame of 5, frame 12 is r = 7.
    const int r = frame - peg->FirstPegFrame();
    auto* element = dynamic_cast<AS_BaseLevelElement*>(level);

    pivotMoved = (selectedHandle % 2) == 1;
    if (pivotMoved) {
        if (peg->GetPivotAppliesToScaling() && !element)
            return point;
        VS_Matrix parent;
        SP_Utils::GetParentMatrix(parent, frame, level);
        if (element) {
            // The pointer is taken back through the parent and the element's translation only. The
            // element's own rotation and scale are not part of this matrix.
            VS_Matrix translation, world, inverse;
            element->GetTranslationMatrix(translation, frame);
            world.MatrixMult(translation, parent);
            if (!inverse.MatrixInverse(world) || inverse.TransformVectorWouldFail(point))
                return point;
            const VS_Vector p = inverse.TransformVector(point);
            // Only x and y follow the pointer; the pivot's z is kept.
            VS_Vector pivot = element->GetRotationPivot();
            pivot.x = p.x;
            pivot.y = p.y;
            element->SetRotationPivot(pivot);
            // point is a reference, so the caller's variable now holds element coordinates, not
            // world ones. The peg branch leaves it in world coordinates.
            point = p;
            DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                                    AS_DopeSheetUpdateData::ElementMoved, level);
            return point;
        }
        // The peg carrying the view's camera would move the view with the pointer.
        if (CGraphicOpsRend* rend = CGraphicOpsRend::Of(ops))
            if (rend->m_view)
                if (AS_CameraLevelObj* camera = rend->m_view->GetCamera())
                    if (const AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder())
                        if (order->IsAncestorOf(order->GetIdxFromLevelId(level->GetLevelId()),
                                                order->GetIdxFromLevelId(camera->GetLevelId())))
                            return point;
        C3DFunction* path = peg->GetPegPivotPoint();
        if (!path)
            return point;
        VS_Matrix translation = VS_Matrix::CreateIdentity();
        translation.Translate(peg->GetPegMotionPathValueAt(frame));
        C3DPoint offset;
        if (SP_Utils::GetObjectOffset(level, offset))
            translation.Translate(toVector(offset));
        VS_Matrix world, inverse;
        world.MatrixMult(translation, parent);
        if (!inverse.MatrixInverse(world) || inverse.TransformVectorWouldFail(point))
            return point;
        VS_Vector p = inverse.TransformVector(point);
        p.z = 0.0f;
        // Each move starts again from the capture, so the result depends on the present pointer
        // position and not on the moves before it.
        if (pivotCopy)
            path->MakeCopy(pivotCopy);
        // An empty path has nothing to shift and needs a first key. With snap, one key at this
        // frame is set or moved and the path's other keys are left alone; otherwise the whole path
        // is shifted.
        if (path->GetPointCount() == 0 || snap) {
            // Asked before the key is written, so the answer describes the captured path and not
            // the edited one.
            const bool s = peg->ShouldSnapLastFrame(kSPPivotPoint);
            short k = path->GetKeyPointNumber(r);
            // k + 1 equal to the point count means the key number found is that of the final key.
            // The flag then stays set until the next Initialize, and Finalize passes it on as
            // noSnap.
            if (path->GetPointCount() == k + 1)
                lastFrame = true;
            if (path->IsKeyPoint(r)) {
                double at = r;
                path->MovePoint(k, toPoint(p), at);
            } else {
                path->AddPoint(constantKeyPreference(), toPoint(p), r, k, false, false, 0.0);
            }
            if (s && !lastFrame)
                peg->SnapLastFrame(kSPPivotPoint);
        } else {
            // Shifting by the difference lands the value at this frame on p while the path keeps
            // its shape: a present x of 2 and a target of 5 move the path by 3.
            const VS_Vector now = peg->GetPegPivotPointValueAt(frame, false);
            path->OffsetFunction(toPoint(p - now));
        }
        DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                                AS_DopeSheetUpdateData::PegChanged, level);
        return point;
    }

    // An arm: the angle the pointer turned the arm through since the last drawing.
    VS_Vector centre = pivotWorld;
    VS_Vector handle = armEnd;
    if (selectedHandle > 2) {
        const VS_Vector* entry = childEntry(selectedHandle);
        if (!entry)
            return point;
        handle = *entry;
        centre.z = handle.z;
    }
    VS_Vector d = point - centre;
    // With the pointer on the centre there is no direction to normalise, so no angle is taken and
    // the handle's position is returned.
    if (d.Magnitude() < 1e-15f)
        return handle;
    VS_Vector arm = handle - centre;
    d.Normalize();
    arm.Normalize();
    // The cross product runs from pointer to arm, so the sign is opposite to the pointer's turn:
    // an arm along (1, 0) and a pointer along (0, 1) give atan2(-1, 0), or -90 degrees.
    double a = std::atan2(double(CrossProduct(d, arm).z), double(DotProduct(d, arm))) * kDegrees;
    if (snap) {
        const double f = std::fmod(a, 15.0);
        a += f > 7.5 ? 15.0 - f : -f;
    }
    AdjustForScaling(frame, level, a);
    // Only the increment is measured here, because the arm end moves with each drawing; the sum is
    // the turn since Initialize.
    totalAngle += a;
    CFunctionBase* rotation = peg->GetPegRotationAngle();
    if (!rotation)
        return point;
    // The capture must be back before ValueAt is read, or earlier increments would count twice.
    // From 30 degrees, two steps of 5 give 30 + 10 = 40; without the restore the second would give
    // 35 + 10 = 45.
    if (rotationCopy)
        rotation->MakeCopy(rotationCopy, true);
    const double v = rotation->ValueAt(r) + totalAngle;
    const bool s = peg->ShouldSnapLastFrame(kSPRotationAngle);
    // r counts from 0, so in a peg of 10 frames r = 9 is the last one. The end is then the key
    // being edited and must not be snapped.
    if (peg->GetPegDuration() == r + 1)
        lastFrame = true;
    // A value that is not finite writes no key, which leaves the function as captured.
    if (std::isfinite(v))
        rotation->MakeKeyPoint(r, v, false, 0.0, true);
    if (s && !lastFrame)
        peg->SnapLastFrame(kSPRotationAngle);
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::PegChanged, level);
    return point;
}

VS_Vector DC_InteractiveRotatePegCommand::MovePivotThroughElement(CGraphicOps& ops, VS_Vector& point)
{
    if (!peg || !draggingLevel)
        return point;
    const int frame = currentFrame();
    const int r = frame - peg->FirstPegFrame();
    // The animated and static parts together give the transform in force at this frame: scales
    // multiply, rotations add.
    const double sx = peg->GetPegScaleEWValueAt(frame) * peg->GetPegStaticScaleEW();
    const double sy = peg->GetPegScaleNSValueAt(frame) * peg->GetPegStaticScaleNS();
    const double rho = std::fmod(peg->GetPegRotationAngleValueAt(frame) + peg->GetPegStaticRotation(), 360.0);
    // A level within 10 degrees of upright has no rotation to move it by.
    if (std::fabs(rho) < 10.0)
        return point;
    VS_Matrix parent, inverseParent;
    SP_Utils::GetParentMatrix(parent, frame, level);
    if (!inverseParent.MatrixInverse(parent))
        return point;

    // Leads from world coordinates into the parent's frame and then takes off the level's own
    // translation, ahead of its scale and rotation.
    VS_Matrix toLocal;
    if (isElementKind(level->GetLevelType().Get()))
        toLocal.MatrixMult(inverseParent,
                           VS_Matrix::CreateTranslate(VS_Vector(float(-peg->GetOffsetEW()), float(-peg->GetOffsetNS()),
                                                                float(-peg->GetOffsetFB()))));
    else
        toLocal.MatrixMult(inverseParent, VS_Matrix::CreateTranslate(-peg->GetPegMotionPathValueAt(frame)));

    VS_Matrix own, levelWorld;
    peg->GetMatrix(own, frame);
    levelWorld.MatrixMult(own, parent);
    VS_Vector originDevice;
    // Only the depth of the level's origin is wanted here: the press point is stored in device x
    // and y and needs a z before it can go back to world.
    ops.WorldToDevice(levelWorld.TransformVector(VS_Vector(0, 0, 0)), originDevice);

    VS_Vector pressWorld;
    ops.DeviceToWorld(VS_Vector(pressPoint[0], pressPoint[1], originDevice.z), pressWorld);
    const VS_Vector m = toLocal.TransformVector(pressWorld);
    const VS_Vector w = toLocal.TransformVector(VS_Vector(point.x, point.y, 0.0f));

    // The pivot at the start of the drag, not the live one, since m is also measured from the
    // press. It stays at the origin when there is no captured path.
    VS_Vector before(0, 0, 0);
    if (dynamic_cast<AS_BaseLevelElement*>(level))
        before = VS_Vector(savedElementPivot.x, savedElementPivot.y, 0.0f);
    else if (pivotCopy) {
        const C3DPoint b = pivotCopy->ValueAt(r);
        before = VS_Vector(b.x, b.y, 0.0f);
    }

    VS_Matrix A = VS_Matrix::CreateIdentity();
    A.Scale(float(sx), float(sy), 1.0f);
    A.RotateZ(float(rho / kDegrees));
    VS_Matrix M = A;
    M[0] -= 1.0f;
    M[5] -= 1.0f;
    VS_Matrix inverseM;
    if (!inverseM.MatrixInverse(M))
        return point;
    // A pivot shift of dP moves the turned level by dP (I - A): the shift
    // that carries the pressed point to the pointer is (m - w) (A - I)^-1.
    VS_Vector P = inverseM.TransformVector((m - w) - before + A.TransformVector(before));
    if (!std::isfinite(P.x) || !std::isfinite(P.y))
        return point;

    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        VS_Vector pivot = element->GetRotationPivot();
        pivot.x = P.x;
        pivot.y = P.y;
        element->SetRotationPivot(pivot);
        DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                                AS_DopeSheetUpdateData::ElementMoved, level);
        return point;
    }
    C3DFunction* path = peg->GetPegPivotPoint();
    if (!path)
        return point;
    P.z = 0.0f;
    if (path->GetPointCount() > 0) {
        // The live path is not reset to the capture here. That is sound because P is absolute: the
        // offset from the present value lands on P whatever earlier moves did.
        const VS_Vector now = peg->GetPegPivotPointValueAt(frame, false);
        path->OffsetFunction(toPoint(P - now));
    } else {
        short k = path->GetKeyPointNumber(r);
        path->AddPoint(constantKeyPreference(), toPoint(P), r, k, false, false, 0.0);
    }
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                            AS_DopeSheetUpdateData::PegChanged, level);
    return point;
}

void DC_InteractiveRotatePegCommand::Finalize(SP_ToolContext& context)
{
    // An early exit keeps the captures and the step; the next Initialize or the destructor frees
    // them.
    if (!active || !peg || !level) {
        active = false;
        draggingLevel = false;
        return;
    }
    UT_UndoRedoManager* manager = undoManagerOf(context, project);
    const AS_DopeSheetId scene = sceneIdOf(project);
    auto* element = dynamic_cast<AS_BaseLevelElement*>(level);
    if (!undoStep)
        undoStep = new UT_ComplexCommand;

    if (element && (pivotMoved || draggingLevel)) {
        const VS_Vector previewed = element->GetRotationPivot();
        DC_UpdateElementCommand::stElementData_t record;
        record.x = previewed.x;
        record.y = previewed.y;
        record.z = previewed.z;
        // The preview is taken off first, so the command runs on the pivot from before the drag
        // and its reverse leads back there.
        element->SetRotationPivot(toVector(savedElementPivot));
        DC_UpdateElementCommand command(project, level->GetLevelId(), DC_UpdateElementCommand::eElementRotationPivot,
                                        record, scene);
        if (UT_Command* reverse = command.Execute())
            undoStep->AddCommand(reverse);
        // Once the manager has the step, the member is nulled so that freeCaptures leaves it
        // alone. Without a manager the step stays here and is freed later.
        if (manager) {
            manager->AddUndo(undoStep, command.GetLabel());
            undoStep = nullptr;
        }
    } else {
        DC_UpdatePegCommand::stPegData_t data;
        DC_UpdatePegCommand::enPegDataType kind;
        if (pivotMoved || draggingLevel) {
            C3DFunction* live = peg->GetPegPivotPoint();
            // The previewed path is duplicated before the capture goes back into the live one; in
            // the other order the command would receive the old path.
            data.path = live ? live->Duplicate(true) : nullptr;
            if (live && pivotCopy)
                live->MakeCopy(pivotCopy);
            kind = DC_UpdatePegCommand::ePegPivotPath;
        } else {
            CFunctionBase* live = peg->GetPegRotationAngle();
            data.function = live ? live->Duplicate(true) : nullptr;
            if (live && rotationCopy)
                live->MakeCopy(rotationCopy, true);
            kind = DC_UpdatePegCommand::ePegRotationFunction;
        }
        delete rotationCopy;
        delete pivotCopy;
        rotationCopy = nullptr;
        pivotCopy = nullptr;
        // Tells the command that the edited key was the last one, matching what the preview did
        // about snapping.
        data.noSnap = lastFrame;
        DC_UpdatePegCommand command(project, peg->GetLevelId(), kind, data, scene);
        if (UT_Command* reverse = command.Execute())
            undoStep->AddCommand(reverse);
        if (manager) {
            manager->AddUndo(undoStep, command.GetLabel());
            undoStep = nullptr;
        }
    }
    active = false;
    draggingLevel = false;
}
