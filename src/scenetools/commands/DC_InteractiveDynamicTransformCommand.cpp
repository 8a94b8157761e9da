/*
 * Previews a transform on the selected pegs and then records it. Initialize widens peg ranges
 * where needed and captures one record per peg, with copies of its functions; each preview derives
 * a change from record and matrix and keys copy plus change into the live functions. Finalize
 * swaps the copies back, applies the previewed functions again through peg commands and gives
 * their reverses to the undo manager as one step. Records and pegs are paired by index, so the
 * selection, its order and the current frame must stay the same from Initialize to Finalize.
 */
#include "scenetools/commands/DC_InteractiveDynamicTransformCommand.h"

#include "scenetools/commands/DC_TransformSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"
#include "render/scene/SP_DrawingObj.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <algorithm>
#include <cmath>

DC_InteractiveDynamicTransformCommand::~DC_InteractiveDynamicTransformCommand()
{
    freeCopies();
    delete undoStep;
}

// Deletes the functions the records still own. pegProperties has no destructor of its own, so
// clearing the vector alone would leak them. Copies already passed to a peg were set to null, and
// deleting null does nothing.
void DC_InteractiveDynamicTransformCommand::freeCopies()
{
    for (pegProperties& p : pegs) {
        delete p.motionPathCopy;
        delete p.rotationCopy;
        delete p.skewCopy;
        delete p.scaleEWCopy;
        delete p.scaleNSCopy;
        p.motionPathCopy = nullptr;
        p.rotationCopy = p.skewCopy = p.scaleEWCopy = p.scaleNSCopy = nullptr;
    }
    pegs.clear();
}

std::vector<AS_PegLevelBase*> DC_InteractiveDynamicTransformCommand::SelectedPegs()
{
    std::vector<AS_PegLevelBase*> out;
    AS_CellIterator walk(AS_GlobalCellIteratorObservable);
    const AS_SPCompositionOrder* order = walk.GetCompositionOrder();
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (!level)
            continue;
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
            out.push_back(peg);
            continue;
        }
        // Nothing is merged here: two selected levels under one peg list that peg twice, and
        // Initialize then makes two records for it.
        if (order)
            if (auto* parent = dynamic_cast<AS_PegLevelBase*>(order->GetParent(level)))
                out.push_back(parent);
    }
    return out;
}

void DC_InteractiveDynamicTransformCommand::Initialize()
{
    // A drag started again without Finalize drops what the last one held.
    freeCopies();
    delete undoStep;
    undoStep = new UT_ComplexCommand;
    interactive = true;
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    for (AS_PegLevelBase* peg : SelectedPegs()) {
        // Widening comes before the captures, as it can change the start frame and duration read
        // below. What it returns enters the step ahead of the peg transforms.
        if (UT_Command* widen =
                DC_UpdatePegCommand::fixPegStartNDuration(peg, frame - peg->GetStartFrame(), CAnimationSetObj::s_pAS))
            undoStep->AddCommand(widen);
        pegProperties p;
        auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(peg);
        p.levelId = level ? level->GetLevelId() : DopeSheetLevelId(-1);
        p.proportionalScaling = peg->GetProportionalScaling();
        // Snapping is noted only when the key will not land on the last frame: with start 5 and
        // duration 10, frame 14 gives 9 = 10 - 1 and the flags stay false. They are read now
        // because the previews alter the live functions.
        if (frame - peg->GetStartFrame() != peg->GetPegDuration() - 1) {
            p.snapMotionPath = peg->ShouldSnapLastFrame(kSPMotionPath);
            p.snapRotation = peg->ShouldSnapLastFrame(kSPRotationAngle);
            p.snapSkew = peg->ShouldSnapLastFrame(kSPSkewingAngle);
            p.snapScaleNS = peg->ShouldSnapLastFrame(kSPScaleNS);
            p.snapScaleEW = peg->ShouldSnapLastFrame(kSPScaleEW);
        }
        DC_TransformSupport::CaptureMatrices(peg, level, frame, p.pegMatrix, p.worldMatrix);
        p.motionPathCopy = peg->GetPegMotionPath() ? peg->GetPegMotionPath()->Duplicate(true) : nullptr;
        p.rotationCopy = peg->GetPegRotationAngle() ? peg->GetPegRotationAngle()->Duplicate(true) : nullptr;
        p.skewCopy = peg->GetPegSkewingAngle() ? peg->GetPegSkewingAngle()->Duplicate(true) : nullptr;
        p.scaleEWCopy = peg->GetPegScaleEW() ? peg->GetPegScaleEW()->Duplicate(true) : nullptr;
        p.scaleNSCopy = peg->GetPegScaleNS() ? peg->GetPegScaleNS()->Duplicate(true) : nullptr;
        const VS_Vector path = peg->GetPegMotionPathValueAt(frame);
        p.position = C3DPoint(float(path.x + peg->GetOffsetEW()), float(path.y + peg->GetOffsetNS()),
                              float(path.z + peg->GetOffsetFB()));
        DC_TransformSupport::CapturePivots(peg, frame, p.pivot, p.scalingPivot);
        // Totals join the animated value with the peg's static one: rotation 30 plus static 15
        // gives 45, scale 2 times static 0.5 gives 1. The function copies hold the animated part
        // alone.
        p.totalRotation = peg->GetPegRotationAngleValueAt(frame) + peg->GetPegStaticRotation();
        p.totalSkew = peg->GetPegSkewingAngleValueAt(frame) + peg->GetPegStaticSkewing();
        p.totalScale[0] = float(peg->GetPegScaleEWValueAt(frame) * peg->GetPegStaticScaleEW());
        p.totalScale[1] = float(peg->GetPegScaleNSValueAt(frame) * peg->GetPegStaticScaleNS());
        p.totalScale[2] = 1.0f;
        // Copies the pointers; from here on the record in the vector owns the functions.
        pegs.push_back(p);
    }
}

