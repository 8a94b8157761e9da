/*
 * Builds and takes apart level matrices, accumulates them up the parent chain, and finds the
 * pivots that link a peg to its drawings. The recursive GetParentMatrix does the walking, and its
 * shorter overload only supplies the cursor's level and order. The pivot helpers rest on
 * GetFirstVectorDrawingChild, so they agree on which drawing counts as the first. Nothing is kept
 * between calls: order and cursor come from the arguments or from SP_SceneAccess.
 */
#include "motion/SP_Utils.h"

#include "document/project/AS_CompositionOrder.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/elements/AS_PegMatrix.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_SceneAccess.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

const AS_SPCompositionOrder* cursorOrder()
{
    SP_CellIterator* cursor = SP_SceneAccess::Get().GetGlobalCellIterator();
    return cursor ? cursor->GetSPCompositionOrder() : nullptr;
}

} // namespace

// Does nothing without a function, as in a default-built accessor. The accessor never deletes its
// function, which must outlive it.
void SP_FunctionAccessor::OffsetPoints(int from, int delta)
{
    if (m_function)
        m_function->OffsetPoints(from, delta);
}

void SP_FunctionAccessor::Resequence()
{
    if (m_function)
        m_function->Resequence();
}

void SP_3DFunctionAccessor::OffsetPoints(int from, int delta)
{
    if (m_function)
        m_function->OffsetPoints(from, delta);
}

void SP_3DFunctionAccessor::Resequence()
{
    if (m_function)
        m_function->Resequence();
}

// The document's standard composition is the one implementation; scene
// planning reaches it under its own name.
void SP_Utils::ComposeStandardMatrix(VS_Matrix& m, VS_Vector position, double rotation, double skew,
                                     VS_Vector scale, VS_Vector scaleCentre, VS_Vector rotationCentre)
{
    AS_ComposeStandardMatrix(m, position, rotation, skew, scale, scaleCentre, rotationCentre);
}

// Works from the components and not from a finished matrix, so it undoes ComposeStandardMatrix
// only when given the same values.
void SP_Utils::ComposeStandardMatrixInverse(VS_Matrix& m, VS_Vector position, double rotation, double skew,
                                            VS_Vector scale, VS_Vector scaleCentre, VS_Vector rotationCentre)
{
    AS_ComposeStandardMatrixInverse(m, position, rotation, skew, scale, scaleCentre, rotationCentre);
}

void SP_Utils::ExtractComponents(const VS_Matrix& m, bool flipX, bool flipY, double& rotation, double& skew,
                                 VS_Vector& scale)
{
    // Results are zeroed here and written again only at the very end, so each early return leaves
    // all three at zero.
    rotation = 0.0;
    skew = 0.0;
    scale = VS_Vector(0, 0, 0);
    // Example: a = 0, b = -2, c = 1, d = 0 without flips gives sx = 2, r = 90 degrees, u = 0, w =
    // 1, sy = 1 and k = 0, hence rotation 90, skew 0 and scale (2, 1, 0).
    const double a = m.Get(0, 0), b = m.Get(0, 1), c = m.Get(1, 0), d = m.Get(1, 1);
    double sx = std::sqrt(a * a + b * b);
    if (sx == 0.0)
        return;
    // Lengths carry no sign, so a mirrored axis has to be named by the caller. The half turn added
    // to the angle balances the negated scale; the sum is not wrapped, so a flipped angle lies
    // between 0 and 360 degrees.
    if (flipX)
        sx = -sx;
    double r = std::atan2(-b, a);
    if (flipX)
        r += kPi;
    // Splits the second row into a part along the first row (u) and a part across it (w). The
    // division relies on the zero test above, and because sx is already signed, flipX reverses
    // both parts.
    const double u = (a * c + b * d) / sx;
    const double w = (a * d - b * c) / sx;
    double sy = std::sqrt(u * u + w * w);
    // True only when the second row is zero itself. Two parallel nonzero rows go on with w = 0,
    // which makes the skew 90 or -90 degrees before any flip.
    if (sy == 0.0)
        return;
    if (flipY)
        sy = -sy;
    double k = std::atan2(u, w);
    if (flipY)
        k += kPi;
    rotation = r * 180.0 / kPi;
    skew = k * 180.0 / kPi;
    scale = VS_Vector(static_cast<float>(sx), static_cast<float>(sy), 0.0f);
}

void SP_Utils::GetParentMatrix(const AS_SPCompositionOrder* order, int frame, DopeSheetLevelId level, int kind,
                               VS_Matrix& out, DopeSheetLevelId stopAt)
{
    // The identity is the neutral factor, so a level without a parent ends the recursion without
    // changing the product.
    out.IdentityMatrix();
    if (!order)
        order = cursorOrder();
    if (!order)
        return;
    const int parentIdx = order->GetParentIdx(level);
    if (parentIdx < 0)
        return;
    AS_DopeSheetLevelObj* parent = order->GetLevelPtr(static_cast<unsigned int>(parentIdx));
    if (!parent)
        return;
    const double at = static_cast<double>(frame);
    VS_Matrix mine;
    VS_Matrix above;
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(parent)) {
        // The kind handed on to the next ancestor. The mixed kinds treat just the nearest peg
        // specially: for pegs A, B and C going upwards, kTranslationThenFull gives translation(A)
        // x full(B) x full(C).
        int next = kind;
        switch (kind) {
        case kFullMatrix: peg->GetMatrix(mine, at); break;
        case kTranslationRotation: peg->GetTranslationRotationMatrix(mine, at); break;
        case kTranslationThenTranslationRotation:
            peg->GetTranslationMatrix(mine, at);
            next = kTranslationRotation;
            break;
        case kInverseTranslationRotation: peg->GetInvTranslationRotationMatrix(mine, at); break;
        case kTranslation: peg->GetTranslationMatrix(mine, at); break;
        case kTranslationThenFull:
            peg->GetTranslationMatrix(mine, at);
            next = kFullMatrix;
            break;
        case kWithoutOrientation:
            peg->GetMatrixWithoutOrientRotation(mine, at);
            next = kFullMatrix;
            break;
        default: peg->GetMatrix(mine, at); break;
        }
        // The stopping peg's own matrix is included, and nothing above it. Parents that are not
        // pegs are never compared with stopAt.
        if (parent->GetLevelId() == stopAt) {
            out = mine;
            return;
        }
        GetParentMatrix(order, frame, parent->GetLevelId(), next, above, stopAt);
        // An inverted chain multiplies in reverse: the inverse of A x B is inverse(B) x
        // inverse(A), so the ancestors' part goes on the left. In the other kinds the nearest
        // parent stands on the left and acts first.
        if (kind == kInverseTranslationRotation)
            out.MatrixMult(above, mine);
        else
            out.MatrixMult(mine, above);
        return;
    }
    // A parent that is not a peg adds its full matrix whatever the kind, and passes the kind on
    // unchanged, so a mixed kind still meets the first peg above it.
    parent->GetMatrix(mine, at);
    GetParentMatrix(order, frame, parent->GetLevelId(), kind, above, stopAt);
    out.MatrixMult(mine, above);
}

