/*
 * Supplies the transform commands with captured matrices and pivots, a usable render context and
 * undo manager, and finite values to write into levels.
 */
#include "scenetools/commands/DC_TransformSupport.h"

#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/SP_Utils.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "vector/graphics/CGraphicOps.h"

#include <QCoreApplication>

#include <cmath>

namespace DC_TransformSupport {

void CaptureMatrices(AS_PegLevelBase* peg, AS_DopeSheetLevelObj* level, int frame, VS_Matrix& pegMatrix,
                     VS_Matrix& worldMatrix)
{
    peg->GetMatrix(pegMatrix, frame, false);
    VS_Matrix parent;
    SP_Utils::GetParentMatrix(parent, frame, level);
    // The order of the factors matters, as matrix products do not commute: the peg's own matrix
    // stands on the left, its parents' on the right.
    worldMatrix = pegMatrix * parent;
}

void CapturePivots(AS_PegLevelBase* peg, int frame, C3DPoint& pivot, C3DPoint& scalingPivot)
{
    // Both pivots start at zero, so the one that is not assigned below, or both for any other kind
    // of peg, stays at the origin.
    pivot = scalingPivot = C3DPoint(0, 0, 0);
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(peg)) {
        const VS_Vector& r = element->GetRotationPivot();
        const VS_Vector& s = element->GetScalingPivot();
        pivot = C3DPoint(r.x, r.y, r.z);
        scalingPivot = C3DPoint(s.x, s.y, s.z);
        return;
    }
    if (dynamic_cast<AS_PegLevelObj*>(peg)) {
        const VS_Vector p = peg->GetPegPivotPointValueAt(frame, false);
        (peg->GetPivotAppliesToScaling() ? scalingPivot : pivot) = C3DPoint(p.x, p.y, p.z);
    }
}

CGraphicOps& Ops(SP_ToolContext& context)
{
    if (context.m_renderContext)
        return *context.m_renderContext;
    static CGraphicOps plain;
    // The fallback is one static object shared by all calls, so its model matrix is reset each
    // time; otherwise a matrix set by an earlier user would carry over.
    plain.SetModelMatrix(VS_Matrix::CreateIdentity());
    return plain;
}

UT_UndoRedoManager* Undo(SP_ToolContext& context)
{
    if (context.m_undoManager)
        return context.m_undoManager;
    return context.m_project ? context.m_project->GetUndoRedoManager() : nullptr;
}

UT_String TransformLabel() { return UT_String(QCoreApplication::translate("QObject", "Transform")); }

void Sanitise(VS_Vector& delta, double& rotation, double& skew, VS_Vector& ratio)
{
    // One bad component discards the whole translation, so a move is never applied on some axes
    // only. The ratios are checked one by one: (NaN, 2, 5) becomes (1, 2, 1), as z is set to 1 in
    // any case.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z))
        delta = VS_Vector(0, 0, 0);
    if (!std::isfinite(rotation))
        rotation = 0;
    if (!std::isfinite(skew))
        skew = 0;
    if (!std::isfinite(ratio.x))
        ratio.x = 1;
    if (!std::isfinite(ratio.y))
        ratio.y = 1;
    ratio.z = 1;
}

} // namespace DC_TransformSupport