void DC_InteractiveDynamicTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                           bool flipY, bool depth, bool skewOnly)
{
    ApplyTransform(context, matrix, flipX, flipY, depth, nullptr, skewOnly);
}

namespace {

// A key value of a copy at r; a function that is missing reads as fallback.
double copyAt(CFunctionBase* f, int r, double fallback) { return f ? f->ValueAt(r) : fallback; }

// Skips a missing function and a value that is NaN or infinite, so a failed decomposition leaves
// the live function as it was.
void key(CFunctionBase* live, int r, double value)
{
    if (live && std::isfinite(value))
        live->MakeKeyPoint(r, value, false, 0.0, true);
}

} // namespace

void DC_InteractiveDynamicTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                           bool flipY, bool depth, UT_ComplexCommand* complex,
                                                           bool skewOnly)
{
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    const std::vector<AS_PegLevelBase*> selected = SelectedPegs();
    // Guards the indexing when the number of pegs has changed; a changed order would go unnoticed.
    const size_t n = std::min(selected.size(), pegs.size());
    for (size_t i = 0; i < n; ++i) {
        AS_PegLevelBase* peg = selected[i];
        pegProperties& rec = pegs[i];
        const int r = frame - peg->GetStartFrame();
        // The recording pass reads neither matrix, flips nor depth: it records what the last
        // preview left in the live functions.
        if (complex) {
            DC_UpdatePegCommand::stPegData_t data;
            data.noSnap = r == peg->GetPegDuration() - 1;
            // The previewed functions go to the record, the captured ones
            // back into the peg (which owns them from now on).
            data.skewing = peg->GetPegSkewingAngle();
            peg->SetPegSkewingAngle(rec.skewCopy);
            if (!skewOnly) {
                data.scaleEW = peg->GetPegScaleEW();
                peg->SetPegScaleEW(rec.scaleEWCopy);
                data.scaleNS = peg->GetPegScaleNS();
                peg->SetPegScaleNS(rec.scaleNSCopy);
                data.motionPath = peg->GetPegMotionPath();
                peg->SetPegMotionPath(rec.motionPathCopy);
                data.rotation = peg->GetPegRotationAngle();
                peg->SetPegRotationAngle(rec.rotationCopy);
                rec.scaleEWCopy = rec.scaleNSCopy = rec.rotationCopy = nullptr;
                rec.motionPathCopy = nullptr;
            }
            // Nulled like the others above, or freeCopies would delete a function the peg now
            // holds. With skewOnly the other copies stay with the record, which still frees them.
            rec.skewCopy = nullptr;
            data.flag1 = false;
            CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
            DC_UpdatePegCommand command(context.m_project, rec.levelId, DC_UpdatePegCommand::ePegTransform, data,
                                        scene ? scene->GetDopeSheetId() : AS_DopeSheetId());
            // Execute runs while the peg holds the captured functions, so the reverse it returns
            // leads back to them. Only that reverse is kept; the command itself ends with this
            // pass of the loop.
            complex->AddCommand(command.Execute());
            continue;
        }

        // True when the resulting scale is to be negative: a flip turns 1 into a mirrored scale
        // (true) and -1 back into a plain one (false). A scale of zero gives false either way.
        const bool fx = flipX ? rec.totalScale[0] > 0 : rec.totalScale[0] < 0;
        const bool fy = flipY ? rec.totalScale[1] > 0 : rec.totalScale[1] < 0;
        // These four go in holding the captured totals and are used below as changes: offsets and
        // angles to add, factors to multiply.
        VS_Vector delta = DC_TransformSupport::Vec(rec.position);
        double dRotation = rec.totalRotation, dSkew = rec.totalSkew;
        VS_Vector ratio(rec.totalScale[0], rec.totalScale[1], rec.totalScale[2]);
        SP_RendUtils::GetEquivalentTransform(DC_TransformSupport::Ops(context), rec.worldMatrix, rec.pegMatrix,
                                             DC_TransformSupport::Vec(rec.position),
                                             DC_TransformSupport::Vec(rec.scalingPivot),
                                             DC_TransformSupport::Vec(rec.pivot), fx, fy, matrix, delta, dRotation,
                                             dSkew, ratio);
        DC_TransformSupport::Sanitise(delta, dRotation, dSkew, ratio);

        // Off during the drag, as EW and NS get separate factors; Finalize puts the captured flag
        // back.
        peg->SetProportionalScaling(false);
        // Builds on the copy, not on the live value: with 30 in the copy, changes of 10 and then
        // 12 give 40 and then 42, not 52. The fallbacks for a missing copy are neutral, 0 for sums
        // and 1 for factors.
        key(peg->GetPegSkewingAngle(), r, copyAt(rec.skewCopy, r, 0.0) + dSkew);
        if (!skewOnly) {
            key(peg->GetPegScaleEW(), r, copyAt(rec.scaleEWCopy, r, 1.0) * ratio.x);
            key(peg->GetPegScaleNS(), r, copyAt(rec.scaleNSCopy, r, 1.0) * ratio.y);
            key(peg->GetPegRotationAngle(), r, copyAt(rec.rotationCopy, r, 0.0) + dRotation);
            if (C3DFunction* path = peg->GetPegMotionPath()) {
                const C3DPoint p = rec.motionPathCopy ? rec.motionPathCopy->ValueAt(r, false, nullptr, nullptr)
                                                      : C3DPoint(0, 0, 0);
                // Without depth the captured z is kept, even when the decomposition yields a
                // change in z.
                const C3DPoint moved(p.x + delta.x, p.y + delta.y, depth ? p.z + delta.z : p.z);
                short index = 0;
                path->MakeKeyPoint(moved, r, index, true, false, 0.0);
            }
        }
        // Snapping waits until the keys of this move are in place.
        if (rec.snapMotionPath)
            peg->SnapLastFrame(kSPMotionPath);
        if (rec.snapRotation)
            peg->SnapLastFrame(kSPRotationAngle);
        if (rec.snapSkew)
            peg->SnapLastFrame(kSPSkewingAngle);
        if (rec.snapScaleNS)
            peg->SnapLastFrame(kSPScaleNS);
        if (rec.snapScaleEW)
            peg->SnapLastFrame(kSPScaleEW);
    }
}

void DC_InteractiveDynamicTransformCommand::Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                     bool flipY, bool depth)
{
    if (!undoStep)
        undoStep = new UT_ComplexCommand;
    const std::vector<AS_PegLevelBase*> selected = SelectedPegs();
    // The reverses built next record the flag as it was before the drag.
    for (size_t i = 0; i < std::min(selected.size(), pegs.size()); ++i)
        selected[i]->SetProportionalScaling(pegs[i].proportionalScaling);
    // skewOnly is false, so all five functions are swapped back and recorded, even after a drag
    // that only skewed.
    ApplyTransform(context, matrix, flipX, flipY, depth, undoStep, false);
    UT_UndoRedoManager* manager = DC_TransformSupport::Undo(context);
    UT_ComplexCommand* step = undoStep;
    // Cleared before the step is given away, so that neither a later Initialize nor the destructor
    // deletes it as well.
    undoStep = nullptr;
    // The pegs already hold the result, so the step is added rather than executed. Without a
    // manager it is deleted, and the change stays in the pegs with no undo.
    if (manager)
        manager->AddUndo(step, DC_TransformSupport::TransformLabel());
    else
        delete step;
    freeCopies();
    interactive = false;
}
