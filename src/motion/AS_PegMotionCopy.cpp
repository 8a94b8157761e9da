/*
 * Duplicates a peg's five functions and two paths into lists it owns, and later copies them back
 * into the functions the peg still has. The two helpers fix the order in which both directions
 * walk the boxes, so index i means the same function in the copy and in the peg.
 */
#include "motion/AS_PegMotionCopy.h"

#include "document/elements/AS_PegLevelBase.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"

#include <array>

namespace {

// The order is the copy's: the two lists below are read back in it.
std::array<CFunctionBox*, 5> functions(AS_PegLevelBase& peg)
{
    return {peg.GetPegRotationAngleBox(), peg.GetPegScaleNSBox(), peg.GetPegScaleEWBox(),
            peg.GetPegSkewingAngleBox(), peg.GetPegVelocityBox()};
}

std::array<C3DFunctionBox*, 2> paths(AS_PegLevelBase& peg)
{
    return {peg.GetPegPivotPointBox(), peg.GetPegMotionPathBox()};
}

} // namespace

AS_PegMotionCopy::AS_PegMotionCopy() = default;
AS_PegMotionCopy::~AS_PegMotionCopy() = default;
AS_PegMotionCopy::AS_PegMotionCopy(AS_PegMotionCopy&&) noexcept = default;
AS_PegMotionCopy& AS_PegMotionCopy::operator=(AS_PegMotionCopy&&) noexcept = default;

AS_PegMotionCopy::AS_PegMotionCopy(AS_PegLevelBase& peg)
{
    // A missing function is kept as a null entry; leaving it out would shift the later ones onto
    // the wrong boxes.
    for (CFunctionBox* box : functions(peg))
        m_functions.emplace_back(box && box->Get() ? box->Get()->Duplicate(true) : nullptr);
    for (C3DFunctionBox* box : paths(peg))
        m_paths.emplace_back(box && box->Get() ? box->Get()->Duplicate(true) : nullptr);
}

void AS_PegMotionCopy::PutBack(AS_PegLevelBase& peg) const
{
    // A default-made copy has empty lists, which the indexing below would overrun.
    if (IsEmpty())
        return;
    size_t i = 0;
    for (CFunctionBox* box : functions(peg)) {
        if (box && box->Get() && m_functions[i])
            box->Get()->MakeCopy(m_functions[i].get(), true);
        ++i;
    }
    i = 0;
    for (C3DFunctionBox* box : paths(peg)) {
        if (box && box->Get() && m_paths[i])
            box->Get()->MakeCopy(m_paths[i].get());
        ++i;
    }
}
