/*
 * Moves, turns, skews and scales the selected pegs and cameras while a drag is running, and
 * records the outcome as one undo step. Initialize stores one record per selected level, and each
 * preview computes pegs afresh from these records rather than from the previous preview. The
 * per-level methods work in two modes: without a composite command they write preview values, with
 * one they collect the values now in the level and restore the captured ones. Finalize uses the
 * second mode and then executes the composite. Records and levels are matched by position, so the
 * selection has to stay the same from Initialize to Finalize.
 */
#include "scenetools/commands/DC_InteractiveStaticTransformCommand.h"

#include "scenetools/commands/DC_TransformSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Utils.h"
#include "render/scene/SP_DrawingObj.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/tools/SP_ToolContext.h"

#include <algorithm>
#include <cmath>

DC_InteractiveStaticTransformCommand::~DC_InteractiveStaticTransformCommand() = default;

std::vector<AS_DopeSheetLevelObj*> DC_InteractiveStaticTransformCommand::SelectedLevels()
{
    // The walk uses its own iterator built from the global one, so stepping through the levels
    // does not step the shared iterator.
    std::vector<AS_DopeSheetLevelObj*> out;
    AS_CellIterator walk(AS_GlobalCellIteratorObservable);
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (dynamic_cast<AS_PegLevelBase*>(level) || dynamic_cast<AS_CameraLevelObj*>(level))
            out.push_back(level);
    }
    return out;
}

// Captures the state at the start of the drag and drops the records of any earlier one. One record
// is added for each level of SelectedLevels, in the same order, because ApplyTransform and
// Finalize find a record by its index.
void DC_InteractiveStaticTransformCommand::Initialize()
{
    interactive = true;
    levels.clear();
    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    for (AS_DopeSheetLevelObj* level : SelectedLevels()) {
        staticProperties s;
        s.levelId = level->GetLevelId();
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
            s.proportionalScaling = peg->GetProportionalScaling();
            DC_TransformSupport::CaptureMatrices(peg, level, frame, s.pegMatrix, s.worldMatrix);
            s.offsets = C3DPoint(float(peg->GetOffsetEW()), float(peg->GetOffsetNS()), float(peg->GetOffsetFB()));
            s.staticRotation = peg->GetPegStaticRotation();
            s.staticSkew = peg->GetPegStaticSkewing();
            s.staticScaleEW = peg->GetPegStaticScaleEW();
            s.staticScaleNS = peg->GetPegStaticScaleNS();
            DC_TransformSupport::CapturePivots(peg, frame, s.pivot, s.scalingPivot);
        } else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level)) {
            // The camera's own matrix is taken as identity, and the world matrix is that of its
            // parents alone. Pivots, rotation, skew and scales keep their defaults, as the camera
            // branch writes positions only.
            s.pegMatrix.IdentityMatrix();
            SP_Utils::GetParentMatrix(s.worldMatrix, frame, level);
            s.offsets = C3DPoint(float(camera->GetPositionEW()), float(camera->GetPositionNS()),
                                 float(camera->GetPositionFB()));
        }
        levels.push_back(s);
    }
}

void DC_InteractiveStaticTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                          bool flipY, bool depth, bool skewOnly)
{
    // The null composite selects preview mode.
    ApplyTransform(context, matrix, flipX, flipY, depth, nullptr, skewOnly);
}

void DC_InteractiveStaticTransformCommand::ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                          bool flipY, bool depth, UT_ComplexCommand* complex,
                                                          bool skewOnly)
{
    const std::vector<AS_DopeSheetLevelObj*> selected = SelectedLevels();
    // The smaller of the two counts bounds the loop, so neither list is read past its end if the
    // selection has grown or shrunk. With 3 levels and 2 records, the third level is left alone.
    for (size_t i = 0; i < std::min(selected.size(), levels.size()); ++i) {
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(selected[i]))
            ApplyTransformToPeg(peg, i, context, matrix, flipX, flipY, depth, complex, skewOnly);
        else if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(selected[i]))
            ApplyTransformToCamera(camera, i, context, matrix, flipX, flipY, depth, complex, skewOnly);
    }
}

namespace {

AS_DopeSheetId sceneId(SP_ToolContext& context)
{
    CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId();
}

// A missing function counts as the given fallback: callers pass 1 for a scale and 0 for an angle,
// which leave the static value unaffected.
double valueAt(CFunctionBase* f, int r, double fallback) { return f ? f->ValueAt(r) : fallback; }

// The static scale that makes animated × static equal the wanted total; a
// zero animated scale has none, so the captured static scale stays.
double staticScale(double wanted, double animated, double captured)
{
    // For example, a wanted 3 over an animated 2 gives 1.5. The result is used only if the divisor
    // is not zero and the quotient is finite, so neither infinity nor NaN reaches the peg.
    const double s = wanted / animated;
    return animated != 0.0 && std::isfinite(s) ? s : captured;
}

} // namespace