void SP_Utils::GetParentMatrix(VS_Matrix& out, int frame, AS_DopeSheetLevelObj* level)
{
    out.IdentityMatrix();
    if (!level) {
        SP_CellIterator* cursor = SP_SceneAccess::Get().GetGlobalCellIterator();
        level = cursor ? cursor->GetCurrentLevelPtr() : nullptr;
    }
    if (!level)
        return;
    // The null order makes the walk use the cursor's order even when the caller named the level.
    // With -1 as stopAt it runs until no parent is left, provided no peg has that id.
    GetParentMatrix(nullptr, frame, level->GetLevelId(), kFullMatrix, out, DopeSheetLevelId(-1));
}

bool SP_Utils::GetObjectOffset(AS_DopeSheetLevelObj* level, C3DPoint& offset)
{
    if (!level)
        return false;
    if (auto* peg = dynamic_cast<AS_PegLevelBase*>(level)) {
        offset.SetPoint(static_cast<float>(peg->GetOffsetEW()), static_cast<float>(peg->GetOffsetNS()),
                        static_cast<float>(peg->GetOffsetFB()));
        return true;
    }
    if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level)) {
        offset.SetPoint(static_cast<float>(camera->GetPositionEW()), static_cast<float>(camera->GetPositionNS()),
                        static_cast<float>(camera->GetPositionFB()));
        return true;
    }
    // On failure offset keeps the caller's value.
    return false;
}

AS_DopeSheetLevelObj* SP_Utils::GetFirstVectorDrawingChild(AS_SPCompositionOrder* order, DopeSheetLevelId parent)
{
    if (!order)
        return nullptr;
    const int parentIdx = order->GetIdxFromLevelId(parent);
    if (parentIdx < 0)
        return nullptr;
    // Visits immediate children only; a drawing under a nested peg is not found.
    AS_CompositionOrder::ImmediateChildScanner scanner(*order, parentIdx);
    for (;;) {
        const int child = order->GetNextChild(scanner);
        // Tested before the index is used, so an index returned together with the end of the scan
        // is dropped.
        if (scanner.IsScanComplete() || child < 0)
            return nullptr;
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned int>(child));
        if (level && level->GetLevelType() == AS_DopeSheetLevelType::kVectorDrawing)
            return level;
    }
}

bool SP_Utils::HasPivotLinkedParent(AS_SPCompositionOrder* order, AS_DopeSheetLevelObj* level, bool& isFirstChild)
{
    // Cleared before any test, so the flag is valid even when the result is false.
    isFirstChild = false;
    if (!order || !level || level->GetLevelType() != AS_DopeSheetLevelType::kVectorDrawing)
        return false;
    AS_DopeSheetLevelObj* parent = order->GetParent(level);
    auto* peg = dynamic_cast<AS_PegLevelBase*>(parent);
    if (!peg || !peg->GetUseDrawingPivot())
        return false;
    // Each drawing under a peg that uses the drawing pivot returns true, but only the first one
    // sets the flag: a second drawing gets true with isFirstChild false.
    isFirstChild = GetFirstVectorDrawingChild(order, parent->GetLevelId()) == level;
    return true;
}

bool SP_Utils::HasPivotLinkedParent(AS_DopeSheetLevelObj* level, bool& isFirstChild)
{
    // The cast only fits the other overload's parameter type; without a cursor the order is null
    // and the answer is false.
    return HasPivotLinkedParent(const_cast<AS_SPCompositionOrder*>(cursorOrder()), level, isFirstChild);
}

bool SP_Utils::GetChildPivot(AS_SPCompositionOrder* order, DopeSheetLevelId parent, int frame, C3DPoint& pivot)
{
    if (!order)
        return false;
    AS_DopeSheetLevelObj* child = GetFirstVectorDrawingChild(order, parent);
    if (!child)
        return false;
    // The pivot is in the child's own space, and the child's matrix at the same frame carries it
    // into the parent's. A pivot (1, 2, 0) under a matrix that only moves by (10, 0, 0) becomes
    // (11, 2, 0). The parent's own matrix is not applied.
    const VS_Vector local = SP_SceneAccess::Get().GetVectorDrawingPivot(child, frame);
    VS_Matrix m;
    child->GetMatrix(m, static_cast<double>(frame));
    const VS_Vector p = m.TransformVector(local);
    pivot.SetPoint(p.x, p.y, p.z);
    return true;
}
