#pragma once
// What the two transform commands share: the matrices and pivots they
// capture at the press, the render context and undo manager they use, and
// the guard that keeps a degenerate decomposition out of the document.

#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"
#include "motion/C3DFunction.h"

class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CGraphicOps;
class SP_ToolContext;
class UT_UndoRedoManager;

namespace DC_TransformSupport {

inline VS_Vector Vec(const C3DPoint& p) { return VS_Vector(p.x, p.y, p.z); }

// The peg's own matrix at frame, and that matrix followed by its parents'.
void CaptureMatrices(AS_PegLevelBase* peg, AS_DopeSheetLevelObj* level, int frame, VS_Matrix& pegMatrix,
                     VS_Matrix& worldMatrix);
// A peg's pivot path at frame goes to scalingPivot when it applies to
// scaling, else to pivot; an element gives its rotation and scaling pivots.
void CapturePivots(AS_PegLevelBase* peg, int frame, C3DPoint& pivot, C3DPoint& scalingPivot);

// The context's render context, or a plain one when the tool has none.
CGraphicOps& Ops(SP_ToolContext& context);
// The context's undo manager, else its project's.
UT_UndoRedoManager* Undo(SP_ToolContext& context);
UT_String TransformLabel();

// A change that is not finite (a singular drag or parent) changes nothing.
void Sanitise(VS_Vector& delta, double& rotation, double& skew, VS_Vector& ratio);

} // namespace DC_TransformSupport