void DC_InteractiveStaticTransformCommand::ApplyTransformToPeg(AS_PegLevelBase* peg, size_t index,
                                                               SP_ToolContext& context, VS_Matrix& matrix,
                                                               bool flipX, bool flipY, bool depth,
                                                               UT_ComplexCommand* complex, bool skewOnly)
{
    staticProperties& rec = levels[index];
    // Recording mode ignores the matrix and the flip flags: the values to record are those the
    // last preview left in the peg. Each one is read and queued before its captured value is put
    // back, since the reverse order would record the old value. Once all are restored, the
    // composite executes from the state before the drag.
    if (complex) {
        DC_UpdatePegCommand::stPegData_t data;
        const AS_DopeSheetId scene = sceneId(context);
        auto add = [&](DC_UpdatePegCommand::enPegDataType kind) {
            complex->AddCommand(new DC_UpdatePegCommand(context.m_project, rec.levelId, kind, data, scene));
        };
        data.offsetEW = peg->GetOffsetEW();
        data.offsetNS = peg->GetOffsetNS();
        data.offsetFB = peg->GetOffsetFB();
        add(DC_UpdatePegCommand::ePegOffset);
        peg->SetOffsetEW(rec.offsets.x);
        peg->SetOffsetNS(rec.offsets.y);
        peg->SetOffsetFB(rec.offsets.z);
        // Whole turns are dropped and the sign is kept: 725 is recorded as 5 and -370 as -10.
        data.value = std::fmod(peg->GetPegStaticRotation(), 360.0);
        add(DC_UpdatePegCommand::ePegStaticRotation);
        peg->SetPegStaticRotation(rec.staticRotation);
        data.value = peg->GetPegStaticSkewing();
        add(DC_UpdatePegCommand::ePegStaticSkewing);
        peg->SetPegStaticSkewing(rec.staticSkew);
        data.value = peg->GetPegStaticScaleNS();
        add(DC_UpdatePegCommand::ePegStaticScaleNS);
        peg->SetPegStaticScaleNS(rec.staticScaleNS);
        data.value = peg->GetPegStaticScaleEW();
        add(DC_UpdatePegCommand::ePegStaticScaleEW);
        peg->SetPegStaticScaleEW(rec.staticScaleEW);
        return;
    }

    const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
    // The peg's functions are read at a frame counted from the peg's start: frame 12 of a peg
    // starting at 10 is 2.
    const int r = frame - peg->GetStartFrame();
    const double animatedEW = valueAt(peg->GetPegScaleEW(), r, 1.0);
    const double animatedNS = valueAt(peg->GetPegScaleNS(), r, 1.0);
    const double sx = animatedEW * rec.staticScaleEW, sy = animatedNS * rec.staticScaleNS;
    // The flags tell whether the scale should end up negative, not whether a flip was asked for. A
    // captured scale of -2 gives true without a flip and false with one; a scale of 0 gives false
    // both ways.
    const bool fx = flipX ? sx > 0 : sx < 0;
    const bool fy = flipY ? sy > 0 : sy < 0;
    VS_Vector delta = DC_TransformSupport::Vec(rec.offsets);
    double dRotation = rec.staticRotation, dSkew = rec.staticSkew;
    VS_Vector ratio(float(rec.staticScaleEW), float(rec.staticScaleNS), 1.0f);
    SP_RendUtils::GetEquivalentTransform(DC_TransformSupport::Ops(context), rec.worldMatrix, rec.pegMatrix,
                                         DC_TransformSupport::Vec(rec.offsets),
                                         DC_TransformSupport::Vec(rec.scalingPivot),
                                         DC_TransformSupport::Vec(rec.pivot), fx, fy, matrix, delta, dRotation, dSkew,
                                         ratio);
    // This has to come before the first setter, so that a decomposition that is not finite never
    // reaches the peg.
    DC_TransformSupport::Sanitise(delta, dRotation, dSkew, ratio);

    // The two scales are written separately below, so proportional scaling is off during the
    // preview. Finalize puts the captured flag back.
    peg->SetProportionalScaling(false);
    // What the animated function supplies at this frame is subtracted from the static value, and
    // nothing is subtracted when there is no function. The rotation below is handled alike: a
    // captured 30, a change of 15 and an animated 10 give 35.
    peg->SetPegStaticSkewing(rec.staticSkew + dSkew - valueAt(peg->GetPegSkewingAngle(), r, 0.0));
    if (skewOnly)
        return;
    peg->SetPegStaticScaleEW(staticScale(ratio.x * rec.staticScaleEW, animatedEW, rec.staticScaleEW));
    peg->SetPegStaticScaleNS(staticScale(ratio.y * rec.staticScaleNS, animatedNS, rec.staticScaleNS));
    peg->SetPegStaticRotation(rec.staticRotation + dRotation - valueAt(peg->GetPegRotationAngle(), r, 0.0));
    // A peg without a motion path contributes no animated position, so nothing is taken off the
    // offsets.
    const C3DPoint p =
        peg->GetPegMotionPath() ? peg->GetPegMotionPath()->ValueAt(r, false, nullptr, nullptr) : C3DPoint(0, 0, 0);
    peg->SetOffsetEW(double(rec.offsets.x) + delta.x - p.x);
    peg->SetOffsetNS(double(rec.offsets.y) + delta.y - p.y);
    // Without depth the captured front-back offset is written back, which also undoes a depth
    // change from an earlier preview.
    peg->SetOffsetFB(depth ? double(rec.offsets.z) + delta.z - p.z : double(rec.offsets.z));
}

