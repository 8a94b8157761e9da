/*
 * Previews a scale or scaling pivot drag on the live level and records it on release. Initialize
 * captures both scale functions and the pivot, Scale and MovePivot rewrite the live values during
 * the drag, and Finalize copies the preview, restores the captures and applies the copy through
 * update commands. The undo step opened by Initialize carries the reverse of the range change, so
 * one undo covers that as well as the drag. The base class has empty Scale and MovePivot
 * operations.
 */
#include "scenetools/commands/DC_InteractiveScaleCommand.h"

#include "scenetools/commands/DC_TransformSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_Keyboard.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "core/settings/PR_Preferences.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <cmath>

namespace {

bool liveShift() { return PL_Keyboard::Flags(true).IsShiftPressed(); }

bool constantKeyPref()
{
    const PR_Preferences* p = PR_Preferences::GetInstance();
    return p && p->m_createConstantKeyFrame;
}

AS_DopeSheetId sceneOf(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

void notify(CAnimationSetObj* project, AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetLevelObj* level)
{
    DC_SceneCommand::Notify(project, AS_DopeSheetUpdateData::ScenePlanningCategory, kind, level);
}

} // namespace

// ShiftHeld asks the keyboard through this pointer, so the source of the answer can be replaced; a
// null pointer counts as not held.
bool (*DC_InteractiveScaleCommand::s_shiftHeld)() = &liveShift;

DC_InteractiveScaleCommand::DC_InteractiveScaleCommand(SPO_SettingsMgr* settingsMgr)
    : DC_InteractiveCommand(settingsMgr)
{
}

DC_InteractiveScaleCommand::~DC_InteractiveScaleCommand() = default;

void DC_InteractiveScaleCommand::Scale(double, double, int) {}

void DC_InteractiveScaleCommand::MovePivot(VS_Vector&, int) {}

bool DC_InteractiveScaleCommand::ShiftHeld() { return s_shiftHeld && s_shiftHeld(); }

DC_InteractiveScalePegCommand::DC_InteractiveScalePegCommand(SPO_SettingsMgr* settingsMgr, AS_DopeSheetLevelObj* lvl)
    : DC_InteractiveScaleCommand(settingsMgr), level(lvl), savedScalingPivot(0, 0, 0)
{
}

DC_InteractiveScalePegCommand::~DC_InteractiveScalePegCommand() { freeCaptures(); }

// Deletes and nulls all four pointers, so repeated calls do no harm. Finalize moves undoStep into
// a local first to keep the step out of this.
void DC_InteractiveScalePegCommand::freeCaptures()
{
    delete scaleEWCopy;
    delete scaleNSCopy;
    delete pivotCopy;
    delete undoStep;
    scaleEWCopy = scaleNSCopy = nullptr;
    pivotCopy = nullptr;
    undoStep = nullptr;
}

// Cast afresh from level on each call, so it turns null as soon as level is cleared.
AS_PegLevelBase* DC_InteractiveScalePegCommand::peg() const { return dynamic_cast<AS_PegLevelBase*>(level); }

void DC_InteractiveScalePegCommand::Initialize(CAnimationSetObj* proj, AS_DopeSheetLevelObj* lvl)
{
    // A drag started again without Finalize drops what the last one held.
    freeCaptures();
    project = proj;
    level = lvl;
    active = true;
    lastFrame = false;
    AS_PegLevelBase* p = peg();
    if (!p) {
        // With level null, the later Scale, MovePivot and Finalize calls find no peg and edit
        // nothing.
        level = nullptr;
        return;
    }
    undoStep = new UT_ComplexCommand;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // Runs before the captures below, so they hold the functions as they stand after the range
    // change and a restore does not undo it.
    undoStep->AddCommand(DC_UpdatePegCommand::fixPegStartNDuration(p, frame - p->GetStartFrame(), project));
    if (CFunctionBase* f = p->GetPegScaleEW())
        scaleEWCopy = f->Duplicate(true);
    if (CFunctionBase* f = p->GetPegScaleNS())
        scaleNSCopy = f->Duplicate(true);
    if (C3DFunction* f = p->GetPegPivotPoint())
        pivotCopy = f->Duplicate(true);
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        // The element's pivot is a plain value rather than a function, so it is saved by
        // components and not in pivotCopy.
        const VS_Vector& s = element->GetScalingPivot();
        savedScalingPivot = C3DPoint(s.x, s.y, s.z);
    }
}

