#include "core/settings/RM_CursorManagerInterface.h"

#include <cmath>

RM_CursorManagerInterface* RM_CursorManagerInterface::m_instance = nullptr;

RM_CursorManagerInterface::~RM_CursorManagerInterface() = default;

GUT_WaitCursorInterface::~GUT_WaitCursorInterface() = default;

RM_CursorManagerInterface::Cursor RM_CursorManagerInterface::GetClosestDirectionnalCursor(double angle)
{
    static const Cursor directions[12] = {
        kResize0,  kResize15, kResize30,      kResize45,      kResize60,      kResize75,
        kResize90, kResizeMinus75, kResizeMinus60, kResizeMinus45, kResizeMinus30, kResizeMinus15,
    };
    if (!std::isfinite(angle))
        return directions[0];
    // Half-sectors of 7.5 degrees, rounded; two make a sector, truncated toward
    // zero, so the sector around 0 is twice as wide as the others. Worked in
    // doubles so that no angle overflows an integer.
    const double k = std::floor(angle / 7.5 + 0.5);
    double s = std::fmod(std::trunc(k / 2), 12.0);
    if (s < 0)
        s += 12;
    return directions[static_cast<int>(s) % 12];
}