void DC_InteractiveStaticTransformCommand::ApplyTransformToCamera(AS_CameraLevelObj* camera, size_t index,
                                                                  SP_ToolContext& context, VS_Matrix& matrix,
                                                                  bool flipX, bool flipY, bool depth,
                                                                  UT_ComplexCommand* complex, bool)
{
    staticProperties& rec = levels[index];
    // As with a peg, the dragged position is queued first and the captured one restored
    // afterwards, so the composite executes from the old position.
    if (complex) {
        DC_UpdateCameraCommand::stCAMERA_DATA_t data;
        data.offsetEW = camera->GetPositionEW();
        data.offsetNS = camera->GetPositionNS();
        data.offsetFB = camera->GetPositionFB();
        complex->AddCommand(new DC_UpdateCameraCommand(context.m_project, rec.levelId,
                                                       DC_UpdateCameraCommand::eCameraOffset, data,
                                                       sceneId(context)));
        camera->SetPositionEW(rec.offsets.x);
        camera->SetPositionNS(rec.offsets.y);
        camera->SetPositionFB(rec.offsets.z);
        return;
    }

    VS_Vector delta = DC_TransformSupport::Vec(rec.offsets);
    double rotation = 0, skew = 0;
    VS_Vector scale(1, 1, 1);
    // Both pivots are zero. Of the four results only the translation is used below; rotation, skew
    // and scale are discarded.
    const VS_Vector zero(0, 0, 0);
    SP_RendUtils::GetEquivalentTransform(DC_TransformSupport::Ops(context), rec.worldMatrix, rec.pegMatrix,
                                         DC_TransformSupport::Vec(rec.offsets), zero, zero, flipX, flipY, matrix,
                                         delta, rotation, skew, scale);
    DC_TransformSupport::Sanitise(delta, rotation, skew, scale);

    CDopeSheetObj* scene = context.m_project ? context.m_project->GetCurrentDopeSheet() : nullptr;
    const bool current = scene && scene->GetCurrentCamera() == camera && context.m_viewType == 1;
    if (current) {
        // Moving the current camera moves the camera view itself: the tool
        // hands in the change since its last call.
        const float tx = matrix[12], ty = matrix[13], tz = matrix[14];
        // The matrix is used here without passing through Sanitise, so it needs its own test. One
        // bad component skips the whole move, which keeps NaN from sticking in a position that
        // later calls add to.
        if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(tz))
            return;
        // Unlike the peg preview, this adds to the live position: from 10, calls with 2 and then 3
        // end at 15. Applying the same matrix twice therefore moves the camera twice.
        camera->SetPositionEW(camera->GetPositionEW() + tx);
        camera->SetPositionNS(camera->GetPositionNS() + ty);
        if (depth)
            camera->SetPositionFB(camera->GetPositionFB() + tz);
        return;
    }
    camera->SetPositionEW(double(rec.offsets.x) + (double(rec.offsets.x) + delta.x));
    camera->SetPositionNS(double(rec.offsets.y) + (double(rec.offsets.y) + delta.y));
    if (depth)
        camera->SetPositionFB(double(rec.offsets.z) + (double(rec.offsets.z) + delta.z));
}

void DC_InteractiveStaticTransformCommand::Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool flipX,
                                                    bool flipY, bool depth)
{
    const std::vector<AS_DopeSheetLevelObj*> selected = SelectedLevels();
    // The preview switched proportional scaling off, so the captured flag is put back directly,
    // with no command of its own, before the update commands are built and executed.
    for (size_t i = 0; i < std::min(selected.size(), levels.size()); ++i)
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(selected[i]))
            peg->SetProportionalScaling(levels[i].proportionalScaling);
    UT_ComplexCommand complex;
    ApplyTransform(context, matrix, flipX, flipY, depth, &complex, false);
    if (UT_UndoRedoManager* manager = DC_TransformSupport::Undo(context))
        manager->ExecuteCommand(&complex, DC_TransformSupport::TransformLabel());
    // Without records a later ApplyTransform changes nothing until Initialize captures a new
    // selection.
    levels.clear();
    interactive = false;
}