// Takes absolute values, vertical first: vertical goes to the NS function and horizontal to EW. As
// each call starts from the captures, 1.5 followed by 2 leaves a key of 2, not 3.
void DC_InteractiveScalePegCommand::Scale(double vertical, double horizontal, int frame)
{
    AS_PegLevelBase* p = peg();
    if (!p)
        return;
    const int r = frame - p->GetStartFrame();
    // r counts from 0, so a duration of 10 is matched at r = 9. Once set, the flag stays until the
    // next Initialize.
    if (p->GetPegDuration() == r + 1)
        lastFrame = true;
    // Each function from its capture, the key at r replaced; the end hold the
    // capture had is kept unless r is the last frame.
    struct Axis {
        CFunctionBase* live;
        CFunctionBase* copy;
        enSPFunctionType kind;
        double value;
    };
    for (const Axis& a : {Axis{p->GetPegScaleEW(), scaleEWCopy, kSPScaleEW, horizontal},
                          Axis{p->GetPegScaleNS(), scaleNSCopy, kSPScaleNS, vertical}}) {
        // An axis without a function or a capture is passed over; the other one is still scaled.
        if (!a.live || !a.copy)
            continue;
        a.live->MakeCopy(a.copy, true);
        // Asked after the restore and before the new key, so the answer is about the captured
        // function.
        const bool snap = p->ShouldSnapLastFrame(a.kind);
        a.live->MakeKeyPoint(r, a.value, false, 0.0, true);
        if (snap && !lastFrame)
            p->SnapLastFrame(a.kind);
    }
    notify(project, AS_DopeSheetUpdateData::PegChanged, level);
}

void DC_InteractiveScalePegCommand::MovePivot(VS_Vector& point, int frame)
{
    // An element is handled first and by itself: x and y are set directly, z is kept, and the path
    // code below is not reached.
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
        VS_Vector pivot = element->GetScalingPivot();
        pivot.x = point.x;
        pivot.y = point.y;
        element->SetScalingPivot(pivot);
        notify(project, AS_DopeSheetUpdateData::ElementMoved, level);
        return;
    }
    AS_PegLevelBase* p = peg();
    C3DFunction* path = p ? p->GetPegPivotPoint() : nullptr;
    if (!path || !pivotCopy)
        return;
    const C3DPoint target(point.x, point.y, 0);
    const int r = frame - p->GetStartFrame();
    // Starting from the capture keeps successive pointer moves from adding up.
    path->MakeCopy(pivotCopy);
    // An empty path gets its first key here, as there is nothing to shift. With Shift held, a key
    // at r alone is moved or added.
    if (path->GetPointCount() == 0 || ShiftHeld()) {
        double at = r;
        if (path->IsKeyPoint(r)) {
            path->MovePoint(path->GetKeyPointNumber(r), target, at);
        } else {
            short number = 0;
            path->AddPoint(constantKeyPref(), target, at, number, false, false, 0.0);
        }
    } else {
        // The whole path follows, the pointer taken into the peg's unrotated frame.
        const double rho = p->GetPegRotationAngleValueAt(frame) + p->GetPegStaticRotation();
        VS_Matrix turn;
        turn.IdentityMatrix();
        // fmod keeps the angle within one turn before it becomes radians: a rotation of 450 gives
        // -90 degrees.
        turn.RotateZ(float(std::fmod(-rho, 360.0) * M_PI / 180.0));
        const VS_Vector q = turn.TransformVector(VS_Vector(target.x, target.y, 0));
        const VS_Vector now = p->GetPegPivotPointValueAt(frame, false);
        // The shift brings the value at this frame to q and its z to 0. With rotation 180, target
        // (3, 1) becomes (-3, -1); from a present pivot of (1, 0) the path moves by (-4, -1).
        path->OffsetFunction(C3DPoint(q.x - now.x, q.y - now.y, 0 - now.z));
    }
    notify(project, AS_DopeSheetUpdateData::PegChanged, level);
}

void DC_InteractiveScalePegCommand::Finalize(SP_ToolContext& context)
{
    AS_PegLevelBase* p = peg();
    // Also the way out for a second Finalize, since the first one clears level.
    if (!p) {
        freeCaptures();
        level = nullptr;
        active = false;
        return;
    }
    // The context's project and undo manager take precedence; those known from Initialize and the
    // project are the fallback.
    CAnimationSetObj* proj = context.m_project ? context.m_project : project;
    UT_UndoRedoManager* manager = DC_TransformSupport::Undo(context);
    if (!manager && proj)
        manager = proj->GetUndoRedoManager();
    const AS_DopeSheetId scene = sceneOf(proj);
    const DopeSheetLevelId id = p->GetLevelId();

    // The previewed functions aside, the captures back in place.
    CFunctionBase* newEW = p->GetPegScaleEW() ? p->GetPegScaleEW()->Duplicate(true) : nullptr;
    // These copies have to be made before the captures go back below, or the preview would be
    // lost. Each belongs to this method until it is put into a command record.
    CFunctionBase* newNS = p->GetPegScaleNS() ? p->GetPegScaleNS()->Duplicate(true) : nullptr;
    C3DFunction* newPivot = p->GetPegPivotPoint() ? p->GetPegPivotPoint()->Duplicate(true) : nullptr;
    if (p->GetPegScaleEW() && scaleEWCopy)
        p->GetPegScaleEW()->MakeCopy(scaleEWCopy, true);
    if (p->GetPegScaleNS() && scaleNSCopy)
        p->GetPegScaleNS()->MakeCopy(scaleNSCopy, true);
    if (p->GetPegPivotPoint() && pivotCopy)
        p->GetPegPivotPoint()->MakeCopy(pivotCopy);

    // The branches below that record add to this step without a null test, so Initialize must have
    // run on the level first.
    UT_ComplexCommand* step = undoStep;
    undoStep = nullptr;
    bool recorded = false;
    if (selectedHandle >= 0 && selectedHandle < kPivotHandle && manager) {
        // Both scale functions, whichever handle was dragged, in one mark.
        manager->OpenUndoMark();
        DC_UpdatePegCommand::stPegData_t ns;
        ns.function = newNS;
        ns.noSnap = lastFrame;
        // The pointer is cleared once the record has the function, so the deletes at the end do
        // not touch it. The same holds for newEW and newPivot.
        newNS = nullptr;
        DC_UpdatePegCommand nsCommand(proj, id, DC_UpdatePegCommand::ePegScaleNSFunction, ns, scene);
        // The NS reverse joins the step that holds the range change, while the EW command goes
        // through the manager; the open mark ties the two together.
        step->AddCommand(nsCommand.Execute());
        manager->AddUndo(step, nsCommand.GetLabel());
        step = nullptr;
        DC_UpdatePegCommand::stPegData_t ew;
        ew.function = newEW;
        ew.noSnap = lastFrame;
        newEW = nullptr;
        DC_UpdatePegCommand ewCommand(proj, id, DC_UpdatePegCommand::ePegScaleEWFunction, ew, scene);
        manager->ExecuteCommand(&ewCommand, ewCommand.GetLabel());
        manager->CloseUndoMark(nsCommand.GetLabel());
        recorded = true;
    } else if (selectedHandle == kPivotHandle && manager) {
        if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level)) {
            const VS_Vector& moved = element->GetScalingPivot();
            DC_UpdateElementCommand::stElementData_t record;
            // The values are copied out before SetScalingPivot, because moved is a reference and
            // may show the restored pivot afterwards.
            record.x = moved.x;
            record.y = moved.y;
            record.z = moved.z;
            // The saved pivot goes back first, so the command starts from the state before the
            // drag.
            element->SetScalingPivot(VS_Vector(savedScalingPivot.x, savedScalingPivot.y, savedScalingPivot.z));
            DC_UpdateElementCommand command(proj, id, DC_UpdateElementCommand::eElementScalingPivot, record, scene);
            step->AddCommand(command.Execute());
            manager->AddUndo(step, command.GetLabel());
        } else {
            DC_UpdatePegCommand::stPegData_t record;
            record.path = newPivot;
            record.noSnap = lastFrame;
            newPivot = nullptr;
            DC_UpdatePegCommand command(proj, id, DC_UpdatePegCommand::ePegPivotPath, record, scene);
            step->AddCommand(command.Execute());
            manager->AddUndo(step, command.GetLabel());
        }
        step = nullptr;
        recorded = true;
    }
    if (!recorded && step) {
        // Nothing recorded: the range widening of the press is taken back, so
        // the document is as before the press.
        delete step->Execute();
    }
    // Whatever was handed over is null by now, so only leftovers are freed, such as both scale
    // copies after a pivot drag.
    delete step;
    delete newEW;
    delete newNS;
    delete newPivot;
    freeCaptures();
    level = nullptr;
    active = false;
}
